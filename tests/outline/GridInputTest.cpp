// The grid's keyboard and mouse handling through its key, mouse and edit
// sinks: navigation and Shift extension, editing by typing, the expand
// button, ending a mode, and points and keys outside the grid.
#include <gtest/gtest.h>

#include "tests/outline/GridFakes.h"

using namespace grid_fakes;

namespace {
// Modifier bits, which can be combined. The 8 in the mouse moves further down is the bit for a
// held left button.
constexpr int kInShift = 1;
constexpr int kInCtrl = 2;
constexpr int kInDown = 40;
constexpr int kInUp = 38;

// A grid on the fake host with its recording editor attached to column 3, the text column. Body
// rows count from 1, as row 0 is the header.
struct InputGrid : GridOnFakes {
  explicit InputGrid(int rows = 8) {
    AddOutlineColumns(grid);
    AddBodyRows(grid, rows);
    // Editor and grid need each other: the grid finds the editor through the column, and the
    // editor reaches back through this pointer.
    editor.m_pGrid = &grid;
    grid.GetColumn(3)->m_pEditor = &editor;
  }
  void MakeCurrent(int row) { grid.SetCurrentCell(row, 3, true, true, false, false); }
  RecordingEditor editor;
};
}  // namespace

TEST(GridInput, ArrowsMoveTheCurrentRowAndShiftExtendsFromTheAnchor) {
  InputGrid g;
  g.MakeCurrent(8);
  // On the last row Down is still answered as handled, although the current row cannot move.
  EXPECT_EQ(g.grid.OnKeyDown(kInDown, 0), 1);
  EXPECT_EQ(g.grid.GetCurrentRow(), 8);
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{8}));
  g.MakeCurrent(1);
  // Home with nowhere to go answers 0, unlike Up on the same row, which answers 1.
  EXPECT_EQ(g.grid.OnKeyDown(36, 0), 0);  // Home on the first body row
  EXPECT_EQ(g.grid.OnKeyDown(kInUp, 0), 1);
  EXPECT_EQ(g.grid.GetCurrentRow(), 1);
  g.MakeCurrent(2);
  // The anchor stays at row 2 while the current row moves to 5, so the selection is the span 2 to
  // 5. The plain Down after it drops the span and selects row 6 alone.
  for (int i = 0; i < 3; ++i) g.grid.OnKeyDown(kInDown, kInShift);
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(g.grid.GetCurrentRow(), 5);
  g.grid.OnKeyDown(kInDown, 0);
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{6}));
  EXPECT_EQ(g.grid.OnKeyDown(35, 0), 1);  // End
  EXPECT_EQ(g.grid.GetCurrentRow(), 8);
  // With Ctrl the arrow is declined and the current row stays.
  EXPECT_EQ(g.grid.OnKeyDown(kInUp, kInCtrl), 0);
  EXPECT_EQ(g.grid.GetCurrentRow(), 8);
  EXPECT_TRUE(g.grid.IsRedrawEnabled());
  // Without a current cell Down starts at the first body row.
  g.grid.SetCurrentCell(-1, -1, true, false, false, false);
  g.grid.OnKeyDown(kInDown, 0);
  EXPECT_EQ(g.grid.GetCurrentRow(), 1);
}

TEST(GridInput, PagesMoveByTheScrolledRowsAndStopAtTheEnds) {
  InputGrid g(40);
  g.MakeCurrent(3);
  // Nothing can scroll up any more, so the current row jumps to the first body row instead.
  EXPECT_EQ(g.grid.OnKeyDown(33, 0), 1);  // Page Up at the top
  EXPECT_EQ(g.grid.GetCurrentRow(), 1);
  g.grid.OnKeyDown(34, 0);
  // A page is the 300-pixel client less the 20-pixel header: 280 pixels, or 14 rows. The current
  // row moves by the same 14, from 1 to 15.
  EXPECT_EQ(g.bars.v, 280);
  EXPECT_EQ(g.grid.GetCurrentRow(), 15);
  g.bars.v = g.bars.vMax;
  g.MakeCurrent(30);
  g.grid.OnKeyDown(34, 0);  // nothing left to scroll: the last row
  EXPECT_EQ(g.grid.GetCurrentRow(), 40);
}

TEST(GridInput, TypingStartsAnEditAndKeysGoToTheOpenEditor) {
  InputGrid g;
  g.MakeCurrent(2);
  // Backspace, Enter and Escape also arrive as characters and must not open an editor.
  for (int ch : {8, 13, 27}) EXPECT_EQ(g.grid.OnChar(ch, 0), 0);
  EXPECT_EQ(g.grid.OnChar('a', kInCtrl), 0);
  EXPECT_TRUE(g.editor.begun.empty());
  EXPECT_EQ(g.grid.OnChar(' ', 0), 1);
  ASSERT_EQ(g.editor.begun.size(), 1u);
  // Each entry is row, column and starting character. A space opens the editor with 0, so it is
  // not typed into the text, while 'q' below is handed on.
  EXPECT_EQ(g.editor.begun[0], (std::vector<int>{2, 3, 0}));
  EXPECT_EQ(g.grid.OnKeyDown(kInDown, 0), 0);  // given to the editor, which declines it
  EXPECT_EQ(g.editor.keys, (std::vector<int>{kInDown}));
  // A key the editor declines must not fall through to grid navigation, or the current row would
  // move away under the open editor.
  EXPECT_EQ(g.grid.GetCurrentRow(), 2);
  EXPECT_EQ(g.grid.OnKeyDown(13, 0), 1);
  EXPECT_EQ(g.editor.committed, 1);
  EXPECT_EQ(g.grid.OnChar('q', 0), 1);
  EXPECT_EQ(g.editor.begun[1], (std::vector<int>{2, 3, 'q'}));
  EXPECT_EQ(g.grid.OnKeyDown(27, 0), 1);
  // Escape closes the editor without committing, so the count stays at the one commit made by
  // Enter.
  EXPECT_EQ(g.editor.committed, 1);
  EXPECT_FALSE(g.grid.IsEditing());
  g.grid.SetCurrentCell(-1, -1, false, false, false, false);
  EXPECT_EQ(g.grid.OnChar('z', 0), 0);
}

TEST(GridInput, ExpandButtonClickStartsNoDragOrSelection) {
  InputGrid g;
  CGridCrossRow* row = g.grid.GetRow(3);
  // Nothing has been painted here, so the button's rectangle is set by hand, inside row 3 (y 60 to
  // 79) and column 3 (from x 80).
  row->m_ExpandButton = {85, 60, 98, 73};
  g.grid.GetSelection()->SelectRow(5);
  g.grid.GetSelection()->ReportChanges(false);
  EXPECT_EQ(g.grid.OnLButtonDown(0, 90, 65), 1);
  EXPECT_TRUE(row->m_Expanded);
  EXPECT_EQ(g.grid.GetMode(), g.grid.GetModeFactory()->GetMode(0));
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{5}));
  g.grid.OnLButtonDown(0, 90, 65);
  EXPECT_FALSE(row->m_Expanded);
}

TEST(GridInput, EscapeEndsTheMode) {
  InputGrid g;
  g.grid.OnLButtonDown(0, 100, 50);
  ASSERT_EQ(g.grid.GetMode(), g.grid.GetModeFactory()->GetMode(6));
  g.grid.OnKeyDown(27, 0);
  EXPECT_EQ(g.grid.GetMode(), g.grid.GetModeFactory()->GetMode(0));
  // Cursor 1 is the one mode 0 uses, so ending the drag also puts the pointer's shape back.
  EXPECT_EQ(g.host.cursors.back(), 1);
}

TEST(GridInput, DoubleClickEditsOnlyOnTheText) {
  InputGrid g;
  g.grid.SetSpaceWidth(4);
  // Level 1 gives the 18 in the sum below: one indent step of 13 plus the margin of 5. The 13
  // before it is the button slot and the 4 is the space width set above.
  g.grid.GetRow(2)->m_Level = 1;
  // Text of row 2 starts at 80 + 13 + 4 + 18 = 115.
  g.grid.OnLButtonDblClk(0, 114, 50);
  EXPECT_TRUE(g.editor.begun.empty());
  // A real double click is preceded by a full click, which selects row 2 and makes it current
  // before the edit begins.
  g.grid.OnLButtonDown(0, 115, 50);
  g.grid.OnLButtonUp(0, 115, 50);
  g.grid.OnLButtonDblClk(0, 115, 50);
  ASSERT_EQ(g.editor.begun.size(), 1u);
  EXPECT_EQ(g.editor.begun[0], (std::vector<int>{2, 3, 0}));
  EXPECT_EQ(SelectedRows(g.grid), (std::vector<int>{2}));
}

TEST(GridInput, PointsKeysAndPositionsOutsideTheGridAreAnsweredQuietly) {
  struct Point {
    int x, y;
  };
  // Columns end at x 280 and the eight rows at y 180, so (279,179) is the last pixel of the grid
  // while (280,0) and (0,180) are the first outside it. (399,299) is the client's last pixel.
  const Point points[] = {{-1, -1}, {-5, 30}, {30, -5}, {10000, 10000}, {399, 299}, {279, 179}, {280, 0}, {0, 180}};
  const int keys[] = {13, 27, 33, 34, 35, 36, 37, 38, 39, 40, 107, 109, 46, 113};
  // The content is 180 pixels high, so a position of 5000 lies far past the end and maps points to
  // rows that do not exist.
  for (const int v : {0, 5000}) {
    InputGrid g;
    g.bars.v = v;
    for (const Point& p : points) {
      // Runs a plain drag, a double click and a Shift drag from the same point, so each mode is
      // entered and left with coordinates outside the grid.
      EXPECT_NO_THROW({
        g.grid.OnMouseMove(8, p.x, p.y);
        g.grid.OnLButtonDown(0, p.x, p.y);
        g.grid.OnMouseMove(8, p.x + 3, p.y + 40);
        g.grid.OnLButtonUp(0, p.x, p.y);
        g.grid.OnLButtonDblClk(0, p.x, p.y);
        g.grid.OnLButtonDown(kInShift, p.x, p.y);
        g.grid.OnMouseMove(kInShift | 8, p.x, p.y + 20);
        g.grid.OnLButtonUp(0, p.x, p.y);
        g.grid.OnMouseLeave(0, p.x, p.y);
      }) << p.x << "," << p.y;
    }
    g.grid.SetCurrentCell(-1, -1, false, false, false, false);
    for (int key : keys) {
      for (int mods : {0, kInShift, kInCtrl}) EXPECT_NO_THROW(g.grid.OnKeyDown(key, mods)) << key;
    }
    // The same keys again with no body rows at all, where there is no first or last row to move
    // to.
    EXPECT_NO_THROW(g.grid.DeleteAllRows());
    for (int key : keys) EXPECT_NO_THROW(g.grid.OnKeyDown(key, 0)) << key;
    EXPECT_NO_THROW(g.grid.OnLButtonDown(0, 100, 50));
    // None of these paths may leave redraw switched off, as the grid would then stop showing later
    // changes.
    EXPECT_TRUE(g.grid.IsRedrawEnabled());
  }
}

TEST(GridInput, EditorNotificationsAnswerZeroWithoutAnOutlineView) {
  InputGrid g;
  NMHDR header{};
  // A value the handlers would not leave by chance: still 5 at the end, it shows that none of them
  // wrote a result.
  LRESULT result = 5;
  EXPECT_EQ(g.grid.OnEditReturn(&header, &result), 0);
  EXPECT_EQ(g.grid.OnEditSelChange(&header, &result), 0);
  EXPECT_EQ(g.grid.OnEditChange(), 0);
  EXPECT_EQ(g.grid.OnEditRequestResize(&header, &result), 0);
  EXPECT_EQ(g.grid.OnEditProtected(&header, &result), 0);
  EXPECT_EQ(result, 5);
}
