// The up-down control: steps asked of the parent, range limits, the buddy
// window and acceleration while a button is held.
#include <gtest/gtest.h>

#include "platform/ui/UiTestDriver.h"
#include "platform/ui/commctrl/CSpinButtonCtrl.h"
#include "tests/platform/ui/CommonControlsParent.h"

namespace {

// A bar that scrolls a strip by each request's delta, written the way the
// system's windows are: with a message map.
class StripBar : public CWnd {
 public:
  std::vector<int> deltas;
  void OnDeltaPos(NMHDR* header, LRESULT* result) {
    // The cast holds because the message map sends only UDN_DELTAPOS here, and only from the
    // control with id 102. A result of 0 lets the step go ahead.
    deltas.push_back(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(StripBar, CWnd)
ON_NOTIFY(UDN_DELTAPOS, 102, OnDeltaPos)
END_MESSAGE_MAP()

class UpDown : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateTop());
    parent.onNotify = [this](NMHDR* header) -> LRESULT {
      if (header->code != UDN_DELTAPOS) return 0;
      const auto* info = reinterpret_cast<NMUPDOWN*>(header);
      // iPos is the position before the step, and iDelta the change asked for.
      deltas.push_back({info->iPos, info->iDelta});
      // A nonzero answer cancels the step.
      return veto ? 1 : 0;
    };
  }
  // The strip scroller of a page-tab bar: horizontal, 0..3, at 0.
  void MakeHorizontal(DWORD extra = 0) {
    // At 30 pixels wide the two arrows meet in the middle, so x 5 hits the left one and x 25 the
    // right one.
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_HORZ | extra, CRect(0, 0, 30, 16), &parent, 102));
    // An upper end above the lower makes the right arrow add; the default range runs the other
    // way.
    spin.SetRange(0, 3);
    spin.SetPos(0);
  }

  UiTestDriver driver;
  RecordingParent parent;
  CSpinButtonCtrl spin;
  std::vector<std::pair<int, int>> deltas;  // position and delta of each request
  bool veto = false;
  const POINT right{25, 8};
  const POINT left{5, 8};
};

TEST_F(UpDown, RightArrowAsksThenMovesAndReports) {
  MakeHorizontal();
  driver.Click(spin, right);
  EXPECT_EQ(spin.GetPos32(), 1);
  ASSERT_EQ(deltas.size(), 1u);
  EXPECT_EQ(deltas[0], std::make_pair(0, 1));
  // The step itself sends SB_THUMBPOSITION with the new position, and the release sends
  // SB_ENDSCROLL.
  const std::vector<ScrollRecord> expected{{WM_HSCROLL, SB_THUMBPOSITION, 1, spin.m_hWnd},
                                           {WM_HSCROLL, SB_ENDSCROLL, 1, spin.m_hWnd}};
  EXPECT_EQ(parent.scrolls, expected);
  driver.Click(spin, left);
  EXPECT_EQ(spin.GetPos32(), 0);
  EXPECT_EQ(deltas.back(), std::make_pair(1, -1));
}

TEST_F(UpDown, LimitsStillAskButHoldThePosition) {
  MakeHorizontal();
  // The tab strip scrolls by each request's delta, also at the ends.
  driver.Click(spin, left);
  EXPECT_EQ(spin.GetPos32(), 0);
  ASSERT_EQ(deltas.size(), 1u);
  // The request carries the full step of -1 although the position is held at 0.
  EXPECT_EQ(deltas[0], std::make_pair(0, -1));
  spin.SetPos(3);
  driver.Click(spin, right);
  EXPECT_EQ(spin.GetPos32(), 3);
  EXPECT_EQ(deltas.back(), std::make_pair(3, 1));
}

TEST_F(UpDown, ParentCanRefuseAStep) {
  MakeHorizontal();
  veto = true;
  driver.Click(spin, right);
  EXPECT_EQ(spin.GetPos32(), 0);
  EXPECT_EQ(deltas.size(), 1u);
}

TEST_F(UpDown, WrapGoesRoundTheRange) {
  MakeHorizontal(UDS_WRAP);
  driver.Click(spin, left);
  EXPECT_EQ(spin.GetPos32(), 3);
  driver.Click(spin, right);
  EXPECT_EQ(spin.GetPos32(), 0);
}

TEST_F(UpDown, DefaultRangeRunsDownwards) {
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 16, 30), &parent, 5));
  int lower = 0;
  int upper = 0;
  spin.GetRange(lower, upper);
  EXPECT_EQ(lower, 100);
  EXPECT_EQ(upper, 0);
  spin.SetPos(50);
  driver.Click(spin, {8, 5});  // the up arrow goes toward the upper end, 0
  EXPECT_EQ(spin.GetPos32(), 49);
  ASSERT_FALSE(parent.scrolls.empty());
  // Without UDS_HORZ the control is vertical and sends WM_VSCROLL.
  EXPECT_EQ(parent.scrolls.front().message, static_cast<UINT>(WM_VSCROLL));
}

TEST_F(UpDown, HeldButtonRepeatsFasterWithTime) {
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 16, 30), &parent, 5));
  spin.SetRange32(0, 1000);
  driver.MouseDown(spin, {8, 5});
  driver.Advance(3000);
  driver.MouseUp(spin, {8, 5});
  ASSERT_GT(deltas.size(), 10u);
  EXPECT_EQ(deltas.front().second, 1);
  EXPECT_EQ(deltas.back().second, 5);  // past two seconds, steps of five
  // Taken after the release, so any repeat still running would show up in the next second.
  const int moved = spin.GetPos32();
  driver.Advance(1000);
  EXPECT_EQ(spin.GetPos32(), moved);  // released: no more steps
}

TEST_F(UpDown, BuddyShowsAndGivesThePosition) {
  CWnd buddy;
  // The buddy must exist first, since UDS_AUTOBUDDY takes the window that comes just before the
  // control among its siblings.
  ASSERT_TRUE(buddy.Create(nullptr, "", WS_VISIBLE, CRect(10, 10, 110, 30), &parent, 380));
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT,
                          CRect(0, 0, 16, 10), &parent, 381));
  EXPECT_EQ(spin.GetBuddy(), &buddy);
  CRect buddyRect;
  CRect spinRect;
  buddy.GetWindowRect(&buddyRect);
  spin.GetWindowRect(&spinRect);
  // The buddy was 100 wide and the control is 16.
  EXPECT_EQ(buddyRect.Width(), 84);  // gave up the control's width
  EXPECT_EQ(spinRect.left, buddyRect.right);
  // The height is the buddy's 20, not the 10 passed to Create.
  EXPECT_EQ(spinRect.Height(), 20);

  spin.SetRange32(-5000, 5000);
  spin.SetPos32(1234);
  CString text;
  buddy.GetWindowText(text);
  EXPECT_STREQ(text, "1,234");
  // Beyond the range, so the position and its text stop at -5000.
  spin.SetPos32(-1234567);
  buddy.GetWindowText(text);
  EXPECT_STREQ(text, "-5,000");

  // Text set in the buddy becomes the position when it is next read.
  buddy.SetWindowText("42");
  EXPECT_EQ(spin.GetPos(), 42);
  buddy.SetWindowText("4x2");
  // Text that is no number raises an error flag in the high word, while GetPos32 returns the last
  // good position, 42, and reports the error apart.
  EXPECT_NE(HIWORD(static_cast<DWORD>(spin.GetPos())), 0);
  BOOL error = FALSE;
  EXPECT_EQ(spin.GetPos32(&error), 42);
  EXPECT_TRUE(error);
}

TEST_F(UpDown, MessageMapOfTheParentGetsTheRequest) {
  StripBar bar;
  ASSERT_TRUE(bar.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 20, nullptr, nullptr));
  CSpinButtonCtrl strip;
  ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE | UDS_HORZ, CRect(0, 0, 30, 20), &bar, 102));
  strip.SetRange(0, 3);
  driver.Click(strip, right);
  driver.Click(strip, left);
  EXPECT_EQ(bar.deltas, (std::vector<int>{1, -1}));
}

TEST_F(UpDown, AccelerationAndBaseSettings) {
  MakeHorizontal();
  // Each pair is seconds held and step size: 2 from the start, 7 after one second.
  const UDACCEL accels[] = {{0, 2}, {1, 7}};
  EXPECT_TRUE(spin.SetAccel(2, accels));
  UDACCEL read[4] = {};
  EXPECT_EQ(spin.GetAccel(4, read), 2u);
  EXPECT_EQ(read[1].nInc, 7u);
  EXPECT_FALSE(spin.SetAccel(0, accels));
  // SetBase returns the base it replaces, 10 at first. Only 10 and 16 are valid, so 8 gives 0 and
  // leaves 16 in force.
  EXPECT_EQ(spin.SetBase(16), 10);
  EXPECT_EQ(spin.SetBase(8), 0);  // refused
  EXPECT_EQ(spin.GetBase(), 16u);
}

}  // namespace
