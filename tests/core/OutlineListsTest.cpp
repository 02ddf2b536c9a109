// Tests of outline numbering levels and cutting width lists.
#include "core/OutlineLists.h"

#include <gtest/gtest.h>

#include <vector>

TEST(OutlineNumberLevel, OneDeeperThanPreviousAtMost) {
  const struct {
    const char* previous;
    const char* current;
    int expected;
  } cases[] = {
      {"1.2", "1.2.3.4", 3}, {"1.2.3", "2", 1},     {"", "1", 1},
      {"1..2", "1.2.3", 3},  // empty groups do not count
      {"1.a.2", "3.4.5.6", 3},  // nor do groups without digits
      {"1", "", 0},          {"1.2.", "7.7.7", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutlineNumberLevel(c.previous, c.current), c.expected) << c.previous << " -> " << c.current;
  }
}

// Offset 25 uses up the 10 and cuts the 20 to 15; offset 70 lies 10 past the total of 60, so a
// slot of 10 is added.
TEST(FindSlotByOffset, CutsOrExtendsTheWidths) {
  const struct {
    std::vector<int> widths;
    int offset;
    std::vector<int> expected;
  } cases[] = {
      {{10, 20, 30}, 25, {10, 15}},
      {{10, 20, 30}, 70, {10, 20, 30, 10}},
      {{10, 20, 30}, 30, {10, 20}},
      {{10, 20, 30}, 60, {10, 20, 30}},
      {{10, 20, 30}, 0, {0}},
      {{}, 5, {5}},
  };
  for (const auto& c : cases) {
    CArray<int, int> widths;
    for (int w : c.widths) widths.Add(w);
    // The list is edited in place and the result is its new length.
    EXPECT_EQ(FindSlotByOffset(widths, c.offset), static_cast<int>(c.expected.size())) << c.offset;
    std::vector<int> result(widths.GetData(), widths.GetData() + widths.GetSize());
    EXPECT_EQ(result, c.expected) << c.offset;
  }
}
