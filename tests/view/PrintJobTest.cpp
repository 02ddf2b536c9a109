// The print job the map and outline views share: the pages of a reversed
// range in their order, the spooler's name cut to 31 characters, and the
// printing dialog naming the output file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/Printer.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/WindowApi.h"
#include "resources/resource.h"
#include "tests/view/MapViewFixture.h"
#include "view/mapview/PrintJob.h"

namespace {

// A view without a document that notes the pages it is asked for and what
// the printing dialog shows meanwhile.
class PrintJobPagesView : public CView {
 public:
  void OnDraw(CDC*) override {}
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    pages.push_back(info->m_nCurPage);
    if (const HWND printing = ::FindWindow(nullptr, "Printing")) {
      char text[300] = {};
      ::GetDlgItemText(printing, IDC_PRINTING_PORT, text, sizeof(text));
      port = text;
    }
    const CString line = ("Sheet " + std::to_string(info->m_nCurPage)).c_str();
    dc->TextOut(100, 100, line);
  }
  std::vector<UINT> pages;
  std::string port;
};

bool PrintJobHave(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0;
}

std::string PrintJobRun(const std::string& command) {
  const std::string out = (std::filesystem::temp_directory_path() / ("tessivo-printjob-" + std::to_string(getpid()) + ".txt")).string();
  if (std::system((command + " > '" + out + "'").c_str()) != 0) return std::string();
  std::ifstream file(out);
  std::stringstream text;
  text << file.rdbuf();
  std::filesystem::remove(out);
  return text.str();
}

// The value of a "Name:   value" line of pdfinfo's report.
std::string PrintJobField(const std::string& report, const std::string& name) {
  const std::size_t at = report.find(name + ":");
  if (at == std::string::npos) return std::string();
  const std::size_t start = report.find_first_not_of(' ', at + name.size() + 1);
  return report.substr(start, report.find('\n', start) - start);
}

class PrintJobTest : public MapViewFixture {};

}  // namespace

TEST_F(PrintJobTest, AReversedRangePrintsBackwardsUnderTheTitleCutTo31) {
  if (!PrintJobHave("pdfinfo") || !PrintJobHave("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  const std::string pdf =
      (std::filesystem::temp_directory_path() / ("tessivo-printjob-" + std::to_string(getpid()) + ".pdf")).string();
  m_app.SelectPrinter(CreateDevNamesHandle(kPdfPrinterDriver, kPdfPrinterName, "", false), nullptr);
  // Without a document the job goes out under the frame's caption.
  const CString title = "A caption of forty characters in all ...";
  ASSERT_EQ(title.GetLength(), 40);
  m_main->SetWindowText(title);
  auto* view = new PrintJobPagesView;
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 50, 50), m_main, 1, nullptr));

  CPrintInfo info;
  info.m_bDirect = TRUE;
  ASSERT_TRUE(view->DoPreparePrinting(&info));
  info.SetMaxPage(4);
  info.SetFromPage(3);
  info.SetToPage(1);
  info.m_strOutputFile = pdf.c_str();
  EXPECT_TRUE(RunViewPrintJob(view, info));
  EXPECT_EQ(view->pages, (std::vector<UINT>{3, 2, 1}));
  EXPECT_EQ(view->port, "to " + std::filesystem::path(pdf).filename().string());
  EXPECT_TRUE(m_main->IsWindowEnabled());
  view->DestroyWindow();

  const std::string about = PrintJobRun("pdfinfo '" + pdf + "'");
  EXPECT_EQ(PrintJobField(about, "Pages"), "3");
  EXPECT_EQ(PrintJobField(about, "Title"), "A caption of forty characters i");
  const std::string text = PrintJobRun("pdftotext '" + pdf + "' -");
  const std::size_t third = text.find("Sheet 3");
  const std::size_t second = text.find("Sheet 2");
  const std::size_t first = text.find("Sheet 1");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_LT(third, second);
  EXPECT_LT(second, first);
  std::filesystem::remove(pdf);
}
