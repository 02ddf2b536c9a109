// The grid's mouse modes driven through its mouse sink: column and row
// resizing, selection drags with Ctrl and Shift, and row drags with their
// insertion marker and cursors.
#include <gtest/gtest.h>

#include "tests/outline/GridFakes.h"

using namespace grid_fakes;

namespace {
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kLeft = 8;

// Columns at x 0, 20, 40, 80 (widths 20, 20, 40, 200); body row r at
// y = 20 r .. 20 r + 19.
struct ModesGrid : GridOnFakes {
  ModesGrid() {
    AddOutlineColumns(grid);
    AddBodyRows(grid, 10);
  }
  int RowY(int row) const { return row * 20 + 10; }
  void Press(int mods, int x, int y) { grid.OnLButtonDown(mods, x, y); }
  void Move(int mods, int x, int y) { grid.OnMouseMove(mods, x, y); }
  void Release(int mods, int x, int y) { grid.OnLButtonUp(mods, x, y); }
  CGridCrossMode* Mode(int index) { return grid.GetModeFactory()->GetMode(index); }
};
}  // namespace

TEST(GridModes, FactoryMakesSevenModesOncePerGrid) {
  ModesGrid g;
  for (int i = 0; i <= 6; ++i) {
    ASSERT_NE(g.Mode(i), nullptr);
    EXPECT_EQ(g.Mode(i), g.grid.GetModeFactory()->GetMode(i));
  }
  EXPECT_EQ(g.Mode(7), nullptr);
  EXPECT_EQ(g.Mode(-1), nullptr);
  EXPECT_EQ(g.grid.GetMode(), g.Mode(0));
  const int cursors[] = {1, 3, 3, 2, 2, 1, 1};
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(g.Mode(i)->GetCursor(), cursors[i]);
}

TEST(GridModes, ColumnBorderPressResizesTheColumnOnTheBordersLeft) {
  struct Case {
    int pressX;  // beside a border in the header band
    int column;  // the column resized
    int releaseX;
    int minWidth;
    int width;
  };
  const Case cases[] = {
      {42, 1, 24, -1, 10},    // 2 right of column 1's right border: column 1, dragged to 4 pixels
      {42, 1, 24, 20, 20},    // the column's own minimum wins
      {78, 2, 140, 20, 100},  // 2 left of column 2's right border: column 2 itself
      {42, 1, 42, 20, 20},    // press and release at one point change nothing
  };
  for (const Case& c : cases) {
    ModesGrid g;
    g.grid.GetColumn(c.column)->m_MinWidth = c.minWidth;
    g.Move(0, c.pressX, 10);
    EXPECT_EQ(g.grid.GetMode(), g.Mode(3)) << c.pressX;
    EXPECT_EQ(g.host.cursors.back(), 2);
    g.Press(0, c.pressX, 10);
    EXPECT_EQ(g.grid.GetMode(), g.Mode(4));
    g.Move(kLeft, c.releaseX, 10);
    g.Release(0, c.releaseX, 10);
    EXPECT_EQ(g.grid.GetMode(), g.Mode(0));
    EXPECT_EQ(g.grid.GetColumn(c.column)->m_Width, c.width) << c.pressX << "->" << c.releaseX;
    // Every rubber line drawn was drawn again to remove it.
    EXPECT_EQ(g.host.inverted.size() % 2, 0u);
  }
}

TEST(GridModes, DraggedRowBorderGivesSevenThenTheRowsMinimum) {
  for (int minHeight : {-1, 14}) {
    ModesGrid g;
    g.grid.m_RowSizing = true;
    g.grid.GetRow(1)->m_MinHeight = minHeight;
    g.grid.SetMode(1);
    g.Press(0, 10, 41);  // 1 below row 2's top: row 1's bottom border
    EXPECT_EQ(g.grid.GetMode(), g.Mode(2));
    g.Move(kLeft, 10, 23);
    g.Release(0, 10, 23);
    EXPECT_EQ(g.grid.GetRow(1)->GetHeight(), minHeight < 0 ? 7 : 14);
    EXPECT_EQ(g.grid.GetRow(2)->GetHeight(), 20);
  }
  ModesGrid still;
  still.grid.SetMode(1);
  still.Press(0, 10, 41);
  still.Release(0, 10, 41);
  EXPECT_EQ(still.grid.GetRow(1)->GetHeight(), 20);
  // With the defaults no row border is ever entered.
  ModesGrid idle;
  idle.Move(0, 10, 40);
  EXPECT_EQ(idle.grid.GetMode(), idle.Mode(0));
}

TEST(GridModes, PlainPressOnASelectedRowKeepsTheOthersUntilRelease) {
  ModesGrid g;
  g.grid.GetSelection()->SelectRow(2);
  g.grid.GetSelection()->SelectRow(4);
  g.Press(0, 100, g.RowY(4));
  EXPECT_EQ(g.grid.GetMode(), g.Mode(6));
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{2, 4}));
  EXPECT_EQ(g.grid.GetCurrentRow(), 4);
  g.Release(0, 100, g.RowY(4));
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{4}));
  EXPECT_EQ(g.grid.GetMode(), g.Mode(0));
  EXPECT_TRUE(g.grid.IsRedrawEnabled());
  // Outside the client the press changes nothing.
  EXPECT_EQ(g.Mode(0)->OnLButtonDown(0, 500, 10), 0);
}

TEST(GridModes, CtrlDragTogglesAgainstTheSelectionSavedAtThePress) {
  ModesGrid g;
  g.grid.GetSelection()->SelectRow(2);
  g.grid.GetSelection()->SelectRow(3);
  g.Press(kCtrl, 100, g.RowY(5));
  EXPECT_EQ(g.grid.GetMode(), g.Mode(5));
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{2, 3, 5}));
  g.Move(kCtrl | kLeft, 100, g.RowY(3));
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{2, 5}));
  g.Move(kCtrl | kLeft, 100, g.RowY(4));
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(g.grid.GetCurrentRow(), 4);
  g.Release(kCtrl, 100, g.RowY(4));
  EXPECT_EQ(g.grid.GetMode(), g.Mode(0));
  EXPECT_FALSE(g.grid.GetSelection()->WasSelected(2));
}

TEST(GridModes, ShiftDragSelectsFromThePressedRow) {
  ModesGrid g;
  g.Press(0, 100, g.RowY(2));
  g.Release(0, 100, g.RowY(2));
  g.Press(kShift, 100, g.RowY(4));
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{2, 3, 4}));
  g.Move(kShift | kLeft, 100, g.RowY(6));
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{4, 5, 6}));
  g.Release(kShift, 100, g.RowY(6));
}

TEST(GridModes, SelectionDragWithinOneRowLeavesRedrawOn) {
  ModesGrid g;
  g.Press(kShift, 100, g.RowY(3));
  ASSERT_EQ(g.grid.GetMode(), g.Mode(5));
  g.Move(kShift | kLeft, 120, g.RowY(3));  // the same row: nothing to extend
  g.Move(kShift | kLeft, 120, g.RowY(3));  // the same point
  g.Move(kShift | kLeft, 120, 900);        // outside the client
  g.Release(kShift, 120, g.RowY(3));
  EXPECT_TRUE(g.grid.IsRedrawEnabled());
  const int before = g.host.invalidations;
  g.grid.SetCurrentCell(6, 3, true, true, false, false);
  EXPECT_GT(g.host.invalidations, before);
  EXPECT_NE(g.grid.GetCell(6, 3)->m_Flags & kGridCellSelected, 0u);
}

TEST(GridModes, RowDragShowsTheMarkerAndTheCursorByTheChildThreshold) {
  struct Case {
    int level;
    int x;
    int cursor;
    int indent;
  };
  // Column 3 starts at x 80; the threshold is level × 13 + 5 past it.
  const Case cases[] = {{0, 85, 4, 5}, {0, 86, 5, 5 + 11 - 1}, {1, 98, 4, 18}, {1, 99, 5, 18 + 11 - 1}};
  for (const Case& c : cases) {
    ModesGrid g;
    g.grid.GetRow(5)->m_Level = c.level;
    g.Press(0, 100, g.RowY(2));
    g.Move(kLeft, c.x, g.RowY(5));
    EXPECT_EQ(g.host.cursors.back(), c.cursor) << c.level << "," << c.x;
    ASSERT_EQ(g.host.markers.size(), 1u);
    EXPECT_EQ(g.host.markers[0][3], c.indent);
    // The same place again draws nothing more.
    g.Move(kLeft, c.x, g.RowY(5) + 1);
    EXPECT_EQ(g.host.markers.size(), 1u);
    // The pointer leaving removes the marker (drawn a second time).
    g.grid.OnMouseLeave(0, 0, 0);
    EXPECT_EQ(g.host.markers.size(), 2u);
  }
}

TEST(GridModes, DropOnASelectedOrThePressedRowMovesNothing) {
  ModesGrid g;
  g.grid.GetSelection()->SelectRow(2);
  g.grid.GetSelection()->SelectRow(4);
  g.Press(0, 100, g.RowY(2));
  g.Move(kLeft, 100, g.RowY(4));
  g.Move(kLeft, 100, g.RowY(2));
  EXPECT_TRUE(g.host.markers.empty());
  EXPECT_EQ(g.host.cursors.back(), 1);
  g.Release(0, 100, g.RowY(2));
  // Moved before the release: the selection stays as it was.
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{2, 4}));
  EXPECT_EQ(g.grid.GetMode(), g.Mode(0));
  // A move without the button ends the drag.
  g.Press(0, 100, g.RowY(2));
  g.Move(0, 100, g.RowY(6));
  EXPECT_EQ(g.grid.GetMode(), g.Mode(0));
}
