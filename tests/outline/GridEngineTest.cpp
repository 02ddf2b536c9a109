// The grid engine's rows, columns, cells, current cell, in-place edit and
// redraw protocol, on a fake host.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/outline/GridFakes.h"

using namespace grid_fakes;

// With no columns yet the header row exists but holds no cells; the constructor alone puts the
// grid on the host, scroll bar and mouse lists.
TEST(GridEngine, NewGridHasHeaderRowAndRegistersItsSinksOnce) {
  GridOnFakes g;
  EXPECT_EQ(g.grid.GetRowCount(), 1);
  EXPECT_TRUE(g.grid.GetRow(0)->m_Header);
  EXPECT_EQ(g.grid.GetRow(0)->GetCellCount(), 0);
  EXPECT_EQ(g.grid.GetFixedRowCount(), 1);
  EXPECT_EQ(g.host.m_pPaintSink, static_cast<CGridCrossPaintSink*>(&g.grid));
  EXPECT_EQ(g.bars.m_ScrollSinks.GetCount(), 1);
  EXPECT_EQ(g.mouse.GetCount(), 1);
  // FakeHost answers 0x111111 for index 8 and 0xEEEEEE for an index other than 8, 14 and 16, so
  // these values tell which kind of system colour each member took.
  EXPECT_EQ(g.grid.m_TextColor, 0x111111u);
  EXPECT_EQ(g.grid.m_CellBackColor, 0xEEEEEEu);
  // A second grid on the same host adds itself; the first stays listed once.
  CGridCross second(&g.host, &g.bars, &g.mouse, &g.keys, &g.edits);
  EXPECT_EQ(g.mouse.GetCount(), 2);
}

// Positions outside the columns are pulled to the nearest end: -4 inserts at 0 and 99 appends at
// 2. A width of 10 is raised to the minimum of 20.
TEST(GridEngine, ColumnsGiveTheHeaderCaptionsAndKeepTheirMinimum) {
  GridOnFakes g;
  EXPECT_EQ(g.grid.InsertColumn(-4, 10, CString("A")), 0);
  EXPECT_EQ(g.grid.GetColumn(0)->m_Width, 20);
  EXPECT_EQ(g.grid.AppendColumn(60, CString("B")), 1);
  EXPECT_EQ(g.grid.InsertColumn(99, 30, CString("C")), 2);
  CGridCrossCell* caption = g.grid.GetCell(0, 1);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->m_Text, CString("B"));
  // Comparing with the whole mask requires all five bits, 0 to 3 and 6, to be set; a plain nonzero
  // test would pass with just one.
  EXPECT_EQ(caption->m_Flags & 0x4F, 0x4Fu);
  AddBodyRows(g.grid, 2);
  g.grid.DeleteColumn(1);
  // Deleting a column must take its cell out of the header and the body rows alike, or cell
  // indexes and column indexes would drift apart.
  for (int r = 0; r < g.grid.GetRowCount(); ++r) EXPECT_EQ(g.grid.GetRow(r)->GetCellCount(), 2);
  EXPECT_EQ(g.grid.GetCellText(0, 1), CString("C"));
  EXPECT_FALSE(g.grid.IsColumnResizable(5));
  EXPECT_FALSE(g.grid.IsColumnResizable(-1));
}

// A height below the minimum is raised, here from 3 to 14. Deleting the header or an index outside
// the grid is silently ignored, so the count stays at one header plus three body rows.
TEST(GridEngine, RowHeightsAndDeletionsKeepTheHeader) {
  GridOnFakes g;
  AddOutlineColumns(g.grid);
  AddBodyRows(g.grid, 3);
  g.grid.GetRow(1)->SetHeight(3);
  EXPECT_EQ(g.grid.GetRow(1)->GetHeight(), 14);
  g.grid.DeleteRow(0, true, true);
  EXPECT_EQ(g.grid.GetRowCount(), 4);
  g.grid.DeleteRow(17, true, true);
  g.grid.DeleteRow(-1, true, true);
  EXPECT_EQ(g.grid.GetRowCount(), 4);
  g.grid.DeleteAllRows();
  EXPECT_EQ(g.grid.GetRowCount(), 1);
  EXPECT_TRUE(g.grid.GetRow(0)->m_Header);
  EXPECT_EQ(g.grid.GetRow(3), nullptr);
  EXPECT_EQ(g.grid.FindRow(nullptr), -1);
}

// Selection is held by row index, so it must follow row changes. Inserting at 3 leaves 2 alone and
// pushes 4 to 5; deleting 2 then drops that row from the selection and pulls 5 back to 4.
TEST(GridEngine, InsertingAndDeletingRowsRenumbersTheSelection) {
  GridOnFakes g;
  AddOutlineColumns(g.grid);
  AddBodyRows(g.grid, 5);
  g.grid.GetSelection()->SelectRow(2);
  g.grid.GetSelection()->SelectRow(4);
  g.grid.AddRow(3, false, true);
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{2, 5}));
  g.grid.DeleteRow(2, false, true);
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{4}));
}

TEST(GridEngine, CurrentCellIsNeverAHeaderCellAndIsFoundAgainAfterRowChanges) {
  GridOnFakes g;
  AddOutlineColumns(g.grid);
  AddBodyRows(g.grid, 4);
  // Row 0 is the header, so this request leaves no current cell: the getter returns null and fills
  // the position with -1, -1.
  g.grid.SetCurrentCell(0, 3, false, false, false, false);
  CGridCrossCellPos position;
  EXPECT_EQ(g.grid.GetCurrentCell(&position), nullptr);
  EXPECT_EQ(position, (CGridCrossCellPos{-1, -1}));
  g.grid.SetCurrentCell(3, 3, false, true, false, false);
  EXPECT_EQ(g.grid.GetCurrentRow(), 3);
  EXPECT_TRUE(g.grid.GetSelection()->IsSelected(3));
  // Inserting a row above moves the marked cell; the stale cache scans.
  g.grid.AddRow(1, false, false);
  EXPECT_EQ(g.grid.GetCurrentRow(), 4);
  // A swap is refused when either side is the header or lies past the last row, which is 5 after
  // the insertion.
  EXPECT_FALSE(g.grid.SwapRows(0, 2));
  EXPECT_FALSE(g.grid.SwapRows(2, 0));
  EXPECT_FALSE(g.grid.SwapRows(2, 9));
  EXPECT_TRUE(g.grid.SwapRows(4, 1));
  EXPECT_EQ(g.grid.GetCurrentRow(), 1);
}

// BeginEdit answers 1 for a cell that exists but cannot be edited, 0 for a cell outside the grid,
// and otherwise whatever the editor's own BeginEdit returns, here 7.
TEST(GridEngine, EditsStartOnlyOnEditableBodyCells) {
  GridOnFakes g;
  AddOutlineColumns(g.grid);
  AddBodyRows(g.grid, 2);
  RecordingEditor editor;
  // The editor needs its grid before the key tests below, because the base key handler ends the
  // edit through the grid.
  editor.m_pGrid = &g.grid;
  g.grid.GetColumn(3)->m_pEditor = &editor;
  EXPECT_EQ(g.grid.BeginEdit(0, 3, 0), 1);  // the header's caption
  EXPECT_EQ(g.grid.BeginEdit(1, 2, 0), 1);  // a column without editor
  EXPECT_EQ(g.grid.BeginEdit(9, 3, 0), 0);
  EXPECT_TRUE(editor.begun.empty());
  EXPECT_FALSE(g.grid.IsEditing());
  EXPECT_EQ(g.grid.BeginEdit(2, 3, 'x'), 7);
  ASSERT_EQ(editor.begun.size(), 1u);
  EXPECT_EQ(editor.begun[0], (std::vector<int>{2, 3, 'x'}));
  EXPECT_EQ(editor.prepared, 1);
  // Enter through the editor's base keys commits and closes.
  EXPECT_TRUE(editor.CInPlaceEditor::OnKey(13));
  EXPECT_EQ(editor.committed, 1);
  EXPECT_EQ(editor.ended, 1);
  EXPECT_FALSE(g.grid.IsEditing());
  g.grid.BeginEdit(1, 3, 0);
  // Escape ends the edit without a commit, so only the ended count rises. The qualified call goes
  // straight to the base handler and skips the recording override.
  EXPECT_TRUE(editor.CInPlaceEditor::OnKey(27));
  EXPECT_EQ(editor.committed, 1);
  EXPECT_EQ(editor.ended, 2);
  EXPECT_FALSE(editor.CInPlaceEditor::OnKey('a'));
  // Deleting a row cancels the edit without committing.
  g.grid.BeginEdit(1, 3, 0);
  // The edit is open on row 1 while row 2 is deleted, so the cancel does not depend on the edited
  // row being the one removed.
  g.grid.DeleteRow(2, false, false);
  EXPECT_EQ(editor.committed, 1);
  EXPECT_FALSE(g.grid.IsEditing());
  // An editor that refuses the cell leaves the grid idle, so that the next
  // Edit Text opens instead of closing an edit that never began.
  editor.opens = 0;
  EXPECT_EQ(g.grid.BeginEdit(1, 3, 0), 0);
  EXPECT_FALSE(g.grid.IsEditing());
}

TEST(GridEngine, RedrawsInsideASuspensionInvalidateOnceOnResume) {
  GridOnFakes g;
  AddOutlineColumns(g.grid);
  AddBodyRows(g.grid, 3);
  // Building the grid may already have invalidated the host, so the count starts again from zero
  // here.
  g.host.invalidations = 0;
  g.grid.SuspendRedraw();
  g.grid.Redraw();
  g.grid.Redraw();
  // The text is stored at once; only the repaint waits for the resume.
  g.grid.SetCellText(1, 3, CString("changed"));
  EXPECT_EQ(g.host.invalidations, 0);
  g.grid.ResumeRedraw();
  EXPECT_EQ(g.host.invalidations, 1);
  EXPECT_EQ(g.grid.GetCellText(1, 3), CString("changed"));
  EXPECT_EQ(g.grid.GetCellText(1, 9), CString());
}

// One element makes 0 the only valid index, so 1 is the first index past the end. The message is
// part of what is checked, not just the exception type.
TEST(GridEngine, VectorsThrowTheRangeExceptionForAnUntestedIndex) {
  CGridCrossVector<int> vector;
  vector.Add(1);
  EXPECT_THROW(vector[1], std::out_of_range);
  EXPECT_THROW(vector[-1], std::out_of_range);
  try {
    vector[5];
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
  }
}

// The four numbers are first row, first column, last row and last column. With rows 0 to 3 and
// columns 0 to 3, last row 4 is outside, and a first row or column greater than its last is
// refused.
TEST(GridEngine, RangesAreValidOnlyInsideTheGridAndInOrder) {
  GridOnFakes g;
  AddOutlineColumns(g.grid);
  AddBodyRows(g.grid, 3);
  EXPECT_TRUE(g.grid.IsValidRange({1, 0, 3, 3}));
  EXPECT_FALSE(g.grid.IsValidRange({1, 0, 4, 3}));
  EXPECT_FALSE(g.grid.IsValidRange({3, 0, 1, 3}));
  EXPECT_FALSE(g.grid.IsValidRange({1, 2, 3, 1}));
  EXPECT_FALSE(g.grid.IsValidRange({-1, 0, 3, 3}));
}
