// Handle-based memory blocks: sizes, contents, locks and stale handles.
#include "platform/base/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Exercises memory blocks that are reached through a handle: allocate, lock to get the data
// pointer, unlock, resize or free. The tests pin down exact sizes, zero filling, data kept across
// a resize, and the lock count that blocks resizing. They also check that stale, forged or
// oversized requests fail without disturbing live blocks, and that threads can allocate at the
// same time.
bool AllZero(const void* data, SIZE_T size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (SIZE_T i = 0; i < size; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

TEST(GlobalMemory, SizeIsExactlyTheRequestAndZeroInitClears) {
  for (UINT flags : {GHND, GPTR, GHND | GMEM_DDESHARE}) {
    // Sizes 1, 3 and 4097 would show any rounding up. Size 0 must still give a handle that locks
    // to a non-null pointer.
    for (SIZE_T size : {SIZE_T{0}, SIZE_T{1}, SIZE_T{3}, SIZE_T{4097}}) {
      HGLOBAL block = GlobalAlloc(flags, size);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(GlobalSize(block), size);
      void* data = GlobalLock(block);
      ASSERT_NE(data, nullptr);
      EXPECT_TRUE(AllZero(data, size)) << "flags " << flags << " size " << size;
      GlobalUnlock(block);
      EXPECT_EQ(GlobalFree(block), nullptr);
    }
  }
}

TEST(GlobalMemory, ReAllocKeepsDataAndZeroesGrowth) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(block), "abcd", 4);
  GlobalUnlock(block);

  // Growing from 4 to 10 keeps the handle and the first four bytes; the zero-init flag clears the
  // six new ones.
  ASSERT_EQ(GlobalReAlloc(block, 10, GMEM_MOVEABLE | GMEM_ZEROINIT), block);
  EXPECT_EQ(GlobalSize(block), 10u);
  auto* data = static_cast<const char*>(GlobalLock(block));
  EXPECT_EQ(std::memcmp(data, "abcd", 4), 0);
  EXPECT_TRUE(AllZero(data + 4, 6));
  GlobalUnlock(block);

  ASSERT_EQ(GlobalReAlloc(block, 2, GMEM_MOVEABLE), block);
  EXPECT_EQ(GlobalSize(block), 2u);
  EXPECT_EQ(std::memcmp(GlobalLock(block), "ab", 2), 0);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST(GlobalMemory, LockedBlockIsNotResized) {
  HGLOBAL block = GlobalAlloc(GHND, 8);
  void* data = GlobalLock(block);
  EXPECT_EQ(GlobalReAlloc(block, 64, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GlobalSize(block), 8u);
  // This is a second lock on the same block, so two unlocks are needed before the resize below can
  // succeed.
  EXPECT_EQ(GlobalLock(block), data);
  GlobalUnlock(block);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalReAlloc(block, 64, GMEM_MOVEABLE), block);
  EXPECT_EQ(GlobalSize(block), 64u);
  GlobalFree(block);
}

TEST(GlobalMemory, MoveableBlocksCountLocksFixedOnesDoNot) {
  HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 1);
  EXPECT_EQ(GlobalFlags(moveable), 0u);
  GlobalLock(moveable);
  GlobalLock(moveable);
  EXPECT_EQ(GlobalFlags(moveable), 2u);
  // The result tells whether the block is still locked: the count goes from 2 to 1 and gives TRUE,
  // then to 0 and gives FALSE. A further unlock also gives FALSE and leaves the count at 0.
  EXPECT_EQ(GlobalUnlock(moveable), TRUE);
  EXPECT_EQ(GlobalUnlock(moveable), FALSE);
  EXPECT_EQ(GlobalUnlock(moveable), FALSE);
  EXPECT_EQ(GlobalFlags(moveable), 0u);
  // More locks than the count field can show; the reported value stops at its maximum instead of
  // wrapping or spilling into other flag bits.
  for (int i = 0; i < 300; ++i) GlobalLock(moveable);
  EXPECT_EQ(GlobalFlags(moveable), GMEM_LOCKCOUNT);

  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 1);
  EXPECT_NE(GlobalLock(fixed), nullptr);
  EXPECT_EQ(GlobalFlags(fixed), 0u);
  // With GMEM_MODIFY the 0 is not a new size: the call only makes the block moveable, and from
  // then on its locks are counted.
  EXPECT_EQ(GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_MOVEABLE), fixed);
  GlobalLock(fixed);
  EXPECT_EQ(GlobalFlags(fixed), 1u);

  // Both blocks are still locked here, and freeing them succeeds all the same.
  EXPECT_EQ(GlobalFree(moveable), nullptr);
  EXPECT_EQ(GlobalFree(fixed), nullptr);
}

TEST(GlobalMemory, FreedAndForgedHandlesFailCleanly) {
  HGLOBAL block = GlobalAlloc(GHND, 16);
  ASSERT_EQ(GlobalFree(block), nullptr);
  // Allocated straight after the free, when the old slot is most likely to be taken again. The new
  // handle must differ, or the stale one would reach this block.
  HGLOBAL reused = GlobalAlloc(GHND, 32);
  ASSERT_NE(reused, nullptr);
  EXPECT_NE(reused, block);

  const HGLOBAL bad[] = {block, nullptr, reinterpret_cast<HGLOBAL>(std::uintptr_t{0x12345678}),
                         reinterpret_cast<HGLOBAL>(~std::uintptr_t{0})};
  for (HGLOBAL handle : bad) {
    EXPECT_EQ(GlobalLock(handle), nullptr);
    EXPECT_EQ(GlobalUnlock(handle), FALSE);
    EXPECT_EQ(GlobalSize(handle), 0u);
    EXPECT_EQ(GlobalFlags(handle), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalReAlloc(handle, 4, GMEM_MOVEABLE), nullptr);
    // A failed free returns the handle it was given. For the null handle that is the same value as
    // success.
    EXPECT_EQ(GlobalFree(handle), handle);
  }
  EXPECT_EQ(GlobalSize(reused), 32u);
  EXPECT_EQ(GlobalFree(reused), nullptr);
}

TEST(GlobalMemory, ImpossibleSizesFailWithoutHarm) {
  // One size is just past the limit; the other would wrap around if anything were added to it.
  const SIZE_T tooBig[] = {kGlobalMemoryMaxSize + 1, std::numeric_limits<SIZE_T>::max()};
  for (SIZE_T size : tooBig) EXPECT_EQ(GlobalAlloc(GHND, size), nullptr);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
  std::memcpy(GlobalLock(block), "xyz", 3);
  GlobalUnlock(block);
  // A failed resize must leave the old block valid, with its size and contents unchanged.
  for (SIZE_T size : tooBig) EXPECT_EQ(GlobalReAlloc(block, size, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GlobalSize(block), 3u);
  EXPECT_EQ(std::memcmp(GlobalLock(block), "xyz", 3), 0);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST(GlobalMemory, ThreadsGetDistinctBlocks) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // Each thread writes only its own element of failures, so no lock is needed, and the vector is
    // read after the joins.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(int));
        // The value stored next is unique to the thread and pass, as i stays below 2000: thread 3
        // on pass 5 writes 300005. A block given to two threads could then show a foreign value.
        int* value = static_cast<int*>(GlobalLock(block));
        *value = t * 100000 + i;
        GlobalUnlock(block);
        if (*static_cast<int*>(GlobalLock(block)) != t * 100000 + i) ++failures[t];
        GlobalUnlock(block);
        if (GlobalFree(block) != nullptr) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
