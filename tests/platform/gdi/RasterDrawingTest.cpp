// Pixels drawn by the raster backend: figures, raster modes, brushes,
// clipping, paths and mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "GdiTestSupport.h"

namespace {

// A picture with some variety so that inversion and XOR show.
void Scribble(CDC& dc) {
  for (int y = 0; y < 24; ++y) {
    // The products by ten reach at most 230, but x * y reaches 529, so it is cut to one byte, here
    // 17.
    for (int x = 0; x < 24; ++x) dc.SetPixel(x, y, RGB(x * 10, y * 10, (x * y) & 0xFF));
  }
}

}  // namespace

// These three modes undo themselves: d ^ p ^ p is d again, inverting twice restores d, and so does
// applying NOT XOR twice. Repeating the same figure must therefore bring back the picture,
// whatever pen, brush or shape is used.
TEST(RasterDrawing, FiguresDrawnTwiceInXorOrNotModeVanish) {
  const POINT star[] = {{12, 1}, {15, 22}, {2, 8}, {22, 8}, {9, 22}};
  struct Figure {
    const char* name;
    std::function<void(CDC&)> draw;
  };
  const Figure figures[] = {
      {"line", [](CDC& dc) { dc.MoveTo(1, 2); dc.LineTo(20, 17); }},
      {"rectangle", [](CDC& dc) { dc.Rectangle(3, 3, 19, 14); }},
      {"polygon", [&](CDC& dc) { dc.Polygon(star, 5); }},
      {"ellipse", [](CDC& dc) { dc.Ellipse(2, 4, 21, 20); }},
      {"wide pen", [](CDC& dc) {
         // This figure swaps in its own pen and puts the earlier one back, so the second drawing
         // starts from the same state as the first.
         CPen wide(PS_SOLID, 5, RGB(0, 200, 0));
         CPen* old = dc.SelectObject(&wide);
         dc.MoveTo(2, 20);
         dc.LineTo(20, 3);
         dc.SelectObject(old);
       }},
      {"focus rect", [](CDC& dc) {
         const RECT r{2, 2, 17, 11};
         dc.DrawFocusRect(&r);
       }},
  };
  for (int rop : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
    for (const Figure& f : figures) {
      RasterCanvas canvas(24, 24);
      // The background is drawn before SetROP2, so its colours go in unmixed.
      Scribble(canvas.dc);
      const auto before = canvas.Pixels();
      CPen pen(PS_SOLID, 1, RGB(255, 128, 7));
      CBrush brush(RGB(30, 60, 90));
      canvas.dc.SelectObject(&pen);
      canvas.dc.SelectObject(&brush);
      canvas.dc.SetROP2(rop);
      f.draw(canvas.dc);
      // Without this check a figure that drew nothing would pass the comparison after the second
      // drawing.
      EXPECT_NE(canvas.Pixels(), before) << f.name << " rop " << rop;
      f.draw(canvas.dc);
      EXPECT_EQ(canvas.Pixels(), before) << f.name << " rop " << rop;
    }
  }
}

TEST(RasterDrawing, RectangleExcludesRightAndBottomEdges) {
  RasterCanvas canvas(8, 6);
  CBrush black(RGB(0, 0, 0));
  canvas.dc.SelectObject(&black);
  // The outline covers columns 1 to 5 and rows 1 to 4: the right edge 6 and the bottom edge 5 are
  // left out.
  canvas.dc.Rectangle(1, 1, 6, 5);
  EXPECT_EQ(canvas.Picture(),
            "........\n"
            ".#####..\n"
            ".#####..\n"
            ".#####..\n"
            ".#####..\n"
            "........\n");

  // Without a pen the filled area is one pixel smaller each way.
  RasterCanvas nullPen(8, 6);
  nullPen.dc.SelectObject(&black);
  nullPen.dc.SelectStockObject(NULL_PEN);
  // The same corners now give columns 1 to 4 and rows 1 to 3.
  nullPen.dc.Rectangle(1, 1, 6, 5);
  EXPECT_EQ(nullPen.Picture(),
            "........\n"
            ".####...\n"
            ".####...\n"
            ".####...\n"
            "........\n"
            "........\n");
}

TEST(RasterDrawing, LineLeavesOutItsEndPointAndDashesStep) {
  RasterCanvas canvas(10, 3);
  canvas.dc.MoveTo(0, 1);
  canvas.dc.LineTo(9, 1);
  EXPECT_EQ(canvas.Picture(), "..........\n#########.\n..........\n");
  // The position moves to the end point even though the pixel there stays blank, so a line
  // continued from it starts with that pixel.
  EXPECT_EQ(canvas.dc.GetCurrentPosition(), CPoint(9, 1));

  RasterCanvas dotted(10, 1);
  CPen dot(PS_DOT, 1, RGB(0, 0, 0));
  dotted.dc.SelectObject(&dot);
  dotted.dc.MoveTo(0, 0);
  dotted.dc.LineTo(10, 0);
  // The dot pattern is three pixels on and three off: ink at 0 to 2 and 6 to 8, with pixel 9
  // opening the next gap.
  EXPECT_EQ(dotted.Picture(), "###...###.\n");
}

TEST(RasterDrawing, AllSixteenBinaryRasterModes) {
  // Pen 0x0F0F0F-ish pattern against a destination with other bits set.
  const COLORREF pen = RGB(0xF0, 0x0F, 0x55);
  const COLORREF dst = RGB(0xCC, 0x3C, 0xA5);
  // Works out the mode's result on whole colour words. The cases have to return the same type for
  // the lambda to compile, hence the DWORD around the constants.
  auto expected = [&](int rop) {
    const DWORD p = pen, d = dst;
    switch (rop) {
      case R2_BLACK: return DWORD{0};
      case R2_NOTMERGEPEN: return ~(p | d);
      case R2_MASKNOTPEN: return ~p & d;
      case R2_NOTCOPYPEN: return ~p;
      case R2_MASKPENNOT: return p & ~d;
      case R2_NOT: return ~d;
      case R2_XORPEN: return p ^ d;
      case R2_NOTMASKPEN: return ~(p & d);
      case R2_MASKPEN: return p & d;
      case R2_NOTXORPEN: return ~(p ^ d);
      case R2_NOP: return d;
      case R2_MERGENOTPEN: return ~p | d;
      case R2_COPYPEN: return p;
      case R2_MERGEPENNOT: return p | ~d;
      case R2_MERGEPEN: return p | d;
      // Reached for R2_WHITE, the one mode of the loop without a case of its own.
      default: return DWORD{0xFFFFFF};
    }
  };
  // The mode constants are consecutive, so counting from R2_BLACK to R2_WHITE covers the sixteen.
  for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
    RasterCanvas canvas(3, 1, dst);
    CPen p(PS_SOLID, 1, pen);
    canvas.dc.SelectObject(&p);
    canvas.dc.SetROP2(rop);
    canvas.dc.MoveTo(0, 0);
    canvas.dc.LineTo(2, 0);
    // Inverting also sets the unused top byte, which the mask removes. For R2_MASKPEN, F0 & CC, 0F
    // & 3C and 55 & A5 give (C0, 0C, 05).
    EXPECT_EQ(canvas.dc.GetPixel(1, 0), expected(rop) & 0xFFFFFF) << rop;
    // The line's end point is not drawn, so this pixel must still have the colour the canvas was
    // created with.
    EXPECT_EQ(canvas.dc.GetPixel(2, 0), dst) << rop;
  }
}

TEST(RasterDrawing, MonochromePatternTakesTextAndBackgroundColoursFromOrigin) {
  // 8 x 8 pattern whose only set bits (white) are the first column.
  BYTE rows[16] = {};
  // Rows of a one-bit bitmap are padded to two bytes, so eight rows take 16 bytes and row i starts
  // at i * 2. The top bit of the first byte is the leftmost pixel.
  for (int i = 0; i < 8; ++i) rows[i * 2] = 0x80;
  CBitmap pattern;
  ASSERT_TRUE(pattern.CreateBitmap(8, 8, 1, 1, rows));
  CBrush brush(&pattern);
  RasterCanvas canvas(10, 1);
  canvas.dc.SetTextColor(RGB(255, 0, 0));  // 0 bits
  canvas.dc.SetBkColor(RGB(0, 0, 255));    // 1 bits
  const RECT row{0, 0, 10, 1};
  canvas.dc.FillRect(&row, &brush);
  EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(canvas.dc.GetPixel(1, 0), RGB(255, 0, 0));
  // The pattern repeats after eight pixels, so column 8 shows the first column again.
  EXPECT_EQ(canvas.dc.GetPixel(8, 0), RGB(0, 0, 255));

  canvas.dc.SetBrushOrg(3, 0);
  canvas.dc.FillRect(&row, &brush);
  // With the origin at 3, pixel 0 shows pattern column (0 - 3) mod 8 = 5, a 0 bit, and the white
  // column moves to pixel 3.
  EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.dc.GetPixel(3, 0), RGB(0, 0, 255));
}

TEST(RasterDrawing, HatchBackgroundFollowsTheBackgroundMode) {
  CBrush hatch(HS_HORIZONTAL, RGB(0, 0, 0));
  for (int mode : {OPAQUE, TRANSPARENT}) {
    // A green canvas tells the gaps that were painted white from those that were left alone.
    RasterCanvas canvas(8, 8, RGB(0, 255, 0));
    canvas.dc.SelectObject(&hatch);
    canvas.dc.SelectStockObject(NULL_PEN);
    canvas.dc.SetBkMode(mode);
    canvas.dc.SetBkColor(RGB(255, 255, 255));
    // Without a pen the fill stops one pixel short on the right and at the bottom, so 9 is needed
    // to cover the 8 x 8 canvas.
    canvas.dc.Rectangle(0, 0, 9, 9);
    int black = 0, white = 0, green = 0;
    for (COLORREF c : canvas.Pixels()) {
      black += c == RGB(0, 0, 0);
      white += c == RGB(255, 255, 255);
      green += c == RGB(0, 255, 0);
    }
    // One row in eight is a hatch line: 8 black pixels, and 56 between the lines.
    EXPECT_EQ(black, 8) << mode;
    EXPECT_EQ(white, mode == OPAQUE ? 56 : 0);
    EXPECT_EQ(green, mode == OPAQUE ? 0 : 56);
  }
}

TEST(RasterDrawing, ClipRegionLimitsDrawingAndIsSavedWithTheDC) {
  RasterCanvas canvas(6, 4);
  CRgn clip;
  clip.CreateRectRgn(1, 1, 3, 3);
  EXPECT_EQ(canvas.dc.SelectClipRgn(&clip), SIMPLEREGION);
  const int saved = canvas.dc.SaveDC();
  // Taking one pixel out of the 2 x 2 clip leaves three, which is no longer a rectangle, although
  // the box around them stays the same.
  canvas.dc.ExcludeClipRect(2, 2, 3, 3);
  CRect box;
  EXPECT_EQ(canvas.dc.GetClipBox(&box), COMPLEXREGION);
  EXPECT_EQ(box, CRect(1, 1, 3, 3));
  canvas.dc.FillSolidRect(0, 0, 6, 4, RGB(0, 0, 0));
  EXPECT_EQ(canvas.Picture(),
            "......\n"
            ".##...\n"
            ".#....\n"
            "......\n");
  // The clip returns to what it was at SaveDC, so the pixel excluded since then can be painted
  // again.
  canvas.dc.RestoreDC(saved);
  canvas.dc.FillSolidRect(0, 0, 6, 4, RGB(0, 0, 0));
  EXPECT_EQ(canvas.dc.GetPixel(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(canvas.dc.GetPixel(3, 2), CLR_INVALID);  // outside the clip

  // Combining modes against the whole device when there is no clip yet.
  canvas.dc.SelectClipRgn(nullptr);
  CRgn hole;
  hole.CreateRectRgn(0, 0, 5, 3);
  // With no clip set, the hole is taken from the whole 6 x 4 device. Column 5 and row 3 remain:
  // (4, 2) is the last pixel of the hole and (5, 0) lies just outside it.
  EXPECT_EQ(canvas.dc.SelectClipRgn(&hole, RGN_DIFF), COMPLEXREGION);
  EXPECT_FALSE(canvas.dc.PtVisible(4, 2));
  EXPECT_TRUE(canvas.dc.PtVisible(5, 0));
}

TEST(RasterDrawing, PathFillsAndClips) {
  RasterCanvas canvas(8, 8);
  canvas.dc.BeginPath();
  canvas.dc.MoveTo(1, 1);
  canvas.dc.LineTo(7, 1);
  canvas.dc.LineTo(7, 7);
  canvas.dc.LineTo(1, 7);
  canvas.dc.CloseFigure();
  canvas.dc.EndPath();
  // A size of 0 asks just for the number of points. Closing the figure adds none, so the four
  // corners are counted.
  EXPECT_EQ(canvas.dc.GetPath(nullptr, nullptr, 0), 4);
  ASSERT_TRUE(canvas.dc.SelectClipPath(RGN_COPY));
  EXPECT_FALSE(canvas.dc.FillPath());  // the path was used up
  // The fill covers the whole canvas, so the shape in the picture comes from the clip alone:
  // pixels 1 to 6, without the path's right and bottom edge at 7.
  canvas.dc.FillSolidRect(0, 0, 8, 8, RGB(0, 0, 0));
  EXPECT_EQ(canvas.Picture(),
            "........\n"
            ".######.\n"
            ".######.\n"
            ".######.\n"
            ".######.\n"
            ".######.\n"
            ".######.\n"
            "........\n");

  RasterCanvas filled(6, 6);
  CBrush black(RGB(0, 0, 0));
  filled.dc.SelectObject(&black);
  filled.dc.BeginPath();
  filled.dc.Rectangle(0, 0, 5, 5);
  filled.dc.EndPath();
  EXPECT_EQ(filled.dc.GetPixel(1, 1), RGB(255, 255, 255));  // a figure in a path draws nothing
  // The recorded outline is filled with the brush selected in the DC, so nothing appears before
  // this call.
  ASSERT_TRUE(filled.dc.FillPath());
  EXPECT_EQ(filled.dc.GetPixel(1, 1), RGB(0, 0, 0));
  EXPECT_EQ(filled.dc.GetPixel(5, 5), RGB(255, 255, 255));
}

TEST(RasterDrawing, MappingModesPlaceLogicalCoordinates) {
  RasterCanvas canvas(20, 20);
  // The mode is set first, because window and viewport extents have an effect only in the scalable
  // mapping modes.
  canvas.dc.SetMapMode(MM_ANISOTROPIC);
  canvas.dc.SetWindowExt(100, 100);
  canvas.dc.SetViewportExt(10, -10);
  canvas.dc.SetViewportOrg(5, 15);
  canvas.dc.SetPixel(30, 50, RGB(0, 0, 0));
  // This read goes through the same mapping as the write and would succeed under a wrong one too.
  // The read in device pixels below settles where the pixel lies.
  EXPECT_EQ(canvas.dc.GetPixel(30, 50), RGB(0, 0, 0));
  // (30, 50) * (0.1, -0.1) + (5, 15) = (8, 10)
  canvas.dc.SetMapMode(MM_TEXT);
  // Changing the mapping mode does not reset the viewport origin, so it is cleared separately.
  canvas.dc.SetViewportOrg(0, 0);
  EXPECT_EQ(canvas.dc.GetPixel(8, 10), RGB(0, 0, 0));
}

TEST(RasterDrawing, ArcsFollowTheArcDirection) {
  // From the rightmost to the leftmost point: counter-clockwise on the
  // screen passes the top, clockwise the bottom.
  for (int direction : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE}) {
    RasterCanvas canvas(21, 21);
    canvas.dc.SetArcDirection(direction);
    // The circle is centred on (10, 10). The arc starts at the right, towards (20, 10), and ends
    // at the left, towards (0, 10), so the direction alone decides which half is drawn.
    canvas.dc.Arc(0, 0, 21, 21, 20, 10, 0, 10);
    const bool top = canvas.dc.GetPixel(10, 0) == RGB(0, 0, 0);
    const bool bottom = canvas.dc.GetPixel(10, 20) == RGB(0, 0, 0);
    EXPECT_EQ(top, direction == AD_COUNTERCLOCKWISE) << direction;
    EXPECT_EQ(bottom, direction == AD_CLOCKWISE) << direction;
  }

  // A pie fills the wedge between the centre and the arc only.
  RasterCanvas pie(21, 21);
  CBrush black(RGB(0, 0, 0));
  pie.dc.SelectObject(&black);
  // The two radial points lie up and to the right and up and to the left of the centre. In the
  // default counter-clockwise direction the wedge between them contains (10, 4), but neither the
  // point below the centre nor the one to its left.
  pie.dc.Pie(0, 0, 21, 21, 20, 0, 0, 0);  // the upper quarter
  EXPECT_EQ(pie.dc.GetPixel(10, 4), RGB(0, 0, 0));
  EXPECT_EQ(pie.dc.GetPixel(10, 16), RGB(255, 255, 255));
  EXPECT_EQ(pie.dc.GetPixel(3, 10), RGB(255, 255, 255));
}

TEST(RasterDrawing, BezierRunsFromFirstToLastPoint) {
  RasterCanvas canvas(20, 10);
  const POINT curve[] = {{1, 8}, {5, 0}, {14, 0}, {18, 8}};
  ASSERT_TRUE(canvas.dc.PolyBezier(curve, 4));
  EXPECT_EQ(canvas.dc.GetPixel(1, 8), RGB(0, 0, 0));
  EXPECT_NE(canvas.Picture().find('#', 20), std::string::npos);
  // The first curve takes four points and each further one three more, so a count of 3 leaves the
  // curve incomplete.
  EXPECT_FALSE(canvas.dc.PolyBezier(curve, 3));  // not 3n + 1 points
  canvas.dc.MoveTo(0, 0);
  // The current position serves as the first point, so three points are enough here, and the last
  // of them becomes the new position.
  EXPECT_TRUE(canvas.dc.PolyBezierTo(curve + 1, 3));
  EXPECT_EQ(canvas.dc.GetCurrentPosition(), CPoint(18, 8));
}

TEST(RasterDrawing, RegionFillsUseLogicalCoordinates) {
  RasterCanvas canvas(8, 8);
  canvas.dc.SetViewportOrg(2, 1);
  CRgn region;
  region.CreateRectRgn(0, 0, 4, 3);
  CBrush black(RGB(0, 0, 0));
  // The frame lies inside the 4 x 3 region and leaves a hole of 2 x 1. The viewport origin moves
  // the whole to device column 2 and row 1.
  ASSERT_TRUE(canvas.dc.FrameRgn(&region, &black, 1, 1));
  EXPECT_EQ(canvas.Picture(),
            "........\n"
            "..####..\n"
            "..#..#..\n"
            "..####..\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n");
  // Inverting the full region swaps the two parts: the black frame turns white and the white hole
  // black.
  ASSERT_TRUE(canvas.dc.InvertRgn(&region));
  EXPECT_EQ(canvas.dc.GetPixel(1, 1), RGB(0, 0, 0));   // device (3, 2): the hole, inverted
  EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(255, 255, 255));
}

TEST(RasterDrawing, AntialiasingIsOptIn) {
  // Counts the different colours in a picture: a hard-edged ellipse gives black and white, and
  // smoothing adds shades between them along the edge.
  auto colours = [](bool antialiased) {
    RasterCanvas canvas(30, 30);
    canvas.dc.SetAntialiasing(antialiased);
    CBrush black(RGB(0, 0, 0));
    canvas.dc.SelectObject(&black);
    canvas.dc.SelectStockObject(NULL_PEN);
    canvas.dc.Ellipse(2, 3, 27, 25);
    std::vector<COLORREF> seen;
    for (COLORREF c : canvas.Pixels()) {
      if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    return seen.size();
  };
  EXPECT_EQ(colours(false), 2u);
  EXPECT_GT(colours(true), 2u);
}

TEST(RasterDrawing, FrameworkRectangleHelpers) {
  RasterCanvas canvas(5, 4);
  // The first colour takes the top and left edges but stops before their far ends. The corners (4,
  // 0) and (0, 3) belong to the second colour, which the picture shows as '.', so they are read as
  // pixels below.
  canvas.dc.Draw3dRect(0, 0, 5, 4, RGB(0, 0, 0), RGB(9, 9, 9));
  EXPECT_EQ(canvas.Picture(),
            "####.\n"
            "#....\n"
            "#....\n"
            ".....\n");
  EXPECT_EQ(canvas.dc.GetPixel(4, 0), RGB(9, 9, 9));
  EXPECT_EQ(canvas.dc.GetPixel(0, 3), RGB(9, 9, 9));
  // The solid fill goes through the background colour and leaves it set.
  EXPECT_EQ(canvas.dc.GetBkColor(), RGB(9, 9, 9));

  CBrush black(RGB(0, 0, 0));
  RasterCanvas frame(5, 4);
  const CRect r(1, 1, 4, 4);
  frame.dc.FrameRect(&r, &black);
  frame.dc.InvertRect(CRect(0, 0, 1, 1));
  EXPECT_EQ(frame.Picture(),
            "#....\n"
            ".###.\n"
            ".#.#.\n"
            ".###.\n");
}

TEST(RasterDrawing, GeometricPenEndCaps) {
  auto inkWidth = [](DWORD cap) {
    RasterCanvas canvas(40, 11);
    LOGBRUSH brush{BS_SOLID, RGB(0, 0, 0), 0};
    CPen pen(PS_GEOMETRIC | PS_SOLID | cap, 5, &brush);
    canvas.dc.SelectObject(&pen);
    canvas.dc.MoveTo(10, 5);
    canvas.dc.LineTo(30, 5);
    // A line of the picture is 40 characters and a line break, so row 5, where the line runs,
    // starts at 5 * 41.
    const std::string row = canvas.Picture().substr(5 * 41, 40);
    return std::count(row.begin(), row.end(), '#');
  };
  const auto flat = inkWidth(PS_ENDCAP_FLAT);
  EXPECT_NEAR(flat, 20, 1);
  // A cap reaches half the pen's width beyond its end: 2.5 pixels twice makes 5 more than the flat
  // line's 20.
  EXPECT_NEAR(inkWidth(PS_ENDCAP_SQUARE), flat + 5, 1);
  EXPECT_NEAR(inkWidth(PS_ENDCAP_ROUND), flat + 5, 1);
}

// A dashed wide pen along a line millions of pixels long is dashed only
// where it can be seen, without building every dash of the whole length.
TEST(RasterDrawing, DashedWidePenOnAHugeLineDrawsOnlyWhatIsVisible) {
  // Returns the middle row of a 60-pixel canvas as text, skipping four lines of 61 characters, so
  // that a huge line and a short one can be compared over the same window.
  auto row = [](int from, int to) {
    RasterCanvas canvas(60, 9);
    LOGBRUSH brush{BS_SOLID, RGB(0, 0, 0), 0};
    CPen pen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 3, &brush);
    canvas.dc.SelectObject(&pen);
    canvas.dc.MoveTo(from, 4);
    canvas.dc.LineTo(to, 4);
    return canvas.Picture().substr(4 * 61, 60);
  };
  const int far = 100000000;
  const std::string huge = row(-far, far);
  EXPECT_NE(huge.find('#'), std::string::npos);
  EXPECT_NE(huge.find('.'), std::string::npos) << "still dashed";
  // Dashes keep their length: the longest run of ink is that of a short line.
  auto longestRun = [](const std::string& line) {
    std::size_t best = 0, run = 0;
    // The assignment inside max updates the running length, which falls back to 0 at a gap, and
    // passes it on for comparison with the best so far.
    for (char c : line) best = std::max(best, run = c == '#' ? run + 1 : 0);
    return best;
  };
  // Both lines run past the canvas on the left and on the right, so neither shows an end that
  // could be mistaken for a dash.
  EXPECT_EQ(longestRun(huge), longestRun(row(-30, 90)));
}

TEST(RasterDrawing, FreeFunctionFormsReachTheSameDevice) {
  HDC dc = CreateRasterDC(6, 3);
  HRGN clip = CreateRectRgn(0, 0, 4, 3);
  EXPECT_EQ(SelectClipRgn(dc, clip), SIMPLEREGION);
  // Starts at -1 so that the expected (0, 0) has to come from the call.
  POINT previous{-1, -1};
  ASSERT_TRUE(MoveToEx(dc, 0, 0, &previous));
  EXPECT_EQ(CPoint(previous), CPoint(0, 0));
  ASSERT_TRUE(LineTo(dc, 6, 0));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT row{0, 2, 6, 3};
  EXPECT_EQ(FillRect(dc, &row, red), 1);
  // Gives a CDC view of the same device, so pixels drawn through the free functions are read back
  // through the class.
  CDC* view = CDC::FromHandle(dc);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetPixel(3, 0), RGB(0, 0, 0));
  EXPECT_EQ(view->GetPixel(3, 2), RGB(255, 0, 0));
  // The clip is removed before the last reads, because GetPixel outside it returns CLR_INVALID
  // instead of a colour.
  EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(view->GetPixel(4, 0), RGB(255, 255, 255));  // the clip kept the line short
  EXPECT_EQ(view->GetPixel(4, 2), RGB(255, 255, 255));
  DeleteObject(red);
  DeleteObject(clip);
  DeleteDC(dc);
  // The deleted handle must be refused rather than drawn on, and view is not used from here on
  // either.
  EXPECT_FALSE(LineTo(dc, 1, 1));
}
