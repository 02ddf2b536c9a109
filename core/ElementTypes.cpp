/*
 * Translates between element type numbers and branch master names through one table, so both
 * directions follow the same data. A type is a bounds-checked index into it, while a name is found
 * by scanning in type order. An unknown input gives null one way and -1 the other.
 */
#include "core/ElementTypes.h"

#include <cstring>

namespace element_type {

namespace {
// Indexed by element type; 0, 1, 19 and 20 have no master.
const char* const kMasters[BranchMasterCount] = {
    nullptr,
    nullptr,
    "SubBranchCurved",
    "MainBranchCurved",
    "TextBox",
    "SubBranchAngled",
    "SubBranchRectangular",
    "MainBranchCurvedNarrow",
    "MainBranchCurvedWide",
    "MainBranchStraight",
    "MainBranchStraightNarrow",
    "MainBranchStraightWide",
    "MainBranchArrow",
    "MainBranchCloudy",
    "MainBranchRectangular",
    "MainBranchRound",
    "MainBranchStar",
    "SubBranchArrow",
    "AutoNumber",
    nullptr,
    nullptr,
    "Relationship",
};
}  // namespace

const char* BranchMasterName(int type) { return type >= 0 && type < BranchMasterCount ? kMasters[type] : nullptr; }

int BranchMasterType(const char* name) {
  if (name == nullptr) return -1;
  // The null slots have to be skipped, since strcmp needs two real strings.
  for (int type = 0; type < BranchMasterCount; ++type)
    if (kMasters[type] != nullptr && std::strcmp(kMasters[type], name) == 0) return type;
  return -1;
}

}  // namespace element_type
