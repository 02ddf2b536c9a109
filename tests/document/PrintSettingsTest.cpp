// The printed sheet in the document's terms: exchange for a printer turned
// the other way, the scale factor and divisor with their truncation, tile
// counts, and the orientation that needs fewer sheets.
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "objects/group/CGroupObject.h"
#include "tests/document/DocumentFixture.h"
#include "tests/document/MapViewAndPrinterFakes.h"

namespace {

class PrintSettingsTest : public DocumentTest {
 protected:
  // A portrait A4 printer at 100 % with margins that differ on every side.
  void SetUp() override {
    CPrinterMetrics& p = application.printer;
    p.marginLeft = 30;
    p.marginTop = 50;
    p.marginRight = 40;
    p.marginBottom = 60;
    p.largestMargin = 60;
    p.paperWidth = 2100;
    p.paperHeight = 2970;
    p.printableWidth = 2030;
    p.printableHeight = 2861;
    p.orientation = 1;
    p.scale = 100;
  }

  struct Metrics {
    CRect margins;
    CSize paper;
    CSize printable;
    int largest = 0;
  };
  static Metrics Get(CPlexarDoc& document, BOOL documentTerms, double divisor) {
    Metrics m;
    document.GetPageMetrics(&m.margins, &m.paper, &m.printable, &m.largest, documentTerms, divisor);
    return m;
  }
  static void ExpectMetrics(const Metrics& m, CRect margins, CSize paper, CSize printable, int largest) {
    EXPECT_EQ(margins.left, m.margins.left);
    EXPECT_EQ(margins.top, m.margins.top);
    EXPECT_EQ(margins.right, m.margins.right);
    EXPECT_EQ(margins.bottom, m.margins.bottom);
    EXPECT_EQ(paper.cx, m.paper.cx);
    EXPECT_EQ(paper.cy, m.paper.cy);
    EXPECT_EQ(printable.cx, m.printable.cx);
    EXPECT_EQ(printable.cy, m.printable.cy);
    EXPECT_EQ(largest, m.largest);
  }

  FakePrinterApplication application;
};

TEST_F(PrintSettingsTest, DocumentTermsExchangeThePairsOfAPrinterTurnedTheOtherWay) {
  CPlexarDoc* document = NewDocument();
  document->SetOrientation(2);
  ExpectMetrics(Get(*document, TRUE, 1.0), {50, 30, 60, 40}, {2970, 2100}, {2861, 2030}, 60);
  // Printer terms give the printer's values and never divide.
  ExpectMetrics(Get(*document, FALSE, 2.0), {30, 50, 40, 60}, {2100, 2970}, {2030, 2861}, 60);
  // The same orientation exchanges nothing; the divisor truncates.
  document->SetOrientation(1);
  ExpectMetrics(Get(*document, TRUE, 4.0), {7, 12, 10, 15}, {525, 742}, {507, 715}, 15);
  // Asking for part of the values fills only those.
  CSize paper;
  document->GetPageMetrics(nullptr, &paper, nullptr, nullptr, TRUE, 1.0);
  EXPECT_EQ(2100, paper.cx);
}

// The factor is printer scale / document scale when they differ; a printer
// scale of 0 leaves it at 1, and so does a document scale of 0, counted as
// 100 rather than divided by.
TEST_F(PrintSettingsTest, PrinterScaleOverDocumentScaleScalesEveryLength) {
  struct Case {
    int printerScale;
    WORD documentScale;
    int paperWidth;
    int marginLeft;
  };
  const Case cases[] = {
      {100, 50, 4200, 60}, {100, 100, 2100, 30}, {0, 50, 2100, 30}, {100, 0, 2100, 30}, {100, 400, 525, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.printerScale << " over " << c.documentScale);
    application.printer.scale = c.printerScale;
    CPlexarDoc* document = NewDocument();
    document->SetPrintScale(c.documentScale);
    for (BOOL documentTerms : {TRUE, FALSE}) {
      const Metrics m = Get(*document, documentTerms, 1.0);
      EXPECT_EQ(c.paperWidth, m.paper.cx);
      EXPECT_EQ(c.marginLeft, m.margins.left);
    }
  }
}

TEST_F(PrintSettingsTest, ThePagesMetricsAreInDocumentTermsWithTheLargestMarginAsGap) {
  CPlexarDoc* document = NewDocument();
  document->SetOrientation(2);
  application.printer.scale = 50;
  const CPageMetrics metrics = static_cast<IPageDocument*>(document)->GetPageMetrics();
  EXPECT_EQ(1485.0, metrics.paperWidth);
  EXPECT_EQ(1050.0, metrics.paperHeight);
  EXPECT_EQ(25.0, metrics.marginLeft);
  EXPECT_EQ(15.0, metrics.marginTop);
  EXPECT_EQ(30.0, metrics.marginRight);
  EXPECT_EQ(20.0, metrics.marginBottom);
  EXPECT_EQ(30.0, metrics.gap);
}

TEST_F(PrintSettingsTest, TileCountsFollowTheFitToIndexAndOrientation) {
  struct Case {
    int index;
    int portraitAcross, portraitDown;
    int landscapeAcross, landscapeDown;
  };
  const Case cases[] = {{0, 1, 1, 1, 1}, {1, 2, 1, 1, 2}, {2, 2, 2, 2, 2}, {3, 4, 2, 2, 4},
                        {4, 4, 4, 4, 4}, {5, 1, 1, 1, 1}, {255, 1, 1, 1, 1}};
  CPlexarDoc* document = NewDocument();
  for (const Case& c : cases) {
    document->GetDrawing()->m_PrintSizeCount = static_cast<BYTE>(c.index);
    int across = 0;
    int down = 0;
    document->SetOrientation(1);
    document->GetTileCounts(across, down);
    EXPECT_EQ(c.portraitAcross, across) << c.index;
    EXPECT_EQ(c.portraitDown, down) << c.index;
    document->SetOrientation(2);
    document->GetTileCounts(across, down);
    EXPECT_EQ(c.landscapeAcross, across) << c.index;
    EXPECT_EQ(c.landscapeDown, down) << c.index;
  }
}

// A page 1000 high on A4 without margins: a page that overhangs one sheet
// by at most 2 units still fits it; one more unit needs a second sheet
// across, which the turned paper avoids. Equal counts keep the printer's
// orientation, whichever it is.
TEST_F(PrintSettingsTest, ChooseOrientationTakesTheOrientationWithFewerSheets) {
  struct Case {
    double pageWidth;
    int printerOrientation;
    BYTE expected;
  };
  const Case cases[] = {{2100, 1, 1}, {2102, 1, 1}, {2103, 1, 2}, {2100, 2, 2}, {2103, 2, 1}};
  CPrinterMetrics& p = application.printer;
  p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = 0;
  for (const Case& c : cases) {
    p.orientation = c.printerOrientation;
    CPlexarDoc* document = NewDocument();
    document->GetDrawing()->PageWidth = c.pageWidth;
    document->GetDrawing()->PageHeight = 1000;
    EXPECT_EQ(c.expected, document->ChooseOrientation()) << c.pageWidth << " " << c.printerOrientation;
  }
}

TEST_F(PrintSettingsTest, ChooseOrientationWithoutAPrintableAreaOrPaper) {
  CPrinterMetrics& p = application.printer;
  CPlexarDoc* document = NewDocument();
  document->GetDrawing()->PageWidth = 5000;
  document->GetDrawing()->PageHeight = 1000;

  // Margins that leave no printable width answer the printer's orientation.
  p.orientation = 2;
  p.marginLeft = 1050;
  p.marginRight = 1050;
  EXPECT_EQ(2, document->ChooseOrientation());
  p.marginLeft = 2000;
  EXPECT_EQ(2, document->ChooseOrientation());

  // No paper: portrait.
  p.paperWidth = 0;
  EXPECT_EQ(1, document->ChooseOrientation());

  // Fitting to pages takes the drawing's own page orientation.
  document->GetDrawing()->PrintSize = 1;
  document->GetDrawing()->PageOrientation = 2;
  EXPECT_EQ(2, document->ChooseOrientation());
}

// Each page measures its content against the sheets in document terms: a
// document turned against the printer measures against the turned paper.
TEST_F(PrintSettingsTest, RecomputeFitScalesMeasuresEveryPageAgainstTheDocumentsSheet) {
  CPrinterMetrics& p = application.printer;
  p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = p.largestMargin = 0;
  CPlexarDoc* document = NewDocument();
  document->GetDrawing()->PrintSize = 1;
  document->GetDrawing()->m_PrintSizeCount = 0;
  CPageContext context;
  for (int i = 0; i < 2; ++i) {
    auto* page = new CMapPage;
    auto* root = new CGroupObject;
    root->SetPageContext(&context);
    // Content 4196 wide and 2966 high, 4200 by 2970 with the 2-unit rim.
    root->SetBoundsCorners(CDoublePoint(2, 2), CDoublePoint(4198, 2968));
    page->SetRootGroup(root);
    page->SetDocument(document);
    document->GetDrawing()->AddPage(page);
  }
  document->SetOrientation(1);
  document->RecomputeFitScales();
  for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(2.0, document->GetDrawing()->GetPage(i)->GetFitScale()) << i;
  // On the turned sheet, 2970 wide and 2100 high, the height decides.
  document->SetOrientation(2);
  document->RecomputeFitScales();
  for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(2970.0 / 2100, document->GetDrawing()->GetPage(i)->GetFitScale()) << i;
}

TEST(PrintSettingsWithoutApplication, NoPrinterMeansZeroMetricsAndPortrait) {
  CPlexarDoc document;
  document.m_bAutoDelete = FALSE;
  CRect margins(1, 1, 1, 1);
  CSize paper(1, 1);
  document.GetPageMetrics(&margins, &paper, nullptr, nullptr, TRUE, 1.0);
  EXPECT_TRUE(margins.IsRectNull());
  EXPECT_EQ(0, paper.cx);
  EXPECT_EQ(0, paper.cy);
  EXPECT_EQ(1, document.ChooseOrientation());
}

}  // namespace
