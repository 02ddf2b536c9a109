// The default geometry-owner services and the helpers that rows use to
// reach their owner's frame, page context and device.
#include "geometry/GeometryOwner.h"

#include <algorithm>
#include <cmath>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/HandleMarks.h"

namespace {

class CDefaultOwnerServices : public IGeometryOwnerServices {
 public:
  CDoublePoint LocalToWorld(const CMapObject* owner, CDoublePoint local) const override {
    return owner == nullptr ? local : owner->m_WorldTransform.MapToEnclosing(local);
  }
  CDoublePoint WorldToLocal(const CMapObject* owner, CDoublePoint world) const override {
    return owner == nullptr ? world : owner->m_WorldTransform.MapFromEnclosing(world);
  }
  CDoublePoint TransformPoint(const CMapObject*, const CPointTransform& transform,
                              CDoublePoint local) const override {
    return transform.MapToEnclosing(local);
  }
  int HitTestSegment(const CMapObject* owner, CDoublePoint q, CDoublePoint a, CDoublePoint b) const override {
    return HitTestOwnerSegment(owner, q, a, b);
  }
  void DrawHandleMark(CPageContext* context, POINT at, int row, int state) const override {
    switch (row) {
      case 48:
        DrawHandleMark48(at.x, at.y, context, state);
        break;
      case 80:
        DrawHandleMark80(at.x, at.y, context, state);
        break;
      case 96:
        DrawHandleMark96(at.x, at.y, context, state);
        break;
      default:
        DrawHandleCell(at.x, at.y, context, row, state);
        break;
    }
  }
  void DrawFixedHandleMark(CPageContext* context, POINT at) const override {
    DrawHandleMark128(at.x, at.y, context);
  }
};

const CDefaultOwnerServices kDefaultServices;
const IGeometryOwnerServices* g_services = &kDefaultServices;

double DrawingScaleOf(const CMapObject* owner) {
  CPageContext* context = owner == nullptr ? nullptr : owner->GetPageContext();
  CDrawing* drawing = context == nullptr ? nullptr : context->GetDrawing();
  // Through the scale cell, as the page context reads it.
  CDoubleCell* scale = drawing == nullptr ? nullptr : drawing->GetScaleCell();
  return scale == nullptr ? 1.0 : scale->GetValue();
}

}  // namespace

const IGeometryOwnerServices& GeometryOwnerServices() { return *g_services; }

const IGeometryOwnerServices* SetGeometryOwnerServices(const IGeometryOwnerServices* services) {
  const IGeometryOwnerServices* previous = g_services;
  g_services = services == nullptr ? &kDefaultServices : services;
  return previous;
}

int HitTestOwnerSegment(const CMapObject* owner, CDoublePoint q, CDoublePoint a, CDoublePoint b) {
  if (a.x == b.x && a.y == b.y) return 0;
  const int weight = owner == nullptr ? 1 : owner->m_LineWeight;
  const int halfWeight = weight < 2 ? 1 : weight / 2;
  const double t = halfWeight * DrawingScaleOf(owner) + 10.0 * ScalePerZoom(owner);
  double d = 0.0;
  if (a.x == b.x) {
    d = std::fabs(q.x - a.x);
  } else if (a.y == b.y) {
    d = std::fabs(q.y - a.y);
  } else {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    d = std::fabs(dy * (q.x - a.x) - dx * (q.y - a.y)) / std::hypot(dx, dy);
  }
  if (!(d <= t)) return 0;
  auto sq = [](CDoublePoint u, CDoublePoint v) { return (u.x - v.x) * (u.x - v.x) + (u.y - v.y) * (u.y - v.y); };
  const double length = sq(a, b);
  if (sq(q, a) <= length && sq(q, b) <= length) return 1;
  return (sq(q, a) <= t * t || sq(q, b) <= t * t) ? 1 : 0;
}

CDoublePoint LocalToWorld(const CMapObject* owner, CDoublePoint local) {
  return GeometryOwnerServices().LocalToWorld(owner, local);
}

CDoublePoint WorldToLocal(const CMapObject* owner, CDoublePoint world) {
  return GeometryOwnerServices().WorldToLocal(owner, world);
}

int ClampDeviceCoordinate(double value) {
  // NaN has no place on a device; it lands on the origin.
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(std::trunc(value), -32000.0, 32000.0));
}

POINT PageToClampedDevice(const CMapObject* owner, CDoublePoint page) {
  CPageContext* context = owner == nullptr ? nullptr : owner->GetPageContext();
  if (context == nullptr) return POINT{ClampDeviceCoordinate(page.x), ClampDeviceCoordinate(page.y)};
  const POINT device = context->PageToDevicePoint(page);
  return POINT{ClampDeviceCoordinate(device.x), ClampDeviceCoordinate(device.y)};
}

POINT LocalToDevice(const CMapObject* owner, CDoublePoint local) {
  return PageToClampedDevice(owner, LocalToWorld(owner, local));
}

double ScalePerZoom(const CMapObject* owner) {
  CPageContext* context = owner == nullptr ? nullptr : owner->GetPageContext();
  return context == nullptr ? 1.0 : context->GetScalePerZoom();
}
