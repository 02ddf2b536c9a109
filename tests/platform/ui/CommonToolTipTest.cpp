// Tool tips: tools, texts asked of the owner, and the show and hide
// delays on the test clock, fed by relayed mouse messages.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/UiTestDriver.h"
#include "platform/ui/commctrl/CToolTipCtrl.h"
#include "tests/platform/ui/CommonControlsParent.h"

namespace {

// Checks tool tips against a clock that moves only when a test advances it. Mouse messages sent by
// the driver pass the parent's pre-translate hook, which relays them to the tips; these find the
// tool under the pointer, start the wait and show the tip when it runs out. The tests expect 500
// ms before the first tip, 5000 ms on show and 100 ms between neighbouring tools. A relayed move
// must therefore come before the clock is advanced.
class ToolTip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateTop());
    ASSERT_TRUE(button.Create(nullptr, "Add Topic", WS_VISIBLE, CRect(10, 10, 110, 40), &parent, 1017));
    ASSERT_TRUE(other.Create(nullptr, "Remove", WS_VISIBLE, CRect(10, 60, 110, 90), &parent, 1018));
    ASSERT_TRUE(tips.Create(&parent));
    // The dialog way: every message passes the tips on its way in.
    parent.onPreTranslate = [this](MSG* msg) { tips.RelayEvent(msg); };
  }
  bool Shown() const { return tips.IsWindowVisible() != FALSE; }
  CString TipText() const { return driver.WindowText(tips); }

  UiTestDriver driver;
  RecordingParent parent;
  CWnd button;
  CWnd other;
  CToolTipCtrl tips;
};

TEST_F(ToolTip, ShowsAfterTheInitialDelayAndPopsLater) {
  ASSERT_TRUE(tips.AddTool(&button, "Add Topic (Enter)"));
  EXPECT_EQ(tips.GetToolCount(), 1);
  driver.MouseMove(button, {20, 10});
  // The pairs 499 + 1 and 4999 + 1 pin each delay to the exact millisecond, from both sides.
  driver.Advance(499);
  EXPECT_FALSE(Shown());
  driver.Advance(1);
  EXPECT_TRUE(Shown());
  EXPECT_STREQ(TipText(), "Add Topic (Enter)");
  EXPECT_EQ(parent.Count(TTN_SHOW), 1u);
  driver.Advance(4999);
  EXPECT_TRUE(Shown());
  driver.Advance(1);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(parent.Count(TTN_POP), 1u);
}

TEST_F(ToolTip, PressHidesAndMovingOffCancels) {
  ASSERT_TRUE(tips.AddTool(&button, "Add Topic"));
  driver.MouseMove(button, {20, 10});
  driver.Advance(600);
  ASSERT_TRUE(Shown());
  driver.MouseDown(button, {20, 10});
  EXPECT_FALSE(Shown());
  driver.MouseUp(button, {20, 10});
  // The pointer moves a pixel with no button held but stays on the same tool, where the press has
  // ended the tip.
  driver.MouseMove(button, {21, 10}, 0);
  driver.Advance(1000);
  EXPECT_FALSE(Shown());  // not again on the same tool

  // Leaving the tool first makes the return count as a new entry, with a new wait.
  driver.MouseMove(parent, {200, 150});
  driver.MouseMove(button, {20, 10});
  // 300 ms is short of the 500 needed, so the move away must also stop the pending wait.
  driver.Advance(300);
  driver.MouseMove(parent, {200, 150});  // left before the delay ran out
  driver.Advance(1000);
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTip, LeavingTheWindowsHidesTheTip) {
  ASSERT_TRUE(tips.AddTool(&button, "Add Topic"));
  driver.MouseMove(button, {20, 10});
  driver.Advance(500);
  ASSERT_TRUE(Shown());
  // The message is built by hand and given straight to the tips, without passing the driver or the
  // parent.
  MSG leave{button.m_hWnd, WM_MOUSELEAVE, 0, 0, 0, {0, 0}};
  tips.RelayEvent(&leave);
  EXPECT_FALSE(Shown());
  driver.MouseMove(button, {20, 10});  // back on the tool: a fresh wait
  driver.Advance(499);
  EXPECT_FALSE(Shown());
  driver.Advance(1);
  EXPECT_TRUE(Shown());
}

TEST_F(ToolTip, CallbackTextComesFromTheOwner) {
  HWND askedFor = nullptr;
  UINT flags = 0;
  parent.onNotify = [&](NMHDR* header) -> LRESULT {
    // Showing and popping notify the parent as well; those codes get a plain 0.
    if (header->code != TTN_NEEDTEXTA) return 0;
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    // With TTF_IDISHWND set, the id field carries the tool's window handle, which is why it is
    // cast.
    askedFor = reinterpret_cast<HWND>(header->idFrom);
    flags = info->uFlags;
    std::strcpy(info->szText, "From the owner");
    return 0;
  };
  ASSERT_TRUE(tips.AddTool(&button));  // LPSTR_TEXTCALLBACK
  driver.MouseMove(button, {20, 10});
  driver.Advance(500);
  EXPECT_EQ(askedFor, button.m_hWnd);
  EXPECT_TRUE(flags & TTF_IDISHWND);
  EXPECT_TRUE(Shown());
  EXPECT_STREQ(TipText(), "From the owner");
}

TEST_F(ToolTip, EmptyAnswerShowsNothing) {
  // The tool has no text of its own and this parent supplies none, so it is asked once and no tip
  // appears.
  ASSERT_TRUE(tips.AddTool(&button));
  driver.MouseMove(button, {20, 10});
  driver.Advance(600);
  EXPECT_EQ(parent.Count(TTN_NEEDTEXTA), 1u);
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTip, RectangleToolsAndReshowBetweenTools) {
  // The halves of the 100 by 30 button are in its own coordinates. A rectangle excludes its right
  // edge, so x 50 belongs to the right half alone.
  const RECT left{0, 0, 50, 30};
  const RECT right{50, 0, 100, 30};
  ASSERT_TRUE(tips.AddTool(&button, "Left half", &left, 1));
  ASSERT_TRUE(tips.AddTool(&button, "Right half", &right, 2));
  driver.MouseMove(button, {60, 10});
  driver.Advance(500);
  EXPECT_STREQ(TipText(), "Right half");
  // Once a tip shows, the next tool's comes after the short reshow delay.
  driver.MouseMove(button, {10, 10});
  EXPECT_FALSE(Shown());
  // The wait is 100 ms here, not 500, because a tip was showing when the pointer changed tools.
  driver.Advance(100);
  EXPECT_TRUE(Shown());
  EXPECT_STREQ(TipText(), "Left half");

  TOOLINFO info{};
  EXPECT_TRUE(tips.HitTest(&button, CPoint(70, 5), &info));
  EXPECT_EQ(info.uId, 2u);
  // The x is the same, but y 35 lies below both rectangles, so no tool is hit.
  EXPECT_FALSE(tips.HitTest(&button, CPoint(70, 35), &info));
}

TEST_F(ToolTip, InactiveTipsStayHidden) {
  ASSERT_TRUE(tips.AddTool(&button, "Add Topic"));
  tips.Activate(FALSE);
  driver.MouseMove(button, {20, 10});
  driver.Advance(2000);
  EXPECT_FALSE(Shown());
  tips.Activate(TRUE);
  // The other button has no tool. Passing over it makes the next move an entry to the tool, which
  // starts the wait.
  driver.MouseMove(other, {20, 10});
  driver.MouseMove(button, {20, 10});
  driver.Advance(500);
  EXPECT_TRUE(Shown());
}

TEST_F(ToolTip, TextsUpdateAndToolsGo) {
  ASSERT_TRUE(tips.AddTool(&button, "Start Timer"));
  tips.UpdateTipText("Stop Timer", &button);
  CString text;
  tips.GetText(text, &button);
  EXPECT_STREQ(text, "Stop Timer");
  tips.SetDelayTime(TTDT_INITIAL, 50);
  EXPECT_EQ(tips.GetDelayTime(TTDT_INITIAL), 50);
  tips.DelTool(&button);
  EXPECT_EQ(tips.GetToolCount(), 0);
  // The string still holds "Stop Timer" here, so the check proves that asking for a window without
  // a tool empties it.
  tips.GetText(text, &other);
  EXPECT_STREQ(text, "");
  // These messages expect a structure in lParam; with null they must answer 0.
  for (UINT message : {TTM_ADDTOOL, TTM_DELTOOL, TTM_GETTOOLINFO, TTM_HITTEST, TTM_RELAYEVENT, TTM_GETTEXT}) {
    EXPECT_EQ(tips.SendMessage(message, 0, 0), 0) << message;
  }
  TOOLINFO bad{};
  bad.cbSize = 4;  // too small to be a tool
  EXPECT_EQ(tips.SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&bad)), FALSE);
}

}  // namespace
