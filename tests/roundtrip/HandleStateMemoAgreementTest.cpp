// A selection change that takes a topic's handle state as a selection
// change before it left it, with no edit since, finds what working it out
// again would give, on every page the map's own commands, drags, their
// undos, a save and an open make: the edit stamp the memo is kept by
// moves on with each of them.
#include <gtest/gtest.h>

#include "tests/support/WalkCheckedIndex.h"
#include "view/mapview/HandleStateMemo.h"

namespace {

TEST(HandleStateMemo, HoldsOnlyWhatWorkingItOutAgainGivesAfterEditsUndosAndReopens) {
  walk_checked::ExpectAnswersAsTheWalk(walk_checked::CountersOf<CHandleStateMemo>(), {5u, 12u, 27u, 33u},
                                       "selection changes found topics their selection changes had repainted");
}

}  // namespace
