// What point editing asks of a shape: deleting selected vertices, drag
// feedback, neighbour and handle positions, the nearest vertex, hovering.
#include "core/CPodArray.h"
#include "objects/shape/CShapeObject.h"

int CShapeObject::DeletePoints(const CPodArray& points, int kind) { return CMapObject::DeletePoints(points, kind); }

void CShapeObject::DrawDragFeedback(const CPodArray* points) {}

BOOL CShapeObject::GetSegmentEnd(CDoublePoint* out, const CSelectedPoint* p, BOOL leftmost) { return FALSE; }

CDoublePoint CShapeObject::GetRowHandlePoint(int section, int row, int handle) { return CDoublePoint(); }

int CShapeObject::NearestGeometryPoint(const CDoublePoint& page, CDoublePoint& out) {
  return CMapObject::NearestGeometryPoint(page, out);
}

void CShapeObject::DrawHoverOutline() {}
