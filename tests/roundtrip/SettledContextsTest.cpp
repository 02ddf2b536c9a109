// A group whose objects all draw through its page context skips handing
// that context down again: on every page the map's own commands, their
// undos, a save and an open make, each skipped group holds no object that
// draws through another context.
#include <gtest/gtest.h>

#include "objects/group/CGroupObject.h"
#include "tests/support/WalkCheckedIndex.h"

namespace {

TEST(SettledContexts, HoldNoObjectOfAnotherContextAfterEditsUndosAndReopens) {
  walk_checked::ExpectAnswersAsTheWalk(walk_checked::CountersOf<SettledContextCheck>(), {5u, 13u, 27u, 42u},
                                       "the views handed their context down");
}

}  // namespace
