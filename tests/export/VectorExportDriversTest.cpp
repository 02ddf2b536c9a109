// The EPS and PDF export drivers on a real map in a real map window: the
// files read back by Ghostscript, qpdf and poppler, the fonts prepared,
// the exported area per mode, links, and the writers left clean after a
// failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/CDrawing.h"
#include "core/CFontTable.h"
#include "document/CVectorExportOptions.h"
#include "export/page/CExportPageContext.h"
#include "export/pictures/VectorExportDrivers.h"
#include "export/render/CEpsOutputDevice.h"
#include "export/render/VectorRenderers.h"
#include "export/vector/ExportFrontEnd.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/Dib.h"
#include "tests/export/PictureExportSupport.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PpmPicture.h"

namespace {

using picture_export::PictureExportFixture;

// Text as the PostScript writer shows it: every byte in octal.
std::string PsShown(const std::string& text) {
  // Three digits are written even for small values, so a digit that follows cannot be read as part
  // of the code: P is \120. Going through unsigned char keeps bytes from 0x80 up from turning into
  // negative numbers.
  std::string out = "(";
  char code[8];
  for (unsigned char c : text) {
    std::snprintf(code, sizeof(code), "\\%03o", c);
    out += code;
  }
  return out + ")";
}

// Binary mode keeps the carriage returns that several searches below include. A file that cannot
// be opened gives an empty string, so the searches for expected text fail.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

// Adds two fonts to the base fixture's document and builders for text boxes and options. The later
// suites are aliases of this class and share its setup.
class VectorExportDriversTest : public PictureExportFixture {
 protected:
  void SetUp() override {
    PictureExportFixture::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function. Without this check the
    // code would go on to use a document that may not have been set up.
    if (HasFatalFailure()) return;
    CFontTable& fonts = m_document->m_Drawing.GetFontTable();
    // The numbers returned here are what text runs store as their font, and they reappear in the
    // keys of the prepared fonts.
    m_arial = fonts.Add(CFontEntry("Arial", 0, 0));
    m_times = fonts.Add(CFontEntry("Times New Roman", 0, 0));
  }
  void TearDown() override {
    // The PostScript writer is reached through free functions and not held by the fixture, so it
    // is reset here to keep a failed export from affecting the next test.
    PsExportResetWriter();
    PictureExportFixture::TearDown();
  }

  // A box with text in one run of font, style and size; fill code fill.
  CShapeObject* TextBox(double x, double y, const char* text, int font, int style, int fill) {
    // The pin is the centre of the box: x = 1000 covers 700 to 1300, and y = 800 covers 700 to
    // 900.
    CShapeObject* box = AddBox(x, y, 600, 200);
    box->m_FillPattern = fill;
    box->SetFillForegnd(100);
    box->m_FillPatColor = 200;
    BYTE charset = 0;
    box->m_TextBlock->SetDefaultFormat();
    box->m_TextBlock->SetText(CString(text), &charset, nullptr);
    box->m_TextBlock->TextWidth.SetDouble(600);
    box->m_TextBlock->TextHeight.SetDouble(200);
    // Existing runs are removed so that the single new one covers the whole text, its end position
    // being the length in bytes. A run that ended earlier would leave the rest of the text without
    // the requested font and style.
    box->m_TextBlock->DeleteCharRuns();
    auto* run = new CCharRun;
    run->m_EndPosition = static_cast<int>(std::strlen(text));
    box->m_TextBlock->m_Character.Add(run);
    run->Font.SetValue(font);
    run->Style.SetValue(static_cast<BYTE>(style));
    run->Size.SetValue(14);
    box->SetShowText(1);
    // Refreshing comes last, after the fill, the text and the run are in place.
    box->RefreshGeometry();
    return box;
  }

  // The returned options point to the fixture's m_page, not to a local, because a local would be
  // gone on return. They are valid as long as the test object lives and name one page, index 0.
  CVectorExportOptions Options(int mode) {
    CVectorExportOptions options;
    options.mode = mode;
    options.pageIndexes = &m_page;
    options.pageCount = 1;
    return options;
  }

  int m_arial = 0;
  int m_times = 0;
  int32_t m_page = 0;
};

TEST_F(VectorExportDriversTest, EpsAndPdfCarryTheMapTextAndPassTheCheckers) {
  // The three boxes stand 500 apart and are 200 high, so they do not overlap. Between them they
  // cover a plain fill, a gradient with a shadow, and a hatch, together with upright and bold
  // italic text.
  TextBox(1000, 800, "Plain words", m_arial, 0, 1);
  CShapeObject* gradient = TextBox(1000, 1300, "Bold italic", m_times, 3, 50);
  gradient->m_ShadowPattern = 1;
  TextBox(1000, 1800, "Hatched", m_arial, 0, 5);
  const std::string eps = PathOf("map.eps");
  const std::string pdf = PathOf("map.pdf");
  CVectorExportOptions epsOptions = Options(1);
  epsOptions.option1 = 1;
  m_document->ExportEps(eps.c_str(), "map.eps", epsOptions);
  CVectorExportOptions pdfOptions = Options(0);
  pdfOptions.option1 = 1;
  m_document->ExportPdfFile(pdf.c_str(), pdfOptions);
  // Ordinary runs skip this. When the variable names a folder, both exports and a PNG of the page
  // are copied there for comparison by eye.
  if (const char* keep = std::getenv("TESSIVO_KEEP_VECTOR_EXPORT")) {
    // For a look beside the view's own picture of the page.
    CPictureExportRequest request;
    AskForObjects(request, 0);
    m_document->ExportPng(PathOf("view.png").c_str(), &request);
    std::system(("cp '" + eps + "' '" + pdf + "' '" + PathOf("view.png") + "' '" + keep + "'").c_str());
  }
  // The exports report trouble through the prompt and return nothing that is checked here, so an
  // empty list is the sign that both went through.
  EXPECT_TRUE(m_prompt.texts.empty());

  const std::string epsText = ReadText(eps);
  ASSERT_NE(epsText.find("%!PS-Adobe-3.0 EPSF-3.0"), std::string::npos);
  // Only the first word is searched for, so the check does not depend on how the writer divides a
  // line into show operations.
  EXPECT_NE(epsText.find(PsShown("Plain")), std::string::npos);
  // The font is named by its PostScript name.
  EXPECT_NE(epsText.find("LiberationSerif-BoldItalic"), std::string::npos);
  // The checks with outside programs run only where those are installed; the searches in the EPS
  // text above apply everywhere.
  if (externaltools::HaveGhostscript()) {
    int status = 0;
    externaltools::Run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox '" + eps + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    externaltools::Run("gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -sDEVICE=png16m -sOutputFile='" + PathOf("eps.png") +
                           "' '" + eps + "' 2>&1",
                       &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Exists(PathOf("eps.png")));
  }
  if (externaltools::HaveQpdf()) {
    int status = 0;
    externaltools::Run("qpdf --check '" + pdf + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
  }
  if (externaltools::HavePoppler()) {
    const std::string text = externaltools::Run("pdftotext '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(text.find("Plain words"), std::string::npos) << text;
    EXPECT_NE(text.find("Bold italic"), std::string::npos) << text;
    EXPECT_NE(text.find("Hatched"), std::string::npos) << text;
    const std::string info = externaltools::Run("pdfinfo '" + pdf + "' 2>/dev/null");
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // The label is six characters long, and stoi skips the blanks between it and the number.
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1) << info;
    // pdffonts prints yes or no in its columns for embedding, subset and Unicode map; one yes
    // anywhere in the listing is enough here.
    const std::string fonts = externaltools::Run("pdffonts '" + pdf + "' 2>/dev/null");
    EXPECT_NE(fonts.find("yes"), std::string::npos) << fonts;
  }
}

TEST_F(VectorExportDriversTest, OnlyTheStylesThePagesUseArePrepared) {
  TextBox(1000, 800, "Arial plain", m_arial, 0, 1);
  TextBox(1000, 1300, "Times bold italic", m_times, 3, 1);
  // The list holds page indexes, not page ids. Each combination of font and style in use gives one
  // entry.
  const std::vector<CVectorFontStyle> fonts = PrepareVectorFonts(*m_document, {0});
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].key, m_arial);
  EXPECT_EQ(fonts[0].logFont.lfWeight, 400);
  // The key joins both numbers: the font index is in the low 24 bits and the style above them, so
  // style 3 adds 3 * 16,777,216 = 50,331,648.
  EXPECT_EQ(fonts[1].key, m_times + 3 * (1 << 24));
  EXPECT_EQ(fonts[1].logFont.lfWeight, 700);
  EXPECT_EQ(fonts[1].logFont.lfItalic, 1);
  // A negative height asks GDI for the em size rather than the cell height, so the widths come out
  // in thousandths of an em.
  EXPECT_EQ(fonts[1].logFont.lfHeight, -1000);
}

TEST_F(VectorExportDriversTest, ExportedAreaPerMode) {
  CShapeObject* a = TextBox(1000, 800, "a", m_arial, 0, 1);
  TextBox(3000, 2000, "b", m_arial, 0, 1);
  // A drawing scale other than 1 is needed to tell a scaled area from an unscaled one: mode 0 must
  // ignore it, while mode 2 divides by it.
  m_document->m_Drawing.GetScaleCell()->SetDouble(2.0);
  CVectorExportPlan plan;
  ASSERT_TRUE(PlanVectorExport(*m_document, Options(0), false, plan));
  CVectorExportArea area = VectorExportArea(*m_document, plan);
  // The whole page unscaled, whatever the drawing scale.
  EXPECT_DOUBLE_EQ(area.width, m_document->m_Drawing.GetPageWidth());
  EXPECT_DOUBLE_EQ(area.y, m_document->m_Drawing.GetPageHeight());
  // Mode 2 with nothing selected still makes a valid plan, but its area is empty.
  ASSERT_TRUE(PlanVectorExport(*m_document, Options(2), false, plan));
  area = VectorExportArea(*m_document, plan);
  EXPECT_EQ(area.width, 0.0);
  EXPECT_EQ(area.height, 0.0);
  m_view->AddToSelection(a, 1, 1);
  // The plan holds the selection found when it was made, so it has to be made again after the
  // object is selected.
  ASSERT_TRUE(PlanVectorExport(*m_document, Options(2), false, plan));
  ASSERT_EQ(plan.selection.size(), 1u);
  area = VectorExportArea(*m_document, plan);
  // The box covers 700 to 1300 across and 700 to 900 down. Divided by the scale of 2 that is a
  // width of 300 and a height of 100, starting at x = 350. The y of the area is the edge with the
  // larger value, 900 / 2 = 450, just as it is the page height in mode 0.
  EXPECT_NEAR(area.width, 300.0, 1e-6);
  EXPECT_NEAR(area.height, 100.0, 1e-6);
  EXPECT_NEAR(area.x, 350.0, 1e-6);
  EXPECT_NEAR(area.y, 450.0, 1e-6);
}

TEST_F(VectorExportDriversTest, FailuresAreToldAndLeaveTheWritersClean) {
  TextBox(1000, 800, "Text", m_arial, 0, 1);
  // The folders are never created, so both exports fail on opening the file. Each failure must add
  // exactly one message, and after the PDF one no writer may remain.
  const std::string missing = PathOf("no/such/folder/map");
  m_document->ExportEps((missing + ".eps").c_str(), "", Options(1));
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_NE(m_prompt.texts[0].find(missing + ".eps"), std::string::npos);
  m_document->ExportPdfFile((missing + ".pdf").c_str(), Options(1));
  ASSERT_EQ(m_prompt.texts.size(), 2u);
  EXPECT_EQ(PdfExportWriter(), nullptr);
  // A PDF export that finds a writer alive is refused and told, and the
  // next one works again once it is gone.
  ASSERT_EQ(PdfExportOpen(PathOf("other.pdf").c_str(), 1), 1);
  m_document->ExportPdfFile(PathOf("map.pdf").c_str(), Options(1));
  EXPECT_EQ(m_prompt.texts.size(), 3u);
  PdfExportClose();
  m_document->ExportPdfFile(PathOf("map.pdf").c_str(), Options(1));
  // The count staying at 3 shows that the second attempt raised no message, so the refusal left
  // nothing behind that blocks a later export.
  EXPECT_EQ(m_prompt.texts.size(), 3u);
  EXPECT_TRUE(Exists(PathOf("map.pdf")));
  EXPECT_EQ(PdfExportWriter(), nullptr);
}


using CollectPdfResourcesTest = VectorExportDriversTest;
using RenderObjectToVectorTest = VectorExportDriversTest;

// Counts matches that do not overlap, since each search resumes behind the previous match. The
// word must not be empty, or the search would not move forward.
int CountOf(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

TEST_F(CollectPdfResourcesTest, LinksOpenOnlyWhatIsSafeAndNameExportedPages) {
  // Links name their page by its id, which is a different number from the page index given in the
  // options.
  const int pageId = Page()->GetPageId();
  struct Link {
    int kind;
    const char* target;
    int page;
  };
  const Link links[] = {
      {3, "http://example.com/x", -1},  // a web link
      {2, "calc.exe", -1},              // would start a program: left out
      {-1, "removed", 5},               // a removed link: left out
      {4, "", pageId},                  // this page, the first exported
      {4, "", 9999},                    // no such page: left out
      {1, "C:\\docs\\a.pxd", -1},       // a document: a file URL
  };
  double y = 300;
  for (const Link& link : links) {
    // y is raised before it is used, so the boxes stand at 550, 800 and so on up to 1800, each
    // clear of the next.
    CShapeObject* box = TextBox(1000, y += 250, "link", m_arial, 0, 1);
    // The text call creates the hyperlink, after which its kind and page are set directly. A
    // removed link is therefore first created with kind 3 and then turned to -1.
    box->SetHyperlinkFromText(CString(link.target), link.kind == -1 ? 3 : link.kind);
    box->GetHyperlink()->m_Kind = link.kind;
    box->GetHyperlink()->m_PageId = link.page;
  }
  CShapeObject* jump = TextBox(2500, 800, "jump", m_arial, 0, 1);
  // This box has no hyperlink. Its double-click action leads to the page, and the export must turn
  // that into a page link too.
  jump->m_DblClickAction = 9;
  jump->SetActionTarget(pageId);
  const std::string pdf = PathOf("links.pdf");
  m_document->ExportPdfFile(pdf.c_str(), Options(0));
  const std::string text = ReadText(pdf);
  // The four are the web address, this page, the document file and the jump box. The program, the
  // removed link and the unknown page must leave no annotation.
  EXPECT_EQ(CountOf(text, "/Subtype /Link"), 4) << text;
  // PDF strings are written in octal, as PostScript ones.
  EXPECT_NE(text.find("/URI " + PsShown("http://example.com/x")), std::string::npos);
  EXPECT_NE(text.find("/URI " + PsShown("file:///C:/docs/a.pxd")), std::string::npos);
  // Two destinations inside the document are expected, one from the hyperlink with this page's id
  // and one from the double-click action.
  EXPECT_EQ(CountOf(text, "/Border [0 0 0]\r\n/Dest ["), 2);
  EXPECT_EQ(text.find("/Launch"), std::string::npos);
  EXPECT_EQ(text.find(PsShown("calc.exe")), std::string::npos);
  if (externaltools::HaveQpdf()) {
    int status = 0;
    externaltools::Run("qpdf --check '" + pdf + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(RenderObjectToVectorTest, NonPrintingObjectsAreLeftOutOfBoth) {
  TextBox(1000, 800, "Shown words", m_arial, 0, 1);
  CShapeObject* hidden = TextBox(1000, 1300, "Unprinted words", m_arial, 0, 1);
  hidden->SetNonPrinting(1);
  const std::string eps = PathOf("h.eps");
  const std::string pdf = PathOf("h.pdf");
  m_document->ExportEps(eps.c_str(), "", Options(0));
  m_document->ExportPdfFile(pdf.c_str(), Options(0));
  const std::string epsText = ReadText(eps);
  EXPECT_NE(epsText.find(PsShown("Shown")), std::string::npos);
  // The search must use the octal form. The plain word would be missing from the file in either
  // case, and the check could not fail.
  EXPECT_EQ(epsText.find(PsShown("Unprinted")), std::string::npos);
  if (externaltools::HavePoppler()) {
    const std::string text = externaltools::Run("pdftotext '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(text.find("Shown words"), std::string::npos) << text;
    EXPECT_EQ(text.find("Unprinted"), std::string::npos) << text;
  }
}

TEST_F(RenderObjectToVectorTest, ChildrenInListOrderFilledSectionsFilledOnly) {
  CDrawing& drawing = m_document->m_Drawing;
  // Pure palette colours give setrgbcolor operands of exactly 0 and 1, so each box can be
  // recognised in the file by a fixed line.
  drawing.SetPaletteColor(10, RGB(255, 0, 0));
  drawing.SetPaletteColor(20, RGB(0, 255, 0));
  drawing.SetPaletteColor(30, RGB(0, 0, 255));
  const int colours[] = {10, 20, 30};
  double x = 500;
  for (int colour : colours) {
    CShapeObject* box = AddBox(x += 700, 800, 600, 200);
    box->SetFillForegnd(static_cast<BYTE>(colour));
    box->m_LinePattern = 0;
    box->RefreshGeometry();
  }
  const std::string eps = PathOf("order.eps");
  m_document->ExportEps(eps.c_str(), "", Options(0));
  const std::string text = ReadText(eps);
  // Searching starts behind the page setup so that operators in the prologue's own definitions are
  // not taken for drawing.
  const std::size_t body = text.find("%%EndPageSetup");
  const std::size_t red = text.find("1 0 0 setrgbcolor", body);
  const std::size_t green = text.find("0 1 0 setrgbcolor", body);
  const std::size_t blue = text.find("0 0 1 setrgbcolor", body);
  ASSERT_NE(red, std::string::npos);
  ASSERT_NE(green, std::string::npos);
  ASSERT_NE(blue, std::string::npos);
  // Later operators paint over earlier ones, so the positions in the file show the stacking order,
  // which must be the order of the list.
  EXPECT_LT(red, green);
  EXPECT_LT(green, blue);
  // A filled closed box with no line is filled, never stroked.
  EXPECT_EQ(CountOf(text.substr(body), "\nstroke\n"), 0);
}

TEST_F(RenderObjectToVectorTest, FilledBoxesKeepTheirBorderInBoth) {
  // Both renderers are required because the same measurements are made on both files; without
  // either one the whole test is skipped.
  if (!externaltools::HaveGhostscript() || !externaltools::Have("pdftoppm")) GTEST_SKIP() << "gs or pdftoppm missing";
  CDrawing& drawing = m_document->m_Drawing;
  drawing.SetPaletteColor(20, RGB(255, 255, 0));
  drawing.SetPaletteColor(30, RGB(0, 0, 255));
  CShapeObject* box = AddBox(1000, 800, 600, 200);
  box->SetFillForegnd(20);
  box->m_FillPattern = 1;
  box->m_LinePattern = 1;
  box->m_LineColor = 30;
  box->m_LineWeight = 3;
  box->RefreshGeometry();
  const std::string eps = PathOf("border.eps");
  const std::string pdf = PathOf("border.pdf");
  m_document->ExportEps(eps.c_str(), "", Options(0));
  m_document->ExportPdfFile(pdf.c_str(), Options(0));
  int status = 0;
  // At 72 dots per inch one pixel is one point, and pdftoppm below uses the same resolution, so
  // one set of limits fits both pictures.
  externaltools::Run("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=ppmraw -sOutputFile='" +
                         PathOf("border-eps.ppm") + "' '" + eps + "' 2>&1",
                     &status);
  ASSERT_EQ(status, 0);
  // The option for a single file keeps the page number out of the name, so the result is
  // border-pdf.ppm.
  externaltools::Run("pdftoppm -r 72 -singlefile '" + pdf + "' '" + PathOf("border-pdf") + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  for (const char* name : {"border-eps.ppm", "border-pdf.ppm"}) {
    ppm::Picture picture;
    ASSERT_TRUE(picture.Read(PathOf(name))) << name;
    // The colour limits are loose because smoothing along the edges mixes the border with the fill
    // and the page.
    const int yellow = picture.Count([](ppm::Rgb p) { return p.r > 200 && p.g > 200 && p.b < 80; });
    const int blue = picture.Count([](ppm::Rgb p) { return p.r < 80 && p.g < 80 && p.b > 180; });
    EXPECT_GT(yellow, 100) << name;
    // The border runs round the whole box: at least its two long sides.
    EXPECT_GT(blue, 2 * 600 * 72 / 254) << name;
  }
}

TEST(DibToRgbRows, TopRowFirstInRedGreenBlue) {
  // A 2 x 2 24-bit DIB, bottom row first, rows padded to 8 bytes.
  const int pitch = 8;
  // GHND gives zeroed memory, so the two padding bytes of each row are 0 and would show up in the
  // result if they were not skipped.
  HGLOBAL dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 2 * pitch);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(dib));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = 2;
  header.biHeight = 2;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = 2 * pitch;
  std::memcpy(bytes, &header, sizeof(header));
  // Bottom row: blue, green, red of two pixels; then the top row.
  const unsigned char rows[2][6] = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  // Rows are copied six bytes at a time to starts 8 bytes apart, because a DIB row is rounded up
  // to a multiple of four bytes.
  std::memcpy(bytes + sizeof(header), rows[0], 6);
  std::memcpy(bytes + sizeof(header) + pitch, rows[1], 6);
  GlobalUnlock(dib);
  int width = 0;
  int height = 0;
  // The function takes over the handle and frees it, so the test must not use or free it
  // afterwards.
  const std::vector<unsigned char> rgb = DibToRgbRows(dib, &width, &height);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 2);
  // The second stored row is the top one and comes out first; its first pixel 7, 8, 9 is blue,
  // green, red and becomes 9, 8, 7.
  EXPECT_EQ(rgb, (std::vector<unsigned char>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));

  // A DIB of height 0 gives no rows (and is freed all the same).
  HGLOBAL flat = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 16);
  header.biHeight = 0;
  std::memcpy(GlobalLock(flat), &header, sizeof(header));
  GlobalUnlock(flat);
  EXPECT_TRUE(DibToRgbRows(flat, &width, &height).empty());
  // Width still held 2 from the first call, so 0 shows that the outputs are reset even when there
  // are no rows.
  EXPECT_EQ(width, 0);
  EXPECT_TRUE(DibToRgbRows(nullptr, &width, &height).empty());
}

TEST_F(RenderObjectToVectorTest, RenderObjectToBitmapDrawsOnThePaleBackground) {
  CShapeObject* box = AddBox(1000, 800, 600, 200);
  box->m_FillPattern = 0;
  box->RefreshGeometry();
  // The caller owns the returned bitmap, hence the unique_ptr.
  std::unique_ptr<CBitmap> bitmap(RenderObjectToBitmap(box, &m_document->m_Drawing, 0));
  ASSERT_NE(bitmap, nullptr);
  const CSize size = SizeOf(*bitmap);
  // The box is three times as wide as it is high, and the bitmap must keep that direction.
  EXPECT_GT(size.cx, size.cy);
  // The unfilled inside shows the background the bitmap starts with.
  EXPECT_EQ(PixelOf(*bitmap, size.cx / 2, size.cy / 2), RGB(0xFA, 0xFA, 0xFA));
  // The object is bound to its own page context again.
  EXPECT_EQ(box->GetPageContext(), m_context);
}


using CEpsOutputDeviceTest = VectorExportDriversTest;

// A memory context holding a width x height bitmap of the colours given
// row by row.
class EpsSourcePicture {
 public:
  EpsSourcePicture(int width, int height, const std::vector<COLORREF>& colours) {
    m_memory.CreateCompatibleDC(nullptr);
    CDC* screen = CDC::FromHandle(::GetDC(nullptr));
    // The bitmap is made to match the screen and not m_memory: a new memory context holds a
    // monochrome bitmap, and one compatible with it would lose the colours.
    m_bitmap.CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen->GetSafeHdc());
    m_previous = m_memory.SelectObject(&m_bitmap);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) m_memory.SetPixel(x, y, colours[static_cast<std::size_t>(y * width + x)]);
  }
  // The old bitmap goes back in before the members are destroyed. m_bitmap is destroyed first,
  // being declared after m_memory, and GDI does not delete a bitmap that is still selected into a
  // context.
  ~EpsSourcePicture() { m_memory.SelectObject(m_previous); }
  CDC& Dc() { return m_memory; }
  CBitmap& Bitmap() { return m_bitmap; }

 private:
  CDC m_memory;
  CBitmap m_bitmap;
  CBitmap* m_previous = nullptr;
};

TEST_F(CEpsOutputDeviceTest, DrawImageWritesTheMirrorTurnAndRows) {
  EpsSourcePicture source(2, 1, {RGB(0x12, 0x34, 0x56), RGB(0xAB, 0xCD, 0xEF)});
  const std::string path = PathOf("image.eps");
  {
    // The inner block ends the device's life before the file is read, so nothing is left waiting
    // in an open file.
    CEpsOutputDevice device(path.c_str(), nullptr);
    ASSERT_TRUE(device.IsOpen());
    EXPECT_EQ(device.m_PrintingMark, 5);
    device.WriteHeader(RECT{0, 0, 1000, 1000}, "image");
    // The angle is in radians and the file has whole degrees with the sign turned: 0.5 is 28.65
    // degrees, written as -28. The flag 1 gives the mirroring scale of -1 1, and 40 by 20 is the
    // size on the page.
    EXPECT_TRUE(device.DrawImage(10, 20, 0.5, 1, 40, 20, &source.Dc()));
    EXPECT_TRUE(device.Finish());
  }
  const std::string text = ReadText(path);
  EXPECT_NE(text.find("10 20 translate\r\n-1 1 scale\r\n \r\n-28 rotate\r\n40 20 scale\r\n"), std::string::npos)
      << text;
  // These are the picture's width, height and bits per component, followed by the matrix that maps
  // the unit square onto 2 x 1 source pixels.
  EXPECT_NE(text.find("2 1 8[2 0 0 1 0 0]\r\n"), std::string::npos);
  // Every pixel is written as six hex digits in red, green, blue order, left to right.
  EXPECT_NE(text.find("colorimage\r\n123456ABCDEF\r\n%ADOeod\r\ngrestore\r\n"), std::string::npos) << text;
  if (externaltools::HaveGhostscript()) {
    int status = 0;
    const std::string out =
        externaltools::Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // The output is searched as well as the exit status, so an error that Ghostscript only prints
    // fails the test too.
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  }
}

TEST_F(CEpsOutputDeviceTest, ObjectsDrawnOnItReachTheDevice) {
  // A hatched box and a raster picture drawn through a page context whose
  // device is the EPS device.
  CShapeObject* box = AddBox(1000, 800, 600, 200);
  box->m_FillPattern = 5;
  box->RefreshGeometry();
  auto* picture = Add(m_root, new CRasterPictureObject, 2000, 800, 100, 50);
  EpsSourcePicture pixels(4, 2, std::vector<COLORREF>(8, RGB(0x33, 0x66, 0x99)));
  // Detach takes the handle out of the CBitmap, so the destructor of pixels will not delete the
  // bitmap the picture has been given.
  picture->SetBitmap(static_cast<HBITMAP>(pixels.Bitmap().Detach()), nullptr, 2000, 800, FALSE);
  picture->RefreshGeometry();

  const std::string path = PathOf("drawn.eps");
  CDC memory;
  ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
  CBitmap canvas;
  CDC* screen = CDC::FromHandle(::GetDC(nullptr));
  canvas.CreateCompatibleBitmap(screen, 1200, 800);
  ::ReleaseDC(nullptr, screen->GetSafeHdc());
  CBitmap* previous = memory.SelectObject(&canvas);
  CExportPageContext context;
  // The order matters: drawing, page and zoom are set before the scale is updated, and the
  // rectangle is converted to page units only after that.
  context.SetDrawing(&m_document->m_Drawing);
  context.SetCurrentPage(Page());
  context.SetZoom(1.0);
  context.UpdateScale();
  context.SetOutputTargets(context.DeviceToPageRect(RECT{0, 0, 1200, 800}));
  auto owned = std::make_unique<CEpsOutputDevice>(path.c_str(), &memory);
  // Ownership moves to the context in the next line, so a plain pointer is kept for the calls
  // below. It must not be used once the context gives up the device.
  CEpsOutputDevice* device = owned.get();
  context.SetOutputDevice(std::move(owned));
  context.SetOutputMode(1);
  device->WriteHeader(RECT{0, 0, 1200, 800}, "drawn");
  device->BeginPage("", 0, 1, -1, 800);
  for (CMapObject* object : {static_cast<CMapObject*>(box), static_cast<CMapObject*>(picture)}) {
    // The result of IsVisibleInView is ignored; the call is made because it also draws the object
    // through its current page context, here onto the EPS device. The view's context is put back
    // at once, since the local one is gone at the end of the test while the objects live on.
    object->SetPageContext(&context);
    object->IsVisibleInView();
    object->SetPageContext(m_context);
  }
  // The shape's fill left its code with the device.
  EXPECT_EQ(device->m_FillPattern, 5);
  EXPECT_TRUE(device->Finish());
  // Dropping the device comes before the file is read and before the memory context it was given
  // loses its canvas.
  context.SetOutputDevice(nullptr);
  memory.SelectObject(previous);
  const std::string text = ReadText(path);
  // One trace is expected from each object: the pattern and eofill from the hatched box, the
  // colour image from the picture.
  EXPECT_NE(text.find("setpxpattern \r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("eofill"), std::string::npos);
  EXPECT_NE(text.find("colorimage\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("%%Page: Page-1"), std::string::npos);
  if (externaltools::HaveGhostscript()) {
    int status = 0;
    const std::string out =
        externaltools::Run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  }
}


// One style's font at a 1000-unit em on a screen context, as the drivers
// prepare it.
class PreparedFont {
 public:
  PreparedFont(const char* face, int style, BYTE charset) {
    font.style = style;
    // Built like the drivers' own keys, with font index 3 in the low bits and the style from bit
    // 24 up.
    font.key = 3 + (style << 24);
    font.charset = charset;
    font.logFont.lfHeight = -1000;
    // Bit 1 of the style is bold and bit 2 italic, so 3 asks for both.
    font.logFont.lfWeight = (style & 1) != 0 ? 700 : 400;
    font.logFont.lfItalic = (style & 2) != 0 ? 1 : 0;
    font.logFont.lfCharSet = charset;
    std::snprintf(font.logFont.lfFaceName, sizeof(font.logFont.lfFaceName), "%s", face);
    m_screen = ::GetDC(nullptr);
    m_dc = CDC::FromHandle(m_screen);
    m_font.CreateFontIndirect(&font.logFont);
    m_previous = m_dc->SelectObject(&m_font);
  }
  ~PreparedFont() {
    // The font must leave the context before the context is released and before m_font, destroyed
    // after this body, deletes it.
    m_dc->SelectObject(m_previous);
    ::ReleaseDC(nullptr, m_screen);
  }
  CDC& Dc() { return *m_dc; }
  CVectorFontStyle font;

 private:
  HDC m_screen = nullptr;
  CDC* m_dc = nullptr;
  CFont m_font;
  CFont* m_previous = nullptr;
};

TEST(VectorExportFontRecords, CodePagesFlagsAngleAndGlyphs) {
  {
    PreparedFont arial("Arial", 0, 0);
    // The flag starts with the opposite of the expected answer, here and in the blocks below, so
    // the checks prove that the call wrote it.
    bool encoding = false;
    const PdfFontRecord pdf = MakePdfFontRecord(arial.Dc(), arial.font, &encoding);
    EXPECT_EQ(pdf.codePage, 1252);
    EXPECT_TRUE(encoding);
    // Nonsymbolic only: a viewer that draws its own face for an Arial left
    // out of the file must not draw it bold or with serifs.
    EXPECT_EQ(pdf.flags, 0x20);
    EXPECT_EQ(pdf.key, 3);
    // Widths are 95 % of the advances, truncated.
    EXPECT_GT(pdf.widths[static_cast<int>('A')], 0);
    std::vector<ExportGlyph> glyphs;
    const ExportFont eps = MakeEpsFontRecord(arial.Dc(), arial.font, false, &glyphs);
    // The base name is the PostScript name of the face GDI actually chose for Arial, while
    // faceName keeps the name that was asked for.
    EXPECT_EQ(eps.baseFontName, "LiberationSans");
    EXPECT_EQ(eps.faceName, "Arial");
    EXPECT_EQ(eps.codePage, 1252);
    EXPECT_TRUE(glyphs.empty());
    MakeEpsFontRecord(arial.Dc(), arial.font, true, &glyphs);
    // Printable ASCII alone has 95 codes, so more than 90 outlines shows that the whole range was
    // walked and not just a few letters.
    ASSERT_GT(glyphs.size(), 90u);
    bool sawA = false;
    for (const ExportGlyph& glyph : glyphs) {
      if (glyph.code != 'A') continue;
      sawA = true;
      EXPECT_GT(glyph.points.size(), 3u);
      // The list of contour starts ends with the total number of points, so each contour runs from
      // its own start to the next entry, the last one included.
      EXPECT_EQ(glyph.contourStarts.back(), static_cast<int>(glyph.points.size()));
    }
    // Without this check the loop would pass unnoticed if no glyph had the code of A.
    EXPECT_TRUE(sawA);
    // A TrueType face is embedded whole.
    EXPECT_FALSE(EmbeddableFontFile(arial.Dc()).empty());
  }
  {
    // A charset without a code page: EPS takes 1252, PDF none and no
    // encoding.
    PreparedFont odd("Arial", 0, 200);
    bool encoding = true;
    EXPECT_EQ(MakePdfFontRecord(odd.Dc(), odd.font, &encoding).codePage, -1);
    EXPECT_FALSE(encoding);
    EXPECT_EQ(MakeEpsFontRecord(odd.Dc(), odd.font, false, nullptr).codePage, 1252);
  }
  {
    PreparedFont symbol("Symbol", 0, SYMBOL_CHARSET);
    bool encoding = true;
    // The value 4 marks a symbolic font. The serif bit 2 is masked out because it depends on the
    // face that the system supplies for Symbol.
    EXPECT_EQ(MakePdfFontRecord(symbol.Dc(), symbol.font, &encoding).flags & ~2, 4);
    EXPECT_FALSE(encoding);
  }
  {
    // The metrics give tenths of a degree; the record degrees.
    PreparedFont italic("Times New Roman", 2, 0);
    OUTLINETEXTMETRIC metrics{};
    ASSERT_NE(italic.Dc().GetOutlineTextMetrics(sizeof(metrics), &metrics), 0u);
    // An angle of 0 would make the comparison below hold even if nothing were converted.
    ASSERT_NE(metrics.otmItalicAngle, 0);
    const PdfFontRecord pdf = MakePdfFontRecord(italic.Dc(), italic.font, nullptr);
    // Tenths are rounded to whole degrees: -155, for example, would give -15.5 and then -16. The
    // limits of 5 and 30 further down catch a value left in tenths or divided twice.
    EXPECT_EQ(pdf.italicAngle, static_cast<int>(std::lround(metrics.otmItalicAngle / 10.0)));
    EXPECT_GT(std::abs(pdf.italicAngle), 5);
    // Serif (from the face's own classification) and italic.
    EXPECT_EQ(pdf.flags, 0x20 | 0x40 | 2);
    PreparedFont bold("Arial", 1, 0);
    // The bold face adds the force-bold bit 0x40000 to nonsymbolic, and neither the serif nor the
    // italic bit may be set.
    EXPECT_EQ(MakePdfFontRecord(bold.Dc(), bold.font, nullptr).flags, 0x40000 | 0x20);
    EXPECT_LT(std::abs(pdf.italicAngle), 30);
  }
}

}  // namespace
