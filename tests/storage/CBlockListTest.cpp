// Tests of the block list: sizing rules, splits at block boundaries, the cursor and resizing.
#include "storage/CBlockList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Distinct fake element pointers; the list never dereferences them.
void* P(std::uintptr_t n) { return reinterpret_cast<void*>(n); }

// Reads by position from 0 to Count, so the result shows the order of the elements however they
// are spread over blocks.
std::vector<std::uintptr_t> Contents(const CBlockList& list) {
  std::vector<std::uintptr_t> out;
  for (std::uint32_t i = 0; i < list.Count(); ++i) out.push_back(reinterpret_cast<std::uintptr_t>(list.GetObject(i)));
  return out;
}

// Both ends are included: Range(1, 17) has 17 values.
std::vector<std::uintptr_t> Range(std::uintptr_t from, std::uintptr_t to) {
  std::vector<std::uintptr_t> out;
  for (auto n = from; n <= to; ++n) out.push_back(n);
  return out;
}

// Block size, initial size and growth step are all 16, so the 16 appends exactly fill one block
// and the next insert must make a second. The element at position i is P(i + 1), which the cursor
// tests rely on.
CBlockList FullBlockOf16() {
  CBlockList list(16, 16, 16);
  for (std::uintptr_t n = 1; n <= 16; ++n) list.Insert(P(n), list.Count());
  return list;
}

}  // namespace

TEST(BlockList, ConstructorAdjustsSizes) {
  // With a growth step of 30, a block size of 100 leaves a remainder of 10 and is lowered by 30 -
  // 10 to 80. An initial size of 1 is raised to the step. Steps below 2 become 2, a block size of
  // 3 becomes 4, and 16368 is the upper limit for all three sizes.
  struct Case {
    std::uint16_t block, initial, growth;
    std::uint16_t wantBlock, wantInitial, wantGrowth;
  };
  const Case cases[] = {
      {3, 0, 0, 4, 2, 2},
      {100, 1, 30, 80, 30, 30},
      {1024, 16, 16, 1024, 16, 16},
      {20000, 20000, 20000, 16368, 16368, 16368},
      {100, 50, 8, 96, 44, 8},  // 50 is lowered by 8 - 2, like the block size
      {64, 1, 1, 64, 2, 2},
  };
  for (const Case& c : cases) {
    CBlockList list(c.block, c.initial, c.growth);
    EXPECT_EQ(list.BlockSize(), c.wantBlock) << c.block << "/" << c.initial << "/" << c.growth;
    EXPECT_EQ(list.InitialSize(), c.wantInitial) << c.block << "/" << c.initial << "/" << c.growth;
    EXPECT_EQ(list.GrowthStep(), c.wantGrowth) << c.block << "/" << c.initial << "/" << c.growth;
  }
}

TEST(BlockList, AppendToFullBlockStartsNewBlockOfGrowthStep) {
  CBlockList list = FullBlockOf16();
  ASSERT_EQ(list.BlockCount(), 1u);
  // A position past the end means append. A full block is not split for this: the new element gets
  // a block of its own, and the old one stays full.
  list.Insert(P(17), 1000);
  ASSERT_EQ(list.BlockCount(), 2u);
  EXPECT_EQ(list.GetBlockInfo(1).capacity, 16);
  EXPECT_EQ(list.GetBlockInfo(1).used, 1);
  EXPECT_EQ(Contents(list), Range(1, 17));
}

TEST(BlockList, InsertAtFrontOfFullBlockStartsNewBlockBefore) {
  CBlockList list = FullBlockOf16();
  // Position 0 mirrors the append: the new block goes in front and the full block keeps its 16
  // elements.
  list.Insert(P(99), 0);
  ASSERT_EQ(list.BlockCount(), 2u);
  EXPECT_EQ(list.GetBlockInfo(0).used, 1);
  EXPECT_EQ(list.GetBlockInfo(1).used, 16);
  EXPECT_EQ(list.GetObject(0), P(99));
  EXPECT_EQ(list.GetObject(16), P(16));
}

TEST(BlockList, MiddleSplitGivesEqualCapacityHalves) {
  struct Case {
    std::uint32_t pos;
    std::uint16_t firstUsed, secondUsed;
  };
  // The 16 elements part into 8 and 8. Positions up to 8 put the new element in the first half,
  // where position 8 is its end, and positions from 9 on put it in the second. Positions 0 and 16
  // are missing because they start a new block instead of splitting.
  const Case cases[] = {{1, 9, 8}, {8, 9, 8}, {9, 8, 9}, {15, 8, 9}};
  for (const Case& c : cases) {
    CBlockList list = FullBlockOf16();
    list.Insert(P(99), c.pos);
    ASSERT_EQ(list.BlockCount(), 2u) << c.pos;
    EXPECT_EQ(list.GetBlockInfo(0).used, c.firstUsed) << c.pos;
    EXPECT_EQ(list.GetBlockInfo(1).used, c.secondUsed) << c.pos;
    EXPECT_EQ(list.GetBlockInfo(0).capacity, 16) << c.pos;
    EXPECT_EQ(list.GetBlockInfo(1).capacity, 16) << c.pos;
    std::vector<std::uintptr_t> want = Range(1, 16);
    // The same insert into a plain vector gives the expected order, so the split must neither lose
    // nor swap an element.
    want.insert(want.begin() + c.pos, 99);
    EXPECT_EQ(Contents(list), want) << c.pos;
  }
}

// Each cursor position is tried with each insert position, which covers the new block in front,
// the split and the append.
TEST(BlockList, CursorFollowsItsElementThroughSplits) {
  for (std::uint32_t cursor = 0; cursor < 16; ++cursor) {
    for (std::uint32_t pos = 0; pos <= 16; ++pos) {
      CBlockList list = FullBlockOf16();
      list.Seek(cursor);
      list.Insert(P(99), pos);
      EXPECT_EQ(list.GetCursorObject(), P(cursor + 1)) << cursor << " " << pos;
      // An insert at the cursor's own position goes before its element, so the position rises by
      // one there as well. With cursor 5, an insert at 5 gives 6 and an insert at 6 leaves 5.
      EXPECT_EQ(list.GetCursorPos(), cursor + (pos <= cursor ? 1 : 0)) << cursor << " " << pos;
    }
  }
}

TEST(BlockList, InsertBeforeCursorKeepsCursorElement) {
  CBlockList list(16, 4, 4);
  list.Insert(P(1), 0);
  list.Insert(P(2), 1);
  list.First();
  list.Insert(P(3), 0);
  EXPECT_EQ(list.GetCursorObject(), P(1));
  EXPECT_EQ(list.GetCursorPos(), 1u);
  // The new element lands in front of the cursor element and the cursor stays with P(1), whose
  // position goes from 1 to 2.
  list.InsertAtCursor(P(4));
  EXPECT_EQ(Contents(list), (std::vector<std::uintptr_t>{3, 4, 1, 2}));
  EXPECT_EQ(list.GetCursorObject(), P(1));
  // Finds its place by the stored pointer, not by a position.
  list.InsertBefore(P(5), P(2));
  list.InsertBefore(P(6), P(77));  // absent: nothing happens
  EXPECT_EQ(Contents(list), (std::vector<std::uintptr_t>{3, 4, 1, 5, 2}));
}

TEST(BlockList, RemovingOnlyElementKeepsBlock) {
  CBlockList list(16, 4, 4);
  list.Insert(P(1), 0);
  EXPECT_EQ(list.Remove(0), P(1));
  // An empty list has no cursor position, so NPOS is returned and the cursor calls give null,
  // although the block is still there.
  EXPECT_EQ(list.GetCursorPos(), CBlockList::NPOS);
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.GetCursorObject(), nullptr);
  EXPECT_EQ(list.BlockCount(), 1u);
  // Position 5 in an empty list is taken as 0. The kept block is used again, and the first element
  // becomes the cursor element without a call to First.
  list.Insert(P(7), 5);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.GetObject(0), P(7));
  EXPECT_EQ(list.BlockCount(), 1u);
  EXPECT_EQ(list.GetCursorObject(), P(7));
  EXPECT_EQ(list.GetCursorPos(), 0u);
}

TEST(BlockList, CursorMovesStopAtTheEnds) {
  CBlockList list = FullBlockOf16();
  list.Insert(P(17), 16);  // second block
  EXPECT_EQ(list.Last(), P(17));
  // A move past the end returns null but leaves the cursor where it was, so Prev below starts from
  // P(17) and gives P(16).
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.GetCursorObject(), P(17));
  EXPECT_EQ(list.Prev(), P(16));  // back across the block boundary
  EXPECT_EQ(list.Next(), P(17));
  EXPECT_EQ(list.First(), P(1));
  EXPECT_EQ(list.Prev(), nullptr);
  EXPECT_EQ(list.GetCursorObject(), P(1));
  // The 17 elements have positions 0 to 16. A failed Seek does not move the cursor either.
  EXPECT_EQ(list.Seek(17), nullptr);
  EXPECT_EQ(list.GetCursorObject(), P(1));

  std::vector<std::uintptr_t> walked;
  // This loop form needs a list without null elements, since a stored null would end the walk as
  // if it were the end.
  for (void* p = list.First(); p; p = list.Next()) walked.push_back(reinterpret_cast<std::uintptr_t>(p));
  EXPECT_EQ(walked, Range(1, 17));
}

TEST(BlockList, RemoveKeepsCursorOnNeighbour) {
  // Cursor element removed from the middle: it stands on the follower.
  CBlockList list(16, 8, 8);
  for (std::uintptr_t n = 1; n <= 5; ++n) list.Insert(P(n), list.Count());
  // Position 2 holds P(3). Once it is removed, P(4) moves into that position and becomes the
  // cursor element.
  list.Seek(2);
  EXPECT_EQ(list.RemoveAtCursor(), P(3));
  EXPECT_EQ(list.GetCursorObject(), P(4));
  // Removing before the cursor keeps the cursor on its element.
  EXPECT_EQ(list.Remove(0), P(1));
  EXPECT_EQ(list.GetCursorObject(), P(4));
  // Removing the last slot under the cursor: cursor steps back.
  list.Last();
  EXPECT_EQ(list.RemoveAtCursor(), P(5));
  EXPECT_EQ(list.GetCursorObject(), P(4));
  EXPECT_EQ(list.Remove(10), nullptr);
  EXPECT_EQ(Contents(list), (std::vector<std::uintptr_t>{2, 4}));
}

TEST(BlockList, RemovingSingleElementBlockMovesCursorToNeighbour) {
  CBlockList list = FullBlockOf16();
  list.Insert(P(17), 16);
  list.Last();
  // P(17) was alone in the second block, so the block goes too and the cursor falls back to the
  // last element of the block before.
  EXPECT_EQ(list.RemoveAtCursor(), P(17));
  EXPECT_EQ(list.BlockCount(), 1u);
  EXPECT_EQ(list.GetCursorObject(), P(16));

  // P(0) is the null pointer, stored like any other element. With no block in front of it, its
  // removal sends the cursor forward to P(1).
  list.Insert(P(0), 0);  // single-element block in front
  list.First();
  EXPECT_EQ(list.RemoveAtCursor(), P(0));
  EXPECT_EQ(list.GetCursorObject(), P(1));
  EXPECT_EQ(Contents(list), Range(1, 16));
}

TEST(BlockList, RemovalShrinksArrayByGrowthStep) {
  CBlockList list(64, 4, 4);
  // The array starts at 4 and grows in steps of 4, so 20 appends bring it to a capacity of 20.
  for (std::uintptr_t n = 1; n <= 20; ++n) list.Insert(P(n), list.Count());
  ASSERT_EQ(list.GetBlockInfo(0).capacity, 20);
  for (int i = 0; i < 7; ++i) list.Remove(0);  // 13 left: not yet 20 - 4 - 4
  EXPECT_EQ(list.GetBlockInfo(0).capacity, 20);
  // Shrinking waits until two steps are free and then gives back one. At 12 used the capacity
  // becomes 16, which leaves 4 free slots, so the next insert need not grow the array again.
  list.Remove(0);  // 12 == 20 - 4 - 4
  EXPECT_EQ(list.GetBlockInfo(0).capacity, 16);
  EXPECT_EQ(Contents(list), Range(9, 20));
}

TEST(BlockList, ReplaceAndSearch) {
  CBlockList list(16, 4, 4);
  // Values 1 and 2 appear twice so that the start position and the direction decide which one is
  // found.
  for (std::uintptr_t n : {1, 2, 3, 2, 1}) list.Insert(P(n), list.Count());
  EXPECT_EQ(list.GetPos(P(2)), 1u);
  EXPECT_EQ(list.GetPos(P(9)), CBlockList::NPOS);
  // The second argument is the start, which is itself searched; the third is nonzero for forwards
  // and 0 for backwards. From position 2, P(2) is found at 3 one way and at 1 the other.
  EXPECT_EQ(list.GetPos(P(2), 2, 1), 3u);
  EXPECT_EQ(list.GetPos(P(2), 2, 0), 1u);
  EXPECT_EQ(list.GetPos(P(1), 0, 0), 0u);
  EXPECT_EQ(list.GetPos(P(2), 0, 0), CBlockList::NPOS);  // backwards from 0 sees only position 0
  // A start past the last position finds nothing.
  EXPECT_EQ(list.GetPos(P(1), 5, 1), CBlockList::NPOS);
  EXPECT_EQ(list.Replace(P(8), 4), P(1));
  EXPECT_EQ(list.Replace(P(8), 5), nullptr);
  list.Seek(1);
  EXPECT_EQ(list.ReplaceAtCursor(P(7)), P(2));
  EXPECT_EQ(Contents(list), (std::vector<std::uintptr_t>{1, 7, 3, 2, 8}));
  // The slot is the address of the stored pointer, so null here means there is no such position,
  // whereas a null from GetObject can also be a stored value.
  EXPECT_EQ(list.GetObjectSlot(5), nullptr);
  EXPECT_EQ(*list.GetObjectSlot(2), P(3));
}

TEST(BlockList, GetPosBackwardsCrossesBlocks) {
  CBlockList list = FullBlockOf16();
  list.Insert(P(17), 16);
  // Position 16 is the only one in the second block, so the backward search has to enter the first
  // block, and the forward search below has to leave it.
  EXPECT_EQ(list.GetPos(P(3), 16, 0), 2u);
  EXPECT_EQ(list.GetPos(P(17), 3, 1), 16u);
}

TEST(BlockList, SetSizeGrowsAndShrinks) {
  CBlockList list(16, 4, 4);
  // New positions are filled with null elements, which count like any others.
  list.SetSize(5);
  EXPECT_EQ(list.Count(), 5u);
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(list.GetObject(i), nullptr);
  list.Replace(P(4), 3);
  list.Seek(3);
  // The cursor element at position 3 is cut off, so the cursor moves to the last element left, and
  // the array is cut to exactly 2 slots.
  list.SetSize(2);
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.GetCursorPos(), 1u);
  EXPECT_EQ(list.GetBlockInfo(0).capacity, 2);

  list.SetSize(40);  // 2 + fill to 16, then 16, then 8
  EXPECT_EQ(list.Count(), 40u);
  EXPECT_EQ(list.BlockCount(), 3u);
  EXPECT_EQ(list.GetBlockInfo(0).used, 16);
  EXPECT_EQ(list.GetBlockInfo(2).used, 8);
  EXPECT_EQ(list.GetObject(39), nullptr);
  // Size 0 drops the blocks as well, unlike removing the last element with Remove, which keeps
  // one.
  list.SetSize(0);
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.BlockCount(), 0u);
}

TEST(BlockList, SizedConstructorMakesFullBlocksOfNulls) {
  // 16368 is the largest block size, so the count needs two full blocks and a third with the
  // remaining 5.
  CBlockList list(16368u * 2 + 5);
  EXPECT_EQ(list.BlockCount(), 3u);
  EXPECT_EQ(list.GetBlockInfo(2).used, 5);
  EXPECT_EQ(list.GetCursorPos(), 0u);
  EXPECT_EQ(list.GetObject(16368u * 2 + 4), nullptr);
  EXPECT_EQ(CBlockList(0u).BlockCount(), 0u);
}

TEST(BlockList, CopyIsExactAndIndependent) {
  CBlockList list = FullBlockOf16();
  // The insert splits the full block, so the copy has a real block layout to reproduce, as well as
  // a cursor away from the start.
  list.Insert(P(99), 5);
  list.Seek(12);
  CBlockList copy(list);
  EXPECT_TRUE(copy == list);
  EXPECT_EQ(copy.BlockCount(), list.BlockCount());
  EXPECT_EQ(copy.GetCursorPos(), 12u);
  EXPECT_EQ(copy.GetCursorObject(), list.GetCursorObject());
  // A change in the copy must not reach the original, which is why the two lists now differ.
  copy.Replace(P(1000), 0);
  EXPECT_FALSE(copy == list);
  copy = list;
  EXPECT_TRUE(copy == list);
  CBlockList other(16, 4, 4);
  other.Insert(P(1), 0);
  EXPECT_FALSE(other == list);
}

TEST(BlockList, ManyInsertsAndRemovesKeepOrder) {
  CBlockList list(8, 2, 2);
  std::vector<std::uintptr_t> model;
  std::uint32_t seed = 12345;
  // A fixed seed makes each run repeat the same steps. The result is taken from the upper bits
  // because the low bits of such a generator repeat after few steps. The arithmetic is unsigned,
  // so overflow simply wraps.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (std::uintptr_t n = 1; n <= 2000; ++n) {
    const std::uint32_t pos = next() % (model.size() + 1);
    if (next() % 3 == 0 && !model.empty()) {
      // pos may equal the size, which is valid for an insert but not for a removal, so it is
      // reduced once more.
      const std::uint32_t at = pos % model.size();
      ASSERT_EQ(list.Remove(at), P(model[at]));
      model.erase(model.begin() + at);
    } else {
      list.Insert(P(n), pos);
      model.insert(model.begin() + pos, n);
    }
  }
  EXPECT_EQ(Contents(list), model);
  std::uint32_t blocks = 0;
  for (std::uint32_t b = 0; b < list.BlockCount(); ++b, ++blocks) EXPECT_LE(list.GetBlockInfo(b).used, 8);
  // With at most 8 elements to a block, this confirms that the run really worked across several
  // blocks.
  EXPECT_GT(blocks, 1u);
}
