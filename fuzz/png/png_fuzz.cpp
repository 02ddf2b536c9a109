// Fuzz target: bytes read as a PNG file into a DIB, which is written back.
#include <cstddef>
#include <cstdint>

#include "export/raster/PngFile.h"
#include "platform/base/CMemFile.h"
#include "platform/base/GlobalMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CMemFile input(const_cast<BYTE*>(data), static_cast<UINT>(size));
  HGLOBAL dib = ReadPngToDib(&input);
  if (!dib) return 0;
  CMemFile output;
  WritePngFromDib(dib, &output);
  GlobalFree(dib);
  return 0;
}
