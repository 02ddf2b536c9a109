// List boxes: sorted and ordered items, finding, single, multiple and extended selection, geometry and owner drawing.
#include "platform/ui/controls/CListBox.h"

#include "platform/ui/VirtualKeys.h"
#include "tests/platform/ui/ControlsFixture.h"

namespace {

// Checks list boxes from ordering and searching through the three ways of selecting to scrolling
// and owner drawing. Each test creates the list under id 70 with the style it is about, fills it,
// and then works it by methods, clicks, keys or the wheel. Rows are aimed at by multiplying the
// item height, and results are read back as indexes, pixels or messages recorded by the parent.
class ListBoxes : public ControlsTest {
 protected:
  CListBox& Make(DWORD style) {
    // No border is asked for, so the whole 150 by 100 is room for items. The geometry test counts
    // on those numbers.
    EXPECT_TRUE(list.Create(WS_VISIBLE | style, CRect(10, 10, 160, 110), &parent, 70));
    return list;
  }
  std::vector<CString> Items() const {
    std::vector<CString> items;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      items.push_back(text);
    }
    return items;
  }
  std::vector<int> Selected() const {
    // The extra slot means the buffer is not empty even when the list is. The filler -7 is no
    // valid index, so an entry left unwritten would stand out.
    std::vector<int> indexes(static_cast<size_t>(list.GetCount()) + 1, -7);
    const int count = list.GetSelItems(list.GetCount() + 1, indexes.data());
    // A negative count, the error answer of a single-selection list, becomes an empty result.
    indexes.resize(static_cast<size_t>(std::max(count, 0)));
    return indexes;
  }
  CListBox list;
};

TEST_F(ListBoxes, SortedListsPlaceItemsWithoutRegardToCase) {
  Make(LBS_SORT | LBS_NOTIFY);
  // The results trace the sorting: "Apple" goes before "pear" at 0, then "banana" between them at
  // 1.
  EXPECT_EQ(list.AddString("pear"), 0);
  EXPECT_EQ(list.AddString("Apple"), 0);
  EXPECT_EQ(list.AddString("banana"), 1);
  EXPECT_EQ(list.AddString("APPLE"), 1);  // after its equal
  // -1 means the end, so "aaa" lands behind the four sorted items at 4.
  EXPECT_EQ(list.InsertString(-1, "aaa"), 4);  // inserting never sorts
  EXPECT_EQ(Items(), (std::vector<CString>{"Apple", "APPLE", "banana", "pear", "aaa"}));
  EXPECT_EQ(list.InsertString(9, "x"), LB_ERR);
  EXPECT_EQ(list.GetTextLen(2), 6);
  EXPECT_EQ(list.GetTextLen(5), LB_ERR);
}

TEST_F(ListBoxes, FindingWrapsFromTheItemAfterTheStart) {
  Make(0);
  for (const char* s : {"alpha", "beta", "Alpine", "gamma"}) list.AddString(s);
  struct Case {
    int start;
    const char* text;
    bool exact;
    int expected;
  };
  // The search begins after the start index, so from 0 it skips "alpha" and finds "Alpine" at 2,
  // and from 2 it wraps round to 0. A start past the end, 99, searches from the top.
  const Case cases[] = {
      {-1, "al", false, 0}, {0, "al", false, 2}, {2, "AL", false, 0}, {-1, "alp", true, LB_ERR},
      {-1, "BETA", true, 1}, {-1, "delta", false, LB_ERR}, {99, "gam", false, 3},
  };
  for (const Case& c : cases) {
    const int found = c.exact ? list.FindStringExact(c.start, c.text) : list.FindString(c.start, c.text);
    EXPECT_EQ(found, c.expected) << c.start << " " << c.text;
  }
  EXPECT_EQ(list.SelectString(-1, "gA"), 3);
  EXPECT_EQ(list.GetCurSel(), 3);
  EXPECT_EQ(list.SelectString(-1, "zzz"), LB_ERR);
  EXPECT_EQ(list.GetCurSel(), 3);  // unchanged
}

TEST_F(ListBoxes, SingleSelectionFollowsClicksKeysAndDeletes) {
  Make(LBS_NOTIFY);
  for (const char* s : {"a", "b", "c", "d"}) list.AddString(s);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  EXPECT_EQ(list.SetCurSel(2), 2);
  EXPECT_TRUE(parent.Codes(70).empty());  // set by code: no notification
  RECT item{};
  ASSERT_EQ(list.GetItemRect(1, &item), 0);
  driver.Click(list, POINT{5, item.top + 1});
  EXPECT_EQ(list.GetCurSel(), 1);
  Press(list, VK_DOWN);
  Press(list, VK_END);
  EXPECT_EQ(list.GetCurSel(), 3);
  driver.DoubleClick(list, POINT{5, item.top + 1});
  const std::vector<UINT> codes = parent.Codes(70);
  // The four changes are the click to 1, Down to 2, End to 3, and the first press of the double
  // click back to 1.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 4);
  EXPECT_EQ(codes.back(), LBN_DBLCLK);

  // The result is the number of items left. The selection stays with its item, so its index drops
  // from 1 to 0, and deleting that item next clears it.
  EXPECT_EQ(list.DeleteString(0), 3);  // the selected item moves up
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_EQ(list.DeleteString(0), 2);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  EXPECT_EQ(list.SetCurSel(-1), LB_ERR);
  EXPECT_EQ(list.DeleteString(7), LB_ERR);
  EXPECT_EQ(list.GetSelCount(), LB_ERR);  // not a multiple-selection list
}

TEST_F(ListBoxes, NotificationsNeedTheNotifyStyle) {
  Make(0);
  list.AddString("a");
  list.AddString("b");
  driver.Click(list, POINT{5, 2});
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_TRUE(parent.Codes(70).empty());
}

TEST_F(ListBoxes, ExtendedSelectionWithControlAndShift) {
  Make(LBS_EXTENDEDSEL | LBS_NOTIFY);
  for (const char* s : {"0", "1", "2", "3", "4", "5"}) list.AddString(s);
  const int h = list.GetItemHeight(0);
  driver.Click(list, POINT{5, 1 * h + 1});
  // The plain click set the anchor at 1, and Shift selects from there to 3. Control then toggles
  // single items and leaves the others alone.
  driver.Click(list, POINT{5, 3 * h + 1}, UiTestDriver::Button::Left, MK_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
  driver.Click(list, POINT{5, 5 * h + 1}, UiTestDriver::Button::Left, MK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 5}));
  driver.Click(list, POINT{5, 2 * h + 1}, UiTestDriver::Button::Left, MK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(list.GetSelCount(), 3);
  // The last click took item 2 out of the selection, yet the caret stays on it.
  EXPECT_EQ(list.GetCaretIndex(), 2);
  EXPECT_EQ(list.GetCurSel(), 2);  // the focus item of a multiple-selection list
  int two[2] = {-1, -1};
  EXPECT_EQ(list.GetSelItems(2, two), 2);  // at most the maximum
  EXPECT_EQ(two[1], 3);
  driver.Click(list, POINT{5, 0 * h + 1});
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
  EXPECT_EQ(list.SetCurSel(1), LB_ERR);
  // The range is added to what is selected already, so item 0 stays.
  list.SelItemRange(TRUE, 2, 4);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 2, 3, 4}));
  // An index of -1 applies the change to every item.
  list.SetSel(-1, FALSE);
  EXPECT_EQ(list.GetSelCount(), 0);
}

TEST_F(ListBoxes, MultipleSelectionTogglesEachClickedItem) {
  Make(LBS_MULTIPLESEL);
  for (const char* s : {"0", "1", "2"}) list.AddString(s);
  const int h = list.GetItemHeight(0);
  driver.Click(list, POINT{5, 2 * h + 1});
  driver.Click(list, POINT{5, 0 * h + 1});
  EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));
  driver.Click(list, POINT{5, 2 * h + 1});
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
  list.SetFocus();
  // The last click was on item 2, so Up moves the caret to 1 without selecting it. Space then
  // toggles that item.
  Press(list, VK_UP);  // moves the caret from the last clicked item only
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
  Press(list, VK_SPACE);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
}

TEST_F(ListBoxes, ItemGeometryAndTopIndex) {
  Make(0);
  for (int i = 0; i < 20; ++i) list.AddString("item");
  const int h = list.GetItemHeight(0);
  ASSERT_GT(h, 0);
  RECT r{};
  list.GetItemRect(3, &r);
  EXPECT_EQ(r.top, 3 * h);
  EXPECT_EQ(r.right, 150);
  BOOL outside = TRUE;
  EXPECT_EQ(list.ItemFromPoint(CPoint(4, 3 * h + 1), outside), 3u);
  EXPECT_FALSE(outside);
  EXPECT_EQ(list.SetTopIndex(5), 0);
  EXPECT_EQ(list.GetTopIndex(), 5);
  list.GetItemRect(5, &r);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(list.ItemFromPoint(CPoint(4, 1), outside), 5u);
  EXPECT_EQ(list.SetTopIndex(20), LB_ERR);
  // The list scrolls no further than its last item at the bottom: the box
  // shows 100 / h whole items.
  const int shown = 100 / h;
  // The call succeeds but stops early. With rows of 16, for example, 6 fit, so the top is 20 - 6 =
  // 14, and item 19 ends at 96, within the last row's height of the bottom edge.
  EXPECT_EQ(list.SetTopIndex(19), 0);
  EXPECT_EQ(list.GetTopIndex(), 20 - shown);
  list.GetItemRect(19, &r);
  EXPECT_LE(r.bottom, 100);
  EXPECT_GT(r.bottom, 100 - h);
  // A height of 300 is refused as out of range.
  EXPECT_EQ(list.SetItemHeight(0, 300), LB_ERR);
  list.SetItemHeight(0, 10);
  // Rows in this style share one height, so setting it for item 0 changes item 7 as well.
  EXPECT_EQ(list.GetItemHeight(7), 10);
  // Keys keep the caret in sight.
  list.SetCurSel(0);
  EXPECT_EQ(list.GetTopIndex(), 0);
  list.SetFocus();
  Press(list, VK_END);
  EXPECT_GT(list.GetTopIndex(), 0);
  list.SetTopIndex(0);
  driver.Wheel(list, POINT{5, 5}, -WHEEL_DELTA);  // a notch down scrolls three items
  EXPECT_EQ(list.GetTopIndex(), 3);
  // Four notches up would be 12 items, but from 3 the list stops at 0.
  driver.Wheel(list, POINT{5, 5}, 4 * WHEEL_DELTA);
  EXPECT_EQ(list.GetTopIndex(), 0);
}

TEST_F(ListBoxes, ItemDataAndOwnerDrawing) {
  // Must be set before Make, since the height is asked for during creation.
  parent.measureHeight = 12;
  parent.drawItem = [](DRAWITEMSTRUCT& item) {
    HBRUSH brush = CreateSolidBrush(item.itemData == 7 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
  };
  Make(LBS_OWNERDRAWFIXED);  // no strings: the item is its data
  EXPECT_EQ(list.GetItemHeight(0), 12);
  // Without strings the pointer argument is the item's data itself and is not read as text, so a
  // plain number can be passed. FindString compares that same number.
  list.AddString(reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(7)));
  list.AddString(reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(9)));
  EXPECT_EQ(list.GetItemData(1), 9u);
  EXPECT_EQ(list.FindString(-1, reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(9))), 1);
  driver.Pump();
  EXPECT_EQ(driver.Pixel(list, 3, 3), RGB(255, 0, 0));
  // Rows are 12 high, so y 15 falls in the second one, whose data is 9 and not 7.
  EXPECT_EQ(driver.Pixel(list, 3, 15), RGB(0, 0, 255));
  // This refers into the vector and is valid only until another draw is recorded, so it is used
  // before the list changes again.
  const DRAWITEMSTRUCT& last = parent.draws.back();
  EXPECT_EQ(last.CtlType, ODT_LISTBOX);
  EXPECT_EQ(last.CtlID, 70u);
  EXPECT_EQ(last.hwndItem, list.m_hWnd);

  list.DeleteString(0);
  ASSERT_EQ(parent.deletes.size(), 1u);
  EXPECT_EQ(parent.deletes[0].itemData, 7u);
  EXPECT_EQ(list.SetItemData(0, 11), TRUE);
  list.ResetContent();
  // Emptying the list reports the remaining item too, with the data it has now, 11, not the 9 it
  // was added with.
  ASSERT_EQ(parent.deletes.size(), 2u);
  EXPECT_EQ(parent.deletes[1].itemData, 11u);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ListBoxes, PaintsSelectedItemsHighlighted) {
  Make(0);
  list.AddString("one");
  list.AddString("two");
  list.SetCurSel(1);
  const int h = list.GetItemHeight(0);
  // x 140 is to the right of these short texts, so the pixel shows the row's background and not a
  // letter.
  EXPECT_EQ(driver.Pixel(list, 140, h + 1), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(driver.Pixel(list, 140, 1), GetSysColor(COLOR_WINDOW));
}

}  // namespace
