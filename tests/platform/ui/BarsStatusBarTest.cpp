// Status bars: indicator panes from the string table, pane styles, texts
// from update handlers, the keyboard indicators, owner-drawn panes and
// menu prompts.
#include "platform/gdi/CDC.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/menus/MenuApi.h"
#include "tests/platform/ui/BarsFixture.h"

namespace bars {
namespace {

// Builds status bars on the fixture's frame and checks their panes' texts, widths, states and
// painting. MakeStatusBar gives four panes: a stretching one, one filled by the frame's update
// handler, and two keyboard indicators. Handler texts and key states appear only after IdleUpdate,
// so tests change the source, run it, then read the pane. The last test adds a menu bar, which
// shrinks the client area and sends prompts to the frame.
class BarsStatusBar : public BarsTest {
 protected:
  void MakeStatusBar(CStatusBar& bar) {
    ASSERT_TRUE(bar.Create(m_frame));
    const UINT panes[] = {ID_SEPARATOR, kPaneMode, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    // SetIndicators reports failure for the missing string but still sets up all four panes, which
    // the tests go on to use.
    EXPECT_FALSE(bar.SetIndicators(panes, 4)) << "kPaneMode has no string";
    m_frame->RecalcLayout();
  }
};

TEST_F(BarsStatusBar, IndicatorsTakeTheirTextsAndTheFirstPaneStretches) {
  CStatusBar bar;
  MakeStatusBar(bar);
  ASSERT_EQ(bar.GetCount(), 4);
  EXPECT_STREQ(bar.GetPaneText(2), "CAP");
  EXPECT_STREQ(bar.GetPaneText(3), "NUM");
  UINT id = 0;
  UINT style = 0;
  int width = 0;
  bar.GetPaneInfo(0, id, style, width);
  EXPECT_EQ(id, ID_SEPARATOR);
  EXPECT_EQ(style, SBPS_NOBORDERS | SBPS_STRETCH);
  bar.GetPaneInfo(2, id, style, width);
  EXPECT_EQ(id, ID_INDICATOR_CAPS);
  EXPECT_GT(width, 0);
  EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_NUM), 3);
  EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_SCRL), -1);

  CRect client;
  bar.GetClientRect(&client);
  CRect first;
  CRect last;
  bar.GetItemRect(0, &first);
  bar.GetItemRect(3, &last);
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(last.right, client.right) << "the stretching pane takes the spare room";

  // A fixed width set later moves the panes after it.
  CRect before;
  bar.GetItemRect(2, &before);
  bar.SetPaneInfo(1, kPaneMode, SBPS_NORMAL, 200);
  CRect mode;
  bar.GetItemRect(1, &mode);
  // The pane's rectangle is 6 pixels wider than the width set, so 200 gives 206.
  EXPECT_EQ(mode.Width(), 200 + 6);
  CRect after;
  bar.GetItemRect(2, &after);
  // Pane 0 shrinks by as much as pane 1 grows, so the panes to the right stay where they were.
  EXPECT_EQ(after, before) << "the stretching pane gives up the room";
  // Replacing the style removes SBPS_STRETCH from the only pane that had it, leaving unused room
  // at the right end.
  bar.SetPaneInfo(0, ID_SEPARATOR, SBPS_NORMAL, 10);
  bar.GetItemRect(3, &last);
  EXPECT_LT(last.right, client.right) << "with no stretching pane the panes keep their widths";

  EXPECT_TRUE(bar.SetPaneText(1, "Editing"));
  EXPECT_STREQ(bar.GetPaneText(1), "Editing");
  EXPECT_FALSE(bar.SetPaneText(9, "x"));
  EXPECT_STREQ(bar.GetPaneText(-1), "");
}

TEST_F(BarsStatusBar, HandlersSetTextsAndKeyIndicatorsFollowTheKeyboard) {
  CStatusBar bar;
  MakeStatusBar(bar);
  const int caps = bar.CommandToIndex(ID_INDICATOR_CAPS);
  // The low bit of GetKeyState is the toggle state. Caps Lock may be on already, so the test
  // compares with the state it finds and then with its opposite.
  const bool capsOn = (GetKeyState(VK_CAPITAL) & 1) != 0;
  IdleUpdate();
  EXPECT_STREQ(bar.GetPaneText(1), "Ready");
  EXPECT_EQ((bar.GetPaneStyle(caps) & SBPS_DISABLED) == 0, capsOn);
  m_driver.PressKey(m_view, VK_CAPITAL);
  IdleUpdate();
  EXPECT_EQ((bar.GetPaneStyle(caps) & SBPS_DISABLED) == 0, !capsOn);
  EXPECT_STREQ(bar.GetPaneText(caps), "CAP") << "the text stays; a disabled pane only hides it";

  m_frame->m_mode = "Busy";
  IdleUpdate();
  EXPECT_STREQ(bar.GetPaneText(1), "Busy");
}

// Records the index and data of each pane it is asked to draw, and fills the pane with a colour
// that can be read back as a pixel.
class CSwatchStatusBar : public CStatusBar {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    m_items.push_back(item->itemID);
    m_data = item->itemData;
    CDC* dc = CDC::FromHandle(item->hDC);
    dc->FillSolidRect(&item->rcItem, RGB(10, 200, 30));
  }
  std::vector<UINT> m_items;
  ULONG_PTR m_data = 0;
};

TEST_F(BarsStatusBar, OwnerDrawnPanesPaintThroughDrawItem) {
  CSwatchStatusBar bar;
  ASSERT_TRUE(bar.Create(m_frame));
  const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_NUM};
  ASSERT_TRUE(bar.SetIndicators(panes, 2));
  bar.SetPaneInfo(1, ID_INDICATOR_NUM, SBPS_OWNERDRAW, 40);
  static const char kTag[] = "swatch";
  // For an owner-drawn pane the pointer itself arrives as itemData, as the address check below
  // shows, so the text has to outlive the painting; kTag is static for that.
  bar.SetPaneText(1, kTag);
  m_frame->RecalcLayout();
  CRect pane;
  bar.GetItemRect(1, &pane);
  EXPECT_EQ(m_driver.Pixel(bar, pane.left + 5, (pane.top + pane.bottom) / 2), RGB(10, 200, 30));
  ASSERT_FALSE(bar.m_items.empty());
  EXPECT_EQ(bar.m_items.back(), 1u);
  EXPECT_EQ(bar.m_data, reinterpret_cast<ULONG_PTR>(kTag));
}

TEST_F(BarsStatusBar, AMenuBarKeepsTheBarsInTheClientAreaAndItsCommandsPrompt) {
  CToolBar tools;
  MakeToolBar(tools, AFX_IDW_TOOLBAR);
  CStatusBar status;
  MakeStatusBar(status);
  const LONG toolTop = RectIn(tools, *m_frame).top;
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, kCmdNew, "&New");
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&File");
  ASSERT_TRUE(::SetMenu(m_frameHandle(), bar));
  const int barHeight = GetSystemMetrics(SM_CYMENU);
  CRect client;
  m_frame->GetClientRect(&client);
  // The fixture makes the frame 420 high and its client area has that full height until the menu
  // bar takes its share.
  EXPECT_EQ(client.Height(), 420 - barHeight);
  EXPECT_EQ(RectIn(tools, *m_frame).top, toolTop);
  EXPECT_EQ(RectIn(status, *m_frame).bottom, client.bottom) << "the layout follows the smaller client area";

  m_frame->m_prompts.clear();
  // The answer is queued before the click, since the popup opens in the course of that click.
  m_driver.AnswerNext(UiTestDriver::Prompt::PopupMenu, [](HWND, const CString&) -> INT_PTR { return kCmdNew; });
  // The menu bar lies above the client area, so its middle has a negative y: a bar 20 high is
  // clicked at -10.
  m_driver.Click(m_frameHandle(), POINT{5, -barHeight / 2});
  // The prompt goes from the idle message to the item's and back to idle once the menu closes.
  EXPECT_EQ(m_frame->m_prompts, (std::vector<WPARAM>{AFX_IDS_IDLEMESSAGE, kCmdNew, AFX_IDS_IDLEMESSAGE}));
  m_driver.Pump();
  EXPECT_EQ(m_frame->m_newCount, 1);
  ::SetMenu(m_frameHandle(), nullptr);
  // A menu still attached to a window is destroyed along with it, so the bar is detached first.
  // Destroying it takes the popup with it.
  DestroyMenu(bar);
}

}  // namespace
}  // namespace bars
