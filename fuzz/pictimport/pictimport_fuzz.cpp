// Fuzz target: bytes read as a PICT file (leading header included) by the
// PICT importer's memory-buffer reader, every primitive's blocks checked
// against the lengths they claim, then the primitives turned into objects
// inside a group on a test page.
//
// Input: byte 0 picks the importer's scale (bits 0-1: 1, 2, 0.5 or 10); the
// rest are the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "objects/picture/import/CPictImporter.h"
#include "tests/support/ImportScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (std::size_t{1} << 20)) return 0;
  static const double kScales[] = {1.0, 2.0, 0.5, 10.0};
  CPictImporter importer(kScales[data[0] & 3]);
  importer.ReadBuffer(data + 1, size - 1);

  // Reading every byte a block claims lets the sanitizer catch a length
  // that runs past its block.
  volatile unsigned sum = 0;
  for (const auto& primitive : importer.GetPrimitives()) {
    if (primitive->m_Kind == kTextPrimitive) {
      const auto& text = static_cast<const CTextPrimitive&>(*primitive);
      if (text.m_Text) sum = sum + static_cast<unsigned>(std::strlen(text.m_Text.get()));
      sum = sum + static_cast<unsigned>(std::strlen(text.m_FaceName));
    } else if (primitive->m_Kind == kBitmapPrimitive) {
      const auto& bitmap = static_cast<const CBitmapPrimitive&>(*primitive);
      if (bitmap.m_Pixels) {
        for (std::size_t i = 0; i < bitmap.m_PixelBytes; i += 4096) sum = sum + bitmap.m_Pixels.get()[i];
        if (bitmap.m_PixelBytes != 0) sum = sum + bitmap.m_Pixels.get()[bitmap.m_PixelBytes - 1];
      }
      if (bitmap.m_ColorTable && bitmap.m_ColorTableBytes != 0) {
        sum = sum + bitmap.m_ColorTable.get()[bitmap.m_ColorTableBytes - 1];
      }
    }
  }
  import_scene::ImportPage scene;
  importer.CreateShapes(scene.group.get(), nullptr);
  return 0;
}
