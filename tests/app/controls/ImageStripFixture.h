// Image lists and bitmap strips for the image grid, image popup and tool
// bar tests: images of one colour each inside a transparent grey frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CImageList.h"
#include "platform/gdi/GdiFunctions.h"

namespace strips {

inline COLORREF ImageColour(int i) {
  static const COLORREF colours[] = {RGB(255, 0, 0),   RGB(0, 160, 0),   RGB(0, 0, 255),  RGB(255, 0, 255),
                                     RGB(0, 160, 160), RGB(160, 160, 0), RGB(90, 40, 10), RGB(10, 40, 90)};
  return colours[i % 8];
}

// A bottom-up 32-bit DIB (header and pixels) of count images of width by
// height, image i filled with ImageColour(i + firstColour).
inline std::vector<BYTE> StripDib(int count, int width, int height, int firstColour = 0) {
  const int stripWidth = count * width;
  std::vector<BYTE> bytes(40 + static_cast<size_t>(stripWidth) * height * 4, 0);
  auto put32 = [&](size_t at, std::uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(stripWidth));
  put32(8, static_cast<std::uint32_t>(height));
  bytes[12] = 1;   // planes
  bytes[14] = 32;  // bits per pixel
  put32(20, static_cast<std::uint32_t>(stripWidth * height * 4));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < stripWidth; ++x) {
      const int local = x % width;
      const bool edge = local == 0 || local == width - 1 || y == 0 || y == height - 1;
      const COLORREF c = edge ? RGB(192, 192, 192) : ImageColour(x / width + firstColour);
      BYTE* p = &bytes[40 + (static_cast<size_t>(y) * stripWidth + x) * 4];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
      p[3] = 255;
    }
  }
  return bytes;
}

// A masked image list of count images of width by height.
inline void FillImageList(CImageList& list, int count, int width, int height) {
  ASSERT_TRUE(list.Create(width, height, ILC_MASK | ILC_COLOR8, 0, 4));
  std::vector<std::uint32_t> pixels(static_cast<size_t>(count) * width * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < count * width; ++x) {
      const COLORREF c = ImageColour(x / width);
      pixels[static_cast<size_t>(y) * count * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  CBitmap strip;
  ASSERT_TRUE(strip.CreateBitmap(count * width, height, 1, 32, pixels.data()));
  ASSERT_EQ(list.Add(&strip, RGB(192, 192, 192)), 0);
  ASSERT_EQ(list.GetImageCount(), count);
}

}  // namespace strips
