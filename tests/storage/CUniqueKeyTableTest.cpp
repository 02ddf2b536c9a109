// CUniqueKeyTable: ordered unique keys, the scan and the binary search on
// insert, free-key search near the top of the range and the cursor.
#include "storage/CUniqueKeyTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

// Turns a number into a pointer that serves only as a label; the tests compare such values and
// never dereference them.
void* V(std::uintptr_t n) { return reinterpret_cast<void*>(n); }

// Stores key + 1000 under each key, so a value reveals its key and even key 0 gets a value that is
// not null.
CUniqueKeyTable With(std::initializer_list<std::uint32_t> keys) {
  CUniqueKeyTable table;
  for (std::uint32_t key : keys) EXPECT_TRUE(table.Insert(key, V(key + 1000)));
  return table;
}

// Recovers the keys from the values, so it suits only tables filled with key + 1000. It also moves
// the table's cursor.
std::vector<std::uint32_t> KeysInOrder(CUniqueKeyTable& table) {
  std::vector<std::uint32_t> keys;
  // Null ends the walk, so a null stored as a value would cut the list short.
  for (void* v = table.First(); v; v = table.Next())
    keys.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(v) - 1000));
  return keys;
}

}  // namespace

TEST(CUniqueKeyTable, InsertKeepsKeysSortedAndUnique) {
  CUniqueKeyTable table = With({5, 1, 3});
  EXPECT_EQ(KeysInOrder(table), (std::vector<std::uint32_t>{1, 3, 5}));
  EXPECT_FALSE(table.Insert(3, V(99)));
  EXPECT_EQ(table.Count(), 3u);
  EXPECT_EQ(table.Get(3), V(1003)) << "a refused insert changes nothing";
  // Read as a signed number this key would be -1 and sort before 1, and Last would then return the
  // value of key 5.
  EXPECT_TRUE(table.Insert(0xFFFFFFFFu, V(7)));
  EXPECT_EQ(table.Last(), V(7)) << "keys compare unsigned";
}

TEST(CUniqueKeyTable, BinarySearchInsertAgreesWithTheScan) {
  // Descending, ascending and shuffled orders take both insert paths.
  std::vector<std::vector<std::uint32_t>> orders(3);
  for (std::uint32_t i = 0; i < 60; ++i) {
    orders[0].push_back(600 - 10 * i);
    orders[1].push_back(10 * i + 10);
    // 37 and 60 share no factor, so i * 37 % 60 meets each of 0 to 59 once: the keys start 10,
    // 380, 150. All three orders therefore hold the same 60 keys, 10 to 600.
    orders[2].push_back(10 * ((i * 37) % 60) + 10);
  }
  for (const auto& order : orders) {
    CUniqueKeyTable table;
    for (std::uint32_t key : order) {
      ASSERT_TRUE(table.Insert(key, V(key + 1000)));
      // Repeating each key at once tests the refusal of duplicates at every table size from 1 to
      // 60.
      ASSERT_FALSE(table.Insert(key, V(1)));
    }
    std::vector<std::uint32_t> expected;
    for (std::uint32_t k = 10; k <= 600; k += 10) expected.push_back(k);
    EXPECT_EQ(KeysInOrder(table), expected);
  }

  // The 25th insert, between and around the 24 present keys.
  for (std::uint32_t probe : {0u, 5u, 125u, 235u, 245u, 1000u}) {
    // A fresh table for each probe keeps the probe the 25th insert. 0 and 5 go before the first
    // key 10, 125 and 235 between neighbours, 245 and 1000 after the last key 240.
    CUniqueKeyTable table;
    for (std::uint32_t k = 10; k <= 240; k += 10) table.Insert(k, V(k + 1000));
    ASSERT_TRUE(table.Insert(probe, V(probe + 1000)));
    const std::vector<std::uint32_t> keys = KeysInOrder(table);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << probe;
    EXPECT_EQ(keys.size(), 25u);
  }
}

TEST(CUniqueKeyTable, LookupsRemoveAndReplace) {
  CUniqueKeyTable table = With({1, 3, 5});
  // 77 is a position that no lookup here can give, so an index left unwritten would show.
  std::uint32_t index = 77;
  // A miss still writes the position where the key would be inserted: 4 belongs between 3 at
  // position 1 and 5 at position 2, so the index is 2. A key above all others gives the count,
  // here 3.
  EXPECT_EQ(table.IndexOfKey(4, index), CUniqueKeyTable::NO_KEY);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(table.IndexOfKey(0, index), CUniqueKeyTable::NO_KEY);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(table.IndexOfKey(9, index), CUniqueKeyTable::NO_KEY);
  EXPECT_EQ(index, 3u);
  EXPECT_EQ(table.IndexOfKey(5, index), 2u);
  EXPECT_EQ(index, 2u);

  EXPECT_EQ(table.Get(4), nullptr);
  EXPECT_FALSE(table.Contains(4));
  EXPECT_EQ(table.KeyOf(V(1005)), 5u);
  EXPECT_EQ(table.KeyOf(V(42)), CUniqueKeyTable::NO_KEY);

  EXPECT_EQ(table.Replace(4, V(1)), nullptr);
  EXPECT_FALSE(table.Contains(4)) << "replace never adds";
  EXPECT_EQ(table.Replace(3, V(33)), V(1003));
  EXPECT_EQ(table.Get(3), V(33));
  // Puts back the value that KeysInOrder expects below; with 33 left in place key 3 would be
  // decoded wrongly.
  table.Replace(3, V(1003));

  EXPECT_EQ(table.Remove(4), nullptr);
  EXPECT_EQ(table.Count(), 3u);
  EXPECT_EQ(table.Remove(1), V(1001));
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_EQ(KeysInOrder(table), (std::vector<std::uint32_t>{3, 5}));
}

TEST(CUniqueKeyTable, NextFreeKey) {
  // A wanted key that is free comes back as it is, otherwise the search goes upward: 7 with 7 and
  // 8 taken gives 9. Wanting 0 is different, as keys 1, 2 and 3 then give 4 although 0 is free.
  // 0xFFFFFFFF is not handed out even by an empty table, which gives 0.
  struct Case {
    std::initializer_list<std::uint32_t> keys;
    std::uint32_t wanted;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {{}, 42, 42},
      {{1, 2, 3}, 2, 4},
      {{1, 2, 3}, 10, 10},
      {{1, 2, 3}, 0, 4},
      {{0xFFFFFFFEu, 7, 8}, 7, 9},
      {{0xFFFFFFFEu, 7, 8}, 3, 3},
      {{0xFFFFFFFFu, 4}, 4, 5},
      {{0xFFFFFFFDu, 0xFFFFFFFEu}, 0xFFFFFFFDu, 0},
      // The run reaches the top while 0 and 1 are taken: the lowest free key.
      {{0, 1, 0xFFFFFFFDu, 0xFFFFFFFEu}, 0xFFFFFFFDu, 2},
      {{}, 0xFFFFFFFFu, 0},
      {{0xFFFFFFFEu}, 0xFFFFFFFFu, 0},
  };
  for (const Case& c : cases) {
    CUniqueKeyTable table;
    for (std::uint32_t key : c.keys) table.Insert(key, V(1));
    const std::uint32_t got = table.NextFreeKey(c.wanted);
    EXPECT_EQ(got, c.expected) << "wanted " << c.wanted;
    // Holds whatever the expected column says: the key returned must be free to insert.
    EXPECT_FALSE(table.Contains(got));
  }
}

TEST(CUniqueKeyTable, CursorWalksInKeyOrder) {
  CUniqueKeyTable empty;
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Last(), nullptr);
  EXPECT_EQ(empty.Next(), nullptr);
  EXPECT_EQ(empty.Prev(), nullptr);
  EXPECT_EQ(empty.GetCurrent(), nullptr);
  EXPECT_EQ(empty.SeekKey(1), nullptr);

  CUniqueKeyTable table = With({30, 10, 20});
  EXPECT_EQ(table.Last(), V(1030));
  EXPECT_EQ(table.Next(), nullptr);
  EXPECT_EQ(table.GetCurrent(), V(1030)) << "a failed step leaves the cursor";
  EXPECT_EQ(table.Prev(), V(1020));
  EXPECT_EQ(table.Prev(), V(1010));
  EXPECT_EQ(table.Prev(), nullptr);
  EXPECT_EQ(table.GetCurrent(), V(1010));

  EXPECT_EQ(table.SeekKey(20), V(1020));
  EXPECT_EQ(table.SeekKey(25), nullptr);
  EXPECT_EQ(table.GetCurrent(), V(1020));
  // Seeking by value moves the cursor just as seeking by key does, here from key 20 to key 30.
  EXPECT_EQ(table.SeekValue(V(1030)), V(1030));
  EXPECT_EQ(table.SeekValue(V(5)), nullptr);
  EXPECT_EQ(table.GetCurrent(), V(1030));

  // Removing the entry under the cursor at the end keeps it on a key.
  EXPECT_EQ(table.Remove(30), V(1030));
  EXPECT_EQ(table.GetCurrent(), V(1020));
  // Stepping back from 20 to 10 shows that the cursor itself was moved and not just the value it
  // reports.
  EXPECT_EQ(table.Prev(), V(1010));
}
