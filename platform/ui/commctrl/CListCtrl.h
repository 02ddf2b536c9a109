// CListCtrl: the list view's wrapper.
#pragma once

#include "platform/base/Position.h"
#include "platform/ui/commctrl/CCommonCtrl.h"
#include "platform/ui/commctrl/CommCtrl.h"

// Declares a list view wrapper with two levels of call: some take the control's own structures,
// such as LVITEM, and others build them from plain arguments. Create comes first, since the rest
// talk to the window it makes. Rows and columns go by zero-based index, and a row's index shifts
// as others are inserted, deleted or sorted. Item data is the value that stays with a row through
// such changes.
class CImageList;

class CListCtrl : public CCommonCtrl {
  DECLARE_DYNAMIC(CListCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Columns (report view). A width of -1 leaves the column 0 wide.
  int InsertColumn(int column, const LVCOLUMN* info);
  // A subItem of -1 leaves that field out of the request.
  int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int column);
  BOOL GetColumn(int column, LVCOLUMN* info) const;
  BOOL SetColumn(int column, const LVCOLUMN* info);
  int GetColumnWidth(int column) const;
  BOOL SetColumnWidth(int column, int width);  // or LVSCW_AUTOSIZE(_USEHEADER)

  // Items; an index out of range fails (-1, FALSE, 0 or an empty text).
  int GetItemCount() const;
  int InsertItem(const LVITEM* item);
  int InsertItem(int index, LPCTSTR text);
  int InsertItem(int index, LPCTSTR text, int image);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  BOOL GetItem(LVITEM* item) const;
  BOOL SetItem(const LVITEM* item);
  BOOL SetItem(int index, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM lParam);
  CString GetItemText(int index, int subItem) const;
  // Returns the number of characters copied, which the CString overload uses to tell whether its
  // buffer was large enough.
  int GetItemText(int index, int subItem, LPTSTR buffer, int bufferMax) const;
  BOOL SetItemText(int index, int subItem, LPCTSTR text);
  UINT GetItemState(int index, UINT mask) const;
  BOOL SetItemState(int index, UINT state, UINT mask);  // index -1: every item
  DWORD_PTR GetItemData(int index) const;
  BOOL SetItemData(int index, DWORD_PTR data);
  // code is an LVIR_ value naming the part to measure, such as LVIR_BOUNDS for the whole item.
  BOOL GetItemRect(int index, LPRECT rect, UINT code) const;

  // Selection and search
  int GetNextItem(int start, int flags) const;
  UINT GetSelectedCount() const;
  POSITION GetFirstSelectedItemPosition() const;
  // Returns the item at position and moves position on; call it only while position is not null.
  int GetNextSelectedItem(POSITION& position) const;
  int FindItem(LVFINDINFO* find, int start = -1) const;
  // The compare function gets the items' data values.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
  // Returns the item's index or -1; flags may be null.
  int HitTest(CPoint point, UINT* flags = nullptr) const;
  int HitTest(LVHITTESTINFO* hit) const;
  int SubItemHitTest(LVHITTESTINFO* hit);
  BOOL EnsureVisible(int index, BOOL partialOK);
  int GetTopIndex() const;
  int GetCountPerPage() const;

  // Appearance
  CImageList* GetImageList(int kind) const;
  CImageList* SetImageList(CImageList* images, int kind);  // the previous list
  COLORREF GetBkColor() const;
  BOOL SetBkColor(COLORREF color);
  COLORREF GetTextColor() const;
  BOOL SetTextColor(COLORREF color);
  DWORD GetExtendedStyle() const;
  DWORD SetExtendedStyle(DWORD exStyle);  // the previous style
  BOOL RedrawItems(int first, int last);
  BOOL Update(int index);
};
