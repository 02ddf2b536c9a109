#include "core/CPointerListMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory_resource>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

struct ListMapTestKey {
  int value = 0;
};

using TestListMap = CPointerListMap<ListMapTestKey, int*>;

// Entries are pointers: the step that added one is where it points.
int* Entry(int step) {
  static int steps[60000];
  return &steps[step];
}

// Every key's list as the standard map has it, entry for entry, found both
// through Find and through ForEach.
void ExpectSame(const TestListMap& map, const std::unordered_map<ListMapTestKey*, std::vector<int*>>& expected,
                std::vector<ListMapTestKey>& keys) {
  ASSERT_EQ(map.Size(), expected.size());
  for (ListMapTestKey& key : keys) {
    const auto found = expected.find(&key);
    const TestListMap::List* list = map.Find(&key);
    ASSERT_EQ(list != nullptr, found != expected.end());
    if (list == nullptr) continue;
    ASSERT_EQ(std::vector<int*>(list->begin(), list->end()), found->second);
  }
  std::size_t visited = 0;
  map.ForEach([&](const ListMapTestKey* key, const TestListMap::List& list) {
    ++visited;
    EXPECT_EQ(map.Find(key), &list);
  });
  EXPECT_EQ(visited, expected.size());
}

// The table against a standard map of vectors through random adds, appends
// and erases, at sizes that keep a small table crowded (probes that wrap
// past its end, erases that move later keys and their lists back) and that
// make it grow several times: each list keeps its entries wherever its key
// moves. The lists' blocks come from the heap, so that one lost or freed
// twice in a move shows under the sanitizers.
TEST(CPointerListMap, AgreesWithAStandardMapThroughRandomEdits) {
  std::pmr::memory_resource* memory = std::pmr::new_delete_resource();
  for (const std::size_t count : {std::size_t{40}, std::size_t{47}, std::size_t{3000}}) {
    SCOPED_TRACE(count);
    std::vector<ListMapTestKey> keys(count);
    TestListMap map;
    std::unordered_map<ListMapTestKey*, std::vector<int*>> expected;
    std::mt19937 random(static_cast<unsigned>(count));
    std::uniform_int_distribution<std::size_t> pick(0, count - 1);
    for (int step = 0; step < static_cast<int>(count) * 20; ++step) {
      ListMapTestKey* key = &keys[pick(random)];
      if (random() % 3 == 0) {
        if (TestListMap::List* list = map.Find(key)) list->Release(memory);
        EXPECT_EQ(map.Erase(key), expected.erase(key) != 0);
      } else {
        bool added = false;
        map.Add(key, added).push_back(memory, Entry(step));
        EXPECT_EQ(added, expected.count(key) == 0);
        expected[key].push_back(Entry(step));
      }
      if (step % 97 == 0) ExpectSame(map, expected, keys);
    }
    ExpectSame(map, expected, keys);
    for (ListMapTestKey& key : keys) {
      if (TestListMap::List* list = map.Find(&key)) list->Release(memory);
      map.Erase(&key);
    }
    EXPECT_EQ(map.Size(), 0u);
  }
}

TEST(CPointerListMap, ReservedRoomKeepsWhatItHolds) {
  std::pmr::monotonic_buffer_resource memory;
  std::vector<ListMapTestKey> keys(100);
  TestListMap map;
  EXPECT_EQ(map.Find(&keys[0]), nullptr);
  EXPECT_FALSE(map.Erase(&keys[0]));
  for (int i = 0; i < 10; ++i) map[&keys[static_cast<std::size_t>(i)]].push_back(&memory, Entry(i));
  // Null is never a key, even where it would meet an empty slot.
  EXPECT_EQ(map.Find(nullptr), nullptr);
  EXPECT_FALSE(map.Erase(nullptr));
  EXPECT_EQ(map.Size(), 10u);
  map.Reserve(5000);
  for (int i = 10; i < 100; ++i) map[&keys[static_cast<std::size_t>(i)]].push_back(&memory, Entry(i));
  map[&keys[3]].push_back(&memory, Entry(33));
  EXPECT_EQ(map.Size(), 100u);
  const TestListMap::List* three = map.Find(&keys[3]);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(std::vector<int*>(three->begin(), three->end()), (std::vector<int*>{Entry(3), Entry(33)}));
  const TestListMap::List* fifty = map.Find(&keys[50]);
  ASSERT_NE(fifty, nullptr);
  EXPECT_EQ(std::vector<int*>(fifty->begin(), fifty->end()), std::vector<int*>{Entry(50)});
}

}  // namespace
