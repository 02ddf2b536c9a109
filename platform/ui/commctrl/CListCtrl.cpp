// CListCtrl: each member is one message to the control.
#include "platform/ui/commctrl/CListCtrl.h"

#include <vector>

// Turns calls on a list view into LVM_ messages and casts the answers back. Shorter overloads fill
// an LVCOLUMN or LVITEM and hand it to the overload that sends it. The mask in those structures
// tells the control which fields count, so a helper must set the bit for a field as well as the
// field. Rows, columns and selection live in the control, not in this object, so the window must
// exist before the other calls are of use.
IMPLEMENT_DYNAMIC(CListCtrl, CCommonCtrl)

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(WC_LISTVIEW, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* info) {
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}
int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int subItem) {
  LVCOLUMN info{};
  // Heading and format go in every time, while width and subitem join the mask only when given.
  // InsertColumn(2, "Size", LVCFMT_RIGHT, 80) thus sends text, format and a width of 80, and the
  // zero in iSubItem is not looked at.
  info.mask = LVCF_TEXT | LVCF_FMT;
  info.fmt = format;
  info.pszText = const_cast<LPSTR>(heading);
  if (width != -1) {
    info.mask |= LVCF_WIDTH;
    info.cx = width;
  }
  if (subItem != -1) {
    info.mask |= LVCF_SUBITEM;
    info.iSubItem = subItem;
  }
  return InsertColumn(column, &info);
}
BOOL CListCtrl::DeleteColumn(int column) {
  return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column)));
}
BOOL CListCtrl::GetColumn(int column, LVCOLUMN* info) const {
  return static_cast<BOOL>(SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}
BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* info) {
  return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(info)));
}
int CListCtrl::GetColumnWidth(int column) const {
  return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
}
BOOL CListCtrl::SetColumnWidth(int column, int width) {
  // The width rides in the low word of lParam, so LVSCW_AUTOSIZE (-1) goes out as 0xFFFF.
  return static_cast<BOOL>(
      SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(static_cast<WORD>(width), 0)));
}

int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
int CListCtrl::InsertItem(const LVITEM* item) {
  return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
}
int CListCtrl::InsertItem(int index, LPCTSTR text) {
  // The zero initialiser also sets iSubItem to 0, which an insert needs: it makes a row, and the
  // other columns are filled afterwards with SetItemText.
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  // LVITEM serves reading and writing alike, so its text pointer is not const; the cast is sound
  // because an insert only reads the text.
  item.pszText = const_cast<LPSTR>(text);
  return InsertItem(&item);
}
int CListCtrl::InsertItem(int index, LPCTSTR text, int image) {
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text);
  item.iImage = image;
  return InsertItem(&item);
}
BOOL CListCtrl::DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
BOOL CListCtrl::GetItem(LVITEM* item) const {
  return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CListCtrl::SetItem(const LVITEM* item) {
  return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CListCtrl::SetItem(int index, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask,
                        LPARAM lParam) {
  LVITEM item{};
  // The fields below are all filled, but the control takes only those that mask names. SetItemData
  // relies on this: it passes LVIF_PARAM alone, so its null text and zero image change nothing.
  item.mask = mask;
  item.iItem = index;
  item.iSubItem = subItem;
  item.pszText = const_cast<LPSTR>(text);
  item.iImage = image;
  item.state = state;
  item.stateMask = stateMask;
  item.lParam = lParam;
  return SetItem(&item);
}
// Reads the text with ever larger buffers, since the control does not say beforehand how long it
// is. The sizes run 256, 1024, 4096 and so on up to 1048576, and a text that fills even the last
// one comes back empty.
CString CListCtrl::GetItemText(int index, int subItem) const {
  for (int size = 256; size <= (1 << 20); size *= 4) {
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    const int n = GetItemText(index, subItem, buffer.data(), size);
    // A count of size - 1 may mean the text was cut to fit, so only a shorter one is accepted. 254
    // characters are taken from the 256 buffer, while 255 cause another read with 1024.
    if (n < size - 1) return CString(buffer.data());
  }
  return CString();
}
int CListCtrl::GetItemText(int index, int subItem, LPTSTR buffer, int bufferMax) const {
  LVITEM item{};
  item.iSubItem = subItem;
  item.pszText = buffer;
  item.cchTextMax = bufferMax;
  // Ends the string before asking, so that if the control writes nothing the caller finds an empty
  // text and not old bytes.
  if (buffer && bufferMax > 0) buffer[0] = '\0';
  return static_cast<int>(SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
BOOL CListCtrl::SetItemText(int index, int subItem, LPCTSTR text) {
  LVITEM item{};
  item.iSubItem = subItem;
  item.pszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
UINT CListCtrl::GetItemState(int index, UINT mask) const {
  return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
}
// Changes only the state bits that mask names. With LVIS_SELECTED as mask, a state of
// LVIS_SELECTED selects the item and a state of 0 deselects it; the focus bit stays as it was.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEM item{};
  item.state = state;
  item.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // A failed read and a stored 0 look the same to the caller.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}
BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  return SetItem(index, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}
BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  if (!rect) return FALSE;
  // The message reads the LVIR_ code from rect->left and then overwrites it with the answer, so
  // the code must be stored before the send.
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

// The search begins after start, not at it, so a start of -1 takes in item 0. It answers -1 when
// no further item matches flags.
int CListCtrl::GetNextItem(int start, int flags) const {
  return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(static_cast<WORD>(flags), 0)));
}
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
// A position is the selected item's index plus one, so that null ends the walk.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  const int first = GetNextItem(-1, LVNI_SELECTED);
  return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}
// Looks up the following selected item before returning the current one. With items 2 and 5
// selected the walk starts at position 3: the first call returns 2 and leaves 6, the second
// returns 5 and leaves null. A null position returns -1 and starts the walk again, so test it
// before calling. Positions are plain indexes, so deleting rows during a walk makes the stored one
// stale.
int CListCtrl::GetNextSelectedItem(POSITION& position) const {
  const int index = static_cast<int>(reinterpret_cast<INT_PTR>(position)) - 1;
  const int next = GetNextItem(index, LVNI_SELECTED);
  position = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
  return index;
}
int CListCtrl::FindItem(LVFINDINFO* find, int start) const {
  return static_cast<int>(SendMessage(LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find)));
}
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
  // The caller's data goes in wParam and the function in lParam; the control passes data on to
  // compare as its third argument.
  return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
}
int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  // The item starts as -1, meaning no item, and point is in the control's client coordinates.
  LVHITTESTINFO hit{point, 0, -1, 0};
  const int index = HitTest(&hit);
  if (flags) *flags = hit.flags;
  return index;
}
int CListCtrl::HitTest(LVHITTESTINFO* hit) const {
  return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(hit)));
}
int CListCtrl::SubItemHitTest(LVHITTESTINFO* hit) {
  return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(hit)));
}
BOOL CListCtrl::EnsureVisible(int index, BOOL partialOK) {
  return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOK));
}
int CListCtrl::GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }

CImageList* CListCtrl::GetImageList(int kind) const {
  // The image list messages carry the address of a CImageList here, so code that sends them
  // directly must pass the object and not some other handle.
  return reinterpret_cast<CImageList*>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind)));
}
CImageList* CListCtrl::SetImageList(CImageList* images, int kind) {
  return reinterpret_cast<CImageList*>(
      SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(images)));
}
COLORREF CListCtrl::GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
BOOL CListCtrl::SetBkColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
COLORREF CListCtrl::GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
BOOL CListCtrl::SetTextColor(COLORREF color) {
  return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color)));
}
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
  // A wParam of 0 means no mask, so exStyle replaces the whole set. To add one style, combine it
  // with what GetExtendedStyle answers.
  return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(exStyle)));
}
BOOL CListCtrl::RedrawItems(int first, int last) {
  return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
}
BOOL CListCtrl::Update(int index) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index))); }
