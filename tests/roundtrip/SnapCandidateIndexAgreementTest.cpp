// The snap candidate index kept from one snap to the next answers every
// snap as the walk of every member does, on every page the map's own
// commands, drags, their undos, a save and an open make: the edit stamp
// it is kept by moves on with each of them.
#include <gtest/gtest.h>

#include "tests/support/WalkCheckedIndex.h"
#include "view/snapping/SnapCandidateIndex.h"

namespace {

TEST(SnapCandidateIndex, AnswersAsTheWalkAfterEditsUndosAndReopens) {
  walk_checked::ExpectAnswersAsTheWalk(walk_checked::CountersOf<CSnapCandidateIndex>(), {5u, 12u, 27u, 33u},
                                       "the drags snapped their points");
}

}  // namespace
