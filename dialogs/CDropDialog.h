// Dialogs that take OLE drops: CDropDialog gives a dialog a view's set of
// drag-and-drop operations, each refusing by default, and
// CDialogDropTarget, registered for the dialog's window, hands the drag's
// callbacks on to them.
#pragma once

#include "app/controls/CItemDialog.h"
#include "platform/base/CGeometry.h"
#include "platform/ui/framework/ole/COleDropTarget.h"
#include "platform/ui/framework/ole/OleDataTypes.h"

class COleDataObject;

class CDropDialog : public CItemDialog {
  DECLARE_DYNAMIC(CDropDialog)

 public:
  CDropDialog(UINT templateId, CWnd* parent) : CItemDialog(templateId, parent) {}

  // A derived dialog overrides the ones it needs; these defaults refuse
  // every drop and never scroll.
  virtual BOOL OnScroll(UINT scrollCode, UINT position, BOOL doScroll) { return FALSE; }
  virtual BOOL OnScrollBy(CSize scrollSize, BOOL doScroll) { return FALSE; }
  virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) { return DROPEFFECT_NONE; }
  virtual DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) { return DROPEFFECT_NONE; }
  virtual void OnDragLeave() {}
  virtual BOOL OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) { return FALSE; }
  // -1: not handled, so the drop goes to OnDrop.
  virtual DROPEFFECT OnDropEx(COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point) {
    return static_cast<DROPEFFECT>(-1);
  }
  // DROPEFFECT_SCROLL leaves the decision to the drop target.
  virtual DROPEFFECT OnDragScroll(DWORD keyState, CPoint point) { return DROPEFFECT_SCROLL; }
};

// The dialog owns it as a member and registers it for its window. A
// callback for a window that is not a dialog refuses; one for a dialog
// that is not a CDropDialog refuses too, having no operations to ask.
class CDialogDropTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;
  DROPEFFECT OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;
  void OnDragLeave(CWnd* window) override;
  // Dialogs are not scrolled during a drag: the dialog's DROPEFFECT_SCROLL
  // becomes DROPEFFECT_NONE, so the move goes on to OnDragOver.
  DROPEFFECT OnDragScroll(CWnd* window, DWORD keyState, CPoint point) override;
};
