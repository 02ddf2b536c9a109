// The grid's row selection and its report into the cells.
#include "outline/grid/CGridCrossSelection.h"

#include <algorithm>
#include <iterator>

#include "outline/grid/CGridCross.h"

int CGridCrossSelection::SelectRow(int row) { return SelectCell(row, 0); }

int CGridCrossSelection::SelectCell(int row, int column) {
  if (!m_pGrid->IsValidCell(row, column)) return -1;
  m_Rows.insert(row);
  m_Changed = true;
  return GetCount();
}

int CGridCrossSelection::SelectRows(int first, int last) {
  if (!m_pGrid->IsValidCell(first, 0) || !m_pGrid->IsValidCell(last, 0)) return -1;
  if (first > last) std::swap(first, last);
  // Each row goes in just before the next one's place, so a long run of
  // rows (Shift+End over a large outline) costs what it adds.
  auto place = m_Rows.lower_bound(first);
  for (int row = first; row <= last; ++row) place = std::next(m_Rows.insert(place, row));
  m_Changed = true;
  return GetCount();
}

int CGridCrossSelection::AddRange(const int range[4]) { return SelectRows(range[0], range[2]); }

int CGridCrossSelection::SelectRange(const int range[4]) {
  Clear();
  return AddRange(range);
}

void CGridCrossSelection::Deselect(int row) {
  m_Rows.erase(row);
  m_Changed = true;
}

void CGridCrossSelection::Clear() {
  m_Rows.clear();
  m_Changed = true;
}

bool CGridCrossSelection::GetSelectedRows(std::vector<int>& rows, bool sort) const {
  rows.assign(m_Rows.begin(), m_Rows.end());
  if (sort && !rows.empty()) std::sort(rows.begin(), rows.end());
  return !rows.empty();
}

void CGridCrossSelection::ReportChanges(bool redraw) {
  if (!m_Changed || !m_pGrid->IsRedrawEnabled()) return;
  const int rowCount = m_pGrid->GetRowCount();
  const int columnCount = m_pGrid->GetColumnCount();
  const int firstColumn = m_pGrid->GetFixedColumnCount();
  auto mark = [&](CGridCrossRow* row, bool selected) {
    for (int c = firstColumn; c < columnCount; ++c) {
      CGridCrossCell* cell = row->GetCell(c);
      if (cell == nullptr) continue;
      if (selected) {
        cell->m_Flags |= kGridCellSelected;
      } else {
        cell->m_Flags &= ~kGridCellSelected;
      }
    }
  };
  // Every mark goes first, then the selected rows take theirs below.
  if (m_MarkedLost) {
    for (int r = m_pGrid->GetFixedRowCount(); r < rowCount; ++r) {
      CGridCrossRow* row = m_pGrid->GetRow(r);
      if (row != nullptr && !row->m_Header) mark(row, false);
    }
  } else {
    // A header row keeps whatever its cells hold.
    for (CGridCrossRow* row : m_Marked) {
      if (!row->m_Header) mark(row, false);
    }
  }
  m_Marked.clear();
  m_MarkedLost = false;
  for (auto next = m_Rows.lower_bound(m_pGrid->GetFixedRowCount()); next != m_Rows.end(); ++next) {
    CGridCrossRow* row = m_pGrid->GetRow(*next);
    if (row == nullptr || row->m_Header) continue;
    mark(row, true);
    m_Marked.push_back(row);
  }
  if (redraw) m_pGrid->Redraw();
  m_Changed = false;
}

// A row whose first body cell does not carry the bit was not marked by a
// report; one without such a cell cannot tell, and counts as marked.
void CGridCrossSelection::ForgetRow(const CGridCrossRow* row) {
  if (m_Marked.empty() || m_MarkedLost) return;
  const CGridCrossCell* cell = row->GetCell(m_pGrid->GetFixedColumnCount());
  if (cell == nullptr || (cell->m_Flags & kGridCellSelected) != 0) m_MarkedLost = true;
}

bool CGridCrossSelection::HasSelectedAncestor(int row) const {
  for (int parent = m_pGrid->FindParentRow(row); parent >= m_pGrid->GetFixedRowCount();
       parent = m_pGrid->FindParentRow(parent)) {
    if (IsSelected(parent)) return true;
  }
  return false;
}

int CGridCrossSelection::ShiftAfterRemove(int row) {
  if (m_Rows.empty()) return 0;
  std::set<int> shifted;
  for (int r : m_Rows) shifted.insert(shifted.end(), r > row ? r - 1 : r);
  m_Rows.swap(shifted);
  m_Changed = true;
  return 1;
}

void CGridCrossSelection::RemoveRows(int first, int count) {
  m_Changed = true;
  if (m_Rows.empty() || count <= 0) return;
  std::set<int> shifted;
  for (int r : m_Rows) {
    if (r < first) {
      shifted.insert(shifted.end(), r);
    } else if (r >= first + count) {
      shifted.insert(shifted.end(), r - count);
    }
  }
  m_Rows.swap(shifted);
}

int CGridCrossSelection::ShiftAfterInsert(int row) {
  if (m_Rows.empty()) return 0;
  std::set<int> shifted;
  for (int r : m_Rows) shifted.insert(shifted.end(), r >= row ? r + 1 : r);
  m_Rows.swap(shifted);
  m_Changed = true;
  return 1;
}
