// The library bar in the frame's docking: sizes snapped to whole cells, the
// sizes it answers the dock bar and the floating frame, and the sizing edge
// of a docked bar, which a floating bar does not have.
#include <gtest/gtest.h>

#include "libraries/CShapeLibrary.h"
#include "librarybar/CLibraryBar.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/Resources.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/bars/BarTypes.h"
#include "platform/ui/bars/CMiniDockFrameWnd.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

class LibraryBarSizing : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, nullptr,
                                 nullptr));
    m_app.m_pMainWnd = &m_frame;
    ASSERT_TRUE(m_bar.Create("Libraries", &m_frame, 182, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT));
    m_bar.SetBarStyle(m_bar.GetBarStyle() | CBRS_SIZE_DYNAMIC);
    m_bar.EnableDocking(CBRS_ALIGN_ANY);
    m_frame.EnableDocking(CBRS_ALIGN_ANY);
    m_bar.NewLibrary("C:\\Libraries\\Untitled");
    m_frame.DockControlBar(&m_bar, AFX_IDW_DOCKBAR_LEFT);
    m_frame.RecalcLayout();
  }
  void TearDown() override {
    m_bar.GetLibrary(0)->SetModified(FALSE);
    m_bar.QueryCloseAll();
    m_app.m_pMainWnd = nullptr;
    AfxSetResourceTables(nullptr);
  }
  // Presses on the sizing edge, moves by dx, dy in steps and lets go;
  // the tracker's moves on the way.
  std::vector<CPoint> DragEdge(int dx, int dy) {
    const CPoint centre = m_bar.GetSizingEdge().CenterPoint();
    CRect window;
    m_bar.GetWindowRect(&window);
    m_bar.SendMessage(WM_NCLBUTTONDOWN, HTSIZE, MAKELPARAM(window.left + centre.x, window.top + centre.y));
    std::vector<CPoint> trail;
    if (!m_bar.IsTracking()) return trail;
    const CPoint start = m_bar.GetTrackerRect().CenterPoint();
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
      const CPoint at(centre.x + dx * i / steps - 2, centre.y + dy * i / steps - 2);
      m_bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
      const CPoint now = m_bar.GetTrackerRect().CenterPoint();
      trail.emplace_back(now.x - start.x, now.y - start.y);
    }
    m_bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(centre.x + dx - 2, centre.y + dy - 2));
    return trail;
  }

  CWinApp m_app;
  UiTestDriver m_driver;
  prompt_support::ScriptedPrompt m_prompt{IDNO};
  CFrameWnd m_frame;
  CLibraryBar m_bar;
};

TEST_F(LibraryBarSizing, SizesSnapToWholeCellsAndTheFloatingModesAnswerAsTheFrameAsks) {
  const int scroll = ::GetSystemMetrics(SM_CYHSCROLL);
  const int chromeWidth = scroll + 19;
  const int chromeHeight = m_bar.GetCaptionHeight() + 22;
  CSize size(chromeWidth + 2 * 33 + 20, chromeHeight + 3 * 33 + 5);
  m_bar.SnapBarSize(size);
  EXPECT_EQ(size, CSize(chromeWidth + 66, chromeHeight + 99));
  size = CSize(10, 10);
  m_bar.SnapBarSize(size);
  EXPECT_EQ(size, CSize(chromeWidth + 33, chromeHeight + 33));
  m_bar.ShowAsText();
  size = CSize(10, 10);
  m_bar.SnapBarSize(size);
  EXPECT_EQ(size, CSize(chromeWidth + 46, chromeHeight + m_bar.GetTextRowHeight()));
  m_bar.ShowAsIcons();

  struct Case {
    int length;
    DWORD mode;
    CSize expected;
    CSize stored;
  };
  const int cells = chromeWidth + 5 * 33;
  const Case cases[] = {
      // Committing a width stores it snapped.
      {cells + 10, LM_HORZ | LM_COMMIT, CSize(cells, 150), CSize(cells, 150)},
      {-1, LM_HORZ | LM_MRUWIDTH, CSize(cells, 150), CSize(cells, 150)},
      // A height is at least the minimum before it is snapped.
      {5, LM_LENGTHY, CSize(cells, chromeHeight + 33), CSize(cells, chromeHeight + 33)},
      // Another width is only answered.
      {chromeWidth + 70, LM_HORZ, CSize(chromeWidth + 66, chromeHeight + 33), CSize(cells, chromeHeight + 33)},
  };
  m_bar.m_BarSizes[CLibraryBar::kFloating] = SIZE{150, 150};
  for (const Case& c : cases) {
    // 150 high snaps to the caption, chrome and whole cells below it.
    CSize expected = c.expected;
    if (expected.cy == 150) {
      expected.cy = chromeHeight + ((150 - chromeHeight) / 33) * 33;
    }
    CSize stored = c.stored;
    if (stored.cy == 150) stored.cy = expected.cy;
    EXPECT_EQ(m_bar.CalcDynamicLayout(c.length, c.mode), expected) << c.mode;
    EXPECT_EQ(CSize(m_bar.m_BarSizes[CLibraryBar::kFloating]), stored) << c.mode;
  }
}

TEST_F(LibraryBarSizing, TheLeftEdgeMovesInWholeCellsAndAReleaseAtTheStartKeepsTheSize) {
  ASSERT_EQ(m_bar.GetDockSide(), static_cast<int>(AFX_IDW_DOCKBAR_LEFT));
  ASSERT_FALSE(m_bar.GetSizingEdge().IsRectEmpty());
  const int width = m_bar.m_BarSizes[CLibraryBar::kVertDock].cx;
  const std::vector<CPoint> trail = DragEdge(80, 0);
  ASSERT_EQ(trail.size(), 4u);
  for (const CPoint& moved : trail) EXPECT_EQ(moved.x % 33, 0) << moved.x;
  EXPECT_EQ(trail.back().x, 66);
  EXPECT_FALSE(m_bar.IsTracking());
  EXPECT_EQ(m_bar.m_BarSizes[CLibraryBar::kVertDock].cx, width + 66);

  const int grown = m_bar.m_BarSizes[CLibraryBar::kVertDock].cx;
  m_frame.RecalcLayout();
  DragEdge(0, 0);
  EXPECT_EQ(m_bar.m_BarSizes[CLibraryBar::kVertDock].cx, grown);
}

TEST_F(LibraryBarSizing, InTextModeTheEdgeStopsAtTheNarrowestWidth) {
  m_bar.ShowAsText();
  m_frame.RecalcLayout();
  DragEdge(-400, 0);
  EXPECT_GT(m_bar.m_BarSizes[CLibraryBar::kVertDock].cx, ::GetSystemMetrics(SM_CYHSCROLL) + 65);
}

TEST_F(LibraryBarSizing, ATopDockedBarWithThreeLibrariesKeepsTheirCaptionsAndOneRow) {
  m_bar.NewLibrary("C:\\Libraries\\Untitled");
  m_bar.NewLibrary("C:\\Libraries\\Untitled");
  m_frame.DockControlBar(&m_bar, AFX_IDW_DOCKBAR_TOP);
  m_frame.RecalcLayout();
  ASSERT_EQ(m_bar.GetDockSide(), static_cast<int>(AFX_IDW_DOCKBAR_TOP));
  const int lower = 3 * m_bar.GetCaptionHeight() + 33;
  // Grown by three rows, then shrunk as far as it goes.
  DragEdge(0, 100);
  m_frame.RecalcLayout();
  const int before = m_bar.m_BarSizes[CLibraryBar::kHorzDock].cy;
  ASSERT_GT(before, lower + 33);
  DragEdge(0, -400);
  const int after = m_bar.m_BarSizes[CLibraryBar::kHorzDock].cy;
  EXPECT_LT(after, before);
  EXPECT_GE(after, lower + 1);
  EXPECT_LE(after, lower + 33) << "the last whole step above the limit";
  for (int i = 1; i < m_bar.GetLibraryCount(); ++i) m_bar.GetLibrary(i)->SetModified(FALSE);
}

TEST_F(LibraryBarSizing, AFloatingBarHasNoSizingEdge) {
  m_frame.FloatControlBar(&m_bar, CPoint(300, 200));
  m_frame.RecalcLayout();
  EXPECT_TRUE(m_bar.GetSizingEdge().IsRectEmpty());
  CRect window;
  m_bar.GetWindowRect(&window);
  m_bar.SendMessage(WM_NCLBUTTONDOWN, HTSIZE, MAKELPARAM(window.left + 1, window.top + 10));
  EXPECT_FALSE(m_bar.IsTracking());
}

// The window manager sizes a floating bar's window by its frame: the bar
// takes the new width, or the new height when only that changed, in whole
// cells, and the window fits around it.
TEST_F(LibraryBarSizing, AFloatingBarSizedByItsFrameSnapsToWholeCells) {
  m_frame.FloatControlBar(&m_bar, CPoint(300, 200));
  m_frame.RecalcLayout();
  CWnd* dock = m_bar.GetParent();
  auto* mini = dynamic_cast<CMiniDockFrameWnd*>(dock != nullptr ? dock->GetParent() : nullptr);
  ASSERT_NE(mini, nullptr);
  const int chromeWidth = ::GetSystemMetrics(SM_CYHSCROLL) + 19;
  const int chromeHeight = m_bar.GetCaptionHeight() + 22;
  auto sizeOf = [](CWnd* window) {
    CRect rect;
    window->GetClientRect(&rect);
    return rect.Size();
  };
  CRect before;
  mini->GetWindowRect(&before);

  struct Case {
    int width;
    int height;
    CSize expected;
  };
  const Case cases[] = {
      // A wider frame: four whole cells of the five and a half asked for.
      {chromeWidth + 4 * 33 + 20, before.Height(), CSize(chromeWidth + 4 * 33, before.Height())},
      // Only the height: two rows below the caption.
      {chromeWidth + 4 * 33, chromeHeight + 2 * 33 + 30, CSize(chromeWidth + 4 * 33, chromeHeight + 2 * 33)},
      // Narrower than one cell: one cell still.
      {chromeWidth + 5, chromeHeight + 2 * 33, CSize(chromeWidth + 33, chromeHeight + 2 * 33)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    mini->SetWindowPos(nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(CSize(m_bar.m_BarSizes[CLibraryBar::kFloating]), c.expected);
    EXPECT_EQ(sizeOf(&m_bar), c.expected);
    EXPECT_EQ(sizeOf(mini), c.expected);
  }
  CRect after;
  mini->GetWindowRect(&after);
  EXPECT_EQ(after.TopLeft(), before.TopLeft()) << "sizing does not move the window";
}

}  // namespace
