// CDateTimeCtrl: the date-time picker's wrapper.
#pragma once

#include "platform/ui/commctrl/CCommonCtrl.h"
#include "platform/ui/framework/COleDateTime.h"

class CDateTimeCtrl : public CCommonCtrl {
  DECLARE_DYNAMIC(CDateTimeCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // GDT_VALID with the day in time, or GDT_ERROR.
  DWORD GetTime(SYSTEMTIME* time) const;
  // TRUE with the control's day; FALSE leaves time invalid.
  BOOL GetTime(COleDateTime& time) const;
  BOOL SetTime(const SYSTEMTIME* time);
  BOOL SetTime(const COleDateTime& time);
};
