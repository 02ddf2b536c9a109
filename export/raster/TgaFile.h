// TGA (Truevision) files to and from packed DIBs.
#pragma once

#include "platform/base/CFile.h"
#include "platform/base/GlobalMemory.h"

// A new fixed DIB of the TGA at the file's position: colour-mapped (types
// 1 and 9) and grey (3 and 11) pictures of 8 bits become 8-bit DIBs, true
// colour (2 and 10) of 16, 24 or 32 bits 24-bit DIBs. Null for other
// types or depths, a short header or a size outside the picture limits.
// Pixels missing at the end of a short file stay black.
HGLOBAL ReadTgaToDib(CFile* file);
// Writes a 24-bit DIB as an uncompressed true-colour TGA, rows from the
// bottom up; false for any other DIB or when a write fails.
bool WriteTgaFromDib(HGLOBAL dib, CFile* file);

HGLOBAL ReadTgaFile(const char* fileName);
bool WriteTgaFile(HGLOBAL dib, const char* fileName);
