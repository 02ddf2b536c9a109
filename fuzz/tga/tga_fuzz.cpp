// Fuzz target: bytes read as a TGA file into a DIB, which is written back.
#include <cstddef>
#include <cstdint>

#include "export/raster/TgaFile.h"
#include "platform/base/CMemFile.h"
#include "platform/base/GlobalMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CMemFile input(const_cast<BYTE*>(data), static_cast<UINT>(size));
  HGLOBAL dib = ReadTgaToDib(&input);
  if (!dib) return 0;
  CMemFile output;
  WriteTgaFromDib(dib, &output);
  GlobalFree(dib);
  return 0;
}
