// Fuzz target: bytes read as a Windows metafile, with or without its
// placeable header, played onto a small raster device, converted to an
// enhanced metafile and back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/WinMetaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (std::size_t{1} << 20)) return 0;
  if (ReadPlaceableHeader(data, size, nullptr)) {
    data += kPlaceableHeaderSize;
    size -= kPlaceableHeaderSize;
  }
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(size), data);
  if (!metafile) return 0;
  static HDC dc = CreateRasterDC(32, 32);
  PlayMetaFile(dc, metafile);
  DeleteMetaFile(metafile);
  const METAFILEPICT picture{MM_ANISOTROPIC, 800, 800, nullptr};
  HENHMETAFILE converted = SetWinMetaFileBits(static_cast<UINT>(size), data, nullptr, &picture);
  if (!converted) return 0;
  const UINT bytes = GetWinMetaFileBits(converted, 0, nullptr, MM_ANISOTROPIC, nullptr);
  if (bytes != 0) {
    std::vector<BYTE> back(bytes);
    GetWinMetaFileBits(converted, bytes, back.data(), MM_ANISOTROPIC, nullptr);
  }
  DeleteEnhMetaFile(converted);
  return 0;
}
