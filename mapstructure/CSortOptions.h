// How Sort Branches orders topics. One copy serves the whole program; it
// is kept neither in the registry nor in a document.
#pragma once

#include "platform/base/WinTypes.h"

struct CSortOptions {
  // 1 name A to Z, 2 name Z to A, 3 priority, 4 number.
  BYTE method = 1;
  BYTE reserved = 0;
  // Non-zero: every level is sorted, not only the main branches.
  BYTE allLevels = 0;
};

// The program-wide record; the dialog edits a copy and the application's
// settings read this one.
CSortOptions& GetSortOptions();
