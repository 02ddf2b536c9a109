// The compact reader list against an ordered map, and the graph's short
// pointer lists against a vector, under random inserts and erases, with
// memory that runs out now and then.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory_resource>
#include <new>
#include <vector>

#include "core/CCell.h"
#include "core/CPoolList.h"
#include "core/CReaderList.h"

namespace {

// Memory that counts its blocks and fails every failEvery-th request.
class ReaderListTestMemory : public std::pmr::memory_resource {
 public:
  int failEvery = 0;
  long live = 0;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (failEvery > 0 && ++m_Requests % failEvery == 0) throw std::bad_alloc();
    ++live;
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
    --live;
    std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
  int m_Requests = 0;
};

// Long lists mark the places of readers taken out and close them up when
// walked: the walk comes only now and then, so that marks pile up, and
// some runs take readers out and put them back in long runs, as an undo
// and a redo of many topics do. Each reader carries a node named after its
// cell, which must stay with it through every move.
TEST(ReaderList, HoldsWhatAnOrderedMapHoldsInItsOrderAndGivesEveryBlockBack) {
  std::array<CDoubleCell, 300> cells;
  // Objects and nodes stand as distinct addresses only: the list never
  // reads them.
  std::array<char, 4> objects{};
  std::array<char, cells.size()> nodeNames{};
  const auto nodeOf = [&](const CCell* cell) {
    return reinterpret_cast<CReferenceNode*>(&nodeNames[static_cast<const CDoubleCell*>(cell) - cells.data()]);
  };
  for (unsigned seed = 1; seed <= 24; ++seed) {
    ReaderListTestMemory memory;
    memory.failEvery = seed % 3 == 0 ? 0 : 5 + static_cast<int>(seed);
    // Few cells keep the list short, below where it marks.
    const unsigned cellCount = seed % 4 == 1 ? 24 : static_cast<unsigned>(cells.size());
    CReaderList list;
    std::map<CCell*, CMapObject*> expected;
    unsigned state = seed;
    const auto draw = [&state](unsigned n) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % n;
    };
    const auto take = [&](CCell* cell) {
      if (const auto at = list.Find(cell)) list.Erase(at);
      expected.erase(cell);
    };
    const auto put = [&](CCell* cell) {
      auto* owner = reinterpret_cast<CMapObject*>(&objects[draw(4)]);
      try {
        EXPECT_EQ(expected.count(cell) == 0, list.Insert(&memory, cell, owner, nodeOf(cell)));
        expected.emplace(cell, owner);
      } catch (const std::bad_alloc&) {
        // Running out of memory leaves the list as it was.
      }
    };
    for (int step = 0; step < 1500; ++step) {
      CCell* cell = &cells[draw(cellCount)];
      const unsigned kind = draw(40);
      if (kind == 0) {
        // A run taken out and put back in the other order.
        const unsigned first = draw(cellCount);
        const unsigned last = std::min(cellCount, first + 1 + draw(120));
        for (unsigned i = first; i < last; ++i) take(&cells[i]);
        for (unsigned i = last; i-- > first;) put(&cells[i]);
      } else if (kind < 15) {
        take(cell);
      } else {
        put(cell);
      }
      ASSERT_EQ(expected.size(), list.size()) << "seed " << seed << " step " << step;
      ASSERT_EQ(expected.empty(), list.empty());
      for (CCell* probe : {cell, static_cast<CCell*>(&cells[0])}) {
        const auto found = list.Find(probe);
        ASSERT_EQ(expected.count(probe), list.count(probe));
        if (found != nullptr) EXPECT_EQ(nodeOf(probe), list.NodeOf(found));
      }
      if (draw(25) != 0) continue;
      // The end asked before the start bounds the same entries.
      const auto last = list.end();
      const auto first = list.begin();
      ASSERT_TRUE(std::equal(first, last, expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }))
          << "seed " << seed << " step " << step;
      for (auto at = first; at != last; ++at) ASSERT_EQ(nodeOf(at->first), list.NodeOf(at));
    }
    list.Release(&memory);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(0, memory.live) << "seed " << seed;
  }
}

// Odd seeds take entries out about as often as they add them, so that the
// list keeps passing between empty, a single entry held in its own word and
// a block; even seeds let it grow long.
TEST(PoolList, HoldsWhatAVectorHoldsAndGivesEveryBlockBack) {
  std::array<int, 500> steps{};
  for (unsigned seed = 1; seed <= 8; ++seed) {
    ReaderListTestMemory memory;
    memory.failEvery = seed % 4 == 0 ? 0 : 3 + static_cast<int>(seed);
    CPoolList<int*> list;
    std::vector<int*> expected;
    unsigned state = seed;
    const auto draw = [&state](unsigned n) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % n;
    };
    const unsigned removeOneIn = seed % 2 == 0 ? 3 : 2;
    for (std::size_t step = 0; step < steps.size(); ++step) {
      if (!expected.empty() && draw(removeOneIn) == 0) {
        // Taken out as the graph takes an entry out: the last fills its place.
        const std::size_t at = draw(static_cast<unsigned>(expected.size()));
        list.begin()[at] = list.back();
        list.pop_back();
        expected[at] = expected.back();
        expected.pop_back();
      } else if (draw(8) == 0) {
        // Room made ahead, more or less than the list holds.
        const std::size_t room = draw(static_cast<unsigned>(expected.size()) + 6);
        try {
          list.reserve(&memory, room);
          EXPECT_GE(list.capacity(), room);
        } catch (const std::bad_alloc&) {
        }
      } else {
        try {
          list.push_back(&memory, &steps[step]);
          expected.push_back(&steps[step]);
        } catch (const std::bad_alloc&) {
          // Running out of memory leaves the list as it was.
        }
      }
      ASSERT_EQ(list.size(), expected.size()) << "seed " << seed << " step " << step;
      ASSERT_GE(list.capacity(), list.size());
      ASSERT_TRUE(std::equal(list.begin(), list.end(), expected.begin(), expected.end()))
          << "seed " << seed << " step " << step;
    }
    list.Release(&memory);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(0, memory.live) << "seed " << seed;
  }
}

}  // namespace
