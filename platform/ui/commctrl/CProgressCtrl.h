// CProgressCtrl: the progress bar's wrapper.
#pragma once

#include "platform/ui/commctrl/CCommonCtrl.h"

class CProgressCtrl : public CCommonCtrl {
  DECLARE_DYNAMIC(CProgressCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int GetPos() const;
  int SetPos(int pos);  // the previous position
  int OffsetPos(int delta);
  int SetStep(int step);  // the previous step
  int StepIt();           // the previous position
  COLORREF SetBarColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
};
