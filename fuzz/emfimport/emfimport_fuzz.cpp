// Fuzz target: bytes taken as an enhanced metafile, read by the metafile
// importer and turned into objects inside a group on a test page; every
// bitmap block becomes a raster picture, which checks the block's rows and
// colour table against its sizes.
//
// Input: byte 0 picks the picture's placed size (bits 0-1: the frame's own
// size, 200 x 100, 1 x 1 or 0 x 0 units); the rest are the metafile's bytes.
#include <cstddef>
#include <cstdint>

#include "objects/picture/import/CEmfImporter.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/ImportScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (std::size_t{1} << 20)) return 0;
  SetScreenDpiForTesting(96);
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size - 1), data + 1);
  if (metafile == nullptr) return 0;
  static const double kSizes[][2] = {{-1, -1}, {200, 100}, {1, 1}, {0, 0}};
  const double* placed = kSizes[data[0] & 3];
  double width = placed[0], height = placed[1];
  if (width < 0) {
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(metafile, sizeof header, &header);
    width = (double(header.rclFrame.right) - header.rclFrame.left) / 10;
    height = (double(header.rclFrame.bottom) - header.rclFrame.top) / 10;
  }
  try {
    CEmfImporter importer(metafile, width, height, 1.0);
    import_scene::ImportPage scene;
    importer.CreateShapes(scene.group.get(), nullptr);
  } catch (int) {
  }
  DeleteEnhMetaFile(metafile);
  return 0;
}
