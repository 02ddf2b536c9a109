// Printer DCs: page geometry, print jobs to PDF checked with poppler's
// tools, aborted jobs, and the DEVMODE and DEVNAMES blocks.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Printer.h"
#include "tests/support/ExternalTools.h"

namespace fs = std::filesystem;

namespace {

// Prints through printer DCs and checks the outcome from several sides: the DC's capabilities, the
// files left in a folder made for the test, and what poppler's tools read back from the PDF.
// PrintPages and RenderPage take settings from PdfMode and follow one order of calls: StartDoc,
// StartPage, drawing, EndPage, EndDoc. RenderPage goes on to rasterize the finished page at 60
// dpi, and tests probe its pixels through At and Near. The DEVMODE and DEVNAMES tests work on
// global memory blocks that they free themselves. Tests that need a poppler tool skip when it is
// not installed.
std::string InfoField(const std::string& info, const std::string& field) {
  // The first place where the name and its colon appear together counts, and a missing field gives
  // an empty string.
  const auto at = info.find(field + ":");
  if (at == std::string::npos) return {};
  // The + 1 steps over the colon, and the search skips the padding. In "Pages:   2" it starts at 6
  // and finds the value at 9.
  const auto start = info.find_first_not_of(' ', at + field.size() + 1);
  // The count runs up to the line break. On a last line without one, npos - start is still larger
  // than what remains, so substr stops at the end of the text.
  return info.substr(start, info.find('\n', start) - start);
}

// Gives a test an empty directory and removes it in the destructor, which also runs when a failed
// ASSERT leaves the test body early. It must be built inside a running test, because gtest has no
// current test info outside one.
class Folder {
 public:
  Folder() {
    path = fs::path(testing::TempDir()) /
           ("printer-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Leftovers of an interrupted run go first: some tests count the files in the folder or expect
    // none at all.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path path;
};

// Settings shared by the PDF tests. A quality of 600 makes a device unit 1/600 inch, which the
// coordinates and expected pixels below rely on.
DEVMODE PdfMode(SHORT paper, SHORT orientation) {
  DEVMODE dm{};
  dm.dmSize = sizeof(DEVMODE);
  // The flags name the members that hold a setting, so a caller that fills in another member has
  // to add its flag as well.
  dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY;
  dm.dmPaperSize = paper;
  dm.dmOrientation = orientation;
  dm.dmPrintQuality = 600;
  return dm;
}

// A PDF printer DC that prints the given pages, each with a black square
// 1 inch in from the printable corner and one line of text.
bool PrintPages(const DEVMODE& dm, const std::string& file, int pages) {
  HDC dc = CreateDC(kPdfPrinterDriver, kPdfPrinterName, nullptr, &dm);
  if (!dc) return false;
  CDC cdc;
  // No DeleteDC follows in this function: the DC is left to the CDC that it is attached to.
  cdc.Attach(dc);
  // The document name comes back as the PDF's title, which TwoPagesPrintToPdfWithTheirPageSize
  // looks for.
  DOCINFO info{sizeof(DOCINFO), "Two pages", file.c_str(), nullptr, 0};
  bool ok = StartDoc(dc, &info) > 0;
  // ok carries the first failure through the rest of the job: the loop stops, and neither EndPage
  // nor EndDoc is called after it.
  for (int page = 0; ok && page < pages; ++page) {
    ok = StartPage(dc) > 0;
    CBrush black(RGB(0, 0, 0));
    CBrush* old = cdc.SelectObject(&black);
    // One to two inches in from the corner each way. Rendered at 60 dpi, the square covers pixels
    // 60 to 120.
    cdc.Rectangle(600, 600, 1200, 1200);
    // The previous brush goes back before black leaves scope at the end of the pass, so the DC is
    // not left holding a destroyed one. The font below is handled the same way.
    cdc.SelectObject(old);
    CFont font;
    // The size is in tenths of a point: 120 is 12 points, or 12 * 600 / 72 = 100 device units.
    font.CreatePointFont(120, "Arial", &cdc);
    CFont* oldFont = cdc.SelectObject(&font);
    cdc.TextOut(600, 1500, "Printed text");
    cdc.SelectObject(oldFont);
    // Testing ok first keeps a failed StartPage from being overwritten by the result of EndPage.
    ok = ok && EndPage(dc) > 0;
  }
  ok = ok && EndDoc(dc) > 0;
  return ok;
}

// Prints one Letter page drawn by draw and renders it at 60 dpi (one
// printer inch of 600 units is 60 pixels); empty when anything fails.
struct Rendered {
  // Zero sizes mark a failed rendering. Tests assert the expected width before calling At, which
  // does not check its coordinates.
  int width = 0, height = 0;
  std::string rgb;
  COLORREF At(int x, int y) const {
    // Rows follow each other from the top without padding, three bytes to a pixel. On a page 510
    // pixels wide, (75, 90) starts at (90 * 510 + 75) * 3 = 137925.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    // Plain char may be signed, so the casts keep a byte such as 255 from being read as -1.
    return RGB(static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
               static_cast<unsigned char>(rgb[i + 2]));
  }
};

// Runs draw between StartPage and EndPage, so the callback works in 600 dpi device units while the
// result is in 60 dpi pixels: divide by ten to get from one to the other.
Rendered RenderPage(const fs::path& folder, const std::function<void(CDC&)>& draw) {
  Rendered out;
  const std::string file = (folder / "render.pdf").string();
  const DEVMODE dm = PdfMode(DMPAPER_LETTER, DMORIENT_PORTRAIT);
  CDC cdc;
  if (!cdc.Attach(CreateDC(kPdfPrinterDriver, kPdfPrinterName, nullptr, &dm))) return out;
  DOCINFO info{sizeof(DOCINFO), "Render", file.c_str(), nullptr, 0};
  if (StartDoc(cdc, &info) <= 0 || StartPage(cdc) <= 0) return out;
  draw(cdc);
  // The job is ended before pdftoppm runs, so that the tool reads a finished file.
  if (EndPage(cdc) <= 0 || EndDoc(cdc) <= 0) return out;
  const std::string base = (folder / "render").string();
  // With -singlefile the tool adds no page number to the name, which makes the output exactly base
  // plus ".ppm". The quotes keep a path with spaces in one piece.
  externaltools::Run("pdftoppm -r 60 -singlefile '" + file + "' '" + base + "'");
  std::ifstream ppm(base + ".ppm", std::ios::binary);
  std::string magic;
  int maxValue = 0;
  // The header may have filled in a width before a later field failed, so a fresh Rendered is
  // returned rather than out.
  if (!(ppm >> magic >> out.width >> out.height >> maxValue) || magic != "P6") return Rendered{};
  // Exactly one whitespace byte ends the header. Skipping whitespace in general could swallow
  // pixel bytes that happen to have the value of a space or line break.
  ppm.get();
  out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  ppm.read(out.rgb.data(), static_cast<std::streamsize>(out.rgb.size()));
  return out;
}

// Near enough for a rasterized PDF: each channel within 40.
bool Near(COLORREF a, COLORREF b) {
  // For example (220, 30, 0) still passes as pure red, being off by 35, 30 and 0, while a channel
  // that is off by 41 fails.
  auto close = [](int x, int y) { return std::abs(x - y) <= 40; };
  return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

}  // namespace

TEST(PrinterTest, PdfPrinterGeometryFollowsPaperAndOrientation) {
  struct Case {
    SHORT paper;
    SHORT orientation;
    int width, height;  // pixels at 600 dpi of the sheet in whole points, as PDF pages are sized
    // Whole millimetres: Letter measures 215.9 x 279.4 mm and is reported as 216 x 279.
    int widthMm, heightMm;
  };
  // A4 is 595 x 842 whole points, and 595 * 600 / 72 = 4958.3 and 842 * 600 / 72 = 7016.7 give
  // 4958 x 7017. The 100 x 150 mm sheet is 283 x 425 points, which gives 2358 x 3542.
  const Case cases[] = {
      {DMPAPER_A4, DMORIENT_PORTRAIT, 4958, 7017, 210, 297},
      {DMPAPER_A4, DMORIENT_LANDSCAPE, 7017, 4958, 297, 210},
      {DMPAPER_LETTER, DMORIENT_PORTRAIT, 5100, 6600, 216, 279},
      {DMPAPER_LETTER, DMORIENT_LANDSCAPE, 6600, 5100, 279, 216},
      {0, DMORIENT_PORTRAIT, 2358, 3542, 100, 150},  // 100 x 150 mm given by length and width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "paper " << c.paper << " orientation " << c.orientation);
    DEVMODE dm = PdfMode(c.paper, c.orientation);
    // A paper of 0 is this table's mark for a sheet described by its measures, which take their
    // own two flags.
    if (c.paper == 0) {
      dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
      // Paper measures are in tenths of a millimetre, so 1000 is 100 mm.
      dm.dmPaperWidth = 1000;
      dm.dmPaperLength = 1500;
    }
    HDC dc = CreateDC(kPdfPrinterDriver, kPdfPrinterName, nullptr, &dm);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), c.width, 1);
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height, 1);
    // A file has no unprintable edge: the printable area is the sheet.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, PHYSICALWIDTH));
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, PHYSICALHEIGHT));
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.widthMm);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), c.heightMm);
    // The offset starts at -1 because 0 is the expected answer: an Escape that reported success
    // without writing would otherwise go unnoticed.
    POINT size{}, offset{-1, -1};
    EXPECT_GT(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 0);
    EXPECT_GT(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
    EXPECT_EQ(size.x, GetDeviceCaps(dc, PHYSICALWIDTH));
    EXPECT_EQ(size.y, GetDeviceCaps(dc, PHYSICALHEIGHT));
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);
    DeleteDC(dc);
  }
}

TEST(PrinterTest, TwoPagesPrintToPdfWithTheirPageSize) {
  if (!externaltools::Have("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  Folder folder;
  struct Case {
    SHORT paper;
    SHORT orientation;
    // The text is compared whole, so it has to match pdfinfo's wording, including the paper name
    // in brackets.
    const char* size;
  };
  const Case cases[] = {
      {DMPAPER_A4, DMORIENT_PORTRAIT, "595 x 842 pts (A4)"},
      {DMPAPER_LETTER, DMORIENT_LANDSCAPE, "792 x 612 pts (letter)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The paper number keeps the two outputs apart, so that both are still there for the count at
    // the end.
    const std::string file = (folder.path / ("out" + std::to_string(c.paper) + ".pdf")).string();
    ASSERT_TRUE(PrintPages(PdfMode(c.paper, c.orientation), file, 2));
    ASSERT_TRUE(fs::exists(file));
    const std::string info = externaltools::Run("pdfinfo '" + file + "'");
    EXPECT_EQ(InfoField(info, "Pages"), "2");
    EXPECT_EQ(InfoField(info, "Page size"), c.size);
    EXPECT_EQ(InfoField(info, "Title"), "Two pages");
  }
  // Only the finished files are left.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 2);
}

TEST(PrinterTest, PrintedPageKeepsTextAndPlacesShapesInDeviceUnits) {
  if (!externaltools::Have("pdftoppm") || !externaltools::Have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  Folder folder;
  const std::string file = (folder.path / "page.pdf").string();
  ASSERT_TRUE(PrintPages(PdfMode(DMPAPER_LETTER, DMORIENT_PORTRAIT), file, 1));
  // The final "-" sends the text to standard output. Finding the words shows that they were
  // printed as text and not just as shapes.
  EXPECT_NE(externaltools::Run("pdftotext '" + file + "' -").find("Printed text"), std::string::npos);

  // At 60 dpi one printer inch (600 units) is 60 pixels.
  const std::string base = (folder.path / "render").string();
  externaltools::Run("pdftoppm -r 60 -gray -singlefile '" + file + "' '" + base + "'");
  std::ifstream pgm(base + ".pgm", std::ios::binary);
  ASSERT_TRUE(pgm);
  std::string magic;
  int w = 0, h = 0, maxValue = 0;
  pgm >> magic >> w >> h >> maxValue;
  pgm.get();
  ASSERT_EQ(magic, "P5");
  // Letter is 8.5 x 11 inches, so 60 dpi gives 510 x 660 pixels. The asserts also guard the
  // lookups below, which index straight into the buffer.
  ASSERT_EQ(w, 510);
  ASSERT_EQ(h, 660);
  std::string pixels(static_cast<std::size_t>(w) * h, '\0');
  pgm.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  auto at = [&](int x, int y) { return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * w + x]); };
  // The square covers 60 to 120 both ways, so (90, 90) is its centre and the other probes lie ten
  // pixels outside an edge. The text is placed at y = 150, below the last probe. The limits 64 and
  // 192 leave room for smoothing.
  EXPECT_LT(at(90, 90), 64);    // inside the square
  EXPECT_GT(at(50, 90), 192);   // left of it
  EXPECT_GT(at(130, 90), 192);  // right of it
  EXPECT_GT(at(90, 130), 192);  // below it
}

TEST(PrinterTest, BlitsMixModesAndClippingPrintAsOnPaper) {
  if (!externaltools::Have("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  Folder folder;
  const Rendered page = RenderPage(folder.path, [](CDC& dc) {
    // A two-pixel bitmap, red then blue, stretched over 2 x 1 inches.
    const DWORD bits[2] = {0x00FF0000, 0x000000FF};
    // The words of a 32-bit bitmap hold red in the high colour byte, the reverse of a COLORREF, in
    // which 0x00FF0000 would be blue.
    CBitmap bitmap;
    bitmap.CreateBitmap(2, 1, 1, 32, bits);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&bitmap);
    // Each source pixel becomes a square inch: red from 600 to 1200 and blue from 1200 to 1800, so
    // the seam falls at rendered pixel 120.
    dc.StretchBlt(600, 600, 1200, 600, &memory, 0, 0, 2, 1, SRCCOPY);

    // A mask laid with SRCAND: its white half leaves the green beneath.
    dc.FillSolidRect(600, 1800, 1200, 600, RGB(0, 255, 0));
    // ANDing with zero turns the left half black, and ANDing with ones in all three channels keeps
    // the colour that is already there.
    const DWORD mask[2] = {0x00000000, 0x00FFFFFF};
    CBitmap maskBitmap;
    maskBitmap.CreateBitmap(2, 1, 1, 32, mask);
    // The result is not kept, since old already holds the bitmap to put back when the drawing is
    // done.
    memory.SelectObject(&maskBitmap);
    dc.StretchBlt(600, 1800, 1200, 600, &memory, 0, 0, 2, 1, SRCAND);
    memory.SelectObject(old);

    // A fill clipped to its left half.
    dc.IntersectClipRect(600, 3000, 1200, 3600);
    // The fill spans rendered pixels 60 to 180, but the clip ends at 120. The clip stays on the
    // DC, which is why this step comes last on the page.
    dc.FillSolidRect(600, 3000, 1200, 600, RGB(0, 0, 0));
  });
  ASSERT_EQ(page.width, 510);
  ASSERT_EQ(page.height, 660);
  struct Probe {
    const char* what;
    int x, y;
    COLORREF expected;
  };
  // The three bands are centred on y = 90, 210 and 330. The x values of the bitmap and mask probes
  // lie 45 pixels from the seam at 120, so smoothing there cannot reach them.
  const Probe probes[] = {
      {"left of the stretched bitmap", 75, 90, RGB(255, 0, 0)},
      {"right of the stretched bitmap", 165, 90, RGB(0, 0, 255)},
      {"black half of the mask", 75, 210, RGB(0, 0, 0)},
      {"white half of the mask", 165, 210, RGB(0, 255, 0)},
      {"inside the clip", 90, 330, RGB(0, 0, 0)},
      {"outside the clip", 150, 330, RGB(255, 255, 255)},
      {"blank paper", 400, 600, RGB(255, 255, 255)},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    EXPECT_TRUE(Near(page.At(p.x, p.y), p.expected)) << std::hex << page.At(p.x, p.y);
  }
}

// The abort comes with one page finished and a second still open, so neither complete nor partial
// pages may stay on disk.
TEST(PrinterTest, AbortedJobLeavesNoFile) {
  Folder folder;
  const std::string file = (folder.path / "aborted.pdf").string();
  const DEVMODE dm = PdfMode(DMPAPER_A4, DMORIENT_PORTRAIT);
  HDC dc = CreateDC(kPdfPrinterDriver, kPdfPrinterName, nullptr, &dm);
  ASSERT_NE(dc, nullptr);
  DOCINFO info{sizeof(DOCINFO), "Aborted", file.c_str(), nullptr, 0};
  ASSERT_GT(StartDoc(dc, &info), 0);
  EXPECT_TRUE(IsPrinterJobOpen(dc));
  ASSERT_GT(StartPage(dc), 0);
  Rectangle(dc, 10, 10, 500, 500);
  EXPECT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_FALSE(IsPrinterJobOpen(dc));
  // AbortDoc has already closed the job, which leaves EndDoc nothing to finish.
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DeleteDC(dc);
  EXPECT_TRUE(fs::is_empty(folder.path));
}

// Links planted beside the output, under the name of the file being
// printed or of the scratch file an earlier version wrote, are never
// written through: the print replaces only the file it was asked to make.
TEST(PrinterTest, PrintToFileWritesThroughNoPlantedLink) {
  Folder folder;
  const fs::path victim = folder.path / "victim.txt";
  const auto contents = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // links and the print job come into play.
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, folder.path / "out.pdf.partial");
  const DEVMODE dm = PdfMode(DMPAPER_A4, DMORIENT_PORTRAIT);
  ASSERT_TRUE(PrintPages(dm, (folder.path / "out.pdf").string(), 1));
  EXPECT_EQ(contents(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(folder.path / "out.pdf.partial"));
  EXPECT_FALSE(fs::is_symlink(folder.path / "out.pdf"));
  EXPECT_EQ(contents(folder.path / "out.pdf").substr(0, 5), "%PDF-");

  // A dangling link under the output's own name would create a file
  // wherever it points: the job does not start.
  fs::create_symlink(folder.path / "elsewhere.pdf", folder.path / "dangling.pdf");
  // StartDoc refuses, which leaves ok false in PrintPages: no page is started and the function
  // returns false.
  EXPECT_FALSE(PrintPages(dm, (folder.path / "dangling.pdf").string(), 1));
  EXPECT_FALSE(fs::exists(folder.path / "elsewhere.pdf"));
}

// Here the DC goes away with a page open and without EndDoc or AbortDoc, so DeleteDC itself has to
// drop the job and whatever it wrote.
TEST(PrinterTest, DeletingADcWithAnOpenJobLeavesNoFile) {
  Folder folder;
  const std::string file = (folder.path / "open.pdf").string();
  HDC dc = CreateDC(kPdfPrinterDriver, kPdfPrinterName, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFO info{sizeof(DOCINFO), "Open", file.c_str(), nullptr, 0};
  ASSERT_GT(StartDoc(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  DeleteDC(dc);
  EXPECT_TRUE(fs::is_empty(folder.path));
}

TEST(PrinterTest, JobCallsOutOfOrderOrWithoutATargetFail) {
  Folder folder;
  const std::string file = (folder.path / "x.pdf").string();
  const std::string missing = (folder.path / "no-such-folder" / "x.pdf").string();
  HDC dc = CreateDC(kPdfPrinterDriver, kPdfPrinterName, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  // On a DC without a job, the calls that continue or end one report SP_ERROR.
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(AbortDoc(dc), SP_ERROR);
  DOCINFO noFile{sizeof(DOCINFO), "No file", nullptr, nullptr, 0};
  // Neither the DOCINFO nor the CreateDC call above names an output, so the job has nowhere to go.
  EXPECT_EQ(StartDoc(dc, &noFile), SP_ERROR);
  DOCINFO badFolder{sizeof(DOCINFO), "Bad", missing.c_str(), nullptr, 0};
  EXPECT_EQ(StartDoc(dc, &badFolder), SP_ERROR);
  EXPECT_EQ(StartDoc(dc, nullptr), SP_ERROR);
  DOCINFO good{sizeof(DOCINFO), "Good", file.c_str(), nullptr, 0};
  // The refused attempts must leave the DC usable: the same one now runs a complete job.
  ASSERT_GT(StartDoc(dc, &good), 0);
  EXPECT_EQ(StartDoc(dc, &good), SP_ERROR);  // one job at a time
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // the page is still open
  // The refused second StartPage has not disturbed the open page, which still ends normally.
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(fs::exists(file));
  DeleteDC(dc);

  // Screen DCs and information contexts print nothing.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(StartDoc(screen, &good), SP_ERROR);
  ReleaseDC(nullptr, screen);
  HDC ic = CreateIC(kPdfPrinterDriver, kPdfPrinterName, nullptr, nullptr);
  ASSERT_NE(ic, nullptr);
  // An information context answers questions about the device just as a DC does, but does not take
  // a job.
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), kPdfPrinterDpi);
  EXPECT_EQ(StartDoc(ic, &good), SP_ERROR);
  DeleteDC(ic);
}

TEST(PrinterTest, OutputNamedAtCreationServesJobsThatNameNone) {
  Folder folder;
  const std::string file = (folder.path / "port.pdf").string();
  // The output is left null here, so a job can get its file only from the third argument of
  // CreateDC.
  DOCINFO info{sizeof(DOCINFO), "Port", nullptr, nullptr, 0};
  struct Case {
    std::string output;
    bool prints;
  };
  const Case cases[] = {{file, true}, {"FILE:", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    HDC dc = CreateDC(kPdfPrinterDriver, kPdfPrinterName, c.output.c_str(), nullptr);
    ASSERT_NE(dc, nullptr);
    if (c.prints) {
      ASSERT_GT(StartDoc(dc, &info), 0);
      ASSERT_GT(StartPage(dc), 0);
      EXPECT_GT(EndPage(dc), 0);
      EXPECT_GT(EndDoc(dc), 0);
      EXPECT_TRUE(fs::exists(file));
    } else {
      // A port is no file, and a file printer needs one.
      EXPECT_EQ(StartDoc(dc, &info), SP_ERROR);
    }
    DeleteDC(dc);
  }
}

TEST(PrinterTest, CreateDcByName) {
  HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(GetDeviceCaps(display, TECHNOLOGY), DT_RASDISPLAY);
  DeleteDC(display);
  // Without a driver name the result is a screen DC, as it is for "DISPLAY".
  HDC reference = CreateDC(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(GetDeviceCaps(reference, TECHNOLOGY), DT_RASDISPLAY);
  DeleteDC(reference);
  EXPECT_EQ(CreateDC("CUPS", "No Such Printer 7f3a", nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateDC("CUPS", "", nullptr, nullptr), nullptr);
}

TEST(PrinterTest, DefaultPrinterHandlesMakeAPrinterDc) {
  HGLOBAL mode = nullptr, names = nullptr;
  // Both handles belong to the caller and are freed at the end of the test, as is the landscape
  // block made from them.
  ASSERT_TRUE(GetDefaultPrinterHandles(&mode, &names));
  CString driver, device, output;
  bool isDefault = false;
  ASSERT_TRUE(ReadDevNames(names, &driver, &device, &output, &isDefault));
  EXPECT_EQ(device, GetDefaultPrinterName());
  EXPECT_TRUE(isDefault);
  DEVMODE dm{};
  // dm is a copy of the stored settings. Changing it later leaves the mode block in portrait,
  // which the comparison of the two DCs depends on.
  ASSERT_TRUE(ReadDevMode(mode, &dm));
  EXPECT_EQ(CString(dm.dmDeviceName), device);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(dm.dmCopies, 1);
  EXPECT_EQ(dm.dmScale, 100);

  // Turning the stored settings to landscape turns the DC made from them.
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  HGLOBAL landscape = CreateDevModeHandle(dm);
  HDC portraitDc = CreatePrinterDCFromHandles(names, mode);
  HDC landscapeDc = CreatePrinterDCFromHandles(names, landscape);
  ASSERT_NE(portraitDc, nullptr);
  ASSERT_NE(landscapeDc, nullptr);
  EXPECT_EQ(GetDeviceCaps(portraitDc, TECHNOLOGY), DT_RASPRINTER);
  // Width and height trade places, so the check holds whatever paper the default printer uses.
  EXPECT_EQ(GetDeviceCaps(landscapeDc, PHYSICALWIDTH), GetDeviceCaps(portraitDc, PHYSICALHEIGHT));
  EXPECT_EQ(GetDeviceCaps(landscapeDc, PHYSICALHEIGHT), GetDeviceCaps(portraitDc, PHYSICALWIDTH));
  DeleteDC(portraitDc);
  DeleteDC(landscapeDc);
  GlobalFree(landscape);
  GlobalFree(mode);
  GlobalFree(names);
}

TEST(PrinterTest, DevNamesRoundTripAndDamagedBlocksAreRefused) {
  HGLOBAL names = CreateDevNamesHandle("PDF", "PDF File", "FILE:", false);
  CString driver, device, output;
  // Starts as the opposite of what was stored, so the reader has to write it for the check below
  // to pass.
  bool isDefault = true;
  ASSERT_TRUE(ReadDevNames(names, &driver, &device, &output, &isDefault));
  EXPECT_EQ(driver, "PDF");
  EXPECT_EQ(device, "PDF File");
  EXPECT_EQ(output, "FILE:");
  EXPECT_FALSE(isDefault);
  GlobalFree(names);

  // The header holds three offsets, counted in characters from the start of the block, and a
  // default flag. It takes 8 bytes, so a sound block with these names would use offsets 8, 10 and
  // 12.
  struct Case {
    const char* what;
    DEVNAMES header;
    std::string tail;
  };
  // The first two blocks are 14 bytes long, with one offset at 200 and one at 2, inside the
  // header. In the third the output name fills bytes 12 to 14 with no zero after it. The lengths
  // are spelled out because the literals contain zeros.
  const Case cases[] = {
      {"offset past the block", {8, 10, 200, 0}, std::string("A\0B\0C\0", 6)},
      {"offset inside the header", {2, 10, 12, 0}, std::string("A\0B\0C\0", 6)},
      {"name without its end", {8, 10, 12, 0}, std::string("A\0B\0CCC", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVNAMES) + c.tail.size());
    auto* base = static_cast<char*>(GlobalLock(block));
    std::memcpy(base, &c.header, sizeof(DEVNAMES));
    std::memcpy(base + sizeof(DEVNAMES), c.tail.data(), c.tail.size());
    GlobalUnlock(block);
    EXPECT_FALSE(ReadDevNames(block, &driver, &device, &output));
    EXPECT_EQ(CreatePrinterDCFromHandles(block, nullptr), nullptr);
    GlobalFree(block);
  }
  // Four bytes cannot hold even the 8-byte header, so the reader has to check the size before it
  // looks at an offset.
  HGLOBAL tiny = GlobalAlloc(GHND, 4);
  EXPECT_FALSE(ReadDevNames(tiny, &driver, &device, &output));
  GlobalFree(tiny);
}

TEST(PrinterTest, DevModeReaderTakesOnlyWhatTheBlockHolds) {
  DEVMODE dm = PdfMode(DMPAPER_LETTER, DMORIENT_LANDSCAPE);
  // Nine bytes are the eight characters and the terminating zero.
  std::memcpy(dm.dmDeviceName, "PDF File", 9);
  HGLOBAL full = CreateDevModeHandle(dm);
  DEVMODE read{};
  ASSERT_TRUE(ReadDevMode(full, &read));
  EXPECT_EQ(read.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(read.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_STREQ(read.dmDeviceName, "PDF File");
  GlobalFree(full);

  // A block shorter than the fields every device mode has is refused, and
  // so is one whose declared size says the same.
  HGLOBAL shortBlock = GlobalAlloc(GHND, 40);
  EXPECT_FALSE(ReadDevMode(shortBlock, &read));
  GlobalFree(shortBlock);
  // This block is large enough, but the size it declares is not: the reader has to check both.
  dm.dmSize = 20;
  HGLOBAL lying = GlobalAlloc(GHND, sizeof(DEVMODE));
  std::memcpy(GlobalLock(lying), &dm, sizeof dm);
  GlobalUnlock(lying);
  EXPECT_FALSE(ReadDevMode(lying, &read));
  GlobalFree(lying);
  EXPECT_FALSE(ReadDevMode(nullptr, &read));
}

// The framework's print loop drives jobs through CDC's own calls.
TEST(PrinterTest, CdcRunsAJobThroughItsOwnCalls) {
  Folder folder;
  const std::string file = (folder.path / "through-cdc.pdf").string();
  CDC dc;
  // The file is named here because the StartDoc call below passes just a title.
  ASSERT_TRUE(dc.CreateDC(kPdfPrinterDriver, kPdfPrinterName, file.c_str(), nullptr));
  ASSERT_GT(dc.StartDoc("Through CDC"), 0);
  ASSERT_GT(dc.StartPage(), 0);
  dc.Rectangle(10, 10, 200, 200);
  EXPECT_GT(dc.EndPage(), 0);
  EXPECT_GT(dc.EndDoc(), 0);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(dc.EndDoc(), SP_ERROR) << "no job is open any more";
}

TEST(PrinterTest, WorldTransformTurnsWidePensAndTextOnPaper) {
  if (!externaltools::Have("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  Folder folder;
  const Rendered page = RenderPage(folder.path, [](CDC& dc) {
    // A world transform is accepted only in the advanced graphics mode, so this call has to come
    // first.
    dc.SetGraphicsMode(GM_ADVANCED);
    const XFORM quarter{0, 1, -1, 0, 2400, 0};  // (x, y) to (2400 - y, x)
    dc.SetWorldTransform(&quarter);
    LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
    CPen wide;
    wide.Attach(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 120, &black, 0, nullptr));
    CPen* oldPen = dc.SelectObject(&wide);
    dc.MoveTo(600, 600);
    // The ends (600, 600) and (1800, 600) land on (1800, 600) and (1800, 1800). In rendered pixels
    // the line runs from y = 60 to 180 and, with half its width to each side, from x = 174 to 186.
    dc.LineTo(1800, 600);
    dc.SelectObject(oldPen);
    CFont font;
    font.CreatePointFont(240, "Arial", &dc);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    // The starting point turns into (1200, 600), which is rendered pixel (120, 60).
    dc.TextOut(600, 1200, "HHHH");
    dc.SelectObject(oldFont);
  });
  ASSERT_EQ(page.width, 510);
  auto dark = [&](int x, int y) { return Near(page.At(x, y), RGB(0, 0, 0)); };
  // The line runs down the page at x = 1800 units, 120 units wide.
  EXPECT_TRUE(dark(180, 120));
  EXPECT_TRUE(dark(185, 100));
  EXPECT_FALSE(dark(195, 120));
  EXPECT_FALSE(dark(120, 60));  // where it would lie unturned
  // The text reads downwards: its ink is taller than it is wide.
  int left = 1000, right = -1, top = 1000, bottom = -1;
  // The scanned box stops short of x = 160, so the ink of the line, which begins near 174, is not
  // taken for text.
  for (int y = 40; y < 170; ++y) {
    for (int x = 60; x < 160; ++x) {
      if (!dark(x, y)) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  // Without any ink the bounds keep their starting values, and the next check would pass by
  // accident, as -1001 is greater than 2 * -1001.
  ASSERT_GE(right, left);
  EXPECT_GT(bottom - top, 2 * (right - left));
}

TEST(PrinterTest, VirtualPrinterHasTheMarginsAndResolutionItIsGiven) {
  CVirtualPrinter printer;
  printer.name = "Margins 600";
  printer.dpi = 600;
  printer.paper = {5100, 6600};
  // Left, top, right and bottom of the upright sheet in device units. Both pairs of opposite edges
  // add up to 225, the amount taken off the printable size below.
  printer.margins = {100, 150, 125, 75};
  AddVirtualPrinter(printer);
  bool listed = false;
  for (const CString& name : GetPrinterNames()) listed = listed || name == "Margins 600";
  EXPECT_TRUE(listed);
  DEVMODE dm{};
  // The name is given in lower case on purpose: printers are found without regard to case, and the
  // removal below relies on this too.
  ASSERT_TRUE(GetPrinterDefaults("margins 600", &dm));
  EXPECT_EQ(dm.dmPrintQuality, 600);
  for (SHORT orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
    SCOPED_TRACE(orientation);
    dm.dmOrientation = orientation;
    HDC dc = CreateDC(kPdfPrinterDriver, "Margins 600", nullptr, &dm);
    ASSERT_NE(dc, nullptr);
    const bool portrait = orientation == DMORIENT_PORTRAIT;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    POINT size{}, offset{};
    EXPECT_GT(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 0);
    EXPECT_GT(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
    EXPECT_NEAR(size.x, portrait ? 5100 : 6600, 1);
    EXPECT_NEAR(size.y, portrait ? 6600 : 5100, 1);
    // In landscape the margins turn with the sheet: the upright top edge (150) becomes the left
    // one and the right edge (125) becomes the top one.
    EXPECT_NEAR(offset.x, portrait ? 100 : 150, 1);
    EXPECT_NEAR(offset.y, portrait ? 150 : 125, 1);
    EXPECT_NEAR(GetDeviceCaps(dc, HORZRES), portrait ? 5100 - 225 : 6600 - 225, 1);
    EXPECT_NEAR(GetDeviceCaps(dc, VERTRES), portrait ? 6600 - 225 : 5100 - 225, 1);
    DeleteDC(dc);
  }
  // The added printer is not tied to a DC or to the local variable, so it is taken off the list
  // again before other tests run.
  RemoveVirtualPrinter("MARGINS 600");
  EXPECT_EQ(CreateDC(kPdfPrinterDriver, "Margins 600", nullptr, nullptr), nullptr);
}
