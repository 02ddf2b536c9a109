// The box a shape's drawing covers and the handle areas it adds to a
// repaint.
#include "objects/shape/CShapeObject.h"

int CShapeObject::GetBoundingBox(const CPointTransform* t, CDoublePoint* min, CDoublePoint* max, int geometryOnly) {
  GetCornerBounds(t, min, max);
  return 0;
}

int CShapeObject::OffsetByShadow(const CPointTransform* frame, CDoublePoint* minCorner, CDoublePoint* maxCorner) {
  return GetBoundingBox(frame, minCorner, maxCorner, 0);
}

void CShapeObject::AddExtraHandleArea(CDoubleRect& rect, int tool) {}
