// Regions as exact integer pixel sets: y-sorted bands of x-sorted rectangles.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/base/WinTypes.h"

// CombineRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Region kinds returned by the region functions.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Polygon fill modes (also the DC's polygon fill mode).
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

constexpr DWORD RDH_RECTANGLES = 1;

// The on-disk and clipboard layout of a region: this header, then nCount
// RECTs. Every field is 32 bits, so the struct has no padding.
struct RGNDATAHEADER {
  DWORD dwSize;    // 32
  DWORD iType;     // RDH_RECTANGLES
  DWORD nCount;    // rectangles that follow
  DWORD nRgnSize;  // bytes of rectangles
  RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);

struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};

// A region holds its rectangles in canonical form: bands sorted by top,
// rectangles within a band sorted by left, touching rectangles in a band
// merged and vertically adjacent bands with equal spans coalesced. Two equal
// pixel sets therefore always have equal rectangle lists. Right and bottom
// edges are exclusive.
//
// Shapes with curved or sloped edges are rasterised by pixel centres: pixel
// (x, y) belongs to the shape when the point (x + 0.5, y + 0.5) is inside.
// For polygons a centre lying exactly on a left edge is inside and on a right
// edge outside (centres never lie on a vertex row, since vertices are
// integers). For ellipses a centre on the boundary is inside. Both rules are
// symmetric, so a shape mirrored about its centre gives the mirrored region.
class CRegionData {
 public:
  // Coordinates of polygons, ellipses and round rectangles are clamped to
  // this range, and shapes whose rasterisation would take more rows or
  // rectangles than the limits below are refused rather than built.
  static constexpr LONG kCoordinateLimit = 1 << 27;
  static constexpr std::size_t kMaxRasterRows = std::size_t{1} << 22;
  static constexpr std::size_t kMaxRects = std::size_t{1} << 22;

  CRegionData() = default;  // the empty region

  // The rectangle with its corners put in order (CreateRectRgn).
  static CRegionData FromRect(int left, int top, int right, int bottom);
  static CRegionData FromRect(const RECT& rect) { return FromRect(rect.left, rect.top, rect.right, rect.bottom); }
  // The union of any rectangles in any order; empty ones are skipped.
  static std::optional<CRegionData> FromRects(const RECT* rects, std::size_t count);
  // The ellipse inscribed in the rectangle (CreateEllipticRgn).
  static std::optional<CRegionData> FromEllipse(int left, int top, int right, int bottom);
  // The rectangle with corners rounded by an ellipse of the given width and
  // height, each limited to the rectangle's (CreateRoundRectRgn).
  static std::optional<CRegionData> FromRoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                                                  int ellipseHeight);
  // One closed polygon (CreatePolygonRgn); fillMode is ALTERNATE or WINDING.
  static std::optional<CRegionData> FromPolygon(const POINT* points, int count, int fillMode);
  // Several closed polygons filled together (CreatePolyPolygonRgn).
  static std::optional<CRegionData> FromPolyPolygon(const POINT* points, const INT* counts, int polygonCount,
                                                    int fillMode);
  // A region from RGNDATA bytes that may come from outside: every count and
  // size is checked against dataBytes (ExtCreateRegion without a transform).
  static std::optional<CRegionData> ExtCreateRegion(const void* data, std::size_t dataBytes);

  // Sets this region to a combined with b (either may be this region) and
  // returns the new kind, or ERROR (region unchanged) for an unknown mode or
  // a result past the rectangle limit.
  int Combine(const CRegionData& a, const CRegionData& b, int mode);
  // Moves the region; ERROR (region unchanged) when a coordinate would leave
  // the 32-bit range.
  int Offset(int dx, int dy);

  bool PtInRegion(int x, int y) const;
  // True when any pixel of the rectangle (corners put in order) is in the region.
  bool RectInRegion(const RECT& rect) const;
  // The bounding box (all zeros when empty); returns the kind.
  int GetRgnBox(RECT* box) const;
  bool Equal(const CRegionData& other) const;
  bool operator==(const CRegionData& other) const { return Equal(other); }
  bool IsEmpty() const { return m_rects.empty(); }
  int Kind() const;
  const std::vector<RECT>& Rects() const { return m_rects; }

  // Writes an RGNDATA block when bufferSize is large enough and returns the
  // number of bytes it takes. With a null buffer, or one too small, nothing
  // is written and the size needed is returned: the caller sees success as a
  // result no larger than its buffer. 0 when the region is too large to
  // describe in 32-bit sizes.
  DWORD GetRegionData(DWORD bufferSize, RGNDATA* data) const;

 private:
  friend class CRegionBuilder;
  std::vector<RECT> m_rects;
  RECT m_bounds{0, 0, 0, 0};
};
