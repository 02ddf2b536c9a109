// Tests of the flat export calls: point conversion and the expansion of
// fills, strokes and line ends for both writers.
#include <gtest/gtest.h>

#include "VectorTestSupport.h"
#include "export/vector/ExportFrontEnd.h"

namespace {

using vectortest::CheckCrossReference;
using vectortest::Lf;
using vectortest::Points;
using vectortest::ReadFile;
using vectortest::ScratchFolder;

// 254 page units are 72 points.
constexpr double U = 254.0 / 72.0;

// The fifth point repeats the first, so the outline ends where it began even though closed is left
// unset. The frame spans the same corners as the points.
CExportPath Square(double x, double y, double side) {
  CExportPath path;
  path.fill = 1;
  path.frameStart.x = x;
  path.frameStart.y = y;
  path.frameEnd.x = x + side;
  path.frameEnd.y = y + side;
  for (auto [px, py] : {std::pair{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}) {
    CExportPathPoint p;
    p.x = px;
    p.y = py;
    path.points.push_back(p);
  }
  // Each entry is the index where a subpath begins, and the last is the point count, so one
  // subpath of five points gives 0 and 5.
  path.subpathStarts = {0, 5};
  return path;
}

// Counts matches that do not overlap. The word must not be empty, since the search moves on by its
// length.
int Count(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

class PsFrontEnd : public ::testing::Test {
 protected:
  // The PostScript calls keep their state between calls instead of in an object, so it is reset
  // before each test and again after it. The file name set here serves each Page of a test, which
  // writes the same file anew.
  void SetUp() override {
    PsExportResetWriter();
    // Red rises and blue falls with the index, so a colour in the output tells which index was
    // used: 51 gives 51/255 = 0.2 red and 204/255 = 0.8 blue.
    for (int i = 0; i < 256; ++i) PsExportAddColor(i, 0, 255 - i);
    PsExportSetFileName(m_folder.File("out.eps").c_str());
    PsExportSetPageGeometry(0, 0, 100 * U, 100 * U);
  }
  void TearDown() override { PsExportResetWriter(); }

  // The page contents the body writes.
  std::string Page(const std::function<void()>& body) {
    EXPECT_EQ(PsExportBeginDocument(), 0);
    PsExportBeginPage();
    body();
    PsExportEndPage();
    EXPECT_EQ(PsExportEndDocument(), 0);
    const std::string text = Lf(ReadFile(m_folder.File("out.eps")));
    // The searched line is the last of the prologue before the page contents, and 19 is its length
    // with the line feed. The slice runs from there up to the end marker.
    const std::size_t start = text.find("/c { curveto } def\n") + 19;
    return text.substr(start, text.rfind("%%EOF") - start);
  }

  ScratchFolder m_folder;
};

TEST_F(PsFrontEnd, SolidFillUsesTheColourAndExchangesTheCallersIndexes) {
  CExportPath path = Square(0, 0, 10 * U);
  CExportPaintRecord paint;
  paint.pattern = 1;
  paint.patternColor = 3;
  paint.color = 51;
  const std::string text = Page([&] { PsExportFillPath(path, paint); });
  // The call swaps the two indexes in the caller's own record, so a record passed on again carries
  // them the other way round.
  EXPECT_EQ(paint.patternColor, 51);
  EXPECT_EQ(paint.color, 3);
  // Sizes lose the factor U and y changes sign: the corner at 10 * U, 10 * U is written as 10 -10.
  // The repeated first point still gets its lineto before closepath.
  EXPECT_EQ(text,
            "newpath\n0.1 setlinewidth\n0.2 0 0.8 setrgbcolor\n0 0 moveto \n10 0  lineto\n10 -10  lineto\n"
            "0 -10  lineto\n0 0  lineto\nclosepath\neofill\n");
}

TEST_F(PsFrontEnd, HatchedFillWithoutDictionariesClipsAndStrokesLines) {
  PsExportSetOptions(true, true, false);
  CExportPath path = Square(0, -50 * U, 20 * U);
  CExportPaintRecord paint;
  paint.pattern = 2;
  paint.patternColor = 0;
  paint.color = 255;
  const std::string text = Page([&] { PsExportFillPath(path, paint); });
  // Index 0 is pure blue and 255 pure red, so the base is painted in patternColor and the hatch
  // lines in color. The base comes before the clip, and the lines after it, so that they stay
  // inside the outline.
  const std::size_t base = text.find("0 0 1 setrgbcolor\n");
  const std::size_t clip = text.find("eoclip\n");
  const std::size_t lines = text.find("1 0 0 setrgbcolor\nclippath\nnewpath\n");
  ASSERT_NE(base, std::string::npos);
  ASSERT_NE(clip, std::string::npos);
  ASSERT_NE(lines, std::string::npos);
  EXPECT_LT(base, clip);
  EXPECT_LT(clip, lines);
  // The last 16 characters are these two operators. The clip has to be lifted once the lines are
  // stroked, or later drawing on the page would be cut to this square.
  EXPECT_EQ(text.substr(text.size() - 16), "stroke\ninitclip\n");
  // Frame corners are now points.
  EXPECT_DOUBLE_EQ(path.frameEnd.x, 20);
  // The square ran from y = -50 * U to -30 * U, so 30 shows that the conversion in the caller's
  // path also turns the sign of y.
  EXPECT_DOUBLE_EQ(path.frameEnd.y, 30);
}

TEST_F(PsFrontEnd, HatchesWithoutABitmapKeepTheBaseFillAndGradientsTakeTheirWay) {
  PsExportSetOptions(false, false, false);
  CExportPath path = Square(0, 0, 10 * U);
  CExportPaintRecord paint;
  paint.pattern = 45;
  EXPECT_EQ(Count(Page([&] { PsExportFillPath(path, paint); }), "eofill"), 1);
  paint.pattern = 38;
  // The fill call converts the caller's path in place, so a fresh square in page units is built
  // before each further fill.
  path = Square(0, 0, 10 * U);
  EXPECT_EQ(Count(Page([&] { PsExportFillPath(path, paint); }), "vexa_pattern_02d setpattern"), 1);
  paint.pattern = 52;
  path = Square(0, 0, 254);
  const std::string shading = Page([&] { PsExportFillPath(path, paint); });
  // A side of 254 units is 72 points, so the gradient axis stands at the middle, x = 36, and runs
  // from the frame's y of 0 to -72.
  EXPECT_NE(shading.find("/Coords [ 36 0 36 -72]"), std::string::npos) << shading;
  // With the second option on, pattern 52 is no longer written as a shading but as strokes inside
  // one clip, which is lifted at the end.
  PsExportSetOptions(false, true, false);
  path = Square(0, 0, 10 * U);
  const std::string bands = Page([&] { PsExportFillPath(path, paint); });
  EXPECT_EQ(Count(bands, "eoclip"), 1);
  EXPECT_EQ(Count(bands, "stroke\n"), 2);
  EXPECT_EQ(bands.substr(bands.size() - 9), "initclip\n");
}

TEST_F(PsFrontEnd, StrokesFollowTheLinePattern) {
  CExportPath path = Square(0, 0, 10 * U);
  path.fill = 0;
  path.closed = 1;
  CExportPaintRecord paint;
  // A weight of 10 page units is 10 * 72 / 254 = 2.83465 points, the line width expected below.
  paint.lineWeight = 10;
  // Line pattern 0 writes nothing and leaves the path unconverted, which is why the same square
  // can be stroked again below and still come out 10 points wide.
  EXPECT_EQ(Page([&] { PsExportStrokePath(path, paint); }), "");
  paint.linePattern = 1;
  // The first document emptied the palette: colour 0 is the default black.
  EXPECT_EQ(Page([&] { PsExportStrokePath(path, paint); }),
            "newpath\n2.83465 setlinewidth\n0 0 0 setrgbcolor\n[ ] 0 setdash\n0 0 moveto \n10 0  lineto\n"
            "10 -10  lineto\n0 -10  lineto\n0 0  lineto\nclosepath\nstroke\n");
}

TEST_F(PsFrontEnd, OffsetsArcsAndCurvesAreConverted) {
  CExportPath path;
  path.points = Points({{0, 0}, {10 * U, 0}, {0, 0}});
  // For an arc the point itself is the centre, x1 the radius, and y1 and x2 the start and end
  // angles in degrees. The radius is scaled but not shifted by dx and dy, and the angles are
  // written as they are.
  path.points[1].kind = CExportPathPoint::kArc;
  path.points[1].x1 = 2 * U;
  path.points[1].y1 = 0;
  path.points[1].x2 = 90;
  // For a curve x and y are the end point, and the other two pairs are its control points, which
  // move with the path's offset as well.
  path.points[2].kind = CExportPathPoint::kBezier;
  path.points[2].x = 4 * U;
  path.points[2].x1 = 1 * U;
  path.points[2].y1 = 1 * U;
  path.points[2].x2 = 2 * U;
  path.points[2].y2 = 2 * U;
  path.subpathStarts = {0, 3};
  // The offset is in page units and is added before y is turned: the first point 0, 0 becomes 1
  // -1, and the control point at 1 * U, 1 * U becomes 2 -2.
  path.dx = 1 * U;
  path.dy = 1 * U;
  CExportPaintRecord paint;
  paint.linePattern = 17;
  EXPECT_EQ(Page([&] { PsExportStrokePath(path, paint); }),
            "newpath\n0.1 setlinewidth\n0 0 1 setrgbcolor\n1 -1 moveto \n11 -1 2 0 90 arc\n"
            " 2 -2 3 -3 5 -1 curveto\nstroke\n");
}

TEST_F(PsFrontEnd, LineEndsPaintBodiesBarbsAndCircles) {
  const auto ends = [&](int code) {
    return Page([&] { PsExportLineEnd(Points({{0, 0}, {10 * U, 0}, {10 * U, 10 * U}, {0, 36 * U}, {0, 72 * U}}), code, 4, 1); });
  };
  const std::string filled = ends(0x21);
  EXPECT_EQ(Count(filled, "eofill"), 2);
  // The circle is centred halfway between the last two points, at y = (36 + 72) / 2 = 54. The
  // moveto goes to where the arc starts, because arc draws a line from the current point to its
  // start.
  EXPECT_NE(filled.find("17.64 -54 moveto \n0 -54 17.6389 0 359.9 arc\n"), std::string::npos) << filled;
  const std::string stroked = ends(0x42);
  // Code 0x42 paints the same body and circle as 0x21, but as outlines.
  EXPECT_EQ(Count(stroked, "stroke"), 2);
  EXPECT_EQ(Count(stroked, "eofill"), 0);
  const std::string barbs = ends(0x82);
  // The four barbs are separate lines of one path, so a single stroke paints them. The PDF writer
  // strokes each barb on its own.
  EXPECT_EQ(Count(barbs, "moveto"), 4);
  EXPECT_EQ(Count(barbs, "stroke"), 1);
  // One point is too few for a line end, and the call then writes nothing.
  EXPECT_EQ(Page([&] { PsExportLineEnd(Points({{0, 0}}), 0x21, 4, 1); }), "");
}

TEST_F(PsFrontEnd, TextFontsColoursAndPictures) {
  ExportFont font;
  font.faceName = "Arial";
  // The shift binds tighter than the or, so the key holds 2 in its top byte and 3 below it.
  // PsExportSelectFont takes the same two values as separate arguments.
  PsExportSetFont(3 | 2 << 24, font);
  const unsigned char pixels[] = {1, 2, 3};
  CExportImage image;
  image.x = 10 * U;
  image.y = 20 * U;
  image.width = 2 * U;
  image.height = 3 * U;
  // The record only points at the array, so the array must outlive the PsExportImage call. One
  // pixel of three bytes makes a row of three bytes.
  image.pixels = pixels;
  image.bytesPerRow = 3;
  image.pixelWidth = 1;
  image.pixelHeight = 1;
  const std::string text = Page([&] {
    PsExportSelectFont(3, 12, 2);
    // Index 1 has red 1/255 = 0.00392157 and blue 254/255 = 0.996078. The characters of the text
    // come out as octal escapes, H as 110 and i as 151.
    PsExportSetColor(1);
    PsExportText(10 * U, 20 * U, "Hi", 0, 0);
    PsExportImage(image);
  });
  EXPECT_NE(text.find("/pxsfnt_Arial_52__oblique_3 findfont 12 scalefont setfont\n"
                      "0.00392157 0 0.996078 setrgbcolor\ngsave\n 10 -20 moveto \n(\\110\\151) show \ngrestore\n"
                      "gsave\n     10 -20 translate\n     2 3 scale\n"),
            std::string::npos)
      << text;
  // Like a path, the caller's image record is converted to points in place.
  EXPECT_DOUBLE_EQ(image.x, 10);
}

class PdfFrontEnd : public ::testing::Test {
 protected:
  // Only one PDF writer can be open at a time, so one left by a test that stopped early would make
  // the next test's open return 2.
  void TearDown() override {
    if (PdfExportWriter() != nullptr) PdfExportClose();
  }
  void Open(int pages = 1) {
    ASSERT_EQ(PdfExportOpen(m_folder.File("out.pdf").c_str(), static_cast<short>(pages)), 1);
    // The origin lies at the foot of the page, so y is written as 100 minus its value in points: a
    // page y of 10 * U becomes 90.
    PdfExportSetOrigin(0, 100 * U);
    PdfExportSetPageSize(100 * U, 100 * U);
    for (int i = 0; i < 256; ++i) PdfExportAddColor(i, 0, 255 - i);
  }
  // The content of page 1 the body writes, and the file checked whole.
  std::string Page(const std::function<void()>& body) {
    // Despite its name this call comes before the first page. The tests add their colours,
    // patterns and shadings ahead of it.
    PdfExportFinish();
    PdfExportBeginPage();
    body();
    PdfExportEndPage();
    // The file is read only after the writer has closed it. That ends the writer, so a test can
    // use Page once for each Open.
    EXPECT_EQ(PdfExportClose(), 0);
    const std::string pdf = ReadFile(m_folder.File("out.pdf"));
    EXPECT_EQ(CheckCrossReference(pdf), "");
    const std::size_t end = pdf.rfind("endstream");
    // The search runs backwards from the start of the last endstream, so it cannot match the word
    // inside endstream itself, which begins three characters later. The 8 skips the keyword and
    // its line break.
    const std::size_t start = pdf.rfind("stream\r\n", end) + 8;
    return Lf(pdf.substr(start, end - start));
  }

  ScratchFolder m_folder;
};

TEST_F(PdfFrontEnd, OpenRefusesASecondWriterAndAFileThatCannotBeMade) {
  Open();
  CPdfWriter* first = PdfExportWriter();
  // A refused second open returns 2 and leaves the first writer in place, still able to close
  // normally.
  EXPECT_EQ(PdfExportOpen(m_folder.File("other.pdf").c_str(), 1), 2);
  EXPECT_EQ(PdfExportWriter(), first);
  EXPECT_EQ(PdfExportClose(), 0);
  EXPECT_EQ(PdfExportClose(), -1);
  // The folder does not exist, so the file cannot be made. The call returns -1 and leaves no
  // writer behind.
  EXPECT_EQ(PdfExportOpen(m_folder.File("no/such/x.pdf").c_str(), 1), -1);
  EXPECT_EQ(PdfExportWriter(), nullptr);
}

TEST_F(PdfFrontEnd, SubpathsSkipPointsNearTheirStart) {
  Open();
  CExportPath path;
  path.fill = 1;
  // The second and third points lie within half a point of the start on both axes and are dropped.
  // The last is written although it is only 0.3 and 0.1 away.
  path.points = Points({{10 * U, 10 * U}, {10.2 * U, 10.4 * U}, {9.6 * U, 10 * U}, {10.3 * U, 10.1 * U}});
  path.subpathStarts = {0, 4};
  CExportPaintRecord paint;
  paint.pattern = 1;
  paint.patternColor = 7;
  paint.color = 51;
  const std::string text = Page([&] { PdfExportFillPath(path, paint); });
  EXPECT_EQ(text, "/PXColor cs\n0.2 0 0.8 rg\n10 90 m\n10.3 89.9 l\nf*\n");
  EXPECT_EQ(paint.patternColor, 51);
}

TEST_F(PdfFrontEnd, HatchesAndGradientsUseTheirResources) {
  Open();
  PdfExportAddPattern(4);
  PdfExportAddPattern(45);  // no bitmap: base fill only
  // The gradient record below names the same pattern and colours, 50, 2 and 1, and is painted with
  // /PXSH0, the one shading added here.
  PdfExportAddShading(50, 2, 1);
  CExportPath path = Square(0, 0, 10 * U);
  CExportPaintRecord hatch;
  hatch.pattern = 4;
  hatch.color = 255;
  CExportPaintRecord plain = hatch;
  plain.pattern = 45;
  CExportPaintRecord gradient;
  gradient.pattern = 50;
  gradient.color = 2;
  gradient.patternColor = 1;
  const std::string text = Page([&] {
    // Unlike the PostScript calls, these leave the path in page units: the same square goes in
    // three times and the third still comes out 10 points wide.
    PdfExportFillPath(path, hatch);
    PdfExportFillPath(path, plain);
    PdfExportFillPath(path, gradient);
  });
  EXPECT_EQ(Count(text, "/PXPattern cs\n1 0 0 /PXP2 scn\n"), 1);
  // The hatch takes two fills, base and pattern, and the one without a bitmap takes one. The
  // gradient adds none, as it is painted by sh inside a clip.
  EXPECT_EQ(Count(text, "f*\n"), 3);
  // The matrix stretches the unit square over the frame, 10 by 10 with its lower left corner at 0,
  // 90. The enclosing q and Q keep both clip and matrix from reaching later drawing.
  EXPECT_NE(text.find("q\n/PXColor cs\n0 100 m\n10 100 l\n10 90 l\n0 90 l\n0 100 l\nW*\nn\n10 0 0 10 0 90 cm\n"
                      "/PXSH0 sh\nQ\n"),
            std::string::npos)
      << text;
}

TEST_F(PdfFrontEnd, StrokesAndLineEnds) {
  Open();
  CExportPath path = Square(0, 0, 10 * U);
  // A frame the view draws closed is marked so, and closed.
  path.closed = 1;
  CExportPaintRecord paint;
  paint.lineWeight = 10;
  // Page closes the file, so all three codes are drawn on one page and the counts below are sums
  // over them.
  const auto ends = [](int code) {
    PdfExportLineEnd(Points({{0, 0}, {10 * U, 0}, {10 * U, 10 * U}, {0, 36 * U}, {0, 72 * U}}), code, 4, 1);
  };
  const std::string text = Page([&] {
    PdfExportStrokePath(path, paint);  // line pattern 0: nothing
    paint.linePattern = 2;
    PdfExportStrokePath(path, paint);
    ends(0x21);
    ends(0x42);
    ends(0x82);
  });
  // The dash and gap are 8 and 3 times the line width here: 8 * 2.834646 = 22.677165 and 3 *
  // 2.834646 = 8.503937.
  EXPECT_NE(text.find("/PXColor cs\n[ 22.677165 8.503937] 0 d\n2 J\n2.8346 w\n0 0 1 RG\n0 100 m\n10 100 l\n"
                      "10 90 l\n0 90 l\n0 100 l\nh\nS\n"),
            std::string::npos)
      << text;
  // Finding the text at position 0 means the page starts with it, so the stroke with line pattern
  // 0 left no trace.
  EXPECT_EQ(text.rfind("/PXColor cs\n[ 22.677165", 0), 0u);
  // 0x21: body and circle filled; 0x42: both stroked; 0x82: four barbs.
  EXPECT_EQ(Count(text, "f*\n"), 2);
  EXPECT_EQ(Count(text, "S\n"), 1 + 2 + 4);
  // PDF has no arc operator, so the two circles are written as Bezier curves, two for each.
  EXPECT_EQ(Count(text, " c\n"), 4);
}

TEST_F(PdfFrontEnd, TextAndBackground) {
  Open();
  const std::string text = Page([&] {
    PdfExportFillBackground(255, 255, 255);
    // The 9 is the font size and the 4 a palette index: 4/255 and 251/255 are rounded to 0.016 and
    // 0.984. The space is written as the octal escape 040.
    PdfExportText(10 * U, 20 * U, "a b", 0, 0, 9, 4, 0);
  });
  EXPECT_EQ(text,
            "/PXColor cs\n1 1 1 rg\n0 0 m\n0 100 l\n100 100 l\n100 0 l\n0 0 l\nf*\n/PXColor cs\n0.016 0 0.984 RG\n"
            "0.016 0 0.984 rg\nBT\n0 Tc\n/PXFDEF 9 Tf\n10 80 Td\n0 Tr\n(a\\040b) Tj\nET\n");
}

}  // namespace
