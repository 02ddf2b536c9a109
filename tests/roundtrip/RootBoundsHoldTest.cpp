// The root bounds a map view keeps while it sets itself up around a page
// are those a fresh walk of the page finds, on every page the map's own
// commands, their undos, a save and an open make.
#include <gtest/gtest.h>

#include "tests/support/WalkCheckedIndex.h"
#include "view/mapview/CPlexarView.h"

namespace {

TEST(RootBoundsHold, KeptBoundsAgreeWithAWalkAfterEditsUndosAndReopens) {
  const walk_checked::Counters rootBounds = {
      &CPlexarView::SetRootBoundsCheckedAgainstWalk, &CPlexarView::ResetRootBoundsCheckCounts,
      &CPlexarView::RootBoundsMismatchedAnswers, &CPlexarView::RootBoundsCheckedAnswers};
  walk_checked::ExpectAnswersAsTheWalk(rootBounds, {5u, 13u, 27u, 42u},
                                       "the maps were reopened, so kept bounds were asked for");
}

}  // namespace
