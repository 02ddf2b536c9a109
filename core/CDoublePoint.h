// CDoublePoint and CDoublePointArray: model points in doubles (tenths of a
// millimetre) and the growable array that holds them.
#pragma once

#include "platform/base/CArray.h"

struct CDoublePoint {
  double x = 0.0;
  double y = 0.0;

  constexpr CDoublePoint() = default;
  constexpr CDoublePoint(double initX, double initY) : x(initX), y(initY) {}

  constexpr CDoublePoint operator+(CDoublePoint other) const { return {x + other.x, y + other.y}; }
  constexpr CDoublePoint operator-(CDoublePoint other) const { return {x - other.x, y - other.y}; }
  // Exact comparison; geometry that needs a tolerance uses CompareWithTolerance.
  constexpr bool operator==(const CDoublePoint&) const = default;
};

class CDoublePointArray : public CArray<CDoublePoint, CDoublePoint> {};
