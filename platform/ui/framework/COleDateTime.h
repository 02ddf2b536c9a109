// A calendar date and time as the automation type DATE keeps it: days since
// 1899-12-30 with the time of day as the fraction, and a validity status.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Clock.h"
#include "platform/base/WinTypes.h"

using DATE = double;

// Format's flag for the date alone.
constexpr DWORD VAR_DATEVALUEONLY = 0x00000002;

class COleDateTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

  COleDateTime() = default;
  COleDateTime(DATE date);  // NOLINT(google-explicit-constructor): the type converts like the number it is
  explicit COleDateTime(const SYSTEMTIME& time);
  COleDateTime(int year, int month, int day, int hour, int minute, int second);

  // The current local time.
  static COleDateTime GetCurrentTime();

  // Invalid, and FALSE, outside years 100 to 9999 or for a day the month
  // does not have.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
  void SetStatus(DateTimeStatus status) { m_status = status; }
  DateTimeStatus GetStatus() const { return m_status; }

  // -1 (AFX_OLE_DATETIME_ERROR) unless valid.
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  int GetDayOfYear() const;  // 1 = the first of January
  // FALSE, leaving time alone, unless valid.
  BOOL GetAsSystemTime(SYSTEMTIME& time) const;

  // With VAR_DATEVALUEONLY the date alone, in the user's default locale's
  // short form; otherwise the date and the time. Empty unless valid.
  CString Format(DWORD flags = 0) const;

  operator DATE() const { return m_dt; }  // NOLINT(google-explicit-constructor)
  bool operator==(const COleDateTime& other) const { return m_status == other.m_status && m_dt == other.m_dt; }

  DATE m_dt = 0.0;
  DateTimeStatus m_status = valid;

 private:
  struct Parts {
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
  };
  bool Split(Parts& parts) const;
};
