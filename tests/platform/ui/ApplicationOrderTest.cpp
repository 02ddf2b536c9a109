// Fonts and text measured before the first window exists: the application
// object made for them must still serve the windows created afterwards.
#include <gtest/gtest.h>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiTestDriver.h"

namespace {

TEST(ApplicationOrder, TextMeasuredBeforeTheFirstWindowLeavesWindowsWorking) {
  {
    CDC dc;
    dc.Attach(CreateRasterDC(10, 10));
    EXPECT_GT(dc.GetTextExtent("Abc", 3).cx, 0);
    DeleteDC(dc.Detach());
  }

  UiTestDriver driver;
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "After", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
  driver.Pump();
  EXPECT_EQ(driver.WindowText(window), CString("After"));
  window.DestroyWindow();
}

}  // namespace
