// The grid's geometry, hit testing, layout of the scroll bars and its
// scroll commands, on fake scroll bars that keep positions in range.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/outline/GridFakes.h"

using namespace grid_fakes;

namespace {
// Columns 20, 20, 40, 200 under a 20-pixel header; body rows of rowHeight.
struct GeometryGrid : GridOnFakes {
  // The defaults give 600 pixels of body rows. The fake client of 400 by 300 leaves 280 below the
  // header, exactly 14 rows, and the 280 pixels of columns fit its width.
  explicit GeometryGrid(int rows = 30, int rowHeight = 20) {
    AddOutlineColumns(grid);
    AddBodyRows(grid, rows, rowHeight);
  }
};
}  // namespace

// Rows and columns follow different rules. A row counts once its top is at or past the position,
// so 21 skips the row at 20 and gives row 3. A column counts while partly shown: 45 lies in the
// column starting at 40, with remainder 5.
TEST(GridGeometry, ScrollPositionsGiveTheFirstVisibleCell) {
  struct Case {
    int h, v, row, column, remainder;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0},     {0, 10, 2, 0, 0},     // a row partly scrolled off is not shown
      {0, 20, 2, 0, 0},    {0, 21, 3, 0, 0},     {25, 0, 1, 1, 5},
      {45, 0, 1, 2, 5},    {90, 0, 1, 3, 10},    {0, 100000, 30, 0, 0},  // limited to the last row
  };
  for (const Case& c : cases) {
    GeometryGrid g;
    // The positions are written straight into the fake's fields, past its clamping setters, so
    // 100000 really reaches the grid.
    g.bars.h = c.h;
    g.bars.v = c.v;
    const CGridCrossCellPos first = g.grid.GetFirstVisibleCell();
    EXPECT_EQ(first.row, c.row) << c.h << "," << c.v;
    EXPECT_EQ(first.column, c.column) << c.h << "," << c.v;
    EXPECT_EQ(g.grid.GetHorzRemainder(), c.remainder) << c.h << "," << c.v;
  }
}

// Row and column are found independently, so a point can miss one and still hit the other. For
// 85,45 the header takes 20, the remaining 25 falls in the second body row, and 85 is past column
// 3's left edge at 80.
TEST(GridGeometry, HitTestsWithAndWithoutTheFixedArea) {
  struct Case {
    int x, y;
    bool includeFixed;
    int row, column;
  };
  const Case cases[] = {
      {-1, 30, true, 1, -1},  {10, -1, true, -1, 0}, {10, 10, false, -1, 0}, {10, 10, true, 0, 0},
      {10, 30, false, 1, 0},  {85, 45, false, 2, 3}, {279, 30, true, 1, 3},  {280, 30, true, 1, -1},
      {10, 299, true, 14, 0}, {10, 700, true, -1, 0},
  };
  GeometryGrid g;
  for (const Case& c : cases) {
    const CGridCrossCellPos hit = g.grid.HitTest(c.x, c.y, c.includeFixed);
    EXPECT_EQ(hit.row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(hit.column, c.column) << c.x << "," << c.y;
  }
  // Scrolled by 40, rows 1 and 2 are gone and row 3 starts right under the header at y 20, so y 30
  // hits it.
  g.bars.v = 40;
  EXPECT_EQ(g.grid.HitTest(10, 30, false).row, 3);
}

TEST(GridGeometry, CellRectanglesAndOrigins) {
  GridOnFakes g;
  g.grid.AppendColumn(50, CString("A"));
  g.grid.AppendColumn(60, CString("B"));
  AddBodyRows(g.grid, 20);
  RECT rect{};
  ASSERT_TRUE(g.grid.GetCellRect(0, 0, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  // GetCellRect gives the last pixel inside the cell, so a 50 by 20 cell ends at 49 and 19.
  // GetCellExtent below gives the full edge: 60 plus 20 is 80.
  EXPECT_EQ(rect.right, 49);
  EXPECT_EQ(rect.bottom, 19);
  g.bars.v = 40;
  EXPECT_FALSE(g.grid.GetCellRect(2, 0, &rect));  // scrolled off the top
  ASSERT_TRUE(g.grid.GetCellRect(3, 1, &rect));
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.top, 20);
  // The extent ignores scrolling: row 3 lies below the header and two rows, at 60, although it is
  // shown at 20.
  ASSERT_TRUE(g.grid.GetCellExtent(3, 1, &rect));
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.top, 60);
  EXPECT_EQ(rect.bottom, 80);
  EXPECT_FALSE(g.grid.GetCellRect(-1, 0, &rect));
  EXPECT_FALSE(g.grid.GetCellRect(4, 2, &rect));
}

TEST(GridGeometry, EnsureVisibleScrollsOnlyForRowsOutOfView) {
  GeometryGrid g;
  g.grid.EnsureVisible(5, 3);
  EXPECT_EQ(g.bars.v, 0);
  g.grid.EnsureVisible(20, 3);
  // Scrolling down goes just far enough to put the row's bottom at the client's bottom: row 20
  // ends at 400 in the body, less the 280 visible, gives 120. The rows wholly in view are then 7
  // to 20.
  EXPECT_EQ(g.bars.v, 20 * 20 - 280);
  CGridCrossRange range;
  g.grid.GetFullyVisibleRange(&range);
  EXPECT_EQ(range.firstRow, 7);
  EXPECT_EQ(range.lastRow, 20);
  g.grid.EnsureVisible(3, 3);
  // Scrolling up puts the row at the top instead: two rows of 20 lie above row 3.
  EXPECT_EQ(g.bars.v, 40);
  EXPECT_EQ(g.grid.GetFirstVisibleCell().row, 3);
  EXPECT_EQ(g.bars.h, 0);
}

TEST(GridGeometry, TextColumnFitsTheClientAndRefitsWhenABarAppears) {
  GridOnFakes few;
  few.grid.AppendColumn(50, CString("A"));
  few.grid.AppendColumn(50, CString("B"));
  few.grid.AppendColumn(50, CString("C"));
  few.grid.FitTextColumn();
  // The fitted column is the one with index 3, so a grid of three columns keeps its widths.
  EXPECT_EQ(few.grid.GetColumn(2)->m_Width, 50);

  GeometryGrid g(4);
  // Once linked, a shown bar narrows the client by 17 pixels, which is what forces the second fit.
  g.host.bars = &g.bars;
  g.grid.FitTextColumn();
  EXPECT_EQ(g.grid.GetColumn(3)->m_Width, 400 - 80 - 1);
  EXPECT_FALSE(g.bars.vShown);
  AddBodyRows(g.grid, 30);
  g.grid.FitTextColumn();
  EXPECT_TRUE(g.bars.vShown);
  // The earlier width of 319 would no longer fit beside the bar, so the column shrinks to 302.
  EXPECT_EQ(g.grid.GetColumn(3)->m_Width, 400 - 17 - 80 - 1);
}

TEST(GridGeometry, LayoutSetsTheBarsUnlessTheHeaderFillsTheClient) {
  GeometryGrid g;
  EXPECT_TRUE(g.bars.vShown);
  EXPECT_FALSE(g.bars.hShown);
  EXPECT_EQ(g.bars.vMax, 600);
  EXPECT_EQ(g.bars.vPage, 280);
  // Despite 280 pixels of columns the value is 0, because they fit into 400; it acts as the
  // furthest horizontal position, not as the sum of the widths.
  EXPECT_EQ(g.grid.GetContentWidth(), 0);
  GeometryGrid covered;
  // A client of 20 pixels is filled by the header alone. The layout must then leave the bars as
  // they were, which the marker value 77 and the zero call count show.
  covered.host.client = {0, 0, 400, 20};
  covered.bars.showCalls = 0;
  covered.bars.vMax = 77;
  covered.grid.UpdateLayout();
  EXPECT_EQ(covered.bars.showCalls, 0);
  EXPECT_EQ(covered.bars.vMax, 77);
  // A wide enough window has nothing to scroll sideways.
  g.bars.h = 0;
  g.grid.SetMode(5);
  g.grid.LineRight(10);
  g.grid.PageRight(0);
  EXPECT_EQ(g.bars.h, 0);
  EXPECT_TRUE(g.bars.scrolls.empty());
}

TEST(GridScrolling, IdleModeRefusesLineScrollingButNotPagesAndThumbs) {
  GeometryGrid g(30);
  g.host.client = {0, 0, 200, 300};
  // The layout has to run again after the client changes, since the bars take their ranges and
  // pages from it. At 200 wide the 280 pixels of columns can scroll.
  g.grid.UpdateLayout();
  g.grid.ScrollVert(1);
  g.grid.LineDown(0);
  g.grid.ScrollHorz(1);
  EXPECT_EQ(g.bars.v, 0);
  EXPECT_EQ(g.bars.h, 0);
  g.grid.PageDown(0);
  EXPECT_EQ(g.bars.v, 280);
  g.grid.VertThumb(100);
  EXPECT_EQ(g.bars.v, 100);
  g.grid.HorzThumb(30);
  EXPECT_EQ(g.bars.h, 30);
  // From 100 a page of 280 would go below zero, so the position stops at 0.
  g.grid.PageUp(0);
  EXPECT_EQ(g.bars.v, 0);
  g.grid.PageLeft(0);
  EXPECT_EQ(g.bars.h, 0);
  // Page and thumb commands only set the position; they do not shift the pixels on the screen.
  EXPECT_TRUE(g.bars.scrolls.empty());
}

TEST(GridScrolling, LineCommandsMoveTheScreenAndRepaintTheStrip) {
  GeometryGrid g(30);
  g.host.client = {0, 0, 200, 300};
  g.grid.UpdateLayout();
  g.grid.SetMode(6);
  EXPECT_EQ(g.grid.ScrollVert(3), 1);
  // One command moves one row whatever the argument: 3 still gives 20 pixels. The picture moves
  // the opposite way, hence -20.
  EXPECT_EQ(g.bars.v, 20);
  ASSERT_EQ(g.bars.scrolls.size(), 1u);
  EXPECT_EQ(g.bars.scrolls[0], std::make_pair(0, -20));
  ASSERT_FALSE(g.host.invalidated.empty());
  // The strip uncovered at the bottom is repainted with one extra pixel, so it starts at 279 and
  // not 280.
  EXPECT_EQ(g.host.invalidated.back().top, 300 - 20 - 1);
  g.grid.LineUp(0);
  EXPECT_EQ(g.bars.v, 0);
  EXPECT_EQ(g.bars.scrolls.back(), std::make_pair(0, 20));
  g.bars.h = 30;
  g.grid.LineLeft(0);
  EXPECT_EQ(g.bars.h, 25);
  EXPECT_EQ(g.bars.scrolls.back(), std::make_pair(5, 0));
  // An argument of 0 or below falls back to a step of 5, so both calls move by 5.
  g.grid.LineLeft(-3);
  EXPECT_EQ(g.bars.h, 20);
  const RECT dirty = g.grid.GetDirtyRect();
  EXPECT_EQ(dirty.right, 10);
}

TEST(GridScrolling, LineStepsAtTheEndOfTheRangeMoveThePixelsByTheActualChange) {
  GeometryGrid g(30);
  g.host.client = {0, 0, 200, 300};
  g.grid.UpdateLayout();
  g.grid.SetMode(6);
  const int end = g.grid.GetContentWidth();
  // The range must exceed the step of 10, or the start at the end less 2 would not test a step cut
  // short by the limit.
  ASSERT_GT(end, 10);
  g.bars.h = end - 2;
  g.grid.LineRight(10);
  EXPECT_EQ(g.bars.h, end);
  ASSERT_EQ(g.bars.scrolls.size(), 1u);
  // The step of 10 is cut to 2 by the range, and the pixels must move by those 2 as well, or
  // picture and position would disagree.
  EXPECT_EQ(g.bars.scrolls[0], std::make_pair(-2, 0));
  EXPECT_EQ(g.host.invalidated.back().left, 200 - 2 - 1);
  g.bars.h = 3;
  g.grid.LineLeft(10);
  EXPECT_EQ(g.bars.h, 0);
  EXPECT_EQ(g.bars.scrolls.back(), std::make_pair(3, 0));
  // Rows are never shown partly: a step whose row is already the last one
  // shown at the top leaves the picture where it is.
  GeometryGrid rows(10, 30);
  rows.host.client = {0, 0, 400, 200};
  rows.grid.UpdateLayout();
  rows.grid.SetMode(6);
  // The tops of the rows are 0, 30 and so on up to 270, so at 250 the first whole row is already
  // row 10. At 280 it still is, so the position changes but no pixels move.
  rows.bars.v = 250;
  ASSERT_EQ(rows.grid.GetFirstVisibleCell().row, 10);
  rows.grid.LineDown(0);
  EXPECT_EQ(rows.bars.v, 280);
  EXPECT_TRUE(rows.bars.scrolls.empty());
}

// The page command closes the edit by committing it, so typed text is kept when the cell scrolls
// away.
TEST(GridScrolling, ScrollCommandsCommitAnOpenEdit) {
  GeometryGrid g(30);
  RecordingEditor editor;
  editor.m_pGrid = &g.grid;
  g.grid.GetColumn(3)->m_pEditor = &editor;
  g.grid.BeginEdit(2, 3, 0);
  g.grid.PageDown(0);
  EXPECT_EQ(editor.committed, 1);
  EXPECT_FALSE(g.grid.IsEditing());
}

// The grid keeps its rows' tops between changes; after any mix of row
// edits and height changes every answer that rests on them must be what a
// sum over the rows gives.
TEST(GridGeometry, RowPlacesMatchASumOverTheRowsAfterRandomEdits) {
  GeometryGrid g(12);
  // The fixed seed and plain modulo give the same edits on each run, so a failing step can be
  // repeated.
  std::mt19937 random(1217);
  // A bound of zero or less yields 0, which avoids a division by zero.
  auto pick = [&](int below) { return below > 0 ? static_cast<int>(random() % static_cast<unsigned>(below)) : 0; };
  auto extent = [&](int r) { return g.grid.GetRow(r)->GetExtent(); };
  for (int step = 0; step < 500; ++step) {
    const int rows = g.grid.GetRowCount();
    switch (pick(6)) {
      case 0: {
        const int at = g.grid.AddRow(1 + pick(rows), false, false);
        g.grid.GetRow(at)->SetHeight(pick(45));
        break;
      }
      // Adding 1 keeps the header out of the deletions and swaps. Only the height change in case 4
      // may pick row 0, so the fixed height varies too.
      case 1: g.grid.DeleteRow(1 + pick(rows - 1), false, false); break;
      case 2: g.grid.DeleteRows(1 + pick(rows - 1), pick(3)); break;
      case 3: g.grid.SwapRows(1 + pick(rows - 1), 1 + pick(rows - 1)); break;
      case 4:
        if (CGridCrossRow* row = g.grid.GetRow(pick(rows))) row->SetHeight(pick(45));
        break;
      default: g.bars.v = pick(600); break;
    }
    // Refilling leaves at least two body rows for the next step. Apart from this the test calls no
    // layout, so the answers must be right from the edits alone.
    if (g.grid.GetRowCount() < 3) AddBodyRows(g.grid, 5, 1 + pick(30));
    SCOPED_TRACE("step " + std::to_string(step));
    const int count = g.grid.GetRowCount();
    const int fixed = g.grid.GetFixedRowCount();
    int total = 0;
    for (int r = 0; r < count; ++r) total += extent(r);
    ASSERT_EQ(g.grid.GetTotalHeight(), total);
    int fixedHeight = 0;
    for (int r = 0; r < fixed; ++r) fixedHeight += extent(r);
    ASSERT_EQ(g.grid.GetFixedRowsHeight(), fixedHeight);
    // Whole rows only: the first shown row is the first whose top is at or
    // past the position, short of the last row.
    int first = fixed;
    // With rows of 20 and a position of 25 the sum runs 0, 20, 40 and stops at the third body row.
    for (int sum = 0; sum < g.bars.v && first < count - 1; ++first) sum += extent(first);
    ASSERT_EQ(g.grid.GetFirstVisibleCell().row, first);
    RECT client{};
    g.grid.GetClientRect(&client);
    for (int r = 0; r < count; ++r) {
      int top = fixedHeight;
      for (int above = fixed; above < r; ++above) top += extent(above);
      RECT rect{};
      ASSERT_TRUE(g.grid.GetCellExtent(r, 3, &rect));
      ASSERT_EQ(rect.top, top) << "row " << r;
      ASSERT_EQ(rect.bottom, top + extent(r)) << "row " << r;
      // Rows scrolled off above the first shown one have no place on the screen, so only their
      // extent is checked.
      if (r < first && r >= fixed) continue;
      int y = r < fixed ? 0 : fixedHeight;
      for (int above = r < fixed ? 0 : first; above < r; ++above) y += extent(above);
      POINT origin{};
      ASSERT_TRUE(g.grid.GetCellOrigin(r, 3, &origin));
      ASSERT_EQ(origin.y, client.top + y) << "row " << r;
      // The comparison is strict: a row whose bottom just touches the client's bottom is not in
      // view. 280 is the right edge of column 3, since nothing here scrolls sideways.
      ASSERT_EQ(g.grid.IsCellInView(r, 3), y + extent(r) < client.bottom && 280 < client.right) << "row " << r;
    }
  }
}
