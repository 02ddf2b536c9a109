// Fuzz target: bytes loaded by a raster picture as a .bmp file, and read as
// a bitmap primitive (a small header of sizes, then table and pixel rows).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/VectorPrimitive.h"

namespace {

std::uint8_t* HeapCopy(const std::uint8_t* data, std::size_t size) {
  auto* block = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (size > 0) std::memcpy(block, data, size);
  return block;
}

void LoadAsFile(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/tessivo_rasterpicture_fuzz_" + std::to_string(::getpid()) + ".bmp";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  CRasterPictureObject picture;
  try {
    picture.LoadBmpFile(path.c_str(), 0, 0);
  } catch (int) {
  }
  std::remove(path.c_str());
}

// Bytes 0..7: width, height (16 bits each), bits per pixel, row bytes (16
// bits), table length (8 bits, in entries); then the table, then the rows.
void LoadAsPrimitive(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return;
  CBitmapPrimitive primitive;
  primitive.m_P2 = CDoublePoint(100, 50);
  primitive.m_Width = data[0] | data[1] << 8;
  primitive.m_Height = data[2] | data[3] << 8;
  primitive.m_BitsPerPixel = data[4];
  primitive.m_RowBytes = data[5] | data[6] << 8;
  const std::size_t table = data[7] == 0 ? 0 : std::min<std::size_t>(size - 8, 8 + std::size_t{data[7]} * 8);
  if (table > 0) {
    primitive.m_ColorTable.reset(HeapCopy(data + 8, table));
    primitive.m_ColorTableBytes = table;
  }
  primitive.m_Pixels.reset(HeapCopy(data + 8 + table, size - 8 - table));
  primitive.m_PixelBytes = size - 8 - table;
  CRasterPictureObject picture;
  try {
    picture.SetFromBitmapPrimitive(&primitive);
  } catch (int) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 22)) return 0;
  LoadAsFile(data, size);
  LoadAsPrimitive(data, size);
  return 0;
}
