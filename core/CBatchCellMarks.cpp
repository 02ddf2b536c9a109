// The cells one batch of recalculation has passed, as marks in the cells.
#include "core/CBatchCellMarks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kTagCount = 128;

// The set holding each tag; index 0 is no tag.
CBatchCellMarks* g_TagOwners[kTagCount] = {};

// Stands for a retired tag, which is never handed out again.
CBatchCellMarks* Retired() {
  return reinterpret_cast<CBatchCellMarks*>(std::uintptr_t{1});
}

// The sets holding cells in their tables; never destroyed, as cells of
// static lifetime may report to it at exit.
std::vector<CBatchCellMarks*>& SetsWithTables() {
  static auto* sets = new std::vector<CBatchCellMarks*>;
  return *sets;
}

BYTE TakeFreeTag(CBatchCellMarks* owner) {
  for (std::size_t tag = 1; tag < kTagCount; ++tag) {
    if (g_TagOwners[tag] == nullptr) {
      g_TagOwners[tag] = owner;
      return static_cast<BYTE>(tag);
    }
  }
  return 0;
}

}  // namespace

CBatchCellMarks::CBatchCellMarks() : m_Tag(TakeFreeTag(this)) {}

CBatchCellMarks::~CBatchCellMarks() {
  Clear();
  if (m_Tag != 0) g_TagOwners[m_Tag] = nullptr;
}

void CBatchCellMarks::NoLongerGone(const CCell* cell) {
  m_Gone.Erase(cell);
}

bool CBatchCellMarks::InsertOtherwise(CCell* cell) {
  if (m_Tag != 0) {
    const BYTE mark = cell->GetBatchMark();
    // Taken out since it was tagged, and still listed.
    if (mark == m_Tag) {
      cell->SetBatchMark(static_cast<BYTE>(m_Tag | kHeld));
      return true;
    }
    // A cell in the table keeps its place there, though the set that
    // tagged it may have let it go since.
    if (mark == 0 && !m_Elsewhere.Contains(cell)) {
      Tag(cell);
      return true;
    }
  }
  if (m_Elsewhere.Empty()) HoldInTable();
  return m_Elsewhere.Insert(cell);
}

void CBatchCellMarks::Clear() {
  if (m_LostTrack) {
    Retire();
  } else if (m_Gone.Empty()) {
    for (CCell* cell : m_Tagged) cell->SetBatchMark(0);
  } else {
    for (CCell* cell : m_Tagged)
      if (!m_Gone.Contains(cell)) cell->SetBatchMark(0);
  }
  m_Tagged.clear();
  m_Gone.Clear();
  m_Elsewhere.Clear();
  ReleaseTable();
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
  // The cells still carrying the old tag read as another set's to every
  // set, which keeps them in its table, and their destructors report them
  // to nobody.
  g_TagOwners[m_Tag] = Retired();
  m_Tag = TakeFreeTag(this);
  m_LostTrack = false;
}

void CBatchCellMarks::CellGone(const CCell* cell) noexcept {
  // Erasing from a table takes no memory.
  for (CBatchCellMarks* set : SetsWithTables()) set->m_Elsewhere.Erase(cell);
  if (cell->GetBatchMark() == 0) return;
  CBatchCellMarks* owner = g_TagOwners[cell->GetBatchMark() & kTagBits];
  if (owner == nullptr || owner == Retired()) return;
  try {
    owner->m_Gone.Insert(const_cast<CCell*>(cell));
  } catch (...) {
    owner->m_LostTrack = true;
  }
}
