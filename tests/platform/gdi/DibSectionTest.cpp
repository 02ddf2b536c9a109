// DIB sections and the DIB transfer functions on bitmaps and devices.
#include <gtest/gtest.h>

#include <cstring>

#include "GdiTestSupport.h"

namespace {

BITMAPINFO DibSectionHeader(int width, int height, int bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bits);
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace

TEST(DibSection, TopDown32BitSharesItsPixelsWithDrawing) {
  const BITMAPINFO info = DibSectionHeader(4, -2, 32);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  ASSERT_NE(bits, nullptr);
  auto* pixels = static_cast<std::uint32_t*>(bits);
  pixels[1] = 0x00112233;  // row 0, x 1 as 0x00RRGGBB
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  HGDIOBJ old = memory.SelectObject(section);
  EXPECT_EQ(memory.GetPixel(1, 0), RGB(0x11, 0x22, 0x33));
  memory.SetPixel(3, 1, RGB(0xAA, 0xBB, 0xCC));
  EXPECT_EQ(pixels[4 + 3] & 0xFFFFFF, 0xAABBCCu);
  memory.SelectObject(old);
  DeleteObject(section);
}

TEST(DibSection, BottomUp24BitIsWrittenBackOnFlush) {
  const BITMAPINFO info = DibSectionHeader(2, 2, 24);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  HGDIOBJ old = memory.SelectObject(section);
  memory.SetPixel(1, 0, RGB(1, 2, 3));  // top row: the second row in memory
  GdiFlush();
  const auto* bytes = static_cast<const BYTE*>(bits);
  EXPECT_EQ(bytes[8 + 3], 3);  // blue, green, red of pixel 1 in stored row 1
  EXPECT_EQ(bytes[8 + 4], 2);
  EXPECT_EQ(bytes[8 + 5], 1);
  memory.SelectObject(old);
  DeleteObject(section);
}

TEST(DibSection, GetAndSetDIBitsRoundTrip) {
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(3, 2, 1, 32, nullptr));
  BITMAPINFO info = DibSectionHeader(3, 2, 24);
  // Rows of 9 bytes padded to 12, bottom-up.
  BYTE in[24] = {};
  in[0] = 10, in[1] = 20, in[2] = 30;       // bottom-left
  in[12 + 6] = 40, in[12 + 7] = 50, in[12 + 8] = 60;  // top-right
  ASSERT_EQ(SetDIBits(nullptr, static_cast<HBITMAP>(bitmap.m_hObject), 0, 2, in, &info, DIB_RGB_COLORS), 2);
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  CBitmap* old = memory.SelectObject(&bitmap);
  EXPECT_EQ(memory.GetPixel(0, 1), RGB(30, 20, 10));
  EXPECT_EQ(memory.GetPixel(2, 0), RGB(60, 50, 40));
  memory.SelectObject(old);

  BYTE out[24];
  std::memset(out, 0xEE, sizeof(out));
  ASSERT_EQ(GetDIBits(nullptr, static_cast<HBITMAP>(bitmap.m_hObject), 0, 2, out, &info, DIB_RGB_COLORS), 2);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(std::memcmp(out + row * 12, in + row * 12, 9), 0) << row;
  }
  // Without bits and with no depth asked for, the header is filled in.
  BITMAPINFO query{};
  query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_EQ(GetDIBits(nullptr, static_cast<HBITMAP>(bitmap.m_hObject), 0, 2, nullptr, &query, DIB_RGB_COLORS), 2);
  EXPECT_EQ(query.bmiHeader.biWidth, 3);
  EXPECT_EQ(query.bmiHeader.biBitCount, 32);
  EXPECT_EQ(query.bmiHeader.biSizeImage, 24u);
  // A header whose size does not fit the bitmap is refused.
  BITMAPINFO wrong = DibSectionHeader(5, 2, 24);
  EXPECT_EQ(GetDIBits(nullptr, static_cast<HBITMAP>(bitmap.m_hObject), 0, 2, out, &wrong, DIB_RGB_COLORS), 0);
}

TEST(DibSection, StretchDIBitsDrawsOnADevice) {
  BITMAPINFO info = DibSectionHeader(1, 2, 32);
  const std::uint32_t pixels[2] = {0x000000FF, 0x00FF0000};  // bottom row blue, top row red
  RasterCanvas canvas(2, 4);
  ASSERT_GT(StretchDIBits(canvas.dc.m_hDC, 0, 0, 2, 4, 0, 0, 1, 2, pixels, &info, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(canvas.dc.GetPixel(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.dc.GetPixel(0, 3), RGB(0, 0, 255));
  // The unstretched form: scan 0 of a bottom-up DIB is its bottom row.
  RasterCanvas exact(1, 2);
  ASSERT_EQ(SetDIBitsToDevice(exact.dc.m_hDC, 0, 0, 1, 2, 0, 0, 0, 2, pixels, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(exact.dc.GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(exact.dc.GetPixel(0, 1), RGB(0, 0, 255));
  BITMAPINFO bad = DibSectionHeader(1, 2, 7);
  EXPECT_EQ(StretchDIBits(canvas.dc.m_hDC, 0, 0, 2, 4, 0, 0, 1, 2, pixels, &bad, DIB_RGB_COLORS, SRCCOPY), 0);
}
