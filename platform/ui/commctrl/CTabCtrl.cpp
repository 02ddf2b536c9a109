// CTabCtrl: each member is one message to the control.
#include "platform/ui/commctrl/CTabCtrl.h"

// Manages a tab control's tabs, selection and layout through TCM_ messages. Tabs are known by
// zero-based index, so inserting or deleting one shifts those after it. The control draws only the
// tabs and a frame: showing the right page after a selection change is left to the owner, which
// can use AdjustRect to find the page's area.
IMPLEMENT_DYNAMIC(CTabCtrl, CCommonCtrl)

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(WC_TABCONTROL, style, rect, parent, id);
}

int CTabCtrl::GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
LONG CTabCtrl::InsertItem(int index, TCITEM* item) {
  return static_cast<LONG>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
LONG CTabCtrl::InsertItem(int index, LPCTSTR text) {
  TCITEM item{};
  // Only the fields named in mask are read, so the zero in iImage is not taken for image 0.
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPSTR>(text);
  return InsertItem(index, &item);
}
LONG CTabCtrl::InsertItem(int index, LPCTSTR text, int image) {
  TCITEM item{};
  item.mask = TCIF_TEXT | TCIF_IMAGE;
  item.pszText = const_cast<LPSTR>(text);
  item.iImage = image;
  return InsertItem(index, &item);
}
BOOL CTabCtrl::DeleteItem(int index) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index))); }
BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
// The caller sets the mask to say what it wants, and for text also supplies a buffer and its size
// in item.
BOOL CTabCtrl::GetItem(int index, TCITEM* item) const {
  return static_cast<BOOL>(SendMessage(TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
BOOL CTabCtrl::SetItem(int index, TCITEM* item) {
  return static_cast<BOOL>(SendMessage(TCM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
BOOL CTabCtrl::GetItemRect(int index, LPRECT rect) const {
  return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
int CTabCtrl::GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
int CTabCtrl::SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
int CTabCtrl::GetCurFocus() const { return static_cast<int>(SendMessage(TCM_GETCURFOCUS)); }
// Unlike SetCurSel, this can notify the parent: without the TCS_BUTTONS style, moving the focus
// also changes the selection and sends the usual notifications.
void CTabCtrl::SetCurFocus(int index) { SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(index)); }
int CTabCtrl::HitTest(TCHITTESTINFO* hit) const {
  // Answers -1 when the point is on no tab; the control also writes flags into hit telling where
  // the point fell.
  return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(hit)));
}
// Changes rect in place, so keep a copy if the original rectangle is still needed.
void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect)); }
CImageList* CTabCtrl::GetImageList() const { return reinterpret_cast<CImageList*>(SendMessage(TCM_GETIMAGELIST)); }
// Sends the object's own address and gets the previous list's back, as CListCtrl does.
CImageList* CTabCtrl::SetImageList(CImageList* images) {
  return reinterpret_cast<CImageList*>(SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)));
}
