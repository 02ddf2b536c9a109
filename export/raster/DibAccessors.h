// Field accessors and construction of packed DIBs (40-byte header, colour
// table, bottom-up rows) as the PNG, TGA and TIFF files exchange them.
#pragma once

#include <cstddef>

#include "platform/base/GlobalMemory.h"
#include "platform/gdi/Dib.h"

// All answer 0 or null for a null DIB. dib is the locked block.
int DibWidth(const void* dib);
// Rows in either order: the absolute value of biHeight.
int DibHeight(const void* dib);
int DibBitCount(const void* dib);
// Bytes of pixels in a row, and the row padded to 32 bits.
std::size_t DibRowBytes(const void* dib);
std::size_t DibStride(const void* dib);
// biClrUsed when set, else 2^bits up to 8 bits, else 0.
int DibNumColors(const void* dib);
BYTE* DibBits(void* dib);
const BYTE* DibBits(const void* dib);
// Header, colour table and rows.
std::size_t DibSize(const void* dib);
// Row y counted from the bottom whatever the DIB's row order.
BYTE* DibRow(void* dib, int y);
const BYTE* DibRow(const void* dib, int y);
// The table below 16 bits, else null.
RGBQUAD* DibColorTable(void* dib);
const RGBQUAD* DibColorTable(const void* dib);
// Ignored for an index outside the table.
void SetDibColor(void* dib, int index, BYTE red, BYTE green, BYTE blue);

// A fixed, zeroed DIB with 2^bitCount table entries for 1 to 8 bits; null
// for a size outside the picture limits, a bit count other than 1, 4, 8,
// 16, 24 or 32, or when memory runs out.
HGLOBAL CreateDib(int width, int height, int bitCount);

// How the PNG writer stores a DIB: 0 grey with the bits inverted (a 1-bit
// DIB whose entry 0 is white and entry 1 black), 1 grey (the table is the
// grey ramp, or no table), 2 true colour (24 bits), 3 palette (any other
// table, so that the picture keeps its colours).
int DibColorKind(const void* dib);
// True when the table of a DIB of 8 bits or fewer holds the 2^bits grey
// levels i * 255 / (2^bits - 1) in order; inverted asks for the reverse.
bool IsDibGreyRamp(const void* dib, bool inverted);

// The block of a DIB handle that a writer can trust: a 40-byte header,
// BI_RGB, 1, 4, 8, 16, 24 or 32 bits, a size within the picture limits, a
// table of at most 2^bits entries (256 above 8 bits) and a block that holds
// all of it. Unlocks on destruction.
class CCheckedDib {
 public:
  explicit CCheckedDib(HGLOBAL dib);
  ~CCheckedDib();
  CCheckedDib(const CCheckedDib&) = delete;
  CCheckedDib& operator=(const CCheckedDib&) = delete;

  // Null when the handle is null or the DIB fails a check.
  const void* Get() const { return m_dib; }

 private:
  HGLOBAL m_handle = nullptr;
  const void* m_dib = nullptr;
};
