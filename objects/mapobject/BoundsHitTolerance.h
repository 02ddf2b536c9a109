// How far outside its bounds a point still hits an object in
// CMapObject::HitTestBounds: ten pixels of its page context in page units,
// cut to whole units and at least one on each axis. Kept in one place for
// the indexes that must never miss such a hit.
#pragma once

#include <cmath>

#include "core/CDoublePoint.h"
#include "core/CPageContext.h"

inline CDoublePoint BoundsHitTolerance(const CPageContext* context) {
  const auto whole = [](double length) { return std::trunc(length > 1.0 ? length : 1.0); };
  double ten = 10.0;
  const double x = whole(context != nullptr ? context->DeviceToPageX(&ten) : 1.0);
  ten = 10.0;
  const double y = whole(context != nullptr ? context->DeviceToPageY(&ten) : 1.0);
  return CDoublePoint(x, y);
}
