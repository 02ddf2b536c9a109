// Fuzz target: bytes read as a ".pal" palette file; what was read is
// written and read again to the same colours.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/PaletteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  COLORREF colors[kPaletteFileEntries] = {};
  const int entries = ParsePaletteFile(text, colors);
  if (entries < 0 || entries > kPaletteFileEntries) std::abort();
  COLORREF again[kPaletteFileEntries] = {};
  if (ParsePaletteFile(FormatPaletteFile(colors), again) != kPaletteFileEntries) std::abort();
  for (int i = 0; i < kPaletteFileEntries; ++i)
    if (again[i] != colors[i]) std::abort();
  return 0;
}
