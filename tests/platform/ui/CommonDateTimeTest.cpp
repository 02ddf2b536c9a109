// The date-time picker: the day it holds, the keys that move it with the
// parent told of each change, and its face greyed with the window.
#include <gtest/gtest.h>

#include "platform/base/Locale.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CDateTimeCtrl.h"
#include "platform/ui/controls/ControlWindow.h"
#include "tests/platform/ui/CommonControlsParent.h"

namespace {

// Runs a date-time picker as the child of a recording parent, on a clock that SetUp fixes first.
// Tests change the day through SetTime or key presses sent by the driver, then read it back with
// Day() and compare it with midnight values, so a leftover time of day would fail them. The
// parent's notification count shows whether a change was told, and single pixels show the colour
// of the face.
class DateTimePicker : public ::testing::Test {
 protected:
  void SetUp() override {
    // SYSTEMTIME puts the weekday third, so this is Wednesday 31 January at 15:20. It has to be
    // set before Create, because the picker takes its first day from this clock.
    driver.Clock().SetLocalTime(SYSTEMTIME{2024, 1, 3, 31, 15, 20, 0, 0});
    ASSERT_TRUE(parent.CreateTop());
    ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_LONGDATEFORMAT | DTS_RIGHTALIGN,
                              CRect(10, 10, 210, 34), &parent, 3102));
  }
  COleDateTime Day() const {
    COleDateTime day;
    EXPECT_TRUE(picker.GetTime(day));
    return day;
  }
  UiTestDriver driver;
  RecordingParent parent;
  CDateTimeCtrl picker;
};

TEST_F(DateTimePicker, StartsOnTodayAndKeepsTheDayItIsGiven) {
  EXPECT_EQ(Day(), COleDateTime(2024, 1, 31, 0, 0, 0));
  EXPECT_TRUE(picker.SetTime(COleDateTime(2023, 7, 4, 0, 0, 0)));
  EXPECT_EQ(Day(), COleDateTime(2023, 7, 4, 0, 0, 0));
  // The fourth field is the day, so this asks for 30 February.
  SYSTEMTIME bad{2023, 2, 0, 30, 0, 0, 0, 0};
  EXPECT_FALSE(picker.SetTime(&bad));
  EXPECT_EQ(Day(), COleDateTime(2023, 7, 4, 0, 0, 0)) << "an impossible day changes nothing";
  EXPECT_EQ(picker.GetTime(static_cast<SYSTEMTIME*>(nullptr)), static_cast<DWORD>(GDT_ERROR));
}

TEST_F(DateTimePicker, KeysMoveTheDayAndTellTheParent) {
  picker.SetFocus();
  const struct {
    UINT key;
    COleDateTime after;
  } steps[] = {{VK_UP, COleDateTime(2024, 2, 1, 0, 0, 0)},     {VK_DOWN, COleDateTime(2024, 1, 31, 0, 0, 0)},
               {VK_PRIOR, COleDateTime(2024, 2, 29, 0, 0, 0)},  // the month's last day when shorter
               {VK_NEXT, COleDateTime(2024, 1, 29, 0, 0, 0)},  {VK_PRIOR, COleDateTime(2024, 2, 29, 0, 0, 0)}};
  size_t told = 0;
  // Steps build on one another: Page Down from 29 February gives 29 January, not the 31st held
  // earlier.
  for (const auto& step : steps) {
    driver.PressKey(picker.m_hWnd, step.key);
    EXPECT_EQ(Day(), step.after) << step.key;
    // The count rises by exactly one per key, so a doubled notification fails as well.
    EXPECT_EQ(parent.Count(DTN_DATETIMECHANGE), ++told);
  }
}

TEST_F(DateTimePicker, TheFaceGreysWithTheWindow) {
  const COLORREF enabled = driver.Pixel(picker.m_hWnd, 3, 20);
  EXPECT_EQ(enabled, GetSysColor(COLOR_WINDOW));
  picker.EnableWindow(FALSE);
  EXPECT_EQ(driver.Pixel(picker.m_hWnd, 3, 20), GetSysColor(COLOR_BTNFACE));
  picker.EnableWindow(TRUE);
  EXPECT_EQ(driver.Pixel(picker.m_hWnd, 3, 20), enabled);
}

}  // namespace
