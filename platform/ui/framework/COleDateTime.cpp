// COleDateTime: the calendar arithmetic between DATE values and days of the
// proleptic Gregorian calendar.
#include "platform/ui/framework/COleDateTime.h"

#include <cmath>
#include <cstdint>

#include "platform/base/Locale.h"

namespace {

// Days from 1970-01-01 to a civil date, and back (the proleptic Gregorian
// calendar, any year).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the very end: 2000-02-29 belongs to
  // year 1999 here.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down: y = -1
  // gives era -1 and year 399 within it.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 0 for
  // March, 31 for April, 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years always have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 gives the year. On the last day
  // of an era, 146096 - 100 + 4 - 1 = 145999, which still gives 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Months 10 and 11 of the March-based year are January and February, which is why the year below
  // goes up by one for them.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// 1899-12-30, day 0 of DATE, counted from 1970-01-01.
constexpr std::int64_t kDateEpoch = -25569;
// The first and last days the type accepts: 100-01-01 and 9999-12-31.
constexpr double kMinDate = -657434.0;
// The fraction admits the last day up to its last second: 23:59:59 is about 0.999988 of a day.
constexpr double kMaxDate = 2958465.99999;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonthOf(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

COleDateTime::COleDateTime(DATE date) : m_dt(date) {
  // NaN needs the separate test, since it would pass both range comparisons.
  if (!std::isfinite(date) || date < kMinDate || date > kMaxDate) m_status = invalid;
}

COleDateTime::COleDateTime(const SYSTEMTIME& time) {
  // The weekday and milliseconds of the input are not used; Split works out the weekday from the
  // date.
  SetDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return COleDateTime(now);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  // The month is checked before DaysInMonthOf is called, because that function indexes its table
  // with it unchecked.
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonthOf(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    m_dt = 0.0;
    m_status = invalid;
    return FALSE;
  }
  const auto days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                        kDateEpoch);
  // For 1899-12-29 at 06:00 the day is -1 and the fraction 0.25, which is stored as -1.25.
  const double fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Before day 0 the fraction still counts forward from the day's start,
  // written with the day's sign.
  m_dt = days >= 0 ? days + fraction : days - fraction;
  m_status = valid;
  return TRUE;
}

bool COleDateTime::Split(Parts& parts) const {
  if (m_status != valid || !std::isfinite(m_dt) || m_dt < kMinDate || m_dt > kMaxDate) return false;
  const double whole = std::trunc(m_dt);
  double fraction = std::fabs(m_dt - whole);
  // Rounded and not truncated, because a double seldom holds a second exactly and the time could
  // come out one second early.
  auto seconds = static_cast<std::int64_t>(std::llround(fraction * 86400.0));
  auto days = static_cast<std::int64_t>(whole);
  if (seconds >= 86400) {  // rounding reached the next day
    seconds -= 86400;
    days += m_dt >= 0 ? 1 : -1;
  }
  const std::int64_t civil = days + kDateEpoch;
  CivilFromDays(civil, parts.year, parts.month, parts.day);
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  // 1970-01-01 was a Thursday (day 5 counting Sunday as 1).
  parts.dayOfWeek = static_cast<int>(((civil % 7) + 7 + 4) % 7) + 1;
  parts.dayOfYear = static_cast<int>(civil - DaysFromCivil(parts.year, 1, 1)) + 1;
  return true;
}

// The getters each split the value afresh and answer -1 when it is invalid or out of range.
int COleDateTime::GetYear() const { Parts p{}; return Split(p) ? p.year : -1; }
int COleDateTime::GetMonth() const { Parts p{}; return Split(p) ? p.month : -1; }
int COleDateTime::GetDay() const { Parts p{}; return Split(p) ? p.day : -1; }
int COleDateTime::GetHour() const { Parts p{}; return Split(p) ? p.hour : -1; }
int COleDateTime::GetMinute() const { Parts p{}; return Split(p) ? p.minute : -1; }
int COleDateTime::GetSecond() const { Parts p{}; return Split(p) ? p.second : -1; }
int COleDateTime::GetDayOfWeek() const { Parts p{}; return Split(p) ? p.dayOfWeek : -1; }
int COleDateTime::GetDayOfYear() const { Parts p{}; return Split(p) ? p.dayOfYear : -1; }

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& time) const {
  Parts p{};
  if (!Split(p)) return FALSE;
  // SYSTEMTIME counts Sunday as 0 while Parts counts it as 1, hence the subtraction.
  time = SYSTEMTIME{static_cast<WORD>(p.year),   static_cast<WORD>(p.month),  static_cast<WORD>(p.dayOfWeek - 1),
                    static_cast<WORD>(p.day),    static_cast<WORD>(p.hour),   static_cast<WORD>(p.minute),
                    static_cast<WORD>(p.second), 0};
  return TRUE;
}

CString COleDateTime::Format(DWORD flags) const {
  SYSTEMTIME time{};
  // An invalid value gives an empty string.
  if (!GetAsSystemTime(time)) return CString();
  char buffer[128] = {};
  CString text;
  // The locale functions know no year before 1601; such a date is written
  // plainly rather than not at all.
  if (GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, buffer, sizeof buffer) > 0) {
    text = buffer;
  } else {
    text.Format("%04d-%02d-%02d", time.wYear, time.wMonth, time.wDay);
  }
  if ((flags & VAR_DATEVALUEONLY) == 0) {
    buffer[0] = '\0';
    // If the time cannot be formatted, the text keeps the date alone.
    if (GetTimeFormat(LOCALE_USER_DEFAULT, 0, &time, nullptr, buffer, sizeof buffer) > 0) text += CString(" ") + buffer;
  }
  return text;
}
