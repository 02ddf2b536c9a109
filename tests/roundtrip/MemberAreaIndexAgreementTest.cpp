// The area index that a repaint of part of the page asks in place of a
// walk of the members answers every member the walk would draw, on every
// page the map's own commands, their undos, a save and an open make.
#include <gtest/gtest.h>

#include "objects/group/CMemberAreaIndex.h"
#include "tests/support/WalkCheckedIndex.h"

namespace {

TEST(MemberAreaIndex, AnswersAsTheWalkAfterEditsUndosAndReopens) {
  walk_checked::ExpectAnswersAsTheWalk(walk_checked::CountersOf<CMemberAreaIndex>(), {5u, 12u, 27u, 33u},
                                       "the pages were repainted in part");
}

}  // namespace
