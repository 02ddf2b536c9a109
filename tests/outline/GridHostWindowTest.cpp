// The grid's host window on the real window layer: its off-screen buffer,
// the auto-scroll timer on the driver's clock, the wheel, key
// pre-translation, dispatch order, and a capture lost in the middle of a
// drag.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "outline/grid/CGridCrossWnd.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "tests/outline/GridFakes.h"
#include "tests/view/OwnerWindowSupport.h"

using namespace grid_fakes;

namespace {

// Records the calls it gets into a log shared by several sinks.
class LoggingSinks : public CGridCrossScrollSink, public CGridCrossKeySink, public CGridCrossMouseSink {
 public:
  // Both pointers are kept as they are given, so the log and the name text must outlive the sink.
  // keyAnswer is what the two key methods return; the scroll and mouse methods return 1 whatever
  // it is.
  LoggingSinks(std::vector<std::string>* log, const char* name, int keyAnswer = 1)
      : m_log(log), m_name(name), m_keyAnswer(keyAnswer) {}
  int LineUp(int) override { return Note("LineUp", 0); }
  int LineDown(int) override { return Note("LineDown", 0); }
  int ScrollVert(int delta) override { return Note("ScrollVert", delta); }
  int ScrollHorz(int delta) override { return Note("ScrollHorz", delta); }
  int HorzThumb(int pos) override { return Note("HorzThumb", pos); }
  // Logs before answering, so a sink that declines a key still shows in the log that it was asked.
  int OnKeyDown(int key, int) override {
    Note("Key", key);
    return m_keyAnswer;
  }
  int OnChar(int ch, int) override {
    Note("Char", ch);
    return m_keyAnswer;
  }
  // x 13 stands for a handler that fails: it throws before Note runs, so such a press leaves no
  // entry in the log.
  int OnLButtonDown(int, int x, int) override {
    if (x == 13) throw std::out_of_range("invalid vector<T> subscript");
    return Note("Down", x);
  }

 private:
  // Entries read name:what:value, for example "s:ScrollVert:19". The fixed return of 1 serves as
  // the answer of the methods that return Note directly.
  int Note(const char* what, int value) {
    m_log->push_back(std::string(m_name) + ":" + what + ":" + std::to_string(value));
    return 1;
  }
  std::vector<std::string>* m_log;
  const char* m_name;
  int m_keyAnswer;
};

// Holds the host window and, for tests that need one, a grid engine wired to the host's sink
// lists. Tests without an engine add their own sinks, so the log shows just what the host passed
// on.
class GridHostWindowTest : public owner_window::OwnerWindowFixture<> {
 protected:
  // A 300 × 200 host inside the owner, with an engine of the outline's
  // columns and rows rows when engine is set.
  void Open(const RECT& rect = {0, 0, 300, 200}, int rows = -1) {
    ASSERT_TRUE(m_host.Create(rect, &m_owner));
    // The default of -1 leaves the host without an engine, while 0 would still make one with no
    // body rows.
    if (rows >= 0) {
      m_grid = std::make_unique<CGridCross>(&m_host, &m_host, &m_host.m_mouseSinks, &m_host.m_keySinks,
                                            &m_host.m_editSinks);
      AddOutlineColumns(*m_grid);
      AddBodyRows(*m_grid, rows);
      // Read after the columns and rows are in. The drag test relies on this band when it moves to
      // y 5 and expects scrolling up.
      m_host.m_nHeaderHeight = m_grid->GetFixedRowsHeight();
    }
  }
  void TearDown() override {
    // The engine was built on pointers to the host and its sink lists, so it goes first, while the
    // window still exists.
    m_grid.reset();
    if (::IsWindow(m_host.GetSafeHwnd())) m_host.DestroyWindow();
    owner_window::OwnerWindowFixture<>::TearDown();
  }
  // Delivers the message synchronously. Going through short and WORD keeps the low 16 bits of a
  // negative coordinate: -5 is packed as 0xFFFB, which reads back as -5 when taken as signed.
  LRESULT Send(UINT message, WPARAM wParam, int x, int y) {
    return ::SendMessage(m_host.GetSafeHwnd(), message, wParam,
                         MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))));
  }
  // Calls the host's filter directly instead of running a message loop. TRUE means the key was
  // consumed, FALSE that it goes on to the accelerators and normal dispatch.
  BOOL PreTranslate(UINT message, WPARAM key) {
    MSG msg{};
    msg.hwnd = m_host.GetSafeHwnd();
    msg.message = message;
    msg.wParam = key;
    return m_host.PreTranslateMessage(&msg);
  }

  CGridCrossWnd m_host;
  // Declared after m_host so that it is destroyed before it, even if TearDown has not reset it.
  std::unique_ptr<CGridCross> m_grid;
};

}  // namespace

TEST_F(GridHostWindowTest, BufferIsAtLeastTenPixelsAndFollowsTheClient) {
  Open({0, 0, 0, 0});
  EXPECT_EQ(m_host.GetBufferSize().cx, 10);
  EXPECT_EQ(m_host.GetBufferSize().cy, 10);
  // A size that is not empty but still under the minimum must not shrink the buffer either.
  m_host.MoveWindow(0, 0, 5, 5);
  EXPECT_EQ(m_host.GetBufferSize().cx, 10);
  EXPECT_EQ(m_host.GetBufferSize().cy, 10);
  m_host.MoveWindow(0, 0, 200, 120);
  RECT client{};
  // The qualified call runs CWnd's own version, whatever the host class declares under that name.
  // The buffer is compared with this rectangle, not with the 200 × 120 passed to MoveWindow,
  // because a client area can be smaller than its window.
  m_host.CWnd::GetClientRect(&client);
  EXPECT_EQ(m_host.GetBufferSize().cx, client.right);
  EXPECT_EQ(m_host.GetBufferSize().cy, client.bottom);
}

TEST_F(GridHostWindowTest, DraggingBelowScrollsOneRowPer70MillisecondsUntilRelease) {
  // Forty rows of 20 pixels are far taller than the 200-pixel window, so there is room to scroll
  // for the whole test.
  Open({0, 0, 300, 200}, 40);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 150, 50);
  ASSERT_EQ(::GetCapture(), m_host.GetSafeHwnd());
  Send(WM_MOUSEMOVE, MK_LBUTTON, 150, 260);
  EXPECT_TRUE(m_host.IsAutoScrolling());
  // One millisecond short of the period nothing may have moved; the next millisecond completes the
  // first tick, which scrolls one row of 20 pixels.
  m_driver.Advance(69);
  EXPECT_EQ(m_host.GetVertPos(), 0);
  m_driver.Advance(1);
  EXPECT_EQ(m_host.GetVertPos(), 20);
  // Two more periods, so two more rows: 20 + 2 × 20 = 60.
  m_driver.Advance(140);
  EXPECT_EQ(m_host.GetVertPos(), 60);
  // Back inside the scrolling area the ticks stop.
  Send(WM_MOUSEMOVE, MK_LBUTTON, 150, 100);
  EXPECT_FALSE(m_host.IsAutoScrolling());
  m_driver.Advance(140);
  EXPECT_EQ(m_host.GetVertPos(), 60);
  // Over the header band it scrolls up.
  Send(WM_MOUSEMOVE, MK_LBUTTON, 150, 5);
  m_driver.Advance(70);
  EXPECT_EQ(m_host.GetVertPos(), 40);
  Send(WM_LBUTTONUP, 0, 150, 5);
  EXPECT_FALSE(m_host.IsAutoScrolling());
  m_driver.Advance(140);
  EXPECT_EQ(m_host.GetVertPos(), 40);
}

TEST_F(GridHostWindowTest, DragOnTheBottomEdgeRunsTheTimerAndScrollsNothing) {
  Open({0, 0, 300, 200}, 40);
  RECT client{};
  m_host.CWnd::GetClientRect(&client);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 150, 50);
  // client.bottom is the first y below the client, so the pointer counts as outside and the timer
  // starts, but at distance zero three full periods still scroll nothing.
  Send(WM_MOUSEMOVE, MK_LBUTTON, 150, client.bottom);
  EXPECT_TRUE(m_host.IsAutoScrolling());
  m_driver.Advance(210);
  EXPECT_EQ(m_host.GetVertPos(), 0);
  // Without the capture a move outside stops the timer.
  ::ReleaseCapture();
  Send(WM_MOUSEMOVE, 0, 150, client.bottom + 30);
  EXPECT_FALSE(m_host.IsAutoScrolling());
}

TEST_F(GridHostWindowTest, WheelPrefersTheVerticalBarAndShiftTheHorizontal) {
  Open();
  std::vector<std::string> log;
  LoggingSinks sinks(&log, "s");
  m_host.m_ScrollSinks.Add(&sinks);
  // With neither scroll bar shown the wheel is declined and no sink is called.
  EXPECT_FALSE(m_host.DoMouseWheel(0, -120, CPoint(10, 10)));
  EXPECT_TRUE(log.empty());
  m_host.ShowScrollBar(SB_VERT, TRUE);
  RECT client{};
  m_host.CWnd::GetClientRect(&client);
  // One notch of 120 scrolls a tenth of the client height less 2. For a client 200 high that is
  // 198 / 10 = 19.
  const int height = client.bottom - 2;
  EXPECT_TRUE(m_host.DoMouseWheel(0, -120, CPoint(10, 10)));
  EXPECT_TRUE(m_host.DoMouseWheel(MK_SHIFT, -120, CPoint(10, 10)));  // no horizontal bar
  m_host.ShowScrollBar(SB_HORZ, TRUE);
  // The horizontal bar takes height from the client, so the rectangle is read again before the
  // last two expectations use it.
  m_host.CWnd::GetClientRect(&client);
  EXPECT_TRUE(m_host.DoMouseWheel(MK_SHIFT, 240, CPoint(10, 10)));
  EXPECT_TRUE(m_host.DoMouseWheel(0, -1200, CPoint(10, 10)));  // capped at nine tenths
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "s:ScrollVert:" + std::to_string(height / 10));
  EXPECT_EQ(log[1], "s:ScrollVert:" + std::to_string(height / 10));
  // Two notches away from the user give a negative delta. The product is formed before the
  // division: for a client 300 wide, -2 × 298 / 10 = -59, whereas dividing first would give -58.
  EXPECT_EQ(log[2], "s:ScrollHorz:" + std::to_string(-2 * (client.right - 2) / 10));
  // Ten notches would amount to the full height, so the cap shows: with 180 usable pixels the
  // delta is 162, not 180.
  EXPECT_EQ(log[3], "s:ScrollVert:" + std::to_string((client.bottom - 2) * 9 / 10));
}

TEST_F(GridHostWindowTest, LettersAndDigitsSkipTheSinksBeforeTheAccelerators) {
  Open();
  std::vector<std::string> log;
  // The first sink declines and the second accepts. TRUE for the keys below therefore shows that a
  // refusal neither stops the round nor settles the answer.
  LoggingSinks first(&log, "a", 0);
  LoggingSinks second(&log, "b", 1);
  m_host.m_keySinks.Add(&first);
  m_host.m_keySinks.Add(&second);
  m_host.m_keySinks.Add(&first);  // listed once
  for (WPARAM key : {WPARAM{'A'}, WPARAM{'Z'}, WPARAM{'5'}, WPARAM{VK_NUMPAD3}}) {
    EXPECT_FALSE(PreTranslate(WM_KEYDOWN, key)) << key;
  }
  EXPECT_TRUE(log.empty());
  for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_DELETE}, WPARAM{VK_LEFT}, WPARAM{VK_F2}}) {
    EXPECT_TRUE(PreTranslate(WM_KEYDOWN, key)) << key;
  }
  // A character message does go to the sinks, though the key-down of a letter does not; otherwise
  // typing could not start an edit.
  EXPECT_TRUE(PreTranslate(WM_CHAR, 'x'));
  const std::vector<std::string> expected = {"a:Key:13", "b:Key:13", "a:Key:46",  "b:Key:46",  "a:Key:37",
                                             "b:Key:37", "a:Key:113", "b:Key:113", "a:Char:120", "b:Char:120"};
  EXPECT_EQ(log, expected);
  // The last sink's answer decides: declined keys go on.
  LoggingSinks declining(&log, "c", 0);
  m_host.m_keySinks.Add(&declining);
  EXPECT_FALSE(PreTranslate(WM_KEYDOWN, VK_RETURN));
}

TEST_F(GridHostWindowTest, ScrollBarCodesReachTheSinksAndTopBottomAndEndAreIgnored) {
  Open();
  std::vector<std::string> log;
  LoggingSinks sinks(&log, "s");
  m_host.m_ScrollSinks.Add(&sinks);
  ::SendMessage(m_host.GetSafeHwnd(), WM_VSCROLL, SB_LINEDOWN, 0);
  ::SendMessage(m_host.GetSafeHwnd(), WM_VSCROLL, SB_TOP, 0);
  ::SendMessage(m_host.GetSafeHwnd(), WM_VSCROLL, SB_BOTTOM, 0);
  ::SendMessage(m_host.GetSafeHwnd(), WM_VSCROLL, SB_ENDSCROLL, 0);
  ::SendMessage(m_host.GetSafeHwnd(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0xFFF0), 0);
  // The thumb position is the high word read as unsigned: 0xFFF0 arrives as 65520, where a signed
  // reading would give -16.
  EXPECT_EQ(log, (std::vector<std::string>{"s:LineDown:0", "s:HorzThumb:65520"}));
}

TEST_F(GridHostWindowTest, RangeExceptionNeverLeavesAMessageHandler) {
  Open();
  std::vector<std::string> log;
  LoggingSinks sinks(&log, "s");
  m_host.m_mouseSinks.Add(&sinks);
  EXPECT_NO_THROW(Send(WM_LBUTTONDOWN, MK_LBUTTON, 13, 10));
  // Ends the failed press, so that the next one starts from a released button.
  Send(WM_LBUTTONUP, 0, 13, 10);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 14, 10);
  // The single entry shows both that the throwing press logged nothing and that the host still
  // dispatches to the same sink afterwards.
  EXPECT_EQ(log, (std::vector<std::string>{"s:Down:14"}));
  Send(WM_LBUTTONUP, 0, 14, 10);
}

TEST_F(GridHostWindowTest, LostCaptureEndsARowDragAndAColumnResize) {
  Open({0, 0, 300, 200}, 40);
  CGridCrossModeFactory* modes = m_grid->GetModeFactory();
  // A row drag running the auto-scroll.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 150, 50);
  ASSERT_EQ(m_grid->GetMode(), modes->GetMode(6));
  Send(WM_MOUSEMOVE, MK_LBUTTON, 150, 260);
  ASSERT_TRUE(m_host.IsAutoScrolling());
  ::SetCapture(m_owner.GetSafeHwnd());
  // Giving the capture to the owner makes the system tell the host it has lost it. That alone must
  // return the grid to mode 0, stop the timer and leave redraw on, since no button release has
  // come.
  EXPECT_EQ(m_grid->GetMode(), modes->GetMode(0));
  EXPECT_FALSE(m_host.IsAutoScrolling());
  EXPECT_TRUE(m_grid->IsRedrawEnabled());
  ::ReleaseCapture();
  // A column resize: the border of columns 1 and 2 at x 40 in the header.
  Send(WM_MOUSEMOVE, 0, 42, 10);
  // x 42 is 2 pixels right of the border, close enough for the hover mode 3; the press then turns
  // it into the resize mode 4.
  ASSERT_EQ(m_grid->GetMode(), modes->GetMode(3));
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 42, 10);
  ASSERT_EQ(m_grid->GetMode(), modes->GetMode(4));
  Send(WM_MOUSEMOVE, MK_LBUTTON, 120, 10);
  ::SetCapture(m_owner.GetSafeHwnd());
  EXPECT_EQ(m_grid->GetMode(), modes->GetMode(0));
  ::ReleaseCapture();
  Send(WM_LBUTTONUP, 0, 120, 10);
  // The drag to x 120 would have widened column 1, but the lost capture dropped it. The late
  // release finds mode 0 and must not apply it, so the width stays at 20.
  EXPECT_EQ(m_grid->GetColumn(1)->m_Width, 20);
}
