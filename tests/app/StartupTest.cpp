// Start-up and shut-down of the application with its real layers, a private
// profile and the build's program folder: what ends a start, what a start
// that waits for an embedding client leaves out, how the main window and
// its bars come up, and the window commands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "app/shell/CSplashWindow.h"
#include "app/shell/FormatMapRunner.h"
#include "app/shell/GridPropertiesRunner.h"
#include "document/DragScrollTarget.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/BuiltInLibraries.h"
#include "objects/mapobject/ISymbolTable.h"
#include "platform/base/AppInfo.h"
#include "platform/base/CodePage.h"
#include "platform/base/Paths.h"
#include "platform/shell/RegistryStore.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CMDIChildWnd.h"
#include "resources/resource.h"
#include "tests/app/ProgramSupport.h"
#include "tests/support/TreePaths.h"
#include "view/commands/OutlineViewOpener.h"

namespace {

using program::PrivateSession;

class StartupApp : public CPlexarApp {
 public:
  BOOL m_OleFails = FALSE;

 protected:
  BOOL InitializeOle() override { return !m_OleFails; }
};

// One run of start-up in a session of its own, taken down again at the end:
// the main window destroyed and ExitInstance run.
class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : m_session(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  ~StartupTest() override { EndRun(); }

  // Starts a new application with the arguments after the program's name;
  // InitInstance's answer.
  BOOL Start(const std::vector<std::string>& arguments = {}, BOOL oleFails = FALSE) {
    EndRun();
    m_app = std::make_unique<StartupApp>();
    m_app->m_OleFails = oleFails;
    std::vector<const char*> argv{"tessivo"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    m_app->SetCommandLine(static_cast<int>(argv.size()), argv.data());
    const BOOL started = m_app->InitInstance();
    m_driver.Pump();
    return started;
  }
  void EndRun() {
    program::EndProgram(m_app, m_driver);
  }
  // The next message box is answered OK and its text kept.
  void KeepNextMessage() {
    m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this](HWND, const CString& text) -> INT_PTR {
      m_messages.push_back(text.Str());
      return IDOK;
    });
  }
  CMainFrame* Frame() const { return m_app != nullptr ? m_app->GetMainFrame() : nullptr; }

  UiTestDriver m_driver;
  PrivateSession m_session;
  std::unique_ptr<StartupApp> m_app;
  std::vector<std::string> m_messages;
};

// Each of the three built-in libraries is needed: the first that cannot be
// opened ends the start after the file error, and the ones loaded before it
// are released once at exit.
TEST_F(StartupTest, AMissingBuiltInLibraryEndsTheStartAfterTheFileError) {
  const std::filesystem::path built = treepaths::BranchesFolder();
  const char* files[] = {"Branches.pxl", "Codes.pxl", "Special.pxl"};
  for (int missing = 0; missing < 3; ++missing) {
    SCOPED_TRACE(files[missing]);
    const std::filesystem::path program = m_session.Files() / ("program" + std::to_string(missing));
    std::filesystem::create_directories(program / "ZuduDaze");
    for (int i = 0; i < missing; ++i) std::filesystem::copy_file(built / files[i], program / "ZuduDaze" / files[i]);
    AfxSetModuleFolderForTesting(program.c_str());
    EndRun();
    m_messages.clear();
    KeepNextMessage();
    EXPECT_FALSE(Start());
    EXPECT_EQ(m_messages, std::vector<std::string>{"The file could not be found."});
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_TRUE(m_app->GetOpenDocuments().empty());
    EXPECT_EQ(GetBranchesLibrary() != nullptr, missing > 0);
    m_app->ExitInstance();
    EXPECT_EQ(GetBranchesLibrary(), nullptr);
    EXPECT_EQ(GetCodesLibrary(), nullptr);
  }
}

TEST_F(StartupTest, FailedOleShowsItsMessageAndEndsTheStart) {
  KeepNextMessage();
  EXPECT_FALSE(Start({}, TRUE));
  EXPECT_EQ(m_messages, std::vector<std::string>{"OLE Initialization Failed.  Make Sure That The OLE Libraries Are "
                                                 "The Correct Version."});
  EXPECT_EQ(m_app->m_pMainWnd, nullptr);
}

TEST_F(StartupTest, EmbeddedAndAutomatedStartsShowNoWindowMakeNoDocumentAndNoSplash) {
  for (const char* flag : {"/Embedding", "-Automation"}) {
    ASSERT_TRUE(Start({flag})) << flag;
    ASSERT_NE(Frame(), nullptr) << flag;
    EXPECT_FALSE(Frame()->IsWindowVisible()) << flag;
    EXPECT_TRUE(m_app->GetOpenDocuments().empty()) << flag;
    EXPECT_EQ(CSplashWindow::GetShown(), nullptr) << flag;
  }
}

TEST_F(StartupTest, APlainStartShowsTheMaximisedFrameTheSplashAndANewUntitledMap) {
  struct Case {
    int viewSymbolsBar;
  };
  for (const Case c : {Case{0}, Case{1}}) {
    m_session.StoreSettings({"\"ShowStartDlg\"=dword:00000000",
                             "\"ViewSymbolsBar\"=dword:0000000" + std::to_string(c.viewSymbolsBar)});
    ASSERT_TRUE(Start()) << c.viewSymbolsBar;
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->IsWindowVisible());
    EXPECT_TRUE(Frame()->IsZoomed());
    EXPECT_NE(CSplashWindow::GetShown(), nullptr);
    EXPECT_EQ(Frame()->m_wndSymbolsBar.IsVisible() != FALSE, c.viewSymbolsBar != 0) << c.viewSymbolsBar;
    EXPECT_FALSE(Frame()->m_wndLibraryBar.IsVisible());
    ASSERT_EQ(m_app->GetOpenDocuments().size(), 1u);
    CPlexarDoc* document = m_app->GetOpenDocuments().front();
    EXPECT_TRUE(document->GetPathName().IsEmpty());
    EXPECT_FALSE(document->IsModified());
    EXPECT_GE(document->m_Drawing.GetPageCount(), 1);
    // The map template first, then the outline's, which the outline opener
    // makes its windows from.
    POSITION position = m_app->GetFirstDocTemplatePosition();
    EXPECT_EQ(m_app->GetNextDocTemplate(position), m_app->m_pMapTemplate);
    EXPECT_EQ(m_app->GetNextDocTemplate(position), m_app->m_pOutlineTemplate);
    EXPECT_EQ(position, nullptr);
    ASSERT_NE(m_app->m_pOutlineTemplate, nullptr);
    EXPECT_EQ(m_app->m_pOutlineTemplate->GetResourceId(), 513u);
    EXPECT_NE(GetOutlineViewOpener(), nullptr) << "View > Outline is enabled";
    EXPECT_EQ(m_app->m_pMapTemplate->GetContainerResourceId(), 242u);
    EXPECT_EQ(m_app->m_pMapTemplate->GetServerResourceId(), 236u);
    EXPECT_EQ(m_app->m_pMapTemplate->GetInPlaceServerResourceId(), 235u);
    EXPECT_EQ(m_app->m_VersionInfo.dwPlatformId, VER_PLATFORM_WIN32_NT);
  }
}

// The first map's page breaks and margin ranges read the printer's paper:
// it is known before the first document opens, not only after a print.
TEST_F(StartupTest, ThePrintersPaperIsKnownWhenTheFirstMapOpens) {
  m_session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  ASSERT_TRUE(Start());
  ASSERT_FALSE(m_app->GetOpenDocuments().empty());
  CPlexarDoc* document = m_app->GetOpenDocuments().front();
  CRect margins;
  CSize paper;
  CSize printable;
  document->GetPageMetrics(&margins, &paper, &printable, nullptr, TRUE, 1.0);
  EXPECT_GT(paper.cx, 0);
  EXPECT_GT(paper.cy, 0);
  EXPECT_GT(printable.cx, 0);
  EXPECT_GT(m_app->GetPrinterMetrics().paperWidth, 0);
}

// The desktop learns the program and its file types at start, under the
// user's own data folder: written when missing or naming another program,
// and left alone (the same file, not rewritten) when already current.
TEST_F(StartupTest, DesktopEntriesAreWrittenWhenMissingOrStaleAndOtherwiseLeftAlone) {
  m_session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  const std::filesystem::path entry = m_session.Data() / "applications" / "tessivo.desktop";
  const std::filesystem::path types = m_session.Data() / "mime" / "packages" / "tessivo.xml";
  const auto text = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  };
  const auto inode = [](const std::filesystem::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  ASSERT_TRUE(Start());
  const std::string module = AfxGetModuleFileName().Str();
  EXPECT_NE(text(entry).find("Exec=\"" + module + "\" %f"), std::string::npos) << text(entry);
  EXPECT_NE(text(types).find("*.pxd"), std::string::npos);
  EXPECT_NE(text(types).find("*.pxw"), std::string::npos);

  const ino_t current = inode(entry);
  ASSERT_TRUE(Start());
  EXPECT_EQ(inode(entry), current);

  { std::ofstream(entry, std::ios::binary) << "[Desktop Entry]\nExec=\"/elsewhere/tessivo\" %f\n"; }
  ASSERT_TRUE(Start());
  EXPECT_NE(text(entry).find("Exec=\"" + module + "\" %f"), std::string::npos) << text(entry);
}

TEST_F(StartupTest, TheLibraryBarIsHiddenWhateverTheSavedLayoutSays) {
  m_session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  ASSERT_TRUE(Start());
  Frame()->ShowControlBar(&Frame()->m_wndLibraryBar, TRUE, FALSE);
  ASSERT_TRUE(Frame()->m_wndLibraryBar.IsVisible());
  Frame()->SaveDockingState();
  ASSERT_TRUE(Start());
  EXPECT_FALSE(Frame()->m_wndLibraryBar.IsVisible());
}

TEST_F(StartupTest, ShutDownReleasesTheLibrariesAndStartUpsServicesGoBackWithTheApplication) {
  m_session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  IBuiltInLibraries* before = GetBuiltInLibraries();
  ISymbolTable* tableBefore = GetSymbolTable();
  CRegistryStore* storeBefore = &AfxGetRegistryStore();
  IFormatMapDialog* formatMapBefore = GetFormatMapDialog();
  ASSERT_TRUE(Start());
  // Format > Format Map... reaches the dialog.
  EXPECT_NE(dynamic_cast<CFormatMapRunner*>(GetFormatMapDialog()), nullptr);
  // And Format > Grid... reaches its dialog.
  EXPECT_NE(dynamic_cast<CGridPropertiesRunner*>(GetGridPropertiesDialog()), nullptr);
  ASSERT_NE(GetBranchesLibrary(), nullptr);
  ASSERT_NE(GetCodesLibrary(), nullptr);
  // The symbol table the map objects ask is the loader's.
  EXPECT_EQ(GetSymbolItemIndex(50), 0);
  EXPECT_EQ(GetSymbolItemIndex(36), 45);
  EXPECT_NE(&AfxGetRegistryStore(), storeBefore);
  // An OLE drag over a map view scrolls it through the application's timers.
  EXPECT_EQ(GetDragScrollCallbacks().viewTick, &OnViewDragScrollTick);
  EXPECT_EQ(GetDragScrollCallbacks().viewDelay, &OnViewDragScrollDelay);
  m_app->m_pMainWnd->DestroyWindow();
  m_app->ExitInstance();
  EXPECT_EQ(GetBranchesLibrary(), nullptr);
  m_app.reset();
  EXPECT_EQ(GetBuiltInLibraries(), before);
  EXPECT_EQ(GetSymbolTable(), tableBefore);
  EXPECT_EQ(&AfxGetRegistryStore(), storeBefore);
  EXPECT_EQ(GetDragScrollCallbacks().viewTick, nullptr);
  EXPECT_EQ(GetFormatMapDialog(), formatMapBefore);
  EXPECT_EQ(GetGridPropertiesDialog(), nullptr);
}

TEST_F(StartupTest, AMapDroppedOnTheMainWindowOpensInAMapWindow) {
  m_session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  ASSERT_TRUE(Start());
  const std::filesystem::path map = m_session.Files() / "dropped.pxd";
  std::filesystem::copy_file(treepaths::TestData() + "/maps/three-topics.pxd", map);
  ASSERT_TRUE(m_driver.DropFiles(Frame()->GetSafeHwnd(), POINT{200, 200}, {map.string()}));
  // The untouched blank map of the start gives way to it.
  ASSERT_EQ(m_app->GetOpenDocuments().size(), 1u);
  CPlexarDoc* opened = m_app->GetOpenDocuments().front();
  EXPECT_TRUE(std::filesystem::equivalent(PathToNative(static_cast<const char*>(opened->GetPathName())), map));
  EXPECT_GE(opened->m_Drawing.GetPageCount(), 1);
}

TEST_F(StartupTest, TheAnsiCodePageFollowsTheUsersLocaleAndAFileNamedInItOpens) {
  const char* saved = std::getenv("LC_ALL");
  const std::string savedValue = saved != nullptr ? saved : "";
  m_session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  setenv("LC_ALL", "C", 1);
  ASSERT_TRUE(Start());
  EXPECT_EQ(GetACP(), 1252u);

  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  ASSERT_TRUE(Start());
  EXPECT_EQ(GetACP(), 932u);
  // A map saved under a Japanese name; the program names it in page 932.
  const std::filesystem::path native = m_session.Files() / "\xE5\x9C\xB0\xE5\x9B\xB3.pxd";
  std::filesystem::copy_file(treepaths::TestData() + "/maps/three-topics.pxd", native);
  const CString inPage = PathFromNative(native.string());
  ASSERT_EQ(inPage.Find('?'), -1);
  ASSERT_NE(inPage.Str(), native.string());
  CDocument* opened = m_app->OpenFileByType(inPage, nullptr, FALSE);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(std::filesystem::equivalent(PathToNative(static_cast<const char*>(opened->GetPathName())), native));
  EndRun();
  EXPECT_EQ(GetACP(), 1252u);
  if (saved != nullptr) {
    setenv("LC_ALL", savedValue.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

// The window commands over three map windows made in order.
class WindowCommandsTest : public StartupTest {
 protected:
  void SetUp() override {
    m_session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
    ASSERT_TRUE(Start());
  }
  // The index of the active frame in the frame list; -1 when not in it.
  int ActiveIndex() const {
    const std::vector<CFrameWnd*>& frames = m_app->GetFrames();
    CFrameWnd* active = Frame()->GetActiveFrame();
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i] == active) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(WindowCommandsTest, NextWindowCyclesInCreationOrder) {
  ASSERT_EQ(m_app->GetFrames().size(), 1u);
  m_app->OnNextWindow();
  EXPECT_EQ(ActiveIndex(), 0);
  m_app->m_pMapTemplate->OpenDocumentFile(nullptr);
  m_app->m_pMapTemplate->OpenDocumentFile(nullptr);
  ASSERT_EQ(m_app->GetFrames().size(), 3u);
  Frame()->MDIActivate(m_app->GetFrames()[0]);
  std::vector<int> visited;
  for (int i = 0; i < 4; ++i) {
    Frame()->SendMessage(WM_COMMAND, ID_WINDOW_NEXT_CHILD);
    m_driver.Pump();
    visited.push_back(ActiveIndex());
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(WindowCommandsTest, CloseWindowClosesTheActiveMapWindowButNeverTheMainFrame) {
  m_app->m_pMapTemplate->OpenDocumentFile(nullptr);
  ASSERT_EQ(m_app->GetFrames().size(), 2u);
  Frame()->SendMessage(WM_COMMAND, ID_WINDOW_CLOSE_CHILD);
  m_driver.Pump();
  EXPECT_EQ(m_app->GetFrames().size(), 1u);
  Frame()->SendMessage(WM_COMMAND, ID_WINDOW_CLOSE_CHILD);
  m_driver.Pump();
  EXPECT_TRUE(m_app->GetFrames().empty());
  Frame()->SendMessage(WM_COMMAND, ID_WINDOW_CLOSE_CHILD);
  m_driver.Pump();
  ASSERT_NE(Frame(), nullptr);
  EXPECT_TRUE(::IsWindow(Frame()->GetSafeHwnd()));
}

}  // namespace
