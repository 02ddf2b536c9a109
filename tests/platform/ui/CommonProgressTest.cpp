// The progress bar: range, position, step and the bar it paints.
#include <gtest/gtest.h>

#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/commctrl/CProgressCtrl.h"
#include "platform/ui/controls/ControlWindow.h"
#include "tests/platform/ui/CommonControlsParent.h"

namespace {

class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateTop());
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 112, 30), &parent, 1197));
  }
  UiTestDriver driver;
  RecordingParent parent;
  CProgressCtrl bar;
};

TEST_F(Progress, StartsAtZeroOfHundredWithStepTen) {
  int low = -1;
  int high = -1;
  bar.GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 100);
  EXPECT_EQ(bar.GetPos(), 0);
  EXPECT_EQ(bar.StepIt(), 0);  // answers the previous position
  EXPECT_EQ(bar.GetPos(), 10);
}

TEST_F(Progress, SixteenBitRangeIsUnsigned) {
  // A work count of 65535 in the high word stays 65535, not -1.
  EXPECT_EQ(bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 65535)), static_cast<LRESULT>(MAKELONG(0, 100)));
  int low = -1;
  int high = -1;
  bar.GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 65535);
  bar.SetPos(40000);
  EXPECT_EQ(bar.GetPos(), 40000);
}

TEST_F(Progress, PositionsClampAndStepsWrap) {
  struct Case {
    int low, high, start, step, after;
  };
  const Case cases[] = {
      {0, 100, 90, 30, 20},   // past the top starts over from the bottom
      {0, 100, 100, 1, 1},
      {0, 9, 8, 1, 9},
      {0, 9, 3, -5, 7},       // a negative step wraps the other way
      {5, 5, 5, 1, 5},        // an empty range stays put
  };
  for (const Case& c : cases) {
    bar.SetRange32(c.low, c.high);
    bar.SetStep(c.step);
    bar.SetPos(c.start);
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), c.after) << c.low << ".." << c.high << " from " << c.start << " by " << c.step;
  }
  bar.SetRange32(0, 10);
  EXPECT_EQ(bar.SetPos(50), 5);  // the previous position
  EXPECT_EQ(bar.GetPos(), 10);
  bar.SetPos(-3);
  EXPECT_EQ(bar.GetPos(), 0);
  bar.SetPos(8);
  bar.SetRange32(0, 4);
  EXPECT_EQ(bar.GetPos(), 4);  // a narrower range pulls the position in
}

TEST_F(Progress, PaintsTheDoneShareOfTheBar) {
  bar.SetRange32(0, 10);
  bar.SetPos(5);
  // The bar is 102 wide: one pixel of frame each side, 50 filled.
  const COLORREF done = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(driver.Pixel(bar, 10, 10), done);
  EXPECT_EQ(driver.Pixel(bar, 50, 10), done);
  EXPECT_EQ(driver.Pixel(bar, 52, 10), GetSysColor(COLOR_BTNFACE));
  bar.StepIt();
  EXPECT_EQ(driver.Pixel(bar, 52, 10), GetSysColor(COLOR_BTNFACE));  // step 10 wraps 5+10 to 5
  bar.SetStep(1);
  bar.StepIt();
  EXPECT_EQ(driver.Pixel(bar, 58, 10), done);
}

TEST_F(Progress, WrapperAttachedToAWindowMadeByClassName) {
  // As a dialog makes its controls from a template and binds a member later.
  const HWND made = CreateWindowEx(0, PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE, 10, 40, 100, 10, parent, nullptr,
                                   nullptr, nullptr);
  ASSERT_NE(made, nullptr);
  CProgressCtrl bound;
  ASSERT_TRUE(AfxSubclassWindow(bound, made));
  bound.SetRange(0, 9);
  bound.SetStep(1);
  bound.StepIt();
  EXPECT_EQ(SendMessage(made, PBM_GETPOS, 0, 0), 1);
}

TEST_F(Progress, DestroyedBarAnswersNothing) {
  const HWND stale = bar.m_hWnd;
  bar.DestroyWindow();
  EXPECT_EQ(SendMessage(stale, PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessage(stale, PBM_STEPIT, 0, 0), 0);
}

}  // namespace
