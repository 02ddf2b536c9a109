// Mouse capture and leave tracking, and key translation with accelerators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Accelerators.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTestDriver.h"

namespace {

std::vector<std::string> g_log;

class InputWnd : public CWnd {
 public:
  HACCEL accelerators = nullptr;
  std::string name;
  void OnLButtonDown(UINT flags, CPoint p) {
    g_log.push_back(name + " down " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(flags));
    SetCapture();
  }
  void OnLButtonUp(UINT, CPoint p) {
    g_log.push_back(name + " up " + std::to_string(p.x) + "," + std::to_string(p.y));
    ReleaseCapture();
  }
  void OnLButtonDblClk(UINT, CPoint) { g_log.push_back(name + " dblclk"); }
  void OnMouseMove(UINT, CPoint p) { g_log.push_back(name + " move " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void OnCaptureChanged(CWnd*) { g_log.push_back(name + " capture changed"); }
  void OnMouseLeave() {
    g_log.push_back(name + " leave");
    GetCursorPos(&cursorAtLeave);
  }
  POINT cursorAtLeave{-1, -1};
  void OnKeyDown(UINT key, UINT, UINT flags) {
    g_log.push_back("keydown " + std::to_string(key) + " scan " + std::to_string(flags & 0xFF));
  }
  void OnChar(UINT ch, UINT, UINT) { g_log.push_back(std::string("char ") + static_cast<char>(ch)); }
  void OnSysKeyDown(UINT key, UINT, UINT flags) {
    g_log.push_back("syskeydown " + std::to_string(key) + ((flags & 0x2000) ? " alt" : ""));
  }
  void OnSysChar(UINT ch, UINT, UINT) { g_log.push_back(std::string("syschar ") + static_cast<char>(ch)); }
  LRESULT OnMouseHover(WPARAM, LPARAM lParam) {
    g_log.push_back(name + " hover " + std::to_string(static_cast<short>(LOWORD(lParam))) + "," +
                    std::to_string(static_cast<short>(HIWORD(lParam))));
    return 0;
  }
  void OnSave() { g_log.push_back("save"); }
  BOOL PreTranslateMessage(MSG* msg) override {
    return accelerators && TranslateAccelerator(m_hWnd, accelerators, msg);
  }
  DECLARE_MESSAGE_MAP()
};
constexpr UINT ID_SAVE = 200;
BEGIN_MESSAGE_MAP(InputWnd, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_MOUSELEAVE()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_SYSKEYDOWN()
ON_WM_SYSCHAR()
ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
ON_COMMAND(ID_SAVE, OnSave)
END_MESSAGE_MAP()

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    a.name = "a";
    b.name = "b";
    ASSERT_TRUE(a.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(b.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr));
    driver.Pump();
  }
  UiTestDriver driver;
  InputWnd a;
  InputWnd b;
};

TEST_F(Input, CaptureSendsMovesOutsideToTheCapturingWindow) {
  driver.MouseDown(a, {10, 20}, UiTestDriver::Button::Left, MK_SHIFT);
  EXPECT_EQ(GetCapture(), a.m_hWnd);
  EXPECT_TRUE(GetKeyState(VK_LBUTTON) & 0x8000);
  driver.MouseMove(b, {5, 5}, MK_LBUTTON);  // over b, reported in a's coordinates
  driver.MouseUp(b, {5, 5});
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(GetKeyState(VK_LBUTTON) & 0x8000);
  driver.MouseMove(b, {6, 6});
  EXPECT_EQ(g_log, (std::vector<std::string>{"a down 10,20 " + std::to_string(MK_LBUTTON | MK_SHIFT),
                                             "a move 205,5", "a up 205,5", "a capture changed", "b move 6,6"}));
}

TEST_F(Input, DoubleClicksNeedTheClassStyle) {
  driver.DoubleClick(a, {1, 1});
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a dblclk"), 1);
  g_log.clear();
  InputWnd plain;
  plain.name = "p";
  ASSERT_TRUE(plain.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  driver.DoubleClick(plain, {1, 1});
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "p down 1,1 1"), 2);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "p dblclk"), 0);
}

TEST_F(Input, LeaveTrackingPostsOneLeave) {
  driver.MouseMove(a, {3, 3});
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, a, 0};
  ASSERT_TRUE(TrackMouseEvent(&track));
  driver.MouseMove(a, {4, 4});
  driver.MouseMove(b, {1, 1});
  driver.MouseMove(b, {2, 2});
  driver.Pump();
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a leave"), 1);

  // Tracking a window the pointer is not over reports the leave at once.
  g_log.clear();
  TRACKMOUSEEVENT away{sizeof(TRACKMOUSEEVENT), TME_LEAVE, a, 0};
  TrackMouseEvent(&away);
  driver.Pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"a leave"}));

  g_log.clear();
  TRACKMOUSEEVENT onB{sizeof(TRACKMOUSEEVENT), TME_LEAVE, b, 0};
  TrackMouseEvent(&onB);
  driver.MouseLeave(b);
  driver.Pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"b leave"}));
}

// The toolkit holds its own leave back while a button is down, yet a
// pointer dragged out of every window of the program (over another
// program, say) has left the tracked window: it learns so at once, with
// the pointer already where it went, whether it kept the capture (which
// still gets the move) or let it go as a move drag does.
TEST_F(Input, APointerDraggedOutOfEveryWindowLeavesTheTrackedOne) {
  for (const bool keepCapture : {true, false}) {
    SCOPED_TRACE(keepCapture ? "captured" : "released");
    g_log.clear();
    a.cursorAtLeave = POINT{-1, -1};
    driver.MouseMove(a, {3, 3});
    driver.MouseDown(a, {4, 4});
    if (!keepCapture) ReleaseCapture();
    driver.Pump();
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, a, 0};
    ASSERT_TRUE(TrackMouseEvent(&track));
    driver.MouseMove(a, {150, 50}, MK_LBUTTON);  // between a and b
    driver.Pump();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a leave"), 1);
    EXPECT_EQ(a.cursorAtLeave.x, 150);
    EXPECT_EQ(a.cursorAtLeave.y, 50);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a move 150,50"), keepCapture ? 1 : 0);
    driver.MouseUp(a, {150, 50});
    driver.Pump();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a leave"), 1);
  }
}

TEST_F(Input, AltWithALetterIsASystemKeyWithASystemCharacter) {
  a.SetFocus();
  driver.KeyDown(a, VK_MENU);
  driver.PressKey(a, 'F');
  driver.KeyUp(a, VK_MENU);
  driver.Pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"syskeydown " + std::to_string(VK_MENU) + " alt",
                                             "syskeydown " + std::to_string('F') + " alt", "syschar f"}));
}

TEST_F(Input, HoverComesAfterTheHoverTimeOnlyWhileThePointerRests) {
  driver.MouseMove(a, {10, 10});
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER, a, 100};
  ASSERT_TRUE(TrackMouseEvent(&track));
  driver.Advance(60);
  driver.MouseMove(a, {30, 30});  // too far: the wait starts again
  driver.Advance(60);
  driver.Pump();
  EXPECT_TRUE(std::find(g_log.begin(), g_log.end(), "a hover 30,30") == g_log.end());
  driver.MouseMove(a, {31, 30});  // close enough to keep resting
  driver.Advance(50);
  driver.Pump();
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a hover 31,30"), 1);
  driver.Advance(500);
  driver.Pump();
  EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(), [](const std::string& s) { return s.find("hover") != std::string::npos; }), 1)
      << "one hover per request";

  // Leaving the window ends the wait.
  g_log.clear();
  ASSERT_TRUE(TrackMouseEvent(&track));
  driver.MouseMove(b, {1, 1});
  driver.Advance(500);
  driver.Pump();
  EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(), [](const std::string& s) { return s.find("hover") != std::string::npos; }), 0);
}

TEST_F(Input, KeysBecomeKeyAndCharMessagesUnlessAnAcceleratorTakesThem) {
  const ACCEL table[] = {{FVIRTKEY | FCONTROL, 'S', ID_SAVE}};
  a.accelerators = CreateAcceleratorTable(table, 1);
  a.SetFocus();
  driver.PressKey(a, 'S');
  driver.Pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"keydown 83 scan 31", "char s"}));

  g_log.clear();
  driver.KeyDown(a, VK_CONTROL);
  driver.PressKey(a, 'S');
  driver.KeyUp(a, VK_CONTROL);
  driver.Pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"keydown 17 scan 29", "save"}));
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);

  g_log.clear();
  driver.KeyDown(a, VK_SHIFT);
  driver.PressKey(a, 'S');  // Shift+S is not Ctrl+S
  driver.KeyUp(a, VK_SHIFT);
  driver.Pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"keydown 16 scan 42", "keydown 83 scan 31", "char S"}));
  DestroyAcceleratorTable(a.accelerators);
  a.accelerators = nullptr;
}

// Escape closes a dialog on its press; the toolkit then hands the release
// to the dialog's widget, whose window is already gone. The key must not
// stay held: the map view ignores every click while Escape is down.
TEST_F(Input, AKeyReleasedAfterItsWindowWasDestroyedIsNoLongerHeld) {
  InputWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 200, 100, 100, nullptr, nullptr));
  dialog.SetFocus();
  driver.KeyDown(dialog, VK_ESCAPE);
  ASSERT_TRUE(GetKeyState(VK_ESCAPE) & 0x8000);
  driver.KeyUpAfterItsWindowCloses(VK_ESCAPE, [&dialog] { dialog.DestroyWindow(); });
  EXPECT_FALSE(GetKeyState(VK_ESCAPE) & 0x8000);
}

// A dialog opened by a key (Ctrl+K) blocks the window the key's release
// goes to, and the toolkit drops that release: once another window is
// active the key is no longer held; a held modifier still is.
TEST_F(Input, KeysOtherThanModifiersAreReleasedWhenAnotherWindowBecomesActive) {
  SetActiveWindow(a);
  a.SetFocus();
  driver.KeyDown(a, VK_SHIFT);
  driver.KeyDown(a, 'K');
  ASSERT_TRUE(GetKeyState('K') & 0x8000);
  SetActiveWindow(b);
  EXPECT_FALSE(GetKeyState('K') & 0x8000);
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  driver.KeyUp(b, VK_SHIFT);
}

TEST_F(Input, TypedTextArrivesAsCharacters) {
  b.SetFocus();
  driver.TypeText(a, "aZ!");  // keys go where the focus is
  driver.Pump();
  std::vector<std::string> chars;
  for (const std::string& line : g_log) {
    if (line.rfind("char", 0) == 0) chars.push_back(line);
  }
  EXPECT_EQ(chars, (std::vector<std::string>{"char a", "char Z", "char !"}));
  EXPECT_EQ(GetFocus(), b.m_hWnd);
}

TEST_F(Input, StandardCursorsAndTheClassCursor) {
  const HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(GetStandardCursorId(cross), 32515u);
  EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
  // No loader, and an id no test has loaded: loaded cursors stay shared for the process.
  EXPECT_EQ(LoadCursor(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(77)), nullptr);
  SetCursor(cross);
  driver.MouseMove(a, {7, 7});  // the default class puts its arrow up
  EXPECT_EQ(GetStandardCursorId(GetCursor()), 32512u);
}

bool LoadTestCursor(UINT id, CursorImage* image) {
  image->width = image->height = 2;
  image->hotX = image->hotY = 1;
  // Id 2 claims a size its pixels do not fill.
  image->pixels.assign(id == 2 ? 3 : 4, 0xFF000000u);
  return id <= 2;
}

TEST_F(Input, ResourceCursorsComeThroughTheLoaderAndAreChecked) {
  const auto instance = reinterpret_cast<HINSTANCE>(1);
  SetCursorResourceLoader(&LoadTestCursor);
  const HCURSOR cursor = LoadCursor(instance, MAKEINTRESOURCE(1));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(LoadCursor(instance, MAKEINTRESOURCE(1)), cursor);  // shared
  CursorImage image;
  ASSERT_TRUE(GetCursorImage(cursor, &image));
  EXPECT_EQ(image.hotX, 1);
  EXPECT_EQ(GetStandardCursorId(cursor), 0u);
  EXPECT_EQ(LoadCursor(instance, MAKEINTRESOURCE(2)), nullptr);
  EXPECT_EQ(LoadCursor(instance, MAKEINTRESOURCE(3)), nullptr);
  SetCursorResourceLoader(nullptr);
}

}  // namespace
