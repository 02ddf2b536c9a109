// The non-client area: client rectangles per frame style, window scroll bars drawn and clicked, custom frames.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/SysCommands.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/controls/ScrollBars.h"

namespace {

struct Scrolled {
  UINT code;
  UINT pos;
};

// Records what reaches its handlers and does not act on it. In particular OnVScroll leaves the
// scroll position alone, so the thumb stays where a test put it however often the bar is clicked.
class ScrollingWnd : public CWnd {
 public:
  std::vector<Scrolled> vertical;
  std::vector<SIZE> sizes;
  std::vector<POINT> clicks;
  void OnVScroll(UINT code, UINT pos, CWnd*) { vertical.push_back({code, pos}); }
  void OnSize(UINT, int cx, int cy) { sizes.push_back(SIZE{cx, cy}); }
  void OnLButtonDown(UINT, CPoint point) { clicks.push_back(point); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ScrollingWnd, CWnd)
ON_WM_VSCROLL()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class NonClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent has no frame, so its client origin is its corner at (50, 40) on the screen. The
    // screen coordinates in the tests below are built on that: a child at (10, 20) starts at (60,
    // 60).
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 50, 40, 300, 200, nullptr, nullptr));
  }
  UiTestDriver driver;
  CWnd parent;
};

TEST_F(NonClient, ClientRectangleFollowsTheFrameStyle) {
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  // The insets of separate styles add up: WS_BORDER takes 1 pixel and WS_EX_CLIENTEDGE takes 2 on
  // each side, so together the client area starts at 3. A scroll bar comes off inside the border,
  // on the right or at the bottom only.
  struct Case {
    DWORD style;
    DWORD exStyle;
    RECT client;  // within the 100 by 80 window
  } cases[] = {
      {0, 0, {0, 0, 100, 80}},
      {WS_BORDER, 0, {1, 1, 99, 79}},
      {WS_DLGFRAME, 0, {3, 3, 97, 77}},
      {WS_THICKFRAME, 0, {4, 4, 96, 76}},
      {0, WS_EX_CLIENTEDGE, {2, 2, 98, 78}},
      {0, WS_EX_STATICEDGE, {1, 1, 99, 79}},
      {WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 97, 77}},
      {WS_VSCROLL, 0, {0, 0, 100 - bar, 80}},
      {WS_HSCROLL, 0, {0, 0, 100, 80 - bar}},
      {WS_BORDER | WS_VSCROLL | WS_HSCROLL, 0, {1, 1, 99 - bar, 79 - bar}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style << " ex " << c.exStyle);
    ScrollingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(c.exStyle, nullptr, "", WS_CHILD | WS_VISIBLE | c.style, 10, 20, 100, 80, parent, nullptr));
    RECT client;
    wnd.GetClientRect(&client);
    // A client rectangle starts at (0, 0), so its right and bottom are a width and a height. With
    // WS_BORDER the expected width is 99 - 1 = 98.
    EXPECT_EQ(client.right, c.client.right - c.client.left);
    EXPECT_EQ(client.bottom, c.client.bottom - c.client.top);
    // Creating the window must already have sent WM_SIZE, or back() below would have nothing to
    // read.
    ASSERT_FALSE(wnd.sizes.empty());
    EXPECT_EQ(wnd.sizes.back().cx, client.right) << "WM_SIZE reports the client size";
    RECT window;
    wnd.GetWindowRect(&window);
    EXPECT_EQ(window.left, 60);
    EXPECT_EQ(window.right - window.left, 100);
    POINT origin{0, 0};
    wnd.ClientToScreen(&origin);
    // The client origin mapped to the screen reveals the left and top insets, which the client
    // rectangle cannot show.
    EXPECT_EQ(origin.x, 60 + c.client.left);
    EXPECT_EQ(origin.y, 60 + c.client.top);
  }
}

TEST_F(NonClient, OnlyTopLevelWindowsWithAFullCaptionGetTheManagersFrame) {
  const struct {
    DWORD style;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together. The last two rows carry one of the two
    // bits each, so a check for either bit alone would wrongly frame them.
    bool framed;
    bool maximizeButton;
  } cases[] = {
      {WS_OVERLAPPEDWINDOW, true, true},
      // A dialog's title bar has no maximise button.
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, true, false},
      {WS_POPUP, false, false},
      // A border is half a caption's bits; a list or tip draws it itself.
      {WS_POPUP | WS_BORDER | WS_VSCROLL, false, false},
      {WS_POPUP | WS_DLGFRAME, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style);
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "Top", c.style | WS_VISIBLE, 10, 10, 120, 90, nullptr, nullptr));
    // Reads how the window was presented to the window manager, which is separate from the style
    // bits the window itself keeps.
    const UiTestDriver::ShownWindow shown = UiTestDriver::ShownAs(window.m_hWnd);
    EXPECT_EQ(shown.managerFramed, c.framed);
    EXPECT_EQ(shown.maximizeButton, c.maximizeButton);
    window.DestroyWindow();
  }
}

TEST_F(NonClient, ChildrenAndInputFollowTheClientArea) {
  ScrollingWnd framed;
  ASSERT_TRUE(framed.CreateEx(WS_EX_CLIENTEDGE, nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 120, 100, parent,
                              nullptr));
  ScrollingWnd inner;
  ASSERT_TRUE(inner.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, framed, nullptr));
  RECT rect;
  inner.GetWindowRect(&rect);
  // The parent's left edge at 50, then 1 for the border and 2 for the client edge, then the
  // child's own offset of 10, which counts from the client area and not from the window's corner.
  EXPECT_EQ(rect.left, 50 + 3 + 10);
  // The inner window starts at (63, 53), so this point, (68, 58), lies 5 pixels inside it.
  POINT screen{55 + 3 + 10, 45 + 3 + 10};
  EXPECT_EQ(WindowFromPoint(screen), inner.m_hWnd);

  // Click takes client coordinates, and the handler must receive the same pair, with the frame's 3
  // pixels neither added nor lost.
  driver.Click(framed, POINT{40, 50});
  ASSERT_EQ(framed.clicks.size(), 1u);
  EXPECT_EQ(framed.clicks[0].x, 40);
  EXPECT_EQ(framed.clicks[0].y, 50);
  // A press on the border is no client click.
  driver.Click(framed, POINT{-2, 50});
  EXPECT_EQ(framed.clicks.size(), 1u);
  // WM_NCHITTEST carries screen coordinates. The window spans (50, 40) to (170, 140), so x = 50 is
  // its outermost column, (90, 90) is well inside and (10, 10) misses it.
  EXPECT_EQ(::SendMessage(framed, WM_NCHITTEST, 0, MAKELPARAM(50, 60)), HTBORDER);
  EXPECT_EQ(::SendMessage(framed, WM_NCHITTEST, 0, MAKELPARAM(90, 90)), HTCLIENT);
  EXPECT_EQ(::SendMessage(framed, WM_NCHITTEST, 0, MAKELPARAM(10, 10)), HTNOWHERE);
}

TEST_F(NonClient, ShowingAScrollBarShrinksTheClientArea) {
  ScrollingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 80, parent, nullptr));
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  // The range 0 to 99 holds 100 units and a page shows 20, so there is something to scroll.
  // Setting this must add WS_VSCROLL to a window created without it and report the smaller client
  // area through WM_SIZE.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 99, 20, 0, 0};
  wnd.SetScrollInfo(SB_VERT, &info);
  RECT client;
  wnd.GetClientRect(&client);
  EXPECT_EQ(client.right, 100 - bar);
  EXPECT_TRUE(wnd.GetStyle() & WS_VSCROLL);
  ASSERT_FALSE(wnd.sizes.empty());
  EXPECT_EQ(wnd.sizes.back().cx, 100 - bar);
  // A page covering the range takes the bar away again.
  info.nPage = 100;
  // A page of 100 covers the 100 units from 0 to 99. The bar goes, and the client width returns to
  // the full 100 with another WM_SIZE.
  wnd.SetScrollInfo(SB_VERT, &info);
  wnd.GetClientRect(&client);
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(wnd.sizes.back().cx, 100);
}

TEST_F(NonClient, WindowScrollBarIsDrawnAndClicked) {
  ScrollingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 120, parent, nullptr));
  // With a page of 10 the highest position is 99 - 10 + 1 = 90, the value used for the bottom of
  // the track below.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  wnd.SetScrollInfo(SB_VERT, &info);
  driver.Pump();
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const int x = 100 - bar;  // the bar's left edge in client coordinates

  // Arrows and thumb are raised buttons (a highlight along their top-left
  // edge) on the track; the thumb follows the position.
  HDC dc = GetWindowDC(wnd);
  // The window has no border, so window and client coordinates agree here. The window DC is needed
  // because the bar is outside the client area.
  CDC* cdc = CDC::FromHandle(dc);
  const COLORREF raised = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF track = GetSysColor(COLOR_SCROLLBAR);
  // Column x is the left edge of the arrows and the thumb, so it is highlighted wherever a button
  // stands and has the track colour elsewhere. Reading down that column locates the thumb.
  EXPECT_EQ(cdc->GetPixel(x, 0), raised);
  EXPECT_EQ(cdc->GetPixel(x + bar / 2, bar / 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(cdc->GetPixel(x, 120 - bar), raised);
  EXPECT_EQ(cdc->GetPixel(x, bar), raised) << "thumb at the top";
  EXPECT_EQ(cdc->GetPixel(x, 100), track);
  EXPECT_EQ(driver.Pixel(wnd, x - 1, 100), RGB(255, 255, 255)) << "the client area reaches the bar";
  // The same point as the track pixel above, but asked for through the client area, where it is
  // out of bounds.
  EXPECT_EQ(driver.Pixel(wnd, x, 100), CLR_INVALID);
  ReleaseDC(wnd, dc);
  wnd.SetScrollPos(SB_VERT, 90);
  driver.Pump();
  dc = GetWindowDC(wnd);
  cdc = CDC::FromHandle(dc);
  EXPECT_EQ(cdc->GetPixel(x, bar), track);
  // The lower arrow begins at 120 - bar, so a thumb resting against it covers the row one bar
  // width higher. The row just under the upper arrow has become track.
  EXPECT_EQ(cdc->GetPixel(x, 120 - 2 * bar), raised) << "thumb at the bottom";
  ReleaseDC(wnd, dc);
  // Back to the top, so that the click at y = 100 below falls on track under the thumb and pages
  // down.
  wnd.SetScrollPos(SB_VERT, 0);

  driver.Click(wnd, POINT{x + 5, 120 - 5});
  driver.Click(wnd, POINT{x + 5, 100});
  // Each click gives two notifications: the action on the press and SB_ENDSCROLL on the release.
  ASSERT_EQ(wnd.vertical.size(), 4u);
  EXPECT_EQ(wnd.vertical[0].code, SB_LINEDOWN);
  EXPECT_EQ(wnd.vertical[1].code, SB_ENDSCROLL);
  EXPECT_EQ(wnd.vertical[2].code, SB_PAGEDOWN);
  EXPECT_EQ(wnd.vertical[3].code, SB_ENDSCROLL);
  EXPECT_TRUE(wnd.clicks.empty()) << "the bar is no part of the client area";

  // A held arrow repeats after a pause until the button comes up.
  wnd.vertical.clear();
  driver.MouseDown(wnd, POINT{x + 5, 5});
  // The press itself sends one line at once, and the pause before repeating is not over after 300
  // ms. By 500 ms at least two repeats have followed.
  driver.Advance(300);
  EXPECT_EQ(wnd.vertical.size(), 1u);
  driver.Advance(200);
  EXPECT_GE(wnd.vertical.size(), 3u);
  driver.MouseUp(wnd, POINT{x + 5, 5});
  // Taken after the release, so it includes SB_ENDSCROLL; a repeat timer still running would raise
  // the count in the next 500 ms.
  const size_t held = wnd.vertical.size();
  driver.Advance(500);
  EXPECT_EQ(wnd.vertical.size(), held);
  for (size_t i = 0; i + 1 < held; ++i) EXPECT_EQ(wnd.vertical[i].code, SB_LINEUP);
  EXPECT_EQ(wnd.vertical.back().code, SB_ENDSCROLL);

  // Dragging the thumb to the bottom tracks, then settles on the last position.
  wnd.vertical.clear();
  // Just below the upper arrow, where the thumb lies at position 0.
  driver.MouseDown(wnd, POINT{x + 5, bar + 2});
  // y = 150 is past the window's bottom at 120. The bar must go on following the pointer there and
  // hold the position at its limit of 90.
  driver.MouseMove(wnd, POINT{x + 5, 150}, MK_LBUTTON);
  driver.MouseUp(wnd, POINT{x + 5, 150});
  // At least two tracking messages are needed, because the last three entries are read as track,
  // position and end, and the first must be a track as well.
  ASSERT_GE(wnd.vertical.size(), 4u);
  EXPECT_EQ(wnd.vertical.front().code, SB_THUMBTRACK);
  EXPECT_EQ(wnd.vertical[wnd.vertical.size() - 3].code, SB_THUMBTRACK);
  EXPECT_EQ(wnd.vertical[wnd.vertical.size() - 3].pos, 90u);
  EXPECT_EQ(wnd.vertical[wnd.vertical.size() - 2].code, SB_THUMBPOSITION);
  EXPECT_EQ(wnd.vertical[wnd.vertical.size() - 2].pos, 90u);
  EXPECT_EQ(wnd.vertical.back().code, SB_ENDSCROLL);
}

// A frame of its own: a band along the top that the window paints itself.
class BandedWnd : public ScrollingWnd {
 public:
  int ncPaints = 0;
  // Handles two messages without calling the base, so the frame consists of the band alone;
  // everything else goes on to ScrollingWnd and its recording handlers.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCCALCSIZE) {
      // The lParam points at a rectangle whichever form the message has, since the longer
      // structure begins with one. It comes in as the window's rectangle and goes back as the
      // client area.
      reinterpret_cast<RECT*>(lParam)->top += 10;
      return 0;
    }
    if (message == WM_NCPAINT) {
      ++ncPaints;
      HDC dc = ::GetWindowDC(m_hWnd);
      // Always 100 wide, whatever the window's width. The frame surface test relies on this when
      // it widens the window to 140.
      RECT band{0, 0, 100, 10};
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      FillRect(dc, &band, red);
      // FillRect does not take over the brush, so it is deleted here on each paint.
      DeleteObject(red);
      ::ReleaseDC(m_hWnd, dc);
      return 0;
    }
    return ScrollingWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(NonClient, WindowComputesAndPaintsItsOwnFrame) {
  BandedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, parent, nullptr));
  driver.Pump();
  RECT client;
  wnd.GetClientRect(&client);
  EXPECT_EQ(client.bottom, 40);
  EXPECT_GE(wnd.ncPaints, 1);
  HDC dc = GetWindowDC(wnd);
  // Window coordinates, so row 5 is in the band. The client pixel read below at the same numbers
  // is window row 15 and stays white.
  EXPECT_EQ(CDC::FromHandle(dc)->GetPixel(50, 5), RGB(255, 0, 0));
  ReleaseDC(wnd, dc);
  EXPECT_EQ(driver.Pixel(wnd, 50, 5), RGB(255, 255, 255)) << "the client area starts below the band";

  driver.Click(wnd, POINT{20, 3});
  ASSERT_EQ(wnd.clicks.size(), 1u);
  EXPECT_EQ(wnd.clicks[0].y, 3);
  // Client row -3 is window row 7, inside the band, so the click count stays at one.
  driver.Click(wnd, POINT{20, -3});
  EXPECT_EQ(wnd.clicks.size(), 1u);

  // Resizing asks again.
  wnd.MoveWindow(0, 0, 100, 70);
  wnd.GetClientRect(&client);
  EXPECT_EQ(client.bottom, 60);
}

// The frame surface is shown only where the non-client area is: a band
// along the top alone needs no surface below it, a frame on every side
// needs the whole window.
TEST_F(NonClient, TheFrameSurfaceReachesDownToTheLowestNonClientRow) {
  BandedWnd banded;
  ASSERT_TRUE(banded.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, parent, nullptr));
  ScrollingWnd bordered;
  ASSERT_TRUE(bordered.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 60, 120, 100, parent, nullptr));
  ScrollingWnd scrolled;
  ASSERT_TRUE(scrolled.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 130, 0, 80, 60, parent, nullptr));
  driver.Pump();
  struct Case {
    const char* name;
    CWnd& window;
    int width, height;
  };
  // The band ends at row 10, so its surface is 10 high. A border has its lowest row at the
  // window's bottom and a vertical scroll bar runs down to it, so those two surfaces have the full
  // window height.
  const Case cases[] = {{"a band along the top", banded, 100, 10},
                        {"a border all round", bordered, 120, 100},
                        {"a scroll bar at the side", scrolled, 80, 60}};
  for (const Case& c : cases) {
    const ui::WndRecord* record = ui::Find(c.window.m_hWnd);
    // Both pointers are asserted before use, so a missing record or surface ends the test instead
    // of crashing it.
    ASSERT_NE(record, nullptr) << c.name;
    ASSERT_NE(record->frame, nullptr) << c.name;
    EXPECT_EQ(record->frame->width, c.width) << c.name;
    EXPECT_EQ(record->frame->height, c.height) << c.name;
  }
  // The band is painted and shown as before, and follows the window's size.
  HDC dc = GetWindowDC(banded);
  EXPECT_EQ(CDC::FromHandle(dc)->GetPixel(50, 5), RGB(255, 0, 0));
  ReleaseDC(banded, dc);
  banded.MoveWindow(0, 0, 140, 70);
  driver.Pump();
  // The surface takes the new width, while its height still ends with the band although the window
  // grew from 50 to 70.
  EXPECT_EQ(ui::Find(banded.m_hWnd)->frame->width, 140);
  EXPECT_EQ(ui::Find(banded.m_hWnd)->frame->height, 10);
  dc = GetWindowDC(banded);
  EXPECT_EQ(CDC::FromHandle(dc)->GetPixel(50, 5), RGB(255, 0, 0));
  // The window's paint code stops at x = 100, so column 120 shows what the widened surface holds
  // where nothing was painted.
  EXPECT_EQ(CDC::FromHandle(dc)->GetPixel(120, 5), RGB(255, 255, 255)) << "beyond what the window painted";
  ReleaseDC(banded, dc);
}

// A captionless pop-up that can be dragged anywhere, as by a caption.
class DraggableWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // With each point reported as caption, a press anywhere starts a move, with no real caption
    // present.
    if (message == WM_NCHITTEST) return HTCAPTION;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(NonClient, CaptionHitMovesTheWindowWithThePointer) {
  DraggableWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 100, 80, 60, nullptr, nullptr));
  driver.MouseDown(wnd, POINT{10, 10});
  // Seen from the window at (100, 100) the pointer goes from (110, 110) to (130, 125) on the
  // screen. The window follows by (20, 15) and lands at (120, 115).
  driver.MouseMove(wnd, POINT{30, 25}, MK_LBUTTON);
  RECT moved;
  wnd.GetWindowRect(&moved);
  EXPECT_EQ(moved.left, 120);
  EXPECT_EQ(moved.top, 115);
  // Coordinates are relative to the window, which has moved along. (10, 10) is therefore still
  // screen point (130, 125), and the release adds no further movement.
  driver.MouseUp(wnd, POINT{10, 10});
  driver.MouseMove(wnd, POINT{40, 40});
  wnd.GetWindowRect(&moved);
  EXPECT_EQ(moved.left, 120) << "the move ends with the button";
}

TEST_F(NonClient, ChildShowsOnlyInsideItsParentsClientArea) {
  // The frame spans (60, 60) to (180, 160) on the screen, its client area
  // one pixel in; the inner window reaches past its right border.
  ScrollingWnd framed;
  ASSERT_TRUE(framed.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 120, 100, parent, nullptr));
  ScrollingWnd inner;
  // The frame's client area starts at (61, 61), so the inner window spans (121, 71) to (221, 111),
  // while the frame ends at x = 180.
  ASSERT_TRUE(inner.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 60, 10, 100, 40, framed, nullptr));
  EXPECT_EQ(driver.WindowShownAt(POINT{150, 80}), inner.m_hWnd);
  EXPECT_EQ(driver.WindowShownAt(POINT{179, 80}), framed.m_hWnd) << "the frame's border stays in sight";
  // Inside the inner window's own rectangle but beyond the frame, so the part sticking out must be
  // cut off and the parent shows there.
  EXPECT_EQ(driver.WindowShownAt(POINT{200, 80}), parent.m_hWnd);
  // Moved back inside, it shows whole again.
  inner.MoveWindow(0, 0, 100, 40);
  EXPECT_EQ(driver.WindowShownAt(POINT{61, 61}), inner.m_hWnd);
  // A frame grown to take it in shows the part it hid.
  inner.MoveWindow(60, 10, 100, 40);
  framed.MoveWindow(10, 20, 200, 100);
  // The frame now reaches x = 260, so 179 is no longer its border but client area, which the inner
  // window covers.
  EXPECT_EQ(driver.WindowShownAt(POINT{179, 80}), inner.m_hWnd);
}

// A child window with a caption and sizing frame, as a document window in
// the main frame's client area is; it notes the system commands it is sent.
class CaptionedWnd : public ScrollingWnd {
 public:
  static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                  WS_MAXIMIZEBOX;
  std::vector<UINT> commands;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The low four bits of the wParam are reserved for the system, so they are masked off before
    // comparing with SC_ values. The message is still passed on, and the base carries out the
    // command.
    if (message == WM_SYSCOMMAND) commands.push_back(static_cast<UINT>(wParam & 0xFFF0));
    return ScrollingWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(NonClient, ChildCaptionHasTitleButtonsAndSizingEdges) {
  CaptionedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Map 1", CaptionedWnd::kStyle, 10, 20, 200, 150, parent, nullptr));
  const int frame = GetSystemMetrics(SM_CXFRAME);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  RECT client;
  wnd.GetClientRect(&client);
  // The sizing frame comes off both sides, while the caption is subtracted once, from the height.
  EXPECT_EQ(client.right, 200 - 2 * frame);
  EXPECT_EQ(client.bottom, 150 - 2 * frame - caption) << "the caption comes off the client area";
  POINT origin{0, 0};
  wnd.ClientToScreen(&origin);
  EXPECT_EQ(origin.y, 40 + 20 + frame + caption);

  // Window (60, 60) to (260, 210) on the screen.
  const int captionY = 60 + frame + caption / 2;
  // The expected positions count back from the inner edge of the right frame: a gap of 2, the
  // close button, another gap of 2, then the maximise button with the minimise button directly
  // beside it. Each test point is a button's middle.
  const int button = GetSystemMetrics(SM_CXSIZE) - 2;
  struct Case {
    int x;
    int y;
    int hit;
  } cases[] = {
      {120, captionY, HTCAPTION},
      {260 - frame - 2 - button / 2, captionY, HTCLOSE},
      {260 - frame - 4 - button - button / 2, captionY, HTMAXBUTTON},
      {260 - frame - 4 - 2 * button - button / 2, captionY, HTMINBUTTON},
      {61, 140, HTLEFT},
      {258, 140, HTRIGHT},
      {150, 61, HTTOP},
      {150, 208, HTBOTTOM},
      {61, 61, HTTOPLEFT},
      {259, 209, HTBOTTOMRIGHT},
      {62, 200, HTBOTTOMLEFT},
      {120, 140, HTCLIENT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(::SendMessage(wnd, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
  }

  // The caption shows whether the window is the active one.
  const POINT inCaption{120, frame + caption / 2};  // past the title, before the buttons
  ::SendMessage(wnd, WM_NCACTIVATE, TRUE, 0);
  // The colour is read only after a pump, which lets the caption be repainted for the new state.
  driver.Pump();
  HDC dc = GetWindowDC(wnd);
  EXPECT_EQ(CDC::FromHandle(dc)->GetPixel(inCaption.x, inCaption.y), GetSysColor(COLOR_ACTIVECAPTION));
  ReleaseDC(wnd, dc);
  ::SendMessage(wnd, WM_NCACTIVATE, FALSE, 0);
  driver.Pump();
  dc = GetWindowDC(wnd);
  EXPECT_EQ(CDC::FromHandle(dc)->GetPixel(inCaption.x, inCaption.y), GetSysColor(COLOR_INACTIVECAPTION));
  ReleaseDC(wnd, dc);

  // A maximised child's caption lies outside its parent with its frame.
  wnd.ModifyStyle(0, WS_MAXIMIZE);
  // Only the style changed, not the size: the client height is the full 150, with neither frame
  // nor caption taken off.
  wnd.GetClientRect(&client);
  EXPECT_EQ(client.bottom, 150);
}

TEST_F(NonClient, ChildCaptionMovesSizesAndSendsItsButtonsCommands) {
  CaptionedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Map 1", CaptionedWnd::kStyle, 10, 20, 200, 150, parent, nullptr));
  const int frame = GetSystemMetrics(SM_CXFRAME);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  // The caption lies above the client area, so its y is negative.
  const int top = -caption / 2;  // the caption, in client coordinates

  driver.MouseDown(wnd, POINT{50, top});
  driver.MouseMove(wnd, POINT{70, top + 15}, MK_LBUTTON);
  // Given relative to the moved window, as the press was, so it is the screen point where the drag
  // stopped: 20 right and 15 down from the start.
  driver.MouseUp(wnd, POINT{50, top});
  RECT rect;
  wnd.GetWindowRect(&rect);
  EXPECT_EQ(rect.left, 80);
  EXPECT_EQ(rect.top, 75);
  EXPECT_EQ(rect.right - rect.left, 200);
  EXPECT_TRUE(wnd.clicks.empty()) << "a caption press is no client click";

  // The bottom-right corner pulls the size; the left edge stops at the least width.
  const POINT corner{200 - frame - 1, 150 - frame - caption - 1};
  // The left frame lies outside the client area, so the window's last column is 200 - frame - 1
  // here; the caption shifts the last row in the same way.
  driver.MouseDown(wnd, corner);
  driver.MouseMove(wnd, POINT{corner.x + 30, corner.y + 20}, MK_LBUTTON);
  // The top-left corner stays put while this corner is dragged, so the release uses the same
  // numbers as the move.
  driver.MouseUp(wnd, POINT{corner.x + 30, corner.y + 20});
  wnd.GetWindowRect(&rect);
  EXPECT_EQ(rect.left, 80);
  EXPECT_EQ(rect.right - rect.left, 230);
  EXPECT_EQ(rect.bottom - rect.top, 170);
  ASSERT_FALSE(wnd.sizes.empty());
  EXPECT_EQ(wnd.sizes.back().cx, 230 - 2 * frame);
  driver.MouseDown(wnd, POINT{-frame + 1, 40});
  // Drags the left edge far past the right one. The width stops at SM_CXMIN, and the window must
  // not be pushed along: its right edge remains at 80 + 230 = 310.
  driver.MouseMove(wnd, POINT{400, 40}, MK_LBUTTON);
  driver.MouseUp(wnd, POINT{400, 40});
  wnd.GetWindowRect(&rect);
  EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXMIN));
  EXPECT_EQ(rect.right, 80 + 230) << "the right edge stays";

  // A button acts when released over it, and not when the pointer left it first.
  wnd.MoveWindow(10, 20, 200, 150);
  const int button = GetSystemMetrics(SM_CXSIZE) - 2;
  // The same layout as in the hit test above, but in client coordinates, where the right frame
  // begins at 200 - 2 * frame.
  const POINT maximize{200 - 2 * frame - 4 - button - button / 2, top};
  const POINT close{200 - 2 * frame - 2 - button / 2, top};
  driver.MouseDown(wnd, maximize);
  driver.MouseMove(wnd, POINT{20, top}, MK_LBUTTON);
  driver.MouseUp(wnd, POINT{20, top});
  EXPECT_TRUE(wnd.commands.empty());
  driver.Click(wnd, maximize);
  EXPECT_EQ(wnd.commands, std::vector<UINT>{SC_MAXIMIZE});
  EXPECT_TRUE(wnd.IsZoomed()) << "a plain window maximises itself";
  // Clears the state by style alone, which sends no command, so the double click again starts from
  // a window that is not maximised.
  wnd.ModifyStyle(WS_MAXIMIZE, 0);
  wnd.commands.clear();
  driver.DoubleClick(wnd, POINT{40, top});
  EXPECT_EQ(wnd.commands, std::vector<UINT>{SC_MAXIMIZE}) << "a double click on the caption maximises";
  wnd.ModifyStyle(WS_MAXIMIZE, 0);
  wnd.commands.clear();
  driver.Click(wnd, close);
  // The list belongs to the C++ object, so it can still be read after the window itself is gone.
  EXPECT_EQ(wnd.commands, std::vector<UINT>{SC_CLOSE});
  EXPECT_FALSE(IsWindow(wnd.m_hWnd)) << "closing a plain window destroys it";
}

}  // namespace
