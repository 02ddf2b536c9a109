// The row of symbols on a topic, as the map view and the outline both
// change it: closing the gap a removed symbol leaves, and the tip text a
// new symbol gets.
#pragma once

#include "platform/base/CString.h"

class CMapObject;
class CPageContext;

// Moves the symbols of holder right of x left by closed and narrows the
// holder by closed (unless its width is guarded), each change undoable,
// in one batch edit of context.
void CloseSymbolRow(CPageContext* context, CMapObject* holder, double x, double closed);
// Narrows holder by closed (unless its width is guarded), undoably, leaving
// the width in the group-relative form an open of the saved map gives it.
void NarrowSymbolHolder(CPageContext* context, CMapObject* holder, double closed);
// The tip of a new symbol of that number: the user's quick-symbol text, or
// empty below the Codes range (the marker, 22, has none).
CString QuickSymbolTextOf(int number);
