// Scrolling the map view: the bars' ranges, moves by code, by position and
// by the wheel, what brings a point into sight, and the in-place editor
// following every scroll.
#include <gtest/gtest.h>

#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemParameters.h"
#include "platform/ui/controls/CScrollBar.h"
#include "tests/view/MapViewFixture.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// A 1000 x 1000 page (400 x 400 pixels at 100 %) centred in an 800 x 600
// client area: page offsets 200 and 100, so the empty page's ranges are
// 0..800 and 0..600.
class ScrollingTest : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    // The wrapper passes on a fatal failure inside OpenMapView; without it SetUp would go on with
    // a view that may be null.
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    SetClientSize(m_view, 800, 600);
    CDrawing* drawing = m_document->GetDrawing();
    drawing->PageWidth = 1000.0;
    drawing->PageHeight = 1000.0;
    m_context = m_view->GetPageContext();
    m_context->SetDrawing(drawing);
    m_context->SetCurrentPage(drawing->GetPage(0));
    m_context->SetZoom(1.0);
    m_context->UpdateScale();
    m_context->SetPageOrigin(200.0, 100.0);
    m_view->m_pRootGroup = static_cast<CGroupObject*>(drawing->GetPage(0)->GetRootGroup());
    ASSERT_NE(m_view->m_pRootGroup, nullptr);
    // Empty bounds leave the page alone to set the ranges; the reset after it works them out, so
    // it has to come last.
    SetContent(0, 0, 0, 0);
    m_view->ResetScrollExtent(1, 800, 600);
  }

  // The wheel setting lies outside the test and its reader keeps a copy, so both are put back to 3
  // lines.
  void TearDown() override {
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
    GetWheelScrollLines(true);
    // The shape is a member of this fixture and not the drawing's, so the view must let go of it
    // before the document is taken down.
    if (m_view != nullptr) m_view->m_pEditedShape = nullptr;
    MapViewFixture::TearDown();
  }

  // The root group's bounds in page units.
  void SetContent(double left, double top, double right, double bottom) {
    m_view->m_pRootGroup->SetBoundsCorners(CDoublePoint(left, top), CDoublePoint(right, bottom));
  }

  CScrollBar* Bar(int bar) { return m_view->GetFrameScrollBar(bar); }

  SCROLLINFO Info(int bar) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_TRUE(Bar(bar)->GetScrollInfo(&info, SIF_ALL));
    return info;
  }

  // Writes to the bar alone and not through the view, so the scroll offset does not follow;
  // UpdateScrollBars can thus be given a state to start from.
  void SetBar(int bar, int minimum, int maximum, int page, int position) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, minimum, maximum, static_cast<UINT>(page), position, 0};
    Bar(bar)->SetScrollInfo(&info, FALSE);
  }

  // The scroll offset is always the negated bar positions.
  void ExpectOffsetsMirrorBars() {
    EXPECT_EQ(m_context->GetWindowOrigin().x, -Bar(SB_HORZ)->GetScrollPos());
    EXPECT_EQ(m_context->GetWindowOrigin().y, -Bar(SB_VERT)->GetScrollPos());
  }

  // The reader keeps the setting it last read; passing true makes it read again, or the wheel
  // would go on with the old count.
  void SetWheelLines(UINT lines) {
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, lines, nullptr, 0);
    GetWheelScrollLines(true);
  }

  // An editor window over a pretend topic at (100, 100)-(300, 140).
  void StartEditing() {
    // Tests call this again and again to put the editor back at the same place, so an existing
    // window is kept.
    if (!::IsWindow(m_view->m_pTextEditor->GetSafeHwnd())) {
      ASSERT_TRUE(m_view->m_pTextEditor->Create(WS_CHILD | ES_MULTILINE, CRect(0, 0, 10, 10), m_view, 1172));
    }
    m_view->m_pTextEditor->MoveWindow(100, 100, 200, 40, FALSE);
    m_view->m_pTextEditor->ShowWindow(SW_SHOW);
    m_view->m_pTextEditor->m_nBlockTop = 100;
    m_view->m_pTextEditor->m_nBlockBottom = 140;
    m_view->m_pTextEditor->m_wState = 0;
    m_view->m_pEditedShape = &m_shape;
  }

  CRect EditorRect() {
    CRect rect;
    m_view->m_pTextEditor->GetWindowRect(&rect);
    m_view->ScreenToClient(&rect);
    return rect;
  }

  CPageContext* m_context = nullptr;
  CShapeObject m_shape;
};

// Page units times 0.4 plus the page offset give the pixels: an object reaching -1000 on the left
// ends at -400 + 200 = -200, one reaching 3000 on the right at 1200 + 200 = 1400. The page keeps
// its margins, so the range still takes in 0 to 800 when objects lie on one side.
TEST_F(ScrollingTest, RangesCoverThePageItsMarginsEveryObjectAndThePosition) {
  struct Case {
    const char* what;
    double left, top, right, bottom;
    // Bars before the update: minimum, maximum, page, position.
    int hBefore[4];
    int vBefore[4];
    int hRange[2];
    int vRange[2];
  };
  // In the fourth case the old position 1200 needs a page of 800, so the maximum becomes 1200 +
  // 800 - 1 = 1999; upwards the position -300 itself is the minimum.
  const Case cases[] = {
      {"empty page", 0, 0, 0, 0, {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 800}, {0, 600}},
      {"object left and above", -1000, -500, 0, 0, {0, 1, 1, 0}, {0, 1, 1, 0}, {-200, 800}, {-100, 600}},
      {"object right and below", 0, 0, 3000, 2000, {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 1400}, {0, 900}},
      // A position the content does not reach keeps its page in the range.
      {"position beyond the content", 0, 0, 0, 0, {0, 2000, 800, 1200}, {-500, 600, 600, -300}, {0, 1999}, {-300, 600}},
      // Far objects keep the range within what a 32-bit bar holds.
      {"object absurdly far", 0, 0, 1e300, 0, {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 1000000000}, {0, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetContent(c.left, c.top, c.right, c.bottom);
    SetBar(SB_HORZ, c.hBefore[0], c.hBefore[1], c.hBefore[2], c.hBefore[3]);
    SetBar(SB_VERT, c.vBefore[0], c.vBefore[1], c.vBefore[2], c.vBefore[3]);
    m_view->UpdateScrollBars();
    const SCROLLINFO h = Info(SB_HORZ);
    const SCROLLINFO v = Info(SB_VERT);
    EXPECT_EQ(h.nMin, c.hRange[0]);
    EXPECT_EQ(h.nMax, c.hRange[1]);
    EXPECT_EQ(v.nMin, c.vRange[0]);
    EXPECT_EQ(v.nMax, c.vRange[1]);
    EXPECT_EQ(h.nPage, 800u);
    EXPECT_EQ(v.nPage, 600u);
    EXPECT_EQ(h.nPos, c.hBefore[3]) << "the update never moves";
    EXPECT_EQ(v.nPos, c.vBefore[3]);
    EXPECT_EQ(m_view->m_sizeTotal, CSize(c.hRange[1] - c.hRange[0], c.vRange[1] - c.vRange[0]));
    // A page step is nine tenths of the client area and a line step one tenth.
    EXPECT_EQ(m_view->m_sizePage, CSize(720, 540));
    EXPECT_EQ(m_view->m_sizeLine, CSize(80, 60));
  }
}

TEST_F(ScrollingTest, ResetPutsBothBarsAndOffsetsAtZero) {
  SetContent(-1000, -500, 0, 0);
  m_view->UpdateScrollBars();
  // ScrollTo is not held to the range: downwards 600 - 600 + 1 = 1 would be the last position, yet
  // the view goes to 250.
  m_view->ScrollTo(-150, 250, nullptr);
  ASSERT_EQ(m_context->GetWindowOrigin(), CDoublePoint(150, -250)) << "left of the page the offset is positive";
  EXPECT_EQ(m_view->m_ptLastOrigin, CDoublePoint(150, -250));
  m_view->ResetScrollExtent(1, 800, 600);
  EXPECT_EQ(Info(SB_HORZ).nPos, 0);
  EXPECT_EQ(Info(SB_VERT).nPos, 0);
  EXPECT_EQ(Info(SB_HORZ).nMin, -200) << "the content still sets the range";
  EXPECT_EQ(m_context->GetWindowOrigin(), CDoublePoint(0, 0));
  EXPECT_EQ(m_view->m_ptLastOrigin, CDoublePoint(0, 0));
  // The steps come from the client area less a pixel on each side.
  EXPECT_EQ(m_view->m_sizeLine, CSize(79, 59));
  EXPECT_EQ(m_view->m_sizePage, CSize(718, 538));
}

TEST_F(ScrollingTest, LineDownAtTheEndWidensWhileTheGrowFlagIsSet) {
  // Range 0..800 with an 800-pixel page: the end is position 1.
  m_view->ScrollTo(1, 0, nullptr);
  ASSERT_EQ(Info(SB_HORZ).nPos, 1);
  // The low byte is the horizontal code and the high byte the vertical one; 0xFF stands for no
  // move in that direction.
  const UINT lineDown = MAKEWORD(SB_LINEDOWN, 0xFF);

  m_view->m_bGrowScrollRange = 0;
  EXPECT_EQ(m_view->ScrollByCode(lineDown, 0), 0);
  EXPECT_EQ(Info(SB_HORZ).nPos, 1);
  EXPECT_EQ(Info(SB_HORZ).nMax, 800);

  m_view->m_bGrowScrollRange = 1;
  // Each line of 79 moves the position and the maximum together: 80 and 879, then 159 and 958.
  for (int step = 1; step <= 2; ++step) {
    EXPECT_EQ(m_view->ScrollByCode(lineDown, 0), 1);
    EXPECT_EQ(Info(SB_HORZ).nPos, 1 + 79 * step);
    EXPECT_EQ(Info(SB_HORZ).nMax, 800 + 79 * step);
    EXPECT_EQ(m_view->m_sizeTotal.cx, 800 + 79 * step);
    ExpectOffsetsMirrorBars();
  }
  // The next update keeps the range wide enough for where the view is.
  m_view->UpdateScrollBars();
  EXPECT_EQ(Info(SB_HORZ).nMax, 159 + 799);
  EXPECT_EQ(Info(SB_HORZ).nPos, 159);
}

TEST_F(ScrollingTest, LineAndPageMovesStopAtTheEndBeforePassingIt) {
  SetContent(0, 0, 5000, 5000);
  m_view->UpdateScrollBars();
  // Vertical range 0..2100 with a 600 page: limit 1501.
  m_view->ScrollTo(0, 1480, nullptr);
  // A full page step of 540 would lead to 2020, so the move is cut short at the limit.
  EXPECT_EQ(m_view->ScrollByCode(MAKEWORD(0xFF, SB_PAGEDOWN), 0), 1);
  EXPECT_EQ(Info(SB_VERT).nPos, 1501);
  m_view->ScrollTo(0, 30, nullptr);
  // A line of 60 from 30 would give -30; the move stops at 0 and the minimum stays.
  EXPECT_EQ(m_view->ScrollByCode(MAKEWORD(0xFF, SB_LINEUP), 0), 1);
  EXPECT_EQ(Info(SB_VERT).nPos, 0);
  EXPECT_EQ(Info(SB_VERT).nMin, 0);
  // One call serves both bars: 700 is the thumb's position for the horizontal one, and the
  // vertical one goes to its top.
  m_view->ScrollByCode(MAKEWORD(SB_THUMBTRACK, SB_TOP), 700);
  EXPECT_EQ(Info(SB_HORZ).nPos, 700);
  EXPECT_EQ(Info(SB_VERT).nPos, 0);
  ExpectOffsetsMirrorBars();
}

TEST_F(ScrollingTest, WheelMovesByTheLinesSettingOnTheAxisItCan) {
  // Room in every direction, so that nothing is clamped.
  SetContent(-100000, -100000, 100000, 100000);
  m_view->UpdateScrollBars();
  const int line[2] = {m_view->m_sizeLine.cx, m_view->m_sizeLine.cy};
  const int page[2] = {m_view->m_sizePage.cx, m_view->m_sizePage.cy};
  // With a line of 0 a wheel that does nothing would pass.
  ASSERT_GT(line[1], 0);
  enum Axis { X, Y };
  struct Case {
    UINT lines;
    int delta;
    UINT keys;
    bool verticalBar;
    bool horizontalBar;
    Axis axis;
    // Moved by this many lines, or by whole pages when pages is set.
    int lineCount;
    int pages;
  };
  // The amount is the lines setting times delta over 120, so 3 lines at a delta of 40 make one.
  // Shift asks for the horizontal axis, and a disabled bar passes the move on to the other one.
  // Twenty lines down would be 1200 pixels against a page of 540, hence one page.
  const Case cases[] = {
      {3, -120, 0, true, true, Y, 3, 0},
      {3, 120, 0, true, true, Y, -3, 0},
      {3, -120, MK_SHIFT, true, true, X, 3, 0},
      {3, -120, 0, false, true, X, 3, 0},
      {3, -120, MK_SHIFT, true, false, Y, 3, 0},
      // Down is cut to a page; up is not.
      {20, -120, 0, true, true, Y, 0, 1},
      {20, 120, 0, true, true, Y, -20, 0},
      {20, -120, MK_SHIFT, true, true, X, 0, 1},
      {WHEEL_PAGESCROLL, -120, 0, true, true, Y, 0, 1},
      {WHEEL_PAGESCROLL, 120, 0, true, true, Y, 0, -1},
      {WHEEL_PAGESCROLL, 120, MK_SHIFT, true, true, X, 0, -1},
      // An amount of one line up is taken as page scrolling; one line down
      // stays a line.
      {1, 120, 0, true, true, Y, 0, -1},
      {1, -120, 0, true, true, Y, 1, 0},
      {3, 40, 0, true, true, Y, 0, -1},
      {3, -40, 0, true, true, Y, 1, 0},
      {2, 120, 0, true, true, Y, -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lines " << static_cast<int>(c.lines) << " delta " << c.delta << " keys "
                                    << c.keys << " bars " << c.verticalBar << c.horizontalBar);
    SetWheelLines(c.lines);
    Bar(SB_VERT)->EnableWindow(c.verticalBar);
    Bar(SB_HORZ)->EnableWindow(c.horizontalBar);
    m_view->ScrollTo(0, 0, nullptr);
    // The wheel turns the focus window.
    m_view->SetFocus();
    m_driver.Wheel(m_view->GetSafeHwnd(), CPoint(400, 300), c.delta, c.keys);
    m_driver.Pump();
    const int moved = c.pages != 0 ? c.pages * page[c.axis] : c.lineCount * line[c.axis];
    EXPECT_EQ(Info(SB_HORZ).nPos, c.axis == X ? moved : 0);
    EXPECT_EQ(Info(SB_VERT).nPos, c.axis == Y ? moved : 0);
    ExpectOffsetsMirrorBars();
    EXPECT_EQ(m_view->m_ptLastOrigin, m_context->GetWindowOrigin());
  }
}

// Settings from 0 up are held to 1 to 100, and the page-scroll setting comes back as -1.
TEST_F(ScrollingTest, WheelLinesAreClampedToTheirRange) {
  const struct {
    UINT setting;
    int lines;
  } cases[] = {{3, 3}, {0, 1}, {1, 1}, {100, 100}, {101, 100}, {0x7FFFFFFF, 100}, {WHEEL_PAGESCROLL, -1}};
  for (const auto& c : cases) {
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, c.setting, nullptr, 0);
    EXPECT_EQ(GetWheelScrollLines(true), c.lines) << c.setting;
  }
  SystemParametersInfo(SPI_SETWHEELSCROLLLINES, 7, nullptr, 0);
  // The -1 is left from the last case above, so the page-scroll row has to stay last.
  EXPECT_EQ(GetWheelScrollLines(false), -1) << "kept until asked afresh";
}

// The point goes in as a client position and comes out as the scroll position to go to; a result
// of 0 means that no scroll is needed. With a rectangle the near edge gets 4 pixels of margin: 910
// + 4 - 800 = 114 to the right, -40 - 4 = -44 upwards. A lone point goes to the middle, 1000 - 400
// = 600 and 700 - 300 = 400, and so does the point of a rectangle too wide to fit, -50 - 400 =
// -450.
TEST_F(ScrollingTest, CalcScrollToShowBringsARectangleInWithAMarginAndCentresAPoint) {
  struct Case {
    const char* what;
    CPoint point;
    bool withRect;
    CRect rect;
    int result;
    CPoint target;
  };
  const Case cases[] = {
      {"inside", {400, 300}, false, {}, 0, {0, 0}},
      {"10 px right, 100 wide", {860, 120}, true, {810, 100, 910, 140}, 1, {114, 0}},
      {"above", {50, -20}, true, {20, -40, 80, -10}, 1, {0, -44}},
      {"a point alone is centred", {1000, 700}, false, {}, 1, {600, 400}},
      {"wider than the window", {-50, 300}, true, {-900, 280, 100, 320}, 1, {-450, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPoint point = c.point;
    EXPECT_EQ(m_view->CalcScrollToShow(point, c.withRect ? &c.rect : nullptr), c.result);
    EXPECT_EQ(point, c.target);
  }
  // The answer is absolute: taken from a scrolled view it is the same place.
  m_view->ScrollTo(0, 100, nullptr);
  // The second case again, seen from 100 further down: the heights are 100 less, and the answer's
  // y has to be 100, not 0.
  CPoint point(860, 20);
  const CRect rect(810, 0, 910, 40);
  ASSERT_EQ(m_view->CalcScrollToShow(point, &rect), 1);
  m_view->ScrollTo(point.x, point.y, nullptr);
  CRect client;
  m_view->GetClientRect(&client);
  EXPECT_EQ(rect.right - Info(SB_HORZ).nPos, client.right - 4) << "its right edge ends 4 px inside";
  EXPECT_EQ(Info(SB_VERT).nPos, 100);
}

TEST_F(ScrollingTest, TheEditorStaysOverItsTopicOnEveryScroll) {
  SetContent(-100000, -100000, 100000, 100000);
  m_view->UpdateScrollBars();
  int followed[2] = {0, 0};
  // The editor has to move against the scroll by the same amount. The array holds the bar
  // positions at the time StartEditing laid the editor out and is captured by reference, so it is
  // taken anew before the later checks.
  const auto expectFollowed = [&](const char* path) {
    SCOPED_TRACE(path);
    const CPoint moved(Info(SB_HORZ).nPos - followed[0], Info(SB_VERT).nPos - followed[1]);
    EXPECT_EQ(EditorRect().TopLeft(), CPoint(100 - moved.x, 100 - moved.y));
    EXPECT_EQ(m_view->m_pTextEditor->m_nBlockTop, 100 - moved.y);
    EXPECT_EQ(m_view->m_pTextEditor->m_nBlockBottom, 140 - moved.y);
  };
  StartEditing();
  m_view->SetScrollPosition(30, 50);
  expectFollowed("by a delta");

  StartEditing();
  followed[0] = Info(SB_HORZ).nPos;
  followed[1] = Info(SB_VERT).nPos;
  m_view->ScrollByCode(MAKEWORD(0xFF, SB_LINEDOWN), 0);
  expectFollowed("by a bar code");
  EXPECT_FALSE(m_view->m_pTextEditor->IsWindowVisible()) << "hidden while the bar scrolls";
  m_view->ScrollByCode(MAKEWORD(0xFF, SB_ENDSCROLL), 0);
  EXPECT_TRUE(m_view->m_pTextEditor->IsWindowVisible()) << "shown at its end";

  StartEditing();
  followed[0] = Info(SB_HORZ).nPos;
  followed[1] = Info(SB_VERT).nPos;
  m_view->SetFocus();
  m_driver.Wheel(m_view->GetSafeHwnd(), CPoint(400, 300), -120);
  m_driver.Pump();
  expectFollowed("by the wheel");
  EXPECT_TRUE(m_view->m_pTextEditor->IsWindowVisible());

  StartEditing();
  followed[0] = Info(SB_HORZ).nPos;
  followed[1] = Info(SB_VERT).nPos;
  const int follow = 1;
  // Left by 40 and down by 25 puts the editor at (140, 75).
  m_view->ScrollTo(followed[0] - 40, followed[1] + 25, &follow);
  expectFollowed("to a position");

  StartEditing();
  followed[0] = Info(SB_HORZ).nPos;
  followed[1] = Info(SB_VERT).nPos;
  m_view->AutoScrollBy(-10, -20);
  expectFollowed("by the auto-scroll window");

  // Without the follow argument, or while a zoom hid it, the editor stays.
  for (const bool hiddenByZoom : {false, true}) {
    StartEditing();
    // The follow argument is given here, and the state alone keeps the editor still.
    if (hiddenByZoom) m_view->m_pTextEditor->m_wState = 4;
    m_view->ScrollTo(Info(SB_HORZ).nPos + 60, Info(SB_VERT).nPos, hiddenByZoom ? &follow : nullptr);
    EXPECT_EQ(EditorRect().TopLeft(), CPoint(100, 100));
  }

  // However far the scroll, the editor is kept within 30000 pixels.
  StartEditing();
  // Unlimited, the top would be at 100 - 40000 = -39900.
  m_view->SetScrollPosition(0, 40000);
  EXPECT_EQ(EditorRect().top, -30000);
  EXPECT_EQ(m_view->m_pTextEditor->m_nBlockTop, -30000);
}

// 500000 units make a range of 200200 pixels, more than the 16 bits of position that a scroll
// message carries, so the full value has to be read from the bar.
TEST_F(ScrollingTest, ThumbTrackingReadsTheFullPositionFromTheFramesOwnBar) {
  SetContent(0, 0, 500000, 0);
  m_view->UpdateScrollBars();
  ASSERT_GT(Info(SB_HORZ).nMax, 0x10000);
  CScrollBar* bar = Bar(SB_HORZ);
  CRect area;
  bar->GetClientRect(&area);
  // The thumb starts next to the left arrow; drag it to the right end.
  const int arrow = area.Height();
  // An arrow button is as long as the bar is high, so 3 pixels past that is on the thumb.
  const CPoint grab(arrow + 3, area.Height() / 2);
  m_driver.MouseDown(bar->GetSafeHwnd(), grab);
  m_driver.MouseMove(bar->GetSafeHwnd(), CPoint(area.right - arrow - 2, grab.y));
  m_driver.Pump();
  const int position = Info(SB_HORZ).nPos;
  EXPECT_GT(position, 0x10000) << "the position is not cut to 16 bits";
  EXPECT_EQ(position, Info(SB_HORZ).nTrackPos);
  ExpectOffsetsMirrorBars();
  m_driver.MouseUp(bar->GetSafeHwnd(), CPoint(area.right - arrow - 2, grab.y));
  m_driver.Pump();

  // Scroll messages from any other scroll bar are not the view's.
  CScrollBar stranger;
  // A child of the view, like any control that could send it WM_HSCROLL; the bar handle in lParam
  // is what tells them apart.
  ASSERT_TRUE(stranger.Create(WS_CHILD | SBS_HORZ, CRect(0, 0, 100, 16), m_view, 4711));
  const int before = Info(SB_HORZ).nPos;
  m_view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEUP, 0), reinterpret_cast<LPARAM>(stranger.GetSafeHwnd()));
  EXPECT_EQ(Info(SB_HORZ).nPos, before);
  m_view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEUP, 0), reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
  EXPECT_LT(Info(SB_HORZ).nPos, before);
  stranger.DestroyWindow();
}

TEST_F(ScrollingTest, AutoScrollStepsTowardsTheEdgeOnlyWhileTheDragHoldsOn) {
  SetContent(-100000, -100000, 100000, 100000);
  m_view->UpdateScrollBars();
  // Near the left and the bottom edge of the 800 by 600 area, so a step goes one line left and one
  // line down.
  m_view->m_nAutoScrollX = 3;
  m_view->m_nAutoScrollY = 598;
  const CDoubleRect dirty(1, 2, 3, 4);
  m_context->SetOutputTargets(dirty);

  // No capture and no object move: the auto-scroll ends without a move.
  m_context->SetDragMode(3);
  m_view->AutoScrollStep();
  EXPECT_EQ(Info(SB_HORZ).nPos, 0);
  EXPECT_EQ(Info(SB_VERT).nPos, 0);

  // Moving objects scrolls even without capture; a line towards each edge.
  // (The stop above refreshed the views, which used up the dirty area.)
  m_context->SetOutputTargets(dirty);
  m_context->SetDragMode(34);
  m_view->AutoScrollStep();
  EXPECT_EQ(Info(SB_HORZ).nPos, -m_view->m_sizeLine.cx);
  EXPECT_EQ(Info(SB_VERT).nPos, m_view->m_sizeLine.cy);
  ExpectOffsetsMirrorBars();
  EXPECT_EQ(m_context->GetDrawnArea(), dirty) << "the dirty rectangle is put back";

  // A rectangle drag with the capture scrolls too; a pointer away from the
  // edges does not.
  m_context->SetDragMode(3);
  m_view->SetCapture();
  m_view->m_nAutoScrollX = 400;
  m_view->m_nAutoScrollY = 300;
  m_view->AutoScrollStep();
  EXPECT_EQ(Info(SB_VERT).nPos, m_view->m_sizeLine.cy);
  // Five pixels from the bottom is still near enough, and x at 400 leaves the other axis alone.
  m_view->m_nAutoScrollY = 595;
  m_view->AutoScrollStep();
  EXPECT_EQ(Info(SB_VERT).nPos, 2 * m_view->m_sizeLine.cy);
  ::ReleaseCapture();
  m_context->SetDragMode(0);
}

TEST_F(ScrollingTest, TheAutoScrollWindowStopsAtTheEndsOfTheRange) {
  // Both ranges end at position 1 (800 - 800 + 1 and 600 - 600 + 1), so each 500 is cut to that.
  m_view->AutoScrollBy(500, 500);
  EXPECT_EQ(Info(SB_HORZ).nPos, 1);
  EXPECT_EQ(Info(SB_VERT).nPos, 1);
  EXPECT_EQ(Info(SB_HORZ).nMax, 800) << "no widening";
  // The flag comes out of the call set, so line moves by the bar can still widen the range.
  EXPECT_EQ(m_view->m_bGrowScrollRange, 1);
  m_view->AutoScrollBy(-500, 0);
  EXPECT_EQ(Info(SB_HORZ).nPos, 0);
  EXPECT_EQ(m_view->m_ptLastOrigin, m_context->GetWindowOrigin());
}

TEST_F(ScrollingTest, WithoutTheFramesBarsNothingScrolls) {
  Bar(SB_VERT)->EnableWindow(FALSE);
  Bar(SB_HORZ)->EnableWindow(FALSE);
  // A disabled bar counts as unable to scroll, so the offset has to stay at 0.
  EXPECT_EQ(m_view->SetScrollPosition(0, 100), 0);
  EXPECT_FALSE(m_view->ScrollByWheel(0, -120));
  EXPECT_TRUE(m_view->HasScrollBarCtrl()) << "a disabled bar is still there";
  EXPECT_EQ(m_context->GetWindowOrigin(), CDoublePoint(0, 0));
  Bar(SB_VERT)->EnableWindow(TRUE);
  Bar(SB_HORZ)->EnableWindow(TRUE);
}

}  // namespace
