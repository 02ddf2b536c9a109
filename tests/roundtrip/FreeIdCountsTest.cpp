// The count of each free id, which lets an undo take an id out of a long
// free list without walking it, finds the listing the walk would find on
// every page the map's own commands, their undos, a save and an open make.
#include <gtest/gtest.h>

#include "core/CMapPage.h"
#include "tests/support/WalkCheckedIndex.h"

namespace {

TEST(FreeIdCounts, AnswerAsTheWalkAfterEditsUndosAndReopens) {
  walk_checked::ExpectAnswersAsTheWalk(walk_checked::CountersOf<CMapPage>(), {5u, 13u, 27u, 42u},
                                       "undone deletions gave their ids back");
}

}  // namespace
