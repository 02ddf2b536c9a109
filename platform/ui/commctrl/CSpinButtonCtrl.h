// CSpinButtonCtrl: the up-down control's wrapper.
#pragma once

#include "platform/ui/commctrl/CCommonCtrl.h"
#include "platform/ui/commctrl/CommCtrl.h"

class CSpinButtonCtrl : public CCommonCtrl {
  DECLARE_DYNAMIC(CSpinButtonCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  BOOL SetAccel(int count, const UDACCEL* accels);
  UINT GetAccel(int count, UDACCEL* accels) const;
  int SetBase(int base);  // the previous base, 0 for a base other than 10 or 16
  UINT GetBase() const;
  CWnd* SetBuddy(CWnd* buddy);  // the previous buddy
  CWnd* GetBuddy() const;
  // The low word is the position, the high word nonzero when a buddy's
  // text is no position.
  int GetPos() const;
  int SetPos(int pos);  // the previous position
  int GetPos32(BOOL* error = nullptr) const;
  int SetPos32(int pos);
  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  void GetRange32(int& lower, int& upper) const { GetRange(lower, upper); }
};
