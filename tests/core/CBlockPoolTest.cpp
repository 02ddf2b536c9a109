#include "core/CBlockPool.h"
#include "tests/core/LiveBlockSpans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

struct LiveBlock {
  unsigned char* at;
  std::size_t bytes;
  std::size_t alignment;
  unsigned char fill;
};

// Random blocks of every size the pool cuts from its slabs and of larger
// ones, with the alignments the graph's containers ask for and larger,
// taken and given back in random order: no two live blocks overlap, each
// keeps its alignment and what was written into it, and blocks given back
// are taken again rather than the pool growing.
TEST(CBlockPool, LiveBlocksNeverOverlapAndKeepTheirContents) {
  CBlockPool pool;
  std::mt19937 random(73);
  std::vector<LiveBlock> live;
  LiveBlockSpans spans;
  const std::size_t alignments[] = {1, 2, 4, 8, 16, 64};
  const int steps = 40000;
  for (int step = 0; step < steps; ++step) {
    const bool take = live.empty() || (live.size() < 3000 && random() % 3 != 0);
    if (take) {
      const std::size_t bytes = random() % 8 == 0 ? 1 + random() % 5000 : 1 + random() % CBlockPool::kLargestPooled;
      const std::size_t alignment = alignments[random() % 6];
      auto* block = static_cast<unsigned char*>(pool.allocate(bytes, alignment));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u) << bytes << " " << alignment;
      ASSERT_NO_FATAL_FAILURE(spans.Add(block, bytes));
      const auto fill = static_cast<unsigned char>(random());
      std::memset(block, fill, bytes);
      live.push_back({block, bytes, alignment, fill});
    } else {
      const std::size_t index = random() % live.size();
      const LiveBlock block = live[index];
      for (std::size_t i = 0; i < block.bytes; ++i) ASSERT_EQ(block.at[i], block.fill) << "byte " << i;
      spans.Remove(block.at);
      pool.deallocate(block.at, block.bytes, block.alignment);
      live[index] = live.back();
      live.pop_back();
    }
  }
  for (const LiveBlock& block : live)
    for (std::size_t i = 0; i < block.bytes; ++i) ASSERT_EQ(block.at[i], block.fill);
  // Blocks given back serve the same sizes again, before anything new is
  // cut from a slab.
  std::multiset<unsigned char*> given;
  for (const LiveBlock& block : live) {
    pool.deallocate(block.at, block.bytes, block.alignment);
    if (block.bytes <= CBlockPool::kLargestPooled && block.alignment <= CBlockPool::kGrain) given.insert(block.at);
  }
  ASSERT_FALSE(given.empty());
  for (const LiveBlock& block : live) {
    if (block.bytes > CBlockPool::kLargestPooled || block.alignment > CBlockPool::kGrain) continue;
    const auto found = given.find(static_cast<unsigned char*>(pool.allocate(block.bytes, block.alignment)));
    ASSERT_NE(found, given.end());
    given.erase(found);
  }
  // The rest go with the pool (the leak checker sees any it misses).
}

TEST(CBlockPool, GivesLargeBlocksBackToTheSystemAtOnce) {
  CBlockPool pool;
  void* small = pool.allocate(24, 8);
  const std::size_t withSmall = pool.HeldBytes();
  void* large = pool.allocate(100000, 16);
  EXPECT_GE(pool.HeldBytes(), withSmall + 100000);
  pool.deallocate(large, 100000, 16);
  EXPECT_EQ(pool.HeldBytes(), withSmall);
  pool.deallocate(small, 24, 8);
  // A block given back is the next of its size taken.
  EXPECT_EQ(pool.allocate(24, 8), small);
  EXPECT_EQ(pool.HeldBytes(), withSmall);
}

// A graph of a large map, over many slabs: every block distinct and
// keeping what was written into it, the pool holding no more than the
// blocks need beside the unused end of its last slab.
TEST(CBlockPool, AGraphOverManySlabsKeepsEveryBlock) {
  constexpr std::size_t kGraphBytes = std::size_t{8} << 20;
  CBlockPool pool;
  struct Block {
    std::uint64_t* at;
    std::size_t words;
  };
  std::vector<Block> blocks;
  std::size_t taken = 0;
  std::mt19937 random(7);
  while (pool.HeldBytes() < kGraphBytes) {
    const std::size_t words = 1 + random() % (CBlockPool::kLargestPooled / 8);
    auto* at = static_cast<std::uint64_t*>(pool.allocate(words * 8, 8));
    for (std::size_t i = 0; i < words; ++i) at[i] = reinterpret_cast<std::uintptr_t>(at) + i;
    blocks.push_back({at, words});
    taken += words * 8;
  }
  std::map<std::uintptr_t, std::uintptr_t> spans;
  for (const Block& block : blocks) {
    const auto start = reinterpret_cast<std::uintptr_t>(block.at);
    ASSERT_TRUE(spans.emplace(start, start + block.words * 8).second);
    for (std::size_t i = 0; i < block.words; ++i) ASSERT_EQ(block.at[i], start + i);
  }
  for (auto it = spans.begin(); std::next(it) != spans.end(); ++it) ASSERT_LE(it->second, std::next(it)->first);
  EXPECT_LE(pool.HeldBytes(), taken + (std::size_t{1} << 20) + (std::size_t{64} << 10));
}

}  // namespace
