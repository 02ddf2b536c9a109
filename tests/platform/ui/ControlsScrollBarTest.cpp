// Scroll bars: range, page and position clamping, the requests a bar sends, and the standard bars of windows.
#include "platform/ui/controls/CScrollBar.h"

#include "platform/ui/VirtualKeys.h"
#include "platform/ui/controls/ScrollBars.h"
#include "tests/platform/ui/ControlsFixture.h"

namespace {

// Drives a scroll bar control through its API and through simulated mouse and key input, then
// checks the state it stores and the notifications that reach the parent. Tests that use the
// shared bar call Make first, because the member has no window until then. Input goes in through
// the fixture's driver, and what the bar sends piles up in parent.notes in order of arrival. The
// last test leaves the control aside and works on the built-in bars of a plain window through the
// global functions.
class ScrollBarsTest : public ControlsTest {
 protected:
  CScrollBar& Make(DWORD style) {
    EXPECT_TRUE(bar.Create(WS_VISIBLE | style, CRect(0, 0, 200, 16), &parent, 90));
    return bar;
  }
  CScrollBar bar;
};

TEST_F(ScrollBarsTest, InfoClampsPageAndPosition) {
  Make(SBS_HORZ);
  struct Case {
    UINT mask;
    int min, max;
    UINT page;
    int pos;
    UINT expectedPage;
    int expectedPos;
  };
  // The rows share one bar, so each starts from what the one before left, and fields outside the
  // mask are ignored. In the second row the range 0 to 100 and page 10 still hold, so 95 becomes
  // 100 - 10 + 1 = 91. Page 500 is cut to the 101 units of the range, which leaves 0 as the sole
  // position.
  const Case cases[] = {
      {SIF_ALL, 0, 100, 10, 50, 10, 50},
      {SIF_POS, 0, 0, 0, 95, 10, 91},        // at most max - page + 1
      {SIF_POS, 0, 0, 0, -5, 10, 0},
      {SIF_PAGE, 0, 0, 500, 0, 101, 0},      // the page never passes the range
      {SIF_ALL, 10, 20, 0, 30, 0, 20},       // no page: up to max
      {SIF_RANGE, 50, 40, 0, 0, 0, 50},      // a reversed range collapses
  };
  for (const Case& c : cases) {
    SCROLLINFO info{sizeof(SCROLLINFO), c.mask, c.min, c.max, c.page, c.pos, 0};
    bar.SetScrollInfo(&info);
    SCROLLINFO out{};
    ASSERT_TRUE(bar.GetScrollInfo(&out, SIF_ALL));
    EXPECT_EQ(out.nPage, c.expectedPage) << c.mask << " " << c.pos;
    EXPECT_EQ(out.nPos, c.expectedPos) << c.mask << " " << c.pos;
  }
  bar.SetScrollRange(0, 30);
  EXPECT_EQ(bar.SetScrollPos(12), 30);  // the previous position, clamped into the new range
  // Asking for 99 stores 30, the end of the range, while the call returns the 12 set before.
  EXPECT_EQ(bar.SetScrollPos(99), 12);
  EXPECT_EQ(bar.GetScrollPos(), 30);
  int low = -1;
  int high = -1;
  bar.GetScrollRange(&low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 30);
  SCROLLINFO paged{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 11, 0, 0};
  bar.SetScrollInfo(&paged);
  // The limit is the highest reachable position: 30 - 11 + 1 = 20.
  EXPECT_EQ(bar.GetScrollLimit(), 20);
}

TEST_F(ScrollBarsTest, MouseAndKeysSendRequestsButDoNotMove) {
  Make(SBS_HORZ);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 20, 0, 0};
  bar.SetScrollInfo(&info);
  driver.Click(bar, POINT{3, 8});    // left arrow
  driver.Click(bar, POINT{196, 8});  // right arrow
  // The position is still 0 after the two arrow clicks, so the thumb sits at the left end. With a
  // page of 20 out of 101 units it fills about a fifth of the track, and x 150 lies well beyond
  // it.
  driver.Click(bar, POINT{150, 8});  // page right of the thumb
  // An ASSERT, because the loop below indexes six notes.
  ASSERT_EQ(parent.notes.size(), 6u);
  const UINT expected[] = {SB_LINELEFT, SB_ENDSCROLL, SB_LINERIGHT, SB_ENDSCROLL, SB_PAGERIGHT, SB_ENDSCROLL};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(parent.notes[i].message, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(parent.notes[i].code, expected[i]);
    EXPECT_EQ(parent.notes[i].from, bar.m_hWnd);
  }
  EXPECT_EQ(bar.GetScrollPos(), 0);  // the owner moves the bar

  parent.notes.clear();
  bar.SetFocus();
  Press(bar, VK_END);
  ASSERT_EQ(parent.notes.size(), 2u);
  EXPECT_EQ(parent.notes[0].code, static_cast<UINT>(SB_BOTTOM));
}

TEST_F(ScrollBarsTest, DraggingTheThumbTracksThenSetsThePosition) {
  Make(SBS_VERT);
  bar.MoveWindow(0, 0, 16, 216);
  // A page of 0 gives the thumb its fixed square size instead of one in proportion to the page.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
  bar.SetScrollInfo(&info);
  // Arrows of 16, a square thumb of 16 at the top of a 184-pixel track.
  driver.MouseDown(bar, POINT{8, 20});
  driver.MouseMove(bar, POINT{8, 20 + 84}, MK_LBUTTON);  // half the travel of 168
  SCROLLINFO track{};
  // The track position is read before the button is released, while the drag is still going on.
  bar.GetScrollInfo(&track, SIF_TRACKPOS);
  EXPECT_EQ(track.nTrackPos, 50);
  driver.MouseUp(bar, POINT{8, 20 + 84});
  ASSERT_EQ(parent.notes.size(), 3u);
  EXPECT_EQ(parent.notes[0].message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(parent.notes[0].code, static_cast<UINT>(SB_THUMBTRACK));
  EXPECT_EQ(parent.notes[0].pos, 50);
  EXPECT_EQ(parent.notes[1].code, static_cast<UINT>(SB_THUMBPOSITION));
  EXPECT_EQ(parent.notes[1].pos, 50);
  EXPECT_EQ(parent.notes[2].code, static_cast<UINT>(SB_ENDSCROLL));
}

TEST_F(ScrollBarsTest, DisabledArrowsSendNothing) {
  Make(SBS_HORZ);
  bar.SetScrollRange(0, 10);
  EXPECT_TRUE(bar.EnableScrollBar(ESB_DISABLE_BOTH));
  // The second call changes nothing, and the result reports whether the state changed.
  EXPECT_FALSE(bar.EnableScrollBar(ESB_DISABLE_BOTH));
  driver.Click(bar, POINT{3, 8});
  EXPECT_TRUE(parent.notes.empty());
}

TEST_F(ScrollBarsTest, WindowBarsComeAndGoWithTheirRange) {
  CWnd view;
  ASSERT_TRUE(view.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 100, parent, nullptr));
  int low = -1;
  int high = -1;
  GetScrollRange(view, SB_VERT, &low, &high);
  EXPECT_EQ(high, 100);  // a standard bar starts at 0 to 100
  // The range 0 to 50 has 51 units, so a page of 80 shows all of it at once.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 50, 80, 0, 0};
  SetScrollInfo(view, SB_VERT, &info, TRUE);
  EXPECT_FALSE(view.GetStyle() & WS_VSCROLL);  // nothing to scroll: hidden
  info.nPage = 20;
  SetScrollInfo(view, SB_VERT, &info, TRUE);
  EXPECT_TRUE(view.GetStyle() & WS_VSCROLL);
  EXPECT_EQ(SetScrollPos(view, SB_VERT, 40, TRUE), 0);
  // With a page of 20 the highest position is 50 - 20 + 1 = 31, so the 40 asked for is cut to
  // that.
  EXPECT_EQ(GetScrollPos(view, SB_VERT), 31);
  info = SCROLLINFO{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 10, 80, 0, 0};
  SetScrollInfo(view, SB_VERT, &info, TRUE);
  EXPECT_TRUE(view.GetStyle() & WS_VSCROLL);  // kept, but disabled
  ShowScrollBar(view, SB_BOTH, TRUE);
  EXPECT_TRUE(view.GetStyle() & WS_HSCROLL);
  ShowScrollBar(view, SB_HORZ, FALSE);
  EXPECT_FALSE(view.GetStyle() & WS_HSCROLL);
  view.DestroyWindow();
  EXPECT_FALSE(GetScrollInfo(view.m_hWnd, SB_VERT, &info));
}

}  // namespace
