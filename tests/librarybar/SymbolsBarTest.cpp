// The symbols bar over a real map window: the cells follow the selected
// topics' symbols, a click adds a symbol or takes it off them all, and the
// layouts give whole cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "libraries/CBuiltInLibraries.h"
#include "libraries/QuickSymbols.h"
#include "app/controls/SymbolsBarView.h"
#include "libraries/CShapeLibrary.h"
#include "librarybar/CSymbolsBar.h"
#include "outline/COutlineFrame.h"
#include "outline/COutlineView.h"
#include "outline/COutlineViewOpener.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"
#include "resources/resource.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/bars/BarTypes.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "tests/support/InstalledBuiltInLibraries.h"
#include "tests/view/MapBuildSupport.h"

namespace {

class CSymbolsBarTest : public map_build::MapBuildFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MapBuildFixture::SetUp());
    m_libraries = std::make_unique<InstalledBuiltInLibraries>();
    ASSERT_TRUE(m_libraries->Loaded());
    ASSERT_TRUE(m_bar.Create("", m_main, 183, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_RIGHT));
    // Two columns of 23 rows.
    m_bar.CalcDynamicLayout(44, LM_COMMIT);
    m_bar.MoveWindow(0, 0, 44, 23 * CSymbolsBar::kCellSize + 4);
    ASSERT_NO_FATAL_FAILURE(GrowTopics());
  }
  void TearDown() override {
    if (m_bar.m_hWnd != nullptr) m_bar.DestroyWindow();
    m_libraries.reset();
    MapBuildFixture::TearDown();
  }
  void Update() { m_bar.OnUpdateCmdUI(m_main, FALSE); }
  CPoint Centre(int cell) const { return m_bar.GetCellRect(cell).CenterPoint(); }
  void ClickCell(int cell) {
    m_driver.Click(m_bar.m_hWnd, Centre(cell));
    m_driver.Pump();
    Update();
  }
  static int Number(int cell) { return 50 + SymbolTableValues[cell]; }
  static bool Carries(CMapObject* topic, int number) {
    CMapObject* body = topic->GetTopicBody();
    for (int i = 0; body != nullptr && i < body->GetMemberCount(); ++i)
      if (body->GetMember(i)->GetElementType() == number) return true;
    return false;
  }

  std::unique_ptr<InstalledBuiltInLibraries> m_libraries;
  CSymbolsBar m_bar;
};

TEST_F(CSymbolsBarTest, AClickAddsTheSymbolToTheOthersAndASecondTakesItOffBoth) {
  ASSERT_EQ(m_bar.GetSymbolCount(), SymbolTableSize);
  const int cell = 3;
  Select({m_first});
  m_view->AddSymbol(Number(cell));
  Select({m_first, m_second});
  Update();
  EXPECT_FALSE(m_bar.IsDisabled());
  EXPECT_EQ(m_bar.GetTopicCount(), 2);
  EXPECT_EQ(m_bar.GetCounts()[cell], 1) << "one of two: the cell is not pressed";

  ClickCell(cell);
  EXPECT_TRUE(Carries(m_first, Number(cell)));
  EXPECT_TRUE(Carries(m_second, Number(cell)));
  EXPECT_EQ(m_bar.GetCounts()[cell], 2);
  EXPECT_EQ(m_bar.GetPressedCell(), -1);

  ClickCell(cell);
  EXPECT_FALSE(Carries(m_first, Number(cell)));
  EXPECT_FALSE(Carries(m_second, Number(cell)));
  EXPECT_EQ(m_bar.GetCounts()[cell], 0);
}

TEST_F(CSymbolsBarTest, WithoutASelectedTopicCellsAreGreyNeitherRaisedNorClicked) {
  Select({});
  Update();
  EXPECT_TRUE(m_bar.IsDisabled());
  EXPECT_EQ(m_bar.GetTopicCount(), 0);
  m_driver.MouseMove(m_bar.m_hWnd, Centre(2));
  m_driver.Pump();
  EXPECT_EQ(m_bar.GetHotCell(), -1);
  ClickCell(2);
  Select({m_first});
  EXPECT_FALSE(Carries(m_first, Number(2)));
}

TEST_F(CSymbolsBarTest, PressOnOneCellAndReleaseOnAnotherDoesNothing) {
  Select({m_first});
  Update();
  m_driver.MouseDown(m_bar.m_hWnd, Centre(1));
  m_driver.Pump();
  EXPECT_EQ(m_bar.GetPressedCell(), 1);
  m_driver.MouseUp(m_bar.m_hWnd, Centre(4));
  m_driver.Pump();
  EXPECT_EQ(m_bar.GetPressedCell(), -1);
  EXPECT_FALSE(Carries(m_first, Number(1)));
  EXPECT_FALSE(Carries(m_first, Number(4)));
}

TEST_F(CSymbolsBarTest, ToolIdsAndTipsAreByCellWithAmpersandsDoubled) {
  TOOLINFO info{};
  EXPECT_EQ(m_bar.OnToolHitTest(Centre(5), &info), 90005);
  EXPECT_EQ(info.uId, 90005u);
  EXPECT_EQ(info.lpszText, LPSTR_TEXTCALLBACK);
  EXPECT_EQ(m_bar.OnToolHitTest(CPoint(1, 1), &info), -1) << "the margin is no cell";
  SetQuickSymbolText(5, "Q&A");
  CString text;
  ASSERT_TRUE(m_bar.GetItemToolTip(5, text));
  EXPECT_EQ(std::string(text.Str()), "Q&&A");
  EXPECT_FALSE(m_bar.GetItemToolTip(SymbolTableSize, text));
  RestoreAllQuickSymbolTexts();
}

TEST_F(CSymbolsBarTest, DynamicLayoutsGiveWholeCells) {
  struct Case {
    int length;
    DWORD mode;
    CSize size;
    int columns;
  } cases[] = {
      {104, LM_COMMIT, CSize(104, 204), 5},                 // 46 symbols in 10 rows
      {24, LM_COMMIT, CSize(24, 46 * 20 + 4), 1},           // one column
      {-1, LM_MRUWIDTH, CSize(24, 46 * 20 + 4), 1},         // the last committed width
      {204, LM_LENGTHY, CSize(5 * 20 + 4, 204), 5},         // a height gives the columns
      {10, LM_LENGTHY, CSize(39 * 20 + 4, 24), 39},         // at least 24 high
      {64, 0, CSize(64, 16 * 20 + 4), 3},                   // a width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " mode " << c.mode);
    const CSize size = m_bar.CalcDynamicLayout(c.length, c.mode);
    EXPECT_EQ(size.cx, c.size.cx);
    EXPECT_EQ(size.cy, c.size.cy);
    EXPECT_EQ(m_bar.GetColumnCount(), c.columns);
  }
}

// The outline window of the map active in the main frame: the cells follow
// the rows selected there, not the map view's selection, and a click acts
// on the outline's topics.
TEST_F(CSymbolsBarTest, WithTheOutlineActiveTheCellsFollowItsRowsAndAClickActsOnThem) {
  auto* outlineTemplate = new CMultiDocTemplate(IDR_OUTLINETYPE, RUNTIME_CLASS(CPlexarDoc),
                                                RUNTIME_CLASS(COutlineFrame), RUNTIME_CLASS(COutlineView));
  m_app.AddDocTemplate(outlineTemplate);
  COutlineViewOpener opener;
  opener.SetTemplate(outlineTemplate);
  IOutlineViewOpener* previous = SetOutlineViewOpener(&opener);
  auto* outline = dynamic_cast<COutlineView*>(m_view->OpenOutlineView(m_theme));
  ASSERT_NE(outline, nullptr);
  ASSERT_EQ(m_main->GetActiveFrame()->GetActiveView(), outline);
  const int cell = 7;
  // The map view has no topic selected; the outline has one of two rows
  // carrying the symbol.
  Select({m_first});
  m_view->AddSymbol(Number(cell));
  Select({});
  CGridCross* grid = outline->GetGrid();
  auto selectRows = [grid](std::initializer_list<CMapObject*> topics) {
    grid->GetSelection()->Clear();
    for (CMapObject* topic : topics) grid->GetSelection()->SelectRow(grid->FindObjectRow(topic));
  };
  selectRows({m_first, m_second});
  Update();
  EXPECT_FALSE(m_bar.IsDisabled());
  EXPECT_EQ(m_bar.GetTopicCount(), 2);
  EXPECT_EQ(m_bar.GetCounts()[cell], 1);

  ClickCell(cell);
  EXPECT_TRUE(Carries(m_first, Number(cell)));
  EXPECT_TRUE(Carries(m_second, Number(cell)));
  EXPECT_EQ(m_bar.GetCounts()[cell], 2);
  ClickCell(cell);
  EXPECT_FALSE(Carries(m_first, Number(cell)));
  EXPECT_FALSE(Carries(m_second, Number(cell)));

  // Only the theme's row: no topic to carry symbols, so a click does nothing.
  selectRows({m_theme});
  Update();
  EXPECT_TRUE(m_bar.IsDisabled());
  EXPECT_EQ(m_bar.GetTopicCount(), 0);
  ClickCell(cell);
  EXPECT_FALSE(Carries(m_theme, Number(cell)));

  outline->GetParentFrame()->DestroyWindow();
  SetOutlineViewOpener(previous);
}

// A Codes library of ten items, and a view that reports counts for every
// symbol of the table.
struct SymbolsBarTenCodes : map_build::NoBuiltInLibraries {
  SymbolsBarTenCodes() {
    for (int i = 0; i < 10; ++i) codes.AddItem(new CGroupObject, -1, nullptr);
  }
  CShapeLibrary* GetCodesLibrary() override { return &codes; }
  CShapeLibrary codes;
};

class CSymbolsBarTenCodesView : public CView, public ISymbolsBarView {
 public:
  void OnDraw(CDC*) override {}
  void PostNcDestroy() override { delete this; }
  void GetSymbolState(BOOL& disabled, int& topicCount, std::vector<int>& counts) override {
    disabled = FALSE;
    topicCount = 1;
    counts.assign(SymbolTableSize, 1);
  }
  void AddSymbol(int number) override { added.push_back(number); }
  void RemoveSymbol(int number) override { removed.push_back(number); }
  std::vector<int> added;
  std::vector<int> removed;
};

TEST(CSymbolsBarShortCodes, ATenItemCodesLibraryGivesTenCellsAndSymbolsPastThemAreIgnored) {
  SymbolsBarTenCodes libraries;
  UiTestDriver driver;
  CWinApp app;
  // The frame deletes itself as it goes.
  auto* main = new CFrameWnd;
  CFrameWnd& frame = *main;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
  app.m_pMainWnd = &frame;
  auto* view = new CSymbolsBarTenCodesView;
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &frame, AFX_IDW_PANE_FIRST));
  frame.SetActiveView(view, FALSE);
  CSymbolsBar bar;
  ASSERT_TRUE(bar.Create("", &frame, 183, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_RIGHT));
  EXPECT_EQ(bar.GetSymbolCount(), 10);
  // Two columns of five rows.
  EXPECT_EQ(bar.CalcDynamicLayout(44, LM_COMMIT), CSize(44, 5 * CSymbolsBar::kCellSize + 4));
  bar.MoveWindow(0, 0, 44, 5 * CSymbolsBar::kCellSize + 4);
  bar.OnUpdateCmdUI(&frame, FALSE);
  ASSERT_EQ(bar.GetCounts().size(), 10u);
  EXPECT_EQ(bar.GetCounts()[9], 1);
  CString text;
  EXPECT_FALSE(bar.GetItemToolTip(10, text));
  TOOLINFO info{};
  EXPECT_EQ(bar.OnToolHitTest(bar.GetCellRect(9).CenterPoint(), &info), 90009);
  // Every topic carries the last symbol: a click takes it off.
  driver.Click(bar.m_hWnd, bar.GetCellRect(9).CenterPoint());
  driver.Pump();
  EXPECT_EQ(view->removed, std::vector<int>{50 + SymbolTableValues[9]});
  EXPECT_TRUE(view->added.empty());
  bar.DestroyWindow();
  frame.SetActiveView(nullptr, FALSE);
  view->DestroyWindow();
  app.m_pMainWnd = nullptr;
  frame.DestroyWindow();
}

// A frame that counts its layouts.
class SymbolsBarCountingFrame : public CFrameWnd {
 public:
  void RecalcLayout(BOOL notify = TRUE) override {
    ++layouts;
    CFrameWnd::RecalcLayout(notify);
  }
  int layouts = 0;
};

// The docked bar asks the frame for a later layout each time the frame asks
// it for its size; a layout done at idle time already answers that, so an
// idle frame with nothing changed lays itself out no more.
TEST(CSymbolsBarDocked, AnIdleFrameIsNotLaidOutAgainAndAgain) {
  InstalledBuiltInLibraries libraries;
  ASSERT_TRUE(libraries.Loaded());
  UiTestDriver driver;
  CWinApp app;
  auto* main = new SymbolsBarCountingFrame;
  ASSERT_TRUE(main->CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr));
  app.m_pMainWnd = main;
  CSymbolsBar bar;
  ASSERT_TRUE(bar.Create("", main, 183, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_RIGHT));
  bar.EnableDocking(CBRS_ALIGN_ANY);
  main->EnableDocking(CBRS_ALIGN_ANY);
  main->DockControlBar(&bar, AFX_IDW_DOCKBAR_RIGHT);
  main->RecalcLayout();
  main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  main->layouts = 0;
  for (int round = 0; round < 3; ++round) main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(main->layouts, 0);
  // A layout asked for outside idle time still comes at the next idle.
  main->DelayRecalcLayout();
  main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(main->layouts, 1);
  bar.DestroyWindow();
  app.m_pMainWnd = nullptr;
  main->DestroyWindow();
}

}  // namespace
