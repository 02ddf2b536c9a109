// Where a page point must lie for an object to answer the nearest point of
// its frame outline: its cached bounds widened by the snap distance.
#pragma once

#include "core/CDoubleRect.h"

class CMapObject;

// The area CMapObject::IsInSnapBounds tests, borders included; left above
// right (or top above bottom) holds no point.
CDoubleRect SnapBoundsArea(const CMapObject& object);
