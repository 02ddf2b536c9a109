#include "core/CBatchCellMarks.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <random>
#include <set>
#include <vector>

namespace {

// Cells made in place in fixed slots, so that a cell deleted and made again
// takes the same address, as the allocator often gives it.
class CellSlots {
 public:
  explicit CellSlots(std::size_t count) : m_Storage(count) {
    for (std::size_t i = 0; i < count; ++i) new (&m_Storage[i]) CDoubleCell(static_cast<double>(i));
  }
  ~CellSlots() {
    for (std::size_t i = 0; i < m_Storage.size(); ++i) At(i)->~CDoubleCell();
  }
  CellSlots(const CellSlots&) = delete;
  CellSlots& operator=(const CellSlots&) = delete;

  CDoubleCell* At(std::size_t i) { return std::launder(reinterpret_cast<CDoubleCell*>(&m_Storage[i])); }
  void Remake(std::size_t i) {
    At(i)->~CDoubleCell();
    new (&m_Storage[i]) CDoubleCell(-1.0);
  }
  std::size_t Size() const { return m_Storage.size(); }

 private:
  struct alignas(CDoubleCell) Slot {
    unsigned char bytes[sizeof(CDoubleCell)];
  };
  std::vector<Slot> m_Storage;
};

// Marks sets checked against standard sets of slot numbers, several sets
// taking in the same cells (as registries of two pages can), cells deleted
// and made again at the same address between and within batches, sets
// emptied (one step in clearEvery), and sets deleted and made again;
// tagless names a set made after every value was taken, which keeps its
// cells in its table. Emptied often, a set runs through all its values and
// clears its cells' marks many times over.
void CheckAgainstStandardSets(std::vector<std::unique_ptr<CBatchCellMarks>>& sets, std::uint32_t seed,
                              unsigned clearEvery = 50) {
  CellSlots cells(300);
  std::vector<std::set<std::size_t>> expected(sets.size());
  std::mt19937 random(seed);
  const auto pickCell = [&] { return static_cast<std::size_t>(random() % cells.Size()); };
  const auto pickSet = [&] { return static_cast<std::size_t>(random() % sets.size()); };
  for (int step = 0; step < 20000; ++step) {
    const std::size_t s = pickSet();
    const std::size_t c = pickCell();
    if (random() % clearEvery == 0) {
      sets[s]->Clear();
      expected[s].clear();
      continue;
    }
    const unsigned what = random() % 100;
    if (what < 55) {
      ASSERT_EQ(sets[s]->Insert(cells.At(c)), expected[s].insert(c).second) << "step " << step;
    } else if (what < 80) {
      ASSERT_EQ(sets[s]->Erase(cells.At(c)), expected[s].erase(c) != 0) << "step " << step;
    } else if (what < 98) {
      cells.Remake(c);
      for (auto& held : expected) held.erase(c);
    } else {
      sets[s] = std::make_unique<CBatchCellMarks>();
      expected[s].clear();
    }
    if (step % 97 == 0) {
      for (std::size_t i = 0; i < sets.size(); ++i)
        for (std::size_t j = 0; j < cells.Size(); ++j)
          ASSERT_EQ(sets[i]->Contains(cells.At(j)), expected[i].count(j) != 0)
              << "step " << step << " set " << i << " cell " << j;
    }
  }
  // Gone, the sets leave no mark behind: a cell they held is new to every
  // set after them.
  for (auto& set : sets) set.reset();
  for (std::size_t j = 0; j < cells.Size(); ++j) EXPECT_EQ(cells.At(j)->GetBatchMark(), 0) << "cell " << j;
  for (auto& set : sets) set = std::make_unique<CBatchCellMarks>();
}

TEST(CBatchCellMarks, AgreesWithStandardSetsAsCellsComeAndGo) {
  std::vector<std::unique_ptr<CBatchCellMarks>> sets;
  for (int i = 0; i < 3; ++i) sets.push_back(std::make_unique<CBatchCellMarks>());
  for (std::uint32_t seed : {1u, 73u, 2026u}) CheckAgainstStandardSets(sets, seed);
  for (std::uint32_t seed : {5u, 811u}) CheckAgainstStandardSets(sets, seed, 3);
}

TEST(CBatchCellMarks, AgreesWithStandardSetsWhenEveryTagIsTaken) {
  std::vector<std::unique_ptr<CBatchCellMarks>> holders;
  while (holders.size() < 200) {
    holders.push_back(std::make_unique<CBatchCellMarks>());
    if (!holders.back()->HasTag()) break;
  }
  ASSERT_FALSE(holders.back()->HasTag()) << "no more than 127 sets hold values";
  // A set with values, one without, and the first set made once values are
  // free again.
  std::vector<std::unique_ptr<CBatchCellMarks>> sets;
  sets.push_back(std::move(holders.front()));
  sets.push_back(std::move(holders.back()));
  holders.erase(holders.begin() + 1);
  sets.push_back(std::make_unique<CBatchCellMarks>());
  EXPECT_TRUE(sets.back()->HasTag());
  CheckAgainstStandardSets(sets, 9);
  CheckAgainstStandardSets(sets, 10, 3);
}

TEST(CBatchCellMarks, ASetGoingFirstClearsTheMarksOfItsCells) {
  CDoubleCell kept, erased;
  {
    CBatchCellMarks set;
    ASSERT_TRUE(set.Insert(&kept));
    ASSERT_TRUE(set.Insert(&erased));
    ASSERT_TRUE(set.Erase(&erased));
  }
  EXPECT_EQ(kept.GetBatchMark(), 0);
  EXPECT_EQ(erased.GetBatchMark(), 0);
  CBatchCellMarks next;
  EXPECT_FALSE(next.Contains(&kept));
  EXPECT_TRUE(next.Insert(&kept));
}

}  // namespace
