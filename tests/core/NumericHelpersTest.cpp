// Tests of the small shared numeric helpers.
#include "core/NumericHelpers.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/Locale.h"
#include "platform/base/TestClock.h"

// Calls the numeric helpers with fixed inputs and compares the exact results, mostly through
// tables whose input is streamed into the failure message so the broken row can be found. The
// tests share no fixture. The date and time test at the end is the one that changes shared state:
// it swaps the clock and the user locale, reads its texts, and puts both back before checking.
TEST(FontSizeSteps, NextAndPreviousStep) {
  const struct {
    int size;
    int next;
    int previous;
  } cases[] = {
      {13, 14, 12}, {14, 16, 12}, {6, 8, 6},    {7, 8, 6},     {72, 72, 48},
      {100, 100, 72}, {5, 6, 5},  {36, 48, 28}, {0, 6, 0},
  };
  // Sizes between two steps go to their neighbours, so 13 gives 14 and 12. Past the top step, 100
  // stays put going up but drops to 72 going down.
  for (const auto& c : cases) {
    EXPECT_EQ(NextFontSize(c.size), c.next) << c.size;
    EXPECT_EQ(PrevFontSize(c.size), c.previous) << c.size;
  }
}

// A difference equal to the tolerance counts as equal: 1.5 against 1.0 gives 0 at 0.5 but 1 at
// 0.25. These values are exact in binary, so rounding cannot blur the edge.
TEST(CompareWithTolerance, DifferenceMustExceedTheTolerance) {
  const struct {
    double a;
    double b;
    double tolerance;
    int expected;
  } cases[] = {
      {1.0002, 1.0, 0.0001, 1}, {1.0, 1.0002, 0.0001, -1}, {1.00005, 1.0, 0.0001, 0},
      {1.5, 1.0, 0.5, 0},       {1.5, 1.0, 0.25, 1},        {-2.0, 2.0, 0.0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareWithTolerance(c.a, c.b, c.tolerance), c.expected) << c.a << " " << c.b;
}

TEST(IsPointInBox, EdgesAreInside) {
  EXPECT_TRUE(IsPointInBox(0, 0, 10, 5, 0, 0));
  EXPECT_TRUE(IsPointInBox(0, 0, 10, 5, 10, 5));
  EXPECT_FALSE(IsPointInBox(0, 0, 10, 5, 10.001, 2));
  EXPECT_FALSE(IsPointInBox(0, 0, 10, 5, 5, -0.001));
}

// With margins of 10 across and 5 down, x = 5 is in the left band, while x = 0 on the border and x
// = 10 on the inner edge are both out.
TEST(IsInScrollMargin, OnlyTheOpenBandsInsideTheBorder) {
  const RECT rect{0, 0, 100, 50};
  const struct {
    LONG x;
    LONG y;
    bool expected;
  } cases[] = {
      {5, 25, true},   {95, 25, true},  {50, 2, true},    {50, 47, true},
      {50, 25, false}, {0, 25, false},  {100, 25, false}, {50, 50, false},
      {10, 25, false}, {90, 25, false}, {-5, 25, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInScrollMargin(POINT{c.x, c.y}, rect, 10, 5), c.expected) << c.x << "," << c.y;
}

TEST(ScaleRectSize, NormalisesMovesToOriginAndTruncates) {
  // Right is less than left and bottom less than top here; the sizes still come out positive, 20 *
  // 1.5 = 30 both ways.
  RECT reversed{30, 40, 10, 20};
  ScaleRectSize(reversed, 1.5);
  EXPECT_EQ(reversed.left, 0);
  EXPECT_EQ(reversed.top, 0);
  EXPECT_EQ(reversed.right, 30);
  EXPECT_EQ(reversed.bottom, 30);

  RECT rect{10, 20, 40, 25};
  ScaleRectSize(rect, 0.5);
  EXPECT_EQ(rect.right, 15);
  // The height 5 * 0.5 = 2.5 is cut to 2, not rounded up.
  EXPECT_EQ(rect.bottom, 2);
}

TEST(MaxOfThree, AnyPosition) {
  EXPECT_EQ(MaxOfThree(3, 1, 2), 3);
  EXPECT_EQ(MaxOfThree(1, 3, 2), 3);
  EXPECT_EQ(MaxOfThree(-5, -9, -2), -2);
}

TEST(ColorToHex, TwoUpperCaseDigitsPerChannelRedFirst) {
  EXPECT_EQ(ColorToHex(RGB(255, 8, 0)), "FF0800");
  EXPECT_EQ(ColorToHex(RGB(0, 0, 0)), "000000");
  EXPECT_EQ(ColorToHex(RGB(0x0A, 0xBC, 0x1F)), "0ABC1F");
}

TEST(ArrowStyleCode, MapsTheFourStoredCodes) {
  const int expected[][2] = {{0, 0}, {1, 5}, {2, 4}, {3, 1}, {4, 3}, {5, 0}, {-1, 0}};
  for (const auto& c : expected) EXPECT_EQ(ArrowStyleCode(c[0]), c[1]) << c[0];
}

TEST(CurrentDateTimeText, ComesFromTheClockInTheUserLocale) {
  CTestClock clock;
  // The third field of SYSTEMTIME is the day of the week, so the day of the month is the 7.
  clock.SetLocalTime(SYSTEMTIME{2001, 3, 0, 7, 14, 5, 9, 0});
  IClock* previous = AfxSetClock(&clock);
  SetUserLocaleForTesting(0x0409);
  const CString time = GetCurrentTimeText();
  const CString date = GetCurrentDateText();
  SetUserLocaleForTesting(0x0407);
  const CString germanDate = GetCurrentDateText();
  SetUserLocaleForTesting(0);
  // The clock is a local object, so the former one must be back in place before the test returns.
  AfxSetClock(previous);

  EXPECT_EQ(time, "2:05:09 PM");
  EXPECT_EQ(date, "3/7/2001");
  EXPECT_EQ(germanDate, "07.03.2001");
}
