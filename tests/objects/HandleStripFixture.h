// A handle strip built in the test and served as the strip's bitmap
// resource, with pixels that tell which strip pixel landed where.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "objects/mapobject/HandleMarks.h"
#include "platform/gdi/GdiFunctions.h"

class TestHandleStrip {
 public:
  static constexpr int kWidth = 96;
  static constexpr int kHeight = 240;

  TestHandleStrip() {
    Packed() = Build();
    SetBitmapResourceLoader(&Load);
  }
  ~TestHandleStrip() { SetBitmapResourceLoader(nullptr); }
  TestHandleStrip(const TestHandleStrip&) = delete;
  TestHandleStrip& operator=(const TestHandleStrip&) = delete;

  // The mark covers cell pixels 5..11 across and 6..10 down, off the
  // cell's centre so that a swapped axis shows.
  static bool OnMark(int u, int v) { return u >= 5 && u <= 11 && v >= 6 && v <= 10; }

  // Cell 0 of a row is its mask; the other cells carry their own strip
  // position in red and green on the mark, black elsewhere.
  static COLORREF Pixel(int x, int y) {
    const bool on = OnMark(x % 16, y % 16);
    if (x < 16) return on ? RGB(0, 0, 0) : RGB(255, 255, 255);
    return on ? RGB(x + 1, y + 1, 0x40) : RGB(0, 0, 0);
  }

 private:
  static std::vector<BYTE>& Packed() {
    static std::vector<BYTE> bytes;
    return bytes;
  }

  static bool Load(UINT id, const BYTE** packed, std::size_t* bytes) {
    if (id != IDB_HANDLE_STRIP || Packed().empty()) return false;
    *packed = Packed().data();
    *bytes = Packed().size();
    return true;
  }

  // A bottom-up 24-bit packed DIB.
  static std::vector<BYTE> Build() {
    const int stride = (kWidth * 3 + 3) & ~3;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(stride * kHeight);
    std::vector<BYTE> out(sizeof(header) + header.biSizeImage, 0);
    std::memcpy(out.data(), &header, sizeof(header));
    for (int y = 0; y < kHeight; ++y) {
      BYTE* row = out.data() + sizeof(header) + static_cast<std::size_t>((kHeight - 1 - y) * stride);
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF c = Pixel(x, y);
        row[x * 3] = GetBValue(c);
        row[x * 3 + 1] = GetGValue(c);
        row[x * 3 + 2] = GetRValue(c);
      }
    }
    return out;
  }
};
