// The drag of a dockable bar: where it was grabbed, the outlines it would
// take docked or floating, and where it ends up when let go. Bars with
// their own dragging derive from it.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/base/WinTypes.h"

class CControlBar;
class CFrameWnd;

class CDockContext {
 public:
  explicit CDockContext(CControlBar* bar);
  virtual ~CDockContext() = default;
  CDockContext(const CDockContext&) = delete;
  CDockContext& operator=(const CDockContext&) = delete;

  // Begins a drag from a screen point: the outlines start as the bar's
  // window rectangle, then the drag follows the mouse until the button
  // comes up.
  virtual void StartDrag(CPoint screenPoint);
  // Floats a docked bar or docks a floating one where it last was.
  virtual void ToggleDocking();
  // A floating bar is sized by the window manager's frame of its window
  // (CMiniDockFrameWnd::OnSize): there is no frame of ours to track.
  virtual void StartResize(int hitTest, CPoint screenPoint);

  // The steps of a drag, for bars that start it their own way.
  void InitLoop();
  void CancelLoop();
  // The dock bar id the bar would dock to at the last point, or 0 to float.
  UINT CanDock();
  void Move(CPoint screenPoint);
  // Follows the mouse through the bar's capture; the drag ends in EndDrag
  // or CancelLoop.
  BOOL Track();
  void EndDrag(CPoint screenPoint);

  CControlBar* m_pBar;
  CFrameWnd* m_pDockSite = nullptr;
  DWORD m_dwDockStyle = 0;
  DWORD m_dwStyle = 0;  // the bar style when the drag began
  CRect m_rectDragHorz;
  CRect m_rectDragVert;
  CRect m_rectFrameDragHorz;
  CRect m_rectFrameDragVert;
  CPoint m_ptStart{0, 0};
  CPoint m_ptLast{0, 0};
  BOOL m_bDragging = FALSE;
  BOOL m_bMoved = FALSE;
};
