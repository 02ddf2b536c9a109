// The GDI output device: clamped lines, dash patterns stepped along lines
// and across consecutive lines, and the banded gradient fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "platform/gdi/CDC.h"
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
