// The combo box wrapper over the "ComboBox" window class.
#include "platform/ui/controls/CComboBox.h"

#include "platform/ui/controls/ControlWindow.h"

// Wraps a combo box window by sending one message per call and casting the answer back, so items,
// selection and text live in the window. Create must run before the other calls. Most failures
// come back as the negative CB_ERR or CB_ERRSPACE and are passed on unchanged. Owner-draw messages
// return through OnChildNotify, which hands them to virtual methods that derived classes override.
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {
// Sign extension keeps -1 as all ones, the value combo box messages expect for "none" or "from the
// start".
WPARAM W(int value) { return static_cast<WPARAM>(value); }
LPARAM Text(LPCTSTR text) { return reinterpret_cast<LPARAM>(text); }
}  // namespace

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  AfxRegisterControlClasses();
  return CWnd::Create("ComboBox", nullptr, style, rect, parent, id);
}

int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
// An index of -1 clears the selection; the CB_ERR returned then is not a failure.
int CComboBox::SetCurSel(int select) { return static_cast<int>(SendMessage(CB_SETCURSEL, W(select))); }
// Packs the start in the low word and the end in the high word: 0x00050002 means from 2 up to 5.
DWORD CComboBox::GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
BOOL CComboBox::LimitText(int maxChars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, W(maxChars))); }
BOOL CComboBox::SetEditSel(int start, int end) {
  return static_cast<BOOL>(
      SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end))));
}
// Failure gives CB_ERR, which looks the same as stored data of -1.
DWORD_PTR CComboBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, W(index)));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(SendMessage(CB_SETITEMDATA, W(index), static_cast<LPARAM>(data)));
}
void* CComboBox::GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
int CComboBox::SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
// The message carries no buffer size, so the caller must provide room for GetLBTextLen plus the
// terminating null.
int CComboBox::GetLBText(int index, LPTSTR buffer) const {
  return static_cast<int>(SendMessage(CB_GETLBTEXT, W(index), reinterpret_cast<LPARAM>(buffer)));
}
// Asks for the length first, then copies into a local buffer and assigns it at the end. A bad
// index leaves the text empty.
void CComboBox::GetLBText(int index, CString& text) const {
  const int length = GetLBTextLen(index);
  if (length == CB_ERR) {
    text.Empty();
    return;
  }
  CString buffer;
  // One more than the length, for the terminating null: 5 characters need 6.
  const int copied = GetLBText(index, buffer.GetBuffer(length + 1));
  // A failed copy returns a negative count, which is turned into 0 so the result is an empty
  // string.
  buffer.ReleaseBuffer(copied < 0 ? 0 : copied);
  text = buffer;
}
int CComboBox::GetLBTextLen(int index) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, W(index))); }
// Index -1 sets the height of the selection field instead of that of the list items.
int CComboBox::SetItemHeight(int index, UINT height) {
  return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, W(index), static_cast<LPARAM>(height)));
}
int CComboBox::GetItemHeight(int index) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, W(index))); }
int CComboBox::GetTopIndex() const { return static_cast<int>(SendMessage(CB_GETTOPINDEX)); }
int CComboBox::SetTopIndex(int index) { return static_cast<int>(SendMessage(CB_SETTOPINDEX, W(index))); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
void CComboBox::GetDroppedControlRect(LPRECT rect) const {
  SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect));
}
BOOL CComboBox::GetComboBoxInfo(PCOMBOBOXINFO info) const {
  return static_cast<BOOL>(SendMessage(CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)));
}
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(show)); }
int CComboBox::AddString(LPCTSTR item) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, Text(item))); }
int CComboBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
// Index -1 appends. Unlike AddString, this does not sort the item into a CBS_SORT list.
int CComboBox::InsertString(int index, LPCTSTR item) {
  return static_cast<int>(SendMessage(CB_INSERTSTRING, W(index), Text(item)));
}
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
// Matches items that begin with the text, starting after the given index and wrapping round; -1
// searches from the top. FindStringExact needs the whole item to match.
int CComboBox::FindString(int startAfter, LPCTSTR item) const {
  return static_cast<int>(SendMessage(CB_FINDSTRING, W(startAfter), Text(item)));
}
int CComboBox::FindStringExact(int startAfter, LPCTSTR item) const {
  return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, W(startAfter), Text(item)));
}
int CComboBox::SelectString(int startAfter, LPCTSTR item) {
  return static_cast<int>(SendMessage(CB_SELECTSTRING, W(startAfter), Text(item)));
}
// Deletes the selected text in the edit field; the list items stay, and ResetContent removes
// those.
void CComboBox::Clear() { SendMessage(WM_CLEAR); }
void CComboBox::Copy() { SendMessage(WM_COPY); }
void CComboBox::Cut() { SendMessage(WM_CUT); }
void CComboBox::Paste() { SendMessage(WM_PASTE); }

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Returning 0 calls any two items equal, so a sorted owner-drawn list without strings needs an
// override to get an order.
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return TRUE;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); return TRUE;
    case WM_DELETEITEM: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); return TRUE;
    case WM_COMPAREITEM:
      // Only the comparison has an answer to hand back, and the caller may pass no place for it.
      if (result) *result = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      return TRUE;
    default: return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
}
