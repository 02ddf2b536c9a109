// Lines that lose one of their targets when an object leaves the page
// (deleted, or removed with its topic): the end they keep glued to a whole
// target is turned toward the end left loose.
#pragma once

#include "objects/mapobject/CMapObject.h"

class CPageContext;
class CUndoList;

namespace lines_left_by_removal {

// Appends the lines glued to the object or to one of its members: they are
// gathered before the object lets them go.
void CollectLinesGluedInto(CPageContext* context, CMapObject* object, CMapObjectArray& lines);

// A line that kept its other end glued to a whole target had that end on
// the side facing the object that went: it now faces the loose end, as an
// open of the map puts it. A relationship no longer glued at both ends
// has its curve's size-following cells take what their formulas give, as
// an open does. What it changes is recorded in the list when it records,
// so that an undo puts it back and a redo does it again.
void FitEndsLeftByRemoval(CMapObject* line, CUndoList* list);

}  // namespace lines_left_by_removal
