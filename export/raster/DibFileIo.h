// Runs a DIB reader or writer on a named file: reading opens it shared for
// reading, writing goes through a safe save that keeps the old file unless
// the new one is complete.
#pragma once

#include "platform/base/CFile.h"
#include "platform/base/GlobalMemory.h"

using DibStreamReader = HGLOBAL (*)(CFile* file);
using DibStreamWriter = bool (*)(HGLOBAL dib, CFile* file);

HGLOBAL ReadDibFromFile(const char* fileName, DibStreamReader reader);
bool WriteDibToFile(HGLOBAL dib, const char* fileName, DibStreamWriter writer);
// Reads the raster kinds the picture file dialogs name by number (8 TIFF,
// 9 PNG, 10 TGA) into a packed DIB; null for another kind or a file that
// cannot be read.
HGLOBAL ReadRasterFileOfKind(const char* fileName, int kind);
