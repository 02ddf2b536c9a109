// The application's commands through its message map: the Update item's
// update handler, the context help request, Find/Replace, the assistants'
// new maps and Open from FTP.
#include "dialogs/CMapFindReplaceDialog.h"
#include "document/CPlexarDoc.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "platform/ui/WindowApi.h"
#include "tests/mapstructure/BranchMasters.h"
#include "dialogs/CSolutionAssistantSheet.h"
#include "dialogs/CMindWizard.h"
#include "exchange/ftp/CFTPClientDlg.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/menus/CMenu.h"
#include "resources/resource.h"
#include "tests/app/CommandsFixture.h"
#include "tests/document/DocumentFakes.h"
#include "tests/support/HelpWindow.h"

namespace commandtests {
namespace {

// Sends application commands through the message map, or calls their handlers, and checks what a
// user would notice: menu states, dialogs, documents and the calls a map view receives. A modal
// dialog blocks its command, so its answer is queued on a UiTestDriver beforehand and inspects the
// dialog while it is open. The tests share the application, the builder log and the request
// snapshot of the fixture. A test that makes its own window the main window takes it out again
// before that window goes away.
constexpr UINT kNobodysCommand = 40001;

// The main frame while no document window is active: it keeps the Update
// item and enables it itself.
class CUpdatingFrame : public CFrameWnd {
 public:
  void OnUpdateCheckForUpdate(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CUpdatingFrame, CFrameWnd)
  ON_UPDATE_COMMAND_UI(ID_HELP_CHECK_FOR_UPDATE, OnUpdateCheckForUpdate)
END_MESSAGE_MAP()

// A Help menu: What's New, Update, then a command no one handles.
CMenu* MakeHelpMenu(CMenu& menu) {
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, ID_HELP_WHATS_NEW, "What's &New");
  menu.AppendMenu(MF_STRING, ID_HELP_CHECK_FOR_UPDATE, "Update Plexar TESSIVO");
  // The unhandled command comes last on purpose: removing Update shifts it from position 2 to 1,
  // where a loop that did not adjust its index would skip it.
  menu.AppendMenu(MF_STRING, kNobodysCommand, "Nobody's");
  return &menu;
}

TEST_F(CommandsTest, UpdateLeavesTheMenusOfDocumentWindowsOnly) {
  CMenu documentMenu;
  CFrameWnd documentWindow;  // routes what it does not handle to the application
  AfxUpdateMenuPopup(&documentWindow, MakeHelpMenu(documentMenu)->m_hMenu);
  // Three items were added and Update was removed, which leaves two.
  ASSERT_EQ(documentMenu.GetMenuItemCount(), 2u);
  // GetMenuState answers -1 for a command that is not in the menu, so this proves removal and not
  // mere graying.
  EXPECT_EQ(documentMenu.GetMenuState(ID_HELP_CHECK_FOR_UPDATE, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(documentMenu.GetMenuState(ID_HELP_WHATS_NEW, MF_BYCOMMAND), static_cast<UINT>(MF_ENABLED));
  EXPECT_EQ(documentMenu.GetMenuState(kNobodysCommand, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED))
      << "the item after the removed one is still updated";

  CMenu mainMenu;
  CUpdatingFrame mainWindow;
  // The same menu under a frame with its own update handler: the frame answers first, so the
  // application's removal does not run and all three items stay.
  AfxUpdateMenuPopup(&mainWindow, MakeHelpMenu(mainMenu)->m_hMenu);
  EXPECT_EQ(mainMenu.GetMenuItemCount(), 3u);
  EXPECT_EQ(mainMenu.GetMenuState(ID_HELP_CHECK_FOR_UPDATE, MF_BYCOMMAND), static_cast<UINT>(MF_ENABLED));
}

TEST_F(CommandsTest, ContextHelpAsksTheMainWindowForTheProgramsPage) {
  CHelpWindow* main = CHelpWindow::Create();
  ASSERT_NE(main, nullptr);
  m_app.m_pMainWnd = main;
  EXPECT_TRUE(m_app.OnCmdMsg(ID_HELP_CONTEXT_PAGE, CN_COMMAND, nullptr, nullptr));
  // Copied while the window still exists, because the checks below run after DestroyWindow.
  const HELPINFO info = main->info;
  EXPECT_EQ(main->requests, 1);
  // Cleared before the window is destroyed, so the application is not left with a dangling main
  // window.
  m_app.m_pMainWnd = nullptr;
  main->DestroyWindow();
  EXPECT_EQ(info.cbSize, sizeof(HELPINFO));
  EXPECT_EQ(info.iContextType, 0);
  EXPECT_EQ(info.iCtrlId, 0);
  EXPECT_EQ(info.hItemHandle, nullptr);
  EXPECT_EQ(info.dwContextId, 34746u);
  EXPECT_EQ(info.MousePos.x, 0);
  EXPECT_EQ(info.MousePos.y, 0);
}

// Frames under the class names Find/Replace tells apart.
class CChildFrame : public CFrameWnd {
  // The macro records the class name as written, without the namespace, so this test class can
  // pass for the application's frame of that name.
  DECLARE_DYNAMIC(CChildFrame)

 public:
  CDocument* GetActiveDocument() override { return document; }
  CDocument* document = nullptr;
};
IMPLEMENT_DYNAMIC(CChildFrame, CFrameWnd)

class COutlineFrame : public CChildFrame {
  // An outline frame is also a kind of CChildFrame. The test therefore tells an exact comparison
  // of the class from one that accepts derived frames.
  DECLARE_DYNAMIC(COutlineFrame)
};
IMPLEMENT_DYNAMIC(COutlineFrame, CChildFrame)

class CActiveFrameMain : public CFrameWnd {
 public:
  // With no child active the frame returns itself, which gives the third case below a frame that
  // is not a document window.
  CFrameWnd* GetActiveFrame() override { return active != nullptr ? active : this; }
  CFrameWnd* active = nullptr;
};

TEST_F(CommandsTest, FindReplaceSearchesFromTheActiveMapWindowsView) {
  CPlexarDoc mapDocument;
  // The document lives on the stack. With automatic deletion on, removing its last view at the end
  // of the test would delete it.
  mapDocument.m_bAutoDelete = FALSE;
  docfakes::RecordingMapView mapView;
  ASSERT_TRUE(mapView.CreateEx(0, nullptr, "Map", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  mapDocument.AddView(&mapView);
  CChildFrame mapFrame;
  mapFrame.document = &mapDocument;
  mapFrame.SetActiveView(&mapView, FALSE);
  COutlineFrame outlineFrame;
  outlineFrame.document = &mapDocument;
  // Both frames hold the same document and view, so only the frame's class can explain a different
  // result.
  outlineFrame.SetActiveView(&mapView, FALSE);
  CActiveFrameMain main;
  m_app.m_pMainWnd = &main;
  struct Case {
    CFrameWnd* active;
    IDocMapView* searched;
  };
  // The map frame gives its view, the outline frame gives none, and null stands for no active
  // document window.
  const Case cases[] = {{&mapFrame, &mapView}, {&outlineFrame, nullptr}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    main.active = c.active;
    IDocMapView* searched = nullptr;
    CDialog* running = nullptr;
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND, const CString&) -> INT_PTR {
      // Read inside the answer because the application's pointer is set only while the dialog
      // runs; after OnFindReplace it must be null again.
      running = m_app.m_pFindReplaceDialog;
      // The searched view stays null if the dialog is of another class or has no view. The
      // separate check on running makes sure that a dialog did appear.
      if (auto* dialog = dynamic_cast<CMapFindReplaceDialog*>(running)) searched = dialog->m_pView;
      return IDCANCEL;
    });
    m_app.OnFindReplace();
    ASSERT_NE(running, nullptr) << "the dialog ran";
    EXPECT_EQ(searched, c.searched);
    EXPECT_EQ(m_app.m_pFindReplaceDialog, nullptr);
  }
  m_app.m_pMainWnd = nullptr;
  // The view leaves the document before its window is destroyed, so the document keeps no pointer
  // to a dead view.
  mapDocument.RemoveView(&mapView);
  mapView.DestroyWindow();
}

// The assistant's map is built only when it ends with Finish; anything else
// closes the document it was to fill.
TEST_F(CommandsTest, SolutionAssistantBuildsOnFinishAndClosesOtherwise) {
  branch_masters::BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  UiTestDriver driver;
  CPlexarDoc* target = nullptr;
  // Step 1 notes the document the page works for; steps 2 and 3 go on; step
  // 4 lists two solutions and finishes.
  auto next = [&target](HWND, const CString&) -> INT_PTR {
    // Only the first page stores the document, so a later change of the global could not hide a
    // mismatch in the comparison after the run.
    if (target == nullptr) target = g_pAssistantDoc;
    return ID_WIZNEXT;
  };
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, next);
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, next);
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, next);
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND hwnd, const CString&) -> INT_PTR {
    auto* sheet = dynamic_cast<CSolutionAssistantSheet*>(CWnd::FromHandle(hwnd));
    // Cancelling on an unexpected dialog lets the command return, and the document count below
    // then fails instead of a null pointer being used.
    if (sheet == nullptr) return IDCANCEL;
    HWND page = sheet->m_pSolutionsPage->m_hWnd;
    for (const char* text : {"Plan", "Delegate"}) {
      ::SetWindowText(::GetDlgItem(page, IDC_SOLUTION_SOLUTION_EDIT), text);
      ::SendMessage(page, WM_COMMAND, MAKEWPARAM(IDC_SOLUTION_ADD, BN_CLICKED), 0);
    }
    return ID_WIZFINISH;
  });
  m_app.OnCmdMsg(ID_SOLUTION_ASSISTANT, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(m_app.GetDocumentCount(), 1);
  EXPECT_EQ(target, m_app.GetDocument(0));
  // The global must be reset once the assistant ends, or it would go on pointing at a document
  // that may be closed.
  EXPECT_EQ(g_pAssistantDoc, nullptr);
  // The view is cleared before the map is built. In the second entry 7 is the number of children
  // of the tree's root; no barriers were entered, and the two solutions are "Plan" and "Delegate".
  EXPECT_EQ(BuilderLog(), (std::vector<std::string>{"ClearPage", "Solution 7 goal barriers 0 solutions 2"}));

  // Emptied so that the final check sees calls from the cancelled run alone.
  BuilderLog().clear();
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return IDCANCEL; });
  m_app.OnSolutionAssistant();
  // The one document left is that of the first run; the cancelled run has added none.
  EXPECT_EQ(m_app.GetDocumentCount(), 1) << "the cancelled assistant's document is closed";
  EXPECT_TRUE(BuilderLog().empty());
}

// Brainstorming and the assistant raise their request for the one New they
// run, never longer.
TEST_F(CommandsTest, NewMapRequestsLastOneNew) {
  struct Case {
    UINT command;
    const char* seen;
  };
  const Case cases[] = {{ID_FILE_NEW_BRAINSTORMING, "brainstorm 1 assistant 0"},
                        {ID_FILE_NEW_ASSISTANT, "brainstorm 0 assistant 1"}};
  for (const Case& c : cases) {
    // Cleared for each case, so a command that opens no view cannot pass on the text of the
    // previous one.
    g_RequestsAtNewView.clear();
    m_app.OnCmdMsg(c.command, CN_COMMAND, nullptr, nullptr);
    // The text was taken in the view's OnInitialUpdate, during the New. The two checks after it
    // show that both requests are back at 0 when the command returns.
    EXPECT_EQ(g_RequestsAtNewView, c.seen) << c.command;
    EXPECT_EQ(m_app.m_BrainstormOnNew, 0) << c.command;
    EXPECT_EQ(m_app.m_AssistantOnNew, 0) << c.command;
  }
}

TEST_F(CommandsTest, OpenFromFtpOpensTheDialogForDownloading) {
  CFrameWnd main;
  m_app.m_pMainWnd = &main;
  int runs = 0;
  UiTestDriver driver;
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND window, const CString& caption) -> INT_PTR {
    ++runs;
    auto* dialog = dynamic_cast<CFTPClientDlg*>(CWnd::FromHandle(window));
    EXPECT_NE(dialog, nullptr);
    // The lambda must return a value, so a fatal assertion cannot be used in it; this test
    // prevents the null access instead.
    if (dialog == nullptr) return IDCANCEL;
    EXPECT_EQ(dialog->m_pParentWnd, &main);
    EXPECT_EQ(dialog->m_bOpen, 1);
    EXPECT_EQ(dialog->m_bMultiple, 0);
    EXPECT_TRUE(dialog->m_strLocalPath.IsEmpty());
    EXPECT_STREQ(caption, "Open from FTP Server");
    CString connect;
    dialog->GetDlgItemText(IDOK, connect);
    EXPECT_STREQ(connect, "Download");
    // Cancelling ends the dialog before any connection is asked for.
    return IDCANCEL;
  });
  m_app.OnCmdMsg(ID_FILE_OPEN_FROM_FTP, CN_COMMAND, nullptr, nullptr);
  // The expectations above sit in the answer and would be silently skipped if no dialog came up,
  // so the run itself is counted.
  EXPECT_EQ(runs, 1);
  m_app.m_pMainWnd = nullptr;
}

}  // namespace
}  // namespace commandtests
