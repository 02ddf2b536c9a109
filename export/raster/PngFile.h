// PNG files to and from packed DIBs, through libpng.
#pragma once

#include "platform/base/CFile.h"
#include "platform/base/GlobalMemory.h"

// A new fixed DIB (bottom-up, 1, 8 or 24 bits) of the PNG at the file's
// position, or null when the data is not a PNG this reader takes, is
// damaged or is larger than the picture limits. Transparent pixels are
// composited over the file's background colour, else over white.
HGLOBAL ReadPngToDib(CFile* file);
// Writes a 1, 4, 8 or 24-bit DIB as PNG: grey when its table is the grey
// ramp, RGB for 24 bits, else with its palette. False for a DIB that is not
// valid or of another depth, or when a write fails.
bool WritePngFromDib(HGLOBAL dib, CFile* file);

// The same on named files; the writer replaces the file only when the new
// one is complete.
HGLOBAL ReadPngFile(const char* fileName);
bool WritePngFile(HGLOBAL dib, const char* fileName);
