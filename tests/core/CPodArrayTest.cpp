// Tests of the selected-point records and their array.
#include "core/CPodArray.h"

#include <gtest/gtest.h>

// Each unequal case changes one field alone, so a comparison that skipped a field would fail here.
TEST(SelectedPoints, RecordsMatchOnlyWhenAllThreeValuesAgree) {
  const CSelectedPoint point{1, 2, 3};
  EXPECT_TRUE((point == CSelectedPoint{1, 2, 3}));
  EXPECT_FALSE((point == CSelectedPoint{0, 2, 3}));
  EXPECT_FALSE((point == CSelectedPoint{1, 0, 3}));
  EXPECT_FALSE((point == CSelectedPoint{1, 2, 0}));
}

TEST(SelectedPoints, CopyKeepsItsRecordsWhenTheSourceChanges) {
  CPodArray selection;
  selection.Add({0, 0, 1});
  selection.Add({0, 0, 3});
  CPodArray copy(selection);
  CPodArray assigned;
  // The record already held must be replaced, not added to: the size checked below is 2, not 3.
  assigned.Add({9, 9, 9});
  assigned = selection;
  // Emptying and refilling the source would show through any storage the copies shared with it.
  selection.RemoveAll();
  selection.Add({0, 0, 4});
  for (const CPodArray* held : {&copy, &assigned}) {
    ASSERT_EQ(held->GetSize(), 2);
    EXPECT_TRUE(held->HoldsIndex(1));
    EXPECT_TRUE(held->HoldsIndex(3));
    EXPECT_FALSE(held->HoldsIndex(4));
  }
}
