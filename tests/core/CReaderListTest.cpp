// The compact reader list against an ordered map, and the graph's short
// pointer lists against a vector, under random inserts and erases, with
// memory that runs out now and then.
#include <gtest/gtest.h>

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

TEST(ReaderList, HoldsWhatAnOrderedMapHoldsInItsOrderAndGivesEveryBlockBack) {
  std::array<CDoubleCell, 64> cells;
  // Objects stand as distinct addresses only: the list never reads them.
  std::array<char, 4> objects{};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    ReaderListTestMemory memory;
    memory.failEvery = seed % 3 == 0 ? 0 : 5 + static_cast<int>(seed);
    CReaderList list;
    std::map<CCell*, CMapObject*> expected;
    unsigned state = seed;
    const auto draw = [&state](unsigned n) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % n;
    };
    for (int step = 0; step < 600; ++step) {
      CCell* cell = &cells[draw(cells.size())];
      if (draw(3) == 0) {
        if (auto at = list.find(cell); at != list.end()) list.Erase(at);
        expected.erase(cell);
      } else {
        auto* owner = reinterpret_cast<CMapObject*>(&objects[draw(4)]);
        try {
          EXPECT_EQ(expected.count(cell) == 0, list.Insert(&memory, cell, owner));
          expected.emplace(cell, owner);
        } catch (const std::bad_alloc&) {
          // Running out of memory leaves the list as it was.
        }
      }
      ASSERT_EQ(expected.size(), list.size()) << "seed " << seed << " step " << step;
      ASSERT_TRUE(std::equal(list.begin(), list.end(), expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }))
          << "seed " << seed << " step " << step;
      for (CCell* probe : {cell, static_cast<CCell*>(&cells[0])})
        EXPECT_EQ(expected.count(probe), list.count(probe));
    }
    list.Release(&memory);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(0, memory.live) << "seed " << seed;
  }
}

TEST(PoolList, HoldsWhatAVectorHoldsAndGivesEveryBlockBack) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    ReaderListTestMemory memory;
    memory.failEvery = seed % 4 == 0 ? 0 : 3 + static_cast<int>(seed);
    CPoolList<int> list;
    std::vector<int> expected;
    unsigned state = seed;
    const auto draw = [&state](unsigned n) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % n;
    };
    for (int step = 0; step < 500; ++step) {
      if (!expected.empty() && draw(3) == 0) {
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
          list.push_back(&memory, step);
          expected.push_back(step);
        } catch (const std::bad_alloc&) {
          // Running out of memory leaves the list as it was.
        }
      }
      ASSERT_TRUE(std::equal(list.begin(), list.end(), expected.begin(), expected.end()))
          << "seed " << seed << " step " << step;
    }
    list.Release(&memory);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(0, memory.live) << "seed " << seed;
  }
}

}  // namespace
