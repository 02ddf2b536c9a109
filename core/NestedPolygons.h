// Polygons of device points, the even-odd point test on them, and the
// removal of polygons that lie inside others (for image-map areas).
#pragma once

#include "platform/base/CArray.h"
#include "platform/base/WinTypes.h"

// A closed polygon of device points. Polygons are deleted through this
// destructor, so derived kinds can carry more.
class CIntPolygon {
 public:
  CIntPolygon() = default;
  CIntPolygon(const POINT* points, int count) {
    for (int i = 0; i < count; ++i) m_points.Add(points[i]);
  }
  virtual ~CIntPolygon() = default;

  int GetCount() const { return m_points.GetSize(); }
  const POINT* GetPoints() const { return m_points.GetData(); }

  CArray<POINT, POINT> m_points;
};

// The polygons are owned by whoever holds the list; RemoveNestedPolygons
// deletes the ones it removes.
using CIntPolygonList = CArray<CIntPolygon*, CIntPolygon*>;

// Whether the integer point (x, y) lies in the polygon under the alternate
// (even-odd) filling rule, as a device polygon region holds it: points on a
// left or top edge are in, points on a right or bottom edge are out. Fewer
// than three points hold nothing.
bool PointInPolygonEvenOdd(const POINT* points, int count, int x, int y);

// Whether every integer point of the segment that the test samples lies in
// the polygon: both ends, every point between them on an axis-parallel
// segment, and the integer middles of a slanted one, halved recursively.
bool SegmentInPolygon(const CIntPolygon& polygon, int x1, int y1, int x2, int y2);

// Deletes and removes every polygon of the list that lies inside another:
// all of its points and the segments between consecutive points (without
// the closing one) lie in the other's region.
void RemoveNestedPolygons(CIntPolygonList& list);
