// CSmallArray and CSmallSortedArray: growth in steps, shrinking, runs that
// pass the end, walks, binary search and merging.
#include "storage/CSmallArray.h"

#include <gtest/gtest.h>

#include <vector>

#include "storage/CSmallSortedArray.h"

namespace {

// Exercises the small arrays by building them from a starting capacity and a growth step, changing
// them and comparing their contents and slot counts. The helper widens the elements to 32 bits, so
// arrays of different element types compare with the same kind of vector. The plain array places
// elements by index, while the sorted one finds the place by search and refuses duplicates.
// Pointer arrays have their own tests for walking and for ownership.
template <class A>
std::vector<std::uint32_t> Values(const A& a) {
  std::vector<std::uint32_t> out;
  for (std::uint16_t i = 0; i < a.Count(); ++i) out.push_back(a[i]);
  return out;
}

}  // namespace

TEST(CSmallArray, GrowsInWholeSteps) {
  CSmallUInt32Array a(0, 4);
  a.Insert(1u, 0);
  EXPECT_EQ(a.Capacity(), 4u);
  // The fifth element no longer fits the first 4 slots, so one more step makes 8.
  for (std::uint32_t v = 2; v <= 5; ++v) a.Insert(v, a.Count());
  EXPECT_EQ(a.Capacity(), 8u);
  a.Insert(0u, 0);
  EXPECT_EQ(Values(a), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));

  CSmallUInt32Array preset(16, 4);
  for (std::uint32_t v = 0; v < 16; ++v) preset.Insert(v, preset.Count());
  EXPECT_EQ(preset.Capacity(), 16u);
  preset.Insert(16u, 16);
  EXPECT_EQ(preset.Capacity(), 20u);

  // With no slots and a step of 0 the array cannot grow, so Insert must report failure.
  CSmallUInt32Array never(0, 0);
  EXPECT_FALSE(never.Insert(1u, 0));
  EXPECT_EQ(never.Count(), 0);
  EXPECT_FALSE(a.Insert(9u, 100)) << "an index past the end inserts nothing";
}

TEST(CSmallArray, RemoveShrinksOnlyPastAStepOfEmptySlots) {
  CSmallUInt32Array a(0, 4);
  const std::uint32_t eight[] = {0, 1, 2, 3, 4, 5, 6, 7};
  a.Insert(eight, 8, 0);
  EXPECT_EQ(a.Capacity(), 8u);
  a.Remove(7, 1);
  EXPECT_EQ(a.Capacity(), 8u);
  EXPECT_EQ(a.Spare(), 1);
  a.Insert(7u, 7);
  // Three elements remain in 8 slots; the 5 empty ones exceed the step of 4, so the capacity falls
  // to 4.
  a.Remove(1, 5);
  EXPECT_EQ(a.Capacity(), 4u);
  EXPECT_EQ(Values(a), (std::vector<std::uint32_t>{0, 6, 7}));
  a.Remove(0, 0);
  a.Remove(2, 50);  // cut at the end
  EXPECT_EQ(Values(a), (std::vector<std::uint32_t>{0, 6}));
}

TEST(CSmallArray, ReplaceRunsIntoSpareSlotsAndBeyond) {
  CSmallUInt32Array a(0, 4);
  const std::uint32_t two[] = {1, 2};
  a.Insert(two, 2, 0);  // 4 slots, 2 spare
  const std::uint32_t three[] = {7, 8, 9};
  // 7 overwrites the 2 at index 1, and 8 and 9 fill the two spare slots without growth.
  a.Replace(three, 3, 1);
  EXPECT_EQ(Values(a), (std::vector<std::uint32_t>{1, 7, 8, 9}));
  EXPECT_EQ(a.Spare(), 0);

  const std::uint32_t four[] = {10, 11, 12, 13};
  a.Replace(four, 4, 2);  // two overwrite, two more appended
  EXPECT_EQ(Values(a), (std::vector<std::uint32_t>{1, 7, 10, 11, 12, 13}));
  a.Replace(99u, 6);
  a.Replace(four, 4, 6);
  EXPECT_EQ(a.Count(), 6) << "an index at the end replaces nothing";
}

TEST(CSmallArray, ForEachWalksInOrderAndStopsEarly) {
  CSmallPtrValueArray a(0, 4);
  int x = 0, y = 0, z = 0;
  a.Insert(&x, 0);
  a.Insert(&y, 1);
  a.Insert(&z, 2);
  EXPECT_EQ(a.IndexOf(&y), 1);
  EXPECT_EQ(a.IndexOf(static_cast<const void*>(nullptr)), CSmallPtrValueArray::NPOS);
  std::vector<void*> seen;
  a.ForEach(0, 3, [](void* e, void* user) {
    auto* list = static_cast<std::vector<void*>*>(user);
    list->push_back(e);
    // A nonzero result continues the walk: after &x the list holds 1 entry, after &y it holds 2
    // and the walk stops before &z.
    return list->size() < 2 ? 1 : 0;
  }, &seen);
  EXPECT_EQ(seen, (std::vector<void*>{&x, &y}));
  seen.clear();
  // Unlike Remove, which cuts a run that is too long, the walk refuses the whole range.
  a.ForEach(1, 4, [](void* e, void* user) { static_cast<std::vector<void*>*>(user)->push_back(e); return 1; }, &seen);
  EXPECT_TRUE(seen.empty()) << "a range past the end walks nothing";

  CSmallPtrArray plain(0, 2);
  plain.Insert(&x, 0);
  plain.ForEach(0, 1, [](void** e, void*) { *e = nullptr; return 1; }, nullptr);
  EXPECT_EQ(plain[0], nullptr) << "the walk hands out element addresses";
}

TEST(CSmallSortedArray, LocateGivesThePlaceOfInsertion) {
  CSmallSortedUInt16Array a(0, 4);
  // Starts at an unlikely value to show that Locate sets the index even when the array is empty.
  std::uint16_t index = 77;
  EXPECT_FALSE(a.Locate(5, index));
  EXPECT_EQ(index, 0);
  const std::uint16_t values[] = {30, 10, 20, 10};
  a.Insert(values, 4);
  EXPECT_EQ(Values(a), (std::vector<std::uint32_t>{10, 20, 30}));
  struct Case {
    std::uint16_t key;
    bool found;
    std::uint16_t index;
  } cases[] = {{5, false, 0}, {10, true, 0}, {15, false, 1}, {30, true, 2}, {31, false, 3}};
  // A missing key yields the index where it would go: 15 belongs at 1, between 10 and 20, and 31
  // at 3, which equals the count.
  for (const Case& c : cases) {
    EXPECT_EQ(a.Locate(c.key, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  // A refused duplicate still reports where the equal element sits; index held 3 from the last
  // search.
  EXPECT_FALSE(a.Insert(20, index));
  EXPECT_EQ(index, 1);
  a.RemoveElement(20, 1);
  // Removing an absent value changes nothing.
  a.RemoveElement(21, 1);
  EXPECT_EQ(Values(a), (std::vector<std::uint32_t>{10, 30}));
}

TEST(CSmallSortedArray, MergeInterleavesAndAppendsTheTail) {
  CSmallSortedUInt16Array a(0, 4), b(0, 4);
  const std::uint16_t av[] = {10, 20, 30};
  const std::uint16_t bv[] = {5, 20, 25, 40, 50, 60};
  a.Insert(av, 3);
  b.Insert(bv, 6);
  // The shared 20 appears once, and 40, 50 and 60 lie past the last element of a, so they are
  // appended.
  a.Insert(b, 0);
  EXPECT_EQ(Values(a), (std::vector<std::uint32_t>{5, 10, 20, 25, 30, 40, 50, 60}));

  CSmallSortedUInt16Array c(0, 4);
  c.Insert(std::uint16_t{1});
  // The end index is exclusive: elements 3 and 4 of b, 40 and 50, are taken and 60 is not.
  c.Insert(b, 3, 5);
  EXPECT_EQ(Values(c), (std::vector<std::uint32_t>{1, 40, 50}));
}

TEST(CSmallSortedArray, TextsSortByByteAndDuplicatesStayOut) {
  CSmallSortedStringArray a(0, 4);
  // Bytes compare as unsigned, so 'Z' (0x5A) comes before 'a' (0x61) and 0xE9 comes last; signed
  // comparison would put it first.
  for (const char* t : {"beta", "Zulu", "alpha", "\xE9t\xE9"}) EXPECT_TRUE(a.Insert(new CString(t)));
  auto* dup = new CString("alpha");
  EXPECT_FALSE(a.Insert(dup));
  // A refused text is not taken over by the array, so the caller must delete it.
  delete dup;
  ASSERT_EQ(a.Count(), 4);
  EXPECT_EQ(*a[0], "Zulu");
  EXPECT_EQ(*a[1], "alpha");
  EXPECT_EQ(*a[3], "\xE9t\xE9");
  // Takes out "alpha" and "beta", so the last text moves from index 3 to 1.
  a.DeleteRange(1, 2);
  ASSERT_EQ(a.Count(), 2);
  EXPECT_EQ(*a[1], "\xE9t\xE9");
}
