// Fuzz target: bytes read as a .bmp file by the DIB file loader and by the
// RGB reader, and a loaded DIB turned into a bitmap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "export/raster/CBmpReader.h"
#include "export/raster/DibFiles.h"
#include "export/raster/DibUtils.h"
#include "platform/base/CMemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 24)) return 0;
  {
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    if (HGLOBAL dib = LoadDib(file)) {
      // Run-length bits make large pictures from few bytes; they are valid,
      // and only slow the fuzzer down.
      BITMAPINFOHEADER header{};
      std::memcpy(&header, GlobalLock(dib), sizeof header);
      GlobalUnlock(dib);
      if (static_cast<std::int64_t>(header.biWidth) * header.biHeight <= (std::int64_t{1} << 20)) {
        if (HBITMAP bitmap = DibToBitmap(dib)) DeleteObject(bitmap);
      }
      GlobalFree(dib);
    }
  }
  {
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    CBmpReader reader;
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char[]> rgb(reader.ReadBmpToRgb(file, width, height));
  }
  return 0;
}
