// The export page context's mapping: the base's, shifted so that the device
// origin lands on pixel (0, 0).
#include "export/page/CExportPageContext.h"

#include <algorithm>

#include "objects/mapobject/CMapObject.h"

// Shifts the base mapping so that m_DeviceOrigin lands on pixel (0, 0). The page-to-device methods
// subtract the origin before calling the base, and the device-to-page methods add it after the
// base has converted, so the two directions undo each other. FitOriginToObject moves that shared
// origin to an object and enlarges m_DirtyRect to match, which changes what the mappings return
// afterwards.
POINT CExportPageContext::PageToDevicePoint(const CDoublePoint& point) const {
  return CPageContext::PageToDevicePoint(CDoublePoint(point.x - m_DeviceOrigin.x, point.y - m_DeviceOrigin.y));
}

RECT CExportPageContext::PageToDeviceRect(double left, double right, double top, double bottom) const {
  return CPageContext::PageToDeviceRect(left - m_DeviceOrigin.x, right - m_DeviceOrigin.x, top - m_DeviceOrigin.y,
                                        bottom - m_DeviceOrigin.y);
}

CDoublePoint CExportPageContext::PageToDevicePointD(double x, double y) const {
  return CPageContext::PageToDevicePointD(x - m_DeviceOrigin.x, y - m_DeviceOrigin.y);
}

CDoublePoint& CExportPageContext::DeviceToPagePoint(CDoublePoint& point) const {
  // The base must convert the point in place first, because the origin is in page units and cannot
  // be added to pixels.
  CPageContext::DeviceToPagePoint(point);
  point.x += m_DeviceOrigin.x;
  point.y += m_DeviceOrigin.y;
  return point;
}

CDoubleRect CExportPageContext::DeviceToPageRect(RECT rect) const {
  const CDoubleRect base = CPageContext::DeviceToPageRect(rect);
  return CDoubleRect(base.left + m_DeviceOrigin.x, base.right + m_DeviceOrigin.x, base.top + m_DeviceOrigin.y,
                     base.bottom + m_DeviceOrigin.y);
}

CDoublePoint* CExportPageContext::GetPageCentre(CDoublePoint* centre) const {
  const double scale = ScaleValue();
  // The origin is added because callers get a page point, not an offset within the extent.
  centre->x = m_PageWidth * scale / 2.0 + m_DeviceOrigin.x;
  centre->y = m_PageHeight * scale / 2.0 + m_DeviceOrigin.y;
  return centre;
}

void CExportPageContext::FitOriginToObject(CMapObject* object) {
  if (object == nullptr) return;
  const CShapeCellBlock* cells = object->GetTransformCells();
  if (cells == nullptr) return;
  const double width = cells->Width.GetValue();
  const double height = cells->Height.GetValue();
  const CDoublePoint locals[4] = {CDoublePoint(0.0, 0.0), CDoublePoint(0.0, height), CDoublePoint(width, height),
                                  CDoublePoint(width, 0.0)};
  // All four corners are mapped because a rotated object's top-left can come from any of them; the
  // first corner seeds the minimum, so the zero defaults never take part.
  CDoublePoint low;
  CDoublePoint high;
  for (int i = 0; i < 4; ++i) {
    CDoublePoint corner;
    object->LocalToWorld(&corner, locals[i]);
    low = i == 0 ? corner : CDoublePoint(std::min(low.x, corner.x), std::min(low.y, corner.y));
    high = i == 0 ? corner : CDoublePoint(std::max(high.x, corner.x), std::max(high.y, corner.y));
  }
  if (low.x == m_DeviceOrigin.x && low.y == m_DeviceOrigin.y) return;
  const double dx = low.x - m_DeviceOrigin.x;
  const double dy = low.y - m_DeviceOrigin.y;
  // An all-zero rectangle counts as empty in the union: an empty visible
  // area stays empty, and one whose shift lands on zero stays as it was.
  const CDoubleRect visible = m_DirtyRect;
  if (visible.IsNull()) {
    m_DeviceOrigin = low;
    return;
  }
  // With the origin moving from (0, 0) to (10, 5), a visible area of 0..100 by 0..50 shifts to
  // 10..110 by 5..55, and the union is 0..110 by 0..55.
  const CDoubleRect shifted(visible.left + dx, visible.right + dx, visible.top + dy, visible.bottom + dy);
  m_DirtyRect.Union(shifted, visible);
  m_DeviceOrigin = low;
}
