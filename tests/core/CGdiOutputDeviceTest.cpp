// The GDI output device: clamped lines, dash patterns stepped along lines
// and across consecutive lines, and the banded gradient fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiDevices.h"

namespace {

std::vector<std::string> Calls(CDC& dc) {
  std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
  for (std::string& call : calls) call = call.substr(0, call.find(')') + 1);
  ClearRecordedCalls(dc.m_hDC);
  return calls;
}

}  // namespace

TEST(GdiOutputDevice, LinesAreClampedToWhatTheDeviceTakes) {
  CDC dc;
  dc.Attach(CreateRecordingDC(64, 64, 96));
  CGdiOutputDevice device(&dc);
  device.MoveTo(-40000, -25000);
  device.LineTo(40000, 35000);
  EXPECT_EQ(Calls(dc), (std::vector<std::string>{"MoveTo(-30000,-20000)", "LineTo(30000,30000)"}));
}

// A device not yet given its context fails every call instead of crashing.
TEST(GdiOutputDevice, WithoutContextEveryCallDoesNothing) {
  CGdiOutputDevice device;
  EXPECT_EQ(device.GetDC(), nullptr);
  device.MoveTo(1, 2);
  device.LineTo(3, 4);
  EXPECT_EQ(device.SelectObject(nullptr), nullptr);
  EXPECT_EQ(device.SetROP2(2), 0);
  const POINT triangle[] = {{0, 0}, {4, 0}, {0, 4}};
  EXPECT_FALSE(device.Polygon(triangle, 3));
  EXPECT_FALSE(device.Ellipse(0, 0, 4, 4));
  EXPECT_FALSE(device.BeginPath());
  EXPECT_FALSE(device.TextOut(0, 0, CString("x")));
  RECT box{0, 0, 4, 4};
  device.FillGradientRect(&box, RGB(0, 0, 0), RGB(255, 255, 255), 0);
  EXPECT_FALSE(device.IsPrinting());
}

TEST(GdiOutputDevice, DashesRunOnAcrossLinesUntilTheNextMove) {
  struct Case {
    const char* what;
    int style;
    double scale;
    std::vector<POINT> path;  // the first is a move
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"solid", 1, 1.0, {{0, 0}, {20, 0}}, {"MoveTo(0,0)", "LineTo(20,0)"}},
      {"dots of 5",
       10,
       1.0,
       {{0, 0}, {20, 0}},
       {"MoveTo(0,0)", "LineTo(5,0)", "MoveTo(10,0)", "LineTo(15,0)", "MoveTo(20,0)"}},
      {"pattern carries into the next line",
       10,
       1.0,
       {{0, 0}, {0, 7}, {0, 12}},
       {"MoveTo(0,0)", "LineTo(0,5)", "MoveTo(0,7)", "MoveTo(0,10)", "LineTo(0,12)"}},
      {"scaled pattern", 10, 2.0, {{0, 0}, {25, 0}}, {"MoveTo(0,0)", "LineTo(10,0)", "MoveTo(20,0)", "LineTo(25,0)"}},
  };
  for (const Case& c : cases) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, 96));
    CGdiOutputDevice device(&dc);
    device.m_LineStyle = c.style;
    device.m_DashScale = c.scale;
    device.MoveTo(c.path[0].x, c.path[0].y);
    for (std::size_t i = 1; i < c.path.size(); ++i) device.LineTo(c.path[i].x, c.path[i].y);
    EXPECT_EQ(Calls(dc), c.expected) << c.what;
  }
}

// Bands overlap by a pixel, so the first pixels show band 2; the last band
// ends on the far edge in the second colour.
TEST(GdiOutputDevice, GradientRunsFromFirstToSecondColour) {
  struct Case {
    int direction;
    POINT near;
    COLORREF nearColour;
    POINT far;
    COLORREF farColour;
  };
  const Case cases[] = {
      {1, {0, 5}, RGB(7, 4, 0), {63, 5}, RGB(255, 128, 0)},
      {2, {0, 5}, RGB(248, 124, 0), {63, 5}, RGB(0, 0, 0)},
      {3, {5, 0}, RGB(7, 4, 0), {5, 63}, RGB(255, 128, 0)},
      {4, {5, 0}, RGB(248, 124, 0), {5, 63}, RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    CDC dc;
    dc.Attach(CreateRasterDC(64, 64, RGB(1, 2, 3)));
    CGdiOutputDevice device(&dc);
    RECT rect{0, 0, 64, 64};
    device.FillGradientRect(&rect, RGB(0, 0, 0), RGB(255, 128, 0), c.direction);
    EXPECT_EQ(dc.GetPixel(c.near), c.nearColour) << c.direction;
    EXPECT_EQ(dc.GetPixel(c.far), c.farColour) << c.direction;
  }
  CDC dc;
  dc.Attach(CreateRasterDC(8, 8, RGB(1, 2, 3)));
  CGdiOutputDevice device(&dc);
  RECT rect{0, 0, 8, 8};
  device.FillGradientRect(&rect, RGB(0, 0, 0), RGB(255, 255, 255), 5);
  EXPECT_EQ(dc.GetPixel(3, 3), RGB(1, 2, 3));
}

// Metrics and capabilities come from the device's DC, measured in the font
// selected there; the text extent also answers through the base interface.
TEST(GdiOutputDeviceQueries, MeasureInTheSelectedFontAndResolution) {
  for (int dpi : {96, 300}) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, dpi));
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, "Arial", &dc));
    CGdiOutputDevice device(&dc);
    device.SelectFont(&font);
    EXPECT_EQ(device.GetDeviceCaps(LOGPIXELSY), dpi);
    COutputDevice& base = device;
    const CSize extent = base.GetTextExtent(CString("Hello"));
    EXPECT_EQ(extent, dc.GetTextExtent(CString("Hello")));
    EXPECT_GT(extent.cx, base.GetTextExtent(CString("Hell")).cx);
    TEXTMETRIC metrics{};
    ASSERT_TRUE(device.GetTextMetrics(&metrics));
    EXPECT_EQ(metrics.tmHeight, extent.cy);
    EXPECT_NEAR(metrics.tmHeight, 12.0 * dpi / 72.0 * 1.15, 12.0 * dpi / 72.0 * 0.2) << dpi;
  }
  CGdiOutputDevice none;
  TEXTMETRIC metrics{};
  EXPECT_EQ(none.GetDeviceCaps(LOGPIXELSX), 0);
  EXPECT_FALSE(none.GetTextMetrics(&metrics));
  EXPECT_EQ(none.GetTextExtent(CString("x")), CSize(0, 0));
}

TEST(GdiOutputDeviceQueries, BlockTransfersStopShortOfTheCoordinateLimit) {
  struct Case {
    int x, y, width, height;
    bool drawn;
  };
  const Case cases[] = {
      {-29999, 0, 10, 10, true},      {-30000, 0, 10, 10, false},  {29980, 0, 19, 10, true},
      {29980, 0, 20, 10, false},      {0, -30000, 10, 10, false},  {0, 29990, 10, 10, false},
      {0, 0, 2147483647, 10, false},  {0, -29999, 10, 29998, true},
  };
  for (const Case& c : cases) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, 96));
    CDC sourceDC;
    sourceDC.Attach(CreateRecordingDC(16, 16, 96));
    CGdiOutputDevice device(&dc);
    CGdiOutputDevice source(&sourceDC);
    const BOOL result = device.BitBlt(c.x, c.y, c.width, c.height, &source, 0, 0, SRCCOPY);
    const std::vector<std::string> calls = Calls(dc);
    EXPECT_EQ(result != FALSE, c.drawn) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    EXPECT_EQ(!calls.empty() && calls.back().rfind("BitBlt", 0) == 0, c.drawn) << c.x << "," << c.y;
  }
}

// A triangle over a 64 x 64 device: inside it every pixel is what the
// rectangle gradient paints over the triangle's box, outside it the
// background stays, and the clip is left as it was.
TEST(GdiOutputDevice, RegionGradientIsTheBoxGradientCutToTheRegion) {
  const POINT triangle[] = {{0, 0}, {64, 0}, {0, 64}};
  CRgn region;
  ASSERT_TRUE(region.CreatePolygonRgn(triangle, 3, ALTERNATE));
  RECT box{};
  region.GetRgnBox(&box);
  for (int direction : {1, 4}) {
    CDC dc;
    dc.Attach(CreateRasterDC(64, 64, RGB(1, 2, 3)));
    CGdiOutputDevice device(&dc);
    RECT clipBefore{};
    device.GetClipBox(&clipBefore);
    device.FillGradientRgn(&region, RGB(0, 0, 0), RGB(255, 128, 0), direction);
    CDC reference;
    reference.Attach(CreateRasterDC(64, 64, RGB(1, 2, 3)));
    CGdiOutputDevice referenceDevice(&reference);
    RECT whole = box;
    referenceDevice.FillGradientRect(&whole, RGB(0, 0, 0), RGB(255, 128, 0), direction);
    int inside = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        if (region.PtInRegion(x, y)) {
          ++inside;
          ASSERT_EQ(dc.GetPixel(x, y), reference.GetPixel(x, y)) << direction << " at " << x << "," << y;
        } else {
          ASSERT_EQ(dc.GetPixel(x, y), RGB(1, 2, 3)) << direction << " at " << x << "," << y;
        }
      }
    }
    EXPECT_GT(inside, 1000);
    EXPECT_NE(dc.GetPixel(1, 1), direction <= 2 ? dc.GetPixel(40, 1) : dc.GetPixel(1, 40)) << "a gradient";
    RECT clipAfter{};
    device.GetClipBox(&clipAfter);
    EXPECT_TRUE(EqualRect(&clipBefore, &clipAfter));
  }

  // An empty region or a bad direction paints nothing.
  CDC dc;
  dc.Attach(CreateRasterDC(8, 8, RGB(1, 2, 3)));
  CGdiOutputDevice device(&dc);
  CRgn empty;
  ASSERT_TRUE(empty.CreateRectRgn(0, 0, 0, 0));
  device.FillGradientRgn(&empty, RGB(0, 0, 0), RGB(255, 255, 255), 1);
  CRgn all;
  ASSERT_TRUE(all.CreateRectRgn(0, 0, 8, 8));
  device.FillGradientRgn(&all, RGB(0, 0, 0), RGB(255, 255, 255), 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dc.GetPixel(x, y), RGB(1, 2, 3));
}
