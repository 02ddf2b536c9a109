// Combo boxes: items and selection, the edit part, dropping the list, notifications and owner drawing.
#include "platform/ui/controls/CComboBox.h"

#include "platform/ui/Input.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/platform/ui/ControlsFixture.h"

namespace {

// Drives the combo box both by its methods and by simulated mouse and keyboard input, and compares
// its state with what its parent window was told. Each test starts from Make with the style under
// test, then checks the selection, the text, the dropped state, the painted pixels or the codes
// recorded for id 80. Several tests clear parent.notes between steps so that a comparison covers
// just the step before it.
class ComboBoxes : public ControlsTest {
 protected:
  CComboBox& Make(DWORD style) {
    EXPECT_TRUE(combo.Create(WS_VISIBLE | style, CRect(10, 10, 160, 130), &parent, 80));
    // Anything reported during creation is dropped here, so the codes a test reads come from its
    // own steps.
    parent.notes.clear();
    return combo;
  }
  // The list window that drops down under the combo.
  HWND List() const {
    RECT r{};
    combo.GetDroppedControlRect(&r);
    // Probes the screen 3 pixels below the field, so the answer means something only while the
    // list is dropped downwards. Otherwise it is whatever window lies there, which is why callers
    // check the result.
    POINT below{r.left + 5, 0};
    RECT field{};
    combo.GetWindowRect(&field);
    below.y = field.bottom + 3;
    return WindowFromPoint(below);
  }
  CComboBox combo;
};

TEST_F(ComboBoxes, DropListSelectionSetsTheText) {
  Make(CBS_DROPDOWNLIST | CBS_SORT | CBS_HASSTRINGS);
  // Sorting ignores case and the order of adding: arial is 0, Courier 1 and Zoom 2. The indexes
  // below rely on this.
  for (const char* s : {"Zoom", "arial", "Courier"}) combo.AddString(s);
  CString item;
  combo.GetLBText(0, item);
  EXPECT_STREQ(item, "arial");
  EXPECT_EQ(combo.GetCurSel(), CB_ERR);
  EXPECT_EQ(combo.SetCurSel(1), 1);
  EXPECT_STREQ(Text(combo), "Courier");
  EXPECT_EQ(combo.SetCurSel(5), CB_ERR);  // out of range: cleared
  EXPECT_EQ(combo.GetCurSel(), CB_ERR);
  EXPECT_STREQ(Text(combo), "");
  EXPECT_EQ(combo.SelectString(-1, "z"), 2);
  EXPECT_STREQ(Text(combo), "Zoom");
  // A failed search leaves the selection at 2, unlike an out-of-range SetCurSel, which clears it.
  EXPECT_EQ(combo.SelectString(-1, "q"), CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), 2);
  EXPECT_EQ(combo.SetCurSel(-1), CB_ERR);  // clears, and says so with CB_ERR
  EXPECT_STREQ(Text(combo), "");
  EXPECT_EQ(combo.FindStringExact(-1, "COURIER"), 1);
  EXPECT_EQ(combo.GetEditSel(), static_cast<DWORD>(CB_ERR));  // no edit part
  // None of the selection changes above came from the user, so the parent hears nothing.
  EXPECT_TRUE(parent.Codes(80).empty());
  EXPECT_EQ(combo.GetLBTextLen(9), CB_ERR);
}

TEST_F(ComboBoxes, ItemDataAndDeleting) {
  Make(CBS_DROPDOWNLIST | CBS_HASSTRINGS);
  combo.AddString("a");
  combo.AddString("b");
  EXPECT_EQ(combo.SetItemData(1, 42), TRUE);
  EXPECT_EQ(combo.GetItemData(1), 42u);
  EXPECT_EQ(combo.GetItemData(2), static_cast<DWORD_PTR>(CB_ERR));
  EXPECT_EQ(combo.InsertString(0, "first"), 0);
  // Inserting at 0 moved "b" from index 1 to 2, and its data went with it.
  EXPECT_EQ(combo.GetItemData(2), 42u);
  combo.SetCurSel(2);
  // The result is the number of items left, 3 - 1 = 2. Deleting the chosen item leaves nothing
  // chosen.
  EXPECT_EQ(combo.DeleteString(2), 2);
  EXPECT_EQ(combo.GetCurSel(), CB_ERR);
  ASSERT_EQ(parent.deletes.size(), 1u);
  EXPECT_EQ(parent.deletes[0].CtlType, ODT_COMBOBOX);
  // The message names the combo, not its inner list, as the window that owned the item.
  EXPECT_EQ(parent.deletes[0].hwndItem, combo.m_hWnd);
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
}

TEST_F(ComboBoxes, DroppingAndChoosingWithTheMouse) {
  Make(CBS_DROPDOWNLIST | CBS_HASSTRINGS);
  for (const char* s : {"one", "two", "three"}) combo.AddString(s);
  RECT window{};
  combo.GetWindowRect(&window);
  // The control was created 120 high, but for this style that height takes in the dropped list.
  EXPECT_LT(window.bottom - window.top, 120);  // only the field shows
  driver.Click(combo, POINT{20, 5});
  EXPECT_TRUE(combo.GetDroppedState());
  // The click gives the combo the focus before it opens the list, so the focus code comes first.
  EXPECT_EQ(parent.Codes(80), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN}));
  HWND list = List();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list, combo.m_hWnd);
  // The dropped list is a bare bordered box: no title bar from the
  // window manager.
  EXPECT_FALSE(UiTestDriver::ShownAs(list).managerFramed);
  parent.notes.clear();
  const int h = combo.GetItemHeight(0);
  // One and a half rows down is the middle of the second row, item 1. With rows of 16 that is y
  // 24, inside 16 to 31.
  driver.Click(list, POINT{5, h + h / 2});
  EXPECT_FALSE(combo.GetDroppedState());
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_STREQ(Text(combo), "two");
  EXPECT_EQ(parent.Codes(80), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

  // A click outside the dropped list dismisses it and keeps the selection.
  driver.Click(combo, POINT{20, 5});
  ASSERT_TRUE(combo.GetDroppedState());
  parent.notes.clear();
  // This point is inside the 400 by 300 parent but clear of both the field and its list, which end
  // at x 160.
  driver.Click(parent, POINT{300, 250});
  EXPECT_FALSE(combo.GetDroppedState());
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(parent.Codes(80), (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}));

  // A list with room for every item drops down showing all of them, the
  // first at the top, whichever is chosen.
  combo.SetCurSel(2);
  driver.Click(combo, POINT{20, 5});
  ASSERT_TRUE(combo.GetDroppedState());
  EXPECT_EQ(combo.GetTopIndex(), 0);
}

// A combo at the screen's foot, as on a bottom tool bar, drops its list
// upwards, where it can be seen.
TEST_F(ComboBoxes, AComboAtTheScreensFootDropsItsListUpwards) {
  Make(CBS_DROPDOWN | CBS_HASSTRINGS);
  for (const char* s : {"one", "two", "three", "four"}) combo.AddString(s);
  RECT field{};
  combo.GetWindowRect(&field);
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  // The parent's top goes to screen - 34 and the combo sits 10 below that, so the field starts 24
  // pixels above the screen's foot and leaves no room for a list underneath.
  parent.SetWindowPos(nullptr, 0, screen - 10 - 24, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  combo.SetWindowPos(nullptr, 10, 10, 150, 24, SWP_NOZORDER);
  combo.GetWindowRect(&field);
  ASSERT_GE(field.bottom, screen - 30);
  combo.ShowDropDown(TRUE);
  ASSERT_TRUE(combo.GetDroppedState());
  // The list is found through the mouse capture, which it holds while dropped. List() looks below
  // the field and would miss one that opens upwards.
  RECT list{};
  ::GetWindowRect(::GetCapture(), &list);
  EXPECT_LE(list.bottom, field.top);
  EXPECT_GT(list.bottom - list.top, 4 * combo.GetItemHeight(0));
  combo.ShowDropDown(FALSE);
  // With room below, it drops below.
  parent.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  combo.GetWindowRect(&field);
  combo.ShowDropDown(TRUE);
  ::GetWindowRect(::GetCapture(), &list);
  EXPECT_GE(list.top, field.top + combo.GetItemHeight(-1));
}

TEST_F(ComboBoxes, KeysStepTheSelectionAndOpenOrCancelTheList) {
  Make(CBS_DROPDOWNLIST | CBS_HASSTRINGS);
  for (const char* s : {"one", "two", "three"}) combo.AddString(s);
  combo.SetFocus();
  parent.notes.clear();
  // With nothing chosen the first Down picks item 0, and the second moves to item 1.
  Press(combo, VK_DOWN);
  Press(combo, VK_DOWN);
  EXPECT_EQ(combo.GetCurSel(), 1);
  Type(combo, "t");  // the next item starting with the letter
  EXPECT_EQ(combo.GetCurSel(), 2);
  // Each of the three steps reports one change even though the list stayed closed.
  EXPECT_EQ(parent.Codes(80), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELCHANGE}));
  parent.notes.clear();
  Press(combo, VK_F4);
  EXPECT_TRUE(combo.GetDroppedState());
  Press(combo, VK_ESCAPE);
  EXPECT_FALSE(combo.GetDroppedState());
  EXPECT_EQ(parent.Codes(80), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  parent.notes.clear();
  combo.ShowDropDown(TRUE);
  combo.ShowDropDown(FALSE);
  // Closing the list by code counts as accepting, where Escape above counted as cancelling.
  EXPECT_EQ(parent.Codes(80), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(ComboBoxes, EditPartTypingLimitAndSelection) {
  Make(CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS);
  combo.AddString("apple");
  combo.LimitText(4);
  combo.SetFocus();
  parent.notes.clear();
  // In this style the focus goes on to the edit part, so GetFocus() is that inner window and the
  // typing is sent there.
  Type(GetFocus(), "abcde");
  EXPECT_STREQ(Text(combo), "abcd");
  const std::vector<UINT> codes = parent.Codes(80);
  // Four characters are accepted, each giving an update and then a change, 4 * 2 = 8 codes. The
  // fifth is refused and adds neither.
  ASSERT_EQ(codes.size(), 8u);
  EXPECT_EQ(codes[0], CBN_EDITUPDATE);
  EXPECT_EQ(codes[1], CBN_EDITCHANGE);
  EXPECT_TRUE(combo.SetEditSel(1, 3));
  EXPECT_EQ(combo.GetEditSel(), MAKELONG(1, 3));
  EXPECT_TRUE(combo.SetEditSel(-1, 0));  // no selection
  EXPECT_EQ(LOWORD(combo.GetEditSel()), HIWORD(combo.GetEditSel()));
  parent.notes.clear();
  combo.SetCurSel(0);  // the item's text goes to the edit part quietly
  // All five bytes arrive although the limit is 4, because the limit holds back typing and not
  // text set from an item.
  EXPECT_STREQ(Text(combo), "apple");
  EXPECT_TRUE(parent.Codes(80).empty());
  combo.SetWindowText("free text");
  EXPECT_STREQ(Text(combo), "free text");
  // Typing over a chosen item leaves no item chosen.
  combo.SetCurSel(0);
  combo.SetEditSel(0, -1);
  Type(GetFocus(), "ap");
  EXPECT_STREQ(Text(combo), "ap");
  EXPECT_EQ(combo.GetCurSel(), CB_ERR);
}

TEST_F(ComboBoxes, OwnerDrawnItemsAndField) {
  // Set before Make, because the control asks its parent for the item height while it is being
  // created.
  parent.measureHeight = 15;
  parent.drawItem = [](DRAWITEMSTRUCT& item) {
    // An itemID of -1 means the field is drawn with nothing chosen. Blue for that and red for a
    // real item let a pixel tell the two apart.
    HBRUSH brush = CreateSolidBrush(item.itemID == static_cast<UINT>(-1) ? RGB(0, 0, 255) : RGB(255, 0, 0));
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
  };
  Make(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
  EXPECT_EQ(combo.GetItemHeight(-1), 15);
  EXPECT_EQ(combo.GetItemHeight(0), 15);
  combo.AddString("x");
  driver.Pump();
  ASSERT_FALSE(parent.draws.empty());
  const DRAWITEMSTRUCT field = parent.draws.back();
  EXPECT_EQ(field.CtlType, ODT_COMBOBOX);
  EXPECT_EQ(field.CtlID, 80u);
  EXPECT_EQ(field.itemID, static_cast<UINT>(-1));
  EXPECT_TRUE(field.itemState & ODS_COMBOBOXEDIT);
  EXPECT_EQ(driver.Pixel(combo, 5, 5), RGB(0, 0, 255));
  combo.SetCurSel(0);
  EXPECT_EQ(driver.Pixel(combo, 5, 5), RGB(255, 0, 0));
  // Opening the list makes the parent draw its rows too, and those messages still carry the
  // combo's handle.
  combo.ShowDropDown(TRUE);
  HWND list = List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(driver.Pixel(list, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(parent.draws.back().hwndItem, combo.m_hWnd);
}

TEST_F(ComboBoxes, SimpleComboKeepsItsListOpen) {
  Make(CBS_SIMPLE | CBS_HASSTRINGS);
  combo.AddString("a");
  combo.ShowDropDown(TRUE);
  EXPECT_FALSE(combo.GetDroppedState());
  RECT window{};
  combo.GetWindowRect(&window);
  // The list is a fixed part of a simple combo, so the window keeps its full height of 130 - 10 =
  // 120, and asking it to drop changes and reports nothing.
  EXPECT_EQ(window.bottom - window.top, 120);
  EXPECT_TRUE(parent.Codes(80).empty());
}

}  // namespace
