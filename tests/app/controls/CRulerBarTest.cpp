// The rulers: the numbers at major ticks, the tick lengths for ten and eight
// subdivisions as painted, the XOR mouse mark, and when a guide can be
// dragged out of a ruler.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/controls/CRulerBar.h"
#include "core/GeometryHelpers.h"
#include "core/MeasureUnits.h"
#include "objects/group/CGroupObject.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"
#include "tests/app/controls/MapViewDouble.h"

namespace {

std::string Text(const CString& text) { return std::string(text, static_cast<std::size_t>(text.GetLength())); }

TEST(RulerNumbers, FormatAndCutAtTheRightEdge) {
  struct Case {
    double value;
    int room;
    const char* shown;
  };
  const Case cases[] = {
      {0.5, INT_MAX, "0.5"},
      {1.25, INT_MAX, "1.25"},
      {100.0, INT_MAX, "100"},
      {4e-7, INT_MAX, "0"},
      {-4e-7, INT_MAX, "0"},
      {12.345678, INT_MAX, "12.3456"},  // cut to seven characters first
      {-12.345678, INT_MAX, "-12.3456"},
      {-2.5, INT_MAX, "-2.5"},
      {999999.5, INT_MAX, "999999"},
      {1e6, INT_MAX, "1E6"},
      {-2.5e6, INT_MAX, "-2E6"},
      {3.7e12, INT_MAX, "3E12"},
      // Five pixels a character.
      {12.345678, 20, "12.3"},
      {12.345678, 4, ""},
      {12.345678, -3, ""},
      {1e6, 0, "1E6"},  // exponents are never cut
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(CRulerBar::FormatTickNumber(c.value, c.room)), c.shown) << c.value << " in " << c.room;
  }
}

class Ruler : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "Map", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr,
                                 nullptr));
    m_view = new CMapViewDouble;
    ASSERT_TRUE(m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &m_frame,
                               AFX_IDW_PANE_FIRST));
    m_frame.SetActiveView(m_view, FALSE);
    ASSERT_TRUE(m_ruler.Create(&m_frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM,
                               CRulerBar::kGuideRuler));
    m_frame.RecalcLayout();
    m_root.SetObjectId(0);
    m_view->container = &m_root;
    // The page origin 5 pixels right of the ruler's left edge, major ticks
    // 100 pixels apart.
    m_view->centring = CDoublePoint(5.0, 0.0);
  }
  void TearDown() override { AfxSetResourceTables(nullptr); }
  void Paint(int unit) {
    m_view->drawing.SetMeasureUnit(unit);
    m_ruler.RedrawWindow();
  }
  bool Black(int x, int y) { return m_driver.Pixel(m_ruler.GetSafeHwnd(), x, y) == RGB(0, 0, 0); }
  // The top row of the tick painted at x, counted from the ruler's bottom.
  int TickTop(int x) {
    int y = CRulerBar::kThickness - 2;
    while (y >= 0 && Black(x, y)) --y;
    return y + 1;
  }

  UiTestDriver m_driver;
  CFrameWnd m_frame;
  CMapViewDouble* m_view = nullptr;
  CRulerBar m_ruler;
  CGroupObject m_root;
};

// A tick drawn up to y = t covers the rows below t down to the ruler's
// bottom; the frame around the area paints the top and bottom rows.
TEST_F(Ruler, TenSubdivisionsDrawTheFifthTickLonger) {
  Paint(UnitMillimeters);
  EXPECT_GE(m_view->metricsUpdates, 1);
  // Ticks every 10 pixels from x = 5, major ones at 105 and 205 (their
  // numbers to the right of them).
  EXPECT_EQ(TickTop(125), 10) << "9 pixels";
  EXPECT_EQ(TickTop(145), 10);
  EXPECT_EQ(TickTop(155), 6) << "13 pixels";
  EXPECT_EQ(TickTop(165), 10);
  EXPECT_EQ(TickTop(205), 0) << "a major tick reaches the top";
  EXPECT_EQ(TickTop(160), CRulerBar::kThickness - 1) << "no tick between";
}

TEST_F(Ruler, EightSubdivisionsDrawNineElevenNineThirteen) {
  m_view->spacing = 160.0;
  Paint(UnitInchesFractional);
  // Between the major ticks at 165 and 325: 9, 11, 9, 13, 9, 11, 9 pixels.
  const int tops[] = {10, 8, 10, 6, 10, 8, 10};
  for (int j = 1; j <= 7; ++j) EXPECT_EQ(TickTop(165 + 20 * j), tops[j - 1]) << "tick " << j;
  EXPECT_EQ(TickTop(325), 0);
}

TEST_F(Ruler, TheVerticalRulerDrawsItsTicksFromTheRightEdge) {
  CRulerBar vertical;
  ASSERT_TRUE(vertical.Create(&m_frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT,
                              CRulerBar::kGuideRuler));
  m_frame.RecalcLayout();
  m_view->centring = CDoublePoint(5.0, 5.0);
  m_view->drawing.SetMeasureUnit(UnitMillimeters);
  vertical.RedrawWindow();
  // The leftmost column of the tick painted at y, counted from the right.
  auto tickEnd = [&](int y) {
    int x = CRulerBar::kThickness - 2;
    while (x >= 0 && m_driver.Pixel(vertical.GetSafeHwnd(), x, y) == RGB(0, 0, 0)) --x;
    return x + 1;
  };
  EXPECT_EQ(tickEnd(85), 10) << "9 pixels";
  EXPECT_EQ(tickEnd(125), 10);
  EXPECT_EQ(tickEnd(55), 6) << "13 pixels";
  EXPECT_EQ(tickEnd(105), 0) << "a major tick reaches the left edge";
  EXPECT_EQ(tickEnd(110), CRulerBar::kThickness - 1) << "no tick between";
}

TEST_F(Ruler, TheMouseMarkIsDrawnAndErasedByXor) {
  Paint(UnitMillimeters);
  const COLORREF area = m_driver.Pixel(m_ruler.GetSafeHwnd(), 40, 8);
  ASSERT_EQ(area, CRulerBar::kAreaColour);
  const COLORREF marked = RGB(200, 200 ^ 255, 200 ^ 255);
  POINT screen{40, 30};
  m_ruler.ClientToScreen(&screen);
  m_ruler.TrackCursor(screen);
  EXPECT_EQ(m_driver.Pixel(m_ruler.GetSafeHwnd(), 40, 8), marked);
  screen.x += 30;
  m_ruler.TrackCursor(screen);
  EXPECT_EQ(m_driver.Pixel(m_ruler.GetSafeHwnd(), 40, 8), area) << "the old mark is gone";
  EXPECT_EQ(m_driver.Pixel(m_ruler.GetSafeHwnd(), 70, 8), marked);
  // Painting removes the mark until the next move.
  m_ruler.RedrawWindow();
  EXPECT_EQ(m_driver.Pixel(m_ruler.GetSafeHwnd(), 70, 8), area);
  m_ruler.TrackCursor(screen);
  EXPECT_EQ(m_driver.Pixel(m_ruler.GetSafeHwnd(), 70, 8), marked);
}

TEST_F(Ruler, AGuideIsDraggedOutOnlyWhenTheToolAndKeysAllowIt) {
  struct Case {
    int tool;
    bool space;
    int showGuides;
    int containerId;
    UINT cursor;
    size_t guides;
  };
  const Case cases[] = {
      {0, false, 1, 0, IDC_RULER_HORZ_GUIDE, 1},
      {kScrollHandTool, false, 1, 0, IDC_RULER_PLAIN, 0},
      {0, true, 1, 0, IDC_RULER_PLAIN, 0},
      {0, false, 0, 0, IDC_RULER_PLAIN, 1},  // the view itself refuses then
      {0, false, 1, 7, IDC_RULER_HORZ_GUIDE, 0},
  };
  for (const Case& c : cases) {
    m_view->guides.clear();
    m_view->tool = c.tool;
    m_view->drawing.m_ShowGuides = c.showGuides;
    m_root.SetObjectId(c.containerId);
    if (c.space) m_driver.KeyDown(m_ruler.GetSafeHwnd(), VK_SPACE);
    m_driver.MouseDown(m_ruler.GetSafeHwnd(), POINT{40, 8});
    m_driver.MouseMove(m_ruler.GetSafeHwnd(), POINT{41, 8});
    EXPECT_EQ(m_ruler.GetCursorId(), c.cursor) << c.tool << c.space << c.showGuides;
    // Out of the ruler into the view below it.
    m_driver.MouseMove(m_ruler.GetSafeHwnd(), POINT{40, 50});
    m_driver.MouseUp(m_ruler.GetSafeHwnd(), POINT{40, 50});
    if (c.space) m_driver.KeyUp(m_ruler.GetSafeHwnd(), VK_SPACE);
    ASSERT_EQ(m_view->guides.size(), c.guides) << c.tool << c.space << c.showGuides << c.containerId;
    if (c.guides == 1) {
      EXPECT_EQ(m_view->guides[0].x, 40);
      EXPECT_EQ(m_view->guides[0].y, 50 - CRulerBar::kThickness);
      EXPECT_TRUE(m_view->guides[0].orientation);
    }
  }
}

TEST_F(Ruler, ADragOutOfTheRulerEndsTextEditingFirst) {
  m_view->editing = TRUE;
  m_driver.MouseDown(m_ruler.GetSafeHwnd(), POINT{40, 8});
  m_driver.MouseMove(m_ruler.GetSafeHwnd(), POINT{40, 50});
  EXPECT_EQ(m_view->textEditsEnded, 1);
  EXPECT_EQ(m_view->guides.size(), 1u);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(Ruler, ARulerOfAnotherKindNeverOffersGuides) {
  CRulerBar plain;
  ASSERT_TRUE(plain.Create(&m_frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT, 0));
  EXPECT_EQ(plain.GetDragMode(), CRulerBar::kNeverGuides);
  EXPECT_EQ(plain.GetCursorId(), static_cast<UINT>(IDC_RULER_PLAIN));
  EXPECT_FALSE(plain.IsHorizontal());
  EXPECT_EQ(plain.CalcFixedLayout(TRUE, FALSE).cx, CRulerBar::kThickness);
  EXPECT_EQ(m_ruler.CalcFixedLayout(TRUE, TRUE).cy, CRulerBar::kThickness);
}

}  // namespace
