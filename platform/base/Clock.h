// The one clock the program reads: tick counts, the wall-clock time and the
// local time. Tests replace it to make timers, dates and times predictable.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds since an arbitrary start, never going backwards.
  virtual std::uint64_t Milliseconds() const = 0;
  // Seconds since 1970-01-01 UTC.
  virtual std::int64_t UnixTime() const = 0;
  // The local time at UnixTime().
  virtual SYSTEMTIME LocalTime() const = 0;
};

// The clock in use; the system clock unless a test installed another.
IClock& AfxGetClock();
// Installs a clock (not owned) and returns the previous one; nullptr
// restores the system clock.
IClock* AfxSetClock(IClock* clock);

DWORD GetTickCount();  // wraps after 49.7 days, as the original's did
void GetLocalTime(SYSTEMTIME* time);
