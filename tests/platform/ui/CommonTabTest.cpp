// The tab control: tabs, the current one, and the change notifications of
// clicks and keys.
#include <gtest/gtest.h>

#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/commctrl/CTabCtrl.h"
#include "tests/platform/ui/CommonControlsParent.h"

namespace {

// Checks a tab control with three pages against a parent that records notification codes. A click
// or arrow key makes the control ask with TCN_SELCHANGING and, unless the parent refuses, switch
// and report TCN_SELCHANGE. The callback also notes which tab was current at the moment of asking,
// which shows that the question precedes the switch. Selection set by code is expected to pass
// without a word to the parent.
class Tabs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateTop());
    parent.onNotify = [this](NMHDR* header) -> LRESULT {
      if (header->code == TCN_SELCHANGING) selectionDuringChanging = tabs.GetCurSel();
      // Nonzero means no. It is returned only for the question, so other notifications are
      // unaffected by the flag.
      return header->code == TCN_SELCHANGING && refuse;
    };
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 150), &parent, 1));
    EXPECT_EQ(tabs.InsertItem(0, "Page-1"), 0);
    EXPECT_EQ(tabs.InsertItem(1, "Page-2"), 1);
    EXPECT_EQ(tabs.InsertItem(5, "Page-3"), 2);  // past the end appends
  }
  POINT Middle(int index) const {
    RECT r;
    EXPECT_TRUE(tabs.GetItemRect(index, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  bool refuse = false;
  // Neither a tab index nor the -1 for no selection, so a callback that did not run shows up.
  int selectionDuringChanging = -2;
  UiTestDriver driver;
  RecordingParent parent;
  CTabCtrl tabs;
};

TEST_F(Tabs, ClickAsksThenChanges) {
  EXPECT_EQ(tabs.GetCurSel(), 0);
  driver.Click(tabs, Middle(2));
  EXPECT_EQ(tabs.GetCurSel(), 2);
  EXPECT_EQ(selectionDuringChanging, 0);  // asked while the old tab still showed
  const std::vector<UINT> expected{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK};
  EXPECT_EQ(parent.codes, expected);

  refuse = true;
  driver.Click(tabs, Middle(1));
  EXPECT_EQ(tabs.GetCurSel(), 2);
  EXPECT_EQ(parent.Count(TCN_SELCHANGE), 1u);
}

TEST_F(Tabs, SetCurSelTellsNobody) {
  EXPECT_EQ(tabs.SetCurSel(1), 0);
  EXPECT_EQ(tabs.GetCurSel(), 1);
  // A valid call answers the previous tab, an index out of range -1, with the selection kept.
  EXPECT_EQ(tabs.SetCurSel(7), -1);
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_TRUE(parent.codes.empty());
}

TEST_F(Tabs, ArrowKeysMoveAlongTheRow) {
  tabs.SetFocus();
  driver.PressKey(tabs, VK_RIGHT);
  driver.PressKey(tabs, VK_RIGHT);
  // The last tab is already current, so this press sends TCN_KEYDOWN but changes nothing: four
  // keys, three changes.
  driver.PressKey(tabs, VK_RIGHT);
  EXPECT_EQ(tabs.GetCurSel(), 2);
  driver.PressKey(tabs, VK_LEFT);
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_EQ(parent.Count(TCN_SELCHANGE), 3u);
  EXPECT_EQ(parent.Count(TCN_KEYDOWN), 4u);
}

TEST_F(Tabs, ItemsDeleteAndKeepTheirFields) {
  TCITEM item{};
  // The mask limits the write to the parameter, so the label must survive, as the read below
  // shows.
  item.mask = TCIF_PARAM;
  item.lParam = 77;
  EXPECT_TRUE(tabs.SetItem(1, &item));
  char text[4] = {};
  TCITEM read{};
  read.mask = TCIF_TEXT | TCIF_PARAM;
  read.pszText = text;
  read.cchTextMax = sizeof text;
  EXPECT_TRUE(tabs.GetItem(1, &read));
  EXPECT_STREQ(text, "Pag");  // cut to the buffer
  EXPECT_EQ(read.lParam, 77);
  EXPECT_FALSE(tabs.GetItem(3, &read));
  EXPECT_FALSE(tabs.GetItem(-1, &read));

  tabs.SetCurSel(2);
  EXPECT_TRUE(tabs.DeleteItem(0));
  EXPECT_EQ(tabs.GetCurSel(), 1);  // follows its tab
  // Deleting the current tab leaves none selected instead of moving to a neighbour. One tab
  // remains, so index 1 then fails.
  EXPECT_TRUE(tabs.DeleteItem(1));
  EXPECT_EQ(tabs.GetCurSel(), -1);
  EXPECT_FALSE(tabs.DeleteItem(1));
  EXPECT_EQ(tabs.GetItemCount(), 1);
}

TEST_F(Tabs, AdjustRectRoundTripsAndHitTests) {
  CRect area(0, 0, 280, 150);
  // FALSE turns the window's rectangle into the page area below the tabs, and TRUE reverses it.
  tabs.AdjustRect(FALSE, &area);
  EXPECT_GT(area.top, 10);
  EXPECT_LT(area.Width(), 280);
  tabs.AdjustRect(TRUE, &area);
  EXPECT_EQ(area, CRect(0, 0, 280, 150));

  TCHITTESTINFO hit{Middle(1), 0};
  EXPECT_EQ(tabs.HitTest(&hit), 1);
  EXPECT_EQ(hit.flags, TCHT_ONITEMLABEL);
  hit.pt = POINT{270, 100};
  EXPECT_EQ(tabs.HitTest(&hit), -1);
  EXPECT_EQ(hit.flags, TCHT_NOWHERE);
}

}  // namespace
