// A window's placement: its show state and normal rectangle, read and given.
#include <gtest/gtest.h>

#include "platform/ui/CWnd.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"

namespace {

// Creates windows, reads or sets their placement records and checks the outcome against the
// rectangles and show state the windows themselves report. The fixture keeps a visible popup
// parent at the screen origin with one child in it, and takes both down by destroying the parent.
// The top-level test stands apart from the fixture and makes its own frames.
class WindowPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(child.CreateEx(0, nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(10, 20, 210, 120), &parent, 1));
  }
  void TearDown() override { parent.DestroyWindow(); }

  UiTestDriver driver;
  CWnd parent;
  CWnd child;
};

TEST_F(WindowPlacement, ReadsTheShowStateAndTheRectangleInTheParent) {
  WINDOWPLACEMENT placement{};
  ASSERT_TRUE(child.GetWindowPlacement(&placement));
  EXPECT_EQ(placement.length, sizeof(WINDOWPLACEMENT));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  // -1 marks a minimised or maximised position that has not been set.
  EXPECT_EQ(placement.ptMinPosition.x, -1);
  EXPECT_EQ(placement.ptMaxPosition.y, -1);
  EXPECT_EQ(CRect(placement.rcNormalPosition), CRect(10, 20, 210, 120));

  child.ShowWindow(SW_SHOWMAXIMIZED);
  ASSERT_TRUE(child.GetWindowPlacement(&placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_FALSE(::GetWindowPlacement(nullptr, &placement));
}

TEST_F(WindowPlacement, GivingOneMovesAndShowsTheWindowOrRefusesABadRecord) {
  WINDOWPLACEMENT placement{};
  // The length has to be filled in before the call: the same record with a length of 0 is refused
  // below.
  placement.length = sizeof placement;
  placement.showCmd = SW_HIDE;
  placement.rcNormalPosition = RECT{30, 40, 80, 60};
  ASSERT_TRUE(child.SetWindowPlacement(&placement));
  CRect rect;
  child.GetWindowRect(&rect);
  // GetWindowRect answers in screen coordinates, while the record holds a child's rectangle in
  // those of its parent's client area.
  parent.ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(30, 40, 80, 60));
  EXPECT_FALSE(child.IsWindowVisible());

  WINDOWPLACEMENT bad = placement;
  // A usable rectangle that differs from the current one, so a refused record that was applied
  // anyway would show as a move.
  bad.rcNormalPosition = RECT{0, 0, 5, 5};
  bad.length = 0;
  EXPECT_FALSE(child.SetWindowPlacement(&bad));
  bad.length = sizeof bad;
  // The length is right again, so the show command alone gets this record refused.
  bad.showCmd = 11;
  EXPECT_FALSE(child.SetWindowPlacement(&bad));
  child.GetWindowRect(&rect);
  parent.ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(30, 40, 80, 60)) << "a refused record moves nothing";
}

}  // namespace

TEST(TopLevelWindowPlacement, AMaximisedWindowCoversTheScreenAndRestoringBringsItsPlaceBack) {
  UiTestDriver driver;
  const CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const CRect normal(50, 40, 450, 340);
  // Made with the maximised style, as a main frame asks for it, or
  // maximised later: either way no window manager is needed.
  for (const DWORD style : {DWORD{WS_OVERLAPPEDWINDOW | WS_MAXIMIZE}, DWORD{WS_OVERLAPPEDWINDOW}}) {
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", style, normal.left, normal.top, normal.Width(),
                               normal.Height(), nullptr, nullptr));
    // In the first round the frame already has the maximised style, and showing it maximised must
    // not replace its normal rectangle with the screen's.
    frame.ShowWindow(SW_SHOWMAXIMIZED);
    CRect rect;
    frame.GetWindowRect(&rect);
    EXPECT_EQ(rect, screen) << style;
    WINDOWPLACEMENT placement{};
    ASSERT_TRUE(frame.GetWindowPlacement(&placement));
    EXPECT_EQ(CRect(placement.rcNormalPosition), normal) << "the place it keeps for restoring";

    frame.ShowWindow(SW_RESTORE);
    frame.GetWindowRect(&rect);
    EXPECT_EQ(rect, normal) << style;
    EXPECT_FALSE(frame.IsZoomed());
    frame.DestroyWindow();
  }
}
