// The grid's selected rows, kept apart from the cells and copied into the
// cells' selected bit only when reported, so that a command can change the
// selection many times and the grid repaints once.
#pragma once

#include <set>
#include <vector>

class CGridCross;
class CGridCrossRow;

class CGridCrossSelection {
 public:
  explicit CGridCrossSelection(CGridCross* grid) : m_pGrid(grid) {}

  bool IsSelected(int row) const { return m_Rows.count(row) != 0; }
  // The adding operations answer the count, or -1 when the row or cell is
  // outside the grid (nothing changes then).
  int SelectRow(int row);
  int SelectCell(int row, int column);
  int SelectRows(int first, int last);
  // range: first row, first column, last row, last column.
  int AddRange(const int range[4]);
  int SelectRange(const int range[4]);
  void Deselect(int row);
  void Clear();
  int GetCount() const { return static_cast<int>(m_Rows.size()); }
  // Ascending; false when nothing was copied.
  bool GetSelectedRows(std::vector<int>& rows, bool sort) const;
  // Copies the selection into bit 0x10 of the body cells while the grid's
  // redraw is enabled; while suspended the change waits for ResumeRedraw.
  // Only the rows marked by the last report and the selected rows are
  // visited, unless a marked row has left the grid since: then every body
  // row is.
  void ReportChanges(bool redraw);
  // The grid's word that a row carrying the bit came in or that columns
  // came or went, after which the next report visits every body row; and
  // that a row is about to leave the grid.
  void LoseTrackOfMarks() {
    m_Marked.clear();
    m_MarkedLost = true;
  }
  void ForgetRow(const CGridCrossRow* row);
  // The copy taken at a Ctrl press for a Ctrl-drag.
  void SaveCopy() { m_Saved = m_Rows; }
  void DropCopy() { m_Saved.clear(); }
  bool WasSelected(int row) const { return m_Saved.count(row) != 0; }
  bool HasSelectedAncestor(int row) const;
  // Renumbering after the grid removed or inserted a row; 0 when empty.
  int ShiftAfterRemove(int row);
  // As Deselect and ShiftAfterRemove of row first, count times over.
  void RemoveRows(int first, int count);
  int ShiftAfterInsert(int row);
  bool HasChanged() const { return m_Changed; }

 private:
  CGridCross* m_pGrid;
  std::set<int> m_Rows;
  std::set<int> m_Saved;
  // The rows whose body cells carry the bit, valid while m_MarkedLost is
  // false.
  std::vector<CGridCrossRow*> m_Marked;
  bool m_MarkedLost = false;
  bool m_Changed = false;
};
