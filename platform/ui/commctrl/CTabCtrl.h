// CTabCtrl: the tab control's wrapper.
#pragma once

#include "platform/ui/commctrl/CCommonCtrl.h"
#include "platform/ui/commctrl/CommCtrl.h"

class CImageList;

class CTabCtrl : public CCommonCtrl {
  DECLARE_DYNAMIC(CTabCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int GetItemCount() const;
  // The index the tab got, or -1.
  LONG InsertItem(int index, TCITEM* item);
  LONG InsertItem(int index, LPCTSTR text);
  LONG InsertItem(int index, LPCTSTR text, int image);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  BOOL GetItem(int index, TCITEM* item) const;
  BOOL SetItem(int index, TCITEM* item);
  BOOL GetItemRect(int index, LPRECT rect) const;
  // Current selection: -1 for none. SetCurSel notifies nobody and answers
  // the previous selection.
  int GetCurSel() const;
  int SetCurSel(int index);
  int GetCurFocus() const;
  void SetCurFocus(int index);
  int HitTest(TCHITTESTINFO* hit) const;
  // larger FALSE: the display area inside a window rectangle; TRUE: the
  // window rectangle around a display area.
  void AdjustRect(BOOL larger, LPRECT rect);
  CImageList* GetImageList() const;
  CImageList* SetImageList(CImageList* images);
};
