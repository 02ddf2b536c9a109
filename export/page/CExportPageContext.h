// CExportPageContext: a page context that draws a page, or a part of it,
// into a picture of its own, with a chosen page point at the picture's
// top-left pixel.
#pragma once

#include "core/CPageContext.h"

class CExportPageContext : public CPageContext {
 public:
  // The screen's resolution, zoom 1 and no page, as the base; the device
  // origin at the page origin.
  CExportPageContext() = default;

  // Makes page point the device origin: it maps to pixel (0, 0) at every
  // zoom. Sizes and lengths are the base's.
  void SetDeviceOrigin(const CDoublePoint& point) { m_DeviceOrigin = point; }
  CDoublePoint GetDeviceOrigin() const { return m_DeviceOrigin; }

  // The base's mapping of the point taken relative to the device origin,
  // and its inverse.
  POINT PageToDevicePoint(const CDoublePoint& point) const override;
  RECT PageToDeviceRect(double left, double right, double top, double bottom) const override;
  CDoublePoint PageToDevicePointD(double x, double y) const override;
  CDoublePoint& DeviceToPagePoint(CDoublePoint& point) const override;
  CDoubleRect DeviceToPageRect(RECT rect) const override;

 private:
  CDoublePoint m_DeviceOrigin;
};
