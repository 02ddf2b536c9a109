// Extending the current section of a shape being drawn by one row at a
// page point, at its front or its end.
#include "geometry/CGeometryRow.h"
#include "objects/shape/CShapeObject.h"

CGeometryRow* CShapeObject::AddRowAtPoint(const CDoublePoint* pagePoint, int rowType, const CDoublePoint* bowPoint) {
  return nullptr;
}
