// The document palette: its 256 default colours and the nearest-colour
// lookup through which outside colours become palette indexes.
#pragma once

#include "platform/gdi/GdiTypes.h"

constexpr int PaletteSize = 256;

// Fills table with the default palette.
void LoadDefaultPalette(COLORREF (&table)[PaletteSize]);
// The entry with the smallest squared RGB distance, the first of equals; an
// exact match returns at once. -1 for an empty table.
int NearestColorIndex(COLORREF colour, const COLORREF* table, int count);
