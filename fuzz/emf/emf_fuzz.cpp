// Fuzz target: bytes read as an enhanced metafile, its header checked, its
// records walked and played onto a small raster device.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/Gdi.h"

namespace {

int Count(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
  *reinterpret_cast<std::size_t*>(data) += record->nSize;
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (std::size_t{1} << 20)) return 0;
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), data);
  if (!metafile) return 0;
  ENHMETAHEADER header;
  GetEnhMetaFileHeader(metafile, sizeof header, &header);
  std::size_t walked = 0;
  EnumEnhMetaFile(nullptr, metafile, Count, &walked, nullptr);
  static HDC dc = CreateRasterDC(32, 32);
  const RECT rect{2, 2, 30, 30};
  PlayEnhMetaFile(dc, metafile, &rect);
  DeleteEnhMetaFile(metafile);
  return 0;
}
