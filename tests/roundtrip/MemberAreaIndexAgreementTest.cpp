// The area index that a repaint of part of the page asks in place of a
// walk of the members answers every member the walk would draw, on every
// page the map's own commands, their undos, a save and an open make.
#include <gtest/gtest.h>

#include <cstdint>

#include "objects/group/CMemberAreaIndex.h"
#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"

namespace {

// While it lives every group answers through its index, checked.
struct MemberAreaIndexChecked {
  MemberAreaIndexChecked() {
    CMemberAreaIndex::ResetCheckCounts();
    CMemberAreaIndex::SetCheckedAgainstWalk(true);
  }
  ~MemberAreaIndexChecked() {
    CMemberAreaIndex::SetCheckedAgainstWalk(false);
    CMemberAreaIndex::ResetCheckCounts();
  }
};

TEST(MemberAreaIndex, AnswersAsTheWalkAfterEditsUndosAndReopens) {
  round_trip::MapWindow window(treepaths::BranchesFolder().c_str());
  ASSERT_TRUE(window.Ready());
  window.m_PicturePath = treepaths::TestData() + "/gdi/dash-gradient.png";
  round_trip::Session session(window);
  session.Kinds() = round_trip::DefaultStepKinds();
  MemberAreaIndexChecked checked;
  for (std::uint32_t seed : {5u, 12u, 27u, 33u}) {
    session.Run(round_trip::Generate(session.Kinds(), seed, 24));
    EXPECT_EQ(CMemberAreaIndex::MismatchedAnswers(), 0) << "seed " << seed;
  }
  // The pages were repainted in part, so the index was asked.
  EXPECT_GT(CMemberAreaIndex::CheckedAnswers(), 0);
}

}  // namespace
