// Window handles, geometry, texts and the paint cycle onto a window's pixels.
#include <gtest/gtest.h>

#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowTable.h"

namespace {

class PaintingWnd : public CWnd {
 public:
  int paints = 0;
  void OnPaint() {
    ++paints;
    CPaintDC dc(this);
    CBrush red(RGB(255, 0, 0));
    RECT r{10, 10, 30, 20};
    dc.FillRect(&r, &red);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PaintingWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

class Window : public ::testing::Test {
 protected:
  UiTestDriver driver;
};

TEST_F(Window, PaintCycleDrawsOnTheWindowsPixels) {
  PaintingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Paint", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr));
  driver.Pump();
  EXPECT_EQ(wnd.paints, 1);
  EXPECT_EQ(driver.Pixel(wnd, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(driver.Pixel(wnd, 29, 19), RGB(255, 0, 0));
  EXPECT_EQ(driver.Pixel(wnd, 30, 19), RGB(255, 255, 255));  // erased to the window colour
  EXPECT_EQ(driver.Pixel(wnd, 60, 0), CLR_INVALID);

  // Nothing invalid: no further paint. An invalid part repaints once.
  driver.Pump();
  EXPECT_EQ(wnd.paints, 1);
  RECT part{0, 0, 5, 5};
  wnd.InvalidateRect(&part);
  wnd.UpdateWindow();
  EXPECT_EQ(wnd.paints, 2);
}

TEST_F(Window, StaleHandlesFailCleanly) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  const HWND stale = wnd.m_hWnd;
  EXPECT_EQ(CWnd::FromHandle(stale), &wnd);
  ASSERT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(stale));
  EXPECT_EQ(CWnd::FromHandle(stale), nullptr);
  EXPECT_EQ(SendMessage(stale, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")), 0);
  EXPECT_FALSE(PostMessage(stale, WM_USER, 0, 0));
  RECT r;
  EXPECT_FALSE(GetClientRect(stale, &r));
  EXPECT_FALSE(DestroyWindow(stale));

  CWnd next;
  ASSERT_TRUE(next.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_NE(next.m_hWnd, stale);  // never handed out again
}

TEST_F(Window, ChildGeometryTextAndRelations) {
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "Top", WS_POPUP | WS_VISIBLE, 100, 50, 200, 100, nullptr, nullptr));
  CWnd first;
  CWnd second;
  ASSERT_TRUE(first.Create(nullptr, "First", WS_VISIBLE, CRect(10, 20, 60, 40), &top, 7));
  ASSERT_TRUE(second.Create(nullptr, "Second", WS_VISIBLE, CRect(0, 0, 5, 5), &top, 8));
  EXPECT_EQ(FindWindow(nullptr, "Top"), top.m_hWnd);
  EXPECT_EQ(FindWindow("afxwnd", "Top"), top.m_hWnd);
  EXPECT_EQ(FindWindow("MouseZ", "Magellan MSWHEEL"), nullptr);
  char className[16];
  EXPECT_EQ(GetClassName(first, className, sizeof className), 6);
  EXPECT_STREQ(className, "AfxWnd");
  EXPECT_EQ(first.GetParent(), &top);
  EXPECT_EQ(top.GetDlgItem(8), &second);
  EXPECT_EQ(first.GetDlgCtrlID(), 7);
  EXPECT_EQ(top.GetWindow(GW_CHILD), &first);  // first created comes first
  EXPECT_EQ(first.GetWindow(GW_HWNDNEXT), &second);

  CRect client;
  first.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 50, 20));
  CRect screen;
  first.GetWindowRect(&screen);
  EXPECT_EQ(screen, CRect(110, 70, 160, 90));
  CPoint p(1, 2);
  first.MapWindowPoints(&second, &p, 1);
  EXPECT_EQ(p, CPoint(11, 22));

  first.MoveWindow(0, 0, 30, 30);
  first.GetWindowRect(&screen);
  EXPECT_EQ(screen, CRect(100, 50, 130, 80));

  CString text;
  first.SetWindowText("Renamed");
  first.GetWindowText(text);
  EXPECT_EQ(text, "Renamed");
  EXPECT_EQ(driver.WindowText(first), "Renamed");
  char small[4];
  EXPECT_EQ(first.GetWindowText(small, 4), 3);
  EXPECT_STREQ(small, "Ren");

  EXPECT_TRUE(first.SetProp("Tag", reinterpret_cast<HANDLE>(5)));
  EXPECT_EQ(first.GetProp("TAG"), reinterpret_cast<HANDLE>(5));
  EXPECT_EQ(first.RemoveProp("tag"), reinterpret_cast<HANDLE>(5));
  EXPECT_EQ(first.GetProp("Tag"), nullptr);
  SetWindowLongPtr(first, GWLP_USERDATA, 42);
  EXPECT_EQ(GetWindowLongPtr(first, GWLP_USERDATA), 42);

  int count = 0;
  EnumChildWindows(top, [](HWND, LPARAM l) -> BOOL { ++*reinterpret_cast<int*>(l); return TRUE; },
                   reinterpret_cast<LPARAM>(&count));
  EXPECT_EQ(count, 2);

  // Destroying the parent takes the children along.
  const HWND child = first.m_hWnd;
  top.DestroyWindow();
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(first.m_hWnd, nullptr);
}

TEST_F(Window, ScrollingMovesPixelsAndInvalidatesWhatItUncovers) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, nullptr, nullptr));
  driver.Pump();
  {
    CClientDC dc(&wnd);
    dc.SetPixel(5, 5, RGB(0, 0, 0));
  }
  wnd.ScrollWindow(10, 0);
  CRect update;
  EXPECT_TRUE(wnd.GetUpdateRect(&update));
  EXPECT_EQ(update, CRect(0, 0, 10, 20));
  wnd.ValidateRect(nullptr);  // keep the default paint from erasing the moved pixel
  EXPECT_EQ(driver.Pixel(wnd, 15, 5), RGB(0, 0, 0));
  EXPECT_EQ(driver.Pixel(wnd, 5, 5), RGB(0, 0, 0));  // not repainted: still the old pixel
  EXPECT_FALSE(wnd.GetUpdateRect(&update));
}

// A client area its children cover whole keeps no pixels of its own; any of
// it read, or uncovered, is painted again first, so it reads and shows as
// though it had kept them.
TEST_F(Window, ClientAreaCoveredByChildrenKeepsNoPixelsYetReadsAndShowsTheSame) {
  PaintingWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr));
  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 40), &parent, 1));
  driver.Pump();
  ASSERT_GE(parent.paints, 1);
  EXPECT_EQ(ui::Find(parent)->surface, nullptr);
  EXPECT_NE(ui::Find(child)->surface, nullptr);  // shown: nothing covers it

  // Read while still covered: painted again for the reader.
  EXPECT_EQ(driver.Pixel(parent, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(driver.Pixel(parent, 40, 30), RGB(255, 255, 255));

  // A child that does not cover it whole leaves the parent its pixels.
  parent.Invalidate();
  child.SetWindowPos(nullptr, 0, 0, 5, 5, SWP_NOZORDER | SWP_NOACTIVATE);
  driver.Pump();
  ASSERT_NE(ui::Find(parent)->surface, nullptr);
  const std::vector<COLORREF> shown = driver.ShownPixels(parent.m_hWnd);
  ASSERT_EQ(shown.size(), 60u * 40u);
  EXPECT_EQ(shown[12 * 60 + 12], RGB(255, 0, 0));
  EXPECT_EQ(shown[30 * 60 + 40], RGB(255, 255, 255));
}

// Each step paints every pixel its own colour, resizes, and reads the
// window back: the part both sizes share keeps its pixels, the rest is new
// and white. The steps widen, narrow, heighten and shorten the window in
// every combination, and shrink it far and grow it back.
TEST_F(Window, ResizingKeepsTheSharedPixelsAndWhitensTheRest) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 6, 4, nullptr, nullptr));
  driver.Pump();
  const CSize sizes[] = {{9, 4}, {9, 7}, {4, 3}, {8, 2}, {3, 6}, {3, 6}, {12, 1}, {1, 1}, {11, 9}, {5, 9}};
  auto colour = [](int step, int x, int y) { return RGB(x * 20, y * 20, step * 10); };
  int width = 6;
  int height = 4;
  for (int step = 0; step < static_cast<int>(std::size(sizes)); ++step) {
    {
      CClientDC dc(&wnd);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) dc.SetPixel(x, y, colour(step, x, y));
    }
    const CSize to = sizes[step];
    wnd.SetWindowPos(nullptr, 0, 0, to.cx, to.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    wnd.ValidateRect(nullptr);  // what the resize made new stays as the resize left it
    for (int y = 0; y < to.cy; ++y) {
      for (int x = 0; x < to.cx; ++x) {
        const COLORREF expected = x < width && y < height ? colour(step, x, y) : RGB(255, 255, 255);
        ASSERT_EQ(driver.Pixel(wnd, x, y), expected) << "step " << step << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(driver.Pixel(wnd, to.cx, 0), CLR_INVALID);
    width = to.cx;
    height = to.cy;
  }
}

TEST_F(Window, LockedWindowsPaintOnlyOnceUnlocked) {
  PaintingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr));
  ASSERT_TRUE(LockWindowUpdate(wnd));
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_FALSE(LockWindowUpdate(other));  // one at a time
  driver.Pump();
  wnd.UpdateWindow();
  EXPECT_EQ(wnd.paints, 0);
  LockWindowUpdate(nullptr);
  driver.Pump();
  EXPECT_EQ(wnd.paints, 1);
}

TEST_F(Window, SystemMetricsAreTheClassicOnes) {
  SetScreenDpiForTesting(96);
  EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CYSIZE), 18);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
  EXPECT_EQ(GetSystemMetrics(9999), 0);
}

// A window that owns itself and refuses its creation.
class RefusingWnd : public CWnd {
 public:
  explicit RefusingWnd(bool* deleted) : m_deleted(deleted) {}
  int OnCreate(LPCREATESTRUCT) { return -1; }
  void PostNcDestroy() override {
    *m_deleted = true;
    delete this;
  }
  DECLARE_MESSAGE_MAP()

 private:
  bool* m_deleted;
};
BEGIN_MESSAGE_MAP(RefusingWnd, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(Window, RefusedCreationMayDeleteTheWindowObject) {
  bool deleted = false;
  auto* wnd = new RefusingWnd(&deleted);
  EXPECT_FALSE(wnd->CreateEx(0, nullptr, "No", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_TRUE(deleted);
}

}  // namespace
