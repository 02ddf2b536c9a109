// Small pictures for the tests of picture records and documents.
#pragma once

#include <cstdint>

#include "platform/gdi/CDC.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiFunctions.h"

// A 32-bit bitmap of the screen, width by height, top row first, from
// width * height pixels 0xRRGGBB.
inline HBITMAP MakeTestBitmap(int width, int height, const std::uint32_t* pixels) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateDIBitmap(screen, &header, CBM_INIT, pixels, reinterpret_cast<const BITMAPINFO*>(&header),
                                    DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

// An enhanced metafile of 2540 by 1270 HIMETRIC holding one red rectangle.
inline HENHMETAFILE MakeTestMetafile() {
  const RECT frame{0, 0, 2540, 1270};
  HDC dc = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
  CDC::FromHandle(dc)->FillSolidRect(0, 0, 48, 24, RGB(255, 0, 0));
  return CloseEnhMetaFile(dc);
}
