// The grid's row selection: adding, renumbering, and its report into the
// cells' selected and current bits.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/outline/GridFakes.h"

using namespace grid_fakes;

namespace {
// Row 0 is the header and rows 1 to 10 are body rows, so 11 is the first row number past the end.
struct SelectionGrid : GridOnFakes {
  SelectionGrid() {
    AddOutlineColumns(grid);
    AddBodyRows(grid, 10);
  }
  CGridCrossSelection& selection() { return *grid.GetSelection(); }
  // Reads the bit on the cell, not the selection's own list, so it changes only once a report has
  // reached the cells.
  bool CellSelected(int row, int column) {
    return (grid.GetCell(row, column)->m_Flags & kGridCellSelected) != 0;
  }
};
}  // namespace

TEST(GridSelection, AddingRowsKeepsOneEntryEachAndRefusesOutsideRows) {
  SelectionGrid g;
  // The ends may come in either order: 7 to 3 selects the five rows 3 to 7.
  EXPECT_EQ(g.selection().SelectRows(7, 3), 5);
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{3, 4, 5, 6, 7}));
  EXPECT_EQ(g.selection().SelectRow(5), 5);
  // The report settles the pending change, so HasChanged below can show that the refused row 11
  // altered nothing.
  g.selection().ReportChanges(false);
  EXPECT_EQ(g.selection().SelectRow(11), -1);
  EXPECT_FALSE(g.selection().HasChanged());
  const int outside[4] = {2, 0, 40, 3};
  // Unlike a refused single row, a refused range empties the selection: the five rows from before
  // are gone.
  EXPECT_EQ(g.selection().SelectRange(outside), -1);
  EXPECT_EQ(g.selection().GetCount(), 0);
  // Starts with a stale entry to show that an empty selection clears the caller's vector as well
  // as returning false.
  std::vector<int> rows{9};
  EXPECT_FALSE(g.selection().GetSelectedRows(rows, true));
  EXPECT_TRUE(rows.empty());
}

TEST(GridSelection, ShiftsRenumberAroundTheRow) {
  SelectionGrid g;
  for (int row : {2, 4, 9}) g.selection().SelectRow(row);
  // A selected row at the insertion point moves too: 2, 4, 9 becomes 2, 5, 10. The removal at 4
  // then brings 5 and 10 back to 4 and 9.
  EXPECT_EQ(g.selection().ShiftAfterInsert(4), 1);
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{2, 5, 10}));
  EXPECT_EQ(g.selection().ShiftAfterRemove(4), 1);
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{2, 4, 9}));
  g.selection().Clear();
  EXPECT_EQ(g.selection().ShiftAfterInsert(1), 0);
}

TEST(GridSelection, ReportWaitsForResumeAndNeverMarksTheHeader) {
  SelectionGrid g;
  g.grid.SuspendRedraw();
  // The header row is asked for as well, so the checks after the resume can show that its cells
  // stay unmarked.
  g.selection().SelectRow(0);
  g.selection().SelectRow(3);
  g.selection().ReportChanges(true);
  EXPECT_FALSE(g.CellSelected(3, 0));
  g.grid.ResumeRedraw();
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(g.CellSelected(3, c));
  for (int c = 0; c < 4; ++c) EXPECT_FALSE(g.CellSelected(0, c));
  EXPECT_FALSE(g.CellSelected(2, 0));
  // A report must also clear marks: row 3 was marked by the resume and has to lose its bits here.
  g.selection().Deselect(3);
  g.selection().ReportChanges(false);
  EXPECT_FALSE(g.CellSelected(3, 3));
}

TEST(GridSelection, SavedCopyAnswersForTheRowsAtThePress) {
  SelectionGrid g;
  g.selection().SelectRow(2);
  // The copy holds row 2 only. Row 5, selected later, is not in it, and once the copy is dropped
  // even the still selected row 2 answers false.
  g.selection().SaveCopy();
  g.selection().SelectRow(5);
  EXPECT_TRUE(g.selection().WasSelected(2));
  EXPECT_FALSE(g.selection().WasSelected(5));
  g.selection().DropCopy();
  EXPECT_FALSE(g.selection().WasSelected(2));
}

TEST(GridSelection, SelectedAncestorFollowsTheLevels) {
  SelectionGrid g;
  // A parent is the nearest row above with a lower level. Row 4 hangs under 2 and 1, row 6 under 5
  // and 1, and row 10 under 9, 8 and 7, where the second level 0 row ends the chain.
  const int levels[] = {0, 1, 2, 2, 1, 2, 0, 1, 2, 3};
  for (int r = 1; r <= 10; ++r) g.grid.GetRow(r)->m_Level = levels[r - 1];
  g.selection().SelectRow(2);
  EXPECT_TRUE(g.selection().HasSelectedAncestor(4));
  EXPECT_FALSE(g.selection().HasSelectedAncestor(6));
  // A row is not its own ancestor: row 2 is selected, but its parent, row 1, is not yet.
  EXPECT_FALSE(g.selection().HasSelectedAncestor(2));
  g.selection().SelectRow(1);
  EXPECT_TRUE(g.selection().HasSelectedAncestor(6));
  EXPECT_FALSE(g.selection().HasSelectedAncestor(10));
}

TEST(GridSelection, OverlappingRunsReportExactlyTheirRows) {
  SelectionGrid g;
  // The runs 4 to 6 and 5 to 8 share rows 5 and 6, which must be listed once; rows 3 and 9 stay as
  // gaps.
  g.selection().SelectRows(6, 4);
  g.selection().SelectRows(5, 8);
  g.selection().SelectRow(2);
  g.selection().SelectRows(10, 10);
  const std::vector<int> expected{2, 4, 5, 6, 7, 8, 10};
  EXPECT_EQ(SelectedRows(g.grid), expected);
  g.selection().ReportChanges(false);
  for (int row = g.grid.GetFixedRowCount(); row < g.grid.GetRowCount(); ++row) {
    const bool wanted = std::find(expected.begin(), expected.end(), row) != expected.end();
    for (int c = 0; c < 4; ++c) EXPECT_EQ(g.CellSelected(row, c), wanted) << "row " << row << " column " << c;
  }
}

// The grid visits only the rows it knows to be marked; after any mix of row
// edits the cells must still read as a full scan of the selection and of
// the current cell would have them.
TEST(GridSelection, CellMarksMatchAScanAfterRandomRowEdits) {
  SelectionGrid g;
  // The fixed seed gives the same random numbers on every run, so a failing step can be repeated.
  std::mt19937 random(20261217);
  // Gives 0 to below - 1, and 0 when nothing is left to choose from, which avoids a modulo by zero
  // when only the header remains.
  auto pick = [&](int below) { return below > 0 ? static_cast<int>(random() % static_cast<unsigned>(below)) : 0; };
  for (int step = 0; step < 600; ++step) {
    const int rows = g.grid.GetRowCount();
    switch (pick(10)) {
      // Insert positions run from 1 to rows, so appending is included; deletions stop at rows - 1,
      // and neither picks the header.
      case 0: g.grid.AddRow(1 + pick(rows), false, pick(2) == 0); break;
      case 1: g.grid.DeleteRow(1 + pick(rows - 1), false, pick(2) == 0); break;
      case 2: {
        const int first = 1 + pick(rows - 1);
        // The count is at most 4 and never runs past the end: with 11 rows and first 9 it is 0, 1
        // or 2.
        g.grid.DeleteRows(first, pick(std::min(4, rows - first) + 1));
        break;
      }
      case 3: g.grid.SwapRows(1 + pick(rows - 1), 1 + pick(rows - 1)); break;
      // The row ranges from -1 to rows, so positions just outside the grid at both ends are tried
      // too.
      case 4: g.grid.SetCurrentCell(pick(rows + 2) - 1, pick(4), pick(3) == 0, pick(2) == 0, false, false); break;
      case 5: g.selection().SelectRows(1 + pick(rows - 1), 1 + pick(rows - 1)); break;
      case 6: g.selection().Deselect(pick(rows)); break;
      case 7: {
        // A row handed in with marks of its own: the next report or current
        // cell must take them over.
        auto* row = new CGridCrossRow(&g.grid, g.grid.GetColumnCount(), 20);
        row->GetCell(pick(4))->m_Flags |= pick(2) == 0 ? kGridCellSelected : kGridCellCurrent;
        g.grid.InsertRow(1 + pick(rows), row, false, true);
        break;
      }
      case 8:
        // Four or five columns; the remembered current cell does not follow
        // a column change, so it is placed again.
        if (g.grid.GetColumnCount() == 4) {
          g.grid.InsertColumn(pick(5), 30, CString("X"));
        } else {
          g.grid.DeleteColumn(pick(5));
        }
        g.grid.SetCurrentCell(1 + pick(rows - 1), pick(4), false, false, false, false);
        break;
      default:
        // Emptying the grid above 40 rows, or one time in eight, bounds the full scan; the refill
        // leaves body rows for later steps to edit.
        if (rows > 40 || pick(8) == 0) g.grid.DeleteAllRows();
        if (g.grid.GetRowCount() < 3) AddBodyRows(g.grid, 1 + pick(8));
        break;
    }
    // An unchanged selection is not reported again; the header is never
    // selected here, so this only makes the report run.
    g.selection().Deselect(0);
    g.selection().ReportChanges(false);
    CGridCrossCellPos scanned;
    for (int r = 0; r < g.grid.GetRowCount(); ++r) {
      for (int c = 0; c < g.grid.GetColumnCount(); ++c) {
        const DWORD flags = g.grid.GetCell(r, c)->m_Flags;
        if (r >= g.grid.GetFixedRowCount()) {
          ASSERT_EQ((flags & kGridCellSelected) != 0, g.selection().IsSelected(r))
              << "step " << step << " row " << r << " column " << c;
        }
        // Keeps the first current mark in row order, header included. Without a mark, scanned
        // stays at its default, which must then equal what the grid reports.
        if ((flags & kGridCellCurrent) != 0 && scanned.row < 0) scanned = {r, c};
      }
    }
    CGridCrossCellPos current;
    g.grid.GetCurrentCell(&current);
    ASSERT_EQ(current, scanned) << "step " << step;
  }
}
