// The print loop on the PDF-file printer, and the print preview drawing the
// view's pages.
#include <cstdlib>

#include "platform/gdi/Printer.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/framework/CPreviewView.h"
#include "tests/platform/ui/FrameworkFixture.h"

namespace fw {
namespace {

// Paints each page's left half in the colour of its page number.
class CPagesView : public CNoteView {
  DECLARE_DYNCREATE(CPagesView)

 public:
  // A page count or first page of 0 leaves that setting of the print info untouched, so a test can
  // print a document of unknown length or from its start. The members must be set before printing
  // begins.
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    if (m_pageCount) info->SetMaxPage(m_pageCount);
    if (m_from) info->SetFromPage(m_from);
    // Names the PDF file up front, so the output lands in the test's folder.
    info->m_strOutputFile = m_output.c_str();
    return DoPreparePrinting(info);
  }
  void OnBeginPrinting(CDC*, CPrintInfo*) override { m_events.push_back("begin"); }
  void OnEndPrinting(CDC*, CPrintInfo*) override { m_events.push_back("end"); }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    m_events.push_back("page " + std::to_string(info->m_nCurPage));
    // Works from the drawing rectangle it is given, so the same code serves printer and preview.
    // The right half stays unpainted, which lets the preview test tell page from paint.
    CRect half = info->m_rectDraw;
    half.right = half.left + half.Width() / 2;
    dc->FillSolidRect(&half, info->m_nCurPage == 1 ? RGB(255, 0, 0) : RGB(0, 128, 0));
  }

  UINT m_pageCount = 2;
  UINT m_from = 0;
  std::string m_output;
  std::vector<std::string> m_events;
};
// Lets the template create this view from its runtime class. The class has no message map of its
// own and so uses CNoteView's.
IMPLEMENT_DYNCREATE(CPagesView, CNoteView)

class FrameworkPrint : public FrameworkTest {
 protected:
  FrameworkPrint() {
    m_app.AddDocTemplate(new CSingleDocTemplate(kNoteTypeId, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame),
                                                RUNTIME_CLASS(CPagesView)));
    m_app.SelectPrinter(CreateDevNamesHandle(kPdfPrinterDriver, kPdfPrinterName, "", false), nullptr);
    m_app.OnFileNew();
    // The cast gives null if the frame holds another kind of view or none; the tests assert m_view
    // before they use it.
    m_view = dynamic_cast<CPagesView*>(static_cast<CFrameWnd*>(m_app.m_pMainWnd)->GetActiveView());
    if (m_view) m_view->m_output = PathOf("out.pdf");
  }
  // The user confirms the next print dialog as it opens.
  void ConfirmPrintDialog() {
    // The answer is set up in advance and serves one dialog, so call this before each OnFilePrint.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return IDOK; });
  }
  // The page count pdfinfo reports, or -1 without pdfinfo.
  int PdfPages(const std::string& path) const {
    // Keeps just the digits of the "Pages:" line, so "Pages: 2" becomes "2". The shell reports the
    // status of the last command in the pipe, so a file that pdfinfo cannot read gives 0, not -1.
    const std::string command = "pdfinfo '" + path + "' 2>/dev/null | grep '^Pages:' | tr -dc 0-9 > '" +
                                PathOf("pages.txt") + "'";
    if (std::system("command -v pdfinfo >/dev/null") != 0 || std::system(command.c_str()) != 0) return -1;
    return std::atoi(ReadAll(PathOf("pages.txt")).c_str());
  }

  CPagesView* m_view = nullptr;
};

TEST_F(FrameworkPrint, PrintsEveryPageToThePdfPrinter) {
  ASSERT_NE(m_view, nullptr);
  ConfirmPrintDialog();
  m_view->OnFilePrint();
  const std::vector<std::string> expected{"begin", "page 1", "page 2", "end"};
  EXPECT_EQ(m_view->m_events, expected);
  ASSERT_TRUE(std::filesystem::exists(m_view->m_output));
  const int pages = PdfPages(m_view->m_output);
  // Without pdfinfo the count is skipped, and the event list and the file's existence are the
  // whole check.
  if (pages >= 0) {
    EXPECT_EQ(pages, 2);
  }
}

TEST_F(FrameworkPrint, PageRangesAndUnknownLengths) {
  ASSERT_NE(m_view, nullptr);
  // The page count is still 2, so a start at page 2 leaves a single page to print.
  m_view->m_from = 2;
  ConfirmPrintDialog();
  m_view->OnFilePrint();
  EXPECT_EQ(m_view->m_events, (std::vector<std::string>{"begin", "page 2", "end"}));

  // With no page count the loop stops after the first page.
  m_view->m_events.clear();
  m_view->m_from = 0;
  m_view->m_pageCount = 0;
  ConfirmPrintDialog();
  m_view->OnFilePrint();
  EXPECT_EQ(m_view->m_events, (std::vector<std::string>{"begin", "page 1", "end"}));
}

TEST_F(FrameworkPrint, AMissingPrinterFallsBackToTheDefault) {
  ASSERT_NE(m_view, nullptr);
  m_app.SelectPrinter(CreateDevNamesHandle("nodriver", "No Such Printer", "", false), nullptr);
  CPrintInfo info;
  // Direct printing shows no dialog, so no answer is prepared here.
  info.m_bDirect = TRUE;
  // The default printer stands in when the chosen one is gone.
  EXPECT_TRUE(m_view->DoPreparePrinting(&info));
  EXPECT_NE(info.m_hPrinterDC, nullptr);
}

TEST_F(FrameworkPrint, PreviewDrawsThePagesInPlaceOfTheView) {
  ASSERT_NE(m_view, nullptr);
  auto* frame = static_cast<CFrameWnd*>(m_app.m_pMainWnd);
  ASSERT_TRUE(AfxDoPrintPreview(m_view, RUNTIME_CLASS(CPreviewView)));
  auto* preview = dynamic_cast<CPreviewView*>(frame->GetActiveView());
  ASSERT_NE(preview, nullptr);
  // The preview takes the view's place in the frame but shows the same document; the view is
  // hidden, not destroyed, because it still draws the pages.
  EXPECT_FALSE(m_view->IsWindowVisible());
  EXPECT_EQ(preview->GetDocument(), m_view->GetDocument());

  const HWND window = preview->GetSafeHwnd();
  const CRect page = preview->GetPageRect(0);
  CRect client;
  preview->GetClientRect(&client);
  EXPECT_NEAR(page.CenterPoint().x, client.CenterPoint().x, 1) << "a page with room over is centred";
  // The points lie a quarter of the width in from each side. On a page 400 wide they are 100 and
  // 300 from its left edge, either side of the colour change at 200.
  const CPoint left(page.left + page.Width() / 4, page.top + page.Height() / 2);
  const CPoint right(page.right - page.Width() / 4, page.top + page.Height() / 2);
  EXPECT_EQ(m_driver.Pixel(window, left.x, left.y), RGB(255, 0, 0));
  EXPECT_EQ(m_driver.Pixel(window, right.x, right.y), RGB(255, 255, 255));
  EXPECT_EQ(m_driver.Pixel(window, 2, 2), GetSysColor(COLOR_APPWORKSPACE));

  SendMessage(frame->GetSafeHwnd(), WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
  EXPECT_EQ(preview->GetCurrentPage(), 2u);
  // The same point turns from red to green, which shows that the second page was really drawn.
  EXPECT_EQ(m_driver.Pixel(window, left.x, left.y), RGB(0, 128, 0));
  SendMessage(frame->GetSafeHwnd(), WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
  EXPECT_EQ(preview->GetCurrentPage(), 2u) << "no page after the last";

  SendMessage(frame->GetSafeHwnd(), WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE, 0);
  EXPECT_EQ(preview->GetPageCount(), 2u);
  SendMessage(frame->GetSafeHwnd(), WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN, 0);
  // The page rectangle was measured with one page showing; after switching to two and zooming in,
  // a page must be wider than half of that.
  EXPECT_GT(preview->GetPageRect(0).Width(), page.Width() / 2);

  SendMessage(frame->GetSafeHwnd(), WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
  EXPECT_EQ(frame->GetActiveView(), m_view);
  EXPECT_TRUE(m_view->IsWindowVisible());
  // The view also gets back the ID of the frame's first pane, by which a frame finds its main
  // view.
  EXPECT_EQ(m_view->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
  ASSERT_FALSE(m_view->m_events.empty());
  // Only the first and last events are checked, as the number of page events depends on how often
  // the preview paints.
  EXPECT_EQ(m_view->m_events.front(), "begin");
  EXPECT_EQ(m_view->m_events.back(), "end");
}

}  // namespace
}  // namespace fw
