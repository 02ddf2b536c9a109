// Pixel arithmetic shared by the raster backend and the blits: colour
// forms, binary and ternary raster operations, path flattening.
#pragma once

#include <cmath>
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

// static_cast<int>(std::floor(v)) and the same of std::ceil. Within int's
// range a truncation stepped the way it fell short gives them without the
// maths library, whose floor and ceil are calls on processors without
// SSE4.1; every line and every row of a wide line goes through these.
// Other values (NaN, the far out) take the library's way.
inline int FloorToInt(double v) {
  if (!(v > -2.0e9 && v < 2.0e9)) return static_cast<int>(std::floor(v));
  const int t = static_cast<int>(v);
  return t > v ? t - 1 : t;
}
inline int CeilToInt(double v) {
  if (!(v > -2.0e9 && v < 2.0e9)) return static_cast<int>(std::ceil(v));
  const int t = static_cast<int>(v);
  return t < v ? t + 1 : t;
}

// Paint p over d by a coverage of a / 255 (0..255), channel by channel:
// each channel is (p * a + d * (255 - a) + 127) / 255, rounded down. The
// three channels go side by side in 16-bit lanes of one 64-bit word, none
// of which can carry into the next (a lane stays below 65280, where
// (t + 1 + (t >> 8)) >> 8 is t / 255 exactly).
// Inlined everywhere: text blends it for every partly covered pixel.
[[gnu::always_inline]] inline std::uint32_t BlendPixel(std::uint32_t p, std::uint32_t d, unsigned a) {
  auto spread = [](std::uint32_t c) {
    return static_cast<std::uint64_t>(c & 0xFF) | (static_cast<std::uint64_t>((c >> 8) & 0xFF) << 16) |
           (static_cast<std::uint64_t>((c >> 16) & 0xFF) << 32);
  };
  constexpr std::uint64_t kLow = 0x0000'00FF'00FF'00FFULL;
  constexpr std::uint64_t kOnes = 0x0000'0001'0001'0001ULL;
  const std::uint64_t t = spread(p) * a + spread(d) * (255 - a) + 127 * kOnes;
  const std::uint64_t q = ((t + kOnes + ((t >> 8) & kLow)) >> 8) & kLow;
  return static_cast<std::uint32_t>((q & 0xFF) | ((q >> 8) & 0xFF00) | ((q >> 16) & 0xFF0000));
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
