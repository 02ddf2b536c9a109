// The GDI output device: clamped lines, dash patterns stepped along lines
// and across consecutive lines, the banded gradient fills, block transfers
// and the control faces it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "resources/resource.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TreePaths.h"

namespace {

// The calls recorded since the last look, each cut after its arguments.
std::vector<std::string> Calls(CDC& dc) {
  std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
  for (std::string& call : calls) call = call.substr(0, call.find(')') + 1);
  ClearRecordedCalls(dc.m_hDC);
  return calls;
}

// The calls with the pens and brushes they used.
std::vector<std::string> FullCalls(CDC& dc) {
  std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
  ClearRecordedCalls(dc.m_hDC);
  return calls;
}

// A colour as the recording writes it.
std::string ColourText(COLORREF colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

struct Fill {
  RECT rect;
  COLORREF colour;
};

// The solid FillRect calls recorded, in order; anything else fails.
std::vector<Fill> Fills(CDC& dc) {
  std::vector<Fill> fills;
  for (const std::string& call : FullCalls(dc)) {
    Fill fill{};
    unsigned r = 0, g = 0, b = 0;
    const bool parsed = std::sscanf(call.c_str(), "FillRect(%d,%d,%d,%d) brush(solid,#%2x%2x%2x)", &fill.rect.left,
                                    &fill.rect.top, &fill.rect.right, &fill.rect.bottom, &r, &g, &b) == 7;
    EXPECT_TRUE(parsed) << call;
    fill.colour = RGB(r, g, b);
    fills.push_back(fill);
  }
  return fills;
}

}  // namespace

// y stops at -20000 below, not -30000.
TEST(GdiOutputDevice, LinesAreClampedToWhatTheDeviceTakes) {
  struct Case {
    POINT from, to;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{-40000, -25000}, {40000, 35000}, {"MoveTo(-30000,-20000)", "LineTo(30000,30000)"}},
      {{40000, -25000}, {-40000, 35000}, {"MoveTo(30000,-20000)", "LineTo(-30000,30000)"}},
      {{-30000, -20000}, {30000, 30000}, {"MoveTo(-30000,-20000)", "LineTo(30000,30000)"}},
      {{0, -20001}, {-30001, 0}, {"MoveTo(0,-20000)", "LineTo(-30000,0)"}},
  };
  for (const Case& c : cases) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, 96));
    CGdiOutputDevice device(&dc);
    device.MoveTo(c.from.x, c.from.y);
    device.LineTo(c.to.x, c.to.y);
    EXPECT_EQ(Calls(dc), c.expected) << c.from.x << "," << c.from.y;
  }
  // A dashed line runs its pattern towards the clamped end, not the asked one.
  CDC dc;
  dc.Attach(CreateRecordingDC(64, 64, 96));
  CGdiOutputDevice device(&dc);
  device.m_LineStyle = 2;
  device.MoveTo(29900, 0);
  device.LineTo(40000, 0);
  EXPECT_EQ(Calls(dc), (std::vector<std::string>{"MoveTo(29900,0)", "LineTo(29980,0)", "MoveTo(30000,0)"}));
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
  device.FillGradientRect(&box, RGB(0, 0, 0), RGB(255, 255, 255), 1);
  device.FillSolidRect(&box, RGB(1, 2, 3));
  device.DrawButtonFace(box, TRUE);
  device.DrawCheckBox(box, TRUE);
  EXPECT_EQ(device.FillRect(&box, nullptr), 0);
  EXPECT_FALSE(device.Rectangle(&box));
  EXPECT_FALSE(device.IsPrinting());
}

TEST(GdiOutputDevice, StartsSolidAtScaleOneOnAScreen) {
  CDC dc;
  dc.Attach(CreateRecordingDC(64, 64, 96));
  for (const CGdiOutputDevice& device : {CGdiOutputDevice(), CGdiOutputDevice(&dc)}) {
    EXPECT_EQ(device.m_LineStyle, 1);
    EXPECT_EQ(device.m_DashScale, 1.0);
    EXPECT_EQ(device.m_PenWidth, 0);
    EXPECT_EQ(device.m_PrintingMark, 1);
  }
}

TEST(GdiOutputDevice, DashesRunOnAcrossLinesUntilTheNextMove) {
  struct Case {
    const char* what;
    int style;
    double scale;
    std::vector<std::vector<POINT>> strokes;  // each starts with a move
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"solid", 1, 1.0, {{{0, 0}, {20, 0}}}, {"MoveTo(0,0)", "LineTo(20,0)"}},
      {"dots of 5",
       10,
       1.0,
       {{{0, 0}, {20, 0}}},
       {"MoveTo(0,0)", "LineTo(5,0)", "MoveTo(10,0)", "LineTo(15,0)", "MoveTo(20,0)"}},
      {"pattern carries into the next line",
       10,
       1.0,
       {{{0, 0}, {0, 7}, {0, 12}}},
       {"MoveTo(0,0)", "LineTo(0,5)", "MoveTo(0,7)", "MoveTo(0,10)", "LineTo(0,12)"}},
      {"scaled pattern",
       10,
       2.0,
       {{{0, 0}, {25, 0}}},
       {"MoveTo(0,0)", "LineTo(10,0)", "MoveTo(20,0)", "LineTo(25,0)"}},
      // The third dash ends on the end point with nothing left of it, so
      // the next line starts with the gap of 30.
      {"dash ending on the end point",
       2,
       1.0,
       {{{0, 0}, {300, 0}, {400, 0}}},
       {"MoveTo(0,0)", "LineTo(80,0)", "MoveTo(110,0)", "LineTo(190,0)", "MoveTo(220,0)", "LineTo(300,0)",
        "LineTo(300,0)", "MoveTo(330,0)", "LineTo(400,0)"}},
      {"a zero-length line keeps the phase",
       10,
       1.0,
       {{{0, 0}, {7, 0}, {7, 0}, {12, 0}}},
       {"MoveTo(0,0)", "LineTo(5,0)", "MoveTo(7,0)", "MoveTo(7,0)", "MoveTo(10,0)", "LineTo(12,0)"}},
      {"a move restarts the pattern",
       10,
       1.0,
       {{{0, 0}, {7, 0}}, {{0, 10}, {0, 17}}},
       {"MoveTo(0,0)", "LineTo(5,0)", "MoveTo(7,0)", "MoveTo(0,10)", "LineTo(0,15)", "MoveTo(0,17)"}},
      // Dash ends are placed back from the end point along the line and
      // rounded half up.
      {"diagonal towards the origin",
       10,
       1.0,
       {{{30, 40}, {0, 0}}},
       {"MoveTo(30,40)", "LineTo(27,36)", "MoveTo(24,32)", "LineTo(21,28)", "MoveTo(18,24)", "LineTo(15,20)",
        "MoveTo(12,16)", "LineTo(9,12)", "MoveTo(6,8)", "LineTo(3,4)", "MoveTo(0,0)"}},
      {"dash and dot at half scale",
       3,
       0.5,
       {{{0, 0}, {0, 50}}},
       {"MoveTo(0,0)", "LineTo(0,20)", "MoveTo(0,35)", "LineTo(0,40)", "MoveTo(0,50)"}},
  };
  for (const Case& c : cases) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, 96));
    CGdiOutputDevice device(&dc);
    device.m_LineStyle = c.style;
    device.m_DashScale = c.scale;
    for (const std::vector<POINT>& stroke : c.strokes) {
      device.MoveTo(stroke[0].x, stroke[0].y);
      for (std::size_t i = 1; i < stroke.size(); ++i) device.LineTo(stroke[i].x, stroke[i].y);
    }
    EXPECT_EQ(Calls(dc), c.expected) << c.what;
  }
}

// The pen's width lengthens dashes and gaps alike: style 5 at width 3 runs
// 13 on, 13 off.
TEST(GdiOutputDevice, PenWidthLengthensDashesAndGaps) {
  CDC dc;
  dc.Attach(CreateRecordingDC(64, 64, 96));
  CGdiOutputDevice device(&dc);
  CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
  device.SelectPen(&pen);
  EXPECT_EQ(device.m_PenWidth, 3);
  device.m_LineStyle = 5;
  ClearRecordedCalls(dc.m_hDC);
  device.MoveTo(0, 0);
  device.LineTo(40, 0);
  EXPECT_EQ(Calls(dc), (std::vector<std::string>{"MoveTo(0,0)", "LineTo(13,0)", "MoveTo(26,0)", "LineTo(39,0)",
                                                 "MoveTo(40,0)"}));
}

// A style with no pattern row, or a pattern that cannot advance along the
// line, draws one solid line instead of reading outside the table or
// looping without end.
TEST(GdiOutputDevice, StylesWithoutAUsablePatternDrawSolid) {
  struct Case {
    int style;
    double scale;
    int penWidth;
  };
  const Case cases[] = {
      {0, 1.0, 0},
      {1, 1.0, 0},
      {17, 1.0, 0},
      {-3, 1.0, 0},
      {2, 0.0, 0},
      {2, -1.0, 0},
      {2, std::numeric_limits<double>::quiet_NaN(), 0},
      {2, std::numeric_limits<double>::infinity(), 0},
      {8, 1e-12, 0},
      {2, 1.0, -80},
  };
  for (const Case& c : cases) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, 96));
    CGdiOutputDevice device(&dc);
    device.m_LineStyle = c.style;
    device.m_DashScale = c.scale;
    device.m_PenWidth = c.penWidth;
    device.MoveTo(0, 0);
    device.LineTo(30000, 30000);
    device.LineTo(0, 30000);
    EXPECT_EQ(Calls(dc), (std::vector<std::string>{"MoveTo(0,0)", "LineTo(30000,30000)", "LineTo(0,30000)"}))
        << c.style << " at " << c.scale << " width " << c.penWidth;
  }
  // Scale 0 still dashes once the pen gives the entries a length.
  CDC dc;
  dc.Attach(CreateRecordingDC(64, 64, 96));
  CGdiOutputDevice device(&dc);
  device.m_LineStyle = 2;
  device.m_DashScale = 0.0;
  device.m_PenWidth = 4;
  device.MoveTo(0, 0);
  device.LineTo(10, 0);
  EXPECT_EQ(Calls(dc), (std::vector<std::string>{"MoveTo(0,0)", "LineTo(4,0)", "MoveTo(8,0)", "LineTo(10,0)"}));
}

// Band 0 runs from the left edge to e(1) = L + W/64, band i from
// e(i - 1) - 1 to e(i); the colours step with each channel's difference
// times i / 64, rounded towards zero.
TEST(GdiOutputDevice, GradientRectIsSixtyFiveOverlappingFills) {
  struct Band {
    int index;
    RECT rect;
    COLORREF colour;
  };
  struct Case {
    int direction;
    RECT rect;
    std::vector<Band> bands;
  };
  const COLORREF first = RGB(255, 0, 100);
  const COLORREF second = RGB(0, 128, 37);
  const Case cases[] = {
      {1,
       {10, 5, 110, 15},
       {{0, {10, 5, 11, 15}, RGB(255, 0, 100)},
        {1, {10, 5, 11, 15}, RGB(252, 2, 100)},
        {2, {10, 5, 13, 15}, RGB(248, 4, 99)},
        {32, {57, 5, 60, 15}, RGB(128, 64, 69)},
        {63, {105, 5, 108, 15}, RGB(4, 126, 38)},
        {64, {107, 5, 110, 15}, RGB(0, 128, 37)}}},
      {2, {0, 0, 64, 4}, {{0, {0, 0, 1, 4}, RGB(0, 128, 37)}, {64, {62, 0, 64, 4}, RGB(255, 0, 100)}}},
      {3, {0, 0, 4, 128}, {{0, {0, 0, 4, 2}, RGB(255, 0, 100)}, {5, {0, 7, 4, 10}, RGB(236, 10, 96)}}},
      {4, {0, 0, 4, 64}, {{1, {0, 0, 4, 1}, RGB(3, 126, 37)}, {64, {0, 62, 4, 64}, RGB(255, 0, 100)}}},
      // Narrower than 64 pixels: still 65 fills, most of them a pixel or
      // two wide or empty (the overlap starts them left of the edge), the
      // last ending on the right edge.
      {1, {0, 0, 10, 3}, {{0, {0, 0, 0, 3}, RGB(255, 0, 100)}, {7, {-1, 0, 1, 3}, RGB(228, 14, 94)},
                          {64, {8, 0, 10, 3}, RGB(0, 128, 37)}}},
  };
  for (const Case& c : cases) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, 96));
    CGdiOutputDevice device(&dc);
    RECT working = c.rect;
    device.FillGradientRect(&working, first, second, c.direction);
    const std::vector<Fill> fills = Fills(dc);
    ASSERT_EQ(fills.size(), 65u) << c.direction;
    for (const Band& band : c.bands) {
      const Fill& fill = fills[static_cast<std::size_t>(band.index)];
      EXPECT_TRUE(EqualRect(&fill.rect, &band.rect))
          << c.direction << " band " << band.index << ": " << fill.rect.left << "," << fill.rect.top << ","
          << fill.rect.right << "," << fill.rect.bottom;
      EXPECT_EQ(fill.colour, band.colour) << c.direction << " band " << band.index;
    }
    // The rectangle passed in is the working band and keeps the last one.
    EXPECT_TRUE(EqualRect(&working, &fills.back().rect)) << c.direction;
  }
  for (int direction : {0, 5, -1}) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, 96));
    CGdiOutputDevice device(&dc);
    RECT rect{0, 0, 64, 64};
    device.FillGradientRect(&rect, first, second, direction);
    EXPECT_TRUE(FullCalls(dc).empty()) << direction;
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
// selected there.
TEST(GdiOutputDeviceQueries, MeasureInTheSelectedFontAndResolution) {
  for (int dpi : {96, 300}) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, dpi));
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, "Arial", &dc));
    CGdiOutputDevice device(&dc);
    device.SelectFont(&font);
    EXPECT_EQ(device.GetDeviceCaps(LOGPIXELSY), dpi);
    const CSize extent = device.GetTextExtent(CString("Hello"));
    EXPECT_EQ(extent, dc.GetTextExtent(CString("Hello")));
    EXPECT_GT(extent.cx, device.GetTextExtent(CString("Hell")).cx);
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

// An L over a 64 x 64 box, so that band i is the column (or row) i - 1:
// every fill lies inside the L, no two overlap, together they cover it,
// and band 1 is empty. Colours round down: the second column's red is
// 255 + floor(-510 / 64) = 247, where rounding towards zero would give 248.
TEST(GdiOutputDevice, RegionGradientFillsTheRegionOnceBandByBand) {
  const POINT ell[] = {{0, 0}, {64, 0}, {64, 16}, {16, 16}, {16, 64}, {0, 64}};
  CRgn region;
  ASSERT_TRUE(region.CreatePolygonRgn(ell, 6, ALTERNATE));
  const COLORREF first = RGB(255, 0, 100);
  const COLORREF second = RGB(0, 128, 37);
  struct Sample {
    POINT at;
    COLORREF colour;
  };
  struct Case {
    int direction;
    std::vector<Sample> samples;
  };
  const Case cases[] = {
      {1, {{{0, 40}, first}, {{1, 40}, RGB(247, 4, 98)}, {{32, 3}, RGB(123, 66, 67)}, {{63, 0}, second}}},
      {4, {{{40, 0}, second}, {{3, 1}, RGB(7, 124, 38)}, {{0, 63}, first}}},
  };
  for (const Case& c : cases) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, 96));
    CGdiOutputDevice device(&dc);
    device.FillGradientRgn(&region, first, second, c.direction);
    const std::vector<Fill> fills = Fills(dc);
    // Bands 0 and 2 to 64; a band on the L's foot is one rectangle.
    EXPECT_EQ(fills.size(), 64u) << c.direction;
    long area = 0;
    for (std::size_t i = 0; i < fills.size(); ++i) {
      const RECT& r = fills[i].rect;
      ASSERT_TRUE(r.left < r.right && r.top < r.bottom) << c.direction << " fill " << i;
      CRgn piece, outside;
      ASSERT_TRUE(piece.CreateRectRgnIndirect(&r));
      ASSERT_TRUE(outside.CreateRectRgn(0, 0, 0, 0));
      EXPECT_EQ(outside.CombineRgn(&piece, &region, RGN_DIFF), NULLREGION) << c.direction << " fill " << i;
      for (std::size_t k = 0; k < i; ++k) {
        RECT common{};
        EXPECT_FALSE(IntersectRect(&common, &r, &fills[k].rect)) << c.direction << " fills " << k << ", " << i;
      }
      area += (r.right - r.left) * (r.bottom - r.top);
    }
    EXPECT_EQ(area, 64 * 16 + 16 * 48) << c.direction;
    for (const Sample& sample : c.samples) {
      int found = 0;
      for (const Fill& fill : fills) {
        if (PtInRect(&fill.rect, sample.at)) {
          ++found;
          EXPECT_EQ(fill.colour, sample.colour) << c.direction << " at " << sample.at.x << "," << sample.at.y;
        }
      }
      EXPECT_EQ(found, 1) << c.direction << " at " << sample.at.x << "," << sample.at.y;
    }
  }

  // An empty region, no region or a bad direction paints nothing.
  CDC dc;
  dc.Attach(CreateRecordingDC(8, 8, 96));
  CGdiOutputDevice device(&dc);
  CRgn empty;
  ASSERT_TRUE(empty.CreateRectRgn(0, 0, 0, 0));
  device.FillGradientRgn(&empty, first, second, 1);
  device.FillGradientRgn(nullptr, first, second, 1);
  CRgn all;
  ASSERT_TRUE(all.CreateRectRgn(0, 0, 8, 8));
  device.FillGradientRgn(&all, first, second, 0);
  device.FillGradientRgn(&all, first, second, 5);
  EXPECT_TRUE(FullCalls(dc).empty());
}

// Fill, black frame, then the inner edge: light top and left and shadow
// bottom and right when raised, the other way round when pressed, with
// the caller's pen put back.
TEST(GdiOutputDevice, ButtonFaceDrawsItsEdgesInOrder) {
  for (BOOL pressed : {FALSE, TRUE}) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, 96));
    CPen callers(PS_SOLID, 1, RGB(1, 2, 3));
    dc.SelectObject(&callers);
    CGdiOutputDevice device(&dc);
    ClearRecordedCalls(dc.m_hDC);
    device.DrawButtonFace(RECT{0, 0, 20, 10}, pressed);
    const std::string first = pressed ? "#808080" : "#FFFFFF";
    const std::string second = pressed ? "#FFFFFF" : "#808080";
    std::vector<std::string> calls = FullCalls(dc);
    // Selections are logged by what they select; only the drawing counts.
    std::erase_if(calls, [](const std::string& call) { return call.rfind("SelectObject", 0) == 0; });
    ASSERT_EQ(calls.size(), 8u) << pressed;
    EXPECT_EQ(calls[0], "FillRect(0,0,20,10) brush(solid," + ColourText(GetSysColor(COLOR_BTNFACE)) + ")");
    EXPECT_EQ(calls[1], "FrameRect(0,0,20,10) brush(solid,#000000)");
    const std::vector<std::string> edges(calls.begin() + 2, calls.end());
    EXPECT_EQ(edges, (std::vector<std::string>{"MoveTo(1,7)", "LineTo(1,1) pen(solid,1," + first + ")",
                                               "LineTo(18,1) pen(solid,1," + first + ")", "MoveTo(18,2)",
                                               "LineTo(18,8) pen(solid,1," + second + ")",
                                               "LineTo(1,8) pen(solid,1," + second + ")"}))
        << pressed;
    EXPECT_EQ(dc.GetCurrentPen(), &callers);
  }
}

// The 11-pixel cell of the strip at x 0 or 11 goes one pixel in from the
// left, centred in the height once the rectangle is taller than 13.
TEST(GdiOutputDevice, CheckBoxCopiesItsCellOfTheStrip) {
  AfxSetResourceTables(&TessivoResourceTables());
  struct Case {
    RECT rect;
    BOOL checked;
    const char* expected;
  };
  const Case cases[] = {
      {{10, 20, 30, 50}, TRUE, "BitBlt(11,29,11,13,src,11,0,SRCCOPY)"},
      {{10, 20, 30, 50}, FALSE, "BitBlt(11,29,11,13,src,0,0,SRCCOPY)"},
      {{0, 0, 13, 13}, TRUE, "BitBlt(1,1,11,13,src,11,0,SRCCOPY)"},
      {{0, 0, 13, 10}, FALSE, "BitBlt(1,1,11,13,src,0,0,SRCCOPY)"},
      {{0, 0, 13, 16}, FALSE, "BitBlt(1,2,11,13,src,0,0,SRCCOPY)"},
  };
  for (const Case& c : cases) {
    CDC dc;
    dc.Attach(CreateRecordingDC(64, 64, 96));
    CGdiOutputDevice device(&dc);
    device.DrawCheckBox(c.rect, c.checked);
    EXPECT_EQ(Calls(dc), (std::vector<std::string>{c.expected})) << c.rect.top << " " << c.rect.bottom;
  }

  // On pixels: the frame, and the tick only in the checked cell.
  for (BOOL checked : {FALSE, TRUE}) {
    CDC dc;
    dc.Attach(CreateRasterDC(16, 16, RGB(1, 2, 3)));
    CGdiOutputDevice device(&dc);
    device.DrawCheckBox(RECT{0, 0, 13, 13}, checked);
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 0)) << checked;
    EXPECT_EQ(dc.GetPixel(6, 9), RGB(255, 255, 255)) << checked;
    EXPECT_EQ(dc.GetPixel(4, 7), checked ? RGB(0, 0, 0) : RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(1, 2, 3));
  }
  AfxSetResourceTables(nullptr);
}

// Gradients in both directions over a rectangle and an ellipse, and dashed
// lines of several styles, scales and pens, drawn on a raster device and
// compared pixel by pixel with the picture kept beside the tests.
TEST(GdiOutputDeviceReference, DashAndGradientSheetMatchesItsPicture) {
  if (!externaltools::Have("compare")) GTEST_SKIP() << "ImageMagick is not installed";
  CDC dc;
  dc.Attach(CreateRasterDC(96, 64));
  CGdiOutputDevice device(&dc);
  RECT across{0, 0, 48, 24};
  device.FillGradientRect(&across, RGB(200, 0, 0), RGB(0, 0, 200), 1);
  RECT down{48, 0, 96, 24};
  device.FillGradientRect(&down, RGB(0, 160, 0), RGB(255, 255, 255), 4);
  CRgn ellipse;
  ASSERT_TRUE(ellipse.CreateEllipticRgn(2, 26, 46, 62));
  device.FillGradientRgn(&ellipse, RGB(255, 200, 0), RGB(0, 100, 160), 3);
  struct Stroke {
    int style;
    double scale;
    int width;
    POINT from, to;
  };
  const Stroke strokes[] = {
      {2, 0.1, 1, {50, 28}, {94, 28}},  {3, 0.1, 1, {50, 32}, {94, 32}},  {8, 0.2, 1, {50, 36}, {94, 36}},
      {12, 0.1, 1, {50, 40}, {94, 40}}, {5, 0.2, 2, {50, 45}, {94, 54}}, {16, 0.1, 1, {50, 62}, {94, 58}},
  };
  for (const Stroke& stroke : strokes) {
    CPen pen(PS_SOLID, stroke.width, RGB(0, 0, 0));
    CGdiObject* previous = device.SelectPen(&pen);
    device.m_LineStyle = stroke.style;
    device.m_DashScale = stroke.scale;
    device.MoveTo(stroke.from.x, stroke.from.y);
    device.LineTo(stroke.to.x, stroke.to.y);
    device.SelectObject(previous);
  }
  const std::string drawn = ::testing::TempDir() + "gdi-dash-gradient.png";
  ASSERT_TRUE(SaveSurfaceAsPng(dc.m_hDC, drawn));
  const std::string reference = treepaths::TestData() + "/gdi/dash-gradient.png";
  int status = -1;
  const std::string differing = externaltools::Run("compare -metric AE " + externaltools::Quote(drawn) + " " +
                                                       externaltools::Quote(reference) + " null: 2>&1",
                                                   &status);
  EXPECT_EQ(status, 0) << differing;
  EXPECT_EQ(differing.substr(0, differing.find_first_of(" (")), "0") << "pixels differ from " << reference;
  std::remove(drawn.c_str());

}
