// The grid's keyboard and mouse handling: navigation with Shift-extended
// selection, expand and collapse, starting an edit by typing, the expand
// button, indicator clicks and tips; the rest goes to the mouse mode.
#include <algorithm>

#include "outline/COutlineGridAdapter.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossMode.h"
#include "outline/grid/CGridCrossSelection.h"
#include "outline/grid/CInPlaceEditor.h"

namespace {
// Translates key, character and mouse events into moves of the current cell, selection changes,
// edits and expand or collapse calls. OnKeyDown first gives keys to a running edit, then lets
// NextKeyRow pick the target row, and finally updates selection, mouse mode and current cell
// together. The button handlers deal with indicators and expand buttons before passing the event
// to the current mode. m_Anchor holds the fixed end of a Shift selection from one key press to the
// next.
constexpr int kInputTextColumn = 3;
constexpr int kInputIndent = 13;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyPadPlus = 107;
constexpr int kKeyPadMinus = 109;

bool PointInGridRect(const RECT& rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}
}  // namespace

// The adapter is told of the new state before the grid's rows change. Expanding holds a redraw
// scope while rows are shown and column 3 is refitted for their text; collapsing returns early and
// leaves the column width to CollapseRow. A null or header row is ignored.
void CGridCross::ExpandOrCollapse(CGridCrossRow* row, bool expand) {
  if (row == nullptr || row->m_Header) return;
  m_pAdapter->SetExpanded(row, expand);
  if (!expand) {
    CollapseRow(row);
    return;
  }
  CGridCrossRedrawScope redraw(*this);
  int index = FindRow(row);
  ExpandRow(row, true, &index);
  FitTextColumn();
}

CGridCrossCellPos CGridCross::NextKeyRow(int key, const CGridCrossCellPos& current, int* result) {
  const int first = m_FixedRows;
  const int last = m_Rows.GetSize() - 1;
  const int r = current.row;
  int n = r;
  auto hidden = [this](int row) { return m_Rows.IsValidIndex(row) && !m_Rows[row]->IsVisible(); };
  switch (key) {
    case kKeyPageUp:
    case kKeyPageDown: {
      *result = 1;
      // Paging scrolls the view at once and then moves the row by as many rows as the view moved:
      // from row 5, a first visible row going from 3 to 13 gives row 15. If the view couldn't
      // move, the target is the first or last row. Hidden rows are skipped in the direction of
      // travel, and running off the end keeps the current row.
      const int before = GetFirstVisibleCell().row;
      if (key == kKeyPageUp) {
        PageUp(0);
      } else {
        PageDown(0);
      }
      const int change = GetFirstVisibleCell().row - before;
      if (key == kKeyPageUp) {
        n = change == 0 ? first : std::max(r + change, first);
        while (n >= first && hidden(n)) --n;
        if (n < first) n = r;
      } else {
        n = change == 0 ? last : std::min(r + change, last);
        while (n <= last && hidden(n)) ++n;
        if (n > last) n = r;
      }
      break;
    }
    case kKeyEnd: n = last; break;
    case kKeyHome: n = first; break;
    case kKeyUp:
      *result = 1;
      n = r - 1;
      while (n >= first && hidden(n)) --n;
      if (n < first) n = r;
      break;
    case kKeyDown:
      *result = 1;
      n = r + 1;
      while (n <= last && hidden(n)) ++n;
      if (n > last) n = r;
      break;
    case kKeyLeft:
    case kKeyRight: *result = 1; break;
    default: break;
  }
  return {n, current.column};
}

int CGridCross::OnKeyDown(int key, int mods) {
  CGridCrossCellPos current;
  GetCurrentCell(&current);
  // With no current cell, start just above the first body row, so that Down lands on that row if
  // it is shown.
  if (current.row < 0) current = {m_FixedRows - 1, kInputTextColumn};
  const bool shift = (mods & 1) != 0;
  const bool ctrl = (mods & 2) != 0;
  int result = 0;
  CGridCrossCellPos next = current;
  // NextKeyRow scrolls the grid for the page keys, so it must not run while the editor owns the
  // keyboard.
  if (!ctrl && !IsEditing()) next = NextKeyRow(key, current, &result);
  if (IsEditing()) {
    if (key == kKeyEnter) {
      EndEdit();
      return 1;
    }
    if (key == kKeyEscape) {
      CancelEdit();
      return 1;
    }
    return m_pEditor->OnKey(key) ? 1 : 0;
  }
  const bool moves = key == kKeyDown || key == kKeyUp || key == kKeyPageDown || key == kKeyPageUp ||
                     key == kKeyHome || key == kKeyEnd;
  if (moves && !ctrl && next.row != current.row) {
    // A plain move drops the anchor, and the first Shift move sets it to the row being left. From
    // row 4, Shift+Down twice therefore selects rows 4 to 5 and then 4 to 6.
    if (IsValidCell(m_Anchor.row, m_Anchor.column) && !shift) m_Anchor = CGridCrossCellPos();
    if (!IsValidCell(m_Anchor.row, m_Anchor.column) && shift) m_Anchor = current;
    CGridCrossRedrawScope redraw(*this);
    CGridCrossSelection* selection = GetSelection();
    selection->Clear();
    result = 1;
    if (shift) {
      selection->SelectRows(m_Anchor.row, next.row);
    } else {
      selection->SelectRow(next.row);
    }
    // The leave call comes before SetMode so that a row drag can take its insert marker off the
    // screen first.
    GetMode()->OnMouseLeave(0, 0, 0);
    SetMode(0);
    SetCurrentCell(next.row, current.column, false, false, true, true);
    selection->ReportChanges(false);
  } else if (key == kKeyEscape) {
    GetMode()->OnMouseLeave(0, 0, 0);
    SetMode(0);
  } else if (!ctrl) {
    CGridCrossRow* row = GetRow(next.row);
    if (row != nullptr && (key == kKeyLeft || key == kKeyPadMinus) && row->m_Expanded) {
      ExpandOrCollapse(row, false);
    } else if (row != nullptr && (key == kKeyRight || key == kKeyPadPlus) && !row->m_Expanded) {
      ExpandOrCollapse(row, true);
    }
  }
  return result;
}

int CGridCross::OnChar(int ch, int mods) {
  // Ctrl combinations, Backspace, Enter and Escape don't start an edit. Other characters are
  // handed to BeginEdit as its first input, except a space, which opens the editor with 0.
  if ((mods & 2) != 0 || ch == 8 || ch == 13 || ch == 27) return 0;
  CGridCrossCellPos current;
  if (GetCurrentCell(&current) == nullptr) return 0;
  BeginEdit(current.row, current.column, ch == ' ' ? 0 : ch);
  return 1;
}

int CGridCross::OnLButtonUp(int mods, int x, int y) {
  const CGridCrossCellPos cell = HitTest(x, y, false);
  const CGridCrossRow* row = GetRow(cell.row);
  RECT rect{};
  if (row != nullptr && !row->m_Header && GetCellRect(cell, &rect) &&
      m_pAdapter->HitIndicator(GetRow(cell.row), cell.column, POINT{x, y}, rect)) {
    m_pAdapter->ClickIndicator(GetRow(cell.row), cell.column);
  }
  return GetMode()->OnLButtonUp(mods, x, y);
}

int CGridCross::OnLButtonDown(int mods, int x, int y) {
  const CGridCrossCellPos cell = HitTest(x, y, false);
  CGridCrossRow* row = IsValidCell(cell.row, cell.column) ? GetRow(cell.row) : nullptr;
  if (row == nullptr || !PointInGridRect(row->m_ExpandButton, x, y)) return GetMode()->OnLButtonDown(mods, x, y);
  // A press on the expand button closes a running edit and is not passed to the mode, so it
  // neither selects the row nor starts a drag.
  EndEdit();
  ExpandOrCollapse(row, !row->m_Expanded);
  return 1;
}

int CGridCross::OnMouseMove(int mods, int x, int y) {
  GetToolTipText(x, y);
  return GetMode()->OnMouseMove(mods, x, y);
}

int CGridCross::GetToolTipText(int x, int y) {
  const CGridCrossCellPos cell = HitTest(x, y, true);
  RECT rect{};
  if (IsValidCell(cell.row, cell.column) && GetCellRect(cell, &rect)) {
    m_pAdapter->UpdateCellTip(GetRow(cell.row), cell.column, POINT{x, y}, rect);
  }
  return 0;
}

int CGridCross::OnLButtonDblClk(int mods, int x, int y) {
  const CGridCrossCellPos cell = HitTest(x, y, true);
  RECT rect{};
  const CGridCrossRow* row = GetRow(cell.row);
  if (row == nullptr || !GetCellRect(cell, &rect)) return 1;
  // Clicks left of the text are swallowed here and start no edit. At level 2 with an m_SpaceWidth
  // of 4, the text begins 26 + 4 + 18 = 48 pixels into the cell.
  rect.left += row->m_Level * kInputIndent + m_SpaceWidth + 18;
  if (x < rect.left) return 1;
  return GetMode()->OnLButtonDblClk(mods, x, y);
}

int CGridCross::OnMouseLeave(int mods, int x, int y) {
  m_pAdapter->HideTip();
  return GetMode()->OnMouseLeave(mods, x, y);
}

// Undoes what an interrupted drag may have left behind: the marker, the mode, the saved selection
// and suspended redraws. The dirty area is then set to the whole client so that the next paint
// covers everything.
void CGridCross::CancelMouseMode() {
  GetMode()->OnMouseLeave(0, 0, 0);
  SetMode(0);
  GetSelection()->DropCopy();
  if (!m_RedrawEnabled) ResumeRedraw();
  GetClientRect(&m_DirtyRect);
  m_pHost->Invalidate();
}

int CGridCross::OnEditReturn(NMHDR* header, LRESULT* result) { return m_pAdapter->OnEditReturn(header, result); }

int CGridCross::OnEditSelChange(NMHDR* header, LRESULT* result) {
  return m_pAdapter->OnEditSelChange(header, result);
}

int CGridCross::OnEditChange() { return m_pAdapter->OnEditChange(); }

int CGridCross::OnEditRequestResize(NMHDR* header, LRESULT* result) {
  return m_pAdapter->OnEditRequestResize(header, result);
}

int CGridCross::OnEditProtected(NMHDR* header, LRESULT* result) {
  return m_pAdapter->OnEditProtected(header, result);
}

void CGridCross::DrawInsertMarker(int row, bool asChild) {
  // RemoveMarker passes row -1 when nothing is drawn and relies on this check to make the call
  // harmless.
  if (!IsValidCell(row, kInputTextColumn)) return;
  RECT rect{};
  if (!GetCellRect(row, kInputTextColumn, &rect)) return;
  // At level 1 with an m_SpaceWidth of 4 the indent is 13 + 5 = 18, or 18 + 4 + 11 = 33 for a
  // child.
  int indent = m_Rows[row]->m_Level * kInputIndent + 5;
  if (asChild) indent += m_SpaceWidth + 11;
  m_pHost->DrawInsertMarker(rect.left, rect.top, rect.right, rect.bottom, indent);
}
