// The grid's mouse modes and their factory. Every redraw suspension a mode
// makes is held by a scope, so no path out of a mode leaves the grid
// without repaints.
#include "outline/grid/CGridCrossMode.h"

#include <cstdlib>

#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"

namespace {
// Runs mouse input as a small state machine, with one class for each mode number. Idle mode goes
// to 1 or 3 over a row or column border, to 5 on a press with Ctrl or Shift, and to 6 on a plain
// press in a body row; a press on a border leads from 1 to 2 or from 3 to 4. Finished drags go
// back to 0. The press cell and last point live in one shared drag state, so the mode taking over
// can go on from where the previous one stopped. The factory makes the mode objects on demand and
// owns them.
constexpr int kGridBorderTolerance = 3;
constexpr int kGridRubberWidth = 2;
constexpr int kGridSmallestDraggedRow = 7;
constexpr int kGridSmallestDraggedColumn = 10;
constexpr int kGridModeTextColumn = 3;
constexpr int kGridModeIndent = 13;
constexpr int kGridShift = 1;
constexpr int kGridCtrl = 2;
constexpr int kGridLeftButton = 8;

// The sizing modes read this point to find the rubber line they drew last, so it must be stored
// after the old line is erased.
void StoreLastPoint(int x, int y) {
  GridCrossDragState().lastX = x;
  GridCrossDragState().lastY = y;
}

// Inverting the same strip twice restores the pixels, so a line is removed by calling this again
// with the same y. Nothing may repaint the strip in between, or the second call leaves a line
// behind.
void InvertHorizontalRubber(CGridCross& grid, int y) {
  RECT client{};
  grid.GetClientRect(&client);
  RECT line = {client.left, y, client.right, y + kGridRubberWidth};
  grid.GetHost()->InvertRect(&line);
}

void InvertVerticalRubber(CGridCross& grid, int x) {
  RECT client{};
  grid.GetClientRect(&client);
  RECT line = {x, client.top, x + kGridRubberWidth, client.bottom};
  grid.GetHost()->InvertRect(&line);
}
}  // namespace

// A single static object serves the modes of every grid in the program, so its values belong to
// whichever drag is under way.
CGridCrossDragState& GridCrossDragState() {
  static CGridCrossDragState state;
  return state;
}

bool CGridCrossMode::IsInClient(int x, int y) const {
  RECT client{};
  m_pGrid->GetClientRect(&client);
  return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

// ---- Mode 0: idle ----

int CGridCrossIdleMode::OnMouseMove(int flags, int x, int y) {
  if (!IsInClient(x, y)) return 0;
  RECT client{};
  m_pGrid->GetClientRect(&client);
  // The header strip is tested before the fixed columns, so the corner where they meet offers
  // column sizing when m_ColumnSizing is on.
  if (y < client.top + m_pGrid->GetFixedRowsHeight() && m_pGrid->m_ColumnSizing) {
    const CGridCrossCellPos cell = m_pGrid->HitTest(x, y, true);
    POINT origin{};
    if (!m_pGrid->GetCellOrigin(cell, &origin)) return 1;
    const CGridCrossColumn* column = m_pGrid->GetColumn(cell.column);
    const int right = origin.x + (column != nullptr ? column->GetExtent() : 0);
    // Within 3 pixels of the cell's left edge the border is shared with the column before it, so
    // either of the two being resizable is enough. For an origin of 100 this covers x from 100 to
    // 103; smaller values hit the previous column and are tested against its right edge.
    if (std::abs(x - origin.x) <= kGridBorderTolerance) {
      if (m_pGrid->IsColumnResizable(cell.column - 1) || m_pGrid->IsColumnResizable(cell.column)) {
        m_pGrid->SetMode(3);
        StoreLastPoint(x, y);
        return 1;
      }
    }
    if (std::abs(x - right) <= kGridBorderTolerance &&
        (m_pGrid->IsColumnResizable(cell.column + 1) || m_pGrid->IsColumnResizable(cell.column))) {
      m_pGrid->SetMode(3);
    }
  } else if (x < client.left + m_pGrid->GetFixedColumnsWidth() && m_pGrid->m_RowSizing) {
    const CGridCrossCellPos cell = m_pGrid->HitTest(x, y, true);
    POINT origin{};
    if (!m_pGrid->GetCellOrigin(cell, &origin)) return 1;
    const CGridCrossRow* row = m_pGrid->GetRow(cell.row);
    const int bottom = origin.y + (row != nullptr ? row->GetExtent() : 0);
    if ((std::abs(y - origin.y) <= kGridBorderTolerance && cell.row != 0) ||
        std::abs(y - bottom) <= kGridBorderTolerance) {
      const CGridCrossRow* above = m_pGrid->GetRow(cell.row - 1);
      if (cell.row > 0 && above != nullptr && above->m_Resizable) m_pGrid->SetMode(1);
    }
  } else {
    m_pGrid->GetHost()->SetCursor(1);
  }
  StoreLastPoint(x, y);
  return 1;
}

int CGridCrossIdleMode::OnLButtonUp(int flags, int x, int y) {
  StoreLastPoint(x, y);
  return 1;
}

int CGridCrossIdleMode::OnLButtonDown(int flags, int x, int y) {
  if (!IsInClient(x, y)) return 0;
  CGridCrossDragState& drag = GridCrossDragState();
  {
    CGridCrossRedrawScope redraw(*m_pGrid);
    m_pGrid->Redraw();
    drag.pressX = x;
    drag.pressY = y;
    m_pGrid->EndEdit();
    const CGridCrossCellPos pressed = m_pGrid->HitTest(x, y, true);
    drag.pressRow = pressed.row;
    drag.pressColumn = pressed.column;
    const CGridCrossRow* row = m_pGrid->GetRow(pressed.row);
    if (m_pGrid->IsValidCell(pressed.row, pressed.column) && row != nullptr && !row->m_Header) {
      CGridCrossCellPos& anchor = m_pGrid->AnchorCell();
      // A Shift press keeps an existing anchor so that the range grows from it; other presses, and
      // a Shift press without an anchor, start a new one here.
      if ((flags & kGridShift) == 0 || anchor.row < 0 || anchor.column < 0) anchor = pressed;
      CGridCrossCellPos current;
      m_pGrid->GetCurrentCell(&current);
      if (current != pressed) {
        m_pGrid->SetCurrentCell(pressed.row, pressed.column, false, false, true, true);
        m_pGrid->GetHost()->SetCursor(GetCursor());
        m_pGrid->GetHost()->Invalidate();
      }
      CGridCrossSelection* selection = m_pGrid->GetSelection();
      if ((flags & kGridCtrl) != 0) {
        // The selection is saved before the pressed row is toggled, because mode 5 asks
        // WasSelected about rows crossed later in the drag. Mode 5 drops the copy on release.
        selection->SaveCopy();
        if (selection->IsSelected(pressed.row)) {
          selection->Deselect(pressed.row);
        } else {
          selection->SelectRow(pressed.row);
        }
        m_pGrid->SetMode(5);
      } else if ((flags & kGridShift) != 0) {
        const int range[4] = {anchor.row, 0, pressed.row, m_pGrid->GetColumnCount()};
        selection->SelectRange(range);
        m_pGrid->SetMode(5);
      } else {
        // A press on a row that is already selected leaves the selection whole, so that several
        // rows can be dragged together. If the button comes up without a move, mode 6 reduces the
        // selection to the pressed row.
        if (!selection->IsSelected(pressed.row)) {
          selection->Clear();
          selection->SelectRow(pressed.row);
        }
        m_pGrid->SetMode(6);
      }
      selection->ReportChanges(false);
    }
  }
  StoreLastPoint(x, y);
  return 1;
}

int CGridCrossIdleMode::OnLButtonDblClk(int flags, int x, int y) {
  CGridCrossDragState& drag = GridCrossDragState();
  drag.pressX = x;
  drag.pressY = y;
  StoreLastPoint(x, y);
  CGridCrossCellPos pressed = m_pGrid->HitTest(x, y, true);
  m_pGrid->EndEdit();
  CGridCrossCellPos current;
  {
    CGridCrossRedrawScope redraw(*m_pGrid);
    CGridCrossSelection* selection = m_pGrid->GetSelection();
    if ((flags & kGridCtrl) == 0) {
      selection->Clear();
      selection->SelectRow(pressed.row);
    }
    // A hit outside the valid cells becomes the default position, which is also what the drag
    // state records; no edit is started for it below.
    if (!m_pGrid->IsValidCell(pressed.row, pressed.column)) pressed = CGridCrossCellPos();
    drag.pressRow = pressed.row;
    drag.pressColumn = pressed.column;
    m_pGrid->GetCurrentCell(&current);
    if (current != pressed) {
      m_pGrid->SetCurrentCell(pressed.row, pressed.column, false, false, true, true);
      m_pGrid->GetHost()->SetCursor(GetCursor());
      m_pGrid->GetHost()->Invalidate();
    }
    selection->ReportChanges(false);
  }
  // Runs after the redraw scope has closed, so the editor opens with that suspension lifted.
  if (pressed.row >= 0) m_pGrid->BeginEdit(current.row, current.column, 0);
  return 1;
}

// ---- Mode 1: on a row border ----

int CGridCrossRowBorderMode::OnMouseMove(int flags, int x, int y) {
  StoreLastPoint(x, y);
  RECT client{};
  m_pGrid->GetClientRect(&client);
  if (x < client.left + m_pGrid->GetFixedColumnsWidth() && m_pGrid->m_RowSizing) {
    const CGridCrossCellPos cell = m_pGrid->HitTest(x, y, true);
    POINT origin{};
    if (!m_pGrid->GetCellOrigin(cell, &origin)) return 1;
    const CGridCrossRow* row = m_pGrid->GetRow(cell.row);
    const int bottom = origin.y + (row != nullptr ? row->GetExtent() : 0);
    if ((std::abs(y - origin.y) <= kGridBorderTolerance && cell.row != 0) ||
        std::abs(bottom - y) <= kGridBorderTolerance) {
      return 1;
    }
  }
  // Once the pointer is off the border, idle mode takes over again. Staying within 3 pixels of an
  // edge returned earlier and kept this mode.
  m_pGrid->SetMode(0);
  return 1;
}

int CGridCrossRowBorderMode::OnLButtonDown(int flags, int x, int y) {
  CGridCrossDragState& drag = GridCrossDragState();
  drag.pressX = x;
  drag.pressY = y;
  const CGridCrossCellPos pressed = m_pGrid->HitTest(x, y, true);
  drag.pressRow = pressed.row;
  drag.pressColumn = pressed.column;
  if (!m_pGrid->IsValidCell(pressed.row, pressed.column)) return 0;
  POINT origin{};
  if (m_pGrid->GetCellOrigin(pressed, &origin)) {
    InvertHorizontalRubber(*m_pGrid, y);
    // A press near the top edge sizes the row above, whose bottom is that border. With row 4
    // starting at y = 80, a press at 82 sets pressRow to 3, while a press near its bottom edge
    // keeps 4.
    if (std::abs(y - origin.y) <= kGridBorderTolerance) drag.pressRow = pressed.row - 1;
  }
  // Stores the y of the rubber line just drawn, which mode 2 needs to erase it on the first move.
  StoreLastPoint(x, y);
  m_pGrid->SetMode(2);
  return 1;
}

// ---- Mode 2: dragging a row border ----

int CGridCrossRowSizeMode::OnMouseMove(int flags, int x, int y) {
  m_pGrid->EndEdit();
  // Erases the line at the previous y and draws one at the new y. Storing the point before this
  // would leave the old line on the screen.
  InvertHorizontalRubber(*m_pGrid, GridCrossDragState().lastY);
  InvertHorizontalRubber(*m_pGrid, y);
  StoreLastPoint(x, y);
  return 1;
}

int CGridCrossRowSizeMode::OnLButtonUp(int flags, int x, int y) {
  CGridCrossDragState& drag = GridCrossDragState();
  InvertHorizontalRubber(*m_pGrid, drag.lastY);
  POINT origin{};
  // A release at the press point resizes nothing, so a plain click on a border keeps the height.
  // The origin is taken for pressRow, which may be the row above the one that was hit.
  if ((x != drag.pressX || y != drag.pressY) && m_pGrid->GetCellOrigin(drag.pressRow, drag.pressColumn, &origin)) {
    int height = y - origin.y;
    // With the row starting at y = 80, a release at 110 gives 30, while one at 84 gives 4 and is
    // raised to 7. Releases above the row's top give a negative height and are raised as well.
    if (height <= kGridSmallestDraggedRow) height = kGridSmallestDraggedRow;
    if (CGridCrossRow* row = m_pGrid->GetRow(drag.pressRow); row != nullptr) row->SetHeight(height);
    // The row's height is set first, so the layout update inside the fit works with the new value.
    m_pGrid->FitTextColumn();
    m_pGrid->GetHost()->Invalidate();
  }
  StoreLastPoint(x, y);
  m_pGrid->SetMode(0);
  return 1;
}

// ---- Mode 3: on a column border ----

int CGridCrossColumnBorderMode::OnMouseMove(int flags, int x, int y) {
  StoreLastPoint(x, y);
  RECT client{};
  m_pGrid->GetClientRect(&client);
  if (y < client.top + m_pGrid->GetFixedRowsHeight() && m_pGrid->m_ColumnSizing) {
    const CGridCrossCellPos cell = m_pGrid->HitTest(x, y, true);
    POINT origin{};
    if (!m_pGrid->GetCellOrigin(cell, &origin)) return 1;
    const CGridCrossColumn* column = m_pGrid->GetColumn(cell.column);
    const int right = origin.x + (column != nullptr ? column->GetExtent() : 0);
    if ((std::abs(x - origin.x) <= kGridBorderTolerance && cell.column != 0) ||
        std::abs(right - x) <= kGridBorderTolerance) {
      return 1;
    }
  }
  m_pGrid->SetMode(0);
  return 1;
}

int CGridCrossColumnBorderMode::OnLButtonDown(int flags, int x, int y) {
  CGridCrossDragState& drag = GridCrossDragState();
  drag.pressX = x;
  drag.pressY = y;
  const CGridCrossCellPos pressed = m_pGrid->HitTest(x, y, true);
  drag.pressRow = pressed.row;
  drag.pressColumn = pressed.column;
  if (!m_pGrid->IsValidCell(pressed.row, pressed.column)) return 0;
  POINT origin{};
  if (m_pGrid->GetCellOrigin(0, pressed.column, &origin)) {
    InvertVerticalRubber(*m_pGrid, x);
    // As with rows, a press near the left edge belongs to the column before, so the drag changes
    // that column's right border.
    if (std::abs(x - origin.x) <= kGridBorderTolerance) drag.pressColumn = pressed.column - 1;
  }
  StoreLastPoint(x, y);
  m_pGrid->SetMode(4);
  return 1;
}

// ---- Mode 4: dragging a column border ----

int CGridCrossColumnSizeMode::OnMouseMove(int flags, int x, int y) {
  m_pGrid->EndEdit();
  // The column counterpart of the row drag: lastX still holds the place of the old line until
  // StoreLastPoint replaces it.
  InvertVerticalRubber(*m_pGrid, GridCrossDragState().lastX);
  InvertVerticalRubber(*m_pGrid, x);
  StoreLastPoint(x, y);
  return 1;
}

int CGridCrossColumnSizeMode::OnLButtonUp(int flags, int x, int y) {
  CGridCrossDragState& drag = GridCrossDragState();
  InvertVerticalRubber(*m_pGrid, drag.lastX);
  POINT origin{};
  if ((x != drag.pressX || y != drag.pressY) && m_pGrid->GetCellOrigin(drag.pressRow, drag.pressColumn, &origin)) {
    int width = x - origin.x;
    if (width <= kGridSmallestDraggedColumn) width = kGridSmallestDraggedColumn;
    if (CGridCrossColumn* column = m_pGrid->GetColumn(drag.pressColumn); column != nullptr) {
      // The drag minimum of 10 is applied first and the column's own limits after it, so
      // LimitWidth has the final word.
      column->m_Width = column->LimitWidth(width);
    }
    // Column 3 is fitted again from the space now left, so widening one of the columns before it
    // narrows the text column, down to its preferred width if need be.
    m_pGrid->FitTextColumn();
    m_pGrid->GetHost()->Invalidate();
  }
  StoreLastPoint(x, y);
  m_pGrid->SetMode(0);
  return 1;
}

int CGridCrossColumnSizeMode::OnLButtonDown(int flags, int x, int y) {
  StoreLastPoint(x, y);
  return 1;
}

// ---- Mode 5: extending the selection ----

int CGridCrossSelectMode::OnMouseMove(int flags, int x, int y) {
  CGridCrossDragState& drag = GridCrossDragState();
  CGridCrossRedrawScope redraw(*m_pGrid);
  if (!IsInClient(x, y) || (x == drag.lastX && y == drag.lastY)) return 0;
  const CGridCrossCellPos cell = m_pGrid->HitTest(x, y, false);
  // Movement inside one row changes nothing and leaves the last point as it was. The comparison is
  // between rows, so the next row reached is still noticed.
  if (cell.row == m_pGrid->HitTest(drag.lastX, drag.lastY, false).row) return 0;
  if (m_pGrid->IsValidCell(cell.row, cell.column)) {
    CGridCrossSelection* selection = m_pGrid->GetSelection();
    if ((flags & kGridShift) != 0) {
      m_pGrid->AnchorCell().row = drag.pressRow;
      const int range[4] = {drag.pressRow, 0, cell.row, m_pGrid->GetColumnCount()};
      selection->SelectRange(range);
    } else if ((flags & kGridCtrl) != 0) {
      // Each crossed row is set to the opposite of its state in the saved copy, not of its present
      // state. Crossing a row a second time therefore gives the same result instead of flipping it
      // back.
      if (selection->WasSelected(cell.row)) {
        selection->Deselect(cell.row);
      } else {
        selection->SelectRow(cell.row);
      }
    } else {
      StoreLastPoint(x, y);
      return 1;
    }
    m_pGrid->SetCurrentCell(cell.row, kGridModeTextColumn, false, false, true, true);
    selection->ReportChanges(false);
    m_pGrid->Redraw();
  }
  StoreLastPoint(x, y);
  return 1;
}

int CGridCrossSelectMode::OnLButtonUp(int flags, int x, int y) {
  StoreLastPoint(x, y);
  // Ends the life of the copy that a Ctrl press saved in idle mode.
  m_pGrid->GetSelection()->DropCopy();
  m_pGrid->SetMode(0);
  return 1;
}

int CGridCrossSelectMode::OnLButtonDown(int flags, int x, int y) {
  if (!IsInClient(x, y)) return 0;
  StoreLastPoint(x, y);
  return 1;
}

// ---- Mode 6: dragging rows ----

void CGridCrossRowDragMode::RemoveMarker() {
  // Drawing the marker again with the stored row and kind is what takes it off, so these two
  // fields must match what was last drawn. Resetting the row to -1 afterwards makes a repeated
  // call do nothing.
  m_pGrid->DrawInsertMarker(m_DropRow, m_DropAsChild != 0);
  m_DropRow = -1;
  m_DropAsChild = 0;
}

bool CGridCrossRowDragMode::IsDropAsChild(int x, int y) const {
  const CGridCrossCellPos cell = m_pGrid->HitTest(x, y, true);
  if (cell.column != kGridModeTextColumn) return false;
  POINT origin{};
  const CGridCrossRow* row = m_pGrid->GetRow(cell.row);
  if (row == nullptr || !m_pGrid->GetCellOrigin(cell, &origin)) return false;
  // The 5 and the indent match those in DrawInsertMarker. With the column starting at x = 60 and a
  // row at level 2, the limit is 60 + 26 + 5 = 91, so a drop at 92 goes in as a child and one at
  // 91 does not.
  return x > origin.x + row->m_Level * kGridModeIndent + 5;
}

int CGridCrossRowDragMode::OnMouseMove(int flags, int x, int y) {
  CGridCrossDragState& drag = GridCrossDragState();
  // The arguments 0, -1, -1 ask for the last point to be evaluated again, as if the left button
  // were still down.
  if (flags == 0 && x == -1 && y == -1) {
    x = drag.lastX;
    y = drag.lastY;
    flags = kGridLeftButton;
  }
  if (!IsInClient(x, y)) {
    RemoveMarker();
    m_pGrid->GetHost()->SetCursor(1);
    return 0;
  }
  // The button was let go without this mode seeing the release, so the drag ends with no drop.
  if ((flags & kGridLeftButton) == 0) {
    RemoveMarker();
    m_pGrid->SetMode(0);
    return 0;
  }
  m_Moved = 1;
  const CGridCrossCellPos cell = m_pGrid->HitTest(x, y, false);
  // The pressed row and selected rows can't be drop targets, which keeps the dragged rows from
  // being dropped on themselves.
  if (m_pGrid->IsValidCell(cell.row, cell.column) && cell.row != drag.pressRow &&
      !m_pGrid->GetSelection()->IsSelected(cell.row)) {
    const bool asChild = IsDropAsChild(x, y);
    m_pGrid->GetHost()->SetCursor(asChild ? 5 : 4);
    // The marker is redrawn only when its row or kind changes, and the old one is taken off before
    // the new one goes on.
    if (cell.row != m_DropRow || asChild != (m_DropAsChild != 0)) {
      RemoveMarker();
      m_pGrid->DrawInsertMarker(cell.row, asChild);
      m_DropRow = cell.row;
      m_DropAsChild = asChild ? 1 : 0;
    }
  } else {
    RemoveMarker();
    m_pGrid->GetHost()->SetCursor(1);
  }
  StoreLastPoint(x, y);
  return 1;
}

int CGridCrossRowDragMode::OnLButtonUp(int flags, int x, int y) {
  CGridCrossDragState& drag = GridCrossDragState();
  // The marker has to go before the structure command runs: once rows have moved, the same row
  // number could lie elsewhere and the erasing call would miss the old marker.
  if (m_pGrid->IsValidCell(m_DropRow, kGridModeTextColumn)) RemoveMarker();
  if (!IsInClient(x, y)) return 0;
  const CGridCrossCellPos cell = m_pGrid->HitTest(x, y, false);
  if (m_pGrid->IsValidCell(cell.row, cell.column)) {
    CGridCrossSelection* selection = m_pGrid->GetSelection();
    if (cell.row != drag.pressRow && !selection->IsSelected(cell.row)) {
      // Whether the drop is as a child is worked out again from the release point, not read from
      // the marker's fields, which have just been reset.
      m_pGrid->RunStructureCommand(4, cell.row, IsDropAsChild(x, y) ? 1 : 0);
    } else if (cell.row == drag.pressRow && m_Moved == 0) {
      // Completes a plain click on a row of a larger selection: idle mode left that selection
      // alone in case a drag followed.
      selection->Clear();
      selection->SelectRow(cell.row);
      selection->ReportChanges(false);
      m_pGrid->Redraw();
    }
  }
  m_Moved = 0;
  m_pGrid->GetHost()->SetCursor(1);
  StoreLastPoint(x, y);
  m_pGrid->SetMode(0);
  return 1;
}

int CGridCrossRowDragMode::OnLButtonDown(int flags, int x, int y) {
  if (!IsInClient(x, y)) return 0;
  StoreLastPoint(x, y);
  return 1;
}

int CGridCrossRowDragMode::OnMouseLeave(int flags, int x, int y) {
  // The keyboard handler and CancelMouseMode call this before switching to mode 0, so a drag
  // broken off that way leaves no marker.
  RemoveMarker();
  return 1;
}

// ---- Factory ----

CGridCrossModeFactory::~CGridCrossModeFactory() {
  // Entries for unknown indexes are null, and deleting a null pointer does nothing.
  for (auto& entry : m_Modes) delete entry.second;
}

CGridCrossMode* CGridCrossModeFactory::GetMode(int index) {
  // A mode is made on its first request and the same object is returned from then on, so its
  // fields keep their values from one use to the next. An index outside 0 to 6 stores and returns
  // null.
  auto found = m_Modes.find(index);
  if (found != m_Modes.end()) return found->second;
  CGridCrossMode* mode = nullptr;
  switch (index) {
    case 0: mode = new CGridCrossIdleMode(m_pGrid); break;
    case 1: mode = new CGridCrossRowBorderMode(m_pGrid); break;
    case 2: mode = new CGridCrossRowSizeMode(m_pGrid); break;
    case 3: mode = new CGridCrossColumnBorderMode(m_pGrid); break;
    case 4: mode = new CGridCrossColumnSizeMode(m_pGrid); break;
    case 5: mode = new CGridCrossSelectMode(m_pGrid); break;
    case 6: mode = new CGridCrossRowDragMode(m_pGrid); break;
    default: break;
  }
  m_Modes[index] = mode;
  return mode;
}
