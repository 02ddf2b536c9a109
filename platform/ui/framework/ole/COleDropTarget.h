// COleDropTarget: a window's side of a drag: told when the pointer enters,
// moves over and leaves it with data, and given the data on a drop.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/framework/ole/OleDataTypes.h"

class COleDataObject;
class CWnd;

class COleDropTarget : public CCmdTarget {
  DECLARE_DYNAMIC(COleDropTarget)

 public:
  COleDropTarget() = default;
  // Revokes itself.
  ~COleDropTarget() override;
  COleDropTarget(const COleDropTarget&) = delete;
  COleDropTarget& operator=(const COleDropTarget&) = delete;

  // Makes the window a place to drop on; FALSE for no window or one that
  // already has a target.
  BOOL Register(CWnd* window);
  void Revoke();
  CWnd* GetWindow() const { return m_pWnd; }
  // The target registered for the window, or null.
  static COleDropTarget* FromHandle(HWND window);

  // Points are in the window's client coordinates; the answers are the
  // effect a drop there would have. The defaults hand a view's drag to the
  // view's own members (CView::OnDragEnter …) and accept nothing for other
  // windows.
  virtual DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual void OnDragLeave(CWnd* window);
  // The drop with the effect last answered and the effects the source
  // allows; (DROPEFFECT)-1 hands the drop to OnDrop. The default does.
  virtual DROPEFFECT OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                              CPoint point);
  virtual BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point);
  // Asked before each move over the window: an answer other than
  // DROPEFFECT_NONE is the move's effect (the target scrolled), and
  // OnDragOver is not asked. The default scrolls nothing.
  virtual DROPEFFECT OnDragScroll(CWnd* window, DWORD keyState, CPoint point);

 private:
  CWnd* m_pWnd = nullptr;
  HWND m_hWnd = nullptr;
};
