// Composition and use of frame transforms.
#include "core/CPointTransform.h"

#include "core/GeometryHelpers.h"

// Carries points and nested frames outward by flipping, rotating, then shifting; the inverse
// mapping undoes these steps in reverse order.
void CPointTransform::Apply(const CPointTransform* parent) {
  if (parent == nullptr) return;
  // This frame's origin is mapped as a point of the parent's frame, so the parent's flips come
  // before its rotation.
  CDoublePoint offset(parent->m_signX * m_offsetX, parent->m_signY * m_offsetY);
  RotatePoint(offset, parent->m_angle);
  m_offsetX = parent->m_offsetX + offset.x;
  m_offsetY = parent->m_offsetY + offset.y;
  m_signX *= parent->m_signX;
  m_signY *= parent->m_signY;
  // A frame flipped on one axis turns the other way round.
  m_angle = parent->m_signX * parent->m_signY * m_angle + parent->m_angle;
}

CDoublePoint CPointTransform::MapToEnclosing(CDoublePoint p) const {
  CDoublePoint q(m_signX * p.x, m_signY * p.y);
  RotatePoint(q, m_angle);
  return CDoublePoint(m_offsetX + q.x, m_offsetY + q.y);
}

CDoublePoint CPointTransform::MapFromEnclosing(CDoublePoint p) const {
  CDoublePoint q(p.x - m_offsetX, p.y - m_offsetY);
  RotatePoint(q, -m_angle);
  // A sign of 1 or -1 is its own inverse, so multiplying again undoes the flip.
  return CDoublePoint(m_signX * q.x, m_signY * q.y);
}
