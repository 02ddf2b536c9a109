// The page-tab bar: tab names and places as the document adds, renames,
// selects and removes pages, the up-down scrolling, what a click sends to
// the frame, the status line and tool tip over a tab, and the tabs' enabling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/controls/CLayerBar.h"
#include "app/controls/MapFrameView.h"
#include "platform/base/CodePage.h"
#include "platform/shell/Resources.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/CStatusBar.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"

namespace {

// Passes the length along, so the copy does not depend on a terminating zero.
std::string LayerBarText(const CString& text) { return std::string(text, static_cast<std::size_t>(text.GetLength())); }

// The frame the bar sits in: it records the commands and prompts the bar
// sends, and answers command 32903 only when told to.
class CRecordingFrame : public CFrameWnd {
 public:
  // Keeps the whole wParam, as the high word carries the page. An lParam of 0 means that no
  // control sent the command. Returning TRUE ends the routing here; other commands take the normal
  // way.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == ID_SET_ACTIVE_PAGE && lParam == 0) {
      commands.push_back(wParam);
      return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
  }
  // A command update asks with CN_COMMAND and a handlerInfo whether anyone handles the command,
  // and pTarget is the answer. With handlesPages off the question goes to the base class, finds no
  // handler, and the tabs become disabled.
  BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override {
    if (nID == ID_SET_ACTIVE_PAGE && handlesPages && nCode == CN_COMMAND) {
      if (handlerInfo != nullptr) handlerInfo->pTarget = this;
      return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, extra, handlerInfo);
  }
  // Records the prompt's string id and stops there, without calling the base class's handler.
  LRESULT OnSetMessageString(WPARAM wParam, LPARAM) {
    prompts.push_back(static_cast<UINT>(wParam));
    return 0;
  }
  std::vector<WPARAM> commands;
  std::vector<UINT> prompts;
  bool handlesPages = true;

 protected:
  DECLARE_MESSAGE_MAP()
};

// The derived map is searched before that of CFrameWnd, so the recorder gets the message first.
BEGIN_MESSAGE_MAP(CRecordingFrame, CFrameWnd)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

class LayerBar : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables are set for the whole process, so TearDown takes them away again.
    AfxSetResourceTables(&TessivoResourceTables());
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "Map", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 200, nullptr,
                                 nullptr));
    ASSERT_TRUE(m_bar.Create(&m_frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP,
                             CLayerBar::kScrollBarId));
    // The same id comes back in the low word of a click's command and as the tool tip's uId.
    m_bar.SetCommandId(ID_SET_ACTIVE_PAGE);
    // A tab area from x = 30 to x = 200.
    m_bar.MoveWindow(0, 0, 600, 17);
  }
  void TearDown() override {
    // m_frame is declared after m_app and so destroyed before it; the application must not keep a
    // pointer to it.
    m_app.m_pMainWnd = nullptr;
    AfxSetResourceTables(nullptr);
  }
  // Text widths depend on the fonts of the machine, so expected places are measured with the bar's
  // own tab font and not written as numbers. The old font goes back before the dc is destroyed.
  int Extent(const CString& text) {
    CClientDC dc(&m_bar);
    CFont* old = dc.SelectObject(m_bar.GetTabFont());
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return width;
  }
  void AddPages(std::initializer_list<const char*> names) {
    // Numbering goes on from the tabs already there, so a second call after one tab starts at page
    // 1.
    int page = m_bar.GetTabCount();
    for (const char* name : names) m_bar.AddTab(name, page++, FALSE);
  }
  // The tab strip as text: each tab's text, page and left..right.
  std::vector<std::string> Strip() {
    std::vector<std::string> tabs;
    for (int i = 0; i < m_bar.GetTabCount(); ++i) {
      const CLayerTab& tab = m_bar.GetTab(i);
      // These are unscrolled places: scrolling changes the bar's offset and leaves the tab
      // rectangles alone.
      tabs.push_back(LayerBarText(tab.text) + "/" + std::to_string(tab.page) + "/" + std::to_string(tab.rect.left) + ".." +
                     std::to_string(tab.rect.right));
    }
    return tabs;
  }
  POINT Centre(int index) const {
    const CLayerTab& tab = m_bar.GetTab(index);
    // Turns the unscrolled rectangle into a client point by taking off the offset; y = 8 is the
    // middle row of the 17 pixel bar.
    return POINT{(tab.rect.left + tab.rect.right) / 2 - m_bar.GetScrollOffset(), 8};
  }
  // Sends the notification the up-down control would send, with iPos 0 and only the delta set. The
  // control itself is not operated, so its own range cannot limit the steps.
  LRESULT DeltaPos(int delta) {
    NMUPDOWN notify{{m_bar.GetDlgItem(CLayerBar::kUpDownId)->GetSafeHwnd(), CLayerBar::kUpDownId, UDN_DELTAPOS}, 0,
                    delta};
    return m_bar.SendMessage(WM_NOTIFY, CLayerBar::kUpDownId, reinterpret_cast<LPARAM>(&notify));
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CRecordingFrame m_frame;
  CLayerBar m_bar;
};

TEST(LayerTabName, LongNamesAreShortenedByCharacters) {
  // The code page is process-wide and is put back at the end. The loop uses EXPECT, which does not
  // leave the test on a failure, so the last line is reached.
  const UINT before = GetACP();
  struct Case {
    UINT codePage;
    std::string name;
    std::string shown;
  };
  const std::string kana = "\x82\xA0";  // one character of two bytes
  std::string fifteenKana;
  for (int i = 0; i < 15; ++i) fifteenKana += kana;
  // The limit is fifteen characters, counted in the current code page and not in bytes. A longer
  // name keeps twelve and gets three dots, fifteen again: "Sixteen char" and "...".
  const Case cases[] = {
      {1252, "Fifteen chars!!", "Fifteen chars!!"},
      {1252, "Sixteen chars!!!", "Sixteen char..."},
      {1252, "", ""},
      // Thirty bytes: whole, as it is fifteen characters.
      {932, fifteenKana, fifteenKana},
      // Sixteen characters: twelve of them whole and "...".
      {932, fifteenKana + "x", fifteenKana.substr(0, 24) + "..."},
      // Sixteen bytes are eight characters here, whole; thirty-two are
      // sixteen, cut after twelve.
      {932, std::string(16, '\x88'), std::string(16, '\x88')},
      {932, std::string(32, '\x88'), std::string(24, '\x88') + "..."},
  };
  for (const Case& c : cases) {
    SetProcessAnsiCodePage(c.codePage);
    // The length is given in bytes, so a double-byte name arrives whole.
    const CString shown = CLayerBar::ShortenTabName(CString(c.name.c_str(), static_cast<int>(c.name.size())));
    EXPECT_EQ(LayerBarText(shown), c.shown) << c.name;
  }
  SetProcessAnsiCodePage(before);
}

TEST_F(LayerBar, TabsFollowEachOtherFromX31) {
  AddPages({"Alpha", "Beta"});
  // A tab is its text's width plus 20, and the next one starts exactly where it ends.
  const int alpha = Extent("Alpha") + 20;
  const int beta = Extent("Beta") + 20;
  const std::vector<std::string> expected{"Alpha/0/31.." + std::to_string(31 + alpha),
                                          "Beta/1/" + std::to_string(31 + alpha) + ".." +
                                              std::to_string(31 + alpha + beta)};
  EXPECT_EQ(Strip(), expected);
  EXPECT_EQ(m_bar.GetTab(0).rect.bottom - m_bar.GetTab(0).rect.top, ::GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(m_bar.GetTab(0).state, 4u);
  // The first tab becomes current although it was added with FALSE; TRUE, as for "Gamma" below,
  // moves the choice to the new tab.
  EXPECT_EQ(m_bar.GetCurrentTab(), 0);
  m_bar.AddTab("Gamma", 2, TRUE);
  EXPECT_EQ(m_bar.GetCurrentTab(), 2);
}

TEST_F(LayerBar, RenameMovesTheFollowingTabsByTheChangeOfWidth) {
  AddPages({"A", "B", "C"});
  m_bar.SelectTab(2);
  std::vector<LONG> lefts;
  for (int i = 0; i < 3; ++i) lefts.push_back(m_bar.GetTab(i).rect.left);
  m_bar.RenameTab(0, "A much longer name");
  // The name is shortened before it is measured, so the tab's width below is that of the text with
  // the dots.
  EXPECT_EQ(LayerBarText(m_bar.GetTab(0).text), "A much longe...");
  EXPECT_EQ(m_bar.GetTab(0).rect.left, 31);
  EXPECT_EQ(m_bar.GetTab(0).rect.right, 31 + Extent("A much longe...") + 20);
  // The 20 pixels of padding are in both widths and cancel out, leaving the difference of the two
  // texts.
  const int change = Extent("A much longe...") - Extent("A");
  for (int i = 1; i < 3; ++i) EXPECT_EQ(m_bar.GetTab(i).rect.left, lefts[static_cast<std::size_t>(i)] + change) << i;
  // Every later tab moves by the same amount, so no gap or overlap arises between them.
  EXPECT_EQ(m_bar.GetTab(2).rect.left, m_bar.GetTab(1).rect.right);
  EXPECT_EQ(m_bar.GetCurrentTab(), 2);
}

TEST_F(LayerBar, RemovingATabKeepsTheCurrentPagesTabCurrent) {
  AddPages({"First", "Second", "Third"});
  m_bar.SelectTab(2);
  // Taken before the removal, which moves and renumbers the tabs behind the removed one.
  const int secondWidth = m_bar.GetTab(1).rect.right - m_bar.GetTab(1).rect.left;
  const LONG thirdLeft = m_bar.GetTab(2).rect.left;
  m_bar.RemoveTab(1);
  ASSERT_EQ(m_bar.GetTabCount(), 2);
  EXPECT_EQ(m_bar.GetTab(0).page, 0);
  // "Third" was page 2. The pages behind a removed one move down by one, so that tab index and
  // page number stay in step.
  EXPECT_EQ(m_bar.GetTab(1).page, 1);
  EXPECT_EQ(LayerBarText(m_bar.GetTab(1).text), "Third");
  EXPECT_EQ(m_bar.GetTab(1).rect.left, thirdLeft - secondWidth);
  EXPECT_EQ(m_bar.GetCurrentTab(), 1) << "the page shown keeps its tab";

  // Removing the current tab leaves the tab now in its place current.
  m_bar.RemoveTab(1);
  // Here no tab follows the removed one, so the choice falls back to the tab before it. Removing
  // that one as well leaves an empty bar.
  EXPECT_EQ(m_bar.GetCurrentTab(), 0);
  m_bar.RemoveTab(0);
  EXPECT_EQ(m_bar.GetTabCount(), 0);
}

TEST_F(LayerBar, APageWithoutATabChangesNothing) {
  AddPages({"One", "Two"});
  m_bar.SelectTab(1);
  const std::vector<std::string> before = Strip();
  // The argument is a page number. No tab here stands for page 5 or -1, so each call finds nothing
  // and returns without touching places or selection.
  m_bar.RenameTab(5, "Other");
  m_bar.SelectTab(5);
  m_bar.RemoveTab(5);
  m_bar.RemoveTab(-1);
  EXPECT_EQ(Strip(), before);
  EXPECT_EQ(m_bar.GetCurrentTab(), 1);
}

TEST_F(LayerBar, UpDownScrollsOneTabAtATime) {
  AddPages({"One"});
  EXPECT_EQ(DeltaPos(1), 0);
  // -1 is the unscrolled state, in which no tab has been pushed to the left.
  EXPECT_EQ(m_bar.GetFirstVisibleTab(), -1) << "one tab never scrolls";
  EXPECT_EQ(m_bar.GetScrollOffset(), 0);

  AddPages({"Two", "Three", "Four"});
  DeltaPos(1);
  EXPECT_EQ(m_bar.GetFirstVisibleTab(), 0);
  // This offset puts the right edge of tab 0, which is the left edge of tab 1, at x = 40, so the
  // end of tab 0 stays in sight as a sign that there is more to the left.
  EXPECT_EQ(m_bar.GetScrollOffset(), m_bar.GetTab(0).rect.right - 40);
  DeltaPos(1);
  DeltaPos(1);
  // With four tabs the last stop is 4 - 2 = 2, reached from 0 by these two steps.
  EXPECT_EQ(m_bar.GetFirstVisibleTab(), 2) << "never beyond the tab count - 2";
  DeltaPos(1);
  EXPECT_EQ(m_bar.GetFirstVisibleTab(), 2);
  // Three steps lead from 2 back to -1; the fourth checks that the position stays there.
  for (int i = 0; i < 4; ++i) DeltaPos(-1);
  EXPECT_EQ(m_bar.GetFirstVisibleTab(), -1);
  EXPECT_EQ(m_bar.GetScrollOffset(), 0);
}

TEST_F(LayerBar, SelectingATabBeyondTheAreaScrollsItIntoView) {
  AddPages({"Page one", "Page two", "Page three", "Page four", "Page five"});
  m_bar.SelectTab(4);
  const CRect area = m_bar.GetTabArea();
  // A tab beyond the right end is moved only as far as needed, until its right edge meets the
  // area's.
  EXPECT_EQ(m_bar.GetTab(4).rect.right - m_bar.GetScrollOffset(), area.right);
  const int first = m_bar.GetFirstVisibleTab();
  ASSERT_GE(first, 0);
  // The first visible tab is the one cut by the area's left edge, so it starts to the left of the
  // area.
  EXPECT_TRUE(m_bar.GetTab(first).rect.left - m_bar.GetScrollOffset() < area.left);
  m_bar.SelectTab(0);
  // A tab hidden on the left is lined up with the left edge instead, and for tab 0 that ends in
  // the unscrolled state.
  EXPECT_EQ(m_bar.GetTab(0).rect.left - m_bar.GetScrollOffset(), area.left);
  EXPECT_EQ(m_bar.GetFirstVisibleTab(), -1);
}

TEST_F(LayerBar, AClickSendsTheIdlePromptAndThePageInTheHighWord) {
  AddPages({"One", "Two"});
  // A page of -1 marks a tab that belongs to no page; it serves for the third click below.
  m_bar.AddTab("Nowhere", -1, FALSE);
  m_driver.Click(m_bar.GetSafeHwnd(), Centre(1));
  EXPECT_EQ(m_bar.GetCurrentTab(), 1);
  EXPECT_EQ(m_frame.prompts, std::vector<UINT>{AFX_IDS_IDLEMESSAGE});
  ASSERT_EQ(m_frame.commands.size(), 1u);
  EXPECT_EQ(LOWORD(m_frame.commands[0]), ID_SET_ACTIVE_PAGE);
  EXPECT_EQ(ActivePageOfCommand(m_frame.commands[0]), 1);

  // The current tab again: nothing.
  m_driver.Click(m_bar.GetSafeHwnd(), Centre(1));
  EXPECT_EQ(m_frame.commands.size(), 1u);
  // A tab for no page becomes current but sends no command.
  m_driver.Click(m_bar.GetSafeHwnd(), Centre(2));
  EXPECT_EQ(m_bar.GetCurrentTab(), 2);
  EXPECT_EQ(m_frame.commands.size(), 1u);
  // The right button sends the current tab's command again.
  m_driver.MouseDown(m_bar.GetSafeHwnd(), Centre(0), UiTestDriver::Button::Left);
  m_driver.MouseUp(m_bar.GetSafeHwnd(), Centre(0), UiTestDriver::Button::Left);
  m_driver.MouseDown(m_bar.GetSafeHwnd(), Centre(0), UiTestDriver::Button::Right);
  // The left press on tab 0 makes it current and sends the second command; the right press on the
  // tab that is now current sends the third.
  ASSERT_EQ(m_frame.commands.size(), 3u);
  EXPECT_EQ(ActivePageOfCommand(m_frame.commands[2]), 0);
}

TEST_F(LayerBar, TabsFollowTheCommandsUpdateAndDisabledTabsTakeNoClick) {
  AddPages({"One", "Two"});
  m_frame.handlesPages = false;
  // TRUE asks for the command to be disabled when no handler answers, which is the case while
  // handlesPages is off.
  m_bar.OnUpdateCmdUI(&m_frame, TRUE);
  EXPECT_EQ(m_bar.GetTab(1).state & CLayerBar::kDisabled, CLayerBar::kDisabled);
  m_driver.Click(m_bar.GetSafeHwnd(), Centre(1));
  // Tab 0 has been current since AddPages, and the click on the disabled tab neither moves the
  // choice nor sends a command.
  EXPECT_EQ(m_bar.GetCurrentTab(), 0);
  EXPECT_TRUE(m_frame.commands.empty());

  m_frame.handlesPages = true;
  m_bar.OnUpdateCmdUI(&m_frame, TRUE);
  EXPECT_EQ(m_bar.GetTab(1).state & CLayerBar::kDisabled, 0u);
  m_driver.Click(m_bar.GetSafeHwnd(), Centre(1));
  EXPECT_EQ(m_bar.GetCurrentTab(), 1);
}

TEST_F(LayerBar, StatusLineAndToolTipNameThePageWithAmpersandsDoubled) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(&m_frame));
  const UINT indicators[] = {ID_SEPARATOR};
  status.SetIndicators(indicators, 1);
  m_app.m_pMainWnd = &m_frame;
  AddPages({"R&D", "Off"});
  // Disables tab 1 alone by its index, without asking the frame. A full command update would set
  // both tabs by the same answer.
  CTabCmdUI disable(&m_bar);
  disable.m_nIndex = 1;
  disable.Enable(FALSE);

  m_driver.MouseMove(m_bar.GetSafeHwnd(), Centre(0));
  // The ampersand is doubled because a single one would be taken as a shortcut mark and vanish
  // from the drawn text.
  EXPECT_EQ(LayerBarText(status.GetPaneText(0)), "Go to R&&D");
  m_driver.MouseMove(m_bar.GetSafeHwnd(), Centre(1));
  EXPECT_EQ(LayerBarText(status.GetPaneText(0)), "Ready") << "a disabled tab";
  // The tab area ends at x = 200, so this point has no tab under it.
  m_driver.MouseMove(m_bar.GetSafeHwnd(), POINT{250, 8});
  EXPECT_EQ(LayerBarText(status.GetPaneText(0)), "Ready") << "over the scroll bar";

  TOOLINFO info{};
  const POINT centre = Centre(0);
  // The result is the index of the tab that was hit, with -1 for none. The last check passes no
  // info at all, which a miss has to bear.
  EXPECT_EQ(m_bar.OnToolHitTest(CPoint(centre.x, centre.y), &info), 0);
  ASSERT_NE(info.lpszText, nullptr);
  EXPECT_STREQ(info.lpszText, "R&&D");
  EXPECT_EQ(info.uId, ID_SET_ACTIVE_PAGE);
  EXPECT_EQ(info.rect.left, 31);
  // The hit test allocates the text with malloc and hands it over, so the caller frees it.
  std::free(info.lpszText);
  EXPECT_EQ(m_bar.OnToolHitTest(CPoint(1000, 8), nullptr), -1);
}

TEST_F(LayerBar, ShiftF10OpensThePageMenu) {
  m_app.m_pMainWnd = &m_frame;
  CString items;
  // The answer is set up before the key press, as the menu opens inside PreTranslateMessage. It
  // copies the item texts and returns 0 in place of a chosen command.
  m_driver.AnswerNext(UiTestDriver::Prompt::PopupMenu, [&items](HWND, const CString& what) {
    items = what;
    return 0;
  });
  // The message carries only F10; whether Shift is down is read from the keyboard state, so the
  // driver must hold the key while the message is handled.
  m_driver.KeyDown(m_bar.GetSafeHwnd(), VK_SHIFT);
  MSG key{m_bar.GetSafeHwnd(), WM_KEYDOWN, VK_F10, 0, 0, {0, 0}};
  EXPECT_TRUE(m_bar.PreTranslateMessage(&key));
  m_driver.KeyUp(m_bar.GetSafeHwnd(), VK_SHIFT);
  for (const char* item : {"&Add...", "&Delete", "&Reorder...", "&Go To...", "&Properties..."}) {
    EXPECT_NE(LayerBarText(items).find(item), std::string::npos) << item;
  }
  MSG other{m_bar.GetSafeHwnd(), WM_KEYDOWN, VK_F10, 0, 0, {0, 0}};
  // FALSE hands the key on to normal processing, where TRUE above meant it was used up.
  EXPECT_FALSE(m_bar.PreTranslateMessage(&other)) << "F10 without Shift";
}

TEST_F(LayerBar, ScrollMessagesGoOnToTheFrame) {
  struct CScrollFrame : CRecordingFrame {
    // Catches the scroll message before the message maps are searched, so it is recorded just as
    // it arrives; everything else goes on to the recording frame.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
      if (message == WM_HSCROLL) {
        codes.push_back(LOWORD(wParam));
        *result = 0;
        return TRUE;
      }
      return CRecordingFrame::OnWndMsg(message, wParam, lParam, result);
    }
    std::vector<UINT> codes;
  };
  CScrollFrame frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "Map", WS_OVERLAPPEDWINDOW, 0, 0, 400, 100, nullptr, nullptr));
  // Declared after the frame, so the bar is destroyed before its parent.
  CLayerBar bar;
  ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, CLayerBar::kScrollBarId));
  // lParam names the bar's own scroll control as the sender, and the low word holds the scroll
  // code.
  bar.SendMessage(WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(bar.GetScrollBar()->GetSafeHwnd()));
  EXPECT_EQ(frame.codes, std::vector<UINT>{SB_LINERIGHT});
}

}  // namespace
