// The free id list: its record of each id's first listing and its squeezed
// gaps against a plain vector worked the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/CFreeIdList.h"

namespace {

// Takes out the first listing from the plain vector; answers whether there was one.
bool EraseFirst(std::vector<int>& model, int id) {
  const auto at = std::find(model.begin(), model.end(), id);
  if (at == model.end()) return false;
  model.erase(at);
  return true;
}

void ExpectSame(const CFreeIdList& list, const std::vector<int>& model, int step) {
  ASSERT_EQ(model, list.Ids()) << "step " << step;
  ASSERT_EQ(model.size(), list.Size()) << "step " << step;
  if (!model.empty()) ASSERT_EQ(model.back(), list.Back()) << "step " << step;
  for (int id = 0; id < 40; ++id)
    ASSERT_EQ(list.WalkedFirstSlotOf(id), list.FirstSlotOf(id)) << "id " << id << " at step " << step;
}

TEST(FreeIdList, AgreesWithAPlainVectorThroughRandomFreesTakesAndHandOuts) {
  std::mt19937 random(17);
  CFreeIdList list;
  std::vector<int> model;
  for (int step = 0; step < 6000; ++step) {
    // Long stretches of freeing and of taking back in freeing order, as a
    // delete and its undo make, leave runs of gaps to squeeze.
    const bool freeing = (step / 300) % 2 == 0;
    const int roll = static_cast<int>(random() % 10);
    // Ids from a small range: some are listed twice or more.
    const int id = static_cast<int>(random() % 40);
    if (freeing && roll < 8) {
      ASSERT_EQ(static_cast<int>(model.size()), list.Add(id)) << "its place among the listings";
      model.push_back(id);
    } else if (roll < 9 || model.empty()) {
      const int taken = !model.empty() && roll < 6 ? model.front() : id;
      ASSERT_EQ(EraseFirst(model, taken), list.RemoveFirst(taken)) << "step " << step;
    } else {
      list.PopBack();
      model.pop_back();
    }
    ExpectSame(list, model, step);
    if (step == 4000) {
      // A copied list carries on as its own.
      CFreeIdList copy = list;
      list.Clear();
      ASSERT_TRUE(list.Empty());
      list = copy;
    }
  }
}

TEST(FreeIdList, TakingBackALongListInFreeingOrderKeepsTheLaterListings) {
  CFreeIdList list;
  std::vector<int> model;
  for (int id = 1; id <= 500; ++id) {
    list.Add(id);
    model.push_back(id);
  }
  list.Add(7);
  model.push_back(7);
  for (int id = 1; id <= 400; ++id) {
    ASSERT_TRUE(list.RemoveFirst(id));
    EraseFirst(model, id);
  }
  ExpectSame(list, model, 0);
  EXPECT_EQ(7, list.Back()) << "the second listing of 7 outlived its first";
  EXPECT_FALSE(list.RemoveFirst(3)) << "taken already";
}

}  // namespace
