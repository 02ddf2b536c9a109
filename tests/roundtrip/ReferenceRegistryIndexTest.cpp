// The registry's index of the entries that list each connector answers as a
// walk of every entry, and each reader entry names the node the table holds
// for its cell, on the pages the map's own commands, their undos and a save
// and an open make.
#include <gtest/gtest.h>

#include "core/CReferenceRegistry.h"
#include "tests/support/WalkCheckedIndex.h"

namespace {

TEST(ReferenceRegistryIndex, ListsConnectorsAsAWalkAfterEditsUndosAndReopens) {
  walk_checked::ExpectAnswersAsTheWalk(walk_checked::CountersOf<CReferenceRegistry>(), {5u, 13u, 27u, 42u},
                                       "topics were deleted and their lines with them");
}

TEST(ReferenceRegistryIndex, ReaderEntriesNameTheirCellsNodesAfterEditsUndosAndReopens) {
  const walk_checked::Counters readerNodes{&CReferenceRegistry::SetCheckedAgainstWalk,
                                           &CReferenceRegistry::ResetCheckCounts,
                                           &CReferenceRegistry::MismatchedReaderNodeAnswers,
                                           &CReferenceRegistry::CheckedReaderNodeAnswers};
  walk_checked::ExpectAnswersAsTheWalk(readerNodes, {5u, 13u, 27u, 42u}, "every edit starts a batch");
}

}  // namespace
