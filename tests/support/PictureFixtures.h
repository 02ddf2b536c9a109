// Small pictures for the tests of picture records and documents.
#pragma once

#include <cstdint>
#include <vector>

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

// A placeable Windows metafile, one inch by half an inch, of a red square.
inline std::vector<BYTE> MakeTestWmfBytes() {
  auto append16 = [](std::vector<BYTE>& bytes, int value) {
    bytes.push_back(static_cast<BYTE>(value & 0xFF));
    bytes.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
  };
  const std::vector<BYTE> records = {
      0x05, 0x00, 0x00, 0x00, 0x0C, 0x02, 0x18, 0x00, 0x18, 0x00,              // window extent 24 x 24
      0x07, 0x00, 0x00, 0x00, 0xFC, 0x02, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,  // red brush
      0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x00, 0x00,                          // select it
      0x07, 0x00, 0x00, 0x00, 0x1B, 0x04, 0x12, 0x00, 0x12, 0x00, 0x06, 0x00, 0x06, 0x00,  // Rectangle
      0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                                      // end of file
  };
  std::vector<BYTE> bytes = {0xD7, 0xCD, 0xC6, 0x9A, 0x00, 0x00};
  for (int value : {0, 0, 1440, 720, 1440}) append16(bytes, value);
  bytes.insert(bytes.end(), {0, 0, 0, 0, 0, 0});
  bytes.insert(bytes.end(), {0x01, 0x00, 0x09, 0x00, 0x00, 0x03});
  append16(bytes, static_cast<int>(9 + records.size() / 2));
  for (int value : {0, 1, 7, 0, 0}) append16(bytes, value);
  bytes.insert(bytes.end(), records.begin(), records.end());
  return bytes;
}
