// The middle-button auto-scroll window: the step of each 10 ms tick, the
// image it shows, an owner that cannot scroll, a print preview at its
// limits, an owner that scrolls by rows, and closing.
#include <gtest/gtest.h>

#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CPreviewView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/gdi/CRgn.h"
#include "platform/shell/Resources.h"
#include "resources/resource.h"
#include "core/CPageContext.h"
#include "platform/ui/controls/CScrollBar.h"
#include "tests/view/MapViewFixture.h"
#include "tests/view/OwnerWindowSupport.h"
#include "view/mapview/CAutoScrollWnd.h"

namespace {

TEST(AutoScrollStep, DeadZoneSpeedAndCursorFollowThePointersOffset) {
  struct Case {
    int dx, dy;
    BOOL noHorizontal, noVertical;
    int sx, sy;
    UINT cursor;
  };
  const Case cases[] = {
      {4, -4, FALSE, FALSE, 0, 0, IDC_AUTOSCROLL_REST_BOTH},
      {5, 7, FALSE, FALSE, 0, 0, IDC_AUTOSCROLL_REST_BOTH},
      {8, 0, FALSE, FALSE, 1, 0, IDC_AUTOSCROLL_RIGHT},
      {-20, 4, FALSE, FALSE, -2, 0, IDC_AUTOSCROLL_LEFT},
      {0, -20, FALSE, FALSE, 0, -2, IDC_AUTOSCROLL_UP},
      {7, 15, FALSE, FALSE, 0, 1, IDC_AUTOSCROLL_DOWN},
      {-20, -20, FALSE, FALSE, -2, -2, IDC_AUTOSCROLL_UP_LEFT},
      {-20, 15, FALSE, FALSE, -2, 1, IDC_AUTOSCROLL_DOWN_LEFT},
      {15, 8, FALSE, FALSE, 1, 1, IDC_AUTOSCROLL_DOWN_RIGHT},
      {8, -20, FALSE, FALSE, 1, -2, IDC_AUTOSCROLL_UP_RIGHT},
      // An axis that cannot scroll ignores the pointer along it.
      {15, -20, TRUE, FALSE, 0, -2, IDC_AUTOSCROLL_UP},
      {15, -20, FALSE, TRUE, 1, 0, IDC_AUTOSCROLL_RIGHT},
      {-20, 4, TRUE, FALSE, 0, 0, IDC_AUTOSCROLL_REST_VERT},
      {4, -20, FALSE, TRUE, 0, 0, IDC_AUTOSCROLL_REST_HORZ},
  };
  for (const Case& c : cases) {
    const CAutoScrollWnd::CStep step = CAutoScrollWnd::ComputeStep(c.dx, c.dy, c.noHorizontal, c.noVertical);
    EXPECT_EQ(step.sx, c.sx) << c.dx << "," << c.dy;
    EXPECT_EQ(step.sy, c.sy) << c.dx << "," << c.dy;
    EXPECT_EQ(step.cursorId, c.cursor) << c.dx << "," << c.dy;
  }
}

// An owner that scrolls by rows, as the library bar does.
class RowsOwner : public CWnd, public IAutoScrollRows {
 public:
  void ScrollStep(int, int delta) override { steps.push_back(delta); }
  std::vector<int> steps;
};

// A preview whose pages are larger than its window.
class LargePreview : public CPreviewView {
 public:
  void OnDraw(CDC*) override {}
};

class AutoScrollTest : public owner_window::OwnerWindowFixture<RowsOwner> {
 protected:
  // Opens the window with the pointer at (x, y) of the screen.
  CAutoScrollWnd* Open(CWnd* owner, BOOL vertical, BOOL horizontal, int x = 300, int y = 250) {
    ::SetCursorPos(x, y);
    auto* window = new CAutoScrollWnd;
    return window->Create(owner, vertical, horizontal) ? window : nullptr;
  }
  // Puts the pointer at offset from the anchor and lets one tick pass.
  void Tick(CAutoScrollWnd* window, int dx, int dy) {
    CPoint anchor = window->m_ptAnchor;
    window->m_pOwner->ClientToScreen(&anchor);
    ::SetCursorPos(anchor.x + dx, anchor.y + dy);
    m_driver.Advance(CAutoScrollWnd::kTimerPeriod);
  }
};

// Opening centres the 30-pixel round window on the press, moves the pointer
// 15 pixels up and left and shows the image of the possible directions;
// closing moves the pointer back.
TEST_F(AutoScrollTest, OpensUnderThePointerAndAMiddleClickClosesIt) {
  struct Case {
    BOOL vertical, horizontal;
    int image;
  };
  for (const Case c : {Case{TRUE, TRUE, 0}, Case{FALSE, TRUE, 26}, Case{TRUE, FALSE, 52}}) {
    CAutoScrollWnd* window = Open(&m_owner, c.vertical, c.horizontal);
    ASSERT_NE(window, nullptr);
    const HWND handle = window->GetSafeHwnd();
    EXPECT_EQ(window->m_nImageX, c.image);
    CPoint pointer;
    ::GetCursorPos(&pointer);
    EXPECT_EQ(pointer, CPoint(285, 235));
    EXPECT_EQ(window->m_ptAnchor, CPoint(185, 135));
    CRect place;
    window->GetWindowRect(&place);
    EXPECT_EQ(place, CRect(285, 235, 315, 265));
    EXPECT_EQ(::GetCapture(), handle);
    CRgn shape;
    shape.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(window->GetWindowRgn(static_cast<HRGN>(shape.GetSafeHandle())), ERROR);
    CRect box;
    shape.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(2, 2, 29, 29));

    // Releasing the button leaves it open; the next middle press closes it.
    ::SendMessage(handle, WM_MBUTTONUP, 0, 0);
    EXPECT_TRUE(::IsWindow(handle));
    ::SendMessage(handle, WM_MBUTTONDOWN, MK_MBUTTON, 0);
    EXPECT_FALSE(::IsWindow(handle));
    ::GetCursorPos(&pointer);
    EXPECT_EQ(pointer, CPoint(300, 250));
    EXPECT_EQ(::GetCapture(), static_cast<HWND>(nullptr));
  }
}

// Any key closes it as well, and the timer stops with it.
TEST_F(AutoScrollTest, AKeyClosesItAndTheTicksStop) {
  CAutoScrollWnd* window = Open(&m_owner, TRUE, FALSE);
  ASSERT_NE(window, nullptr);
  Tick(window, 0, 40);
  ASSERT_EQ(m_owner.steps.size(), 1u);
  ::SendMessage(window->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  m_driver.Advance(100);
  EXPECT_EQ(m_owner.steps.size(), 1u);
}

// Nothing to scroll: no window, and the object is freed (the leak checker
// would report it otherwise).
TEST_F(AutoScrollTest, NothingToScrollOpensNoWindow) {
  EXPECT_EQ(Open(&m_owner, FALSE, FALSE), nullptr);
  EXPECT_EQ(::GetCapture(), static_cast<HWND>(nullptr));
  EXPECT_FALSE(StartAutoScroll(&m_owner, FALSE, FALSE));
}

// The library bar's way: one row per tick in the direction of the pointer,
// whatever its distance; no vertical offset, no step.
TEST_F(AutoScrollTest, AnOwnerOfRowsMovesOneRowPerTick) {
  CAutoScrollWnd* window = Open(&m_owner, TRUE, FALSE);
  ASSERT_NE(window, nullptr);
  Tick(window, 0, 9);
  Tick(window, 50, 100);
  Tick(window, 0, -30);
  Tick(window, 60, 2);
  EXPECT_EQ(m_owner.steps, (std::vector<int>{1, 12, -3}));
  window->DestroyWindow();
}

// An owner that goes while the window is open: the next tick closes the
// window without reaching the owner.
TEST_F(AutoScrollTest, AnOwnerThatGoesClosesTheWindowAtTheNextTick) {
  auto* owner = new RowsOwner;
  ASSERT_TRUE(owner->CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  CAutoScrollWnd* window = Open(owner, TRUE, FALSE);
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetSafeHwnd();
  delete owner;
  m_driver.Advance(CAutoScrollWnd::kTimerPeriod);
  EXPECT_FALSE(::IsWindow(handle));
}

// A print preview scrolls within its scroll limits; at both limits nothing
// is scrolled or repainted.
TEST_F(AutoScrollTest, APreviewStopsAtItsLimits) {
  auto* preview = new LargePreview;
  ASSERT_TRUE(preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, CRect(0, 0, 200, 150),
                              &m_owner, 1, nullptr));
  preview->SetScrollSizes(MM_TEXT, CSize(400, 300));
  const int limitX = preview->GetScrollLimit(SB_HORZ);
  const int limitY = preview->GetScrollLimit(SB_VERT);
  ASSERT_GT(limitX, 20);
  ASSERT_GT(limitY, 20);
  CAutoScrollWnd* window = Open(preview, TRUE, TRUE, 200, 200);
  ASSERT_NE(window, nullptr);
  Tick(window, 80, 40);
  EXPECT_EQ(preview->GetScrollPos(SB_HORZ), 10);
  EXPECT_EQ(preview->GetScrollPos(SB_VERT), 5);
  Tick(window, -160, -160);
  EXPECT_EQ(preview->GetScrollPos(SB_HORZ), 0);
  EXPECT_EQ(preview->GetScrollPos(SB_VERT), 0);
  for (int i = 0; i < 100; ++i) Tick(window, 400, 400);
  EXPECT_EQ(preview->GetScrollPos(SB_HORZ), limitX);
  EXPECT_EQ(preview->GetScrollPos(SB_VERT), limitY);
  preview->ValidateRect(nullptr);
  Tick(window, 400, 400);
  CRect update;
  EXPECT_FALSE(preview->GetUpdateRect(&update, FALSE));
  window->DestroyWindow();
  preview->DestroyWindow();
}

// The map view's middle button: the window opens for the view when its
// frame's bars can scroll, not with Ctrl held; each tick scrolls the view
// through its own scroll code.
class MapViewAutoScrollTest : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    SetClientSize(m_view, 800, 600);
    CDrawing* drawing = m_document->GetDrawing();
    drawing->PageWidth = 4000.0;
    drawing->PageHeight = 4000.0;
    CPageContext* context = m_view->GetPageContext();
    context->SetDrawing(drawing);
    context->SetCurrentPage(drawing->GetPage(0));
    context->SetZoom(1.0);
    context->UpdateScale();
    m_view->m_pRootGroup = static_cast<CGroupObject*>(drawing->GetPage(0)->GetRootGroup());
    m_view->ResetScrollExtent(1, 2000, 2000);
  }
};

TEST_F(MapViewAutoScrollTest, TheMiddleButtonScrollsTheView) {
  CScrollBar* horizontal = m_view->GetFrameScrollBar(SB_HORZ);
  CScrollBar* vertical = m_view->GetFrameScrollBar(SB_VERT);
  ASSERT_NE(horizontal, nullptr);
  ASSERT_NE(vertical, nullptr);
  ASSERT_TRUE(horizontal->IsWindowEnabled() && vertical->IsWindowEnabled());

  m_view->OnMButtonDown(MK_MBUTTON | MK_CONTROL, CPoint(400, 300));
  EXPECT_EQ(::GetCapture(), static_cast<HWND>(nullptr));

  CPoint press(400, 300);
  m_view->ClientToScreen(&press);
  ::SetCursorPos(press.x, press.y);
  m_view->OnMButtonDown(MK_MBUTTON, CPoint(400, 300));
  auto* window = dynamic_cast<CAutoScrollWnd*>(CWnd::FromHandle(::GetCapture()));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->m_pOwner, m_view);
  EXPECT_EQ(window->m_nImageX, 0);
  const int before = horizontal->GetScrollPos();
  CPoint anchor = window->m_ptAnchor;
  m_view->ClientToScreen(&anchor);
  ::SetCursorPos(anchor.x + 80, anchor.y);
  m_driver.Advance(CAutoScrollWnd::kTimerPeriod);
  EXPECT_EQ(horizontal->GetScrollPos(), before + 10);
  window->DestroyWindow();
}

}  // namespace
