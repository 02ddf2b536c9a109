// A clock that tests set and advance by hand; its local time zone is UTC so
// that results do not depend on the machine's zone.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/base/Clock.h"

class CTestClock : public IClock {
 public:
  // Starts at tick 0 and at 2000-01-01 00:00:00.000.
  std::uint64_t Milliseconds() const override { return m_ticks; }
  std::int64_t UnixTime() const override { return FloorDiv(m_unixMs, 1000); }

  SYSTEMTIME LocalTime() const override {
    using namespace std::chrono;
    const sys_days day{days(FloorDiv(m_unixMs, kMsPerDay))};
    const year_month_day date(day);
    const std::int64_t msOfDay = m_unixMs - FloorDiv(m_unixMs, kMsPerDay) * kMsPerDay;
    return SYSTEMTIME{static_cast<WORD>(static_cast<int>(date.year())),
                      static_cast<WORD>(static_cast<unsigned>(date.month())),
                      static_cast<WORD>(weekday(day).c_encoding()),
                      static_cast<WORD>(static_cast<unsigned>(date.day())),
                      static_cast<WORD>(msOfDay / 3600000),
                      static_cast<WORD>(msOfDay / 60000 % 60),
                      static_cast<WORD>(msOfDay / 1000 % 60),
                      static_cast<WORD>(msOfDay % 1000)};
  }

  void SetMilliseconds(std::uint64_t ticks) { m_ticks = ticks; }
  void SetUnixTime(std::int64_t seconds) { m_unixMs = seconds * 1000; }
  // wDayOfWeek is ignored; it follows from the date.
  void SetLocalTime(const SYSTEMTIME& time) {
    using namespace std::chrono;
    const sys_days day{year(time.wYear) / month(time.wMonth) / std::chrono::day(time.wDay)};
    m_unixMs = static_cast<std::int64_t>(day.time_since_epoch().count()) * kMsPerDay +
               ((time.wHour * 60 + time.wMinute) * 60 + time.wSecond) * std::int64_t{1000} + time.wMilliseconds;
  }
  // Moves the tick count and the wall clock together.
  void Advance(std::uint64_t milliseconds) {
    m_ticks += milliseconds;
    m_unixMs += static_cast<std::int64_t>(milliseconds);
  }

 private:
  static constexpr std::int64_t kMsPerDay = 86400000;
  static std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

  std::uint64_t m_ticks = 0;
  std::int64_t m_unixMs = 946684800000;
};
