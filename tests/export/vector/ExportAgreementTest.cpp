// What EPS and PDF files agree on, with the map view as the reference:
// gradient directions, dash lengths, which subpaths are closed, wide
// pictures, numbers without exponents and the preview of a document.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "VectorTestSupport.h"
#include "export/vector/CEpsPreview.h"
#include "export/vector/CPostScriptWriter.h"
#include "export/vector/ExportFrontEnd.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PpmPicture.h"

namespace {

using vectortest::Lf;
using vectortest::ReadFile;
using vectortest::ScratchFolder;

// Draws the same content through the EPS and the PDF export functions and checks that the results
// agree. WriteBoth sets up both exports with the same colours and a page of 100 points, runs one
// body for each and returns the two paths; the tests then search the files or render them with
// external tools. Coordinates are given in tenths of a millimetre, and U is the number of those in
// a point. Checks that need an external tool are left out when it is not installed.
constexpr double U = 254.0 / 72.0;
constexpr int kRed = 1;
constexpr int kBlue = 2;

// The fifth point repeats the first, so the outline returns to its start whether or not it is
// marked closed. Only the flag differs, which is what the test of closed subpaths relies on. The
// second entry of subpathStarts is the end of the point list.
CExportPath AgreementSquare(double side, bool closed) {
  CExportPath path;
  path.fill = 1;
  path.closed = closed ? 1 : 0;
  path.frameEnd.x = side;
  path.frameEnd.y = side;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {side, 0.0}, {side, side}, {0.0, side}, {0.0, 0.0}}) {
    CExportPathPoint p;
    p.x = x;
    p.y = y;
    path.points.push_back(p);
  }
  path.subpathStarts = {0, 5};
  return path;
}

// Writes the body into an EPS and a PDF file of a 100-point page.
struct AgreementFiles {
  std::string eps;
  std::string pdf;
};

// The PostScript functions share one writer, so it is reset before the export and again
// afterwards, and no colours or options carry over into the next call. The checks here do not stop
// the function: the bodies run and the paths are returned even if a step has failed.
AgreementFiles WriteBoth(const ScratchFolder& folder, const std::function<void()>& epsBody,
                         const std::function<void()>& pdfBody) {
  AgreementFiles files{folder.File("a.eps"), folder.File("a.pdf")};
  PsExportResetWriter();
  // Records refer to colours by index, in the order they were added. Filling all 256 entries puts
  // red at 1 and blue at 2, with black everywhere else.
  for (int i = 0; i < 256; ++i) PsExportAddColor(i == kRed ? 255 : 0, 0, i == kBlue ? 255 : 0);
  PsExportSelectEps();
  PsExportSetFileName(files.eps.c_str());
  PsExportSetPageGeometry(0, 100 * U, 100 * U, 100 * U);
  EXPECT_EQ(PsExportBeginDocument(), 0);
  PsExportBeginPage();
  epsBody();
  PsExportEndPage();
  EXPECT_EQ(PsExportEndDocument(), 0);
  PsExportResetWriter();

  EXPECT_EQ(PdfExportOpen(files.pdf.c_str(), 1), 1);
  PdfExportSetOrigin(0, 100 * U);
  PdfExportSetPageSize(100 * U, 100 * U);
  for (int i = 0; i < 256; ++i) PdfExportAddColor(i == kRed ? 255 : 0, 0, i == kBlue ? 255 : 0);
  // The PDF side has its shadings registered before the pages, so all four directions are set up
  // although a body may use just one. The EPS side takes the colours from the paint record alone.
  for (int type = 50; type <= 53; ++type) PdfExportAddShading(type, kRed, kBlue);
  // Comes before the first page and ends the setup. The file itself is completed by
  // PdfExportClose.
  PdfExportFinish();
  PdfExportBeginPage();
  pdfBody();
  PdfExportEndPage();
  EXPECT_EQ(PdfExportClose(), 0);
  return files;
}

// A rendered picture probed at fractions of its size.
struct Ppm : ppm::Picture {
  // Red minus blue at a fraction of the picture's width and height.
  int RedOverBlue(double fx, double fy) const {
    const ppm::Rgb pixel = At(static_cast<int>(fx * (width - 1)), static_cast<int>(fy * (height - 1)));
    return pixel.r - pixel.b;
  }
};

TEST(ExportAgreement, GradientsPutTheForegroundWhereTheViewDoes) {
  // Rendering is the whole point of this test, so without both tools it is skipped and not passed.
  if (!externaltools::HaveGhostscript() || !externaltools::Have("pdftoppm")) GTEST_SKIP() << "gs or pdftoppm missing";
  // The view fills code c from the foreground to the pattern colour with
  // direction c - 49: 50 foreground at the left, 51 at the right, 52 at
  // the top, 53 at the bottom. Probes near both ends along the axis.
  const struct {
    int type;
    double foreX, foreY, backX, backY;
  } cases[] = {{50, 0.1, 0.5, 0.9, 0.5}, {51, 0.9, 0.5, 0.1, 0.5}, {52, 0.5, 0.1, 0.5, 0.9}, {53, 0.5, 0.9, 0.5, 0.1}};
  // The bands option exists on the EPS side only. The PDF is written the same way in both rounds
  // and serves as the constant partner.
  for (const bool bands : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.type) + (bands ? " bands" : " shading"));
      // A new folder for each case, so a renderer that writes nothing cannot be hidden by a
      // picture from the case before.
      ScratchFolder folder;
      const auto paint = [&] {
        CExportPaintRecord record;
        record.pattern = c.type;
        record.color = kRed;
        record.patternColor = kBlue;
        return record;
      };
      const AgreementFiles files = WriteBoth(
          folder,
          [&] {
            PsExportSetOptions(false, bands, false);
            // The square covers the full page, so fractions of the picture are also fractions of
            // the gradient.
            CExportPath path = AgreementSquare(100 * U, false);
            CExportPaintRecord record = paint();
            PsExportFillPath(path, record);
          },
          [&] {
            CExportPath path = AgreementSquare(100 * U, false);
            CExportPaintRecord record = paint();
            PdfExportFillPath(path, record);
          });
      int status = 0;
      // Cropping to the bounding box and rendering at 72 dots per inch gives one pixel per point,
      // the same scale as the PDF picture below.
      externaltools::Run("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=ppmraw -sOutputFile='" +
                             folder.File("eps.ppm") + "' '" + files.eps + "' 2>&1",
                         &status);
      ASSERT_EQ(status, 0);
      externaltools::Run("pdftoppm -r 72 -singlefile '" + files.pdf + "' '" + folder.File("pdf") + "' 2>&1", &status);
      ASSERT_EQ(status, 0);
      for (const char* name : {"eps.ppm", "pdf.ppm"}) {
        Ppm picture;
        ASSERT_TRUE(picture.Read(folder.File(name))) << name;
        // A tenth of the way along, an even gradient has red near 230 and blue near 26, a
        // difference of about 204. The limit of 100 leaves room for stepped bands and rounding but
        // still fails for a reversed gradient.
        EXPECT_GT(picture.RedOverBlue(c.foreX, c.foreY), 100) << name;
        EXPECT_LT(picture.RedOverBlue(c.backX, c.backY), -100) << name;
      }
    }
  }
}

TEST(ExportAgreement, DashesAreInPointsInBothLanguages) {
  ScratchFolder folder;
  CExportPath path = AgreementSquare(50 * U, false);
  CExportPaintRecord paint;
  paint.linePattern = 2;
  paint.lineColor = kRed;
  const AgreementFiles files = WriteBoth(folder, [&] { PsExportStrokePath(path, paint); },
                                         [&] { PdfExportStrokePath(path, paint); });
  EXPECT_NE(ReadFile(files.eps).find("[ 22.677165 8.503937] 0 setdash"), std::string::npos);
  // The PDF page stream is compressed or not; the writer's own dash text is
  // what the EPS one must equal.
  const std::string pdf = ReadFile(files.pdf);
  // Compressed streams cannot be searched as text, so the PDF half is checked only when the file
  // contains no such filter. The numbers must match the EPS ones digit for digit; just the
  // operator differs, "d" in place of "setdash".
  if (pdf.find("/FlateDecode") == std::string::npos)
    EXPECT_NE(pdf.find("[ 22.677165 8.503937] 0 d"), std::string::npos);
}

TEST(ExportAgreement, OnlySubpathsMarkedClosedAreClosed) {
  for (const bool closed : {false, true}) {
    ScratchFolder folder;
    CExportPaintRecord paint;
    paint.linePattern = 1;
    paint.lineColor = kRed;
    const AgreementFiles files = WriteBoth(
        folder,
        [&] {
          CExportPath path = AgreementSquare(50 * U, closed);
          PsExportStrokePath(path, paint);
        },
        [&] {
          CExportPath path = AgreementSquare(50 * U, closed);
          PdfExportStrokePath(path, paint);
        });
    const std::string eps = Lf(ReadFile(files.eps));
    const std::size_t stroke = eps.find("stroke\n");
    ASSERT_NE(stroke, std::string::npos);
    // Looks back from the first stroke and accepts a closepath only if it comes after the latest
    // newpath. One that belongs to an earlier path does not count.
    EXPECT_EQ(eps.rfind("closepath\n", stroke) != std::string::npos && eps.rfind("closepath\n", stroke) >
                                                                              eps.rfind("newpath\n", stroke),
              closed);
    const std::string pdf = Lf(ReadFile(files.pdf));
    // In PDF "h" closes the subpath and "S" strokes it, so the two directly after each other mean
    // a closed outline.
    if (pdf.find("/FlateDecode") == std::string::npos) EXPECT_EQ(pdf.find("\nh\nS\n") != std::string::npos, closed);
  }
}

TEST(ExportAgreement, WidePicturesReadThroughShortStrings) {
  ScratchFolder folder;
  // A row takes 30000 * 3 = 90000 bytes, more than the 65535 that a PostScript string may hold.
  // The writer therefore has to read it in pieces and cannot use one string per row.
  const int width = 30000;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * 2 * 3, 0x80);
  const AgreementFiles files = WriteBoth(
      folder,
      [&] {
        CExportImage image;
        image.x = 0;
        image.y = 50 * U;
        image.width = 100 * U;
        image.height = 10 * U;
        image.pixels = pixels.data();
        image.pixelWidth = width;
        image.pixelHeight = 2;
        image.bytesPerRow = width * 3;
        PsExportImage(image);
      },
      [] {});
  const std::string eps = ReadFile(files.eps);
  EXPECT_NE(eps.find("65535 string readhexstring"), std::string::npos);
  if (externaltools::HaveGhostscript()) {
    int status = 0;
    // Runs the file without producing output. If the reading procedure took too little of the
    // picture data, the remaining hex digits would be executed as program text and raise an error.
    const std::string out = externaltools::Run(
        "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + files.eps + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  }
}

// PDF syntax has no exponent notation for numbers, although PostScript accepts it. The inputs are
// chosen to tempt a general number format into using one: 1e7 and 1e9 at the large end, 1e-9 and a
// line weight of 0 at the small end.
TEST(ExportAgreement, HugeAndTinyNumbersHaveNoExponent) {
  ScratchFolder folder;
  CExportPath path = AgreementSquare(50 * U, false);
  path.points[2].x = 1e7;
  CExportPaintRecord paint;
  paint.linePattern = 1;
  paint.lineWeight = 0;
  paint.pattern = 1;
  const AgreementFiles files = WriteBoth(
      folder,
      [&] {
        PsExportFillPath(path, paint);
        PsExportStrokePath(path, paint);
        PsExportText(1e-9, 1e9, "x", 1e-9, 0);
      },
      [&] {
        PdfExportFillPath(path, paint);
        PdfExportStrokePath(path, paint);
        PdfExportText(1e-9, 1e9, "x", 1e-9, 0, 1e-9, 1, 0);
      });
  for (const std::string& file : {files.eps, files.pdf}) {
    const std::string text = ReadFile(file);
    std::smatch found;
    // Matches a digit, an e of either case, an optional sign and another digit anywhere in the
    // file. The match is printed on failure to show the offending number.
    EXPECT_FALSE(std::regex_search(text, found, std::regex("[0-9][eE][-+]?[0-9]"))) << file << " " << found.str();
    // A tiny negative value that is rounded must lose its sign as well.
    EXPECT_EQ(text.find(" -0 "), std::string::npos) << file;
  }
  if (externaltools::HaveQpdf()) {
    int status = 0;
    const std::string out = externaltools::Run("qpdf --check '" + files.pdf + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
  }
}

TEST(ExportAgreement, ADocumentOfPagesWritesNoPreview) {
  ScratchFolder folder;
  const unsigned char bits[1] = {0xFF};
  CEpsPreview preview;
  preview.width = 8;
  preview.height = 1;
  preview.depth = 1;
  preview.lines = 1;
  preview.bits = bits;
  preview.bytesPerLine = 1;
  for (const bool eps : {true, false}) {
    // The preview is passed in both modes, so its absence from the second file is the writer's
    // decision. It belongs to EPS alone.
    CPostScriptWriter writer("pswrite", eps, &preview);
    writer.SetFileName(folder.File("p.ps").c_str());
    ASSERT_EQ(writer.BeginDocument(), 0);
    writer.BeginPage();
    writer.EndPage();
    ASSERT_EQ(writer.EndDocument(), 0);
    // Both rounds use the same file name, so the second also depends on the old content being
    // replaced and not appended to.
    EXPECT_EQ(ReadFile(folder.File("p.ps")).find("%%BeginPreview") != std::string::npos, eps);
  }
}

}  // namespace
