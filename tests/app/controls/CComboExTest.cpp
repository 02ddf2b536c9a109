// The tool-bar combo box: the keys it keeps for itself, Enter told to the
// bar it sits in, finding a text, the separator items a selection skips and
// the colours of its owner-drawn items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/CComboEx.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"

namespace {

// Differs from the combo's id, so a notice shows which of the two it names as sender.
constexpr UINT kBarId = 33806;
constexpr UINT kComboId = 1188;

// The tool bar the combo sits in: it keeps what its children tell it.
class CRecordingBar : public CWnd {
 public:
  struct Notice {
    WPARAM wParam;
    HWND from;
    UINT_PTR id;
    UINT code;
  };
  std::vector<Notice> m_notices;
  std::vector<WORD> m_commands;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    m_notices.push_back(Notice{wParam, header->hwndFrom, header->idFrom, header->code});
    return CWnd::OnNotify(wParam, lParam, result);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The base class goes first, because it offers the notification to the combo that sent it.
    const BOOL handled = CWnd::OnCommand(wParam, lParam);
    // What the combo's own handling let through.
    if (!handled) m_commands.push_back(HIWORD(static_cast<DWORD_PTR>(wParam)));
    return handled;
  }
};

// Nests the combo in a bar and the bar in a frame, as in a tool bar, because the combo reports to
// its parent. Each test makes the combo itself with the style it needs.
class ComboEx : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(m_bar.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 30), &m_frame, kBarId));
  }
  // The height of the rectangle includes the opened list, as is usual for a drop-down combo box.
  void MakeCombo(DWORD kind) {
    // The class asked for does not matter: it is always a combo box.
    ASSERT_TRUE(m_combo.Create("Edit", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | kind, CRect(2, 2, 152, 200), &m_bar,
                               kComboId));
  }
  CString EditText() {
    CString text;
    m_combo.GetWindowText(text);
    return text;
  }
  // The low word is the start of the selection, which is the caret as long as nothing is selected.
  int Caret() { return LOWORD(m_combo.GetEditSel()); }

  UiTestDriver m_driver;
  CWnd m_frame;
  CRecordingBar m_bar;
  CComboEx m_combo;
};

TEST_F(ComboEx, ItIsAComboBoxWhateverClassItIsCreatedWith) {
  MakeCombo(CBS_DROPDOWN);
  char className[32] = {};
  // Asks the system for the window's class, since the C++ type says nothing about the window
  // behind it.
  GetClassName(m_combo.m_hWnd, className, sizeof className);
  EXPECT_STRCASEEQ(className, "COMBOBOX");
  EXPECT_TRUE(m_combo.IsKindOf(RUNTIME_CLASS(CComboBox)));
}

// With the caret at 3 in "12345" the 3 goes, which leaves "1245" and the caret at 2. With 1 to 3
// selected, "23" goes and the caret stays at 1.
TEST_F(ComboEx, BackspaceDeletesTheSelectionOrTheCharacterLeftOfTheCaretAndNothingAtTheStart) {
  MakeCombo(CBS_DROPDOWN);
  struct Case {
    int start;
    int end;
    const char* text;
    int caret;
  };
  const Case cases[] = {
      {0, 0, "12345", 0},  // at the start nothing happens
      {3, 3, "1245", 2},
      {5, 5, "1234", 4},  // at the end
      {1, 3, "145", 1},   // a selection goes as a whole
      {0, 5, "", 0},
  };
  for (const Case& c : cases) {
    // Text and selection are set afresh for each row, as the row before has changed them.
    m_combo.SetWindowText("12345");
    m_combo.SetFocus();
    m_combo.SetEditSel(c.start, c.end);
    // The key goes to the combo's own window and not to the edit field inside it, so the combo
    // must do the deleting itself.
    m_driver.PressKey(m_combo.m_hWnd, VK_BACK);
    m_driver.Pump();
    EXPECT_STREQ(EditText(), c.text) << c.start << ".." << c.end;
    EXPECT_EQ(Caret(), c.caret) << c.start << ".." << c.end;
  }
}

// Enter makes exactly one notice. Its header names the bar's window and id in place of the
// combo's, so a handler cannot tell from it which control had the focus.
TEST_F(ComboEx, EnterTellsTheBarWithTheBarNamedAsSender) {
  MakeCombo(CBS_DROPDOWN);
  m_combo.SetFocus();
  m_driver.PressKey(m_combo.m_hWnd, VK_RETURN);
  ASSERT_EQ(m_bar.m_notices.size(), 1u);
  const CRecordingBar::Notice& notice = m_bar.m_notices[0];
  EXPECT_EQ(notice.code, static_cast<UINT>(NM_RETURN));
  EXPECT_EQ(notice.from, m_bar.m_hWnd);
  EXPECT_EQ(notice.id, kBarId);
  EXPECT_EQ(notice.wParam, kBarId);
}

TEST_F(ComboEx, UpAndDownOpenTheListUnlessAltOrCtrlIsHeldOrItIsOpen) {
  MakeCombo(CBS_DROPDOWN);
  // The data must not be 0, which would mark the items as separators.
  for (const char* item : {"50%", "100%", "200%"}) m_combo.SetItemData(m_combo.AddString(item), 1);
  m_combo.SetCurSel(1);
  m_combo.SetFocus();

  m_driver.KeyDown(m_combo.m_hWnd, VK_MENU);
  m_driver.PressKey(m_combo.m_hWnd, VK_UP);
  m_driver.KeyUp(m_combo.m_hWnd, VK_MENU);
  EXPECT_FALSE(m_combo.GetDroppedState()) << "Alt+Up does not open the list";

  m_driver.KeyDown(m_combo.m_hWnd, VK_CONTROL);
  m_driver.PressKey(m_combo.m_hWnd, VK_DOWN);
  m_driver.KeyUp(m_combo.m_hWnd, VK_CONTROL);
  EXPECT_FALSE(m_combo.GetDroppedState());
  // Counted from index 1, so this also shows that Alt+Up left the choice alone: had it moved to 0,
  // the step down would end at 1.
  EXPECT_EQ(m_combo.GetCurSel(), 2) << "Ctrl+Down reaches the combo, which steps";

  m_driver.PressKey(m_combo.m_hWnd, VK_UP);
  EXPECT_TRUE(m_combo.GetDroppedState()) << "a plain Up opens the list";
  // The key that opens the list is used up by that and does not move the choice as well.
  EXPECT_EQ(m_combo.GetCurSel(), 2);
  m_driver.PressKey(m_combo.m_hWnd, VK_UP);
  EXPECT_TRUE(m_combo.GetDroppedState());
  EXPECT_EQ(m_combo.GetCurSel(), 1) << "with the list open the key moves in it";
}

// Letter case does not matter in either mode. With FALSE the start of an item is enough, with TRUE
// the whole text must match. If nothing is found the selection is cleared and the text goes into
// the edit field, which needs a style that has one.
TEST_F(ComboEx, SelectTextFindsAPrefixOrTheWholeTextAndShowsATextNotFound) {
  MakeCombo(CBS_DROPDOWN);
  for (const char* item : {"Arial", "Courier New", "Times New Roman"}) m_combo.AddString(item);
  struct Case {
    const char* text;
    BOOL exact;
    int selected;
    const char* shown;
  };
  const Case cases[] = {
      {"cour", FALSE, 1, "Courier New"},
      {"TIMES NEW ROMAN", TRUE, 2, "Times New Roman"},
      {"cour", TRUE, -1, "cour"},  // not a whole item text
      {"Verdana", FALSE, -1, "Verdana"},
  };
  for (const Case& c : cases) {
    // Starts from "Arial", so a choice that was not cleared would be noticed.
    m_combo.SetCurSel(0);
    m_combo.SelectText(c.text, c.exact);
    EXPECT_EQ(m_combo.GetCurSel(), c.selected) << c.text;
    CString current;
    m_combo.GetCurText(current);
    EXPECT_STREQ(current, c.shown) << c.text;
  }
}

// Item data 0 marks a separator. Home lands on item 0, which is one, and the combo moves on to
// item 1. It deals with the selection change itself, so the bar does not get CBN_SELCHANGE, not
// even for the real item End chooses.
TEST_F(ComboEx, ChoosingASeparatorSelectsTheFirstRealItemAndTheBarHearsNothing) {
  MakeCombo(CBS_DROPDOWNLIST);
  m_combo.SetItemData(m_combo.AddString("----"), 0);
  m_combo.SetItemData(m_combo.AddString("50%"), 50);
  m_combo.SetItemData(m_combo.AddString("100%"), 100);
  m_combo.SetCurSel(2);
  m_combo.SetFocus();
  m_driver.PressKey(m_combo.m_hWnd, VK_HOME);
  EXPECT_EQ(m_combo.GetCurSel(), 1);
  m_driver.PressKey(m_combo.m_hWnd, VK_END);
  EXPECT_EQ(m_combo.GetCurSel(), 2) << "a real item stays chosen";
  for (WORD code : m_bar.m_commands) EXPECT_NE(code, CBN_SELCHANGE);

  // With nothing but separators the choice stays.
  m_combo.ResetContent();
  m_combo.SetItemData(m_combo.AddString("----"), 0);
  m_combo.SetItemData(m_combo.AddString("===="), 0);
  m_combo.SetCurSel(1);
  m_driver.PressKey(m_combo.m_hWnd, VK_HOME);
  // Home moves from 1 to 0, and with no real item to go to the choice remains on that separator.
  EXPECT_EQ(m_combo.GetCurSel(), 0);
}

TEST_F(ComboEx, ItemsAreAsWideAsTheComboAndTheSelectionFieldIs15High) {
  MakeCombo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
  CRect client;
  m_combo.GetClientRect(&client);
  // An item number of -1 stands for the selection field; the proposed height is 13.
  MEASUREITEMSTRUCT field{ODT_COMBOBOX, kComboId, static_cast<UINT>(-1), 0, 13, 0};
  m_combo.MeasureItem(&field);
  EXPECT_EQ(field.itemHeight, 15u);
  EXPECT_EQ(field.itemWidth, static_cast<UINT>(client.Width()));
  MEASUREITEMSTRUCT item{ODT_COMBOBOX, kComboId, 0, 0, 13, 0};
  m_combo.MeasureItem(&item);
  EXPECT_EQ(item.itemHeight, 13u) << "list items keep the proposed height";
  // Read back from the window, so the height was really applied and not only returned to the
  // caller.
  EXPECT_EQ(m_combo.GetItemHeight(-1), 15);
}

// The rows follow the order of precedence: a separator stays plain even when selected, disabled
// outweighs selected, and selected outweighs the normal background.
TEST_F(ComboEx, OwnerDrawnItemsTakeTheirBackgroundFromTheirState) {
  MakeCombo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
  m_combo.SetItemData(m_combo.AddString("----"), 0);
  m_combo.SetItemData(m_combo.AddString("50%"), 50);
  CDC screen;
  ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  // A new memory DC holds only a single monochrome pixel, so it needs a bitmap; 32 bits keep the
  // colours exact for the comparison.
  ASSERT_TRUE(bitmap.CreateBitmap(60, 16, 1, 32, nullptr));
  // The old bitmap is kept to be selected again at the end, because GDI does not delete a bitmap
  // that is still selected into a DC.
  CBitmap* old = screen.SelectObject(&bitmap);
  struct Case {
    UINT item;
    UINT state;
    int colour;
  };
  const Case cases[] = {
      {0, ODS_SELECTED, COLOR_WINDOW},  // a separator is never highlighted
      {1, ODS_DISABLED | ODS_SELECTED, COLOR_MENU},
      {1, ODS_SELECTED, COLOR_HIGHLIGHT},
      {1, 0, COLOR_WINDOW},
  };
  for (const Case& c : cases) {
    // A colour that none of the rows expects, so an item that painted nothing would fail.
    screen.FillSolidRect(0, 0, 60, 16, RGB(1, 2, 3));
    DRAWITEMSTRUCT draw{ODT_COMBOBOX, kComboId, c.item, ODA_DRAWENTIRE, c.state, m_combo.m_hWnd,
                        screen.GetSafeHdc(), RECT{0, 0, 60, 16}, m_combo.GetItemData(static_cast<int>(c.item))};
    m_combo.DrawItem(&draw);
    // Read next to the top right corner, to meet the background and not the text.
    EXPECT_EQ(screen.GetPixel(58, 1), ::GetSysColor(c.colour)) << c.item << " " << c.state;
  }
  screen.SelectObject(old);
}

}  // namespace
