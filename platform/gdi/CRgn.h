// CRgn: the framework's region object over the region engine.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/gdi/CGdiObject.h"

// Gives a region handle the shape of a framework object, with ownership and deletion inherited
// from CGdiObject. An object starts empty and gets its region from one of the Create methods; the
// other operations then query that region or change it in place. The overloads taking a POINT or a
// RECT unpack it and call the coordinate versions, so each operation has a single implementation.
class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  static CRgn* FromHandle(HRGN handle);
  // Lets the object be passed where a region handle is expected; the object keeps ownership, so
  // the receiver must not delete it.
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }  // NOLINT

  BOOL CreateRectRgn(int left, int top, int right, int bottom);
  BOOL CreateRectRgnIndirect(const RECT* rect);
  BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
  BOOL CreateEllipticRgnIndirect(const RECT* rect);
  BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
  BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
  BOOL CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygonCount, int fillMode);
  BOOL CreateFromData(const void* transform, int count, const RGNDATA* data);
  // The region of the DC's closed path (which the path then leaves).
  BOOL CreateFromPath(CDC* dc);

  void SetRectRgn(int left, int top, int right, int bottom);
  // The rectangle is read at once and must not be null.
  void SetRectRgn(const RECT* rect) { SetRectRgn(rect->left, rect->top, rect->right, rect->bottom); }
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  int CopyRgn(const CRgn* source);
  BOOL EqualRgn(const CRgn* other) const;
  int OffsetRgn(int dx, int dy);
  int OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
  int GetRgnBox(LPRECT rect) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
  BOOL RectInRegion(const RECT* rect) const;
  int GetRegionData(RGNDATA* data, int count) const;
};
