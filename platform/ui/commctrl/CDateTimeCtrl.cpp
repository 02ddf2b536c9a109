// CDateTimeCtrl: each member is one message to the control.
#include "platform/ui/commctrl/CDateTimeCtrl.h"

#include "platform/ui/commctrl/CommCtrl.h"

// Reads and sets a date-time picker's day, with COleDateTime overloads that convert through
// SYSTEMTIME and the raw overloads.
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CCommonCtrl)

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateControl(DATETIMEPICK_CLASS, style, rect, parent, id);
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* time) const {
  return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(time)));
}

BOOL CDateTimeCtrl::GetTime(COleDateTime& time) const {
  SYSTEMTIME day{};
  // A result other than GDT_VALID marks time invalid, so a failed read can't pass for the caller's
  // earlier value.
  if (GetTime(&day) != GDT_VALID) {
    time.SetStatus(COleDateTime::invalid);
    return FALSE;
  }
  time = COleDateTime(day);
  return time.GetStatus() == COleDateTime::valid;
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time) {
  return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(time)));
}

BOOL CDateTimeCtrl::SetTime(const COleDateTime& time) {
  SYSTEMTIME day{};
  // A date with no SYSTEMTIME form sends nothing, and the control keeps its day.
  if (!time.GetAsSystemTime(day)) return FALSE;
  return SetTime(&day);
}
