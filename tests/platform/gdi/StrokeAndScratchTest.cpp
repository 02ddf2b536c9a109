// Lines of wide pens drawn one LineTo at a time, and the coverage areas
// that figures and text are drawn into before they reach a surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "GdiTestSupport.h"

namespace {

std::vector<COLORREF> Line(int width, int cap, POINT a, POINT b, const CRgn* clip = nullptr) {
  RasterCanvas canvas(48, 48);
  LOGBRUSH brush{BS_SOLID, RGB(0, 0, 0), 0};
  CPen pen(PS_GEOMETRIC | PS_SOLID | cap, width, &brush);
  canvas.dc.SelectObject(&pen);
  if (clip != nullptr) canvas.dc.SelectClipRgn(const_cast<CRgn*>(clip));
  canvas.dc.MoveTo(a);
  canvas.dc.LineTo(b);
  return canvas.Pixels();
}

// The same line as a figure of two collinear pieces, which goes through
// the general outline filler.
std::vector<COLORREF> TwoPieceLine(int width, int cap, POINT a, POINT b) {
  RasterCanvas canvas(48, 48);
  LOGBRUSH brush{BS_SOLID, RGB(0, 0, 0), 0};
  CPen pen(PS_GEOMETRIC | PS_SOLID | cap | PS_JOIN_ROUND, width, &brush);
  canvas.dc.SelectObject(&pen);
  const POINT middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
  // Only a middle on the line keeps the two pieces one line.
  const bool onLine = (middle.x - a.x) * (b.y - a.y) == (middle.y - a.y) * (b.x - a.x);
  const POINT points[] = {a, onLine ? middle : a, b};
  canvas.dc.Polyline(points, 3);
  return canvas.Pixels();
}

int Ink(const std::vector<COLORREF>& pixels) {
  int count = 0;
  for (COLORREF p : pixels) count += p == RGB(0, 0, 0) ? 1 : 0;
  return count;
}

}  // namespace

TEST(WideLine, CoversWhatTheOutlineFillerCoversUpToItsEdgePixels) {
  const POINT ends[][2] = {{{5, 10}, {40, 10}}, {{10, 40}, {10, 4}}, {{4, 4}, {41, 37}},  {{40, 6}, {7, 30}},
                           {{20, 3}, {26, 44}}, {{3, 25}, {44, 21}}, {{30, 30}, {31, 31}}};
  for (int cap : {PS_ENDCAP_ROUND, PS_ENDCAP_FLAT, PS_ENDCAP_SQUARE}) {
    // Odd widths: an even one on whole coordinates puts pixel centres right
    // on the outline, where the general filler goes either way by rounding.
    for (int width : {3, 5, 7}) {
      for (const auto& end : ends) {
        const auto lone = Line(width, cap, end[0], end[1]);
        const auto general = TwoPieceLine(width, cap, end[0], end[1]);
        int differ = 0;
        for (size_t i = 0; i < lone.size(); ++i) differ += lone[i] != general[i] ? 1 : 0;
        // Only pixels whose centres lie on the outline's edge may go either
        // way: a few per line, far fewer than the line's own pixels.
        EXPECT_LE(differ, 2 + Ink(general) / 20)
            << "cap " << cap << " width " << width << " from " << end[0].x << "," << end[0].y;
        EXPECT_GT(Ink(lone), 0);
      }
    }
  }
}

TEST(WideLine, EvenWidthOnWholeCoordinatesCoversThatManyRowsAndColumnsEitherWay) {
  struct Case {
    int cap;
    int width;
    int length;  // in pixels along a line from 5 to 35
  };
  const Case cases[] = {{PS_ENDCAP_FLAT, 2, 30}, {PS_ENDCAP_FLAT, 4, 30}, {PS_ENDCAP_SQUARE, 2, 32},
                        {PS_ENDCAP_SQUARE, 4, 34}, {PS_ENDCAP_FLAT, 3, 30}};
  auto extent = [](const std::vector<COLORREF>& pixels, bool across) {
    int lines = 0;
    int longest = 0;
    for (int i = 0; i < 48; ++i) {
      int inLine = 0;
      for (int j = 0; j < 48; ++j) {
        const int x = across ? j : i, y = across ? i : j;
        inLine += pixels[static_cast<size_t>(y * 48 + x)] == RGB(0, 0, 0) ? 1 : 0;
      }
      lines += inLine > 0 ? 1 : 0;
      longest = std::max(longest, inLine);
    }
    return std::pair<int, int>(lines, longest);
  };
  for (const Case& c : cases) {
    const auto right = Line(c.width, c.cap, {5, 20}, {35, 20});
    EXPECT_EQ(extent(right, true), std::make_pair(c.width, c.length)) << "cap " << c.cap << " width " << c.width;
    EXPECT_EQ(Line(c.width, c.cap, {35, 20}, {5, 20}), right) << "cap " << c.cap << " width " << c.width;
    const auto down = Line(c.width, c.cap, {20, 5}, {20, 35});
    EXPECT_EQ(extent(down, false), std::make_pair(c.width, c.length)) << "cap " << c.cap << " width " << c.width;
    EXPECT_EQ(Line(c.width, c.cap, {20, 35}, {20, 5}), down) << "cap " << c.cap << " width " << c.width;
  }
}

TEST(WideLine, StaysInsideTheClipAndMatchesTheUnclippedLineThere) {
  CRgn clip;
  ASSERT_TRUE(clip.CreateRectRgn(12, 8, 30, 26));
  const auto whole = Line(5, PS_ENDCAP_ROUND, {2, 3}, {44, 40});
  const auto clipped = Line(5, PS_ENDCAP_ROUND, {2, 3}, {44, 40}, &clip);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      const size_t i = static_cast<size_t>(y * 48 + x);
      const bool inside = x >= 12 && x < 30 && y >= 8 && y < 26;
      EXPECT_EQ(clipped[i], inside ? whole[i] : RGB(255, 255, 255)) << x << "," << y;
    }
  }
}

// Figures and text are drawn into coverage areas that are used again; what
// one drawing left there must never reach the next.
TEST(CoverageAreas, ADrawingAfterALargerOneDrawsWhatItDrawsAlone) {
  auto drawSmall = [](CDC& dc) {
    CFont font;
    ASSERT_TRUE(font.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                                "DejaVu Sans"));
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(130, 60, "ab", 2);
    dc.SelectObject(oldFont);
    CPen pen(PS_SOLID, 4, RGB(0, 0, 0));
    CBrush brush(RGB(0, 0, 200));
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Ellipse(120, 10, 150, 30);
    const POINT bend[] = {{122, 40}, {135, 52}, {148, 40}};
    dc.Polyline(bend, 3);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
  };
  RasterCanvas alone(160, 80);
  drawSmall(alone.dc);

  RasterCanvas after(160, 80);
  {
    CFont big;
    ASSERT_TRUE(big.CreateFont(40, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                               "DejaVu Sans"));
    CFont* old = after.dc.SelectObject(&big);
    after.dc.TextOut(0, 0, "WM", 2);
    after.dc.SelectObject(old);
    CPen pen(PS_SOLID, 9, RGB(0, 0, 0));
    CBrush brush(RGB(200, 0, 0));
    CPen* oldPen = after.dc.SelectObject(&pen);
    CBrush* oldBrush = after.dc.SelectObject(&brush);
    after.dc.Ellipse(0, 0, 55, 78);
    const POINT zigzag[] = {{2, 70}, {30, 2}, {50, 70}};
    after.dc.Polyline(zigzag, 3);
    after.dc.SelectObject(oldPen);
    after.dc.SelectObject(oldBrush);
  }
  // Only the right part, where the first drawings did not reach.
  drawSmall(after.dc);
  const auto expected = alone.Pixels();
  const auto got = after.Pixels();
  for (int y = 0; y < 80; ++y) {
    for (int x = 115; x < 160; ++x) {
      const size_t i = static_cast<size_t>(y * 160 + x);
      ASSERT_EQ(got[i], expected[i]) << x << "," << y;
    }
  }
  EXPECT_GT(Ink(expected), 0);
}

// Level text at whole-pixel origins is drawn from coverage kept per font
// and text. A run drawn again elsewhere, in another colour, after its first
// drawing was cut by the surface's edge, shows what the same run drawn
// through a translating world transform (which draws afresh) shows.
TEST(CoverageAreas, KeptTextMatchesTextDrawnAfresh) {
  auto draw = [](CDC& dc, int x, int y, COLORREF colour, bool afresh) {
    CFont font;
    ASSERT_TRUE(font.CreateFont(-17, 0, 0, 0, FW_NORMAL, TRUE, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                                "Times New Roman"));
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colour);
    if (afresh) {
      dc.SetGraphicsMode(GM_ADVANCED);
      const XFORM shift{1, 0, 0, 1, 3, 2};
      ASSERT_TRUE(dc.SetWorldTransform(&shift));
      dc.TextOut(x - 3, y - 2, "Qj&W", 4);
      ASSERT_TRUE(dc.ModifyWorldTransform(nullptr, MWT_IDENTITY));
    } else {
      dc.TextOut(x, y, "Qj&W", 4);
    }
    dc.SelectObject(old);
  };
  struct Place {
    int x, y;
    COLORREF colour;
  };
  // The first run leaves the surface on the left and the top.
  const Place places[] = {{-6, -5, RGB(0, 0, 0)}, {20, 30, RGB(200, 0, 0)}, {4, 55, RGB(0, 90, 0)}};
  for (const Place& p : places) {
    RasterCanvas kept(90, 80);
    draw(kept.dc, p.x, p.y, p.colour, false);
    RasterCanvas afresh(90, 80);
    draw(afresh.dc, p.x, p.y, p.colour, true);
    const auto expected = afresh.Pixels();
    EXPECT_GT(std::count(expected.begin(), expected.end(), p.colour), 20) << "run at " << p.x << "," << p.y;
    EXPECT_EQ(kept.Pixels(), expected) << "run at " << p.x << "," << p.y;
  }
}
