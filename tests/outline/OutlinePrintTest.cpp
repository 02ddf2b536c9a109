// Printing and previewing the outline: the commands of the outline window,
// a whole job to a PDF file read back with poppler, notes laid out with
// the printer's fonts, the preview's page drawn clipped with the flags put
// back, and the preview's start and end with the symbols bar; and the
// grid's notices reaching its own outline window, not the active one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/IAppOptions.h"
#include "document/DocumentServices.h"
#include "outline/COutlineFrame.h"
#include "outline/COutlineGridAdapter.h"
#include "outline/COutlinePrintPreView.h"
#include "outline/COutlineView.h"
#include "outline/COutlineTextEditor.h"
#include "outline/COutlineViewOpener.h"
#include "outline/grid/CGridCross.h"
#include "platform/gdi/CMeasuringDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Printer.h"
#include "platform/ui/dialogs/CPrintDialog.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/view/MapBuildSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// The application's page as the outline lays its pages out.
class OutlinePrintMetrics : public IDocumentApplication {
 public:
  OutlinePrintMetrics() : m_previous(SetDocumentApplication(this)) {}
  ~OutlinePrintMetrics() override { SetDocumentApplication(m_previous); }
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

 private:
  IDocumentApplication* m_previous;
};

class OutlinePrintApplication : public ViewApplication {
 public:
  void ShowSymbolsBar(BOOL show) override { symbolsBar.push_back(show != FALSE); }
  std::vector<bool> symbolsBar;
};

// "ViewSymbolsBar" on, as the preview reads it.
class OutlinePrintSymbolsOption : public IAppOptions {
 public:
  OutlinePrintSymbolsOption() : m_previous(GetAppOptions()) { SetAppOptions(this); }
  ~OutlinePrintSymbolsOption() override { SetAppOptions(m_previous); }
  double GetDouble(const char*, double fallback) const override { return fallback; }
  int GetInt(const char* name, int fallback) const override {
    return std::string(name) == "ViewSymbolsBar" ? 1 : fallback;
  }

 private:
  IAppOptions* m_previous;
};

// The print dialog, confirmed at once.
BOOL OutlinePrintConfirm(CView*, CPrintInfo*) { return TRUE; }

bool OutlinePrintHave(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0;
}

std::string OutlinePrintRun(const std::string& command) {
  const std::string out =
      (std::filesystem::temp_directory_path() / ("tessivo-outline-print-" + std::to_string(getpid()) + ".txt")).string();
  if (std::system((command + " > '" + out + "'").c_str()) != 0) return std::string();
  std::ifstream file(out);
  std::stringstream text;
  text << file.rdbuf();
  std::filesystem::remove(out);
  return text.str();
}

// Wildlife with Kestrel (a note, and Otter under it) and Heron, in an
// outline window on A4 without unprintable margins.
class OutlinePrintTest : public map_build::MapBuildFixture {
 protected:
  void SetUp() override {
    map_build::MapBuildFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(GrowTopics());
    m_outlineTemplate = new CMultiDocTemplate(IDR_OUTLINETYPE, RUNTIME_CLASS(CPlexarDoc),
                                              RUNTIME_CLASS(COutlineFrame), RUNTIME_CLASS(COutlineView));
    m_app.AddDocTemplate(m_outlineTemplate);
    m_opener.SetTemplate(m_outlineTemplate);
    m_previousOpener = SetOutlineViewOpener(&m_opener);
    CPrinterMetrics& m = m_metrics.metrics;
    m.paperWidth = m.printableWidth = 2100;
    m.paperHeight = m.printableHeight = 2970;
    m_sub = m_ops->AddTopic(m_first, 1);
    ASSERT_NE(m_sub, nullptr);
    SetText(m_theme, "Wildlife");
    SetText(m_first, "Kestrel");
    SetText(m_sub, "Otter");
    SetText(m_second, "Heron");
    m_first->Extras().m_Description = CString("hovers over verges");
    m_outline = dynamic_cast<COutlineView*>(m_view->OpenOutlineView(m_theme));
    ASSERT_NE(m_outline, nullptr);
    m_grid = m_outline->GetGrid();
    ASSERT_NE(m_grid, nullptr);
  }
  void TearDown() override {
    if (m_outline != nullptr) m_outline->GetParentFrame()->DestroyWindow();
    AfxInstallPrintDialog();
    SetOutlineViewOpener(m_previousOpener);
    map_build::MapBuildFixture::TearDown();
  }
  void SetText(CMapObject* topic, const char* text) {
    auto* block = dynamic_cast<CTextBlock*>(topic->GetTextBlock(0));
    ASSERT_NE(block, nullptr);
    block->TheText.SetText(CString(text));
  }
  std::vector<std::string> RowTexts() {
    std::vector<std::string> texts;
    for (int i = 1; i < m_grid->GetRowCount(); ++i)
      texts.push_back(m_grid->GetRow(i)->GetCell(COutlineView::kTopicsColumn)->m_Text.Str());
    return texts;
  }
  CGridCrossRow* RowOf(CMapObject* topic) { return m_grid->GetRow(m_grid->FindObjectRow(topic)); }
  void UsePdfPrinter(const std::string& output) {
    m_app.SelectPrinter(CreateDevNamesHandle(kPdfPrinterDriver, kPdfPrinterName, output.c_str(), false), nullptr);
  }

  OutlinePrintMetrics m_metrics;
  OutlinePrintApplication m_application;
  prompt_support::ScriptedPrompt m_prompt;
  CMultiDocTemplate* m_outlineTemplate = nullptr;
  COutlineViewOpener m_opener;
  IOutlineViewOpener* m_previousOpener = nullptr;
  CMapObject* m_sub = nullptr;
  COutlineView* m_outline = nullptr;
  CGridCross* m_grid = nullptr;
};

}  // namespace

TEST_F(OutlinePrintTest, PrintAndPreviewAreCommandsOfTheOutlineWindow) {
  for (UINT id : {57607u, 57608u, 57609u}) {
    EnableRecorder update;
    update.m_nID = id;
    update.DoUpdate(m_outline, TRUE);
    EXPECT_TRUE(update.enabled) << id;
  }
}

// Print (57607) on the PDF printer: one page, the topics in outline order,
// the note under its topic, and no measuring DC left published.
TEST_F(OutlinePrintTest, PrintingToAPdfFileListsTheTopicsInOutlineOrder) {
  if (!OutlinePrintHave("pdfinfo") || !OutlinePrintHave("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  const std::string pdf =
      (std::filesystem::temp_directory_path() / ("tessivo-outline-" + std::to_string(getpid()) + ".pdf")).string();
  UsePdfPrinter(pdf);
  AfxSetPrintDialogHook(&OutlinePrintConfirm);
  m_outline->SendMessage(WM_COMMAND, 57607);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(CPublishedMeasuringDC::Get(), nullptr);
  EXPECT_TRUE(m_main->IsWindowEnabled());
  EXPECT_TRUE(m_prompt.texts.empty());

  const std::string about = OutlinePrintRun("pdfinfo '" + pdf + "'");
  EXPECT_NE(about.find("Pages:           1\n"), std::string::npos) << about;
  const std::string text = OutlinePrintRun("pdftotext '" + pdf + "' -");
  std::vector<std::string> order = RowTexts();
  ASSERT_EQ(order.size(), 4u);
  // The small box the theme grew from wraps its text a letter a line.
  order.erase(order.begin());
  // The note comes right under Kestrel.
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == "Kestrel") {
      order.insert(order.begin() + static_cast<long>(i) + 1, "hovers over verges");
      break;
    }
  }
  std::size_t at = 0;
  for (const std::string& expected : order) {
    const std::size_t found = text.find(expected, at);
    ASSERT_NE(found, std::string::npos) << expected << " after " << at << " in\n" << text;
    at = found + expected.size();
  }
  std::filesystem::remove(pdf);
}

// Notes are wrapped and measured with the printer's fonts: on a 600-dpi
// printer the note block is as many times higher than on the screen as the
// resolutions differ, so that it does not run into the next row.
TEST_F(OutlinePrintTest, NotesAreLaidOutWithThePrintersMeasure) {
  CVirtualPrinter printer;
  printer.name = "Outline print 600 dpi";
  printer.dpi = 600;
  AddVirtualPrinter(printer);
  m_app.SelectPrinter(CreateDevNamesHandle(kPdfPrinterDriver, printer.name, "", false), nullptr);
  RECT screen{};
  RowOf(m_first)->m_PrintNoteRect = screen;
  m_first->MeasureNoteText(screen, 100000);
  ASSERT_GT(screen.bottom, 0);

  CPrintInfo info;
  info.m_bDirect = TRUE;
  ASSERT_TRUE(m_outline->OnPreparePrinting(&info));
  RemoveVirtualPrinter(printer.name);
  EXPECT_EQ(CPublishedMeasuringDC::Get(), nullptr);
  const RECT& printed = RowOf(m_first)->m_PrintNoteRect;
  const double ratio = static_cast<double>(printed.bottom - printed.top) / screen.bottom;
  EXPECT_NEAR(ratio, 600.0 / 96.0, 1.0) << printed.bottom << " against " << screen.bottom;
  EXPECT_EQ(info.GetMaxPage(), 1u);
}

// A preview page is clipped to the page with the document's and the grid's
// printing flags set only while it draws; a printed page is not clipped.
TEST_F(OutlinePrintTest, APreviewPageIsClippedAndPutsItsFlagsBack) {
  const HDC recorder = CreateRecordingDC(4961, 7016, 600);
  CDC dc;
  dc.Attach(recorder);
  dc.m_bPrinting = TRUE;
  int down = 0;
  m_grid->PaginatePrint(600, m_outline->GetPrintPageRect(&dc, FALSE), &down);
  for (BOOL preview : {TRUE, FALSE}) {
    ClearRecordedCalls(recorder);
    CPrintInfo info;
    info.m_bPreview = preview;
    info.m_nCurPage = 1;
    m_outline->OnPrint(&dc, &info);
    const std::vector<std::string> calls = GetRecordedCalls(recorder);
    int clips = 0;
    bool kestrel = false;
    for (const std::string& call : calls) {
      if (call.rfind("SelectClipRgn", 0) == 0) ++clips;
      if (call.rfind("ExtTextOut(", 0) == 0 && call.find("Kestrel") != std::string::npos) kestrel = true;
    }
    EXPECT_TRUE(kestrel) << preview;
    if (preview) {
      EXPECT_GT(clips, 0);
    } else {
      EXPECT_EQ(clips, 0);
    }
    EXPECT_FALSE(m_grid->m_PrintingClip);
    EXPECT_EQ(m_document->m_Painting, 0);
  }
  dc.Detach();
  DeleteDC(recorder);
}

// The preview takes the outline's place with its tool bar, the application
// flag set and the symbols bar hidden; closing it puts all three back.
TEST_F(OutlinePrintTest, ThePreviewShowsTheOutlinesPagesAndGivesTheSymbolsBarBack) {
  OutlinePrintSymbolsOption options;
  UsePdfPrinter("");
  CFrameWnd* frame = m_outline->GetParentFrame();
  m_outline->SendMessage(WM_COMMAND, 57609);
  auto* preview = dynamic_cast<COutlinePrintPreView*>(frame->GetActiveView());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetCurrentPage(), 1u);
  ASSERT_NE(preview->GetToolBar(), nullptr);
  EXPECT_EQ(m_application.GetApplicationFlags().printPreview, 1);
  EXPECT_EQ(m_application.symbolsBar, std::vector<bool>{false});
  EXPECT_TRUE(m_prompt.texts.empty());

  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
  EXPECT_EQ(frame->GetActiveView(), m_outline);
  EXPECT_TRUE(m_outline->IsWindowVisible());
  EXPECT_EQ(m_application.GetApplicationFlags().printPreview, 0);
  EXPECT_EQ(m_application.symbolsBar, (std::vector<bool>{false, true}));
}

// Keys typed into the editor of an outline window that is not the active
// one still reach that window: the topic it edits takes the text.
TEST_F(OutlinePrintTest, TheGridsNoticesReachItsOwnWindowWhicheverIsActive) {
  CMapObject* topic = m_ops->AddTopic(AddBox(100, 100), 1);
  ASSERT_NE(topic, nullptr);
  auto* other = dynamic_cast<COutlineView*>(m_view->OpenOutlineView(topic->GetParent()));
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, m_outline);
  ASSERT_EQ(m_main->GetActiveFrame()->GetActiveView(), other);
  EXPECT_EQ(m_grid->GetAdapter()->GetOutlineView(), m_outline);
  EXPECT_EQ(other->GetGrid()->GetAdapter()->GetOutlineView(), other);

  m_grid->SetCurrentCell(m_grid->FindObjectRow(m_first), COutlineView::kTopicsColumn, true, true, false, false);
  m_outline->SendMessage(WM_COMMAND, 32851, 0);
  ASSERT_EQ(m_outline->GetEditedObject(), m_first);
  ASSERT_EQ(m_main->GetActiveFrame()->GetActiveView(), other);
  CRichEditEx* editor = m_outline->GetTextEditor()->GetRichEdit();
  editor->SetSel(7, 7);
  m_driver.TypeText(editor->GetSafeHwnd(), "Q");
  m_driver.Pump();
  EXPECT_EQ(std::string(m_first->GetText().Str()), "KestrelQ");
  m_grid->EndEdit();
  other->GetParentFrame()->DestroyWindow();
}
