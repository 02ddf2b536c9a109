// What a drag may change of an object's end or origin formulas and glue,
// kept so that a cancelled drag can put it back.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Objects and cells are held as handles: restoring after one of them was
// deleted skips what is gone. The fields of the other dimensionality stay
// empty.
struct CConnectorSnapshot {
  // One cell: its formula text, its formula flags masked with 0x8F, and
  // its value, so that a cell that was plain can be made plain again.
  struct Cell {
    CString formula;
    int flags = 0;
    double value = 0.0;
  };

  int object = 0;
  int gluedBegin = 0;
  int gluedEnd = 0;
  int connectTypeBegin = 0;
  int connectTypeEnd = 0;
  Cell beginX;
  Cell beginY;
  Cell endX;
  Cell endY;
  Cell originX;
  Cell originY;
  // The link cells' values: handles of the cells the ends are glued to.
  int connectBegin = 0;
  int connectBeginY = 0;
  int connectEnd = 0;
  int connectEndY = 0;
};
