#include "core/CPointerMap.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

struct PointerMapTestItem {
  int value = 0;
};

// The map against a standard one through random inserts and erases, at
// sizes that keep a small table crowded (probes that wrap past its end,
// erases that move later keys back) and that make it grow several times.
TEST(CPointerMap, AgreesWithAStandardMapThroughRandomEdits) {
  for (const std::size_t keys : {std::size_t{40}, std::size_t{47}, std::size_t{3000}}) {
    SCOPED_TRACE(keys);
    std::vector<PointerMapTestItem> items(keys);
    std::vector<PointerMapTestItem> values(7);
    CPointerMap<PointerMapTestItem, PointerMapTestItem> map;
    std::unordered_map<PointerMapTestItem*, PointerMapTestItem*> expected;
    std::mt19937 random(static_cast<unsigned>(keys));
    std::uniform_int_distribution<std::size_t> pick(0, keys - 1);
    for (int step = 0; step < static_cast<int>(keys) * 20; ++step) {
      PointerMapTestItem* key = &items[pick(random)];
      if (random() % 2 == 0) {
        EXPECT_EQ(map.Erase(key), expected.erase(key) != 0);
      } else if (expected.count(key) == 0) {
        PointerMapTestItem* value = &values[random() % values.size()];
        map.Insert(key, value);
        expected.emplace(key, value);
      }
      if (step % 97 != 0) continue;
      ASSERT_EQ(map.Size(), expected.size());
      for (PointerMapTestItem& item : items) {
        const auto found = expected.find(&item);
        ASSERT_EQ(map.Find(&item), found != expected.end() ? found->second : nullptr) << "step " << step;
      }
      std::size_t visited = 0;
      map.ForEach([&](PointerMapTestItem* k, PointerMapTestItem* v) {
        ++visited;
        EXPECT_EQ(expected.at(k), v);
      });
      EXPECT_EQ(visited, expected.size());
    }
  }
}

TEST(CPointerMap, ReservedRoomKeepsWhatItHolds) {
  std::vector<PointerMapTestItem> items(100);
  CPointerMap<PointerMapTestItem, PointerMapTestItem> map;
  EXPECT_EQ(map.Find(&items[0]), nullptr);
  EXPECT_FALSE(map.Erase(&items[0]));
  for (int i = 0; i < 10; ++i) map.Insert(&items[static_cast<std::size_t>(i)], &items[99]);
  map.Reserve(5000);
  for (int i = 10; i < 100; ++i) map.Insert(&items[static_cast<std::size_t>(i)], &items[0]);
  EXPECT_EQ(map.Size(), 100u);
  EXPECT_EQ(map.Find(&items[3]), &items[99]);
  EXPECT_EQ(map.Find(&items[50]), &items[0]);
}

// A large map's table of nodes holds hundreds of thousands of keys: grown
// one insert at a time, the table never stands more than half empty, and
// reserved room is what the keys need at three quarters full.
TEST(CPointerMap, RoomFollowsWhatItHolds) {
  std::vector<PointerMapTestItem> items(5000);
  CPointerMap<PointerMapTestItem, PointerMapTestItem> grown;
  for (std::size_t i = 0; i < items.size(); ++i) {
    grown.Insert(&items[i], &items[0]);
    if (i >= 64) ASSERT_LE(grown.Room(), 2 * grown.Size() + 2) << "after " << i + 1 << " keys";
    ASSERT_GE(grown.Room() * 3, grown.Size() * 4);
  }
  CPointerMap<PointerMapTestItem, PointerMapTestItem> reserved;
  reserved.Reserve(3000);
  EXPECT_EQ(reserved.Room(), 4001u);
  for (std::size_t i = 0; i < 3000; ++i) reserved.Insert(&items[i], &items[i]);
  EXPECT_EQ(reserved.Room(), 4001u);
  for (std::size_t i = 0; i < 3000; ++i) ASSERT_EQ(reserved.Find(&items[i]), &items[i]);
}

}  // namespace
