#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "core/CCell.h"
#include "core/CFormulaBlockPool.h"
#include "core/CFormulaToken.h"
#include "tests/core/LiveBlockSpans.h"

namespace {

struct HandedBlock {
  unsigned char* at;
  std::size_t bytes;
  unsigned char fill;
};

void ExpectStillFilled(const HandedBlock& block) {
  for (std::size_t i = 0; i < block.bytes; ++i) ASSERT_EQ(block.at[i], block.fill) << "byte " << i;
}

// Blocks of every size the pool serves, taken and given back in random
// order, in waves that let whole slabs empty: no two live blocks overlap,
// each keeps its grain's alignment and what was written into it, a block
// given back is taken again before anything new is cut, and a slab goes
// back to the system once its blocks have.
TEST(CFormulaBlockPool, LiveBlocksNeverOverlapAndEmptySlabsGoBack) {
  CFormulaBlockPool pool;
  std::mt19937 random(48);
  std::vector<HandedBlock> live;
  LiveBlockSpans spans;
  std::size_t mostSlabs = 0;
  for (int wave = 0; wave < 6; ++wave) {
    // Filling up to a limit that changes from wave to wave, then draining
    // most of it.
    const std::size_t limit = 500 + random() % 6000;
    for (int step = 0; step < 30000; ++step) {
      const bool take = live.empty() || (live.size() < limit && random() % 3 != 0);
      if (take) {
        const std::size_t bytes = 1 + random() % CFormulaBlockPool::kLargestPooled;
        auto* block = static_cast<unsigned char*>(pool.Allocate(bytes));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % CFormulaBlockPool::kGrain, 0u) << bytes;
        ASSERT_NO_FATAL_FAILURE(spans.Add(block, bytes));
        const auto fill = static_cast<unsigned char>(random());
        std::memset(block, fill, bytes);
        live.push_back({block, bytes, fill});
      } else {
        const std::size_t index = random() % live.size();
        const HandedBlock block = live[index];
        ExpectStillFilled(block);
        spans.Remove(block.at);
        pool.Free(block.at, block.bytes);
        live[index] = live.back();
        live.pop_back();
      }
      ASSERT_EQ(pool.LiveBlocks(), live.size());
    }
    mostSlabs = std::max(mostSlabs, pool.SlabCount());
    while (live.size() > limit / 10) {
      const HandedBlock block = live.back();
      ExpectStillFilled(block);
      spans.Remove(block.at);
      pool.Free(block.at, block.bytes);
      live.pop_back();
    }
  }
  for (const HandedBlock& block : live) ExpectStillFilled(block);
  ASSERT_GT(mostSlabs, 2u) << "the waves never needed more than a slab or two";

  // Once every block is back, only the slab blocks are cut from is kept.
  for (const HandedBlock& block : live) pool.Free(block.at, block.bytes);
  live.clear();
  EXPECT_EQ(pool.LiveBlocks(), 0u);
  EXPECT_LE(pool.SlabCount(), 1u);
  EXPECT_LE(pool.HeldBytes(), std::size_t{1} << 20);

  // Blocks given back serve their sizes again before a slab is cut further.
  for (int i = 0; i < 4000; ++i) {
    const std::size_t bytes = 1 + random() % CFormulaBlockPool::kLargestPooled;
    live.push_back({static_cast<unsigned char*>(pool.Allocate(bytes)), bytes, 0});
  }
  std::multiset<unsigned char*> given;
  for (std::size_t i = 0; i < live.size(); i += 2) {
    pool.Free(live[i].at, live[i].bytes);
    given.insert(live[i].at);
  }
  const std::size_t heldBefore = pool.HeldBytes();
  for (std::size_t i = 0; i < live.size(); i += 2) {
    const auto found = given.find(static_cast<unsigned char*>(pool.Allocate(live[i].bytes)));
    ASSERT_NE(found, given.end());
    given.erase(found);
  }
  EXPECT_EQ(heldBefore, pool.HeldBytes());
  // The rest go with the pool (the leak checker sees any it misses).
}

// Formulas built, packed and freed, some while the pool serves and some
// while it does not: each block goes back where it came from, so the pool
// counts exactly the formulas it holds, whichever is freed first.
TEST(CFormulaBlockPool, PackedFormulasGoBackWhereTheyCameFrom) {
  CFormulaBlockPool& pool = CFormulaBlockPool::Formulas();
  const std::size_t before = pool.LiveBlocks();
  CDoubleCell cell(2.0);
  std::mt19937 random(7);
  std::vector<CFormulaTokenArray*> formulas;
  std::size_t pooled = 0;
  for (int i = 0; i < 400; ++i) {
    const bool serving = random() % 2 == 0;
    pool.SetServing(serving);
    // From a few tokens to past the largest pooled block.
    const int count = 1 + static_cast<int>(random() % 40);
    std::vector<CFormulaToken> tokens;
    for (int t = 0; t < count; ++t)
      tokens.push_back(t % 2 == 0 ? CFormulaToken::MakeCellNumber(&cell) : CFormulaToken::MakeText("x"));
    CFormulaTokenArray* packed = CFormulaTokenArray::PackedFrom(tokens.data(), count);
    ASSERT_TRUE(packed->IsPacked());
    if (serving && pool.Serves(CFormulaTokenArray::kPackedHeaderBytes + count * sizeof(CFormulaToken))) ++pooled;
    formulas.push_back(packed);
  }
  pool.SetServing(true);
  EXPECT_GT(pooled, 0u);
  EXPECT_LT(pooled, formulas.size());
  EXPECT_EQ(before + pooled, pool.LiveBlocks());
  std::shuffle(formulas.begin(), formulas.end(), random);
  for (CFormulaTokenArray* formula : formulas) {
    EXPECT_EQ(&cell, formula->GetAt(0)->m_cell);
    if (formula->GetSize() > 1) EXPECT_STREQ("x", formula->GetAt(1)->GetText());
    FreeFormulaTokenArray(formula);
  }
  EXPECT_EQ(before, pool.LiveBlocks());
}

}  // namespace
