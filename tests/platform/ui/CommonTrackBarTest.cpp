// The track bar: range and position, and the scroll messages that mouse
// and keys send to its parent.
#include <gtest/gtest.h>

#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/commctrl/CSliderCtrl.h"
#include "tests/platform/ui/CommonControlsParent.h"

namespace {

// A dialog-like window that follows its quality slider, as the system's do.
class QualityWindow : public CWnd {
 public:
  // Starts at -1, a value the test's range of 1 to 100 can't give, so a handler that never runs
  // can't look like a reading.
  int quality = -1;
  // Ignores the position carried by the message and asks the slider, because key scrolls carry 0
  // there. The cast is unchecked and holds only while each child that scrolls this window is a
  // CSliderCtrl.
  void OnHScroll(UINT, UINT, CWnd* slider) { quality = static_cast<CSliderCtrl*>(slider)->GetPos(); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(QualityWindow, CWnd)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

class TrackBar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateTop());
    // 216 wide: the channel runs from 8 to 208, two pixels per position.
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, CRect(10, 10, 226, 40), &parent, 1110));
  }
  ScrollRecord Hscroll(UINT code, UINT pos) const { return {WM_HSCROLL, code, pos, slider.m_hWnd}; }

  // Members go in reverse order, so the slider is destroyed before its parent and the driver
  // outlasts both.
  UiTestDriver driver;
  RecordingParent parent;
  CSliderCtrl slider;
};

TEST_F(TrackBar, RangeClampsThePosition) {
  EXPECT_EQ(slider.GetRangeMin(), 0);
  EXPECT_EQ(slider.GetRangeMax(), 100);
  // The position starts at 0, so raising the minimum to 1 has to pull it along.
  slider.SetRange(1, 100, TRUE);
  EXPECT_EQ(slider.GetPos(), 1);
  slider.SetPos(150);
  EXPECT_EQ(slider.GetPos(), 100);
  slider.SetRange(-70000, 70000);  // beyond 16 bits, set end by end
  EXPECT_EQ(slider.GetRangeMin(), -70000);
  EXPECT_EQ(slider.GetRangeMax(), 70000);
  slider.SetPos(-80000);
  EXPECT_EQ(slider.GetPos(), -70000);
  EXPECT_TRUE(parent.scrolls.empty());  // setting by message tells nobody
}

TEST_F(TrackBar, KeysMoveAndReport) {
  slider.SetPos(50);
  slider.SetFocus();
  struct Case {
    UINT key;
    int pos;
    UINT code;
  };
  // The rows form a chain, each starting where the last one ended: 50, 51, 50, 70, 50, 100, 0.
  // Reordering them changes the expected positions. A page is 20 here.
  const Case cases[] = {
      {VK_RIGHT, 51, TB_LINEDOWN}, {VK_LEFT, 50, TB_LINEUP},    {VK_NEXT, 70, TB_PAGEDOWN},
      {VK_PRIOR, 50, TB_PAGEUP},   {VK_END, 100, TB_BOTTOM},    {VK_HOME, 0, TB_TOP},
  };
  for (const Case& c : cases) {
    parent.scrolls.clear();
    driver.PressKey(slider, c.key);
    EXPECT_EQ(slider.GetPos(), c.pos) << c.key;
    ASSERT_EQ(parent.scrolls.size(), 2u) << c.key;
    EXPECT_EQ(parent.scrolls[0], Hscroll(c.code, 0)) << c.key;
    EXPECT_EQ(parent.scrolls[1], Hscroll(TB_ENDTRACK, 0)) << c.key;
  }
}

TEST_F(TrackBar, DraggingTheThumbTracksThenSettles) {
  slider.SetPos(10);
  RECT thumb;
  slider.GetThumbRect(&thumb);
  // At two pixels per position, moving 20 pixels from the grab point adds 10 to the starting 10,
  // and 60 pixels adds 30, which gives the 20 and 40 expected below.
  const POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  driver.MouseDown(slider, grab);
  driver.MouseMove(slider, {grab.x + 20, grab.y}, MK_LBUTTON);
  driver.MouseMove(slider, {grab.x + 60, grab.y}, MK_LBUTTON);
  driver.MouseUp(slider, {grab.x + 60, grab.y});
  EXPECT_EQ(slider.GetPos(), 40);
  const std::vector<ScrollRecord> expected{Hscroll(TB_THUMBTRACK, 20), Hscroll(TB_THUMBTRACK, 40),
                                           Hscroll(TB_THUMBPOSITION, 40), Hscroll(TB_ENDTRACK, 0)};
  EXPECT_EQ(parent.scrolls, expected);
  EXPECT_EQ(CWnd::GetFocus(), &slider);
}

TEST_F(TrackBar, ClickBesideTheThumbPages) {
  slider.SetPageSize(25);
  // x 200 lies near position 96, (200 - 8) / 2, yet the thumb moves only one page, from 0 to 25.
  // The second click makes it 50, and x 9, left of the thumb, takes it back to 25.
  driver.Click(slider, {200, 15});
  EXPECT_EQ(slider.GetPos(), 25);
  driver.Click(slider, {200, 15});
  driver.Click(slider, {9, 15});
  EXPECT_EQ(slider.GetPos(), 25);
  const std::vector<ScrollRecord> expected{Hscroll(TB_PAGEDOWN, 0), Hscroll(TB_ENDTRACK, 0), Hscroll(TB_PAGEDOWN, 0),
                                           Hscroll(TB_ENDTRACK, 0), Hscroll(TB_PAGEUP, 0),  Hscroll(TB_ENDTRACK, 0)};
  EXPECT_EQ(parent.scrolls, expected);
}

TEST_F(TrackBar, VerticalBarSendsVerticalScrolls) {
  CSliderCtrl vertical;
  ASSERT_TRUE(vertical.Create(WS_CHILD | WS_VISIBLE | TBS_VERT, CRect(250, 10, 280, 120), &parent, 7));
  vertical.SetFocus();
  driver.PressKey(vertical, VK_DOWN);
  ASSERT_FALSE(parent.scrolls.empty());
  // The parentheses keep the macro from splitting the braced record at its commas.
  EXPECT_EQ(parent.scrolls[0], (ScrollRecord{WM_VSCROLL, TB_LINEDOWN, 0, vertical.m_hWnd}));
}

TEST_F(TrackBar, ScrollHandlerOfTheParentReadsThePosition) {
  QualityWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 240, 60, nullptr, nullptr));
  CSliderCtrl quality;
  ASSERT_TRUE(quality.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 216, 30), &window, 1110));
  quality.SetRange(1, 100);
  quality.SetPos(75);
  quality.SetFocus();
  driver.PressKey(quality, VK_RIGHT);
  // 76 rather than 75 shows that the slider moves before it tells its parent.
  EXPECT_EQ(window.quality, 76);
}

TEST_F(TrackBar, TicksCountBothEnds) {
  slider.SetRange(0, 10);
  slider.SetTicFreq(5);
  EXPECT_EQ(slider.GetNumTics(), 3u);  // 5, plus 0 and 10
  EXPECT_TRUE(slider.SetTic(7));
  EXPECT_FALSE(slider.SetTic(10));  // the ends have theirs already
  EXPECT_EQ(slider.GetNumTics(), 4u);
  EXPECT_EQ(slider.GetTic(0), 7);  // only the ones set by hand are listed
  EXPECT_EQ(slider.GetTic(1), -1);
}

}  // namespace
