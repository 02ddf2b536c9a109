// Window messages cracked into handler calls, their defaults, and notifications from child windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiTestDriver.h"

namespace {

// Handlers append a line to this shared log, and the tests compare it with an expected sequence,
// so a missing, extra or reordered message shows up. The fixture builds a visible parent with one
// child and clears the log once both have settled. Messages then arrive through the driver, as
// mouse and key input, or straight through SendMessage and PostMessage. Two further windows cover
// an object that frees itself and a map whose standard entries fall back on the base class.
std::vector<std::string> g_log;
std::string Pt(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

constexpr UINT ID_CHILD = 300;
constexpr UINT NOTE_CODE = 5;

class Parent : public CWnd {
 public:
  bool refuseCreate = false;
  bool consumeKeys = false;
  // Returning -1 makes CreateEx fail, while 0 lets creation go on. The line is logged before the
  // answer, so a refused window logs too.
  int OnCreate(LPCREATESTRUCT cs) {
    g_log.push_back(std::string("create ") + cs->lpszName);
    return refuseCreate ? -1 : 0;
  }
  void OnSize(UINT, int cx, int cy) { g_log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
  // wnd is the window that was clicked, not the one handling the message, so a menu request passed
  // up from the child logs as child.
  void OnContextMenu(CWnd* wnd, CPoint p) { g_log.push_back("context " + Pt(p) + (wnd == this ? " self" : " child")); }
  BOOL OnMouseWheel(UINT flags, short delta, CPoint p) {
    g_log.push_back("wheel " + std::to_string(delta) + " " + std::to_string(flags) + " " + Pt(p));
    return TRUE;
  }
  // bar is null when the scroll message carries no control handle, which is how a window's own
  // scroll bar reports.
  void OnVScroll(UINT code, UINT pos, CWnd* bar) {
    g_log.push_back("vscroll " + std::to_string(code) + " " + std::to_string(pos) + (bar ? " bar" : " window"));
  }
  void OnChildNote() { g_log.push_back("child note"); }
  void OnChildNotify(NMHDR* header, LRESULT* result) {
    g_log.push_back("notify " + std::to_string(header->idFrom));
    *result = 33;
  }
  BOOL OnEraseBkgnd(CDC* dc) {
    g_log.push_back("erase");
    // Right and bottom edges are exclusive, so the fill covers pixels 0 to 3 each way and (3, 3)
    // is the last blue one.
    RECT r{0, 0, 4, 4};
    dc->FillSolidRect(&r, RGB(0, 0, 255));
    return TRUE;
  }
  // TRUE swallows the message before it is dispatched, so with consumeKeys set no OnKeyDown runs
  // for it. Other messages give FALSE and go on.
  BOOL PreTranslateMessage(MSG* msg) override { return consumeKeys && msg->message == WM_KEYDOWN; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Parent, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_WM_MOUSEWHEEL()
ON_WM_VSCROLL()
ON_WM_ERASEBKGND()
ON_CONTROL(NOTE_CODE, ID_CHILD, OnChildNote)
ON_NOTIFY(NOTE_CODE, ID_CHILD, OnChildNotify)
END_MESSAGE_MAP()

class WindowMessagesChild : public CWnd {
 public:
  void OnKeyDown(UINT key, UINT, UINT) { g_log.push_back("child key " + std::to_string(key)); }
  void OnSetFocus(CWnd*) { g_log.push_back("child focus"); }
  void OnKillFocus(CWnd*) { g_log.push_back("child lost focus"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(WindowMessagesChild, CWnd)
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

// Deletes itself once destroyed, as frames and views do.
class SelfDeleting : public CWnd {
 public:
  explicit SelfDeleting(bool* deleted) : m_deleted(deleted) {}
  ~SelfDeleting() override { *m_deleted = true; }
  // The framework makes this its last call on the object, which is why it can be deleted here; the
  // object must come from new.
  void PostNcDestroy() override { delete this; }

 private:
  bool* m_deleted;
};

// Every cracked message in one map, answered by the defaults.
class EveryMessage : public CWnd {
 public:
  // FALSE means not handled, so routing goes on and the WM_COMMAND sent in the last test returns
  // 0.
  BOOL OnCommandEx(UINT) { return FALSE; }
  void OnRange(UINT) {}
  void OnUpdateRange(CCmdUI*) {}
  void OnNotifyRange(UINT, NMHDR*, LRESULT*) {}
  BOOL OnNotifyEx(UINT, NMHDR*, LRESULT*) { return FALSE; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(EveryMessage, CWnd)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MBUTTONDBLCLK()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_SYSKEYDOWN()
ON_WM_SYSKEYUP()
ON_WM_SYSCHAR()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_TIMER()
ON_WM_CONTEXTMENU()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_SETCURSOR()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_NCDESTROY()
ON_WM_CLOSE()
ON_WM_MOUSELEAVE()
ON_WM_CAPTURECHANGED()
ON_WM_SHOWWINDOW()
ON_WM_ACTIVATE()
ON_WM_ENABLE()
ON_COMMAND_EX(1, OnCommandEx)
ON_COMMAND_EX_RANGE(2, 3, OnCommandEx)
ON_CONTROL_RANGE(1, 4, 5, OnRange)
ON_UPDATE_COMMAND_UI_RANGE(4, 5, OnUpdateRange)
ON_NOTIFY_RANGE(1, 6, 7, OnNotifyRange)
ON_NOTIFY_EX(1, 8, OnNotifyEx)
END_MESSAGE_MAP()

class WindowMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is global and may still hold what an earlier test in the process wrote.
    g_log.clear();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(10, 10, 40, 40), &parent, ID_CHILD));
    // Delivers pending paints before the second clear, so erase lines from start-up stay out of a
    // test's log.
    driver.Pump();
    g_log.clear();
  }
  UiTestDriver driver;
  Parent parent;
  WindowMessagesChild child;
};

TEST_F(WindowMessages, CreationSizingAndRefusedCreation) {
  Parent other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP, 0, 0, 20, 10, nullptr, nullptr));
  other.MoveWindow(0, 0, 30, 15);
  other.MoveWindow(5, 5, 30, 15);  // moved only: no WM_SIZE
  EXPECT_EQ(g_log, (std::vector<std::string>{"create other", "size 20x10", "size 30x15"}));

  Parent refused;
  refused.refuseCreate = true;
  EXPECT_FALSE(refused.CreateEx(0, nullptr, "refused", WS_POPUP, 0, 0, 20, 10, nullptr, nullptr));
  EXPECT_EQ(refused.m_hWnd, nullptr);
}

TEST_F(WindowMessages, UnhandledWheelAndContextMenuTravelToTheParent) {
  child.SetFocus();
  // The child has no wheel handler, so the parent gets the message, in screen coordinates: parent
  // origin 100 plus child offset 10 plus 5 gives 115. MK_CONTROL is the 8.
  driver.Wheel(child, {5, 5}, -120, MK_CONTROL);
  // Default handling of the right click in the child raises the context menu, at 100 + 10 + 2 =
  // 112 and 100 + 10 + 3 = 113.
  driver.Click(child, {2, 3}, UiTestDriver::Button::Right);
  EXPECT_EQ(g_log, (std::vector<std::string>{"child focus", "wheel -120 8 115,115", "context 112,113 child"}));
}

TEST_F(WindowMessages, ChildNotificationsReachTheParentsMap) {
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CHILD, NOTE_CODE), reinterpret_cast<LPARAM>(child.m_hWnd));
  NMHDR header{child.m_hWnd, ID_CHILD, NOTE_CODE};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, ID_CHILD, reinterpret_cast<LPARAM>(&header)), 33);
  parent.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 17), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"child note", "notify 300", "vscroll 5 17 window"}));
}

TEST_F(WindowMessages, PreTranslateRunsParentwardsBeforeDispatch) {
  child.SetFocus();
  g_log.clear();
  // The parent is passed to the driver, but the child has the focus and receives the key, logged
  // as 65, the code of 'A'.
  driver.PressKey(parent, 'A');
  parent.consumeKeys = true;
  // This key is bound for the child as well, yet the parent's PreTranslateMessage takes it first,
  // so no second key line appears.
  driver.PressKey(parent, 'B');
  driver.Pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"child key 65"}));
  child.DestroyWindow();  // focus goes with it
  EXPECT_EQ(g_log.back(), "child lost focus");
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowMessages, EraseHandlerAndClientDcDrawOnThePixels) {
  parent.Invalidate();
  driver.Pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"erase"}));
  EXPECT_EQ(driver.Pixel(parent, 3, 3), RGB(0, 0, 255));
  {
    CClientDC dc(&parent);
    // (50, 50) lies outside the child, which ends at 40, so the pixel is the parent's own.
    dc.SetPixel(50, 50, RGB(0, 128, 0));
  }
  EXPECT_EQ(driver.Pixel(parent, 50, 50), RGB(0, 128, 0));
  EXPECT_EQ(g_log.size(), 1u);  // drawing outside the paint cycle invalidates nothing
}

TEST_F(WindowMessages, CloseDestroysAndSelfDeletingWindowsGo) {
  bool deleted = false;
  auto* wnd = new SelfDeleting(&deleted);
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr));
  // Copied now because wnd dangles once the pump has handled WM_CLOSE.
  const HWND h = wnd->m_hWnd;
  PostMessage(h, WM_CLOSE, 0, 0);
  driver.Pump();
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowMessages, DefaultsBehaveAsWithoutAHandler) {
  EveryMessage wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "every", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, nullptr, nullptr));
  driver.Click(wnd, {1, 1});
  driver.PressKey(wnd, 'X');
  EXPECT_TRUE(wnd.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(wnd.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_FALSE(wnd.SendMessage(WM_COMMAND, 1, 0));  // the _EX handler declined
  driver.Pump();
  EXPECT_EQ(driver.Pixel(wnd, 1, 1), RGB(255, 255, 255));  // painted by the default paint and erase
  wnd.SendMessage(WM_CLOSE);
  EXPECT_FALSE(IsWindow(wnd.m_hWnd));
}

}  // namespace
