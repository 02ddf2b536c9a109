// World transforms: the graphics mode and transform calls, figures, pens
// and text turned and sheared on a raster DC, and the same drawing recorded
// as a metafile and played back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GdiTestSupport.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/EnhMetaFile.h"

namespace {

// Compares floats exactly. That works here because the expected matrices hold small whole numbers,
// which a float stores without rounding; a matrix with a NaN element would never compare equal,
// not even to itself.
bool Same(const XFORM& a, const XFORM& b) {
  return a.eM11 == b.eM11 && a.eM12 == b.eM12 && a.eM21 == b.eM21 && a.eM22 == b.eM22 && a.eDx == b.eDx &&
         a.eDy == b.eDy;
}

// The bounding box of the pixels that are not white.
RECT InkBox(const RasterCanvas& canvas, int width) {
  const auto pixels = canvas.Pixels();
  // The box starts inside out, so the first inked pixel replaces all four sides. A canvas with no
  // ink returns right and bottom as -1, which callers can detect as right being less than left.
  RECT box{width, static_cast<LONG>(pixels.size() / width), -1, -1};
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] == RGB(255, 255, 255)) continue;
    // Pixels are stored row by row: with a width of 100, index 205 is column 5 of row 2. Right and
    // bottom end up as the last inked column and row, not one past them as in most RECTs.
    const LONG x = static_cast<LONG>(i % width), y = static_cast<LONG>(i / width);
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
  }
  return box;
}

}  // namespace

TEST(WorldTransform, ChangesOnlyInAdvancedModeAndComposesInOrder) {
  RasterCanvas canvas(16, 16);
  CDC& dc = canvas.dc;
  const XFORM scale{2, 0, 0, 3, 0, 0};
  const XFORM move{1, 0, 0, 1, 10, 20};
  EXPECT_EQ(dc.GetGraphicsMode(), GM_COMPATIBLE);
  // A new DC is in compatible mode, where setting a world transform must fail. SetGraphicsMode
  // then returns the previous mode, so the next check also shows that the failed call did not
  // change it.
  EXPECT_FALSE(dc.SetWorldTransform(&scale));
  EXPECT_EQ(dc.SetGraphicsMode(GM_ADVANCED), GM_COMPATIBLE);
  ASSERT_TRUE(dc.SetWorldTransform(&scale));

  // Left multiplication applies the new transform first, right last.
  XFORM got{};
  // The move runs first and is then scaled: the origin goes to (10, 20) and on to (20, 60), which
  // gives the offsets expected below.
  ASSERT_TRUE(dc.ModifyWorldTransform(&move, MWT_LEFTMULTIPLY));
  dc.GetWorldTransform(&got);
  EXPECT_TRUE(Same(got, XFORM{2, 0, 0, 3, 20, 60}));
  // Starts again from the plain scale, so the right multiplication is not stacked on the previous
  // result. This time the move comes after the scale and its offsets stay 10 and 20.
  ASSERT_TRUE(dc.SetWorldTransform(&scale));
  ASSERT_TRUE(dc.ModifyWorldTransform(&move, MWT_RIGHTMULTIPLY));
  dc.GetWorldTransform(&got);
  EXPECT_TRUE(Same(got, XFORM{2, 0, 0, 3, 10, 20}));

  // Transforms that flatten the plane or hold no number are refused and
  // leave the transform as it was.
  const XFORM flat{1, 2, 2, 4, 0, 0};
  const XFORM notNumber{NAN, 0, 0, 1, 0, 0};
  EXPECT_FALSE(dc.SetWorldTransform(&flat));
  EXPECT_FALSE(dc.SetWorldTransform(&notNumber));
  // 99 is none of the MWT_ modes, so a valid matrix is refused because of the mode alone.
  EXPECT_FALSE(dc.ModifyWorldTransform(&scale, 99));
  dc.GetWorldTransform(&got);
  EXPECT_TRUE(Same(got, XFORM{2, 0, 0, 3, 10, 20}));

  // The mode stays advanced until the transform is the identity again, and
  // saved states carry both.
  EXPECT_EQ(dc.SetGraphicsMode(GM_COMPATIBLE), 0);
  // Saves advanced mode together with the scale-and-move matrix. The identity set next lets the
  // switch to compatible mode succeed, and it returns the old mode instead of 0; RestoreDC must
  // then bring back both saved values.
  const int saved = dc.SaveDC();
  ASSERT_TRUE(dc.ModifyWorldTransform(nullptr, MWT_IDENTITY));
  EXPECT_EQ(dc.SetGraphicsMode(GM_COMPATIBLE), GM_ADVANCED);
  dc.RestoreDC(saved);
  EXPECT_EQ(dc.GetGraphicsMode(), GM_ADVANCED);
  dc.GetWorldTransform(&got);
  EXPECT_TRUE(Same(got, XFORM{2, 0, 0, 3, 10, 20}));

  XFORM combined{};
  // CombineTransform applies its second argument first and its third afterwards, so it must agree
  // with the right multiplication above.
  ASSERT_TRUE(CombineTransform(&combined, &scale, &move));
  EXPECT_TRUE(Same(combined, XFORM{2, 0, 0, 3, 10, 20}));
}

// Draws each figure through the transform on one canvas and at coordinates worked out by hand on
// another, then compares the whole pictures, so stray pixels fail as well as misplaced ones.
TEST(WorldTransform, TurnedFiguresLandWhereTheTransformPutsThem) {
  // A quarter turn and a move: (x, y) goes to (50 - y, x).
  const XFORM quarter{0, 1, -1, 0, 50, 0};
  struct Case {
    const char* name;
    void (*draw)(CDC&);
    void (*expected)(CDC&);
  };
  // For the rectangle, corner (10, 0) goes to (50, 10) and (30, 10) to (40, 30), which sorted
  // gives 40, 10, 50, 30. The polygon's points map the same way, and the path's line from (5, 2)
  // to (25, 2) becomes an upright one at column 48, from row 5 to row 25.
  const Case cases[] = {
      {"rectangle", [](CDC& dc) { dc.Rectangle(10, 0, 30, 10); }, [](CDC& dc) { dc.Rectangle(40, 10, 50, 30); }},
      {"polygon",
       [](CDC& dc) {
         const POINT p[] = {{10, 0}, {30, 0}, {30, 10}};
         dc.Polygon(p, 3);
       },
       [](CDC& dc) {
         const POINT p[] = {{50, 10}, {50, 30}, {40, 30}};
         dc.Polygon(p, 3);
       }},
      {"line through a path",
       [](CDC& dc) {
         dc.BeginPath();
         dc.MoveTo(5, 2);
         dc.LineTo(25, 2);
         dc.EndPath();
         dc.StrokePath();
       },
       [](CDC& dc) {
         dc.MoveTo(48, 5);
         dc.LineTo(48, 25);
       }},
  };
  for (const Case& c : cases) {
    RasterCanvas turned(64, 40), plain(64, 40);
    // Both canvases need advanced mode, although only one gets a transform: the mode itself
    // changes how far a rectangle reaches, so a compatible canvas would differ at the edges.
    for (CDC* dc : {&turned.dc, &plain.dc}) {
      dc->SetGraphicsMode(GM_ADVANCED);
      dc->SelectStockObject(BLACK_BRUSH);
    }
    turned.dc.SetWorldTransform(&quarter);
    c.draw(turned.dc);
    c.expected(plain.dc);
    EXPECT_EQ(turned.Picture(), plain.Picture()) << c.name;
  }
}

TEST(WorldTransform, RectanglesIncludeTheirLastRowOnlyInAdvancedMode) {
  for (int mode : {GM_COMPATIBLE, GM_ADVANCED}) {
    RasterCanvas canvas(12, 12);
    canvas.dc.SetGraphicsMode(mode);
    canvas.dc.SelectStockObject(BLACK_BRUSH);
    canvas.dc.Rectangle(2, 2, 6, 6);
    // One comparison covers both modes: pixel (6, 6), on the right and bottom edge passed to
    // Rectangle, must be black in advanced mode and not black in compatible mode. Pixel (5, 5) is
    // inside either way and proves that the figure was drawn at all.
    EXPECT_EQ(canvas.dc.GetPixel(6, 6) == RGB(0, 0, 0), mode == GM_ADVANCED) << mode;
    EXPECT_EQ(canvas.dc.GetPixel(5, 5), RGB(0, 0, 0)) << mode;
  }
}

TEST(WorldTransform, WidePensScaleAndShearWhileZeroWidthPensStayOnePixel) {
  struct Case {
    const char* name;
    XFORM xform;
    int penWidth;
    int column;     // where the line runs once transformed
    int thickness;  // rows a horizontal line covers there
  };
  // The line runs from (2, 8) to (12, 8). Scaled by three it spans columns 6 to 36 on row 24, so
  // column 20 crosses it and a pen of 2 covers 6 rows. Stretched upright it keeps columns 2 to 12
  // and covers 2 * 4 = 8 rows. The shear adds y to x, giving columns 10 to 20, and leaves the
  // height of 4 alone.
  const Case cases[] = {
      {"scaled three times", {3, 0, 0, 3, 0, 0}, 2, 20, 6},
      {"stretched only upright", {1, 0, 0, 4, 0, 0}, 2, 7, 8},
      {"sheared along x keeps a horizontal line's height", {1, 0, 1, 1, 0, 0}, 4, 15, 4},
      {"zero width", {3, 0, 0, 3, 0, 0}, 0, 20, 1},
  };
  for (const Case& c : cases) {
    RasterCanvas canvas(80, 80);
    canvas.dc.SetGraphicsMode(GM_ADVANCED);
    canvas.dc.SetWorldTransform(&c.xform);
    LOGBRUSH brush{BS_SOLID, RGB(0, 0, 0), 0};
    CPen pen;
    pen.Attach(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, c.penWidth, &brush, 0, nullptr));
    // The zero-width case swaps the geometric pen for an ordinary one of width 0, which stays one
    // pixel wide under any transform. The first handle is deleted before the object takes a
    // second.
    if (c.penWidth == 0) pen.DeleteObject(), pen.CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    canvas.dc.SelectObject(&pen);
    canvas.dc.MoveTo(2, 8);
    canvas.dc.LineTo(12, 8);
    int rows = 0;
    // Each comparison adds 0 or 1, so rows counts the black pixels in the one column sampled.
    for (int y = 0; y < 80; ++y) rows += canvas.dc.GetPixel(c.column, y) == RGB(0, 0, 0);
    EXPECT_EQ(rows, c.thickness) << c.name;
    // Puts a stock pen back before the CPen goes out of scope, since a pen should not be deleted
    // while a DC still has it selected.
    canvas.dc.SelectStockObject(BLACK_PEN);
  }
}

TEST(WorldTransform, TextTurnsWithTheTransform) {
  auto draw = [](CDC& dc, const XFORM* xform) {
    dc.SetGraphicsMode(GM_ADVANCED);
    if (xform) dc.SetWorldTransform(xform);
    CFont font;
    // Smoothing is off so that glyph edges are either ink or background. InkBox counts any pixel
    // that is not white, and faint edge pixels would widen the boxes by differing amounts.
    font.CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(0, 0, "HHHHHH");
    dc.SelectObject(old);
  };
  RasterCanvas plain(100, 100), turned(100, 100);
  draw(plain.dc, nullptr);
  const XFORM quarter{0, 1, -1, 0, 60, 10};  // (x, y) to (60 - y, 10 + x)
  draw(turned.dc, &quarter);
  const RECT a = InkBox(plain, 100), b = InkBox(turned, 100);
  // These two checks stop the test if either canvas is blank, because the comparisons below would
  // mean nothing on InkBox's inside-out starting values.
  ASSERT_GT(a.right, a.left);
  ASSERT_GT(b.bottom, b.top);
  // The run reads downwards: its ink is the plain run's box turned, give
  // or take the pixel that glyph edges round to.
  EXPECT_NEAR(b.top, 10 + a.left, 1);
  EXPECT_NEAR(b.bottom, 10 + a.right, 1);
  // The turn maps x to 60 - y, so top and bottom swap roles: a plain bottom of 14 would put the
  // turned left edge near column 46.
  EXPECT_NEAR(b.left, 60 - a.bottom, 1);
  EXPECT_NEAR(b.right, 60 - a.top, 1);
}

namespace {

// Draws the same picture on whatever DC it gets, so a direct canvas and a metafile recorder
// receive identical calls. Brush, pen and font are put back at the end, but the mode, the
// transform and the transparent background stay changed.
void DrawTurnedPicture(CDC& dc) {
  dc.SetGraphicsMode(GM_ADVANCED);
  // The factors are the cosine and sine of thirty degrees, and the offsets put the origin at (48,
  // 4). Point (40, 0), for example, lands near (82.6, 24).
  const XFORM turn{0.866f, 0.5f, -0.5f, 0.866f, 48, 4};  // thirty degrees about (48, 4)
  dc.SetWorldTransform(&turn);
  CBrush green(RGB(0, 160, 0));
  CPen thin(PS_SOLID, 1, RGB(200, 0, 0));
  CBrush* oldBrush = dc.SelectObject(&green);
  CPen* oldPen = dc.SelectObject(&thin);
  dc.Rectangle(4, 4, 40, 24);
  dc.Ellipse(10, 30, 40, 50);
  LOGBRUSH blue{BS_SOLID, RGB(0, 0, 200), 0};
  CPen wide;
  wide.Attach(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 4, &blue, 0, nullptr));
  dc.SelectObject(&wide);
  dc.MoveTo(0, 60);
  dc.LineTo(40, 60);
  const XFORM shear{1, 0, 0.5f, 1, 0, 0};
  // Left multiplication shears the points before they are turned. The triangle's corner (0, 66)
  // first moves to (33, 66), and the text, starting at x = -20 and y = 82, moves right by 41 to x
  // = 21.
  dc.ModifyWorldTransform(&shear, MWT_LEFTMULTIPLY);
  dc.SelectStockObject(NULL_PEN);
  const POINT triangle[] = {{0, 66}, {30, 66}, {15, 80}};
  dc.Polygon(triangle, 3);
  CFont font;
  font.CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(-20, 82, "Turn");
  dc.SelectObject(oldFont);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

}  // namespace

TEST(WorldTransform, TurnedDrawingRecordedAndPlayedGivesTheSamePixels) {
  RasterCanvas direct(96, 96);
  DrawTurnedPicture(direct.dc);

  RasterCanvas reference(96, 96);
  // Metafile frames are measured in hundredths of a millimetre, so 2540 is one inch. At 96 dots to
  // the inch that is the 96-pixel target used for playback, so no scaling comes between the two
  // pictures.
  const RECT frame{0, 0, 2540, 2540};
  CDC recorder;
  ASSERT_TRUE(recorder.Attach(CreateEnhMetaFile(reference.dc, nullptr, &frame, nullptr)));
  DrawTurnedPicture(recorder);
  // Detach takes the handle out of the CDC first, because CloseEnhMetaFile ends that DC and the
  // wrapper must not delete it again.
  HENHMETAFILE mf = CloseEnhMetaFile(recorder.Detach());
  ASSERT_NE(mf, nullptr);

  RasterCanvas played(96, 96);
  const RECT target{0, 0, 96, 96};
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, mf, &target));
  const auto want = direct.Pixels();
  const auto got = played.Pixels();
  int differing = 0;
  // Builds a text picture of the canvas, one line per row, with an X where the two differ. It is
  // printed only if the comparison fails.
  std::string map;
  for (std::size_t i = 0; i < want.size(); ++i) {
    differing += want[i] != got[i];
    map += want[i] != got[i] ? 'X' : '.';
    if (i % 96 == 95) map += '\n';
  }
  int inked = 0;
  for (COLORREF p : want) inked += p != RGB(255, 255, 255);
  // Two blank canvases would match as well, so a fair amount of ink is required; the 36 by 20
  // rectangle alone accounts for about 720 pixels.
  EXPECT_GT(inked, 1500);
  EXPECT_EQ(differing, 0) << map;
  // Playback leaves the target as it found it.
  EXPECT_EQ(played.dc.GetGraphicsMode(), GM_COMPATIBLE);
  DeleteEnhMetaFile(mf);
}

TEST(WorldTransform, CallLogShowsTheTransformCallsThatTookEffect) {
  CDC dc;
  dc.Attach(CreateRecordingDC(100, 100, 96));
  const XFORM move{1, 0, 0, 1, 5, 6};
  dc.SetWorldTransform(&move);  // refused: still compatible
  dc.SetGraphicsMode(GM_ADVANCED);
  dc.SetWorldTransform(&move);
  dc.ModifyWorldTransform(&move, MWT_LEFTMULTIPLY);
  dc.ModifyWorldTransform(nullptr, MWT_IDENTITY);
  // The refused first call leaves no entry. Modes are logged as numbers, GM_ADVANCED and
  // MWT_LEFTMULTIPLY both being 2, and the identity call is logged without a matrix because it was
  // given none.
  EXPECT_EQ(GetRecordedCalls(dc.m_hDC), (std::vector<std::string>{
                                            "SetGraphicsMode(2)",
                                            "SetWorldTransform(1,0,0,1,5,6)",
                                            "ModifyWorldTransform(1,0,0,1,5,6,2)",
                                            "ModifyWorldTransform(identity)",
                                        }));
}
