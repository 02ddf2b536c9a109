// EPS and PDF files written through the flat export calls alone, checked by
// Ghostscript, qpdf and poppler when they are installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "VectorTestSupport.h"
#include "export/vector/ExportFrontEnd.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PpmPicture.h"

namespace {

using externaltools::Quote;
using vectortest::CheckCrossReference;
using vectortest::Points;
using vectortest::ReadFile;
using vectortest::ScratchFolder;

// A 200 x 150 mm page; map coordinates in tenths of a millimetre.
constexpr double kWidth = 2000, kHeight = 1500;
// These are palette indexes, so they follow the order in which AddPalette adds its first five
// colours. Reordering either side changes what both writers draw.
constexpr int kWhite = 0, kRed = 1, kBlue = 2, kBlack = 3, kGreen = 4;

using ppm::Rgb;

// A picture in the viewer's pixels (72 a inch), probed in map units.
struct Raster : ppm::Picture {
  // A map unit is a tenth of a millimetre, 254 to the inch, so map x 1540 becomes 1540 * 72 / 254
  // = 436.5 and the cast takes pixel 436. Map y grows downward, as picture rows do, so no flip is
  // needed.
  Rgb At(double mapX, double mapY) const {
    return ppm::Picture::At(static_cast<int>(mapX * 72 / 254), static_cast<int>(mapY * 72 / 254));
  }
};

// A failed read yields a default Raster instead of an error; ExpectScene checks the width before
// it probes.
Raster ReadPpm(const std::string& path) {
  Raster raster;
  if (!raster.Read(path)) return {};
  return raster;
}

// A field of pdfinfo's output, without the padding.
std::string InfoField(const std::string& info, const std::string& name) {
  // The first line that begins with the name wins, and a missing field gives an empty string,
  // which then fails the caller's comparison with the whole output printed.
  std::istringstream lines(info);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(name, 0) != 0) continue;
    // The search starts just past the name, so "Pages:" followed by padding and 2 gives "2". A
    // field holding nothing but spaces gives an empty string.
    const std::size_t start = line.find_first_not_of(' ', name.size());
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
}

::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 40) {
  // Each channel is judged alone, with the limit included: at tolerance 40 a red of 215 still
  // matches 255, while 214 does not.
  if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << actual.r << "," << actual.g << "," << actual.b << " expected "
                                       << expected.r << "," << expected.g << "," << expected.b;
}

// Builds a closed, filled rectangle and records its two opposite corners as the frame, next to the
// outline itself.
CExportPath Box(double x0, double y0, double x1, double y1) {
  CExportPath path;
  path.fill = 1;
  path.closed = 1;
  path.frameStart.x = x0;
  path.frameStart.y = y0;
  path.frameEnd.x = x1;
  path.frameEnd.y = y1;
  // The first corner is repeated as a fifth point, so the outline ends where it began.
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}) {
    CExportPathPoint p;
    p.x = x;
    p.y = y;
    path.points.push_back(p);
  }
  // Holds the start index of the subpath and then the total point count as an end mark. Adding a
  // point means raising the 5; the two-point line in DrawShapes uses {0, 2} in the same way.
  path.subpathStarts = {0, 5};
  return path;
}

// A glyph that fills its em box's middle, outlined with a quadratic corner.
ExportGlyph BlockGlyph(int code) {
  ExportGlyph glyph;
  glyph.code = code;
  glyph.advance = 800;
  glyph.points = {{128, 100, 0}, {129, 700, 0}, {131, 700, 700}, {129, 100, 700}};
  glyph.contourStarts = {0, 4};
  return glyph;
}

// Four RGB pixels in two rows of six bytes without padding. The size is repeated in WriteEps as
// bytesPerRow and in WritePdf as 12 bytes, and ExpectScene probes the first three pixels by
// colour.
const unsigned char kPicture[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// One line of text with the font number that draws it. Both writers register a font under key and
// later select it by the same number.
struct Texts {
  int key;
  int codePage;
  const char* text;
};
// The strings are single-byte text in the code page beside them, not UTF-8. The PDF test looks for
// the same letters as UTF-8 in pdftotext's output, so a change here needs a matching change there.
const Texts kTexts[] = {{0, 1252, "Hello"}, {1, 1251, "\xCF\xF0\xE8"}, {2, 1253, "\xC1\xE2"}};

// The scene both languages draw: hatches 2 to 38, a solid box, the four
// gradients, a dashed line, line ends, text and a picture.
template <typename Fill, typename Stroke, typename LineEnd>
void DrawShapes(Fill fill, Stroke stroke, LineEnd lineEnd) {
  // Boxes are 40 wide at a pitch of 50: type 2 spans x 50 to 90 and type 38 spans 1850 to 1890,
  // still inside the 2000 wide page. No probe reads them; they test that the interpreters accept
  // the hatches.
  for (int type = 2; type <= 38; ++type) {
    CExportPath path = Box(50 + (type - 2) * 50, 50, 90 + (type - 2) * 50, 150);
    CExportPaintRecord paint;
    paint.pattern = type;
    paint.patternColor = kWhite;
    paint.color = kBlack;
    fill(path, paint);
  }
  CExportPath solid = Box(50, 200, 250, 400);
  CExportPaintRecord red;
  red.pattern = 1;
  red.patternColor = kBlack;
  red.color = kRed;
  fill(solid, red);
  // The boxes start at x 300, 550, 800 and 1050. The EPS test repeats this formula to place its
  // gradient probes, so the two must move together.
  for (int type = 50; type <= 53; ++type) {
    const double x = 300 + (type - 50) * 250;
    CExportPath path = Box(x, 200, x + 200, 400);
    CExportPaintRecord paint;
    paint.pattern = type;
    // WritePdf registers its shadings with the same pair, blue first and red second. A different
    // pair here would no longer match a registered shading.
    paint.patternColor = kRed;
    paint.color = kBlue;
    fill(path, paint);
  }
  CExportPath line;
  line.points = Points({{50, 450}, {1900, 450}});
  line.subpathStarts = {0, 2};
  CExportPaintRecord dashed;
  dashed.linePattern = 2;
  dashed.lineWeight = 5;
  dashed.lineColor = kBlack;
  stroke(line, dashed);
  // The four calls pass lists of 3, 4, 6 and 6 points with differing codes. Nothing probes the
  // result, so a mistake shows up only if an outside tool complains.
  lineEnd(Points({{100, 500}, {200, 550}, {100, 600}}), 0x01, kGreen, 3);
  lineEnd(Points({{300, 550}, {400, 500}, {300, 500}, {400, 600}}), 0x82, kBlack, 3);
  lineEnd(Points({{500, 550}, {560, 500}, {560, 600}, {500, 550}, {600, 500}, {700, 600}}), 0x21, kGreen, 3);
  lineEnd(Points({{800, 550}, {860, 500}, {860, 600}, {800, 550}, {900, 500}, {1000, 600}}), 0x42, kBlack, 3);
}

// Taking the add function as a parameter gives both writers the same 256 entries: the five named
// colours, then greys from 5 to 255.
void AddPalette(void (*add)(int, int, int)) {
  add(255, 255, 255);
  add(255, 0, 0);
  add(0, 0, 255);
  add(0, 0, 0);
  add(0, 160, 0);
  for (int i = 5; i < 256; ++i) add(i, i, i);
}

// Writes an EPS through the PostScript calls.
bool WriteEps(const std::string& path, bool hatchLines, bool gradientBands, bool type3Fonts) {
  // The calls take no handle and the EPS test runs this function three times in one process, so
  // each run starts by resetting the writer.
  PsExportResetWriter();
  for (const Texts& t : kTexts) {
    ExportFont font;
    font.faceName = t.key == 0 ? "Helvetica" : "Times";
    font.baseFontName = t.key == 0 ? "Helvetica" : "Times-Roman";
    font.codePage = t.codePage;
    font.bboxLeft = 0;
    font.bboxBottom = -200;
    font.bboxRight = 1000;
    font.bboxTop = 900;
    font.bboxWidth = 1000;
    PsExportSetFont(t.key, font);
    // Each byte of the text gets a glyph under its own code. The cast keeps 0xCF at 207 where char
    // is signed, and a repeated letter, such as the l in Hello, is simply added again.
    if (type3Fonts)
      for (const char* c = t.text; *c != '\0'; ++c) PsExportAddGlyph(t.key, BlockGlyph(static_cast<unsigned char>(*c)));
  }
  AddPalette(PsExportAddColor);
  PsExportSelectEps();
  PsExportSetOptions(hatchLines, gradientBands, type3Fonts);
  PsExportSetFileName(path.c_str());
  PsExportSetScale(1);
  PsExportSetPageGeometry(0, kHeight, kWidth, kHeight);
  // Fonts, palette, options, file name and geometry are all set before this call. Zero means
  // success here, unlike PdfExportOpen, which returns 1.
  if (PsExportBeginDocument() != 0) return false;
  PsExportBeginPage();
  DrawShapes(PsExportFillPath, PsExportStrokePath, PsExportLineEnd);
  for (std::size_t i = 0; i < std::size(kTexts); ++i) {
    PsExportSelectFont(kTexts[i].key, 24, 0);
    PsExportSetColor(kBlack);
    // The lines start at y 800, 950 and 1100. The Type 3 probe at (110, 780) lies 10 right of and
    // 20 above the first start, inside the first block glyph.
    PsExportText(100, 800 + 150 * i, kTexts[i].text, 0, 0);
  }
  CExportImage image;
  image.x = 1500;
  image.y = 1200;  // the lower-left corner in map coordinates
  image.width = 200;
  image.height = 200;
  image.pixels = kPicture;
  image.bytesPerRow = 6;
  image.pixelWidth = 2;
  image.pixelHeight = 2;
  PsExportImage(image);
  PsExportEndPage();
  return PsExportEndDocument() == 0;
}

bool WritePdf(const std::string& path, const std::string& fontFile) {
  // Success is 1 for this call but 0 for PdfExportClose, hence the two different comparisons in
  // this function.
  if (PdfExportOpen(path.c_str(), 2) != 1) return false;
  PdfExportSetOrigin(0, kHeight);
  PdfExportSetPageSize(kWidth, kHeight);
  PdfExportSetScale(1);
  for (const Texts& t : kTexts) {
    PdfExportAddEncoding(t.codePage);
    PdfFontRecord font;
    font.key = t.key;
    // The PDF test searches pdffonts' output for the first of these names, so renaming it here
    // breaks that check.
    std::strcpy(font.faceName, t.key == 0 ? "LiberationSans" : "DejaVuSans");
    font.codePage = t.codePage;
    font.flags = 0x40022;
    for (int& w : font.widths) w = 600;
    font.ascent = 900;
    font.descent = -200;
    font.capHeight = 700;
    font.fontBBox[1] = -200;
    font.fontBBox[2] = 1000;
    font.fontBBox[3] = 900;
    font.stemV = 80;
    // Only the first font is embedded, and only if the test found a font file. The file is
    // registered under the same face name before the font record is added.
    if (t.key == 0 && !fontFile.empty()) {
      const std::string data = ReadFile(fontFile);
      PdfExportAddFontFile(std::vector<unsigned char>(data.begin(), data.end()), font.faceName, 0);
    }
    PdfExportAddFont(font);
  }
  AddPalette(PdfExportAddColor);
  PdfExportSetInfo("Interop (test)", "Subject", "Author", "Plexar ver 1.x");
  // Patterns and shadings are registered before the pages are drawn, so these two ranges must
  // cover the types DrawShapes uses.
  for (int type = 2; type <= 38; ++type) PdfExportAddPattern(type);
  for (int type = 50; type <= 53; ++type) PdfExportAddShading(type, kBlue, kRed);
  // The 42 is the number PdfExportDrawImage uses below to place this picture.
  PdfExportAddImage(std::vector<unsigned char>(kPicture, kPicture + 12), 2, 2, 42, 0);
  // The two annotation rectangles coincide with the solid box and the first gradient box of
  // DrawShapes.
  PdfExportAddAnnotation(50, 200, 250, 400, 1, nullptr);
  PdfExportAddAnnotation(300, 200, 500, 400, -3, "http://example.org/");
  PdfExportSetPageInfo(0, "Shapes", 0, 2);
  PdfExportSetPageInfo(1, "Second", 2, 2);
  // Comes after the last registration and before the first page, not at the end of the document;
  // PdfExportClose does the closing.
  PdfExportFinish();
  PdfExportBeginPage();
  PdfExportFillBackground(255, 255, 255);
  DrawShapes(PdfExportFillPath, PdfExportStrokePath, PdfExportLineEnd);
  for (std::size_t i = 0; i < std::size(kTexts); ++i)
    PdfExportText(100, 800 + 150 * i, kTexts[i].text, 0, kTexts[i].key, 24, kBlack, 0);
  PdfExportDrawImage(42, 1500, 1200, 200, 200, 0);
  PdfExportEndPage();
  PdfExportBeginPage();
  PdfExportText(100, 100, "Page two", 0, 0, 18, kBlack, 0);
  PdfExportEndPage();
  return PdfExportClose() == 0;
}

// The probes both languages must show.
void ExpectScene(const Raster& raster, const std::string& what) {
  // A fatal assertion in a helper leaves the helper alone, so the calling test carries on. A full
  // page is about 567 pixels wide, and a raster that could not be read stops here, before any
  // probe.
  ASSERT_GT(raster.width, 500) << what;
  EXPECT_TRUE(Near(raster.At(150, 300), {255, 0, 0})) << what << " solid box";
  // The picture covers x 1500 to 1700 and y 1000 to 1200, so each source pixel is 100 units wide.
  // The probes stay 40 units inside the outer edges, clear of the seams at x 1600 and y 1100.
  EXPECT_TRUE(Near(raster.At(1540, 1040), {255, 0, 0})) << what << " picture, top left";
  EXPECT_TRUE(Near(raster.At(1660, 1040), {0, 255, 0})) << what << " picture, top right";
  EXPECT_TRUE(Near(raster.At(1540, 1160), {0, 0, 255})) << what << " picture, bottom left";
  EXPECT_TRUE(Near(raster.At(1900, 1400), {255, 255, 255})) << what << " background";
}

TEST(VectorExportInterop, EpsRunsCleanInGhostscriptAndShowsTheScene) {
  if (!externaltools::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  ScratchFolder folder;
  struct Variant {
    bool hatchLines, gradientBands, type3;
  };
  // The order matters: the code after the loop compares rasters[0] with rasters[1] for the
  // gradients and reads rasters[2] for the Type 3 glyph.
  const Variant variants[] = {{false, false, false}, {true, true, false}, {false, false, true}};
  std::vector<Raster> rasters;
  for (const Variant& v : variants) {
    const std::string eps = folder.File("scene.eps");
    ASSERT_TRUE(WriteEps(eps, v.hatchLines, v.gradientBands, v.type3));
    int status = 0;
    // The bbox device reports on standard error, so the redirection is what brings the box into
    // the string.
    const std::string bbox = externaltools::Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + Quote(eps) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << bbox;
    EXPECT_EQ(bbox.find("Error"), std::string::npos) << bbox;
    int l = 0, b = 0, r = 0, t = 0;
    const std::size_t at = bbox.find("%%BoundingBox:");
    ASSERT_NE(at, std::string::npos) << bbox;
    // In a scanf format %% matches one percent sign, so four of them match the two in the text.
    ASSERT_EQ(std::sscanf(bbox.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &l, &b, &r, &t), 4);
    EXPECT_GE(l, 0);
    EXPECT_GE(b, 0);
    // The page is 2000 * 72 / 254 = 566.9 by 1500 * 72 / 254 = 425.2 points, rounded up to 567 by
    // 426.
    EXPECT_LE(r, 567);
    EXPECT_LE(t, 426);
    // Each variant overwrites the same two files, so the raster must be read before the next
    // round. At 72 dots an inch one pixel is one point, which is the scale Raster::At assumes.
    const std::string ppm = folder.File("scene.ppm");
    const std::string render = externaltools::Run("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 -sOutputFile=" +
                                       Quote(ppm) + " " + Quote(eps) + " 2>&1",
                                   &status);
    EXPECT_EQ(status, 0) << render;
    rasters.push_back(ReadPpm(ppm));
    ExpectScene(rasters.back(), "EPS");
  }
  // Shading patterns and bands agree on every gradient's ends.
  for (int type = 50; type <= 53; ++type) {
    // Probes sit 15 units inside each edge, so type 50 is read at x 315 and 485 and at y 215 and
    // 385. The tolerance of 60 leaves room for bands to differ from a smooth shading.
    const double x = 300 + (type - 50) * 250;
    for (auto [px, py] : {std::pair{x + 15, 300.0}, {x + 185, 300.0}, {x + 100, 215.0}, {x + 100, 385.0}})
      EXPECT_TRUE(Near(rasters[0].At(px, py), rasters[1].At(px, py), 60)) << type << " at " << px << "," << py;
  }
  // A Type 3 glyph fills its box; re-encoded text draws too.
  EXPECT_TRUE(Near(rasters[2].At(110, 780), {0, 0, 0}, 60)) << "Type 3 glyph";
}

// Either tool is enough to run the test. The cross-reference check needs neither, and the poppler
// part is left out when poppler is absent.
TEST(VectorExportInterop, PdfPassesQpdfAndPopplerShowsTheScene) {
  if (!externaltools::HaveQpdf() && !externaltools::HavePoppler()) GTEST_SKIP() << "qpdf and poppler are missing";
  ScratchFolder folder;
  const std::string font = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  const bool haveFont = std::ifstream(font).good();
  const std::string pdf = folder.File("scene.pdf");
  ASSERT_TRUE(WritePdf(pdf, haveFont ? font : std::string()));
  EXPECT_EQ(CheckCrossReference(ReadFile(pdf)), "");
  int status = 0;
  if (externaltools::HaveQpdf()) {
    const std::string check = externaltools::Run("qpdf --check " + Quote(pdf) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
  }
  if (!externaltools::HavePoppler()) return;
  const std::string info = externaltools::Run("pdfinfo " + Quote(pdf) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << info;
  EXPECT_EQ(InfoField(info, "Pages:"), "2") << info;
  EXPECT_EQ(InfoField(info, "Page size:"), "567 x 426 pts") << info;
  // The parentheses are deliberate input: they delimit literal strings in PDF, so the title must
  // survive being written and read back.
  EXPECT_EQ(InfoField(info, "Title:"), "Interop (test)") << info;
  const std::string text = externaltools::Run("pdftotext " + Quote(pdf) + " - 2>&1", &status);
  EXPECT_NE(text.find("Hello"), std::string::npos) << text;
  EXPECT_NE(text.find("\xD0\x9F\xD1\x80\xD0\xB8"), std::string::npos) << text;  // Cyrillic, as UTF-8
  EXPECT_NE(text.find("\xCE\x91\xCE\xB2"), std::string::npos) << text;          // Greek
  EXPECT_NE(text.find("Page two"), std::string::npos) << text;
  // The trailing space in the name makes the row start with exactly that name, so a longer name or
  // one with a subset prefix does not count.
  if (haveFont) {
    const std::string fonts = externaltools::Run("pdffonts " + Quote(pdf) + " 2>&1", &status);
    std::istringstream lines(fonts);
    std::string line;
    bool embedded = false;
    while (std::getline(lines, line))
      if (line.rfind("LiberationSans ", 0) == 0 && line.find("TrueType") != std::string::npos &&
          line.find(" yes ") != std::string::npos)
        embedded = true;
    EXPECT_TRUE(embedded) << fonts;
  }
  const std::string prefix = folder.File("page");
  externaltools::Run("pdftoppm -r 72 -f 1 -l 1 " + Quote(pdf) + " " + Quote(prefix) + " 2>&1", &status);
  EXPECT_EQ(status, 0);
  // pdftoppm appends the page number to the prefix; in a document of two pages it is a single
  // digit.
  const Raster raster = ReadPpm(prefix + "-1.ppm");
  ExpectScene(raster, "PDF");
  // Type 50 runs from the first colour at the left to the second.
  EXPECT_TRUE(Near(raster.At(310, 300), {0, 0, 255}, 60));
  EXPECT_TRUE(Near(raster.At(490, 300), {255, 0, 0}, 60));
}

}  // namespace
