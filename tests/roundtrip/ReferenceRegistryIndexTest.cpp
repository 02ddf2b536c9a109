// The registry's index of the entries that list each connector answers as a
// walk of every entry on the pages the map's own commands, their undos and
// a save and an open make.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/CReferenceRegistry.h"
#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"

namespace {

struct ListingCheckedAgainstWalk {
  ListingCheckedAgainstWalk() {
    CReferenceRegistry::ResetCheckCounts();
    CReferenceRegistry::SetCheckedAgainstWalk(true);
  }
  ~ListingCheckedAgainstWalk() {
    CReferenceRegistry::SetCheckedAgainstWalk(false);
    CReferenceRegistry::ResetCheckCounts();
  }
};

TEST(ReferenceRegistryIndex, ListsConnectorsAsAWalkAfterEditsUndosAndReopens) {
  round_trip::MapWindow window(treepaths::BranchesFolder().c_str());
  ASSERT_TRUE(window.Ready());
  window.m_PicturePath = treepaths::TestData() + "/gdi/dash-gradient.png";
  round_trip::Session session(window);
  session.Kinds() = round_trip::DefaultStepKinds();
  ListingCheckedAgainstWalk checked;
  for (std::uint32_t seed : {5u, 13u, 27u, 42u}) {
    session.Run(round_trip::Generate(session.Kinds(), seed, 24));
    EXPECT_EQ(CReferenceRegistry::MismatchedAnswers(), 0) << "seed " << seed;
  }
  // Topics were deleted and their lines with them, so the index was asked.
  EXPECT_GT(CReferenceRegistry::CheckedAnswers(), 0);
}

}  // namespace
