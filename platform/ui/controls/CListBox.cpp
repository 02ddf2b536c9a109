// The list box wrapper over the "ListBox" window class.
#include "platform/ui/controls/CListBox.h"

#include "platform/ui/controls/ControlWindow.h"

namespace {
// Turns list box calls into LB_ messages, with two small helpers casting indexes and strings to
// message parameters. Items, selection and scroll position stay in the window, so results come
// straight from it and LB_ERR reaches the caller unchanged in most calls that return an int.
// Owner-draw messages travel the other way: the parent hands them to OnChildNotify, which calls
// the virtual item hooks.
WPARAM ListBoxW(int value) { return static_cast<WPARAM>(value); }
LPARAM ListBoxText(LPCTSTR text) { return reinterpret_cast<LPARAM>(text); }
}  // namespace

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Registration must precede creation, or the "ListBox" class name would not be known.
  AfxRegisterControlClasses();
  return CWnd::Create("ListBox", nullptr, style, rect, parent, id);
}

int CListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
int CListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, ListBoxW(index))); }
// A failure comes back as LB_ERR cast to DWORD_PTR, so a stored value of -1 cannot be told from an
// error.
DWORD_PTR CListBox::GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, ListBoxW(index))); }
int CListBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(SendMessage(LB_SETITEMDATA, ListBoxW(index), static_cast<LPARAM>(data)));
}
void* CListBox::GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
int CListBox::SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
int CListBox::GetItemRect(int index, LPRECT rect) const {
  return static_cast<int>(SendMessage(LB_GETITEMRECT, ListBoxW(index), reinterpret_cast<LPARAM>(rect)));
}
UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const {
  // The index is in the low word and the outside flag in the high word: 0x00010004 means item 4 is
  // nearest but the point lies outside.
  const auto answer = static_cast<DWORD>(
      SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y))));
  outside = HIWORD(answer) ? TRUE : FALSE;
  return LOWORD(answer);
}
int CListBox::SetItemHeight(int index, UINT height) {
  return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, ListBoxW(index), static_cast<LPARAM>(height)));
}
int CListBox::GetItemHeight(int index) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, ListBoxW(index))); }
int CListBox::GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, ListBoxW(index))); }
int CListBox::GetText(int index, LPTSTR buffer) const {
  return static_cast<int>(SendMessage(LB_GETTEXT, ListBoxW(index), reinterpret_cast<LPARAM>(buffer)));
}
void CListBox::GetText(int index, CString& text) const {
  // The length is asked first to size the buffer, and its LB_ERR also shows that there is no such
  // item; the caller then gets an empty string instead of stale text.
  const int length = GetTextLen(index);
  if (length == LB_ERR) {
    text.Empty();
    return;
  }
  CString buffer;
  // One more than the length leaves room for the terminating zero that LB_GETTEXT writes.
  const int copied = GetText(index, buffer.GetBuffer(length + 1));
  // A failed read gives a negative count, which must not reach ReleaseBuffer as a length; it
  // becomes an empty string.
  buffer.ReleaseBuffer(copied < 0 ? 0 : copied);
  text = buffer;
}
int CListBox::GetTextLen(int index) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, ListBoxW(index))); }
int CListBox::GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
int CListBox::SetCurSel(int select) { return static_cast<int>(SendMessage(LB_SETCURSEL, ListBoxW(select))); }
// The parameters are the other way round from most calls here: the flag goes in wParam and the
// index in lParam. An index of -1 applies to the whole multiple-selection list.
int CListBox::SetSel(int index, BOOL select) { return static_cast<int>(SendMessage(LB_SETSEL, ListBoxW(select), index)); }
int CListBox::GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
int CListBox::SetCaretIndex(int index, BOOL scroll) {
  // The message's flag means that a partly visible item is enough, hence the negation: scroll TRUE
  // sends 0, and the list scrolls until the item is fully visible.
  return static_cast<int>(SendMessage(LB_SETCARETINDEX, ListBoxW(index), static_cast<LPARAM>(!scroll)));
}
int CListBox::GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
int CListBox::GetSelItems(int maxItems, int* indexes) const {
  // The array must have room for maxItems integers; the result is the number written. GetSelCount
  // gives the size to allocate.
  return static_cast<int>(SendMessage(LB_GETSELITEMS, ListBoxW(maxItems), reinterpret_cast<LPARAM>(indexes)));
}
int CListBox::SelItemRange(BOOL select, int first, int last) {
  // Both ends share one LPARAM as 16-bit words, so an index above 65535 cannot be expressed.
  return static_cast<int>(SendMessage(LB_SELITEMRANGE, ListBoxW(select),
                                      MAKELPARAM(static_cast<WORD>(first), static_cast<WORD>(last))));
}
void CListBox::SetAnchorIndex(int index) { SendMessage(LB_SETANCHORINDEX, ListBoxW(index)); }
int CListBox::GetAnchorIndex() const { return static_cast<int>(SendMessage(LB_GETANCHORINDEX)); }
void CListBox::SetColumnWidth(int width) { SendMessage(LB_SETCOLUMNWIDTH, ListBoxW(width)); }
int CListBox::AddString(LPCTSTR item) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, ListBoxText(item))); }
int CListBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
int CListBox::InsertString(int index, LPCTSTR item) {
  // Places the item at the index without sorting, even in a sorted list; -1 appends it.
  return static_cast<int>(SendMessage(LB_INSERTSTRING, ListBoxW(index), ListBoxText(item)));
}
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::FindString(int startAfter, LPCTSTR item) const {
  // The search begins with the item after startAfter and wraps round; -1 starts at the top.
  // FindString matches a prefix, FindStringExact the whole text, both ignoring case.
  return static_cast<int>(SendMessage(LB_FINDSTRING, ListBoxW(startAfter), ListBoxText(item)));
}
int CListBox::FindStringExact(int startAfter, LPCTSTR item) const {
  return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, ListBoxW(startAfter), ListBoxText(item)));
}
int CListBox::SelectString(int startAfter, LPCTSTR item) {
  return static_cast<int>(SendMessage(LB_SELECTSTRING, ListBoxW(startAfter), ListBoxText(item)));
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero means equal, so a sorted owner-drawn list gets no useful order until a derived class
// overrides this.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

// Sends the parent's reflected item messages to the virtual hooks. TRUE reports them as handled
// even when the hook is the empty base one; the rest goes to CWnd.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return TRUE;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); return TRUE;
    case WM_DELETEITEM: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); return TRUE;
    case WM_COMPAREITEM:
      // The comparison is made only if there is somewhere to put its answer.
      if (result) *result = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      return TRUE;
    default: return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
}
