// The two dialogs of the web-page export run modally with a scripted user:
// HTML Properties (its layouts by page count and format, OK's page check
// and read-back, Cancel, help) and Save As HTML (preview and upload).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/DocumentServices.h"
#include "export/html/CHtmlPropDialog.h"
#include "export/html/CSaveHtmlDialog.h"
#include "platform/shell/Launcher.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/support/HelpWindow.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// Drives each dialog through its real modal loop while a callback plays the user. Run queues the
// callback, the dialog opens, and the callback works the controls by window handle and returns the
// button that answers the dialog. Once the loop has ended, the tests compare the dialog's public
// members and the caller's page array with what was entered. The fixture supplies the resource
// tables, application object and main window around every test. The launcher and the document
// application register themselves globally while they live, so a test creates them before Run.
class HtmlDialogsTest : public ::testing::Test {
 protected:
  HtmlDialogsTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
  }
  // Undoes the setup in reverse: the application lets go of the main window before that window is
  // destroyed, and the resource tables go last.
  ~HtmlDialogsTest() override {
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // The answer has to be queued first, because DoModal does not return until the dialog has
  // closed. That also makes it sound to capture the callback by reference: it runs before this
  // function returns.
  INT_PTR Run(CDialog& dialog, const std::function<INT_PTR(HWND)>& user) {
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) { return user(hwnd); });
    return dialog.DoModal();
  }

  static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
  static bool Checked(HWND dialog, int id) {
    return ::SendMessage(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // BM_CLICK is sent, not posted, so the dialog has handled the click by the time this returns and
  // the next check sees its effect.
  static void Click(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  // Text longer than 255 characters would be cut off by the buffer, so keep compared strings
  // shorter.
  static CString Text(HWND dialog, int id) {
    char buffer[256] = {};
    ::GetWindowText(::GetDlgItem(dialog, id), buffer, sizeof buffer);
    return CString(buffer);
  }
  static void SetText(HWND dialog, int id, const char* text) { ::SetWindowText(::GetDlgItem(dialog, id), text); }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
};

TEST_F(HtmlDialogsTest, OnePageKeepsSelectedAndOffersNoPageLinksWhileMorePagesDoTheOpposite) {
  for (int pages : {1, 3}) {
    SCOPED_TRACE(pages);
    CHtmlPropDialog dialog;
    for (int i = 0; i < pages; ++i) dialog.m_PageNames.push_back(CString("Page-" + std::to_string(i + 1)));
    // The dialog writes into this caller-owned array, which needs one entry per page and must
    // outlive the run; -1 marks an entry not yet written.
    std::vector<int> indexes(static_cast<size_t>(pages), -1);
    dialog.m_pPageIndexes = indexes.data();
    dialog.m_ObjectHyperlinks = 0;
    dialog.m_PageLinks = 1;
    Run(dialog, [&](HWND hwnd) {
      EXPECT_EQ(Enabled(hwnd, IDC_HTML_SELECTED), pages == 1);
      EXPECT_EQ(Checked(hwnd, IDC_HTML_PAGE_LINKS), pages > 1);
      EXPECT_EQ(Enabled(hwnd, IDC_HTML_PAGE_LINKS), pages > 1);
      // Object links are offered whatever the caller said.
      EXPECT_TRUE(Checked(hwnd, IDC_HTML_OBJECT_LINKS));
      // Every page starts out selected, so the count equals the number of pages.
      EXPECT_EQ(::SendDlgItemMessage(hwnd, IDC_HTML_PAGES, LB_GETSELCOUNT, 0, 0), pages);
      EXPECT_TRUE(Checked(hwnd, IDC_HTML_WHOLE_PAGE));
      EXPECT_TRUE(Checked(hwnd, IDC_HTML_GIF));
      EXPECT_FALSE(Enabled(hwnd, IDC_HTML_QUALITY));
      return IDCANCEL;
    });
  }
}

TEST_F(HtmlDialogsTest, PngAfterJpegDisablesTheQualityAndKeepsItsValue) {
  CHtmlPropDialog dialog;
  dialog.m_PageNames = {"One"};
  int index = -1;
  dialog.m_pPageIndexes = &index;
  dialog.m_PictureFormat = 1;
  dialog.m_Quality = 40;
  const INT_PTR result = Run(dialog, [&](HWND hwnd) {
    EXPECT_TRUE(Checked(hwnd, IDC_HTML_JPEG));
    EXPECT_TRUE(Enabled(hwnd, IDC_HTML_QUALITY));
    EXPECT_TRUE(Enabled(hwnd, IDC_HTML_QUALITY_NUMBER));
    EXPECT_EQ(Text(hwnd, IDC_HTML_QUALITY_NUMBER), CString("40"));
    // Setting the position by message does not notify the parent, so the scroll message a real
    // drag would cause is sent by hand, with the position in the high word and the bar as sender.
    // Without it the number beside the bar would not follow.
    HWND bar = ::GetDlgItem(hwnd, IDC_HTML_QUALITY);
    ::SendMessage(bar, TBM_SETPOS, TRUE, 63);
    ::SendMessage(hwnd, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 63), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(Text(hwnd, IDC_HTML_QUALITY_NUMBER), CString("63"));
    Click(hwnd, IDC_HTML_PNG);
    EXPECT_FALSE(Enabled(hwnd, IDC_HTML_QUALITY));
    EXPECT_FALSE(Enabled(hwnd, IDC_HTML_QUALITY_NUMBER));
    EXPECT_FALSE(Enabled(hwnd, IDC_HTML_QUALITY_GROUP));
    return IDOK;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_PictureFormat, 2);
  // The value is taken from the bar even though PNG has disabled it: 63 as moved, not the initial
  // 40.
  EXPECT_EQ(dialog.m_Quality, 63);
  // The only page was selected from the start, so OK replaces -1 with its zero-based index.
  EXPECT_EQ(index, 0);
}

TEST_F(HtmlDialogsTest, OkWithoutAPageAsksForOneAndStays) {
  prompt_support::ScriptedPrompt prompt(IDOK);
  CHtmlPropDialog dialog;
  dialog.m_PageNames = {"One", "Two"};
  std::vector<int> indexes = {-1, -1};
  dialog.m_pPageIndexes = indexes.data();
  // An index of -1 with FALSE clears the whole selection. OK is then sent as a command from inside
  // the callback, so the refusal can be observed while the dialog is still open; the final
  // IDCANCEL is what closes it.
  const INT_PTR result = Run(dialog, [&](HWND hwnd) {
    ::SendDlgItemMessage(hwnd, IDC_HTML_PAGES, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
    ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, IDOK)));
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(prompt.texts, std::vector<std::string>{"You must select at least one page."});
    return IDCANCEL;
  });
  EXPECT_EQ(result, IDCANCEL);
  // A refused OK must not have touched the page array.
  EXPECT_EQ(indexes, (std::vector<int>{-1, -1}));
}

TEST_F(HtmlDialogsTest, OkReadsEveryControlAndCancelLeavesEveryMember) {
  // Both answers follow the same edits, so any difference in the members comes from OK or Cancel
  // alone.
  for (INT_PTR answer : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(answer);
    CHtmlPropDialog dialog;
    dialog.m_PageNames = {"A", "B", "C", "D"};
    std::vector<int> indexes = {-1, -1, -1, -1};
    dialog.m_pPageIndexes = indexes.data();
    dialog.m_Mode = 1;
    dialog.m_OriginalSize = 1;
    dialog.m_Width = 320;
    dialog.m_Height = 240;
    dialog.m_LinkedDocuments = 1;
    dialog.m_CreateFolder = 0;
    Run(dialog, [&](HWND hwnd) {
      EXPECT_TRUE(Checked(hwnd, IDC_HTML_ALL));
      EXPECT_EQ(Text(hwnd, IDC_HTML_WIDTH), CString("320"));
      // Original size: the edits are read-only and zoom may be used.
      EXPECT_NE(::GetWindowLongPtr(::GetDlgItem(hwnd, IDC_HTML_WIDTH), GWL_STYLE) & ES_READONLY, 0);
      EXPECT_TRUE(Enabled(hwnd, IDC_HTML_USE_ZOOM));
      Click(hwnd, IDC_HTML_FIT_SIZE);
      EXPECT_EQ(::GetWindowLongPtr(::GetDlgItem(hwnd, IDC_HTML_WIDTH), GWL_STYLE) & ES_READONLY, 0);
      EXPECT_FALSE(Enabled(hwnd, IDC_HTML_USE_ZOOM));
      SetText(hwnd, IDC_HTML_WIDTH, "640");
      // Text that is not a number is read back as 0, which the height check below relies on.
      SetText(hwnd, IDC_HTML_HEIGHT, "tall");
      Click(hwnd, IDC_HTML_WHOLE_PAGE);
      // These three clicks toggle check boxes: linked documents goes from 1 to 0, create folder
      // from 0 to 1, and page links from its default 1 to 0.
      Click(hwnd, IDC_HTML_LINKED_DOCUMENTS);
      Click(hwnd, IDC_HTML_CREATE_FOLDER);
      Click(hwnd, IDC_HTML_PAGE_LINKS);
      ::SendDlgItemMessage(hwnd, IDC_HTML_PAGES, LB_SETSEL, FALSE, 0);
      ::SendDlgItemMessage(hwnd, IDC_HTML_PAGES, LB_SETSEL, FALSE, 2);
      return answer;
    });
    if (answer == IDOK) {
      EXPECT_EQ(dialog.m_OriginalSize, 0);
      EXPECT_EQ(dialog.m_Width, 640);
      EXPECT_EQ(dialog.m_Height, 0);
      EXPECT_EQ(dialog.m_Mode, 0);
      EXPECT_EQ(dialog.m_LinkedDocuments, 0);
      EXPECT_EQ(dialog.m_CreateFolder, 1);
      EXPECT_EQ(dialog.m_PageLinks, 0);
      EXPECT_EQ(dialog.m_SelectedPageCount, 2);
      EXPECT_EQ(indexes, (std::vector<int>{1, 3, -1, -1}));
    } else {
      EXPECT_EQ(dialog.m_OriginalSize, 1);
      EXPECT_EQ(dialog.m_Width, 320);
      EXPECT_EQ(dialog.m_Height, 240);
      EXPECT_EQ(dialog.m_Mode, 1);
      EXPECT_EQ(dialog.m_LinkedDocuments, 1);
      EXPECT_EQ(dialog.m_CreateFolder, 0);
      EXPECT_EQ(dialog.m_PageLinks, 1);
      EXPECT_EQ(indexes, (std::vector<int>{-1, -1, -1, -1}));
    }
  }
}

TEST_F(HtmlDialogsTest, HelpAsksTheMainWindowForContext16) {
  CHtmlPropDialog dialog;
  dialog.m_PageNames = {"One"};
  int index = 0;
  dialog.m_pPageIndexes = &index;
  Run(dialog, [&](HWND hwnd) {
    Click(hwnd, 57670);
    return IDCANCEL;
  });
  // The request reaches this window through the application's m_pMainWnd, set by the fixture.
  EXPECT_EQ(m_main->requests, 1);
  EXPECT_EQ(m_main->info.dwContextId, 16u);
}

// Records launch targets instead of opening anything. Copying is disabled because the global
// launcher points at this very object, and a copy's destructor would unregister it.
struct RecordingLauncher : ILauncher {
  RecordingLauncher() { SetLauncher(this); }
  ~RecordingLauncher() override { SetLauncher(nullptr); }
  RecordingLauncher(const RecordingLauncher&) = delete;
  RecordingLauncher& operator=(const RecordingLauncher&) = delete;
  bool Launch(const std::string& target) override {
    targets.push_back(target);
    return true;
  }
  std::vector<std::string> targets;
};

TEST_F(HtmlDialogsTest, PreviewOpensTheFirstPageLineAndStays) {
  // mkdtemp replaces the X characters in place, so this must be a writable array, not a pointer to
  // a literal.
  char pattern[] = "/tmp/tessivo-htmlXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  // The temporary stream is closed at the end of this statement, so the page is complete on disk
  // before the dialog runs.
  std::ofstream(folder + "/map2.htm") << "<HTML></HTML>";
  RecordingLauncher launcher;
  CSaveHtmlDialog dialog;
  // The image and the blank line come before two candidate pages, so the expected target shows
  // both that non-pages are skipped and that the first page wins.
  dialog.m_FileText = CString(folder + "/map.gif\r\n\r\n" + folder + "/map2.htm\r\n" + folder + "/map3.html");
  Run(dialog, [&](HWND hwnd) {
    EXPECT_EQ(Text(hwnd, IDC_SAVE_HTML_FILES), dialog.m_FileText);
    Click(hwnd, IDC_SAVE_HTML_PREVIEW);
    EXPECT_TRUE(::IsWindow(hwnd));
    return IDCANCEL;
  });
  EXPECT_EQ(launcher.targets, std::vector<std::string>{folder + "/map2.htm"});
  // With no page in the list the result is empty. Lines may end in a bare newline or in CR LF, and
  // the carriage return is not part of the returned path.
  EXPECT_EQ(CSaveHtmlDialog::FindPreviewPage("a.gif\nb.txt"), CString());
  EXPECT_EQ(CSaveHtmlDialog::FindPreviewPage("C:\\Web\\map.html\r\nmap.gif"), CString("C:\\Web\\map.html"));
  std::error_code ignored;
  // The error_code overload keeps a failed cleanup from throwing out of the test.
  std::filesystem::remove_all(folder, ignored);
}

// Takes the place of the current document application and puts the earlier one back on
// destruction, so instances must be destroyed in reverse order of creation.
struct FtpApplication : IDocumentApplication {
  FtpApplication() : previous(SetDocumentApplication(this)) {}
  ~FtpApplication() override { SetDocumentApplication(previous); }
  FtpApplication(const FtpApplication&) = delete;
  FtpApplication& operator=(const FtpApplication&) = delete;
  int GetOpeningState() override { return 0; }
  void RegisterOpenDocument(CPlexarDoc*) override {}
  void UnregisterDocument(CPlexarDoc*) override {}
  int GetDocumentCount() override { return 0; }
  CDocument* GetDocument(int) override { return nullptr; }
  IFontNameBox* GetFontNameCombo() override { return nullptr; }
  const CPrinterMetrics& GetPrinterMetrics() override { return *metrics; }
  void SerializeFileList(CArchive&) override {}
  INT_PTR RunFtpDialog(CWnd* parent, CFtpDialogFields& fields) override {
    // Stored by value, so the fields can still be checked after the upload dialog has closed.
    calls.push_back(fields);
    parents.push_back(parent);
    return IDOK;
  }
  const CPrinterMetrics* metrics = nullptr;
  std::vector<CFtpDialogFields> calls;
  std::vector<CWnd*> parents;
  // Declared last, so the recording vectors are already constructed when its initialiser registers
  // this object.
  IDocumentApplication* previous;
};

TEST_F(HtmlDialogsTest, UploadHandsTheFilesToTheFtpDialogAndClosesAsCancelled) {
  FtpApplication application;
  CSaveHtmlDialog dialog;
  dialog.m_FileText = "/web/map.html\r\n/web/map.gif";
  dialog.SetFolderName("map1");
  // The callback answers IDOK, yet the result is IDCANCEL: the upload click has already ended the
  // dialog, and the later answer does not override that.
  const INT_PTR result = Run(dialog, [&](HWND hwnd) {
    Click(hwnd, IDC_SAVE_HTML_UPLOAD);
    return IDOK;
  });
  EXPECT_EQ(result, IDCANCEL);
  // An assertion that stops the test, since the checks below index the first call.
  ASSERT_EQ(application.calls.size(), 1u);
  EXPECT_EQ(application.calls[0].mode, 0);
  EXPECT_EQ(application.calls[0].localPath, CString("/web/map.html\r\n/web/map.gif"));
  EXPECT_EQ(application.calls[0].secondPath, CString("map1"));
  EXPECT_EQ(application.calls[0].option, 1);
  // The upload dialog is run without a parent window, not as a child of this dialog.
  EXPECT_EQ(application.parents[0], nullptr);
}

}  // namespace
