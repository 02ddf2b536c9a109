// Pixel arithmetic shared by the raster backend and the blits: colour
// forms, binary and ternary raster operations, path flattening.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/GdiBackend.h"

namespace gdi {

// COLORREF (0x00BBGGRR) to and from surface pixels (0x00RRGGBB).
constexpr std::uint32_t ToPixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ToColorRef(std::uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

// The 16 binary raster operations over pen (or brush) and destination.
inline std::uint32_t Rop2(int rop2, std::uint32_t p, std::uint32_t d) {
  const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
  std::uint32_t r = 0;
  if (table & 1) r |= ~p & ~d;
  if (table & 2) r |= ~p & d;
  if (table & 4) r |= p & ~d;
  if (table & 8) r |= p & d;
  return r & 0xFFFFFF;
}

// Any ternary raster operation: bits 16..23 of the code are the result for
// each combination of pattern, source and destination bits.
inline std::uint32_t Rop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  const unsigned table = (rop >> 16) & 0xFF;
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(table & (1u << i))) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}
constexpr bool RopUsesSource(DWORD rop) {
  const unsigned t = (rop >> 16) & 0xFF;
  return ((t >> 2) & 0x33) != (t & 0x33);
}
constexpr bool RopUsesPattern(DWORD rop) {
  const unsigned t = (rop >> 16) & 0xFF;
  return ((t >> 4) & 0x0F) != (t & 0x0F);
}

// The colour a paint gives pixel (x, y), or false where a transparent
// hatch leaves it alone.
bool PaintPixel(const GdiPaint& paint, int x, int y, std::uint32_t* pixel);

// Polylines of a path with its curves flattened; closed figures repeat
// their first point at the end.
struct FlatFigure {
  std::vector<GdiPathData::Point> points;
  bool closed = false;
};
std::vector<FlatFigure> Flatten(const GdiPathData& path);
GdiPathData FlattenToPath(const GdiPathData& path);

}  // namespace gdi
