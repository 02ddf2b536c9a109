// Where the note and link icons beside a topic's text stand, and their
// shared hit test.
#pragma once

#include "core/CDoublePoint.h"

class CMapObject;
class IFormulaTextBlock;

// The right end of a topic's text top edge (through its text block), or
// the top right corner of any other object, on the page.
CDoublePoint TextLineAnchor(const CMapObject& object, IFormulaTextBlock* block);

// The drawing scale of the object's page; 1 without one.
double DrawingScaleOf(const CMapObject& object);

// The 10-pixel icon whose top left stands near anchor: against the page
// context's hit rectangle when one is set, else against the point (moved
// to the icon's centre with snap). The object on a hit, else null.
CMapObject* HitTestIconAt(CMapObject* object, const CDoublePoint& anchor, CDoublePoint& point, bool snap);
