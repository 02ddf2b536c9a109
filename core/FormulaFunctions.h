// Process-wide switches that the built-in formula functions read.
#pragma once

// The shape-action undo flag: the map view's shape-action command sets it
// for the time of one action, and _SETF records its changes as undo actions
// only while it is set.
void SetShapeActionUndo(bool on);
bool IsShapeActionUndo();
