// The list view: columns, items and sub-items, selection by mouse and keys
// with its notifications, sorting, searching and callback texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/commctrl/CListCtrl.h"
#include "tests/platform/ui/CommonControlsParent.h"

namespace {

// Exercises a report list of four rows and two columns whose parent writes the notifications it
// gets into a short text log. Clicks and keys go in through the driver; the results are read from
// the list itself and from the log, where "1+" means row 1 became selected, "1-" that it lost the
// selection, and "delete 2" that the item with data 2 went. SetUp clears the log last, so a test
// sees just its own events. Setting refuseChange makes the parent veto state changes.
class List : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateTop(400, 300));
    parent.onNotify = [this](NMHDR* header) -> LRESULT {
      const auto* info = reinterpret_cast<NMLISTVIEW*>(header);
      switch (header->code) {
        // A nonzero answer forbids the change, so LVN_ITEMCHANGED should not follow.
        case LVN_ITEMCHANGING: return refuseChange;
        case LVN_ITEMCHANGED:
          // The exclusive or leaves the selected bit set only if it flipped, which keeps changes
          // of focus alone out of the log.
          if ((info->uNewState ^ info->uOldState) & LVIS_SELECTED) {
            log += std::to_string(info->iItem) + ((info->uNewState & LVIS_SELECTED) ? "+" : "-") + " ";
          }
          return 0;
        case LVN_COLUMNCLICK: log += "column " + std::to_string(info->iSubItem) + " "; return 0;
        case LVN_DELETEITEM: log += "delete " + std::to_string(info->lParam) + " "; return 0;
        case LVN_GETDISPINFO: {
          auto* disp = reinterpret_cast<NMLVDISPINFO*>(header);
          // The text goes into the buffer the control supplies, cut to the size it states.
          std::snprintf(disp->item.pszText, static_cast<size_t>(disp->item.cchTextMax), "row %d col %d",
                        disp->item.iItem, disp->item.iSubItem);
          return 0;
        }
        default: return 0;
      }
    };
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 300, 200), &parent, 9));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Size", LVCFMT_RIGHT, 80);
    const char* names[] = {"delta", "alpha", "charlie", "bravo"};
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(list.InsertItem(i, names[i]), i);
      list.SetItemText(i, 1, std::to_string(i * 10).c_str());
      // Data is the row number plus one, so a test can tell data from index and 0 can stand for no
      // item.
      list.SetItemData(i, static_cast<DWORD_PTR>(i + 1));
    }
    log.clear();
  }
  // Takes the middle of the row's current rectangle, so the point follows scrolling. The default x
  // falls in the first column, which is 100 wide.
  POINT RowPoint(int index, int x = 20) const {
    RECT r;
    EXPECT_TRUE(list.GetItemRect(index, &r, LVIR_BOUNDS));
    return POINT{x, (r.top + r.bottom) / 2};
  }
  // Joins the row numbers without a separator, which is clear only while they have one digit: "13"
  // means rows 1 and 3.
  std::string Selected() const {
    std::string s;
    for (POSITION p = list.GetFirstSelectedItemPosition(); p;) s += std::to_string(list.GetNextSelectedItem(p));
    return s;
  }

  // Members are destroyed in reverse order, so the log and the refusal flag, which the parent's
  // callback uses, outlive the list and the parent.
  std::string log;
  LRESULT refuseChange = 0;
  UiTestDriver driver;
  RecordingParent parent;
  CListCtrl list;
};

TEST_F(List, ItemsAndSubItemsKeepTheirTexts) {
  EXPECT_EQ(list.GetItemCount(), 4);
  EXPECT_STREQ(list.GetItemText(2, 0), "charlie");
  EXPECT_STREQ(list.GetItemText(2, 1), "20");
  EXPECT_EQ(list.GetItemData(3), 4u);
  EXPECT_STREQ(list.GetItemText(9, 0), "");
  EXPECT_EQ(list.GetItemData(-1), 0u);
  EXPECT_FALSE(list.SetItemText(0, 5, "beyond the columns"));
  EXPECT_FALSE(list.SetItemText(4, 0, "beyond the items"));
  char small[4];
  // The returned length leaves out the closing null: three characters fit into four bytes.
  EXPECT_EQ(list.GetItemText(2, 0, small, sizeof small), 3);
  EXPECT_STREQ(small, "cha");

  list.InsertColumn(1, "Kind", LVCFMT_LEFT, 50);  // sub-items move right
  EXPECT_STREQ(list.GetItemText(1, 2), "10");
  EXPECT_STREQ(list.GetItemText(1, 1), "");
  EXPECT_TRUE(list.DeleteColumn(1));
  EXPECT_STREQ(list.GetItemText(1, 1), "10");
}

TEST_F(List, ClicksSelectWithModifiers) {
  driver.Click(list, RowPoint(1));
  EXPECT_EQ(Selected(), "1");
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);
  // Shift extends from row 1, the last plain click, to row 3; the Control click after it toggles
  // row 2 alone.
  driver.Click(list, RowPoint(3), UiTestDriver::Button::Left, MK_SHIFT);
  EXPECT_EQ(Selected(), "123");
  driver.Click(list, RowPoint(2), UiTestDriver::Button::Left, MK_CONTROL);
  EXPECT_EQ(Selected(), "13");
  EXPECT_EQ(list.GetSelectedCount(), 2u);
  driver.Click(list, RowPoint(0));
  EXPECT_EQ(Selected(), "0");
  // The plain click on row 0 first clears rows 1 and 3, then selects row 0, so the losses come
  // before the gain.
  EXPECT_EQ(log, "1+ 2+ 3+ 2- 1- 3- 0+ ");
  driver.Click(list, {50, 190});  // below the items
  EXPECT_EQ(Selected(), "");
  // The click below the items counts too, although it hits no row.
  EXPECT_EQ(parent.Count(NM_CLICK), 5u);
}

TEST_F(List, ParentCanRefuseAChange) {
  refuseChange = TRUE;
  driver.Click(list, RowPoint(1));
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(log, "");
}

TEST_F(List, SingleSelectionKeepsOne) {
  list.ModifyStyle(0, LVS_SINGLESEL);
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // Selecting row 2 must clear row 0. The Shift click below must likewise replace the selection
  // instead of extending it.
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Selected(), "2");
  driver.Click(list, RowPoint(3), UiTestDriver::Button::Left, MK_SHIFT);
  EXPECT_EQ(Selected(), "3");
}

TEST_F(List, KeysMoveTheFocusAndSelection) {
  list.SetFocus();
  struct Case {
    UINT key;
    const char* selected;
  };
  // No row has the focus at first, so the first Down lands on row 0 and the second moves to row 1.
  const Case cases[] = {{VK_DOWN, "0"}, {VK_DOWN, "1"}, {VK_END, "3"}, {VK_UP, "2"}, {VK_HOME, "0"}};
  for (const Case& c : cases) {
    driver.PressKey(list, c.key);
    EXPECT_EQ(Selected(), c.selected) << c.key;
  }
  EXPECT_EQ(parent.Count(LVN_KEYDOWN), 5u);
}

TEST_F(List, HeaderClicksReportTheColumn) {
  // With columns 100 and 80 wide, x 150 lies in the second and x 10 in the first; y 5 is inside
  // the header.
  driver.Click(list, {150, 5});
  driver.Click(list, {10, 5});
  EXPECT_EQ(log, "column 1 column 0 ");
  list.ModifyStyle(0, LVS_NOSORTHEADER);
  driver.Click(list, {150, 5});
  EXPECT_EQ(log, "column 1 column 0 ");
}

// Receives the data of two items, not their indices. The difference cannot overflow here, as the
// data runs from 1 to 4.
int ByDataDescending(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }

TEST_F(List, SortsByCallbackAndFinds) {
  // Data in falling order 4, 3, 2, 1 gives bravo, charlie, alpha, delta; the row numbers expected
  // below rest on this.
  EXPECT_TRUE(list.SortItems(&ByDataDescending, 0));
  EXPECT_STREQ(list.GetItemText(0, 0), "bravo");
  EXPECT_STREQ(list.GetItemText(3, 0), "delta");
  EXPECT_STREQ(list.GetItemText(0, 1), "30");  // sub-items travel with their item

  LVFINDINFO find{};
  find.flags = LVFI_STRING;
  find.psz = "ALPHA";
  // The match ignores case.
  EXPECT_EQ(list.FindItem(&find), 2);
  find.flags = LVFI_PARTIAL;
  find.psz = "ch";
  EXPECT_EQ(list.FindItem(&find), 1);
  // The search begins after the given row, so charlie in row 1 is passed over; with LVFI_WRAP it
  // comes round to that row again.
  EXPECT_EQ(list.FindItem(&find, 1), -1);
  find.flags = LVFI_PARTIAL | LVFI_WRAP;
  EXPECT_EQ(list.FindItem(&find, 1), 1);
  find.flags = LVFI_PARAM;
  find.lParam = 4;
  // LVFI_PARAM compares item data, and 4 belongs to bravo, now in row 0.
  EXPECT_EQ(list.FindItem(&find), 0);
}

TEST_F(List, SortedStyleInsertsInOrder) {
  CListCtrl sorted;
  ASSERT_TRUE(sorted.Create(WS_CHILD | LVS_LIST | LVS_SORTASCENDING, CRect(0, 0, 200, 100), &parent, 10));
  // Inserting at index 0 would by itself leave fig, Apple, pear, so the expected order can come
  // only from the style.
  for (const char* name : {"pear", "Apple", "fig"}) sorted.InsertItem(0, name);
  EXPECT_STREQ(sorted.GetItemText(0, 0), "Apple");
  EXPECT_STREQ(sorted.GetItemText(1, 0), "fig");
  EXPECT_STREQ(sorted.GetItemText(2, 0), "pear");
}

TEST_F(List, DeletingTellsTheParent) {
  EXPECT_TRUE(list.DeleteItem(1));
  EXPECT_EQ(log, "delete 2 ");
  // Three rows remain after the first deletion, so index 3 is already past the end.
  EXPECT_FALSE(list.DeleteItem(3));
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(log, "delete 2 delete 1 delete 3 delete 4 ");
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(List, NullArgumentsFailCleanly) {
  struct Case {
    UINT message;
    WPARAM wParam;
    LRESULT result;
  };
  // A null argument gives -1 from messages that answer with an index and 0 from the others. The
  // item count below shows that nothing was added.
  const Case cases[] = {{LVM_INSERTITEM, 0, -1},  {LVM_GETITEM, 0, FALSE},   {LVM_SETITEM, 0, FALSE},
                        {LVM_SETITEMSTATE, 0, FALSE}, {LVM_FINDITEM, 0, -1}, {LVM_SORTITEMS, 0, FALSE},
                        {LVM_HITTEST, 0, -1},      {LVM_INSERTCOLUMN, 0, -1}, {LVM_GETITEMTEXT, 0, 0},
                        {LVM_GETITEMRECT, 0, FALSE}};
  for (const Case& c : cases) EXPECT_EQ(list.SendMessage(c.message, c.wParam, 0), c.result) << c.message;
  EXPECT_EQ(list.GetItemCount(), 4);
}

TEST_F(List, CallbackTextsComeFromTheParent) {
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.iItem = 4;
  // This is a marker value, not a string; it tells the list to ask the parent for the text through
  // LVN_GETDISPINFO.
  item.pszText = LPSTR_TEXTCALLBACK;
  const int index = list.InsertItem(&item);
  list.SetItemText(index, 1, LPSTR_TEXTCALLBACK);
  EXPECT_STREQ(list.GetItemText(index, 0), "row 4 col 0");
  EXPECT_STREQ(list.GetItemText(index, 1), "row 4 col 1");
}

TEST_F(List, EnsureVisibleScrollsTheReport) {
  for (int i = 4; i < 40; ++i) list.InsertItem(i, "more");
  const int perPage = list.GetCountPerPage();
  ASSERT_GT(perPage, 0);
  ASSERT_LT(perPage, 40);
  EXPECT_EQ(list.GetTopIndex(), 0);
  EXPECT_TRUE(list.EnsureVisible(30, FALSE));
  const int top = list.GetTopIndex();
  EXPECT_GT(top, 0);
  EXPECT_LE(top, 30);
  // With the upper bound on the top row, this places row 30 within the page.
  EXPECT_LT(30, top + perPage);
  EXPECT_EQ(list.HitTest(RowPoint(30)), 30);  // rows are hit where they are shown
  // There are 40 rows, so the last index is 39.
  EXPECT_FALSE(list.EnsureVisible(40, FALSE));
}

TEST_F(List, SelectionIsPaintedWhileShownAlways) {
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  const POINT p = RowPoint(1, 95);  // right of the text, inside the label column
  // Without the focus the selection shows in the face colour.
  EXPECT_EQ(driver.Pixel(list, p.x, p.y), GetSysColor(COLOR_BTNFACE));
  list.SetFocus();
  EXPECT_EQ(driver.Pixel(list, p.x, p.y), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(driver.Pixel(list, 150, p.y), GetSysColor(COLOR_WINDOW));  // the label column only
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // The columns end at 180, so x 250 shows that the highlight runs on past the last one.
  EXPECT_EQ(driver.Pixel(list, 250, p.y), GetSysColor(COLOR_HIGHLIGHT));
}

}  // namespace
