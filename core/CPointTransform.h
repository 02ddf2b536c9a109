// CPointTransform: the placement of a frame inside its enclosing frame
// (offset, rotation and flips), as groups pass it down to their members.
#pragma once

#include "core/CDoublePoint.h"

class CPointTransform {
 public:
  // The identity: offsets and angle 0, both signs 1.
  CPointTransform() = default;
  // A copy of other, or the identity when other is null.
  explicit CPointTransform(const CPointTransform* other) {
    if (other != nullptr) *this = *other;
  }
  CPointTransform(double offsetX, double offsetY, double angle, int signX, int signY)
      : m_offsetX(offsetX), m_offsetY(offsetY), m_angle(angle), m_signX(signX), m_signY(signY) {}

  // Re-expresses this frame, given inside parent's frame, in the frame that
  // encloses parent; nothing when parent is null.
  void Apply(const CPointTransform* parent);

  // A point of this frame in the enclosing frame:
  // offset + R(angle) * (signX * p.x, signY * p.y).
  CDoublePoint MapToEnclosing(CDoublePoint p) const;
  // The inverse of MapToEnclosing.
  CDoublePoint MapFromEnclosing(CDoublePoint p) const;

  double m_offsetX = 0.0;
  double m_offsetY = 0.0;
  double m_angle = 0.0;  // radians
  int m_signX = 1;       // 1 or -1
  int m_signY = 1;       // 1 or -1

  bool operator==(const CPointTransform&) const = default;
};
