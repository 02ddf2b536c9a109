// The connection-point locator that binding a page asks in place of the
// page walk answers as the walk does on every page the map's own commands,
// their undos and a save and an open make.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "objects/mapobject/ConnectionPointLocator.h"
#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"

namespace {

struct CheckedAgainstWalk {
  CheckedAgainstWalk() {
    ConnectionPointLocator::ResetCheckCounts();
    ConnectionPointLocator::SetCheckedAgainstWalk(true);
  }
  ~CheckedAgainstWalk() {
    ConnectionPointLocator::SetCheckedAgainstWalk(false);
    ConnectionPointLocator::ResetCheckCounts();
  }
};

TEST(ConnectionPointLocator, AnswersAsThePageWalkAfterEditsUndosAndReopens) {
  round_trip::MapWindow window(treepaths::BranchesFolder().c_str());
  ASSERT_TRUE(window.Ready());
  window.m_PicturePath = treepaths::TestData() + "/gdi/dash-gradient.png";
  round_trip::Session session(window);
  session.Kinds() = round_trip::DefaultStepKinds();
  CheckedAgainstWalk checked;
  for (std::uint32_t seed : {3u, 8u, 21u, 30u}) {
    session.Run(round_trip::Generate(session.Kinds(), seed, 24));
    EXPECT_EQ(ConnectionPointLocator::MismatchedAnswers(), 0) << "seed " << seed;
  }
  // The pages read back held glued lines, so the locator was asked.
  EXPECT_GT(ConnectionPointLocator::CheckedAnswers(), 0);
}

}  // namespace
