// The default geometry-owner services and the helpers that rows use to
// reach their owner's frame, page context and device.
#include "geometry/GeometryOwner.h"

#include <algorithm>
#include <cmath>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "geometry/PagePointMapping.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/HandleMarks.h"

namespace {

// Takes points of geometry rows from an owner's local frame to the page and on to device pixels.
// The free mapping functions go through one process-wide pointer, g_services, which starts at the
// default instance of this class and can be swapped, so a call uses the services installed at that
// moment. LocalToDevice chains the steps: the services give a page point, then the owner's page
// context gives the device point, which is clamped. With these services a null owner leaves
// LocalToWorld and WorldToLocal points as they are and hits no segment.
class CDefaultOwnerServices : public IGeometryOwnerServices {
 public:
  CDoublePoint LocalToWorld(const CMapObject* owner, CDoublePoint local) const override {
    if (owner == nullptr) return local;
    CDoublePoint page;
    return *owner->LocalToWorld(&page, local);
  }
  CDoublePoint WorldToLocal(const CMapObject* owner, CDoublePoint world) const override {
    if (owner == nullptr) return world;
    CDoublePoint local;
    return *owner->WorldToLocal(&local, world);
  }
  CDoublePoint LocalToOuter(const CMapObject* owner, const CPointTransform& frame, CDoublePoint local) const override {
    if (owner == nullptr) return frame.MapToEnclosing(local);
    CDoublePoint outer;
    return *owner->LocalToOuter(&outer, &frame, local.x, local.y);
  }
  int HitTestSegment(const CMapObject* owner, CDoublePoint q, CDoublePoint a, CDoublePoint b) const override {
    if (owner != nullptr) return owner->HitTestSegment(&q, &a, &b);
    return 0;
  }
  // Rows 48, 80 and 96 have painters of their own that need no row; the rest share DrawHandleCell,
  // which is told the row.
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


}  // namespace

const IGeometryOwnerServices& GeometryOwnerServices() { return *g_services; }

const IGeometryOwnerServices* SetGeometryOwnerServices(const IGeometryOwnerServices* services) {
  const IGeometryOwnerServices* previous = g_services;
  // Only the pointer is kept, so the caller's object must outlive its installation. Null falls
  // back to the default, so g_services is never null and GeometryOwnerServices can dereference it
  // unchecked.
  g_services = services == nullptr ? &kDefaultServices : services;
  return previous;
}

CPagePointMapping::CPagePointMapping(const CMapObject* owner) : m_Owner(owner) {
  // The choice is made once, here. operator() looks only at m_Frame, so a mapping built under the
  // default services keeps its frame even when others are installed later.
  if (owner != nullptr && g_services == &kDefaultServices && owner->MapsLocalPointsPlainly())
    m_Frame.emplace(*owner, &owner->m_WorldTransform);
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
  // The clamp comes before the cast because converting a double outside the int range is
  // undefined. Truncation goes toward zero: -3.7 gives -3, and 40000.5 gives 32000.
  return static_cast<int>(std::clamp(std::trunc(value), -32000.0, 32000.0));
}

POINT PageToClampedDevice(const CMapObject* owner, CDoublePoint page) {
  CPageContext* context = owner == nullptr ? nullptr : owner->GetPageContext();
  if (context == nullptr) return POINT{ClampDeviceCoordinate(page.x), ClampDeviceCoordinate(page.y)};
  // A point beyond the integer range would come back from the mapping as
  // its overflow marker, on the wrong side; it is clamped from the exact
  // value instead.
  const CDoublePoint offset = context->GetPageOffset();
  const CDoublePoint exact = context->PageToDevicePointD(page.x + offset.x, page.y + offset.y);
  // Written as a negated less-than so that a NaN coordinate also takes this branch and becomes 0;
  // a plain >= test would let it through to the integer mapping.
  if (!(std::fabs(exact.x) < 1e9 && std::fabs(exact.y) < 1e9))
    return POINT{ClampDeviceCoordinate(exact.x), ClampDeviceCoordinate(exact.y)};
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
