// The combo box wrapper: simple, drop-down and drop-down-list combos, sorted and owner-drawn.
#pragma once

#include "platform/ui/CWnd.h"
#include "platform/ui/controls/ControlTypes.h"

// Puts a C++ interface over a combo box window. Once Create has made the window, items are reached
// by index, the edit part through the selection, limit and clipboard calls, and the list through
// the drop-down calls. The four item hooks are virtual so that an owner-drawn combo can do its own
// work, with OnChildNotify as the entry point for messages handed back by the parent.
class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int select);
  DWORD GetEditSel() const;
  BOOL LimitText(int maxChars);
  BOOL SetEditSel(int start, int end);
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  void* GetItemDataPtr(int index) const;
  int SetItemDataPtr(int index, void* data);
  // The buffer must hold GetLBTextLen(index) + 1 characters, since the terminating zero is written
  // too.
  int GetLBText(int index, LPTSTR buffer) const;
  void GetLBText(int index, CString& text) const;
  int GetLBTextLen(int index) const;
  // Index -1 means the selection field rather than an item in the list.
  int SetItemHeight(int index, UINT height);
  int GetItemHeight(int index) const;
  int GetTopIndex() const;
  int SetTopIndex(int index);
  BOOL GetDroppedState() const;
  void GetDroppedControlRect(LPRECT rect) const;
  BOOL GetComboBoxInfo(PCOMBOBOXINFO info) const;
  void ShowDropDown(BOOL show = TRUE);
  int AddString(LPCTSTR item);
  int DeleteString(UINT index);
  int InsertString(int index, LPCTSTR item);
  void ResetContent();
  int FindString(int startAfter, LPCTSTR item) const;
  int FindStringExact(int startAfter, LPCTSTR item) const;
  int SelectString(int startAfter, LPCTSTR item);
  void Clear();
  void Copy();
  void Cut();
  void Paste();

  // Owner-drawn combos whose parent leaves these messages to them.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT item);
  virtual void DeleteItem(LPDELETEITEMSTRUCT item);

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
