// The cells one batch of recalculation has passed, kept as a mark in each
// cell rather than in a table of the batch's cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CBatchPointerSet.h"
#include "core/CCell.h"

// A recalculation passes every cell it works out once per batch and asks,
// for each cell it reaches, whether it has passed it: a table of hundreds
// of thousands of pointers costs a cache miss per cell, where a mark in the
// cell shares the line that the walk reads for the cell's state anyway.
//
// Each set holds a tag of its own (one of 127), written into the cells it
// takes in, with a bit for "in the set": a cell taken out keeps the tag, so
// that the set still hears of it when the cell is deleted. The cells tagged
// are listed, and emptying the set clears their marks, but for the ones
// deleted since, which the cell's destructor reports. A cell that another
// set has tagged, and every cell when all tags are taken, is held in a
// table; while any set holds one there, every cell's destructor reports
// itself, so that a cell made later at the same address is not taken for
// it. The sets live on the program's main thread, as cells do.
class CBatchCellMarks {
 public:
  CBatchCellMarks();
  // Clears the marks of the cells it still tags.
  ~CBatchCellMarks();
  CBatchCellMarks(const CBatchCellMarks&) = delete;
  CBatchCellMarks& operator=(const CBatchCellMarks&) = delete;

  bool Contains(const CCell* cell) const {
    if (m_Tag != 0 && cell->GetBatchMark() == (m_Tag | kHeld)) return true;
    return !m_Elsewhere.Empty() && m_Elsewhere.Contains(cell);
  }

  // Whether the cell was new. Running out of memory leaves the set as it
  // was. The recalculation takes in every cell it passes: the two common
  // answers are inline.
  [[gnu::always_inline]] bool Insert(CCell* cell) {
    const BYTE mark = cell->GetBatchMark();
    if (m_Tag != 0) {
      if (mark == 0 && m_Elsewhere.Empty()) {
        Tag(cell);
        return true;
      }
      if (mark == (m_Tag | kHeld)) return false;
    }
    return InsertOtherwise(cell);
  }

  // Whether the cell was there.
  bool Erase(const CCell* cell) {
    if (m_Tag != 0 && cell->GetBatchMark() == (m_Tag | kHeld)) {
      // The tag stays until the set is emptied: the cell is still listed.
      const_cast<CCell*>(cell)->SetBatchMark(m_Tag);
      return true;
    }
    return m_Elsewhere.Erase(cell);
  }

  void Clear();

  // Whether a cell's destructor must call CellGone.
  static bool MustHearOf(const CCell* cell) { return cell->GetBatchMark() != 0 || s_SetsWithTables != 0; }
  static void CellGone(const CCell* cell) noexcept;

  // Whether the set marks cells itself; false when every tag was taken.
  bool HasTag() const { return m_Tag != 0; }

 private:
  static constexpr BYTE kHeld = 0x80;
  static constexpr BYTE kTagBits = 0x7F;

  // Inline with Insert: the recalculation tags every cell it passes.
  [[gnu::always_inline]] void Tag(CCell* cell) {
    // Listed first: running out of memory there leaves the cell unmarked.
    m_Tagged.push_back(cell);
    cell->SetBatchMark(static_cast<BYTE>(m_Tag | kHeld));
    if (!m_Gone.Empty()) NoLongerGone(cell);
  }
  // A cell made at the address of one deleted in this batch.
  void NoLongerGone(const CCell* cell);
  bool InsertOtherwise(CCell* cell);
  // Lists the set among those holding cells in their table, before its
  // first; ReleaseTable takes it off when the table is emptied.
  void HoldInTable();
  void ReleaseTable();
  // Gives up the tag for good, leaving the marks of the cells that carry
  // it as they are, and takes another.
  void Retire();

  BYTE m_Tag = 0;
  // Every cell tagged since the last emptying, once or more; some may be
  // gone, and are then in m_Gone.
  std::vector<CCell*> m_Tagged;
  // Tagged cells deleted since the last emptying: their marks are not
  // cleared. A cell made later at the same address and tagged again is
  // taken out.
  CBatchPointerSet<CCell> m_Gone;
  // A deleted cell could not be noted in m_Gone: no listed cell can be
  // cleared safely, and the tag is retired.
  bool m_LostTrack = false;
  CBatchPointerSet<CCell> m_Elsewhere;
  bool m_HoldsInTable = false;
  // How many sets are listed as holding cells in their table.
  static inline std::size_t s_SetsWithTables = 0;
};
