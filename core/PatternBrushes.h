// The 37 built-in 8x8 fill patterns (codes 2 to 38): brushes and device-
// independent sections made from them, and the matching of a foreign 8x8
// pattern to the nearest one.
#pragma once

#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiTypes.h"

class CBrush;

constexpr int FirstPatternCode = 2;
constexpr int LastPatternCode = 38;
constexpr int PatternCount = LastPatternCode - FirstPatternCode + 1;

// Rows of pattern code (2..38), top row first, 16 bits each: the low byte
// holds the pixels, leftmost in the highest bit; a set bit is background.
// Null for other codes.
const WORD* GetFillPatternRows(int code);

// Code 0 the null brush, 1 a solid brush of the colour, 2..38 a pattern brush
// coloured by the device's text (pattern) and background colours. False, and
// no brush, for any other code.
bool CreatePatternBrush(CBrush& brush, int code, COLORREF color);

// A top-down 32-bit section of 8*scale square pixels repeating table entry
// index (0 for code 2), each pattern pixel a scale-by-scale square:
// background where the pattern bit is set, foreground where it is clear.
// Null when the index or scale is out of range or the section cannot be made.
HBITMAP CreatePatternDib(HDC dc, int scale, int index, COLORREF foreground, COLORREF background, BITMAPINFO& info,
                         DWORD*& bits);

// The fill code that best represents a pattern whose set bits are
// foreground: 1 when all are set, -1 when none is, else the code of the
// table pattern with the fewest differing pixels (the first of equals).
int MatchHatchPattern(const BYTE pattern[8]);
