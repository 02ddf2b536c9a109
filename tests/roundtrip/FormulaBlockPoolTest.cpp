// Compiled formulas in blocks from the formulas' pool make the same map as
// formulas in blocks of their own, through the map's own commands, their
// undos and redos, a save and an open; and closing the map gives back
// every block its formulas took from the pool.
#include <gtest/gtest.h>

#include <string>

#include "core/CFormulaBlockPool.h"
#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"

namespace {

TEST(FormulaBlockPool, PooledFormulasMakeTheMapThatOwnBlocksMakeAndAllGoBackOnClose) {
  round_trip::MapWindow window(treepaths::BranchesFolder().c_str());
  ASSERT_TRUE(window.Ready());
  window.m_PicturePath = treepaths::TestData() + "/gdi/dash-gradient.png";
  round_trip::Session session(window);
  session.Kinds() = round_trip::DefaultStepKinds();
  CFormulaBlockPool& pool = CFormulaBlockPool::Formulas();
  struct ServingAgain {
    CFormulaBlockPool& pool;
    ~ServingAgain() { pool.SetServing(true); }
  } servingAgain{pool};
  for (std::uint32_t seed : {5u, 13u, 27u, 42u}) {
    const round_trip::Steps steps = round_trip::Generate(session.Kinds(), seed, 24);
    std::string models[2];
    for (const bool serving : {true, false}) {
      pool.SetServing(serving);
      const std::size_t before = pool.LiveBlocks();
      round_trip::Session::Failure failure = session.Play(steps);
      ASSERT_FALSE(failure.Failed()) << "seed " << seed << ": " << failure.check << " " << failure.detail;
      models[serving ? 1 : 0] = round_trip::DumpModel(*session.Document());
      if (serving) EXPECT_GT(pool.LiveBlocks(), before) << "seed " << seed << ": no formula took a pooled block";
      session.Close();
      EXPECT_EQ(before, pool.LiveBlocks()) << "seed " << seed << (serving ? " served" : " not served");
      if (!serving) continue;
      // Undo to the start and redo to the end free formulas and compile
      // them again into the blocks given back; the map must come back.
      failure = session.Run(steps);
      EXPECT_FALSE(failure.Failed()) << "seed " << seed << ": " << failure.check << " " << failure.detail;
      EXPECT_EQ(before, pool.LiveBlocks()) << "seed " << seed << " after undo, redo and reopen";
    }
    EXPECT_EQ(models[0], models[1]) << "seed " << seed << ": " << round_trip::FirstDifference(models[0], models[1]);
  }
}

}  // namespace
