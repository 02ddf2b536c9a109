// The drop-taking dialog base and the drop target that forwards to it.
#include "dialogs/CDropDialog.h"

// The item dialog base has no runtime class of its own.
IMPLEMENT_DYNAMIC(CDropDialog, CDialog)

namespace {

// The dialog the callback is for; null for another kind of window.
CDropDialog* DropDialogOf(CWnd* window) {
  if (window == nullptr || !window->IsKindOf(RUNTIME_CLASS(CDialog))) return nullptr;
  return dynamic_cast<CDropDialog*>(window);
}

}  // namespace

DROPEFFECT CDialogDropTarget::OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) {
  CDropDialog* dialog = DropDialogOf(window);
  return dialog != nullptr ? dialog->OnDragEnter(data, keyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT CDialogDropTarget::OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) {
  CDropDialog* dialog = DropDialogOf(window);
  return dialog != nullptr ? dialog->OnDragOver(data, keyState, point) : DROPEFFECT_NONE;
}

BOOL CDialogDropTarget::OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) {
  CDropDialog* dialog = DropDialogOf(window);
  return dialog != nullptr ? dialog->OnDrop(data, dropEffect, point) : FALSE;
}

DROPEFFECT CDialogDropTarget::OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault,
                                       DROPEFFECT dropList, CPoint point) {
  CDropDialog* dialog = DropDialogOf(window);
  return dialog != nullptr ? dialog->OnDropEx(data, dropDefault, dropList, point) : static_cast<DROPEFFECT>(-1);
}

void CDialogDropTarget::OnDragLeave(CWnd* window) {
  if (CDropDialog* dialog = DropDialogOf(window)) dialog->OnDragLeave();
}

DROPEFFECT CDialogDropTarget::OnDragScroll(CWnd* window, DWORD keyState, CPoint point) {
  CDropDialog* dialog = DropDialogOf(window);
  if (dialog == nullptr) return DROPEFFECT_NONE;
  const DROPEFFECT effect = dialog->OnDragScroll(keyState, point);
  return effect == DROPEFFECT_SCROLL ? DROPEFFECT_NONE : effect;
}
