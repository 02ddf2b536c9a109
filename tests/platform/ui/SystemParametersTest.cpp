// The system's interface settings and its caption close button as the
// layer draws it.
#include <gtest/gtest.h>

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/SystemParameters.h"

namespace {

// Checks the interface settings answered by SystemParametersInfo and the pixels DrawFrameControl
// paints for a caption close button. The settings outlast a single test, so a test that changes
// one sets it back before it ends; otherwise the checks of the starting values would depend on
// test order. The drawing test paints into a memory bitmap and compares single pixels with
// GetSysColor, so it holds for whatever colours are in force.
TEST(SystemParameters, NonClientMetricsNeedTheirSizeAndFollowTheMetrics) {
  NONCLIENTMETRICS metrics{};
  // The size is given twice, in the structure and as an argument. Each is made wrong in turn while
  // the other is right, and either one alone must fail the call.
  metrics.cbSize = sizeof metrics - 4;
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  metrics.cbSize = sizeof metrics;
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 0, &metrics, 0));
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, nullptr, 0));
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  EXPECT_EQ(metrics.iSmCaptionHeight, GetSystemMetrics(SM_CYSMSIZE));
  EXPECT_EQ(GetSystemMetrics(SM_CYSMCAPTION), metrics.iSmCaptionHeight + 1);
  // A negative height asks for a character height, a positive one for a cell height.
  EXPECT_LT(metrics.lfSmCaptionFont.lfHeight, 0);
  EXPECT_EQ(metrics.lfCaptionFont.lfWeight, FW_BOLD);
}

TEST(SystemParameters, GradientCaptionsAreOnUntilSwitchedOff) {
  BOOL on = FALSE;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETGRADIENTCAPTIONS, 0, &on, 0));
  EXPECT_TRUE(on);
  // The new value is the pointer argument itself, not something it points to: null switches off,
  // and the 1 cast to a pointer below switches on again.
  SystemParametersInfo(SPI_SETGRADIENTCAPTIONS, 0, nullptr, 0);
  SystemParametersInfo(SPI_GETGRADIENTCAPTIONS, 0, &on, 0);
  EXPECT_FALSE(on);
  SystemParametersInfo(SPI_SETGRADIENTCAPTIONS, 0, reinterpret_cast<PVOID>(1), 0);
  SystemParametersInfo(SPI_GETGRADIENTCAPTIONS, 0, &on, 0);
  EXPECT_TRUE(on);
  EXPECT_FALSE(SystemParametersInfo(SPI_GETGRADIENTCAPTIONS, 0, nullptr, 0));
}

TEST(SystemParameters, WheelScrollLinesStartAtThreeAndKeepWhatIsSet) {
  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  EXPECT_EQ(lines, 3u);
  // This setter takes its value in the second argument instead. WHEEL_PAGESCROLL is the largest
  // UINT and must come back unclamped.
  SystemParametersInfo(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr, 0);
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  EXPECT_EQ(lines, WHEEL_PAGESCROLL);
  SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
  EXPECT_FALSE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, nullptr, 0));
}

TEST(FrameControls, TheCloseButtonIsRaisedOrPushedWithItsCross) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  // A colour bitmap: one compatible with the new memory DC would be
  // monochrome.
  const HDC screen = ::GetDC(nullptr);
  CBitmap bitmap;
  bitmap.Attach(::CreateCompatibleBitmap(screen, 20, 20));
  ::ReleaseDC(nullptr, screen);
  ASSERT_NE(bitmap.GetSafeHandle(), nullptr);
  dc.SelectObject(&bitmap);
  // Right and bottom are exclusive, so the button covers pixels 0 to 11. The 20 by 20 bitmap
  // leaves room to see that (12, 12) stays untouched.
  RECT rect{0, 0, 12, 12};
  ASSERT_TRUE(DrawFrameControl(dc.GetSafeHdc(), &rect, DFC_CAPTION, DFCS_CAPTIONCLOSE));
  // The light comes from the top left: the inner edge is bright at (1, 1) and shaded at (10, 10),
  // one pixel in from the corners.
  EXPECT_EQ(dc.GetPixel(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(dc.GetPixel(10, 10), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(dc.GetPixel(5, 5), GetSysColor(COLOR_BTNTEXT)) << "the cross crosses the middle";
  EXPECT_EQ(dc.GetPixel(5, 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(dc.GetPixel(12, 12), RGB(0, 0, 0)) << "nothing outside the rectangle";

  // Drawn over the raised button without clearing, so the old highlight at (1, 1) must be painted
  // over.
  ASSERT_TRUE(DrawFrameControl(dc.GetSafeHdc(), &rect, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_PUSHED));
  EXPECT_EQ(dc.GetPixel(0, 0), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(dc.GetPixel(1, 1), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(dc.GetPixel(6, 6), GetSysColor(COLOR_BTNTEXT)) << "the cross one pixel down and right";

  // Left equals right, so the rectangle is empty despite its height of 4.
  RECT empty{5, 5, 5, 9};
  EXPECT_FALSE(DrawFrameControl(dc.GetSafeHdc(), &empty, DFC_CAPTION, DFCS_CAPTIONCLOSE));
  EXPECT_FALSE(DrawFrameControl(dc.GetSafeHdc(), &rect, DFC_BUTTON, 0));
  EXPECT_FALSE(DrawFrameControl(nullptr, &rect, DFC_CAPTION, DFCS_CAPTIONCLOSE));
}

}  // namespace
