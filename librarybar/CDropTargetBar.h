// A control bar that is also a drop target: the framework's drop-target
// calls reach the bar's own drag operations through its target member, and
// the bar docks through a dock context of its own.
#pragma once

#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/bars/CDockContext.h"
#include "platform/ui/framework/ole/COleDropTarget.h"

class COleDataObject;

// Hands each drop-target call to the window when it is a control bar of
// this kind; any other window accepts nothing.
class CBarDropTarget : public COleDropTarget {
  DECLARE_DYNAMIC(CBarDropTarget)

 public:
  DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;
  void OnDragLeave(CWnd* window) override;
  // The layer takes any answer but DROPEFFECT_NONE as "the target scrolled"
  // and then skips the move; the bar's answer counts only with the scroll
  // bit, so that every move reaches OnDragOver.
  DROPEFFECT OnDragScroll(CWnd* window, DWORD keyState, CPoint point) override;
};

class CDropTargetBar : public CControlBar {
  DECLARE_DYNAMIC(CDropTargetBar)

 public:
  CDropTargetBar() = default;
  ~CDropTargetBar() override;

  virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) = 0;
  virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) = 0;
  virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) = 0;
  virtual void OnDragLeave() = 0;
  virtual DROPEFFECT OnDragScroll(DWORD keyState, CPoint point) = 0;
  virtual BOOL CanAcceptData(COleDataObject* data) = 0;

  // Stores the docking sides; the first call gives the bar its own dock
  // context. (A bar without an owner already answers its parent as owner.)
  void EnableDocking(DWORD dockStyle);

 protected:
  CBarDropTarget m_DropTarget;
};

// The library bar's drag: the outlines start from the sizes the bar
// reports, placed around the pointer.
class CBarDockContext : public CDockContext {
 public:
  explicit CBarDockContext(CControlBar* bar) : CDockContext(bar) {}
  void StartDrag(CPoint screenPoint) override;
};

// Moves rect by the least offset that puts point inside it.
void AdjustRectToPoint(CRect& rect, CPoint point);
