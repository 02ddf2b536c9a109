// Fuzz target: bytes read as a GIF file, whose picture is written back.
#include <cstddef>
#include <cstdint>

#include "export/raster/GifFile.h"
#include "platform/base/CMemFile.h"

// Decodes the bytes into a picture, then lends its pixels and colours to the writer, which stores
// into memory.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CMemFile input(const_cast<BYTE*>(data), static_cast<UINT>(size));
  CGifPicture picture;
  if (ReadGif(input, picture) == 0 || picture.width == 0) return 0;
  PALETTEENTRY palette[256];
  // All 256 entries are filled, whatever paletteCount says.
  for (int i = 0; i < 256; ++i) palette[i] = PALETTEENTRY{picture.red[i], picture.green[i], picture.blue[i], 0};
  CGifSource source;
  source.width = picture.width;
  source.height = picture.height;
  source.bits = picture.pixels.data();
  // A stride equal to the width means rows follow each other without padding.
  source.stride = static_cast<std::size_t>(picture.width);
  source.palette = palette;
  source.paletteCount = picture.paletteCount;
  CMemFile output;
  WriteGif(output, source);
  return 0;
}
