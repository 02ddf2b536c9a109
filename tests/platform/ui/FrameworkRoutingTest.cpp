// Command routing through view, document, frame and application, with the
// update handlers that enable menu items.
#include "tests/platform/ui/FrameworkFixture.h"

namespace fw {
namespace {

// Drives a main frame with window messages and key presses, then reads the command log, the menu
// items, the recent file list or the window rectangle. The fixture only registers a document
// template. The frame appears when a test opens a document through ProcessShellCommand or
// OnFileNew, so each test does that before it uses the frame. Tests that read the log clear it
// just before the input they check.
class FrameworkRouting : public FrameworkTest {
 protected:
  FrameworkRouting() {
    m_app.AddDocTemplate(new CSingleDocTemplate(kNoteTypeId, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame),
                                                RUNTIME_CLASS(CNoteView)));
  }
  HWND MainFrame() const { return m_app.m_pMainWnd ? m_app.m_pMainWnd->GetSafeHwnd() : nullptr; }
};

TEST_F(FrameworkRouting, CommandsReachTheFirstTargetThatHandlesThem) {
  CCommandLineInfo info;  // no arguments: a new document
  ASSERT_TRUE(m_app.ProcessShellCommand(info));
  ASSERT_NE(MainFrame(), nullptr);
  struct Case {
    UINT id;
    const char* handler;
  };
  const Case cases[] = {{kViewCommand, "view"},
                        {kDocCommand, "doc"},
                        {kFrameCommand, "frame"},
                        {kAppCommand, "app"},
                        {kSharedCommand, "view-shared"}};
  for (const Case& c : cases) {
    Log().clear();
    SendMessage(MainFrame(), WM_COMMAND, c.id, 0);
    // Exactly one entry means that routing stopped at the first handler; a second one for
    // kSharedCommand would show that a later target ran too.
    ASSERT_EQ(Log().size(), 1u) << c.id;
    EXPECT_EQ(Log()[0], c.handler);
  }
  Log().clear();
  SendMessage(MainFrame(), WM_COMMAND, kDisabledCommand, 0);
  EXPECT_TRUE(Log().empty()) << "a command its update handler disables is not carried out";
}

TEST_F(FrameworkRouting, FrameAcceleratorsBecomeCommands) {
  m_app.OnFileNew();
  auto* frame = static_cast<CFrameWnd*>(m_app.m_pMainWnd);
  ASSERT_NE(frame->GetAccelTable(), nullptr);
  const HWND view = frame->GetActiveView()->GetSafeHwnd();
  Log().clear();
  // The keys go to the view but the table is the frame's, so the single "view" entry shows that
  // Ctrl+E was translated and then routed back as a command.
  m_driver.KeyDown(view, VK_CONTROL);
  m_driver.PressKey(view, 'E');
  m_driver.KeyUp(view, VK_CONTROL);
  m_driver.Pump();
  EXPECT_EQ(Log(), std::vector<std::string>{"view"});
}

TEST_F(FrameworkRouting, MenuPopupsTakeTheUpdateHandlersState) {
  m_app.OnFileNew();
  ASSERT_NE(MainFrame(), nullptr);
  HMENU bar = GetMenu(MainFrame());
  ASSERT_NE(bar, nullptr);
  HMENU edit = GetSubMenu(bar, 1);
  // The low word of lParam is the popup's position in the bar, 1 here; a high word of 0 says it is
  // not the window menu.
  SendMessage(MainFrame(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 1);
  EXPECT_FALSE(GetMenuState(edit, kViewCommand, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(edit, kDisabledCommand, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(edit, 5999, MF_BYCOMMAND) & MF_GRAYED) << "no handler anywhere grays the item";
}

TEST_F(FrameworkRouting, RecentFileMenuListsTheProfilesFiles) {
  m_app.LoadStdProfileSettings(4);
  m_app.AddToRecentFileList("C:\\maps\\one.tnt");
  m_app.AddToRecentFileList("C:\\maps\\two.tnt");
  m_app.OnFileNew();
  HMENU file = GetSubMenu(GetMenu(MainFrame()), 0);
  SendMessage(MainFrame(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  const std::vector<std::string> texts = MenuTexts(file);
  ASSERT_EQ(texts.size(), 4u);
  // The file added last takes number 1, so two.tnt stands above one.tnt.
  EXPECT_EQ(texts[2], "&1 C:\\maps\\two.tnt");
  EXPECT_EQ(texts[3], "&2 C:\\maps\\one.tnt");

  // A recent file that no longer opens leaves the list.
  AnswerMessage(IDOK);
  SendMessage(MainFrame(), WM_COMMAND, ID_FILE_MRU_FIRST + 1, 0);
  // GetSize is the capacity given to LoadStdProfileSettings, not the number of files, so the
  // removal shows as an empty slot 1.
  EXPECT_EQ(m_app.GetRecentFileList()->GetSize(), 4);
  EXPECT_STREQ((*m_app.GetRecentFileList())[0], "C:\\maps\\two.tnt");
  EXPECT_TRUE((*m_app.GetRecentFileList())[1].IsEmpty());
}

TEST_F(FrameworkRouting, WindowPlacementRoundTripsAndIgnoresDamage) {
  m_app.OnFileNew();
  auto* frame = static_cast<CFrameWnd*>(m_app.m_pMainWnd);
  frame->MoveWindow(30, 40, 300, 200);
  ASSERT_TRUE(frame->SaveWindowPlacement("Settings", "Main"));
  frame->MoveWindow(0, 0, 100, 100);
  ASSERT_TRUE(frame->RestoreWindowPlacement("Settings", "Main"));
  CRect rect;
  frame->GetWindowRect(&rect);
  // MoveWindow takes a width and height, the rectangle holds edges: 30 + 300 = 330 and 40 + 200 =
  // 240.
  EXPECT_EQ(rect, CRect(30, 40, 330, 240));
  for (const char* damaged : {"", "1,2,3", "0,1,50,50,10,10", "0,1,0,0,999999999,10", "0,1,0,0,10,10,7"}) {
    m_app.WriteProfileString("Settings", "Bad", damaged);
    EXPECT_FALSE(frame->RestoreWindowPlacement("Settings", "Bad")) << damaged;
  }
}

}  // namespace
}  // namespace fw
