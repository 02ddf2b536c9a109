// The export page context's mapping: the base's, shifted so that the device
// origin lands on pixel (0, 0).
#include "export/page/CExportPageContext.h"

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
