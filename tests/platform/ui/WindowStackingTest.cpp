// What the screen shows where child windows overlap: the window on top,
// also when a window beneath it moved its children just before.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/CGdiObject.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiTestDriver.h"

namespace {

// Fills its client area with its colour.
class ColourWnd : public CWnd {
 public:
  explicit ColourWnd(COLORREF colour) : m_colour(colour) {}
  void OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CBrush brush(m_colour);
    dc.FillRect(&client, &brush);
  }
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  COLORREF m_colour;
};
BEGIN_MESSAGE_MAP(ColourWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

int CountOtherThan(const std::vector<COLORREF>& pixels, COLORREF colour) {
  int others = 0;
  for (COLORREF pixel : pixels) others += pixel != colour ? 1 : 0;
  return others;
}

// As an older frame beneath a newer one gets its border back when the
// newer one is maximised: its client area moves, and every child with it,
// while the newer window waits to be painted.
TEST(WindowStacking, AWindowStaysOnTopOfOneWhoseChildrenMovedBeneathIt) {
  UiTestDriver driver;
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "Top", WS_POPUP | WS_VISIBLE, 0, 0, 320, 260, nullptr, nullptr));
  // The area the frames live in, as a main frame's client window.
  ColourWnd area(RGB(128, 128, 128));
  ASSERT_TRUE(area.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 300, 240, top.m_hWnd,
                            nullptr));
  ColourWnd lower(RGB(255, 0, 0));
  ASSERT_TRUE(lower.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 300, 240, area.m_hWnd,
                             nullptr));
  ColourWnd lowerChild(RGB(0, 0, 255));
  ASSERT_TRUE(lowerChild.Create(nullptr, "", WS_VISIBLE, CRect(220, 150, 290, 230), &lower, 1));
  ColourWnd upper(RGB(0, 255, 0));
  ASSERT_TRUE(upper.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 200, 240, area.m_hWnd,
                             nullptr));
  upper.BringWindowToTop();
  driver.Pump();
  ASSERT_EQ(CountOtherThan(driver.ShownPixels(upper.m_hWnd), RGB(0, 255, 0)), 0);

  upper.Invalidate();
  lower.ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
  const std::vector<COLORREF> shown = driver.ShownPixels(upper.m_hWnd);
  ASSERT_EQ(shown.size(), 200u * 240u);
  EXPECT_EQ(CountOtherThan(shown, RGB(0, 255, 0)), 0);
}

}  // namespace
