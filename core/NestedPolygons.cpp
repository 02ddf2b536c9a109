// The even-odd point test on device polygons and the removal of nested
// polygons built on it.
#include "core/NestedPolygons.h"

#include <algorithm>
#include <cstdint>

bool PointInPolygonEvenOdd(const POINT* points, int count, int x, int y) {
  if (points == nullptr || count < 3) return false;
  bool inside = false;
  for (int i = 0; i < count; ++i) {
    const POINT& from = points[i];
    const POINT& to = points[(i + 1) % count];
    if (from.y == to.y) continue;
    // Each edge covers the rows from its upper end to just above its lower
    // end, so that a row through a vertex is crossed once, not twice, and
    // the bottom row of a polygon stays outside as the device fills it.
    const bool downward = from.y < to.y;
    const std::int64_t x0 = downward ? from.x : to.x;
    const std::int64_t y0 = downward ? from.y : to.y;
    const std::int64_t x1 = downward ? to.x : from.x;
    const std::int64_t y1 = downward ? to.y : from.y;
    if (y < y0 || y >= y1) continue;
    // The edge crosses the row at or left of x: (x0 - x)(y1 - y0) +
    // (y - y0)(x1 - x0) <= 0, kept in integers so that a point exactly on
    // an edge is decided the same way every time.
    if ((x0 - x) * (y1 - y0) + (y - y0) * (x1 - x0) <= 0) inside = !inside;
  }
  return inside;
}

namespace {

bool Contains(const CIntPolygon& polygon, int x, int y) {
  return PointInPolygonEvenOdd(polygon.GetPoints(), polygon.GetCount(), x, y);
}

bool InteriorInPolygon(const CIntPolygon& polygon, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return true;
  if (x1 == x2 || y1 == y2) {
    const bool vertical = x1 == x2;
    const int from = vertical ? std::min(y1, y2) : std::min(x1, x2);
    const int to = vertical ? std::max(y1, y2) : std::max(x1, x2);
    for (std::int64_t v = std::int64_t{from} + 1; v < to; ++v) {
      const int at = static_cast<int>(v);
      if (!(vertical ? Contains(polygon, x1, at) : Contains(polygon, at, y1))) return false;
    }
    return true;
  }
  const int midX = static_cast<int>((std::int64_t{x1} + x2) / 2);
  const int midY = static_cast<int>((std::int64_t{y1} + y2) / 2);
  if ((midX == x1 && midY == y1) || (midX == x2 && midY == y2)) return true;
  if (!Contains(polygon, midX, midY)) return false;
  return InteriorInPolygon(polygon, x1, y1, midX, midY) && InteriorInPolygon(polygon, midX, midY, x2, y2);
}

bool LiesInside(const CIntPolygon& inner, const CIntPolygon& outer) {
  const POINT* points = inner.GetPoints();
  const int count = inner.GetCount();
  for (int i = 0; i < count; ++i) {
    if (!Contains(outer, points[i].x, points[i].y)) return false;
  }
  for (int i = 0; i + 1 < count; ++i) {
    if (!SegmentInPolygon(outer, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y)) return false;
  }
  return true;
}

}  // namespace

bool SegmentInPolygon(const CIntPolygon& polygon, int x1, int y1, int x2, int y2) {
  if (!Contains(polygon, x1, y1) || !Contains(polygon, x2, y2)) return false;
  return InteriorInPolygon(polygon, x1, y1, x2, y2);
}

void RemoveNestedPolygons(CIntPolygonList& list) {
  int i = 0;
  while (i < list.GetSize() - 1) {
    bool removedOuter = false;
    int j = i + 1;
    while (j < list.GetSize()) {
      CIntPolygon* first = list[i];
      CIntPolygon* second = list[j];
      if (first == nullptr || second == nullptr) {
        ++j;
      } else if (LiesInside(*first, *second)) {
        delete first;
        list.RemoveAt(i);
        removedOuter = true;
        break;
      } else if (LiesInside(*second, *first)) {
        delete second;
        list.RemoveAt(j);
      } else {
        ++j;
      }
    }
    if (!removedOuter) ++i;
  }
}
