// The native glyph outline reader of the EPS Type 3 fonts.
#include "export/vector/GlyphOutline.h"

#include <cstdint>
#include <cstring>

namespace {

// The buffer holds the layer's own structures in the machine's order.
uint32_t GlyphRead32(const unsigned char* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return v;
}

uint16_t GlyphRead16(const unsigned char* p) {
  uint16_t v = 0;
  std::memcpy(&v, p, 2);
  return v;
}

// Each coordinate takes four bytes, the fraction word first and the signed integer word after it,
// with x at offset 0 and y at 4. The caller must have checked that eight bytes are there.
ExportGlyphPoint GlyphReadPoint(const unsigned char* p, int kind) {
  int16_t xi = 0;
  int16_t yi = 0;
  std::memcpy(&xi, p + 2, 2);
  std::memcpy(&yi, p + 6, 2);
  ExportGlyphPoint point;
  point.kind = kind;
  point.x = GlyphFixedValue(GlyphRead16(p), xi);
  point.y = GlyphFixedValue(GlyphRead16(p + 4), yi);
  return point;
}

constexpr std::size_t kPolygonHeaderSize = 16;
constexpr std::size_t kCurveHeaderSize = 4;
constexpr std::size_t kFixedPointSize = 8;
constexpr int kSplineRecord = 2;

}  // namespace

// The fraction always adds upwards, also below zero: integer -2 with fraction 65535 gives -1.
double GlyphFixedValue(unsigned short fraction, short integer) { return integer + fraction / 65535.0; }

bool AppendGlyphOutline(const unsigned char* buffer, std::size_t size, ExportGlyph& glyph) {
  bool whole = true;
  std::size_t polygon = 0;
  while (buffer != nullptr && polygon < size) {
    if (size - polygon < kPolygonHeaderSize) {
      whole = false;
      break;
    }
    const std::size_t recordSize = GlyphRead32(buffer + polygon);
    // The size counts the header too, so the lower bound also keeps a zero size from looping
    // forever.
    if (recordSize < kPolygonHeaderSize || recordSize > size - polygon) {
      whole = false;
      break;
    }
    const std::size_t end = polygon + recordSize;
    glyph.contourStarts.push_back(static_cast<int>(glyph.points.size()));
    glyph.points.push_back(GlyphReadPoint(buffer + polygon + 8, ExportGlyphPoint::kContourStart));
    std::size_t curve = polygon + kPolygonHeaderSize;
    while (curve < end) {
      if (end - curve < kCurveHeaderSize) {
        whole = false;
        break;
      }
      const int kind = GlyphRead16(buffer + curve);
      const std::size_t n = GlyphRead16(buffer + curve + 2);
      // Dividing the room left avoids trusting the count: 20 bytes from the curve's start leave 16
      // after its header, so at most 2 points.
      if (n > (end - curve - kCurveHeaderSize) / kFixedPointSize) {
        whole = false;
        break;
      }
      const unsigned char* points = buffer + curve + kCurveHeaderSize;
      for (std::size_t j = 0; j < n; ++j) {
        const ExportGlyphPoint p = GlyphReadPoint(points + kFixedPointSize * j, ExportGlyphPoint::kOnCurve);
        if (kind != kSplineRecord) {
          glyph.points.push_back(p);
          continue;
        }
        // Neighbouring control points imply an on-curve point halfway between them. Points A, B, C
        // come out as control A, middle of A and B, control B, on-curve C.
        if (j > 0 && j + 1 < n) {
          const ExportGlyphPoint previous = GlyphReadPoint(points + kFixedPointSize * (j - 1), 0);
          ExportGlyphPoint middle;
          middle.kind = ExportGlyphPoint::kOnCurve;
          middle.x = (previous.x + p.x) / 2;
          middle.y = (previous.y + p.y) / 2;
          glyph.points.push_back(middle);
        }
        ExportGlyphPoint q = p;
        q.kind = j + 1 < n ? ExportGlyphPoint::kQuadraticControl : ExportGlyphPoint::kOnCurve;
        glyph.points.push_back(q);
      }
      curve += kCurveHeaderSize + kFixedPointSize * n;
    }
    // The next polygon is found from the record size, so a bad curve costs only the rest of its
    // own contour.
    polygon = end;
  }
  // The closing entry lets contour i end where entry i + 1 begins; it is added even for a null
  // buffer or after damage.
  glyph.contourStarts.push_back(static_cast<int>(glyph.points.size()));
  return whole;
}
