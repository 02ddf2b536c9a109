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
// A mark is one of 255 values, each held by at most one set. A set holds a
// few: one it writes into the cells a batch takes in, one for cells taken
// out again, and others that earlier batches wrote. Emptying the set moves
// it on to a value no cell carries, so that the marks of earlier batches
// read as not in the set without a write to every cell at the end of each
// batch, which on a large map is a cache miss per cell. Only once every
// value it holds has been written does the set clear its cells' marks, and
// then it starts again.
//
// A cell carrying a set's value, of any batch, is listed by the set and
// reports itself to the set when deleted, so that clearing never writes to
// it; a cell made later at the same address and marked again is taken out
// of those reports. A cell that another set marked in an earlier batch is
// taken over, the other set told of it as of a deleted cell. A cell that
// another set holds in its running batch, and every cell of a set that got
// no values, is held in a table; while any set holds one there, every
// cell's destructor reports itself, so that a cell made later at the same
// address is not taken for it. The sets live on the program's main thread,
// as cells do.
class CBatchCellMarks {
 public:
  CBatchCellMarks();
  // Clears the marks of the cells it still lists.
  ~CBatchCellMarks();
  CBatchCellMarks(const CBatchCellMarks&) = delete;
  CBatchCellMarks& operator=(const CBatchCellMarks&) = delete;

  bool Contains(const CCell* cell) const {
    if (cell->GetBatchMark() == m_Current) return true;
    return !m_Elsewhere.Empty() && m_Elsewhere.Contains(cell);
  }

  // Whether the cell was new. Running out of memory leaves the set as it
  // was. The recalculation takes in every cell it passes: the common
  // answers are inline.
  [[gnu::always_inline]] bool Insert(CCell* cell) {
    const BYTE mark = cell->GetBatchMark();
    if (mark == m_Current) return false;
    // Marked by an earlier batch, or taken out of this one: still listed.
    if (s_Owners[mark] == this) {
      cell->SetBatchMark(static_cast<BYTE>(m_Current));
      m_Marked = true;
      return true;
    }
    if (mark == 0 && m_Elsewhere.Empty() && HasTag()) {
      Tag(cell);
      return true;
    }
    return InsertOtherwise(cell);
  }

  // Whether the cell was there.
  bool Erase(const CCell* cell) {
    if (cell->GetBatchMark() == m_Current) {
      // The cell keeps a value of the set's: it is still listed.
      const_cast<CCell*>(cell)->SetBatchMark(m_Values[kTakenOut]);
      return true;
    }
    return m_Elsewhere.Erase(cell);
  }

  void Clear();

  // Whether a cell's destructor must call CellGone.
  static bool MustHearOf(const CCell* cell) { return cell->GetBatchMark() != 0 || s_SetsWithTables != 0; }
  static void CellGone(const CCell* cell) noexcept;

  // Whether the set marks cells itself; false when no values were free.
  bool HasTag() const { return m_ValueCount != 0; }
  // Between batches, clears the marks of every cell the set lists, as its
  // destructor does: for an owner about to delete most of those cells,
  // which then need not report themselves one by one.
  void ClearEveryMark();

 private:
  // The most values one set holds; while few are left free, a set keeps
  // to two, and clears its cells' marks at every emptying, as a set that
  // holds no more than that must.
  static constexpr std::size_t kMostValues = 32;
  static constexpr std::size_t kFreeToGrow = 96;
  // Where in m_Values the value of cells taken out of a batch is.
  static constexpr std::size_t kTakenOut = 0;
  // Stands for no value: no cell's mark equals it.
  static constexpr unsigned kNoValue = 0x100;

  // Inline with Insert: the recalculation tags every cell it passes.
  [[gnu::always_inline]] void Tag(CCell* cell) {
    // Listed first: running out of memory there leaves the cell unmarked.
    m_Tagged.push_back(cell);
    cell->SetBatchMark(static_cast<BYTE>(m_Current));
    m_Marked = true;
    if (!m_Gone.Empty()) NoLongerGone(cell);
  }
  // A cell made at the address of one deleted since the marks were last
  // cleared.
  void NoLongerGone(const CCell* cell);
  bool InsertOtherwise(CCell* cell);
  // Whether the set may mark a cell that carries another set's mark,
  // telling that set, which lists the cell, to let it go.
  static bool TakeOver(const CCell* cell, BYTE mark);
  // Lists the set among those holding cells in their table, before its
  // first; ReleaseTable takes it off when the table is emptied.
  void HoldInTable();
  void ReleaseTable();
  // Takes two free values, the least a set marks with, if there are.
  void TakeValues();
  // Clears the marks of the listed cells but for the deleted ones, and
  // starts again from the first value.
  void ClearListedMarks();
  // Gives up the values for good, leaving the marks of the cells that carry
  // them as they are, and takes others.
  void Retire();
  void StartAt(std::size_t index) {
    m_CurrentAt = index;
    m_Current = m_Values[index];
  }

  // The value of this batch's cells, kNoValue without values.
  unsigned m_Current = kNoValue;
  std::size_t m_CurrentAt = 0;
  BYTE m_Values[kMostValues] = {};
  std::size_t m_ValueCount = 0;
  // A cell took the current value since the set was last emptied.
  bool m_Marked = false;
  // Every cell that took one of the set's values since their marks were
  // last cleared, once or more; some may be gone, and are then in m_Gone.
  std::vector<CCell*> m_Tagged;
  // Listed cells deleted, or taken over by another set, since the marks
  // were last cleared: their marks are not cleared. A cell made later at
  // the same address and marked again is taken out.
  CBatchPointerSet<CCell> m_Gone;
  // How many entries of m_Tagged stand for cells in m_Gone, or for an
  // address listed again: past half the list, the marks are cleared, which
  // empties it.
  std::size_t m_Stale = 0;
  // A deleted cell could not be noted in m_Gone: no listed cell can be
  // cleared safely, and the values are retired.
  bool m_LostTrack = false;
  CBatchPointerSet<CCell> m_Elsewhere;
  bool m_HoldsInTable = false;
  // The set holding each value; index 0 is no mark.
  static inline CBatchCellMarks* s_Owners[256] = {};
  static inline std::size_t s_FreeValues = 255;
  // How many sets are listed as holding cells in their table.
  static inline std::size_t s_SetsWithTables = 0;
};
