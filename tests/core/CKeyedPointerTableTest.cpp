#include "core/CKeyedPointerTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// An object that holds its key, as a node holds its cell.
struct KeyedItem {
  const char* key = nullptr;
};
struct KeyOfItem {
  const char* operator()(const KeyedItem* item) const { return item->key; }
};
using Table = CKeyedPointerTable<const char, KeyedItem, KeyOfItem>;

// The table against a standard map through random inserts and erases, at
// sizes that keep a small table crowded (probes that wrap past its end,
// erases that move later objects back, each one's home read from its key)
// and that make it grow several times. Keys a byte apart stand for cells
// side by side; the many keys of the large run share tags, so lookups pass
// objects whose tag matches and whose key does not.
TEST(CKeyedPointerTable, AgreesWithAStandardMapThroughRandomEdits) {
  for (const std::size_t keys : {std::size_t{40}, std::size_t{47}, std::size_t{3000}, std::size_t{200000}}) {
    SCOPED_TRACE(keys);
    const std::vector<char> cells(keys);
    std::vector<KeyedItem> items(keys);
    for (std::size_t i = 0; i < keys; ++i) items[i].key = &cells[i];
    Table table;
    std::unordered_map<const char*, KeyedItem*> expected;
    std::mt19937 random(static_cast<unsigned>(keys));
    std::uniform_int_distribution<std::size_t> pick(0, keys - 1);
    const std::size_t steps = keys < 10000 ? keys * 20 : keys * 3;
    const std::size_t checkEvery = keys < 10000 ? 97 : steps / 4;
    for (std::size_t step = 0; step < steps; ++step) {
      KeyedItem* item = &items[pick(random)];
      if (random() % 3 == 0) {
        EXPECT_EQ(table.Erase(item->key), expected.erase(item->key) != 0);
      } else if (expected.count(item->key) == 0) {
        table.Insert(item->key, item);
        expected.emplace(item->key, item);
      }
      if (step % checkEvery != 0 && step + 1 != steps) continue;
      ASSERT_EQ(table.Size(), expected.size());
      for (const char& cell : cells) {
        const auto found = expected.find(&cell);
        ASSERT_EQ(table.Find(&cell), found != expected.end() ? found->second : nullptr) << "step " << step;
      }
      std::size_t visited = 0;
      table.ForEach([&](const char* key, KeyedItem* value) {
        ++visited;
        EXPECT_EQ(expected.at(key), value);
      });
      EXPECT_EQ(visited, expected.size());
    }
  }
}

// Reserved room is what the keys need at three quarters full and holds
// them without growing; cleared, the table finds nothing and takes keys
// again.
TEST(CKeyedPointerTable, ReservedRoomAndClearing) {
  const std::vector<char> cells(3000);
  std::vector<KeyedItem> items(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) items[i].key = &cells[i];
  Table table;
  EXPECT_EQ(table.Find(&cells[0]), nullptr);
  EXPECT_FALSE(table.Erase(&cells[0]));
  table.Reserve(3000);
  EXPECT_EQ(table.Room(), 4001u);
  for (KeyedItem& item : items) table.Insert(item.key, &item);
  EXPECT_EQ(table.Room(), 4001u);
  for (KeyedItem& item : items) ASSERT_EQ(table.Find(item.key), &item);
  table.Clear();
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_EQ(table.Find(&cells[5]), nullptr);
  table.Insert(items[5].key, &items[5]);
  EXPECT_EQ(table.Find(&cells[5]), &items[5]);
  EXPECT_EQ(table.Find(&cells[6]), nullptr);
}

}  // namespace
