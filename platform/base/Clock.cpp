// The system clock and the process-wide clock that tests may replace.
#include "platform/base/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {

// Supplies tick counts and wall-clock time through one replaceable IClock pointer. GetTickCount
// and GetLocalTime ask AfxGetClock anew on each call; it gives the installed clock or, while the
// pointer is null, one SystemClock built on first use. Elapsed time comes from steady_clock and
// calendar time from system_clock, so setting the wall clock does not disturb tick counts.
class SystemClock final : public IClock {
 public:
  // steady_clock counts from boot on Linux, as the original's tick count did.
  std::uint64_t Milliseconds() const override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }

  std::int64_t UnixTime() const override {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
  }

  SYSTEMTIME LocalTime() const override {
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    // Both parts come from one reading, so they cannot disagree at a second boundary: 5.123 s
    // gives 5 here and 123 below.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = (now.time_since_epoch() % std::chrono::seconds(1)).count();
    std::tm local{};
    localtime_r(&seconds, &local);
    return SYSTEMTIME{static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1),
                      static_cast<WORD>(local.tm_wday),        static_cast<WORD>(local.tm_mday),
                      static_cast<WORD>(local.tm_hour),        static_cast<WORD>(local.tm_min),
                      static_cast<WORD>(local.tm_sec),         static_cast<WORD>(millis < 0 ? 0 : millis)};
  }
};

IClock& TheSystemClock() {
  static SystemClock clock;
  return clock;
}

std::atomic<IClock*> g_installed{nullptr};

}  // namespace

IClock& AfxGetClock() {
  IClock* clock = g_installed.load();
  return clock ? *clock : TheSystemClock();
}

// The result is not null even on the first call, so a test can hand it back later to restore the
// earlier state.
IClock* AfxSetClock(IClock* clock) {
  IClock* previous = g_installed.exchange(clock);
  return previous ? previous : &TheSystemClock();
}

DWORD GetTickCount() { return static_cast<DWORD>(AfxGetClock().Milliseconds()); }

void GetLocalTime(SYSTEMTIME* time) {
  if (time) *time = AfxGetClock().LocalTime();
}
