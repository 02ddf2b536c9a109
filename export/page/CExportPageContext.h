// CExportPageContext: a page context that draws a page, or a part of it,
// into a picture of its own, with a chosen page point at the picture's
// top-left pixel and an extent of its own as its page size.
#pragma once

#include "core/CPageContext.h"

class CExportPageContext : public CPageContext {
 public:
  // The screen's resolution, zoom 1 and no page, as the base; the device
  // origin at the page origin and an empty extent.
  CExportPageContext() = default;

  // Makes page point the device origin: it maps to pixel (0, 0) at every
  // zoom. Sizes, lengths and the single-axis mappings are the base's.
  void SetDeviceOrigin(const CDoublePoint& point) { m_DeviceOrigin = point; }
  void SetDeviceOrigin(double x, double y) { m_DeviceOrigin = CDoublePoint(x, y); }
  CDoublePoint GetDeviceOrigin() const override { return m_DeviceOrigin; }

  // The base's mapping of the point taken relative to the device origin,
  // and its inverse.
  POINT PageToDevicePoint(const CDoublePoint& point) const override;
  RECT PageToDeviceRect(double left, double right, double top, double bottom) const override;
  CDoublePoint PageToDevicePointD(double x, double y) const override;
  CDoublePoint& DeviceToPagePoint(CDoublePoint& point) const override;
  CDoubleRect DeviceToPageRect(RECT rect) const override;

  // The extent being drawn stands for the page: its size, and its centre
  // measured from the device origin.
  double GetPageWidth() const override { return m_PageWidth; }
  double GetPageHeight() const override { return m_PageHeight; }
  CDoublePoint* GetPageCentre(CDoublePoint* centre) const override;
  void SetPageWidth(double width) override { m_PageWidth = width; }
  void SetPageHeight(double height) override { m_PageHeight = height; }
  // Moves the device origin to the top-left of the object's page box, the
  // drawn area widened by the shift so that what was visible stays so.
  void FitOriginToObject(CMapObject* object) override;

 private:
  CDoublePoint m_DeviceOrigin;
  double m_PageWidth = 0.0;
  double m_PageHeight = 0.0;
};
