// The root bounds a map view keeps while it sets itself up around a page
// are those a fresh walk of the page finds, on every page the map's own
// commands, their undos, a save and an open make.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"
#include "view/mapview/CPlexarView.h"

namespace {

struct RootBoundsChecked {
  RootBoundsChecked() {
    CPlexarView::ResetRootBoundsCheckCounts();
    CPlexarView::SetRootBoundsCheckedAgainstWalk(true);
  }
  ~RootBoundsChecked() {
    CPlexarView::SetRootBoundsCheckedAgainstWalk(false);
    CPlexarView::ResetRootBoundsCheckCounts();
  }
};

TEST(RootBoundsHold, KeptBoundsAgreeWithAWalkAfterEditsUndosAndReopens) {
  round_trip::MapWindow window(treepaths::BranchesFolder().c_str());
  ASSERT_TRUE(window.Ready());
  window.m_PicturePath = treepaths::TestData() + "/gdi/dash-gradient.png";
  round_trip::Session session(window);
  session.Kinds() = round_trip::DefaultStepKinds();
  RootBoundsChecked checked;
  for (std::uint32_t seed : {5u, 13u, 27u, 42u}) {
    session.Run(round_trip::Generate(session.Kinds(), seed, 24));
    EXPECT_EQ(CPlexarView::RootBoundsMismatchedAnswers(), 0) << "seed " << seed;
  }
  // The maps were reopened, so kept bounds were asked for.
  EXPECT_GT(CPlexarView::RootBoundsCheckedAnswers(), 0);
}

}  // namespace
