// The registry's index of the entries that list each connector answers as a
// walk of every entry, and each reader entry names the node the table holds
// for its cell, on the pages the map's own commands, their undos and a save
// and an open make; and an object's mark of its place in the batch's
// changed list answers as a scan of the list.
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

// Objects leave the list of a batch under way (deleted topics, pages sent
// away) and come back to it, across the pages a session adds.
TEST(ReferenceRegistryIndex, ChangedObjectMarksAnswerAsAScanOfTheListAfterEditsUndosAndReopens) {
  const walk_checked::Counters changedList{&CReferenceRegistry::SetCheckedAgainstWalk,
                                           &CReferenceRegistry::ResetCheckCounts,
                                           &CReferenceRegistry::MismatchedChangedListAnswers,
                                           &CReferenceRegistry::CheckedChangedListAnswers};
  walk_checked::ExpectAnswersAsTheWalk(changedList, {5u, 13u, 27u, 42u, 77u, 101u},
                                       "every edit lists the objects it changes");
}

}  // namespace
