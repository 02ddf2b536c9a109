// The list box wrapper: single, multiple and extended selection, sorted and owner-drawn lists.
#pragma once

#include "platform/ui/CWnd.h"
#include "platform/ui/controls/ControlTypes.h"

// Wraps a list box window that holds the items, selection and scroll position, while the object
// adds typed calls over it. Create must come first. Single-selection lists use the CurSel calls,
// multiple-selection ones SetSel, GetSelCount and GetSelItems. Item drawing, measuring, comparing
// and deleting arrive through OnChildNotify and end in virtual hooks.
class CListBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int GetCount() const;
  int GetTopIndex() const;
  int SetTopIndex(int index);
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  void* GetItemDataPtr(int index) const;
  int SetItemDataPtr(int index, void* data);
  int GetItemRect(int index, LPRECT rect) const;
  // The nearest item; outside is TRUE when the point lies outside the items.
  UINT ItemFromPoint(CPoint point, BOOL& outside) const;
  int SetItemHeight(int index, UINT height);
  int GetItemHeight(int index) const;
  int GetSel(int index) const;
  // The caller supplies at least GetTextLen(index) + 1 characters; the CString overload sizes its
  // buffer itself.
  int GetText(int index, LPTSTR buffer) const;
  void GetText(int index, CString& text) const;
  int GetTextLen(int index) const;
  int GetCurSel() const;
  // Passing -1 clears the selection.
  int SetCurSel(int select);
  int SetSel(int index, BOOL select = TRUE);
  int GetCaretIndex() const;
  int SetCaretIndex(int index, BOOL scroll = TRUE);
  int GetSelCount() const;
  int GetSelItems(int maxItems, int* indexes) const;
  int SelItemRange(BOOL select, int first, int last);
  void SetAnchorIndex(int index);
  int GetAnchorIndex() const;
  void SetColumnWidth(int width);
  int AddString(LPCTSTR item);
  int DeleteString(UINT index);
  int InsertString(int index, LPCTSTR item);
  void ResetContent();
  int FindString(int startAfter, LPCTSTR item) const;
  int FindStringExact(int startAfter, LPCTSTR item) const;
  int SelectString(int startAfter, LPCTSTR item);

  // Owner-drawn lists whose parent leaves these messages to them.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
  // Returns a negative, zero or positive number as the first item sorts before, with or after the
  // second.
  virtual int CompareItem(LPCOMPAREITEMSTRUCT item);
  virtual void DeleteItem(LPDELETEITEMSTRUCT item);

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
