// Buttons: checking by kind, radio groups, clicks by mouse, keys and BM_CLICK, and owner drawing.
#include "platform/ui/controls/CButton.h"

#include "platform/ui/VirtualKeys.h"
#include "platform/ui/controls/ControlWindow.h"
#include "tests/platform/ui/ControlsFixture.h"

namespace {

class Buttons : public ControlsTest {};

TEST_F(Buttons, ClickingChangesTheCheckAsTheKindSays) {
  struct Case {
    DWORD kind;
    std::vector<UINT> checks;  // after each of three clicks
  };
  // The AUTO kinds change their own check, while the others only report the click and leave the
  // check to their parent. Three states go 0, 1, 2 and round again, and a radio button already
  // checked stays checked.
  const Case cases[] = {
      {BS_PUSHBUTTON, {0, 0, 0}},       {BS_CHECKBOX, {0, 0, 0}},     {BS_AUTOCHECKBOX, {1, 0, 1}},
      {BS_AUTO3STATE, {1, 2, 0}},       {BS_3STATE, {0, 0, 0}},       {BS_AUTORADIOBUTTON, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each round reuses id 100, so notes of the round before would be counted again.
    parent.notes.clear();
    HWND button = Make("Button", "B", c.kind, RECT{10, 10, 90, 30}, 100);
    ASSERT_TRUE(button);
    for (UINT expected : c.checks) {
      driver.Click(button, POINT{5, 5});
      EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), static_cast<LRESULT>(expected));
    }
    EXPECT_EQ(parent.Codes(100), (std::vector<UINT>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
    DestroyWindow(button);
  }
}

TEST_F(Buttons, ReleasingOutsideIsNoClick) {
  HWND button = Make("Button", "B", BS_AUTOCHECKBOX, RECT{10, 10, 90, 30}, 100);
  driver.MouseDown(button, POINT{5, 5});
  EXPECT_TRUE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // The button is 80 wide, so x 200 is outside. The pushed state goes, but the button still gets
  // the later release.
  driver.MouseMove(button, POINT{200, 5}, MK_LBUTTON);
  EXPECT_FALSE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  driver.MouseUp(button, POINT{200, 5});
  EXPECT_TRUE(parent.Codes(100).empty());
  EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Buttons, AutoRadioButtonsUncheckTheirGroupOnly) {
  // Groups follow creation order: WS_GROUP on a starts one that runs through c, and WS_GROUP on d
  // starts the next.
  HWND a = Make("Button", "A", BS_AUTORADIOBUTTON | WS_GROUP, RECT{0, 0, 80, 20}, 1);
  HWND b = Make("Button", "B", BS_AUTORADIOBUTTON, RECT{0, 20, 80, 40}, 2);
  HWND c = Make("Button", "C", BS_AUTORADIOBUTTON, RECT{0, 40, 80, 60}, 3);
  HWND d = Make("Button", "D", BS_AUTORADIOBUTTON | WS_GROUP, RECT{0, 60, 80, 80}, 4);
  // Checks one button in each group, so the click on c has one check to clear and one to leave
  // alone.
  SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(d, BM_SETCHECK, BST_CHECKED, 0);
  driver.Click(c, POINT{3, 3});
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(d, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
}

TEST_F(Buttons, CheckStatesOutOfRangeAndOnPushButtons) {
  CButton check;
  ASSERT_TRUE(check.Create("C", WS_VISIBLE | BS_CHECKBOX, CRect(0, 0, 80, 20), &parent, 5));
  check.SetCheck(BST_INDETERMINATE);  // a two-state box takes it as checked
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);
  CButton three;
  ASSERT_TRUE(three.Create("T", WS_VISIBLE | BS_3STATE, CRect(0, 20, 80, 40), &parent, 6));
  three.SetCheck(BST_INDETERMINATE);
  EXPECT_EQ(three.GetCheck(), BST_INDETERMINATE);
  // The low two bits of the state hold the check.
  EXPECT_EQ(three.GetState() & 3u, BST_INDETERMINATE);
  CButton push;
  ASSERT_TRUE(push.Create("P", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 40, 80, 60), &parent, 7));
  push.SetCheck(BST_CHECKED);
  EXPECT_EQ(push.GetCheck(), BST_UNCHECKED);
  push.SetButtonStyle(BS_DEFPUSHBUTTON);
  EXPECT_EQ(push.GetButtonStyle() & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  // A dialog finds its default button by this code, so it has to follow the style change.
  EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), static_cast<LRESULT>(DLGC_BUTTON | DLGC_DEFPUSHBUTTON));
}

TEST_F(Buttons, ClickMessageSpaceKeyAndDisabledButtons) {
  CButton box;
  ASSERT_TRUE(box.Create("C", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 0, 80, 20), &parent, 9));
  box.Click();
  EXPECT_EQ(box.GetCheck(), BST_CHECKED);
  box.SetFocus();
  // Press and release together make one click, which toggles the box back to unchecked.
  driver.PressKey(box, VK_SPACE);
  EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(parent.Codes(9), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));
  box.EnableWindow(FALSE);
  // Neither the check nor the count of notes may change: a disabled button ignores the click.
  box.Click();
  EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(parent.Codes(9).size(), 2u);
}

TEST_F(Buttons, DoubleClicksReportedByRadioButtonsAndCountTwiceOnPushButtons) {
  HWND radio = Make("Button", "R", BS_RADIOBUTTON, RECT{0, 0, 80, 20}, 1);
  HWND push = Make("Button", "P", BS_PUSHBUTTON, RECT{0, 30, 80, 50}, 2);
  driver.DoubleClick(radio, POINT{4, 4});
  driver.DoubleClick(push, POINT{4, 4});
  // The second press of a double click is reported as BN_DOUBLECLICKED by the radio button, but is
  // an ordinary click for the push button.
  EXPECT_EQ(parent.Codes(1), (std::vector<UINT>{BN_CLICKED, BN_DOUBLECLICKED}));
  EXPECT_EQ(parent.Codes(2), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));
}

TEST_F(Buttons, OwnerDrawnButtonsPaintThroughTheParent) {
  // Set before the button is made, so that its first paint already goes through it. The colour
  // follows ODS_SELECTED: blue while pressed, red otherwise.
  parent.drawItem = [](DRAWITEMSTRUCT& item) {
    HBRUSH brush = CreateSolidBrush((item.itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(255, 0, 0));
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
  };
  HWND button = Make("Button", "", BS_OWNERDRAW, RECT{20, 20, 60, 40}, 44);
  driver.Pump();
  ASSERT_FALSE(parent.draws.empty());
  // Describes the first paint only. The press below adds another record, so the test fetches the
  // last one again there.
  const DRAWITEMSTRUCT& item = parent.draws.back();
  EXPECT_EQ(item.CtlType, ODT_BUTTON);
  EXPECT_EQ(item.CtlID, 44u);
  EXPECT_EQ(item.hwndItem, button);
  EXPECT_EQ(item.itemAction, ODA_DRAWENTIRE);
  // The rectangle is in the button's own coordinates: 60 - 20 wide and 40 - 20 high.
  EXPECT_EQ(item.rcItem.right, 40);
  EXPECT_EQ(item.rcItem.bottom, 20);
  EXPECT_EQ(driver.Pixel(button, 0, 0), RGB(255, 0, 0));
  // The last pixel inside, as right and bottom are exclusive.
  EXPECT_EQ(driver.Pixel(button, 39, 19), RGB(255, 0, 0));
  driver.MouseDown(button, POINT{5, 5});
  EXPECT_EQ(driver.Pixel(button, 10, 10), RGB(0, 0, 255));
  EXPECT_TRUE(parent.draws.back().itemState & ODS_SELECTED);
  driver.MouseUp(button, POINT{5, 5});
  EXPECT_EQ(driver.Pixel(button, 10, 10), RGB(255, 0, 0));
}

class GreenButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
  }
};

TEST_F(Buttons, OwnerDrawLeftByTheParentReachesTheButtonsDrawItem) {
  // parent.drawItem is not set here, so the parent leaves the drawing undone and it comes back to
  // the button's own DrawItem.
  GreenButton button;
  ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 30, 30), &parent, 3));
  driver.Pump();
  EXPECT_EQ(driver.Pixel(button, 15, 15), RGB(0, 255, 0));
}

TEST_F(Buttons, APlainWindowObjectOnTheButtonClassBehavesAsAButton) {
  // Creating by class name needs the name registered first. A plain CWnd adds nothing about
  // buttons, so the behaviour tested comes from the window class.
  AfxRegisterControlClasses();
  CWnd plain;
  ASSERT_TRUE(plain.Create("Button", "Plain", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{10, 10, 90, 30}, &parent, 7));
  driver.Click(plain, POINT{5, 5});
  EXPECT_EQ(plain.SendMessage(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(parent.Codes(7), (std::vector<UINT>{BN_CLICKED}));
  plain.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(Buttons, RadioButtonsShowARoundWellAndCheckBoxesATick) {
  // The mark is 13 pixels square, centred down the left of a 20-pixel button:
  // its box runs from (0, 3) to (13, 16).
  struct Probe {
    DWORD kind;
    POINT at;
    COLORREF expected;
    const char* what;
  };
  // The same point, (1, 4), tells the shapes apart: it is within the box but cut off by the round
  // well. The middle of the box, near (6, 9), holds the dot, and (3, 9) lies between the dot and
  // the rim.
  const Probe probes[] = {
      {BS_AUTORADIOBUTTON, {1, 4}, GetSysColor(COLOR_BTNFACE), "outside the round well"},
      {BS_AUTORADIOBUTTON, {6, 9}, GetSysColor(COLOR_WINDOWTEXT), "the dot"},
      {BS_AUTORADIOBUTTON, {3, 9}, GetSysColor(COLOR_WINDOW), "the well round the dot"},
      {BS_AUTOCHECKBOX, {1, 4}, GetSysColor(COLOR_WINDOW), "the square well"},
      {BS_AUTOCHECKBOX, {5, 10}, GetSysColor(COLOR_WINDOWTEXT), "the tick's corner"},
      {BS_AUTOCHECKBOX, {8, 12}, GetSysColor(COLOR_WINDOW), "below the tick"},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    HWND button = Make("Button", "B", p.kind, RECT{0, 0, 80, 20}, 100);
    ASSERT_TRUE(button);
    // An unchecked button would have no dot or tick to probe.
    SendMessage(button, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(driver.Pixel(button, p.at.x, p.at.y), p.expected);
    DestroyWindow(button);
  }
}

}  // namespace
