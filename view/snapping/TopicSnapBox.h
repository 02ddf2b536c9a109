// Where a topic offers its frame points and outline to a snap: on its box,
// where its handles are drawn. A topic group's own frame is the box its
// master was made in, anchored where its branch leaves the parent; all the
// siblings share that spot and no part of the topic stands there.
#pragma once

#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"

class CMapObject;

namespace topic_snap {

// The box of a topic whose parts are all there, as its handles take it,
// left to right and top to bottom; false for every other object, whose
// frame is its own.
bool BoxOf(CMapObject& object, CDoubleRect& box);
// Frame point index of box, in the order a frame's points go: 0 left top,
// counter-clockwise to 7 top middle.
CDoublePoint Handle(const CDoubleRect& box, int index);
// The centre as the frame points give it: x of point 3, y of point 1.
CDoublePoint Centre(const CDoubleRect& box);
// The point of box's outline nearest page; it always lies within box.
CDoublePoint NearestOutlinePoint(const CDoubleRect& box, const CDoublePoint& page);

}  // namespace topic_snap
