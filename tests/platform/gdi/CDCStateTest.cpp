// Saved states, mapping modes and device capabilities.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"

TEST(CDCState, RestoreDCByNumberAndRelative) {
  RasterCanvas canvas(4, 4);
  CDC& dc = canvas.dc;
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  dc.SetTextColor(RGB(1, 1, 1));
  const int first = dc.SaveDC();
  dc.SetTextColor(RGB(2, 2, 2));
  dc.SelectObject(&red);
  dc.SetMapMode(MM_LOMETRIC);
  const int second = dc.SaveDC();
  EXPECT_EQ(second, first + 1);
  dc.SetTextColor(RGB(3, 3, 3));
  dc.SaveDC();

  ASSERT_TRUE(dc.RestoreDC(-2));  // back to the state saved by the second call
  EXPECT_EQ(dc.GetTextColor(), RGB(2, 2, 2));
  EXPECT_EQ(dc.GetMapMode(), MM_LOMETRIC);
  EXPECT_EQ(dc.GetCurrentPen()->m_hObject, red.m_hObject);
  ASSERT_TRUE(dc.RestoreDC(first));
  EXPECT_EQ(dc.GetTextColor(), RGB(1, 1, 1));
  EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
  EXPECT_EQ(dc.GetCurrentPen()->m_hObject, GetStockObject(BLACK_PEN));
  // Everything saved has been used up.
  EXPECT_FALSE(dc.RestoreDC(-1));
  EXPECT_FALSE(dc.RestoreDC(first));
  EXPECT_FALSE(dc.RestoreDC(0));
}

TEST(CDCState, MappingConversionsRoundTrip) {
  RasterCanvas canvas(10, 10);
  CDC& dc = canvas.dc;
  struct Case {
    int mode;
    POINT logical;
    POINT device;
  };
  // At 96 dpi: 254 LOMETRIC units, 100 LOENGLISH units, 1440 twips per
  // inch; y grows upwards.
  const Case cases[] = {{MM_TEXT, {7, 9}, {7, 9}},
                        {MM_LOMETRIC, {254, -508}, {96, 192}},
                        {MM_LOENGLISH, {50, 25}, {48, -24}},
                        {MM_TWIPS, {1440, 720}, {96, -48}}};
  for (const Case& c : cases) {
    dc.SetMapMode(c.mode);
    POINT p = c.logical;
    dc.LPtoDP(&p);
    EXPECT_EQ(CPoint(p), CPoint(c.device)) << c.mode;
    dc.DPtoLP(&p);
    EXPECT_EQ(CPoint(p), CPoint(c.logical)) << c.mode;
  }

  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowOrg(100, 100);
  dc.SetWindowExt(1000, 500);
  dc.SetViewportExt(100, 100);
  dc.OffsetViewportOrg(5, 6);
  POINT p{200, 150};
  dc.LPtoDP(&p);
  EXPECT_EQ(CPoint(p), CPoint(15, 16));
  dc.ScaleViewportExt(2, 1, 1, 1);
  EXPECT_EQ(dc.GetViewportExt(), CSize(200, 100));
}

TEST(CDCState, IsotropicKeepsUnitsSquare) {
  RasterCanvas canvas(10, 10);
  CDC& dc = canvas.dc;
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(100, 100);
  dc.SetViewportExt(400, -200);
  EXPECT_EQ(dc.GetViewportExt(), CSize(200, -200));
  // Setting the mode twice keeps what the extents became.
  dc.SetMapMode(MM_ISOTROPIC);
  EXPECT_EQ(dc.GetViewportExt(), CSize(200, -200));
  // Zero extents are refused.
  dc.SetWindowExt(0, 5);
  EXPECT_EQ(dc.GetWindowExt(), CSize(100, 100));
}

TEST(CDCState, ExtremeCoordinatesAreClampedNotWrapped) {
  RasterCanvas canvas(4, 4);
  CDC& dc = canvas.dc;
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(1, 1);
  dc.SetViewportExt(1000000, 1000000);
  POINT p{2000000000, -2000000000};
  dc.LPtoDP(&p);
  EXPECT_GT(p.x, 0);
  EXPECT_LT(p.y, 0);
  // Drawing far outside the surface is cheap and harmless.
  dc.MoveTo(-2000000000, 0);
  EXPECT_TRUE(dc.LineTo(2000000000, 1));
  EXPECT_TRUE(dc.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000));
}

TEST(CDCState, ScreenReportsItsResolution) {
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_GE(GetDeviceCaps(screen, BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
  ReleaseDC(nullptr, screen);
  SetScreenDpiForTesting(120);
  screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 120);
  ReleaseDC(nullptr, screen);
  SetScreenDpiForTesting(96);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 0);  // released: a stale DC answers nothing
}

// With separate output and attribute DCs (as print preview uses them), every
// call that moves the pen leaves GetCurrentPosition at the figure's end.
TEST(CDCState, PenMovesReachTheAttributeDC) {
  RasterCanvas output(40, 40);
  RasterCanvas attribute(40, 40);
  CDC& dc = output.dc;
  dc.SetAttribDC(attribute.dc.m_hDC);
  dc.MoveTo(1, 2);
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(1, 2));
  dc.LineTo(5, 6);
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(5, 6));
  const POINT curve[] = {{7, 8}, {9, 10}, {11, 12}};
  ASSERT_TRUE(dc.PolyBezierTo(curve, 3));
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(11, 12));
  dc.SetAttribDC(dc.m_hDC);
}

// A wrapper made for a handle lasts as long as the DC: handles are not used
// again, so one kept past its DC would be kept for good.
TEST(CDCState, AHandlesWrapperGoesWithItsDC) {
  const std::size_t before = CDC::KeptWrapperCount();
  HDC screen = ::GetDC(nullptr);
  CDC* wrapper = CDC::FromHandle(screen);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(CDC::FromHandle(screen), wrapper);
  EXPECT_EQ(wrapper->GetSafeHdc(), screen);
  HDC memory = ::CreateCompatibleDC(screen);
  ASSERT_NE(CDC::FromHandle(memory), nullptr);
  EXPECT_EQ(CDC::KeptWrapperCount(), before + 2);
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(CDC::KeptWrapperCount(), before + 1);
  EXPECT_EQ(CDC::FromHandle(screen), nullptr);
  ::DeleteDC(memory);
  EXPECT_EQ(CDC::KeptWrapperCount(), before);

  // A DC a CDC owns keeps its owner, and deleting it leaves no wrapper.
  CDC owned;
  ASSERT_TRUE(owned.CreateCompatibleDC(nullptr));
  EXPECT_EQ(CDC::FromHandle(owned.GetSafeHdc()), &owned);
  EXPECT_TRUE(owned.DeleteDC());
  EXPECT_EQ(CDC::KeptWrapperCount(), before);
}
