// Cutting pages into printed sheets: one sheet, the two placement orders,
// overlaps by the effective margins, fit-to pages, sheets for objects
// outside the page, and pages that give no sheet at all.
#include <cmath>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "objects/group/CGroupObject.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"

namespace {

struct OutsideSheetsApplication : docfakes::FakeApplication {
  BOOL AddsSheetsForOutsideObjects() override { return outsideSheets; }
  BOOL outsideSheets = FALSE;
};

using Tile = CPlexarDoc::CPrintTile;

class PrintTilesTest : public DocumentTest {
 protected:
  // A portrait printer, paper 2100 by 2970 with 100 unprintable on every
  // side, and a document of one page 4000 by 5000 at scale 1.
  void SetUp() override {
    CPrinterMetrics& p = application.printer;
    p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = p.largestMargin = 100;
    p.paperWidth = 2100;
    p.paperHeight = 2970;
    p.printableWidth = 1900;
    p.printableHeight = 2770;
    document = NewDocument();
    document->SetOrientation(1);
    drawing = document->GetDrawing();
    drawing->PageWidth = 4000;
    drawing->PageHeight = 5000;
    page = docfakes::AddPage(*drawing, "Plan");
    page->SetDocument(document);
    page->GetRootGroup()->SetPageContext(&context);
    SetObjects(50, 50, 3900, 4900);
  }
  void SetObjects(double left, double top, double right, double bottom) {
    page->GetRootGroup()->SetBoundsCorners(CDoublePoint(left, top), CDoublePoint(right, bottom));
  }
  static void ExpectTiles(const std::vector<Tile>& actual, const std::vector<Tile>& expected) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      EXPECT_DOUBLE_EQ(expected[k].left, actual[k].left) << "tile " << k;
      EXPECT_DOUBLE_EQ(expected[k].right, actual[k].right) << "tile " << k;
      EXPECT_DOUBLE_EQ(expected[k].top, actual[k].top) << "tile " << k;
      EXPECT_DOUBLE_EQ(expected[k].bottom, actual[k].bottom) << "tile " << k;
      EXPECT_EQ(expected[k].pageIndex, actual[k].pageIndex) << "tile " << k;
    }
  }

  OutsideSheetsApplication application;
  docfakes::ScriptedPrompt prompt;
  CPageContext context;
  CPlexarDoc* document = nullptr;
  CDrawing* drawing = nullptr;
  CMapPage* page = nullptr;
};

// Objects on one sheet give one tile at the origin, the sheet's size in
// object coordinates (times the scale), whatever the placement method.
TEST_F(PrintTilesTest, APageOnOneSheetGivesOneTileAtTheOrigin) {
  drawing->PageWidth = 2000;
  drawing->PageHeight = 2800;
  SetObjects(10, 10, 1900, 2700);
  document->AddPrintTiles(1, 1.0);
  ExpectTiles(document->m_PrintTiles, {{0, 2100, 0, 2970, 0}});

  drawing->GetScaleCell()->SetDouble(2.0);
  SetObjects(20, 20, 3800, 5400);
  document->m_PrintTiles.clear();
  document->AddPrintTiles(1, 1.0);
  ExpectTiles(document->m_PrintTiles, {{0, 4200, 0, 5940, 0}});
}

// Columns start a printable width apart, so that neighbours overlap by the
// two unprintable margins; the document's margin replaces a smaller one.
TEST_F(PrintTilesTest, SheetsComeInTheOrderOfThePlacementMethodAndOverlapByTheEffectiveMargins) {
  struct Case {
    BYTE method;
    int margin;
    std::vector<Tile> tiles;
  };
  const Case cases[] = {
      {1, 0, {{0, 2100, 0, 2970, 0}, {0, 2100, 2770, 5740, 0}, {1900, 4000, 0, 2970, 0}, {1900, 4000, 2770, 5740, 0}}},
      {2, 0, {{0, 2100, 0, 2970, 0}, {1900, 4000, 0, 2970, 0}, {0, 2100, 2770, 5740, 0}, {1900, 4000, 2770, 5740, 0}}},
      {2, 150, {{0, 2100, 0, 2970, 0}, {1800, 3900, 0, 2970, 0}, {0, 2100, 2670, 5640, 0}, {1800, 3900, 2670, 5640, 0}}},
  };
  for (const Case& c : cases) {
    document->m_PrintSettings.placementMethod = c.method;
    document->m_PrintSettings.margin = c.margin;
    document->m_PrintTiles.clear();
    document->AddPrintTiles(1, 1.0);
    SCOPED_TRACE(testing::Message() << "method " << int(c.method) << ", margin " << c.margin);
    ExpectTiles(document->m_PrintTiles, c.tiles);
  }
}

// The list only grows: the second page's tiles follow the first's, with its
// own index.
TEST_F(PrintTilesTest, EachPageAppendsItsOwnTiles) {
  drawing->PageWidth = 2000;
  drawing->PageHeight = 2800;
  SetObjects(10, 10, 1900, 2700);
  CMapPage* second = docfakes::AddPage(*drawing, "Second");
  second->GetRootGroup()->SetBoundsCorners(CDoublePoint(10, 10), CDoublePoint(100, 100));
  document->AddPrintTiles(1, 1.0);
  document->AddPrintTiles(2, 1.0);
  document->AddPrintTiles(3, 1.0);
  ExpectTiles(document->m_PrintTiles, {{0, 2100, 0, 2970, 0}, {0, 2100, 0, 2970, 1}});
}

// Objects left of the page move the left edge out by whole sheets only when
// the user asked for their sheets; otherwise the left edge stays at 0.
TEST_F(PrintTilesTest, ObjectsLeftOfThePageGetSheetsOnlyWhenTheUserSaidYes) {
  drawing->PageWidth = 2000;
  drawing->PageHeight = 2800;
  SetObjects(-500, 10, 1900, 2700);
  document->AddPrintTiles(1, 1.0);
  ExpectTiles(document->m_PrintTiles, {{0, 2100, 0, 2970, 0}});

  application.outsideSheets = TRUE;
  document->m_PrintTiles.clear();
  document->AddPrintTiles(1, 1.0);
  ExpectTiles(document->m_PrintTiles, {{-2100, 0, 0, 2970, 0}, {-200, 1900, 0, 2970, 0}});
}

// Fit to 4 pages: the content widened by 2 on every side, cut at the page's
// fit scale; a row that the previous one already ends is dropped. A page
// with nothing on it is cut as in actual size.
TEST_F(PrintTilesTest, FitToPagesCutsTheWidenedContentAtTheFitScale) {
  CPrinterMetrics& p = application.printer;
  p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = p.largestMargin = 0;
  drawing->PrintSize = 1;
  drawing->m_PrintSizeCount = 2;
  // 8400 wide with the rim over two sheets: fit scale 2. 5940 high: the
  // first row, 2970 x 2, already reaches the bottom.
  SetObjects(2, 2, 8398, 5938);
  page->ComputeFitScale();
  ASSERT_DOUBLE_EQ(2.0, page->GetFitScale());
  document->AddPrintTiles(1, 1.0);
  ExpectTiles(document->m_PrintTiles, {{0, 4200, 0, 5940, 0}, {4200, 8400, 0, 5940, 0}});

  SetObjects(7, 7, 7, 7);
  page->ComputeFitScale();
  document->m_PrintTiles.clear();
  document->AddPrintTiles(1, 1.0);
  ExpectTiles(document->m_PrintTiles, {{0, 2100, 0, 2970, 0}});
}

// In zoom mode a sheet covers paper / zoom of the page.
TEST_F(PrintTilesTest, ZoomShrinksWhatOneSheetCovers) {
  drawing->PageWidth = 2000;
  drawing->PageHeight = 2800;
  SetObjects(10, 10, 1000, 1400);
  document->AddPrintTiles(1, 2.0);
  ExpectTiles(document->m_PrintTiles, {{0, 1050, 0, 1485, 0}});
}

// Without paper or a printable area, or with a zoom that cannot divide,
// nothing is cut; a page that would need more than the cap is refused with
// one message and no tile.
TEST_F(PrintTilesTest, NoPaperNoPrintableAreaAndHugePagesGiveNoTiles) {
  struct Case {
    const char* what;
    int paperWidth;
    int margin;
    double zoom;
    double pageWidth;
    size_t messages;
  };
  const Case cases[] = {
      {"zero paper", 0, 100, 1.0, 4000, 0},
      {"margins over the paper", 2100, 1100, 1.0, 4000, 0},
      {"zero zoom", 2100, 100, 0.0, 4000, 0},
      {"non-finite zoom", 2100, 100, NAN, 4000, 0},
      {"more sheets than the cap", 2100, 100, 1.0, 1e9, 1},
  };
  for (const Case& c : cases) {
    application.printer.paperWidth = c.paperWidth;
    document->m_PrintSettings.margin = c.margin;
    drawing->PageWidth = c.pageWidth;
    SetObjects(50, 50, c.pageWidth - 100, 4900);
    document->m_PrintTiles.clear();
    prompt.shown.clear();
    document->AddPrintTiles(1, c.zoom);
    EXPECT_TRUE(document->m_PrintTiles.empty()) << c.what;
    ASSERT_EQ(c.messages, prompt.shown.size()) << c.what;
  }
  EXPECT_EQ("The page Plan would need more than 10000 sheets of paper. It is not printed.", prompt.shown[0].text);
}

}  // namespace
