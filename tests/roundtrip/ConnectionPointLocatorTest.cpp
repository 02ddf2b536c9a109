// The connection-point locator that binding a page asks in place of the
// page walk answers as the walk does on every page the map's own commands,
// their undos and a save and an open make.
#include <gtest/gtest.h>

#include "objects/mapobject/ConnectionPointLocator.h"
#include "tests/support/WalkCheckedIndex.h"

namespace {

TEST(ConnectionPointLocator, AnswersAsThePageWalkAfterEditsUndosAndReopens) {
  walk_checked::ExpectAnswersAsTheWalk(walk_checked::CountersOf<ConnectionPointLocator>(), {3u, 8u, 21u, 30u},
                                       "the pages read back held glued lines");
}

}  // namespace
