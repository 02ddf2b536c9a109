// The replaceable clock: tick counts, local time and the system clock.
#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/base/TestClock.h"

namespace {

// Installs a settable clock before each test and puts the earlier one back afterwards, because the
// current clock is shared by the whole process. GetTickCount, GetLocalTime and AfxGetClock all
// read from it while a test runs.
class InstalledTestClock : public ::testing::Test {
 protected:
  void SetUp() override { previous = AfxSetClock(&clock); }
  void TearDown() override { AfxSetClock(previous); }

  CTestClock clock;
  IClock* previous = nullptr;
};

// The tick count is the low 32 bits of the millisecond count. From 0xFFFFFFFA, ten more
// milliseconds wrap to 4, yet the unsigned difference 4 - 0xFFFFFFFA is still 10, so elapsed times
// survive one wrap.
TEST_F(InstalledTestClock, TickCountWrapsAfter32Bits) {
  clock.SetMilliseconds(0xFFFFFFFFull - 5);
  const DWORD start = GetTickCount();
  EXPECT_EQ(start, 0xFFFFFFFAu);
  clock.Advance(10);
  EXPECT_EQ(GetTickCount(), 4u);
  EXPECT_EQ(GetTickCount() - start, 10u);
  clock.SetMilliseconds(0x100000000ull * 3 + 7);
  EXPECT_EQ(GetTickCount(), 7u);
}

TEST_F(InstalledTestClock, LocalTimeFollowsTheDate) {
  struct Case {
    SYSTEMTIME set;
    std::int64_t unixTime;
    WORD dayOfWeek;
  };
  // The third field is the day of the week; it is passed as 0 and the clock has to work it out.
  // Half a second before 1970 must round down to -1, not towards 0, and the 2038 case is one past
  // the largest signed 32-bit value.
  const Case cases[] = {
      {{1970, 1, 0, 1, 0, 0, 0, 0}, 0, 4},
      {{1969, 12, 0, 31, 23, 59, 59, 500}, -1, 3},
      {{2000, 1, 0, 1, 0, 0, 0, 0}, 946684800, 6},
      {{2024, 2, 0, 29, 23, 59, 59, 999}, 1709251199, 4},
      {{2038, 1, 0, 19, 3, 14, 8, 0}, 2147483648, 2},
  };
  for (const Case& c : cases) {
    clock.SetLocalTime(c.set);
    EXPECT_EQ(AfxGetClock().UnixTime(), c.unixTime) << c.set.wYear;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    SYSTEMTIME expected = c.set;
    expected.wDayOfWeek = c.dayOfWeek;
    // Comparing raw memory works because SYSTEMTIME is eight WORDs with no padding.
    EXPECT_EQ(std::memcmp(&now, &expected, sizeof now), 0) << c.set.wYear;
  }
}

TEST_F(InstalledTestClock, AdvanceCrossesMidnightAndLeapDay) {
  clock.SetLocalTime({2024, 2, 0, 29, 23, 59, 59, 999});
  const std::uint64_t ticks = clock.Milliseconds();
  clock.Advance(1);
  const SYSTEMTIME now = AfxGetClock().LocalTime();
  EXPECT_EQ(now.wYear, 2024);
  EXPECT_EQ(now.wMonth, 3);
  EXPECT_EQ(now.wDay, 1);
  EXPECT_EQ(now.wDayOfWeek, 5);
  // The fields are unsigned, so the sum is zero only if each of them is.
  EXPECT_EQ(now.wHour + now.wMinute + now.wSecond + now.wMilliseconds, 0);
  EXPECT_EQ(clock.Milliseconds(), ticks + 1);
}

// Installing null selects the system clock and still returns the one being replaced. This also
// leaves the process on the system clock for later tests.
TEST(Clock, SetClockReturnsThePreviousAndNullRestoresTheSystemClock) {
  CTestClock clock;
  IClock* system = &AfxGetClock();
  EXPECT_EQ(AfxSetClock(&clock), system);
  EXPECT_EQ(&AfxGetClock(), &clock);
  EXPECT_EQ(AfxSetClock(nullptr), &clock);
  EXPECT_EQ(&AfxGetClock(), system);
}

TEST(Clock, SystemClockAgreesWithTheCRuntime) {
  const IClock& clock = AfxGetClock();
  const std::time_t before = std::time(nullptr);
  const std::int64_t unixTime = clock.UnixTime();
  const SYSTEMTIME local = clock.LocalTime();
  EXPECT_GE(unixTime, before);
  // Two seconds of slack allow for time passing between the two readings.
  EXPECT_LE(unixTime, before + 2);

  std::tm expected{};
  localtime_r(&before, &expected);
  // The C library counts years from 1900 and months from 0, unlike SYSTEMTIME.
  EXPECT_EQ(local.wYear, expected.tm_year + 1900);
  EXPECT_EQ(local.wMonth, expected.tm_mon + 1);
  EXPECT_EQ(local.wDayOfWeek, expected.tm_wday);
  EXPECT_LT(local.wMilliseconds, 1000);

  const std::uint64_t start = clock.Milliseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Only a lower bound is checked, since a sleep may last longer than requested.
  EXPECT_GE(clock.Milliseconds() - start, 20u);
}

}  // namespace
