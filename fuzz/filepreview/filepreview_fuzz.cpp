// Fuzz target: bytes read as a .bmp file by the preview pane's own bitmap
// loader and as a Windows metafile by its metafile reader, the metafile then
// played into a small pane as the preview fits it.
#include <cstddef>
#include <cstdint>

#include "app/controls/CFilePreviewStatic.h"
#include "platform/gdi/Gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 24)) return 0;
  // Run-length bits make large pictures from few bytes; they are valid, and
  // only slow the fuzzer down.
  const auto field = [&](std::size_t at) {
    return static_cast<std::int32_t>(data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                                     (static_cast<std::uint32_t>(data[at + 3]) << 24));
  };
  const std::int64_t pixels = size < 26 ? 0 : std::int64_t{field(18)} * field(22);
  if (pixels >= -(std::int64_t{1} << 20) && pixels <= (std::int64_t{1} << 20)) {
    if (HBITMAP bitmap = CFilePreviewStatic::BitmapFromBmpBytes(data, size)) DeleteObject(bitmap);
  }
  CRect picture;
  if (HENHMETAFILE metafile = CFilePreviewStatic::EnhMetaFileFromWmfBytes(data, size, &picture)) {
    CDC pane;
    pane.Attach(CreateRasterDC(64, 32));
    const CRect target = CFilePreviewStatic::FitMetafile(CRect(0, 0, 64, 32), picture);
    pane.PlayMetaFile(metafile, &target);
    DeleteEnhMetaFile(metafile);
  }
  return 0;
}
