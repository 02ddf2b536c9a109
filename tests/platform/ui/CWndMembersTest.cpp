// CWnd's members over scroll bars, dialog items, subclassing, message boxes and owner-drawn menus.
#include <gtest/gtest.h>

#include "platform/ui/CWnd.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/controls/ControlWindow.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/menus/CMenu.h"
#include "platform/ui/menus/MenuApi.h"

namespace {

// Checks that CWnd's members act on the real window behind them, by calling a member and reading
// the result back through another member, a plain API call or the driver. SetUp registers the
// control classes and creates the top-level parent, and Make adds child controls to it by class
// name and id. Registration has to come first, because the controls are looked up by name. Small
// CWnd and CMenu subclasses count or record the messages that reach them, which shows where
// subclassing and owner drawing deliver their calls.
class CWndMembers : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxRegisterControlClasses();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  }
  HWND Make(LPCSTR className, DWORD style, int y, UINT id) {
    // For a child window the menu argument carries the control id, by which the dialog item
    // members find it later.
    return CreateWindowEx(0, className, "", WS_CHILD | WS_VISIBLE | style, 0, y, 100, 20, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
  // Declared before parent, so the driver is built first and destroyed last, and the parent window
  // is gone before it.
  UiTestDriver driver;
  CWnd parent;
};

TEST_F(CWndMembers, ScrollMembersReachTheWindowsBars) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 100, 100, parent, nullptr));
  wnd.SetScrollRange(SB_VERT, 10, 60);
  int low = 0;
  int high = 0;
  wnd.GetScrollRange(SB_VERT, &low, &high);
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 60);
  // The position was never set: giving the range 10 to 60 moved it from 0 up to 10.
  EXPECT_EQ(wnd.SetScrollPos(SB_VERT, 30), 10) << "returns the previous position";
  EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 30);
  EXPECT_EQ(::GetScrollPos(wnd, SB_VERT), 30);
  // 99 lies past the range and is cut to 60; the result is still the old position.
  EXPECT_EQ(wnd.SetScrollPos(SB_VERT, 99), 30);
  EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 60);

  SCROLLINFO info{};
  // Only the page changes; the range of 10 to 60 stays.
  info.fMask = SIF_PAGE;
  info.nPage = 11;
  wnd.SetScrollInfo(SB_VERT, &info);
  // The last reachable position is the maximum less the page plus one: 60 - 11 + 1 = 50.
  EXPECT_EQ(wnd.GetScrollLimit(SB_VERT), 50);
  SCROLLINFO back{};
  ASSERT_TRUE(wnd.GetScrollInfo(SB_VERT, &back));
  EXPECT_EQ(back.nPage, 11u);
  EXPECT_EQ(back.nPos, 50) << "the position moves inside the new limit";
  EXPECT_EQ(wnd.GetScrollPos(SB_HORZ), 0) << "the bars are separate";

  wnd.ShowScrollBar(SB_HORZ, FALSE);
  // Hiding a bar takes its style bit off the window.
  EXPECT_FALSE(wnd.GetStyle() & WS_HSCROLL);
  EXPECT_TRUE(wnd.EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_FALSE(wnd.EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH)) << "nothing changed";
}

TEST_F(CWndMembers, DialogItemMembersReachTheControls) {
  Make("Edit", WS_BORDER | ES_AUTOHSCROLL, 0, 100);
  Make("Button", BS_AUTOCHECKBOX, 30, 101);
  for (UINT id = 102; id <= 104; ++id) Make("Button", BS_AUTORADIOBUTTON, static_cast<int>(id - 102) * 20 + 60, id);

  parent.SetDlgItemText(100, "hello");
  CString text;
  EXPECT_EQ(parent.GetDlgItemText(100, text), 5);
  EXPECT_EQ(text, CString("hello"));
  char buffer[4];
  // Four bytes hold three characters and the terminator. The result counts what was copied, not
  // the full length of 5.
  EXPECT_EQ(parent.GetDlgItemText(100, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "hel");
  EXPECT_EQ(parent.SendDlgItemMessage(100, WM_GETTEXTLENGTH), 5);

  // The value travels as UINT, and the last argument TRUE makes both calls treat it as signed, so
  // -42 comes back.
  parent.SetDlgItemInt(100, static_cast<UINT>(-42), TRUE);
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int>(parent.GetDlgItemInt(100, &ok, TRUE)), -42);
  EXPECT_TRUE(ok);
  parent.SetDlgItemText(100, "x1");
  parent.GetDlgItemInt(100, &ok, TRUE);
  // ok was TRUE from the call before, so this shows that a failed conversion writes it.
  EXPECT_FALSE(ok);

  parent.CheckDlgButton(101, BST_CHECKED);
  EXPECT_EQ(parent.IsDlgButtonChecked(101), static_cast<UINT>(BST_CHECKED));
  parent.CheckRadioButton(102, 104, 103);
  EXPECT_EQ(parent.IsDlgButtonChecked(102), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(parent.IsDlgButtonChecked(103), static_cast<UINT>(BST_CHECKED));
  // Checks 104 and clears the rest of 102 to 104, including 103 from the call before.
  parent.CheckRadioButton(102, 104, 104);
  EXPECT_EQ(parent.IsDlgButtonChecked(103), static_cast<UINT>(BST_UNCHECKED));

  // No control has id 999. The string still holds "hello" and must come back empty.
  EXPECT_EQ(parent.GetDlgItemText(999, text), 0);
  EXPECT_TRUE(text.IsEmpty());
}

// Counts presses and then hands each on with Default, so the wrapped control still acts on it.
class CountingWnd : public CWnd {
 public:
  int downs = 0;
  void OnLButtonDown(UINT, CPoint) {
    ++downs;
    Default();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CountingWnd, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST_F(CWndMembers, SubclassedControlsMessagesComeToTheWrapperUntilReleased) {
  const HWND edit = Make("Edit", 0, 0, 100);
  CountingWnd wrapper;
  ASSERT_TRUE(wrapper.SubclassDlgItem(100, &parent));
  EXPECT_EQ(wrapper.m_hWnd, edit);
  EXPECT_EQ(CWnd::FromHandle(edit), &wrapper);
  EXPECT_FALSE(wrapper.SubclassDlgItem(100, &parent)) << "a wrapper takes one window";
  driver.Click(edit, POINT{5, 5});
  EXPECT_EQ(wrapper.downs, 1);
  driver.TypeText(edit, "ab");
  EXPECT_EQ(driver.WindowText(edit), CString("ab")) << "the control's own behaviour stays";

  // Gives the handle back and restores the control's own procedure, so the next click no longer
  // counts.
  EXPECT_EQ(wrapper.UnsubclassWindow(), edit);
  EXPECT_EQ(wrapper.m_hWnd, nullptr);
  driver.Click(edit, POINT{5, 5});
  EXPECT_EQ(wrapper.downs, 1);
  ::SetWindowText(edit, "still works");
  EXPECT_EQ(driver.WindowText(edit), CString("still works"));

  CWnd attached;
  // Attach and Detach only tie the handle to the object and untie it. Once detached, the window
  // outlives the wrapper.
  EXPECT_TRUE(attached.Attach(edit));
  EXPECT_EQ(attached.Detach(), edit);
  EXPECT_TRUE(IsWindow(edit));
}

TEST_F(CWndMembers, MessageBoxIsOwnedByTheWindow) {
  HWND owner = nullptr;
  // The answer is set up before the call, because MessageBox returns only after the box is
  // answered.
  driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND window, const CString&) -> INT_PTR {
    owner = window;
    return IDNO;
  });
  EXPECT_EQ(parent.MessageBox("Sure?", "Title", MB_YESNO), IDNO);
  EXPECT_EQ(owner, parent.m_hWnd);
}

// Records which item it was asked about and sets a height that the test can find again in the
// structure.
class OwnerDrawnMenu : public CMenu {
 public:
  UINT measured = 0;
  UINT drawn = 0;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override {
    measured = item->itemID;
    item->itemHeight = 21;
  }
  void DrawItem(LPDRAWITEMSTRUCT item) override { drawn = item->itemID; }
};

// Has no handlers of its own: the map entries lead to those inherited from CWnd, which pass the
// item on to its menu.
class MenuOwner : public CWnd {
 public:
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MenuOwner, CWnd)
ON_WM_MEASUREITEM()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

TEST_F(CWndMembers, OwnerDrawnMenuItemsGoToTheirMenu) {
  MenuOwner frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  CMenu bar;
  ASSERT_TRUE(bar.CreateMenu());
  OwnerDrawnMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  // For an owner-drawn item the last argument is application data, not text. The same 7 is in the
  // structures below.
  ASSERT_TRUE(popup.AppendMenu(MF_OWNERDRAW, 500, reinterpret_cast<LPCTSTR>(7)));
  ASSERT_TRUE(bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.m_hMenu), "&File"));
  ASSERT_TRUE(frame.SetMenu(&bar));
  EXPECT_EQ(frame.GetMenu()->m_hMenu, bar.m_hMenu);

  // A measure request names no menu, so the frame has to find the popup through its menu bar by
  // item id 500.
  MEASUREITEMSTRUCT measure{ODT_MENU, 0, 500, 0, 0, 7};
  EXPECT_TRUE(frame.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure)));
  EXPECT_EQ(popup.measured, 500u);
  EXPECT_EQ(measure.itemHeight, 21u);

  // A draw request does carry the menu, as a handle in the window field.
  DRAWITEMSTRUCT draw{ODT_MENU, 0, 500, ODA_DRAWENTIRE, 0, reinterpret_cast<HWND>(popup.m_hMenu), nullptr,
                      RECT{0, 0, 10, 10}, 7};
  EXPECT_TRUE(frame.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw)));
  EXPECT_EQ(popup.drawn, 500u);

  // Destroying a window destroys its menu, and destroying a menu destroys its submenus. Taking the
  // bar off the frame and detaching it leaves popup the only object that destroys the popup's
  // handle.
  frame.SetMenu(nullptr);
  bar.Detach();
  frame.DestroyWindow();
}

}  // namespace
