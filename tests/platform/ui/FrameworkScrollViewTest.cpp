// Scroll views: sizes and bars, scrolling by bar codes and the wheel, and
// the DC origin that follows the scroll position.
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/framework/CScrollView.h"
#include "tests/platform/ui/FrameworkFixture.h"

namespace fw {
namespace {

// Shows a 1000 by 2000 document that is green only in its top 100 rows, so that painted pixels as
// well as the scroll position tell where the view stands. The fixture opens a document, which
// creates the view through the template, then sizes the frame and keeps the view pointer. One test
// sends scroll bar codes; the other uses the wheel and direct calls and checks the DC origin and
// the pixels.
class CSheetView : public CScrollView {
  DECLARE_DYNCREATE(CSheetView)

 public:
  void OnDraw(CDC* dc) override { dc->FillSolidRect(0, 0, 1000, 100, RGB(0, 255, 0)); }
  // A page size of 0 selects the default of a tenth of the total, 2000 / 10 = 200, hence the step
  // from 20 to 220 in the test.
  void OnInitialUpdate() override { SetScrollSizes(MM_TEXT, CSize(1000, 2000), CSize(0, 0), CSize(10, 20)); }
};
IMPLEMENT_DYNCREATE(CSheetView, CScrollView)

class FrameworkScrollView : public FrameworkTest {
 protected:
  FrameworkScrollView() {
    m_app.AddDocTemplate(new CSingleDocTemplate(kNoteTypeId, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame),
                                                RUNTIME_CLASS(CSheetView)));
    m_app.OnFileNew();
    auto* frame = static_cast<CFrameWnd*>(m_app.m_pMainWnd);
    frame->MoveWindow(0, 0, 400, 300);
    m_view = static_cast<CSheetView*>(frame->GetActiveView());
  }
  CSheetView* m_view = nullptr;
};

TEST_F(FrameworkScrollView, BarsFollowTheSizesAndCodes) {
  ASSERT_NE(m_view, nullptr);
  CRect client;
  m_view->GetClientRect(&client);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(m_view->GetSafeHwnd(), SB_VERT, &info));
  // nMax is inclusive: 2000 rows are numbered 0 to 1999.
  EXPECT_EQ(info.nMax, 1999);
  EXPECT_EQ(info.nPage, static_cast<UINT>(client.Height()));

  struct Step {
    UINT message;
    UINT code;
    CPoint expected;
  };
  const LONG bottom = 2000 - client.Height();
  // Each step starts where the last one ended, so their order matters. A line down at the bottom
  // and a line up at the top must not move the view.
  const Step steps[] = {
      {WM_VSCROLL, SB_LINEDOWN, CPoint(0, 20)},    {WM_VSCROLL, SB_PAGEDOWN, CPoint(0, 220)},
      {WM_VSCROLL, SB_BOTTOM, CPoint(0, bottom)},  {WM_VSCROLL, SB_LINEDOWN, CPoint(0, bottom)},
      {WM_HSCROLL, SB_LINERIGHT, CPoint(10, bottom)}, {WM_VSCROLL, SB_TOP, CPoint(10, 0)},
      {WM_VSCROLL, SB_LINEUP, CPoint(10, 0)},
  };
  for (const Step& s : steps) {
    SendMessage(m_view->GetSafeHwnd(), s.message, s.code, 0);
    EXPECT_EQ(m_view->GetScrollPosition(), s.expected) << s.message << " " << s.code;
  }
}

TEST_F(FrameworkScrollView, WheelAndScrollToPositionMoveTheOrigin) {
  ASSERT_NE(m_view, nullptr);
  m_driver.Wheel(m_view->GetSafeHwnd(), POINT{50, 50}, -120);
  EXPECT_EQ(m_view->GetScrollPosition(), CPoint(0, 60)) << "three lines a notch";
  // The negative x is clamped to 0.
  m_view->ScrollToPosition(CPoint(-5, 150));
  EXPECT_EQ(m_view->GetScrollPosition(), CPoint(0, 150));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  m_view->OnPrepareDC(&dc);
  // The origin is the negated position, so document row 150 lands on window row 0.
  EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, -150));
  // Painted content moves up with the scroll position: row 0 of the
  // document (green, 100 high) is now above the window.
  EXPECT_NE(m_driver.Pixel(m_view->GetSafeHwnd(), 5, 5), RGB(0, 255, 0));
  m_view->ScrollToPosition(CPoint(0, 0));
  EXPECT_EQ(m_driver.Pixel(m_view->GetSafeHwnd(), 5, 5), RGB(0, 255, 0));
}

}  // namespace
}  // namespace fw
