// The drop-candidate index kept from one pointer move to the next finds
// the drop target the walk of every member finds, on every page the map's
// own commands, drags, their undos, a save and an open make: the edit
// stamp it is kept by moves on with each of them.
#include <gtest/gtest.h>

#include "tests/support/WalkCheckedIndex.h"
#include "view/interaction/DropCandidateIndex.h"

namespace {

TEST(DropCandidateIndex, FindsTheTargetAsTheWalkAfterEditsUndosAndReopens) {
  walk_checked::ExpectAnswersAsTheWalk(walk_checked::CountersOf<CDropCandidateIndex>(), {5u, 12u, 27u, 33u},
                                       "the move drags looked for their drop targets");
}

}  // namespace
