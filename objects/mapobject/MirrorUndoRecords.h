// The undo codes of flips and of swapping a line's ends, and the record a
// flip keeps: the mirror line.
#pragma once

#include "core/CUndoAction.h"

constexpr int UndoFlipHorizontal = 38;
constexpr int UndoFlipVertical = 39;
constexpr int UndoSwapEnds = 123;

// Undo 38 and 39: the position of the mirror line in the owning group's
// frame, x for 38 and y for 39. Applying the action flips again about it.
struct CFlipUndoRecord : CUndoRecord {
  explicit CFlipUndoRecord(double line) : m_Line(line) {}
  double m_Line;
};
