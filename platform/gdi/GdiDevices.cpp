// Raster and recording DCs, and PNG output of surfaces.
#include "platform/gdi/GdiDevices.h"

#include <QImage>

#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiRaster.h"

namespace {

// Builds device contexts on a pixel surface or a call log and reads back what they gathered. The
// readers find the DC by its handle and ask its backend for a log or a surface; where the backend
// has none, they return an empty list or false. Both PNG calls end in one writer, which refuses
// surfaces without pixels.
bool SavePng(const GdiSurface& surface, const std::string& path) {
  if (surface.width <= 0 || surface.height <= 0) return false;
  QImage image(surface.width, surface.height, QImage::Format_RGB32);
  for (int y = 0; y < surface.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    const std::uint32_t* in = surface.Row(y);
    // Format_RGB32 expects 0xFF in the top byte, so whatever the surface holds there is replaced.
    for (int x = 0; x < surface.width; ++x) row[x] = 0xFF000000u | (in[x] & 0xFFFFFF);
  }
  return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace

HDC CreateRasterDC(int width, int height, COLORREF fill) {
  if (!GdiSurfaceSizeAllowed(width, height) || width == 0 || height == 0) return nullptr;
  auto surface = std::make_shared<GdiSurface>(width, height, false, gdi::ToPixel(fill));
  auto backend = MakeRasterBackend(std::move(surface));
  backend->dpiX = backend->dpiY = ScreenDpi();
  return gdi::InsertDc(std::make_shared<GdiDc>(std::move(backend)));
}

HDC CreateRecordingDC(int width, int height, int dpi) {
  return gdi::InsertDc(std::make_shared<GdiDc>(MakeRecordingBackend(width, height, dpi > 0 ? dpi : 96)));
}

std::vector<std::string> GetRecordedCalls(HDC dc) {
  auto d = gdi::FindDc(dc);
  // The log is returned by value, so later drawing or ClearRecordedCalls does not change a list
  // the caller already has.
  if (!d || !d->Backend().RecordedLog()) return {};
  return *d->Backend().RecordedLog();
}

void ClearRecordedCalls(HDC dc) {
  auto d = gdi::FindDc(dc);
  if (d && d->Backend().RecordedLog()) d->Backend().RecordedLog()->clear();
}

bool SaveSurfaceAsPng(HDC dc, const std::string& path) {
  auto d = gdi::FindDc(dc);
  if (!d || !d->Backend().Surface()) return false;
  return SavePng(*d->Backend().Surface(), path);
}

bool SaveBitmapAsPng(HBITMAP bitmap, const std::string& path) {
  auto b = gdi::FindAs<GdiBitmap>(bitmap, OBJ_BITMAP);
  return b && b->surface && SavePng(*b->surface, path);
}
