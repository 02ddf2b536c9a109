// Fuzz target: font data through the TrueType table directory and the
// PostScript-name reader. Nothing may be read outside the data: a table
// found lies within it, and a name read is a part of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "export/vector/TrueTypeName.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  // A copy of exactly the input's size, so that any read past it is seen.
  std::vector<unsigned char> font(data, data + size);
  for (const char* tag : {"name", "glyf", "head", "cmap"}) {
    std::size_t length = 0;
    const unsigned char* table = FindFontTable(font.data(), font.size(), tag, &length);
    if (table == nullptr) continue;
    Check(table >= font.data() && length <= font.size() - static_cast<std::size_t>(table - font.data()));
  }
  CString name("unchanged");
  if (ReadPostScriptName(name, font.data(), font.size())) {
    Check(static_cast<std::size_t>(name.GetLength()) <= font.size());
  } else {
    Check(name == "unchanged");
  }
  return 0;
}
