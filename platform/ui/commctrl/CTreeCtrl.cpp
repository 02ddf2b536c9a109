// CTreeCtrl: each member is one message to the control.
#include "platform/ui/commctrl/CTreeCtrl.h"

#include <cstring>
#include <vector>

#include "platform/ui/controls/CEdit.h"

// Turns calls on the wrapper into TVM_ messages to the tree-view window; the bodies here keep no
// copy of the items, so the window's answer is the result. The overloads with loose arguments pack
// them into a TVINSERTSTRUCT or TVITEM and pass it to the overload taking the struct. In those
// structs the mask decides which fields count, and the rest are placeholders. Field setters share
// the long SetItem, and most field getters build a TVITEM for GetItem. The messages need a window,
// so Create comes first.
IMPLEMENT_DYNAMIC(CTreeCtrl, CCommonCtrl)

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(WC_TREEVIEW, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT insert) {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(insert)));
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM lParam, HTREEITEM parent, HTREEITEM insertAfter) {
  // Zeroing covers the fields not assigned below, such as cchTextMax and cChildren.
  TVINSERTSTRUCT insert{};
  insert.hParent = parent;
  insert.hInsertAfter = insertAfter;
  // The mask is passed on unchanged: an image or state given without its TVIF_ bit is ignored.
  insert.item.mask = mask;
  insert.item.pszText = const_cast<LPSTR>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.state = state;
  insert.item.stateMask = stateMask;
  insert.item.lParam = lParam;
  return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM insertAfter) {
  // Only the text is flagged, so the five zeros after it are fillers and do not set image 0 or
  // clear state.
  return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, insertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM insertAfter) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent,
                    insertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  // A null handle would delete everything; only DeleteAllItems may do that.
  return item ? static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))) : FALSE;
}
BOOL CTreeCtrl::DeleteAllItems() {
  // TVI_ROOT stands for the invisible parent of the top-level items, so deleting it empties the
  // tree.
  return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
}
UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TVITEM tv{};
  tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
  tv.hItem = item;
  // A failed lookup reads as no children; otherwise any non-zero count is a yes, negative values
  // included.
  return GetItem(&tv) && tv.cChildren != 0;
}

BOOL CTreeCtrl::GetItem(TVITEM* item) const {
  return static_cast<BOOL>(SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CTreeCtrl::SetItem(TVITEM* item) {
  return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::SetItem(HTREEITEM item, UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
                        UINT stateMask, LPARAM lParam) {
  TVITEM tv{};
  // TVIF_HANDLE is added here so that callers name only the fields they want to change.
  tv.mask = mask | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = const_cast<LPSTR>(text);
  tv.iImage = image;
  tv.iSelectedImage = selectedImage;
  tv.state = state;
  // Only the state bits set in stateMask change; the others keep their value.
  tv.stateMask = stateMask;
  tv.lParam = lParam;
  return SetItem(&tv);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  // Grows the buffer until the text fits, within a sane bound.
  for (int size = 256; size <= (1 << 20); size *= 4) {
    // Sizes run 256, 1024, 4096 and so on up to 1048576, seven tries at most. The zero fill keeps
    // the buffer terminated even if nothing is written to it.
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    TVITEM tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = buffer.data();
    tv.cchTextMax = size;
    if (!GetItem(&tv)) return CString();
    const CString text(buffer.data());
    // A text that fills the buffer may have been cut, so it is read again: with 256 bytes, length
    // 254 returns at once, but 255 goes on to 1024.
    if (text.GetLength() < size - 1) return text;
  }
  // A text too long for the last buffer gives the same empty result as a failed lookup or an empty
  // label.
  return CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text) { return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0); }

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TVITEM tv{};
  tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  tv.hItem = item;
  // On failure both output arguments keep the caller's values.
  if (!GetItem(&tv)) return FALSE;
  image = tv.iImage;
  selectedImage = tv.iSelectedImage;
  return TRUE;
}
BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
}
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT stateMask) const {
  return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), stateMask));
}
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT stateMask) {
  return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, stateMask, 0);
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEM tv{};
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  // Zero is also legal item data, so the result alone does not reveal a failed lookup.
  return GetItem(&tv) ? static_cast<DWORD_PTR>(tv.lParam) : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(data));
}
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
  if (!rect) return FALSE;
  static_assert(sizeof(RECT) >= sizeof(HTREEITEM));
  // TVM_GETITEMRECT takes the item handle in the first bytes of the rectangle it later fills.
  // Copying bytes avoids writing a handle through a RECT pointer. If the call fails, rect may
  // still hold those bytes, so check the result before using it.
  std::memcpy(rect, &item, sizeof item);
  return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}
BOOL CTreeCtrl::Select(HTREEITEM item, UINT code) {
  return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)));
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
  return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  TVHITTESTINFO hit{point, 0, nullptr};
  const HTREEITEM item = HitTest(&hit);
  // The flags are worth reading even for a null item, since they tell where outside the items the
  // point lies.
  if (flags) *flags = hit.flags;
  return item;
}
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* hit) const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(hit)));
}
UINT CTreeCtrl::GetVisibleCount() const { return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT)); }
UINT CTreeCtrl::GetIndent() const { return static_cast<UINT>(SendMessage(TVM_GETINDENT)); }
void CTreeCtrl::SetIndent(UINT indent) { SendMessage(TVM_SETINDENT, indent); }
SHORT CTreeCtrl::GetItemHeight() const { return static_cast<SHORT>(SendMessage(TVM_GETITEMHEIGHT)); }
SHORT CTreeCtrl::SetItemHeight(SHORT height) {
  // Going through WORD stops sign extension: -1 travels as 0xFFFF, not as a WPARAM of all ones.
  return static_cast<SHORT>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(static_cast<WORD>(height))));
}
COLORREF CTreeCtrl::SetBkColor(COLORREF color) {
  return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(color)));
}
COLORREF CTreeCtrl::SetTextColor(COLORREF color) {
  return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color)));
}
CImageList* CTreeCtrl::GetImageList(int kind) const {
  // HIMAGELIST is an alias of CImageList* in this layer, so the message result is already the
  // object and needs no handle lookup.
  return reinterpret_cast<CImageList*>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(kind)));
}
CImageList* CTreeCtrl::SetImageList(CImageList* images, int kind) {
  return reinterpret_cast<CImageList*>(
      SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(images)));
}
BOOL CTreeCtrl::SortChildren(HTREEITEM item) {
  return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CTreeCtrl::SortChildrenCB(TVSORTCB* sort) {
  // The comparison function receives the lParam of two items, so items need their data set before
  // sorting.
  return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(sort)));
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM item) {
  return static_cast<CEdit*>(
      CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item)))));
}
CEdit* CTreeCtrl::GetEditControl() const {
  return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL))));
}
// TRUE drops what was typed; FALSE ends the edit as accepted.
BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel) { return static_cast<BOOL>(SendMessage(TVM_ENDEDITLABELNOW, cancel)); }
