// Printing the map: where a sheet lands on the paper, its cutting marks,
// the page context put back after every sheet, the question about objects
// outside the sheets, the sheet range of the print dialog and the preview,
// a job that cannot start, and a whole job to the PDF printer.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "objects/shape/CShapeObject.h"
#include "core/IAppOptions.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Printer.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/CPrintDialog.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/MapViewFixture.h"
#include "view/mapview/CPrView.h"

namespace {

// The application's printer as the document measures it.
class PrinterMetricsApplication : public IDocumentApplication {
 public:
  int GetOpeningState() override { return 0; }
  void RegisterOpenDocument(CPlexarDoc*) override {}
  void UnregisterDocument(CPlexarDoc*) override {}
  int GetDocumentCount() override { return 0; }
  CDocument* GetDocument(int) override { return nullptr; }
  IFontNameBox* GetFontNameCombo() override { return nullptr; }
  const CPrinterMetrics& GetPrinterMetrics() override { return metrics; }
  void SerializeFileList(CArchive&) override {}
  BOOL AddsSheetsForOutsideObjects() override { return FALSE; }
  CPrinterMetrics metrics;
};

// The application object as printing uses it: a refresh of the printer
// metrics may bring a new paper size.
class PrintingApplication : public ViewApplication {
 public:
  void SetPrinterOrientation(int orientation, int scale) override { ++orientationCalls; }
  void UpdatePrinterMetrics(BOOL) override {
    if (newPaper.cx > 0) {
      printer->metrics.paperWidth = newPaper.cx;
      printer->metrics.paperHeight = newPaper.cy;
    }
  }
  void ShowSymbolsBar(BOOL show) override { symbolsBar.push_back(show != FALSE); }

  PrinterMetricsApplication* printer = nullptr;
  CSize newPaper{0, 0};
  int orientationCalls = 0;
  std::vector<bool> symbolsBar;
};

// A shape whose drawing fails, as a damaged picture's might.
class FailingShape : public CShapeObject {
 public:
  BOOL IsVisibleInView() override { throw std::runtime_error("drawing failed"); }
};

struct Segment {
  int x0, y0, x1, y1;
};

// The straight lines a recorded sheet drew (MoveTo then LineTo).
std::vector<Segment> Segments(const std::vector<std::string>& calls) {
  std::vector<Segment> segments;
  int x0 = 0;
  int y0 = 0;
  for (const std::string& call : calls) {
    int x = 0;
    int y = 0;
    if (std::sscanf(call.c_str(), "MoveTo(%d,%d)", &x, &y) == 2) {
      x0 = x;
      y0 = y;
    } else if (std::sscanf(call.c_str(), "LineTo(%d,%d)", &x, &y) == 2) {
      segments.push_back({x0, y0, x, y});
      x0 = x;
      y0 = y;
    }
  }
  return segments;
}

CString Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

class PrintingTest : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    // A4 portrait with 5 mm unprintable on every side.
    CPrinterMetrics& m = m_printer.metrics;
    m.marginLeft = m.marginTop = m.marginRight = m.marginBottom = m.largestMargin = 50;
    m.paperWidth = 2100;
    m.paperHeight = 2970;
    m.printableWidth = 2000;
    m.printableHeight = 2870;
    m_application.printer = &m_printer;
    m_previousApplication = SetDocumentApplication(&m_printer);
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    m_root = BindFirstPage(m_context);
    ASSERT_NE(m_root, nullptr);
    m_document->SetOrientation(1);
    m_document->m_Drawing.PageWidth = 2000;
    m_document->m_Drawing.PageHeight = 2800;
  }
  void TearDown() override {
    MapViewFixture::TearDown();
    SetDocumentApplication(m_previousApplication);
  }
  CShapeObject* AddBox(double x, double y, double w, double h, CShapeObject* shape = new CShapeObject) {
    PlaceMember(m_root, shape, x, y, w, h);
    shape->SetBoundsCorners(CDoublePoint(x - w / 2, y - h / 2), CDoublePoint(x + w / 2, y + h / 2));
    return shape;
  }
  // A box with an outline, so that it shows something where it lies.
  CShapeObject* AddShownBox(double x, double y, double w, double h) {
    CShapeObject* shape = AddBox(x, y, w, h);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, w, h), false);
    return shape;
  }
  // Prints sheet of the document's sheet list on a recording printer of
  // 600 dpi; answers its calls.
  std::vector<std::string> PrintOnRecorder(UINT sheet) {
    const HDC recorder = CreateRecordingDC(4961, 7016, 600);
    CDC dc;
    dc.Attach(recorder);
    dc.m_bPrinting = TRUE;
    CPrintInfo info;
    info.m_nCurPage = sheet;
    m_view->OnPrint(&dc, &info);
    std::vector<std::string> calls = GetRecordedCalls(recorder);
    dc.Detach();
    DeleteDC(recorder);
    return calls;
  }
  void UsePdfPrinter(const std::string& output) {
    m_app.SelectPrinter(CreateDevNamesHandle(kPdfPrinterDriver, kPdfPrinterName, output.c_str(), false), nullptr);
  }

  PrinterMetricsApplication m_printer;
  PrintingApplication m_application;
  prompt_support::ScriptedPrompt m_prompt;
  IDocumentApplication* m_previousApplication = nullptr;
  CPageContext* m_context = nullptr;
  CGroupObject* m_root = nullptr;
};

// Where the page's origin lands, in printer pixels from the printable
// area's origin, here one pixel per tenth of a millimetre. The paper has
// unequal unprintable margins, so that centring on the physical paper and
// centring on the printable area differ.
TEST(PrintPlacement, SheetsLandWhereTheirJustificationPutsThem) {
  CPlexarView::CSheetPlacement base;
  base.margins = CRect(40, 60, 20, 10);
  base.paper = CSize(2100, 2970);
  base.printable = CSize(2040, 2900);
  base.largestMargin = 60;
  base.pageWidth = 1000;
  base.pageHeight = 2000;
  struct Case {
    const char* name;
    int sheets;
    BOOL fitTo;
    int justification;
    double sheetLeft;
    double sheetTop;
    // Where the page's top-left corner lies on the physical paper.
    double paperX;
    double paperY;
  };
  const Case cases[] = {
      {"centre of page", 1, FALSE, 2, 0, 0, (2100 - 1000) / 2.0, (2970 - 2000) / 2.0},
      {"right and bottom", 1, FALSE, 3, 0, 0, 2100 - 1000, 2970 - 2000},
      {"left and top", 1, FALSE, 1, 0, 0, 0, 0},
      {"other values left and top", 1, FALSE, 0, 0, 0, 0, 0},
      // The sheet's top-left corner on the paper's top-left corner.
      {"second sheet across", 2, FALSE, 2, 1900, 0, -1900, 0},
      {"fourth sheet of four", 4, FALSE, 3, 1900, 2800, -1900, -2800},
  };
  for (const Case& c : cases) {
    CPlexarView::CSheetPlacement p = base;
    p.sheetsOfPage = c.sheets;
    p.fitTo = c.fitTo;
    p.justification = c.justification;
    p.sheet = CDoubleRect(c.sheetLeft, c.sheetLeft + 2100, c.sheetTop, c.sheetTop + 2970);
    const CDoublePoint offset = CPlexarView::PlaceSheet(p);
    EXPECT_DOUBLE_EQ(offset.x + base.margins.left, c.paperX) << c.name;
    EXPECT_DOUBLE_EQ(offset.y + base.margins.top, c.paperY) << c.name;
  }

  // A page too large for the paper is not justified: its top-left corner
  // goes to the paper's.
  CPlexarView::CSheetPlacement large = base;
  large.justification = 2;
  large.pageWidth = 2200;
  const CDoublePoint offset = CPlexarView::PlaceSheet(large);
  EXPECT_DOUBLE_EQ(offset.x + base.margins.left, 0);
  EXPECT_DOUBLE_EQ(offset.y + base.margins.top, 0);
}

// "Fit to" over 2 x 2 sheets: the content, 3000 by 4000 pixels, is centred
// in what the sheets cover less the largest margin on both sides, or pushed
// to its right and bottom end.
TEST(PrintPlacement, FitToMovesTheContentWithinTheCoveredSheets) {
  CPlexarView::CSheetPlacement p;
  p.fitTo = TRUE;
  p.sheetsOfPage = 4;
  p.margins = CRect(50, 50, 50, 50);
  p.paper = CSize(2100, 2970);
  p.printable = CSize(2000, 2870);
  p.largestMargin = 50;
  p.tilesAcross = 2;
  p.tilesDown = 2;
  p.sheet = CDoubleRect(100, 2200, 200, 3170);
  p.content = CDoubleRect(100, 3100, 200, 4200);
  // Covered: 2000 + 2100 = 4100 across, 2870 + 2970 = 5840 down.
  p.justification = 2;
  CDoublePoint offset = CPlexarView::PlaceSheet(p);
  EXPECT_DOUBLE_EQ(offset.x, -100 + (4100 - 3000 - 100) / 2.0);
  EXPECT_DOUBLE_EQ(offset.y, -200 + (5840 - 4000 - 100) / 2.0);
  p.justification = 3;
  offset = CPlexarView::PlaceSheet(p);
  EXPECT_DOUBLE_EQ(offset.x, -100 + (4100 - 3000 - 100));
  p.justification = 1;
  offset = CPlexarView::PlaceSheet(p);
  EXPECT_DOUBLE_EQ(offset.x, -100);
  EXPECT_DOUBLE_EQ(offset.y, -200);
}

// The top-left sheet of a page on 2 x 2 sheets has neighbours to its right
// and below: three 10 mm marks on each of those margin lines, none on the
// left and top ones.
TEST_F(PrintingTest, CuttingMarksOnTheTopLeftSheetOfFour) {
  m_document->m_PrintSettings.cuttingMarks = 1;
  m_document->m_PrintSettings.margin = 100;
  m_document->m_PrintTiles = {{0, 2100, 0, 2970, 0}, {1900, 4000, 0, 2970, 0}, {0, 2100, 2800, 5770, 0},
                              {1900, 4000, 2800, 5770, 0}};
  const double r = 600 / 254.0;
  // The margin lines in paper tenths of a millimetre: the document's margin
  // (100), never inside the unprintable 50; positions from the printable
  // origin.
  const int leftLine = static_cast<int>((100 - 50) * r);
  const int topLine = static_cast<int>((100 - 50) * r);
  const int rightLine = static_cast<int>((2100 - 100 - 50) * r);
  const int bottomLine = static_cast<int>((2970 - 100 - 50) * r);
  struct Marks {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  const auto marksOf = [&](UINT sheet) {
    Marks marks;
    for (const Segment& s : Segments(PrintOnRecorder(sheet))) {
      const bool vertical = s.x0 == s.x1;
      EXPECT_TRUE(vertical || s.y0 == s.y1) << "slanted line";
      EXPECT_NEAR(vertical ? std::abs(s.y1 - s.y0) : std::abs(s.x1 - s.x0), 100 * r, 1.0);
      if (vertical && s.x0 == leftLine) ++marks.left;
      if (vertical && s.x0 == rightLine) ++marks.right;
      if (!vertical && s.y0 == topLine) ++marks.top;
      if (!vertical && s.y0 == bottomLine) ++marks.bottom;
    }
    return marks;
  };
  const Marks topLeft = marksOf(1);
  EXPECT_EQ(topLeft.right, 3);
  EXPECT_EQ(topLeft.bottom, 3);
  EXPECT_EQ(topLeft.left, 0);
  EXPECT_EQ(topLeft.top, 0);
  const Marks bottomRight = marksOf(4);
  EXPECT_EQ(bottomRight.left, 3);
  EXPECT_EQ(bottomRight.top, 3);
  EXPECT_EQ(bottomRight.right + bottomRight.bottom, 0);

  // Without the setting, no marks at all.
  m_document->m_PrintSettings.cuttingMarks = 0;
  EXPECT_TRUE(Segments(PrintOnRecorder(1)).empty());
}

// Every sheet puts the page context, its output device and the document's
// drawing flag back, also when drawing a sheet throws.
TEST_F(PrintingTest, ASheetLeavesThePageContextAsItWasAlsoWhenDrawingThrows) {
  AddBox(500, 500, 200, 100);
  m_context->SetPageOrigin(12, 34);
  m_context->SetWindowOrigin(-5, -6);
  m_context->SetZoom(0.5);
  m_context->UpdateScale();
  auto* device = dynamic_cast<CGdiOutputDevice*>(m_context->GetOutputDevice());
  ASSERT_NE(device, nullptr);
  const double resolution = m_context->GetResolutionX();
  const double pixelsPerUnit = m_context->GetPixelsPerUnitX();
  m_document->m_PrintTiles = {{0, 2100, 0, 2970, 0}};

  for (bool failing : {false, true}) {
    if (failing) AddBox(800, 800, 100, 100, new FailingShape);
    if (failing) {
      EXPECT_THROW(PrintOnRecorder(1), std::runtime_error);
    } else {
      PrintOnRecorder(1);
    }
    EXPECT_DOUBLE_EQ(m_context->GetPageOrigin().x, 12) << failing;
    EXPECT_DOUBLE_EQ(m_context->GetPageOrigin().y, 34) << failing;
    EXPECT_DOUBLE_EQ(m_context->GetWindowOrigin().x, -5) << failing;
    EXPECT_DOUBLE_EQ(m_context->GetZoom(), 0.5) << failing;
    EXPECT_DOUBLE_EQ(m_context->GetResolutionX(), resolution) << failing;
    EXPECT_DOUBLE_EQ(m_context->GetPixelsPerUnitX(), pixelsPerUnit) << failing;
    EXPECT_EQ(m_context->GetOutputMode(), 0) << failing;
    EXPECT_EQ(device->m_PrintingMark, 1) << failing;
    EXPECT_EQ(device->GetDC(), nullptr) << failing;
    EXPECT_EQ(m_document->m_Painting, 0) << failing;
  }
}

// Objects outside the area the sheets cover are asked about once, and only
// for "Actual Size"; the answer is kept for the sheet computation. Without
// paper nothing is asked.
TEST_F(PrintingTest, TheOutsideQuestionIsAskedOnceOnlyForActualSize) {
  AddShownBox(500, 500, 200, 100);
  AddShownBox(-400, 500, 200, 100);
  AddShownBox(5000, 500, 200, 100);
  struct Case {
    int printSize;
    int paperWidth;
    size_t questions;
  };
  for (const Case c : {Case{0, 2100, 1}, Case{1, 2100, 0}, Case{2, 2100, 0}, Case{0, 0, 0}}) {
    m_prompt.texts.clear();
    m_application.GetApplicationFlags().addOutsideSheets = 0;
    m_document->m_Drawing.PrintSize = static_cast<BYTE>(c.printSize);
    m_printer.metrics.paperWidth = c.paperWidth;
    EXPECT_EQ(m_view->ComputePrintTiles(), 1);
    ASSERT_EQ(m_prompt.texts.size(), c.questions) << c.printSize << " " << c.paperWidth;
    if (c.questions == 1) {
      EXPECT_EQ(m_prompt.texts[0], static_cast<const char*>(Text(IDS_PRINT_OUTSIDE_AREA)));
      EXPECT_EQ(m_application.GetApplicationFlags().addOutsideSheets, 1);
    }
  }

  // Nothing outside: no question, and the earlier answer stays.
  m_printer.metrics.paperWidth = 2100;
  m_document->m_Drawing.PrintSize = 0;
  m_application.GetApplicationFlags().addOutsideSheets = 1;
  while (m_root->m_Members.GetSize() > 1) {
    CMapObject* member = m_root->m_Members[m_root->m_Members.GetSize() - 1];
    m_root->m_Members.RemoveAt(m_root->m_Members.GetSize() - 1);
    delete member;
  }
  m_prompt.texts.clear();
  m_view->ComputePrintTiles();
  EXPECT_TRUE(m_prompt.texts.empty());
  EXPECT_EQ(m_application.GetApplicationFlags().addOutsideSheets, 1);
}

// Whether an object lies outside is its own answer: one that prints
// nothing there (non-printing, or empty) asks nothing, however far out its
// box lies.
TEST_F(PrintingTest, OnlyObjectsPrintingOutsideTheSheetsRaiseTheOutsideQuestion) {
  m_document->m_Drawing.PrintSize = 0;
  AddShownBox(500, 500, 200, 100);
  CShapeObject* far = AddShownBox(5000, 500, 200, 100);
  AddBox(-4000, 500, 200, 100);
  far->SetNonPrinting(1);
  m_view->ComputePrintTiles();
  EXPECT_TRUE(m_prompt.texts.empty());
  far->SetNonPrinting(0);
  m_view->ComputePrintTiles();
  EXPECT_EQ(m_prompt.texts.size(), 1u);
}

// The print dialog's range limits the sheets printed; a paper-size change
// in the dialog computes the sheets again and prints all of them.
TEST_F(PrintingTest, ThePrintDialogsRangeLimitsTheSheetsUnlessThePaperChanged) {
  UsePdfPrinter("");
  // A page of 3 by 1 sheets.
  m_document->m_Drawing.PageWidth = 6000;
  AddBox(300, 300, 100, 100);
  AddBox(5500, 300, 100, 100);
  m_root->SetBoundsCorners(CDoublePoint(250, 250), CDoublePoint(5550, 350));
  for (bool paperChanges : {false, true}) {
    m_application.newPaper = paperChanges ? CSize(2970, 4200) : CSize(0, 0);
    m_printer.metrics.paperWidth = 2100;
    m_printer.metrics.paperHeight = 2970;
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND window, const CString&) -> INT_PTR {
      auto* dialog = dynamic_cast<CPrintDialog*>(CWnd::FromHandle(window));
      if (dialog == nullptr) return IDCANCEL;
      dialog->m_pd.Flags = (dialog->m_pd.Flags & ~PD_ALLPAGES) | PD_PAGENUMS;
      dialog->m_pd.nFromPage = 2;
      dialog->m_pd.nToPage = 2;
      return IDOK;
    });
    CPrintInfo info;
    ASSERT_TRUE(m_view->OnPreparePrinting(&info)) << paperChanges;
    const UINT sheets = static_cast<UINT>(m_document->m_PrintTiles.size());
    ASSERT_GE(sheets, 2u) << paperChanges;
    if (paperChanges) {
      EXPECT_EQ(info.GetFromPage(), 1u);
      EXPECT_EQ(info.GetToPage(), sheets);
    } else {
      EXPECT_EQ(info.GetFromPage(), 2u);
      EXPECT_EQ(info.GetToPage(), 2u);
      EXPECT_EQ(info.GetMaxPage(), 2u);
    }
    m_view->OnEndPrinting(nullptr, &info);
    EXPECT_TRUE(m_document->m_PrintTiles.empty());
  }

  // Cancelling the dialog frees the sheets.
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return IDCANCEL; });
  CPrintInfo cancelled;
  EXPECT_FALSE(m_view->OnPreparePrinting(&cancelled));
  EXPECT_TRUE(m_document->m_PrintTiles.empty());
}

// The symbols bar's setting as the preview reads it.
class SymbolsBarShown : public IAppOptions {
 public:
  SymbolsBarShown() : m_previous(GetAppOptions()) { SetAppOptions(this); }
  ~SymbolsBarShown() override { SetAppOptions(m_previous); }
  double GetDouble(const char*, double fallback) const override { return fallback; }
  int GetInt(const char* name, int fallback) const override {
    return std::string(name) == "ViewSymbolsBar" ? 1 : fallback;
  }

 private:
  IAppOptions* m_previous;
};

// The preview of the second page opens at that page's first sheet, with
// its tool bar, the application's preview flag set and the symbols bar
// hidden; closing it puts all three back.
TEST_F(PrintingTest, ThePreviewOfTheSecondPageStartsAtItsFirstSheet) {
  SymbolsBarShown options;
  UsePdfPrinter("");
  auto* second = new CMapPage;
  second->SetRootGroup(new CGroupObject);
  m_document->m_Drawing.AddPage(second);
  m_document->m_Drawing.PageWidth = 4000;
  m_root->SetBoundsCorners(CDoublePoint(100, 100), CDoublePoint(3900, 2700));
  second->GetRootGroup()->SetBoundsCorners(CDoublePoint(100, 100), CDoublePoint(3900, 2700));
  m_view->m_nCurPage = 1;

  m_view->OnFilePrintPreview();
  auto* preview = dynamic_cast<CPrView*>(FrameOf(m_view)->GetActiveView());
  ASSERT_NE(preview, nullptr);
  const auto& sheets = m_document->m_PrintTiles;
  const UINT first = preview->GetCurrentPage();
  ASSERT_GE(first, 2u);
  ASSERT_LE(first, sheets.size());
  EXPECT_EQ(sheets[first - 1].pageIndex, 1);
  EXPECT_EQ(sheets[first - 2].pageIndex, 0);
  ASSERT_NE(preview->GetToolBar(), nullptr);
  EXPECT_TRUE(preview->GetToolBar()->IsWindowVisible());
  EXPECT_NE(preview->GetToolBar()->GetDlgItem(AFX_ID_PREVIEW_NEXT), nullptr);
  EXPECT_EQ(m_application.GetApplicationFlags().printPreview, 1);
  EXPECT_EQ(m_application.symbolsBar, std::vector<bool>{false});

  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  EXPECT_EQ(FrameOf(m_view)->GetActiveView(), m_view);
  EXPECT_EQ(m_application.GetApplicationFlags().printPreview, 0);
  EXPECT_EQ(m_application.symbolsBar, (std::vector<bool>{false, true}));
  EXPECT_TRUE(m_document->m_PrintTiles.empty());
}

// "Fit to" 4 pages on portrait paper lays the page over two sheets across
// and two down.
TEST_F(PrintingTest, FitToFourPagesOnPortraitGivesTwoByTwoSheets) {
  UsePdfPrinter("");
  m_document->m_Drawing.PrintSize = 1;
  m_document->m_Drawing.m_PrintSizeCount = 2;
  m_root->SetBoundsCorners(CDoublePoint(100, 100), CDoublePoint(1900, 2700));
  CPrintInfo info;
  info.m_bPreview = TRUE;
  ASSERT_TRUE(m_view->OnPreparePrinting(&info));
  std::set<double> lefts;
  std::set<double> tops;
  for (const CPlexarDoc::CPrintTile& sheet : m_document->m_PrintTiles) {
    EXPECT_EQ(sheet.pageIndex, 0);
    lefts.insert(sheet.left);
    tops.insert(sheet.top);
  }
  EXPECT_EQ(m_document->m_PrintTiles.size(), 4u);
  EXPECT_EQ(lefts.size(), 2u);
  EXPECT_EQ(tops.size(), 2u);
  EXPECT_EQ(info.GetMaxPage(), 4u);
  m_view->OnEndPrinting(nullptr, &info);
}

// A printer that cannot start the job: the message, and the printing state
// undone (no sheets left, the printer ratio back to 1).
TEST_F(PrintingTest, AJobThatCannotStartSaysSo) {
  CVirtualPrinter printer;
  printer.name = "Test printer without output";
  AddVirtualPrinter(printer);
  m_app.SelectPrinter(CreateDevNamesHandle(kPdfPrinterDriver, printer.name, "", false), nullptr);
  AddBox(500, 500, 200, 100);
  m_view->OnFilePrintDirect();
  RemoveVirtualPrinter(printer.name);
  ASSERT_EQ(m_prompt.texts.size(), 1u);
  EXPECT_EQ(m_prompt.texts[0], "Could not start print job.");
  EXPECT_TRUE(m_document->m_PrintTiles.empty());
  EXPECT_EQ(m_context->GetPrinterRatio(), 1);
  EXPECT_EQ(m_application.orientationCalls, 1);
  EXPECT_TRUE(m_main->IsWindowEnabled());
}

// A shape that, as it prints, presses Cancel in the printing dialog.
class CancellingShape : public CShapeObject {
 public:
  BOOL IsVisibleInView() override {
    if (const HWND printing = ::FindWindow(nullptr, "Printing"))
      ::PostMessage(printing, WM_COMMAND, IDCANCEL, 0);
    return CShapeObject::IsVisibleInView();
  }
};

// Cancel in the printing dialog aborts the job after the sheet being
// printed: no file is left, and the view and the main window are as before.
TEST_F(PrintingTest, CancelInThePrintingDialogAbortsTheJob) {
  AddBox(300, 300, 100, 100, new CancellingShape);
  m_document->m_Drawing.PageWidth = 6000;
  m_root->SetBoundsCorners(CDoublePoint(250, 250), CDoublePoint(5550, 350));
  const std::string pdf =
      (std::filesystem::temp_directory_path() / ("tessivo-abort-" + std::to_string(getpid()) + ".pdf")).string();
  UsePdfPrinter(pdf);
  const CDoublePoint origin = m_context->GetPageOrigin();
  m_view->OnFilePrintDirect();
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_TRUE(m_main->IsWindowEnabled());
  EXPECT_TRUE(m_document->m_PrintTiles.empty());
  EXPECT_EQ(m_context->GetPageOrigin(), origin);
  EXPECT_EQ(::FindWindow(nullptr, "Printing"), static_cast<HWND>(nullptr));
  std::filesystem::remove(pdf);
}

bool HaveTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// The whole job to the PDF printer: one page per sheet; the sheet shows the
// document's background to the paper's edge, no page frame, and the grid
// only for a fixed grid at "Actual Size".
TEST_F(PrintingTest, PrintingToThePdfPrinterWritesOnePagePerSheet) {
  if (!HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  // The PDF printer's own paper: A4 without unprintable margins.
  CPrinterMetrics& m = m_printer.metrics;
  m.marginLeft = m.marginTop = m.marginRight = m.marginBottom = m.largestMargin = 0;
  m.printableWidth = 2100;
  m.printableHeight = 2970;
  m_document->m_DefaultBackground = FALSE;
  m_document->m_BackgroundColor = RGB(0, 0, 255);
  m_document->m_GridShown = TRUE;
  // A fixed grid of 10 mm.
  m_view->m_rulerValues[0] = m_view->m_rulerValues[1] = 100;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tessivo-printing-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);

  struct Case {
    const char* name;
    int fixedGrid;
    int printSize;
    bool grid;
  };
  for (const Case c : {Case{"fixed", 1, 0, true}, Case{"automatic", 0, 0, false}, Case{"zoom", 1, 2, false}}) {
    m_view->m_gridSwitches[3] = c.fixedGrid;
    m_document->m_Drawing.PrintSize = static_cast<BYTE>(c.printSize);
    const std::string pdf = (folder / (std::string(c.name) + ".pdf")).string();
    UsePdfPrinter(pdf);
    m_view->OnFilePrintDirect();
    ASSERT_TRUE(std::filesystem::exists(pdf)) << c.name;
    const std::string pages = (folder / "pages.txt").string();
    ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' | grep '^Pages:' | tr -dc 0-9 > '" + pages + "'").c_str()), 0);
    std::ifstream pageCount(pages);
    int count = 0;
    pageCount >> count;
    EXPECT_EQ(count, 1) << c.name;

    const std::string image = (folder / c.name).string();
    ASSERT_EQ(std::system(("pdftoppm -r 100 -gray -singlefile '" + pdf + "' '" + image + "'").c_str()), 0);
    std::ifstream file(image + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    file >> magic >> width >> height >> maximum;
    file.get();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
    file.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    ASSERT_TRUE(file) << c.name;
    // Blue is dark in grey; the corners and edges are background, not a
    // black frame and not white paper.
    const auto at = [&](int x, int y) { return static_cast<int>(pixels[static_cast<size_t>(y) * width + x]); };
    // The background is the commonest shade: the grid's lines cover little.
    std::vector<int> shades(256, 0);
    for (unsigned char pixel : pixels) ++shades[pixel];
    const int background = static_cast<int>(std::max_element(shades.begin(), shades.end()) - shades.begin());
    EXPECT_LT(background, 100) << c.name;
    EXPECT_GT(background, 5) << c.name;
    // (The page's last column and row are partly outside a page of whole
    // points.)
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width - 2, height - 2}, std::pair{width / 2, 0}}) {
      if (!c.grid) EXPECT_NEAR(at(x, y), background, 8) << c.name << " at " << x << "," << y;
    }
    // The grid's grey lines make some pixels lighter than the background.
    int lighter = 0;
    for (int y = 0; y < height - 1; ++y)
      for (int x = 0; x < width - 1; ++x)
        if (at(x, y) > background + 20) ++lighter;
    EXPECT_EQ(lighter > 0, c.grid) << c.name << " " << lighter;
  }
  if (!std::getenv("KEEP_PRINT")) std::filesystem::remove_all(folder);
}

}  // namespace
