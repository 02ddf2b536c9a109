// The EPS and PDF export drivers on a real map in a real map window: the
// files read back by Ghostscript, qpdf and poppler, the fonts prepared,
// the exported area per mode, links, and the writers left clean after a
// failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/CDrawing.h"
#include "core/CFontTable.h"
#include "document/CVectorExportOptions.h"
#include "export/pictures/VectorExportDrivers.h"
#include "export/render/VectorRenderers.h"
#include "export/vector/ExportFrontEnd.h"
#include "objects/shape/CTextBlock.h"
#include "tests/export/PictureExportSupport.h"
#include "tests/support/ExternalTools.h"

namespace {

using picture_export::PictureExportFixture;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

class VectorExportDriversTest : public PictureExportFixture {
 protected:
  void SetUp() override {
    PictureExportFixture::SetUp();
    if (HasFatalFailure()) return;
    CFontTable& fonts = m_document->m_Drawing.GetFontTable();
    m_arial = fonts.Add(CFontEntry("Arial", 0, 0));
    m_times = fonts.Add(CFontEntry("Times New Roman", 0, 0));
  }
  void TearDown() override {
    PsExportResetWriter();
    PictureExportFixture::TearDown();
  }

  // A box with text in one run of font, style and size; fill code fill.
  CShapeObject* TextBox(double x, double y, const char* text, int font, int style, int fill) {
    CShapeObject* box = AddBox(x, y, 600, 200);
    box->m_FillPattern = fill;
    box->SetFillForegnd(100);
    box->m_FillPatColor = 200;
    BYTE charset = 0;
    box->m_TextBlock->SetDefaultFormat();
    box->m_TextBlock->SetText(CString(text), &charset, nullptr);
    box->m_TextBlock->TextWidth.SetDouble(600);
    box->m_TextBlock->TextHeight.SetDouble(200);
    box->m_TextBlock->DeleteCharRuns();
    auto* run = new CCharRun;
    run->m_EndPosition = static_cast<int>(std::strlen(text));
    box->m_TextBlock->m_Character.Add(run);
    run->Font.SetValue(font);
    run->Style.SetValue(static_cast<BYTE>(style));
    run->Size.SetValue(14);
    box->SetShowText(1);
    box->RefreshGeometry();
    return box;
  }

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
  if (const char* keep = std::getenv("TESSIVO_KEEP_VECTOR_EXPORT")) {
    std::system(("cp '" + eps + "' '" + pdf + "' '" + keep + "'").c_str());
  }
  EXPECT_TRUE(m_prompt.texts.empty());

  const std::string epsText = ReadText(eps);
  ASSERT_NE(epsText.find("%!PS-Adobe-3.0 EPSF-3.0"), std::string::npos);
  EXPECT_NE(epsText.find("Plain words"), std::string::npos);
  // The font is named by its PostScript name.
  EXPECT_NE(epsText.find("LiberationSerif-BoldItalic"), std::string::npos);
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
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1) << info;
    const std::string fonts = externaltools::Run("pdffonts '" + pdf + "' 2>/dev/null");
    EXPECT_NE(fonts.find("yes"), std::string::npos) << fonts;
  }
}

TEST_F(VectorExportDriversTest, OnlyTheStylesThePagesUseArePrepared) {
  TextBox(1000, 800, "Arial plain", m_arial, 0, 1);
  TextBox(1000, 1300, "Times bold italic", m_times, 3, 1);
  const std::vector<CVectorFontStyle> fonts = PrepareVectorFonts(*m_document, {0});
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].key, m_arial);
  EXPECT_EQ(fonts[0].logFont.lfWeight, 400);
  EXPECT_EQ(fonts[1].key, m_times + 3 * (1 << 24));
  EXPECT_EQ(fonts[1].logFont.lfWeight, 700);
  EXPECT_EQ(fonts[1].logFont.lfItalic, 1);
  EXPECT_EQ(fonts[1].logFont.lfHeight, -1000);
}

TEST_F(VectorExportDriversTest, ExportedAreaPerMode) {
  CShapeObject* a = TextBox(1000, 800, "a", m_arial, 0, 1);
  TextBox(3000, 2000, "b", m_arial, 0, 1);
  m_document->m_Drawing.GetScaleCell()->SetDouble(2.0);
  CVectorExportPlan plan;
  ASSERT_TRUE(PlanVectorExport(*m_document, Options(0), false, plan));
  CVectorExportArea area = VectorExportArea(*m_document, plan);
  // The whole page unscaled, whatever the drawing scale.
  EXPECT_DOUBLE_EQ(area.width, m_document->m_Drawing.GetPageWidth());
  EXPECT_DOUBLE_EQ(area.y, m_document->m_Drawing.GetPageHeight());
  ASSERT_TRUE(PlanVectorExport(*m_document, Options(2), false, plan));
  area = VectorExportArea(*m_document, plan);
  EXPECT_EQ(area.width, 0.0);
  EXPECT_EQ(area.height, 0.0);
  m_view->AddToSelection(a, 1, 1);
  ASSERT_TRUE(PlanVectorExport(*m_document, Options(2), false, plan));
  ASSERT_EQ(plan.selection.size(), 1u);
  area = VectorExportArea(*m_document, plan);
  EXPECT_NEAR(area.width, 300.0, 1e-6);
  EXPECT_NEAR(area.height, 100.0, 1e-6);
  EXPECT_NEAR(area.x, 350.0, 1e-6);
  EXPECT_NEAR(area.y, 450.0, 1e-6);
}

TEST_F(VectorExportDriversTest, FailuresAreToldAndLeaveTheWritersClean) {
  TextBox(1000, 800, "Text", m_arial, 0, 1);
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
  EXPECT_EQ(m_prompt.texts.size(), 3u);
  EXPECT_TRUE(Exists(PathOf("map.pdf")));
  EXPECT_EQ(PdfExportWriter(), nullptr);
}

}  // namespace
