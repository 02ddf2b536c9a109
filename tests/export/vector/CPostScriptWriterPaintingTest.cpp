// Tests of the PostScript writer's painting operators.
#include <gtest/gtest.h>

#include <chrono>

#include "VectorTestSupport.h"
#include "export/vector/CPostScriptWriter.h"

namespace {

using vectortest::Capture;
using vectortest::ScratchFolder;

// Checks, operator by operator, the text that the writer emits for painting calls. Run hands the
// fixture's writer, its scratch folder and a body of calls to Capture, and the tests compare the
// returned string whole, by fragments or by operator counts. GoogleTest builds a new fixture for
// each test, so a font or bounding box set on the writer lasts through the later Run calls of one
// test but does not reach the next. Spaces and line ends in the expected strings are part of the
// check, so a change in the writer's formatting has to be made here too.
class PostScriptPainting : public ::testing::Test {
 protected:
  std::string Run(const std::function<void()>& body) { return Capture(m_writer, m_folder, body); }

  // Counts matches that do not overlap, resuming each search behind the last hit. It finds
  // substrings, not whole words, so a search for "moveto" also counts "rmoveto". The word must not
  // be empty, because the search advances by its length.
  static int Count(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
    return n;
  }

  // Leaves the colour model at its default, which the writer turns into setrgbcolor. Tests that
  // need another model set it on the returned copy.
  static ExportColor Rgb(int r, int g, int b) {
    ExportColor c;
    c.red = static_cast<short>(r);
    c.green = static_cast<short>(g);
    c.blue = static_cast<short>(b);
    return c;
  }

  // Declared before the writer and therefore destroyed after it.
  ScratchFolder m_folder;
  CPostScriptWriter m_writer{"pswrite", true, nullptr};
};

// Widths come in tenths of a millimetre and leave in points: 10 * 72 / 254 is 2.83465. By the same
// factor 0.21 would become about 0.06, so it is raised to 0.1 just like 0.01.
TEST_F(PostScriptPainting, LineWidthsHaveAFloorOfATenthPoint) {
  EXPECT_EQ(Run([&] {
              m_writer.SetLineWidth(0.01);
              m_writer.SetLineWidth(0.21);
              m_writer.SetLineWidth(10);
            }),
            "0.1 setlinewidth\n0.1 setlinewidth\n2.83465 setlinewidth\n");
}

// Coordinates are already in points here, so they are rounded but not scaled: 5.6789 becomes 5.68,
// and -0.005 becomes a plain 0 without a minus sign. Curves are not rounded to hundredths, as
// 1.111 shows.
TEST_F(PostScriptPainting, PathOperatorsRoundMovesAndLinesToHundredths) {
  EXPECT_EQ(Run([&] {
              m_writer.NewPath();
              m_writer.MoveTo(1.234, 5.6789);
              m_writer.LineTo(-0.005, 2);
              m_writer.CurveTo(1.111, 2, 3, 4, 5, 6);
              m_writer.ClosePath();
              m_writer.Paint(1);
              m_writer.Paint(2);
              m_writer.Paint(3);
              m_writer.Paint(4);
              m_writer.Arc(1, 2, 3, 0, 359.9);
            }),
            "newpath\n1.23 5.68 moveto \n0 2  lineto\n 1.111 2 3 4 5 6 curveto\nclosepath\neofill\nstroke\neoclip\n"
            "1 2 3 0 359.9 arc\n");
}

// A dash entry of 80 tenths of a millimetre gives 80 * 72 / 254 = 22.677165 points, and 30 gives
// 8.503937. Five calls leave three lines, so two of these styles write nothing and the earlier
// dash stays in force.
TEST_F(PostScriptPainting, LineStylesWriteTheirDashes) {
  EXPECT_EQ(Run([&] {
              m_writer.SetLineStyle(0);
              m_writer.SetLineStyle(1);
              m_writer.SetLineStyle(2);
              m_writer.SetLineStyle(17);
              m_writer.SetLineStyle(13);
            }),
            // The table's tenths of a millimetre in points, as in PDF.
            "[ ] 0 setdash\n[ 22.677165 8.503937] 0 setdash\n"
            "[ 14.173228 2.834646 1.417323 2.834646 1.417323 2.834646] 0 setdash\n");
}

// Channels are divided by 255, so 51 becomes 0.2. The grey model reads the red channel alone, the
// CMYK model takes nothing from red, green and blue, and an unknown model falls back to a fixed
// grey of 0.75. Fill and stroke colours use the same operators, since PostScript has one current
// colour for both.
TEST_F(PostScriptPainting, ColoursByModel) {
  ExportColor grey = Rgb(51, 0, 0);
  grey.model = 1;
  ExportColor cmyk = Rgb(1, 2, 3);
  cmyk.model = 3;
  ExportColor odd = Rgb(1, 2, 3);
  odd.model = 9;
  EXPECT_EQ(Run([&] {
              m_writer.SetFillColor(Rgb(255, 0, 51));
              m_writer.SetStrokeColor(grey);
              m_writer.SetFillColor(cmyk);
              m_writer.SetFillColor(odd);
            }),
            "1 0 0.2 setrgbcolor\n0.2 setgray\n0 0 0 0 setcmykcolor\n0.75 setgray\n");
}

// The leading "1 0 0" stays on the operand stack while the dictionary and the pattern are defined,
// until setpattern takes it. PaintType 2 requires this, as such a pattern carries no colour of its
// own. The second call repeats the whole definition, so the output does not rely on an earlier
// one.
TEST_F(PostScriptPainting, HatchPatternUsesTheInvertedRow) {
  const std::string text = Run([&] {
    m_writer.FillHatchPattern(4, Rgb(255, 0, 0));
    m_writer.FillHatchPattern(4, Rgb(255, 0, 0));
  });
  const std::string one =
      "1 0 0 /vexa_patdict\n<< /PatternType 1\n   /PaintType 2\n\t  /TilingType 1\n   /BBox [ 0 0 8 8]\n"
      "   /XStep 8\n   /YStep 8\n   /PaintProc\n     {\n      gsave\n 0 0 translate  8 8 scale\n 8 8 true [8 0 0 -8 0 8]\n"
      " { < 8040201008040201 > } imagemask\n     grestore } bind\n>> def \nvexa_patdict matrix makepattern\n"
      "/vexa_pattern_02d exch def\nvexa_pattern_02d setpattern\n";
  EXPECT_EQ(text, one + one);
}

TEST_F(PostScriptPainting, FillTypesWithoutABitmapWriteNoPattern) {
  // 38 has its row now; 39 to 49 and anything outside have none.
  EXPECT_NE(Run([&] { m_writer.FillHatchPattern(38, Rgb(0, 0, 0)); }).find("< 8000000008000000 >"), std::string::npos);
  // The result must be completely empty. Colour numbers written without the pattern that consumes
  // them would remain on the operand stack.
  for (int type : {1, 39, 45, 49, 50, -3}) EXPECT_EQ(Run([&] { m_writer.FillHatchPattern(type, Rgb(0, 0, 0)); }), "");
}

TEST_F(PostScriptPainting, HatchLinesDrawEachMotifFamily) {
  // A 32 x 24 point box well inside the page.
  CExportPathPoint c1, c2;
  // Corner 1 is the top left and corner 2 the bottom right, so y falls from the first to the
  // second. The counts below depend on these exact numbers.
  c1.x = 100;
  c1.y = 124;
  c2.x = 132;
  c2.y = 100;
  struct Case {
    int type;
    int moves, lines, relative, arcs;
  };
  // Each row gives the operator counts for one type. Type 12, for example, draws 5 x 4 = 20 cells
  // with one move and four relative lines each, hence 20 moves and 80 relative lines. A changed
  // step or loop limit shows up as a changed count.
  const Case cases[] = {
      {2, 2, 2, 0, 0},     // y = 108, 116
      {22, 5, 5, 0, 0},    // step 4
      {3, 3, 3, 0, 0},     // x = 108, 116, 124
      {4, 7, 7, 0, 0},     // x from 108 while < 132 + 32
      {5, 6, 6, 0, 0},     // x from 76 while < 124
      {6, 5, 5, 0, 0},     // both families of 2 and 3
      {7, 13, 13, 0, 0},
      {8, 52, 52, 0, 0},   // 13 rows of 9 cells: the toggle flips ten times a row, four dashes
      {9, 52, 52, 0, 0},
      {10, 26, 26, 0, 0},  // 13 rows of 5 cells, two dashes each
      {11, 104, 104, 0, 0},
      {38, 7, 7, 0, 0},    // 7 rows of 3 cells, one dash each
      {12, 20, 0, 80, 0},  // 5 x 4 cells
      {13, 8, 8, 0, 0},    // 2 courses, 6 joints
      {14, 40, 0, 160, 0},
      {15, 18, 18, 0, 0},  // columns of 4 and 3 alternating
      {16, 80, 0, 160, 0},
      {17, 20, 0, 120, 0},
      {18, 6, 0, 0, 6},
      {19, 20, 0, 0, 20},  // the toggle flips per row and at each column's end: 2 rings a column
      {20, 80, 0, 160, 0},
      {27, 2, 0, 8, 0},    // 2 x 2 cells of 20, every second one
      {29, 20, 0, 80, 0},
      {34, 20, 40, 0, 0},
      {35, 20, 40, 0, 0},
      {37, 40, 0, 140, 0},
      {44, 2, 2, 0, 0},    // no motif: the cross
  };
  for (const Case& c : cases) {
    const std::string text = Run([&] { m_writer.DrawHatchLines(c.type, c1, c2); });
    EXPECT_EQ(Count(text, "moveto"), c.moves) << c.type;
    // The leading space keeps "rlineto" out of this count, so absolute and relative lines are told
    // apart.
    EXPECT_EQ(Count(text, " lineto"), c.lines) << c.type;
    EXPECT_EQ(Count(text, "rlineto"), c.relative) << c.type;
    EXPECT_EQ(Count(text, " arc "), c.arcs) << c.type;
    // Finding the text at position 0 with rfind is a prefix test. Every type has to start from the
    // clip path and finish by resetting the clip, whatever it draws in between.
    EXPECT_EQ(text.rfind("clippath\nnewpath\n", 0), 0u) << c.type;
    // The 9 is the length of "initclip" and its newline.
    EXPECT_EQ(text.substr(text.size() - 9), "initclip\n") << c.type;
  }
}

TEST_F(PostScriptPainting, HugeBoxesStayBoundedByThePage) {
  m_writer.SetBoundingBox(0, 0, 595, 842);
  CExportPathPoint c1, c2;
  c1.x = -1e6;
  c1.y = 1e6;
  c2.x = 1e6;
  c2.y = -1e6;
  const auto start = std::chrono::steady_clock::now();
  for (int type : {2, 11, 16, 19, 27, 44}) {
    const std::string text = Run([&] { m_writer.DrawHatchLines(type, c1, c2); });
    // The limit is 4 * 1024 * 1024 characters for a single hatch.
    EXPECT_LT(text.size(), 4u << 20) << type;
  }
  const std::string bands = Run([&] { m_writer.DrawGradientBands(50, c1, c2, Rgb(0, 0, 0), Rgb(255, 255, 255)); });
  // A box 100 points wide gets 11 bands in BandsAgreeWithTheShading. At that spacing a page of 595
  // points stays well below 100.
  EXPECT_LT(Count(bands, "stroke"), 100);
  // Boxes so far away that adding a step changes nothing, on either side.
  for (double far : {1e300, -1e300}) {
    c1.x = far;
    c2.x = far * 2;
    c1.y = -far;
    c2.y = far;
    const std::string text = Run([&] {
      m_writer.DrawHatchLines(2, c1, c2);
      m_writer.DrawHatchLines(11, c1, c2);
      m_writer.DrawGradientBands(51, c1, c2, Rgb(0, 0, 0), Rgb(255, 255, 255));
      m_writer.MoveTo(far, far);
      // The fourth argument is the angle, so the turn gets an extreme value as well as the
      // position.
      m_writer.ShowText(far, far, "x", 1e300, 0);
    });
    // Older Microsoft C runtimes print infinity and indeterminate values with these marks, and
    // neither is a PostScript number.
    EXPECT_EQ(text.find("#INF"), std::string::npos);
    EXPECT_EQ(text.find("#IND"), std::string::npos);
  }
  // Reached only after all the calls above have returned, so it measures slow drawing in total and
  // not a single call.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(PostScriptPainting, GradientAxesRunFromTheSecondColour) {
  struct Case {
    int type;
    const char* coords;
  };
  // With corners (0, 30) and (40, 0) the axis runs through the middle of the box: y = 15 for the
  // horizontal types 50 and 51, x = 20 for the vertical 52 and 53. Within each pair the ends are
  // swapped. An unknown type such as 60 still writes a shading, but with an axis of zero length.
  const Case cases[] = {{50, "[ 0 15 40 15]"}, {51, "[ 40 15 0 15]"}, {52, "[ 20 30 20 0]"}, {53, "[ 20 0 20 30]"},
                        {60, "[ 0 0 0 0]"}};
  for (const Case& c : cases) {
    ExportGradient g;
    g.first = Rgb(255, 0, 0);
    g.second = Rgb(0, 0, 255);
    g.x1 = 0;
    g.y1 = 30;
    g.x2 = 40;
    g.y2 = 0;
    g.type = c.type;
    const std::string text = Run([&] { m_writer.FillGradientShading(g); });
    EXPECT_NE(text.find(std::string("/Coords ") + c.coords), std::string::npos) << c.type << text;
    // The second colour, blue, is the first sample and so belongs to the axis start. Together with
    // the coordinates this fixes the direction of the gradient.
    EXPECT_NE(text.find("              00 00 FF\n              FF 00 00\n"), std::string::npos);
  }
}

TEST_F(PostScriptPainting, BandsAgreeWithTheShading) {
  // Corners as the front end passes them: the top-left, then the
  // bottom-right, in points.
  CExportPathPoint c1, c2;
  c1.x = 0;
  c1.y = 100;
  c2.x = 100;
  c2.y = 0;
  const ExportColor second = Rgb(0, 0, 255), first = Rgb(255, 0, 0);
  struct Case {
    int type;
    const char* startBand;  // the first band written (lowest x or y)
    const char* endBand;    // the last one
  };
  // The shading puts the second colour at its axis start: 50 at corner 1's
  // x, 51 at corner 2's x, 52 at corner 1's y, 53 at corner 2's y.
  const Case cases[] = {{50, "0 0 1 setrgbcolor", "1 0 0 setrgbcolor"},
                        {51, "1 0 0 setrgbcolor", "0 0 1 setrgbcolor"},
                        {52, "1 0 0 setrgbcolor", "0 0 1 setrgbcolor"},
                        {53, "0 0 1 setrgbcolor", "1 0 0 setrgbcolor"}};
  for (const Case& c : cases) {
    // The second colour goes in before the first. Swapping the two would reverse all four cases.
    const std::string text = Run([&] { m_writer.DrawGradientBands(c.type, c1, c2, second, first); });
    EXPECT_EQ(Count(text, "stroke"), 11) << c.type;
    const std::size_t firstColour = text.find("setrgbcolor");
    const std::size_t lastColour = text.rfind("setrgbcolor");
    // Steps back from the operator to the beginning of its line and compares 17 characters, the
    // length of "0 0 1 setrgbcolor". If the colour is on the very first line, rfind returns npos,
    // and adding 1 wraps that to 0, the right start.
    EXPECT_EQ(text.compare(text.rfind('\n', firstColour) + 1, 17, c.startBand), 0) << c.type << text;
    EXPECT_EQ(text.compare(text.rfind('\n', lastColour) + 1, 17, c.endBand), 0) << c.type;
    // Types 50 and 51 step along x with upright strokes, 52 and 53 along y with level ones. In
    // both cases the first stroke lies on the low edge.
    EXPECT_NE(text.find(c.type <= 51 ? " 0 0 moveto \n0 100 lineto\n" : " 0 0 moveto \n100 0 lineto\n"),
              std::string::npos)
        << c.type;
  }
  // An empty extent draws one band; an unknown type none.
  CExportPathPoint same = c1;
  same.x = 0;
  EXPECT_EQ(Count(Run([&] { m_writer.DrawGradientBands(50, c1, same, second, first); }), "stroke"), 1);
  // Even without a band the clip is still reset.
  EXPECT_EQ(Run([&] { m_writer.DrawGradientBands(70, c1, c2, second, first); }), "initclip\n");
}

// Every character is written in octal, "(" as \050, so parentheses in the text cannot end the
// string. Text without an angle is placed directly; turned text moves the origin to its start
// first, so it rotates about that point. The flag 0x10 strokes the outlines with a line of a tenth
// of a millimetre, 0.283465 points. Empty text writes nothing, not even the gsave pair.
TEST_F(PostScriptPainting, TextIsOctalAndTurnedAboutItsStart) {
  EXPECT_EQ(Run([&] {
              m_writer.ShowText(10, 20, "A(", 0, 0);
              m_writer.ShowText(10.005, 20.123, "B", 90, 0);
              m_writer.ShowText(1, 2, "C", 0, 0x10);
              m_writer.ShowText(1, 2, "", 0, 0);
            }),
            "gsave\n 10 20 moveto \n(\\101\\050) show \ngrestore\n"
            "gsave\n10.01 20.12 translate\n90 rotate\n 0 0 moveto \n(\\102) show \ngrestore\n"
            "gsave\n 1 2 moveto \n(\\103)true charpath\n0.283465 setlinewidth\nstroke\ngrestore\n");
}

// The name must be the one under which the document defines the font, or findfont would not reach
// it. A key that was never set, here 99, selects Helvetica, and sizes pass through unscaled.
TEST_F(PostScriptPainting, SelectFontUsesTheDefinedName) {
  ExportFont font;
  font.postScriptName = "pxsfnt_Arial_52__plain_1";
  m_writer.SetFont(1, font);
  EXPECT_EQ(Run([&] {
              m_writer.SelectFont(1, 12.5);
              m_writer.SelectFont(99, 8);
            }),
            "/pxsfnt_Arial_52__plain_1 findfont 12.5 scalefont setfont\n/Helvetica findfont 8 scalefont setfont\n");
}

// Two pixels of three bytes make 6 bytes a row, so the last two of the 8 stored bytes are padding
// and are not written. The negative width goes into scale unchanged and mirrors the picture there.
TEST_F(PostScriptPainting, PicturesAreHexRowsTurnedAndMirrored) {
  const unsigned char pixels[] = {0xFF, 0x00, 0x10, 0x01, 0x02, 0x03, 0, 0,  // row 0, padded
                                  0xAA, 0xBB, 0xCC, 0x00, 0x00, 0x00, 0, 0};
  CExportImage image;
  image.x = 10;
  image.y = 20;
  image.width = -30;
  image.height = 40;
  image.pixels = pixels;
  image.bytesPerRow = 8;
  image.pixelWidth = 2;
  image.pixelHeight = 2;
  EXPECT_EQ(Run([&] { m_writer.DrawImage(image); }),
            "gsave\n     10 20 translate\n     -30 40 scale\n     2 2 8 [ 2 0 0 -2 0 2 ]\n    {  currentfile\n"
            "       6 string readhexstring pop\n    }\n    false 3\n    colorimage\n    FF0010010203\n"
            "    AABBCC000000\ngrestore\n");
  // The angle is in radians and is written in degrees. The rotation comes after translate and
  // before scale, so the picture turns about its own origin and the unequal scaling does not skew
  // it.
  image.angle = 3.14159265358979 / 2;
  EXPECT_NE(Run([&] { m_writer.DrawImage(image); }).find("     10 20 translate\n     90 rotate\n     -30 40 scale\n"),
            std::string::npos);
  // A row needs 6 bytes. With a stride of 5 the last row would be read beyond its data, so nothing
  // is drawn.
  image.bytesPerRow = 5;  // shorter than a row
  EXPECT_EQ(Run([&] { m_writer.DrawImage(image); }), "");
}

}  // namespace
