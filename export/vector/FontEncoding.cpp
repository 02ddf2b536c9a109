// Glyph names of code-page characters.
#include "export/vector/FontEncoding.h"

#include <array>

namespace {

// The first name of every Unicode value of the basic plane, built once:
// both writers ask for up to 256 names per font.
const std::array<std::int32_t, 0x10000>& FirstNameIndex() {
  static const std::array<std::int32_t, 0x10000> index = [] {
    std::array<std::int32_t, 0x10000> built;
    built.fill(-1);
    for (std::size_t i = 0; kGlyphNames[i].name != nullptr; ++i) {
      std::int32_t& slot = built[kGlyphNames[i].unicode];
      if (slot < 0) slot = static_cast<std::int32_t>(i);
    }
    return built;
  }();
  return index;
}

}  // namespace

const char* GlyphName(int code, int codePage) {
  const CodePageTableInfo* table = CodePageTable(codePage);
  if (table == nullptr) return nullptr;
  for (std::size_t i = 0; i < table->count; ++i) {
    if (table->pairs[i].code != code) continue;
    const std::int32_t entry = FirstNameIndex()[table->pairs[i].unicode];
    return entry < 0 ? nullptr : kGlyphNames[entry].name;
  }
  return nullptr;
}
