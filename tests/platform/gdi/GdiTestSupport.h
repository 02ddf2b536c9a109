// Small raster surfaces for the drawing tests: a CDC owning a raster DC,
// pixel snapshots and a character picture of a surface.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

class RasterCanvas {
 public:
  RasterCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : m_width(width), m_height(height) {
    dc.Attach(CreateRasterDC(width, height, fill));
  }
  CDC dc;

  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> out;
    CDC& d = const_cast<CDC&>(dc);
    const int saved = d.SaveDC();
    d.SetMapMode(MM_TEXT);
    d.SetViewportOrg(0, 0);
    d.SetWindowOrg(0, 0);
    d.SelectClipRgn(nullptr);
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) out.push_back(d.GetPixel(x, y));
    }
    d.RestoreDC(saved);
    return out;
  }

  // One character per pixel: '#' where the pixel equals ink, '.' elsewhere.
  std::string Picture(COLORREF ink = RGB(0, 0, 0)) const {
    std::string text;
    const auto pixels = Pixels();
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) text += pixels[static_cast<size_t>(y * m_width + x)] == ink ? '#' : '.';
      text += '\n';
    }
    return text;
  }

 private:
  int m_width;
  int m_height;
};
