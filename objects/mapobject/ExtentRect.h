// The extent rectangle an object's bounds give it, for those that keep a
// group's extent in step with its members without the rest of
// UpdateHandleState.
#pragma once

#include "objects/mapobject/CMapObject.h"

// The bounds, the frame when handles show, and 2 units around them.
CDoubleRect ExtentFromBounds(CMapObject& object);

// The page's root group covers its bounds exactly: the 2 units the extent
// adds around an object are taken off again, as the page's first layout
// does.
void FitPageRootExtent(CMapObject& root);
