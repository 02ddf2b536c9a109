// Small tests the mouse handlers share: the click distance in device
// pixels and whether a document still refuses input while it loads.
#pragma once

#include <cstdint>

#include "platform/ui/UiTypes.h"

class CPlexarDoc;

// The squared distance of two device points, in 64 bits.
std::int64_t SquaredPixelDistance(POINT a, POINT b);
// Closer than 3 pixels: a press and release this close are a click, and
// moves this close to the press are not a drag yet.
bool IsWithinClickDistance(POINT a, POINT b);
// While a document recalculates its pages after loading, mouse input is
// dropped.
bool IsDocumentLoading(CPlexarDoc* document);
