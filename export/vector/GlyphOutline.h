// Turns a glyph's native outline buffer (polygon headers and quadratic
// curve records, as the font layer's outline call gives them) into the
// points and contour starts of an EPS Type 3 glyph. The buffer is checked
// record by record: a record that does not fit ends the outline there.
#pragma once

#include <cstddef>

#include "export/vector/CExportDevice.h"

// A 16.16 value as the export reads it: integer part plus fraction / 65535.
double GlyphFixedValue(unsigned short fraction, short integer);

// Appends the buffer's contours to glyph (points and contour starts) and
// closes the contour-start list with the point count. Answers false when
// a record was cut short or malformed; what came before it is kept.
bool AppendGlyphOutline(const unsigned char* buffer, std::size_t size, ExportGlyph& glyph);
