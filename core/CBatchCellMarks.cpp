// The cells one batch of recalculation has passed, as marks in the cells.
#include "core/CBatchCellMarks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Stands for a retired value, which is never handed out again.
CBatchCellMarks* Retired() {
  return reinterpret_cast<CBatchCellMarks*>(std::uintptr_t{1});
}

// The sets holding cells in their tables; never destroyed, as cells of
// static lifetime may report to it at exit.
std::vector<CBatchCellMarks*>& SetsWithTables() {
  static auto* sets = new std::vector<CBatchCellMarks*>;
  return *sets;
}

}  // namespace

CBatchCellMarks::CBatchCellMarks() { TakeValues(); }

CBatchCellMarks::~CBatchCellMarks() {
  m_Elsewhere.Clear();
  ReleaseTable();
  if (m_LostTrack) {
    for (std::size_t i = 0; i < m_ValueCount; ++i) s_Owners[m_Values[i]] = Retired();
  } else {
    if (HasTag()) ClearListedMarks();
    for (std::size_t i = 0; i < m_ValueCount; ++i) s_Owners[m_Values[i]] = nullptr;
    s_FreeValues += m_ValueCount;
  }
}

void CBatchCellMarks::TakeValues() {
  if (s_FreeValues < 2) return;
  for (std::size_t value = 1; value < 256 && m_ValueCount < 2; ++value) {
    if (s_Owners[value] != nullptr) continue;
    s_Owners[value] = this;
    m_Values[m_ValueCount++] = static_cast<BYTE>(value);
    --s_FreeValues;
  }
  StartAt(1);
}

void CBatchCellMarks::NoLongerGone(const CCell* cell) {
  // The entry of the deleted cell stays in the list, and stays stale.
  m_Gone.Erase(cell);
}

bool CBatchCellMarks::TakeOver(const CCell* cell, BYTE mark) {
  CBatchCellMarks* owner = s_Owners[mark];
  // No set lists a cell carrying a retired value.
  if (owner == Retired()) return true;
  if (owner == nullptr || mark == owner->m_Current) return false;
  try {
    if (owner->m_Gone.Insert(const_cast<CCell*>(cell))) ++owner->m_Stale;
  } catch (...) {
    return false;
  }
  return true;
}

bool CBatchCellMarks::InsertOtherwise(CCell* cell) {
  // A cell in the table keeps its place there, though the set that marked
  // it may have let it go since.
  if (HasTag() && !m_Elsewhere.Contains(cell)) {
    const BYTE mark = cell->GetBatchMark();
    if (mark == 0) {
      Tag(cell);
      return true;
    }
    // Listed first, as Tag does: the other set lets the cell go only once
    // nothing here can fail.
    m_Tagged.push_back(cell);
    if (TakeOver(cell, mark)) {
      cell->SetBatchMark(static_cast<BYTE>(m_Current));
      m_Marked = true;
      if (!m_Gone.Empty()) NoLongerGone(cell);
      return true;
    }
    m_Tagged.pop_back();
  }
  if (m_Elsewhere.Empty()) HoldInTable();
  return m_Elsewhere.Insert(cell);
}

void CBatchCellMarks::Clear() {
  m_Elsewhere.Clear();
  ReleaseTable();
  if (m_LostTrack) {
    Retire();
    return;
  }
  if (!HasTag()) {
    TakeValues();
    return;
  }
  if (!m_Marked) return;
  m_Marked = false;
  // Cells deleted and made again at the same addresses would lengthen the
  // list without end.
  if (m_Stale * 2 > m_Tagged.size()) {
    ClearListedMarks();
    return;
  }
  if (m_CurrentAt + 1 < m_ValueCount) {
    StartAt(m_CurrentAt + 1);
    return;
  }
  if (m_ValueCount < kMostValues && s_FreeValues > kFreeToGrow) {
    for (std::size_t value = 1; value < 256; ++value) {
      if (s_Owners[value] != nullptr) continue;
      s_Owners[value] = this;
      --s_FreeValues;
      m_Values[m_ValueCount++] = static_cast<BYTE>(value);
      StartAt(m_ValueCount - 1);
      return;
    }
  }
  ClearListedMarks();
}

void CBatchCellMarks::ClearListedMarks() {
  if (m_Gone.Empty()) {
    for (CCell* cell : m_Tagged) cell->SetBatchMark(0);
  } else {
    for (CCell* cell : m_Tagged)
      if (!m_Gone.Contains(cell)) cell->SetBatchMark(0);
  }
  m_Tagged.clear();
  m_Gone.Clear();
  m_Stale = 0;
  // Values are short: the set gives back all but the two it needs.
  if (s_FreeValues < kFreeToGrow / 2) {
    for (std::size_t i = 2; i < m_ValueCount; ++i) s_Owners[m_Values[i]] = nullptr;
    s_FreeValues += m_ValueCount - 2;
    m_ValueCount = 2;
  }
  StartAt(1);
}

void CBatchCellMarks::ClearEveryMark() {
  // Within a batch the marks are its answers.
  if (HasTag() && !m_LostTrack && !m_Marked) ClearListedMarks();
}

void CBatchCellMarks::HoldInTable() {
  if (m_HoldsInTable) return;
  SetsWithTables().push_back(this);
  m_HoldsInTable = true;
  ++s_SetsWithTables;
}

void CBatchCellMarks::ReleaseTable() {
  if (!m_HoldsInTable) return;
  std::vector<CBatchCellMarks*>& sets = SetsWithTables();
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (sets[i] != this) continue;
    sets[i] = sets.back();
    sets.pop_back();
    break;
  }
  m_HoldsInTable = false;
  --s_SetsWithTables;
}

void CBatchCellMarks::Retire() {
  // The cells still carrying the old values read as another set's to every
  // set, which takes them over without telling anyone, and their
  // destructors report them to nobody.
  for (std::size_t i = 0; i < m_ValueCount; ++i) s_Owners[m_Values[i]] = Retired();
  m_ValueCount = 0;
  m_Current = kNoValue;
  m_Marked = false;
  m_Tagged.clear();
  m_Gone.Clear();
  m_Stale = 0;
  m_LostTrack = false;
  TakeValues();
}

void CBatchCellMarks::CellGone(const CCell* cell) noexcept {
  // Erasing from a table takes no memory.
  for (CBatchCellMarks* set : SetsWithTables()) set->m_Elsewhere.Erase(cell);
  if (cell->GetBatchMark() == 0) return;
  CBatchCellMarks* owner = s_Owners[cell->GetBatchMark()];
  if (owner == nullptr || owner == Retired()) return;
  try {
    if (owner->m_Gone.Insert(const_cast<CCell*>(cell))) ++owner->m_Stale;
  } catch (...) {
    owner->m_LostTrack = true;
  }
}
