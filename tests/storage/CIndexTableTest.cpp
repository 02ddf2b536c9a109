// CIndexTable: keys handed out from a base, reuse of freed slots with the
// wrapping hint, growth, overwriting InsertAt and the filled-slot cursor.
#include "storage/CIndexTable.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Makes distinct pointer values out of small numbers. They are only stored and compared here,
// never dereferenced; n must not be 0 where a slot is to be filled, because the table refuses
// null.
void* P(std::uintptr_t n) { return reinterpret_cast<void*>(n); }

}  // namespace

TEST(CIndexTable, HandsOutKeysUpwardAndGrowsWhenFull) {
  CIndexTable table(100, 2, 3);
  EXPECT_EQ(table.Insert(P(1)), 100u);
  EXPECT_EQ(table.Insert(P(2)), 101u);
  EXPECT_EQ(table.GetSlotCount(), 2u);
  EXPECT_EQ(table.Insert(P(3)), 102u);
  EXPECT_EQ(table.GetSlotCount(), 5u) << "grown by the step";
  EXPECT_EQ(table.GetUsedCount(), 3u);
  EXPECT_EQ(table.Get(101), P(2));
  // Both keys lie just outside the range: with base 100 and 5 slots the valid ones run from 100 to
  // 104.
  EXPECT_EQ(table.Get(99), nullptr);
  EXPECT_EQ(table.Get(105), nullptr);

  // Get answers null for an empty slot, so a null element could not be told from a free one; it is
  // refused and the count stays.
  EXPECT_EQ(table.Insert(nullptr), CIndexTable::NO_KEY);
  EXPECT_EQ(table.GetUsedCount(), 3u);

  CIndexTable empty(7, 0, 0);
  EXPECT_EQ(empty.Insert(P(1)), 7u) << "no slots and a step of 0 still grow by one";
}

TEST(CIndexTable, FreedSlotsAreReusedFromTheHintWrappingToTheStart) {
  CIndexTable table(100, 4, 4);
  for (std::uintptr_t i = 1; i <= 4; ++i) table.Insert(P(i));
  EXPECT_EQ(table.Remove(101), P(2));
  EXPECT_EQ(table.Remove(101), nullptr);
  EXPECT_EQ(table.GetUsedCount(), 3u);
  EXPECT_EQ(table.Insert(P(5)), 101u) << "the hint has passed the end: wrap to slot 0 and search on";
  EXPECT_EQ(table.GetSlotCount(), 4u);

  // The last insert filled slot 1 and left the hint at 2. With slots 0 and 3 free, the search
  // passes the filled slot 2 and takes 3; the next one starts past the end and wraps to 0.
  table.Remove(100);
  table.Remove(103);
  EXPECT_EQ(table.Insert(P(6)), 103u) << "the first free slot at or after the hint (slot 2)";
  EXPECT_EQ(table.Insert(P(7)), 100u);
}

TEST(CIndexTable, InsertAtOverwritesAndStillCounts) {
  CIndexTable table(10, 2, 4);
  EXPECT_EQ(table.InsertAt(10, P(1)), 10u);
  // Overwriting a filled slot adds to the used count all the same, so it reads 2 with one slot
  // filled.
  EXPECT_EQ(table.InsertAt(10, P(2)), 10u);
  EXPECT_EQ(table.Get(10), P(2));
  EXPECT_EQ(table.GetUsedCount(), 2u);
  EXPECT_EQ(table.InsertAt(9, P(3)), CIndexTable::NO_KEY);
  EXPECT_EQ(table.InsertAt(11, nullptr), CIndexTable::NO_KEY);
  // Key 15 is slot 5, beyond the two slots there are, so the table grows to 5 + 4 = 9.
  EXPECT_EQ(table.InsertAt(15, P(4)), 15u);
  EXPECT_EQ(table.GetSlotCount(), 9u) << "grown to the slot index plus the step";

  // The used count now runs ahead of the filled slots; inserting must
  // still find the free ones rather than search forever.
  CIndexTable tight(0, 2, 1);
  tight.InsertAt(0, P(1));
  tight.InsertAt(0, P(2));
  tight.InsertAt(1, P(3));
  EXPECT_EQ(tight.GetUsedCount(), 3u);
  // Both slots are filled while the count says 3, so comparing the count with the slot count for
  // equality would not show a full table. The insert has to grow by one and use slot 2.
  EXPECT_EQ(tight.Insert(P(4)), 2u);
  EXPECT_EQ(tight.InsertAt(CIndexTable::NO_KEY, P(5)), CIndexTable::NO_KEY);
}

TEST(CIndexTable, ReplaceKeysAndValidity) {
  CIndexTable table(5, 4, 4);
  table.Insert(P(1));
  table.Insert(P(2));
  EXPECT_EQ(table.Replace(6, P(9)), P(2));
  EXPECT_EQ(table.Replace(7, P(9)), nullptr) << "an empty slot is not a valid key";
  EXPECT_EQ(table.Get(7), nullptr);
  // Null cannot replace an element either; Remove is the way to empty a slot, and key 5 keeps its
  // pointer.
  EXPECT_EQ(table.Replace(5, nullptr), nullptr);
  EXPECT_EQ(table.Get(5), P(1));

  EXPECT_EQ(table.GetKey(P(9)), 6u);
  EXPECT_EQ(table.GetKey(P(8)), CIndexTable::NO_KEY);
  EXPECT_EQ(table.GetKey(nullptr), CIndexTable::NO_KEY);
  EXPECT_TRUE(table.IsValidKey(5));
  EXPECT_FALSE(table.IsValidKey(7));
  EXPECT_FALSE(table.IsValidKey(4));
  // Four slots from base 5 end at key 8, so 9 is the first key past them.
  EXPECT_FALSE(table.IsValidKey(9));
}

TEST(CIndexTable, CursorSkipsEmptySlots) {
  CIndexTable table(20, 6, 2);
  table.InsertAt(21, P(1));
  table.InsertAt(23, P(3));
  table.InsertAt(24, P(4));

  EXPECT_EQ(table.First(), P(1));
  EXPECT_EQ(table.GetCurrentKey(), 21u);
  EXPECT_EQ(table.Next(), P(3));
  EXPECT_EQ(table.Next(), P(4));
  EXPECT_EQ(table.Next(), nullptr);
  EXPECT_EQ(table.GetCurrentKey(), 24u) << "the cursor stays on the slot last returned";
  EXPECT_EQ(table.Last(), P(4));
  EXPECT_EQ(table.Prev(), P(3));
  EXPECT_EQ(table.Prev(), P(1));
  EXPECT_EQ(table.Prev(), nullptr);

  EXPECT_EQ(table.SeekKey(22), nullptr);
  EXPECT_EQ(table.SeekPointer(P(3)), P(3));
  EXPECT_EQ(table.GetCurrentKey(), 23u);
  // Emptying the slot under the cursor leaves it without a current key, but its position remains:
  // Prev still steps back from slot 3 to the element at 21.
  table.Remove(23);
  EXPECT_EQ(table.GetCurrentKey(), CIndexTable::NO_KEY);
  EXPECT_EQ(table.Prev(), P(1));

  CIndexTable empty(0, 0, 1);
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Last(), nullptr);
  EXPECT_EQ(empty.Next(), nullptr);
  EXPECT_EQ(empty.GetCurrentKey(), CIndexTable::NO_KEY);
}

TEST(CIndexTable, CopiesAndEquality) {
  CIndexTable a(100, 3, 2);
  a.Insert(P(1));
  a.Insert(P(2));
  CIndexTable b(a);
  EXPECT_TRUE(b == a);
  EXPECT_EQ(b.Insert(P(3)), 102u) << "the copy keeps the hint";
  // The copy has slots of its own, so the insert into b did not reach a.
  EXPECT_FALSE(b == a);
  a = b;
  EXPECT_TRUE(a == b);

  // The same three pointers in the same slots, but under keys 101 to 103 instead of 100 to 102:
  // the base takes part in the comparison.
  CIndexTable otherBase(101, 3, 2);
  otherBase.InsertAt(101, P(1));
  otherBase.InsertAt(102, P(2));
  otherBase.InsertAt(103, P(3));
  EXPECT_FALSE(otherBase == a);
}
