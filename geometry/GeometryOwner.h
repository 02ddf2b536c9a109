// What geometry rows ask of the object whose local frame they live in:
// transforms, segment hit tests and handle marks, behind a replaceable seam.
#pragma once

#include "core/CDoublePoint.h"
#include "core/CPointTransform.h"
#include "platform/base/WinTypes.h"

class CMapObject;
class CPageContext;

class IGeometryOwnerServices {
 public:
  virtual ~IGeometryOwnerServices() = default;
  virtual CDoublePoint LocalToWorld(const CMapObject* owner, CDoublePoint local) const = 0;
  virtual CDoublePoint WorldToLocal(const CMapObject* owner, CDoublePoint world) const = 0;
  // A local point through the owner's pin, flips and Angle, then frame.
  virtual CDoublePoint LocalToOuter(const CMapObject* owner, const CPointTransform& frame,
                                    CDoublePoint local) const = 0;
  // 1 when q lies within the owner's hit tolerance of the segment a-b.
  virtual int HitTestSegment(const CMapObject* owner, CDoublePoint q, CDoublePoint a, CDoublePoint b) const = 0;
  // Handle images by their row of the handle strip: 48, 80 or 96; the
  // fixed mark is row 128's.
  virtual void DrawHandleMark(CPageContext* context, POINT at, int row, int state) const = 0;
  virtual void DrawFixedHandleMark(CPageContext* context, POINT at) const = 0;
};

// The services in force; the default maps through the owner's frames and draws the handle painters' marks.
const IGeometryOwnerServices& GeometryOwnerServices();
// Installs other services (null restores the default); returns the previous.
const IGeometryOwnerServices* SetGeometryOwnerServices(const IGeometryOwnerServices* services);

CDoublePoint LocalToWorld(const CMapObject* owner, CDoublePoint local);
CDoublePoint WorldToLocal(const CMapObject* owner, CDoublePoint world);
// LocalToWorld, then the page context's page-to-device mapping.
POINT LocalToDevice(const CMapObject* owner, CDoublePoint local);
// A page point through the owner's page context's page-to-device mapping,
// clamped to -32000..32000.
POINT PageToClampedDevice(const CMapObject* owner, CDoublePoint page);
int ClampDeviceCoordinate(double value);
// The drawing's scale value over the zoom; 1 without a page context.
double ScalePerZoom(const CMapObject* owner);
