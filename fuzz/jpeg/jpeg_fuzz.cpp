// Fuzz target: bytes decoded as a JPEG picture, then read pixel by pixel.
#include <cstddef>
#include <cstdint>

#include "export/raster/CJpegImageImpl.h"
#include "export/raster/JpegFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Pictures within the program's limits can still be too large to decode
  // quickly; the decoder's size checks are what matter, so the large ones
  // stop at the header.
  bool small = false;
  DecodeJpeg(data, size, [&](int width, int height, int) {
    small = static_cast<std::int64_t>(width) * height <= (std::int64_t{1} << 20);
    return false;
  }, [](int) -> BYTE* { return nullptr; });
  if (!small) return 0;
  CJpegImageImpl image("");
  if (!image.LoadFromMemory(data, size)) return 0;
  BYTE red = 0;
  BYTE green = 0;
  BYTE blue = 0;
  for (int y = 0; y < image.GetHeight(); y += 7) {
    for (int x = 0; x < image.GetWidth(); x += 7) image.GetPixelRGB(x, y, &red, &green, &blue);
  }
  return 0;
}
