// The circular-arc workers of a segment row: the circle rebuilt from the end
// points and one more point, its flattening, drawing, hit tests and bounds.
#pragma once

#include "core/CDoublePoint.h"
#include "core/CPointTransform.h"
#include "geometry/CGeometryRow.h"

class CMapObject;
class CSegmentRow;

// A circle through three points, or straight when they give none.
struct CArcCircle {
  bool straight = true;
  CDoublePoint centre;
  double radius = 0.0;
  double start = 0.0;
  double sweep = 0.0;
};

// The circle from p0 through q to p1; start in [0, 2*pi), sweep strictly
// between -2*pi and 2*pi.
CArcCircle CircleThroughPoints(CDoublePoint p0, CDoublePoint q, CDoublePoint p1);

// Direction of q as seen from centre; 0 when the two coincide.
double ArcDirection(CDoublePoint centre, CDoublePoint q);

// The row whose handle the owner shape's hit test last found. The shape
// installs its own query; without one no row is active.
using ActiveRowQuery = const CGeometryRow* (*)(const CMapObject* owner);
ActiveRowQuery SetActiveRowQuery(ActiveRowQuery query);

void UpdateArcCells(CSegmentRow& row);
// points is the row's own point array, which the row passes in.
void ComputeArcPoints(CSegmentRow& row, CGeometryRowPoints& points);
void DrawArcPath(CSegmentRow& row, const CDoublePoint* beginCut, int beginIndex, const CDoublePoint* endCut,
                 int endIndex);
int CollectArcDevicePoints(CSegmentRow& row, CDevicePointArray* array, const CDoublePoint* page);
int HitTestArcHandle(CSegmentRow& row, CDoublePoint p, CHitResult* hit);
void ExtendArcBounds(CSegmentRow& row, const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                     int fromCells);
CDoublePoint GetNearestArcPoint(CSegmentRow& row, CDoublePoint page);
