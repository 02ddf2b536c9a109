/*
 * Runs one CBatchPointerSet through batches of inserts and erases, comparing its answers with
 * those of a std::unordered_set given the same calls. The same object serves all batches, so
 * anything Clear left behind would show in the next one. A second test follows two items step by
 * step.
 */
#include "core/CBatchPointerSet.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>
#include <vector>

namespace {

struct BatchPointerSetTestItem {
  int value = 0;
};

// The set against a standard one, through random inserts, erases and
// emptyings: small batches after a large one, and erases that leave marks
// the later inserts must probe past and reuse.
TEST(CBatchPointerSet, AgreesWithAStandardSetThroughRandomBatches) {
  std::vector<BatchPointerSetTestItem> items(5000);
  CBatchPointerSet<BatchPointerSetTestItem> set;
  std::unordered_set<BatchPointerSetTestItem*> expected;
  std::mt19937 random(73);
  const int batchSizes[] = {4000, 3, 0, 200, 4500, 1, 60, 2500};
  for (int size : batchSizes) {
    // Small batches still draw from 50 items, so the batch of 3 makes six calls over items 0 to
    // 49. The batch of 0 makes none and clears an empty set.
    std::uniform_int_distribution<int> pick(0, size < 50 ? 49 : size - 1);
    for (int step = 0; step < size * 2; ++step) {
      BatchPointerSetTestItem* item = &items[static_cast<std::size_t>(pick(random))];
      if (random() % 3 == 0) {
        EXPECT_EQ(set.Erase(item), expected.erase(item) != 0);
      } else {
        EXPECT_EQ(set.Insert(item), expected.insert(item).second);
      }
    }
    ASSERT_EQ(set.Size(), expected.size());
    for (BatchPointerSetTestItem& item : items)
      ASSERT_EQ(set.Contains(&item), expected.count(&item) != 0) << "batch of " << size;
    set.Clear();
    expected.clear();
    EXPECT_TRUE(set.Empty());
    for (BatchPointerSetTestItem& item : items) ASSERT_FALSE(set.Contains(&item));
  }
}

TEST(CBatchPointerSet, ErasedThenInsertedAgainIsHeldOnce) {
  BatchPointerSetTestItem a, b;
  CBatchPointerSet<BatchPointerSetTestItem> set;
  EXPECT_FALSE(set.Erase(&a));
  EXPECT_TRUE(set.Insert(&a));
  EXPECT_TRUE(set.Insert(&b));
  EXPECT_TRUE(set.Erase(&a));
  EXPECT_FALSE(set.Contains(&a));
  EXPECT_TRUE(set.Contains(&b));
  // An erased item counts as new once more, but must not end up stored twice: the single Erase
  // below has to remove it completely.
  EXPECT_TRUE(set.Insert(&a));
  EXPECT_FALSE(set.Insert(&a));
  EXPECT_TRUE(set.Erase(&a));
  EXPECT_FALSE(set.Erase(&a));
  EXPECT_EQ(set.Size(), 1u);
}

}  // namespace
