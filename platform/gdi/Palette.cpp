// Logical palettes: entries, nearest-colour lookup, the system and halftone palettes.
#include "platform/gdi/Palette.h"

#include <cstring>

// Searches and edits lists of palette entries and converts them to and from the packed LOGPALETTE
// block. Blocks are checked against their byte size before entries are copied, and ranges are
// clipped to the entries that exist, so callers must look at the returned count. The lookup scans
// all entries in order and stops early only at an exact match. The halftone palette is built from
// the static colours, so changing those changes both.
UINT GetNearestPaletteIndex(const PALETTEENTRY* entries, std::size_t count, COLORREF color) {
  if (entries == nullptr || count == 0) return kNoPaletteIndex;
  const int r = GetRValue(color);
  const int g = GetGValue(color);
  const int b = GetBValue(color);
  UINT best = 0;
  // A negative value means nothing is chosen yet, so the first entry is taken whatever its
  // distance. Real distances reach at most 3 * 255 * 255 = 195075, well inside an int.
  int bestDistance = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const int dr = entries[i].peRed - r;
    const int dg = entries[i].peGreen - g;
    const int db = entries[i].peBlue - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<UINT>(i);
      if (distance == 0) break;
    }
  }
  return best;
}

std::optional<CPaletteData> CPaletteData::FromLogPalette(const LOGPALETTE* palette, std::size_t bytes) {
  if (palette == nullptr || bytes < kLogPaletteHeaderSize) return std::nullopt;
  const auto* raw = reinterpret_cast<const BYTE*>(palette);
  WORD version;
  WORD count;
  std::memcpy(&version, raw, sizeof version);
  std::memcpy(&count, raw + 2, sizeof count);
  if (version != kPaletteVersion || count == 0) return std::nullopt;
  // Dividing the space left avoids multiplying an untested count: 12 bytes leave 8 after the
  // header, room for 2 entries, so a count of 3 is refused. The header check above keeps the
  // subtraction from wrapping.
  if ((bytes - kLogPaletteHeaderSize) / sizeof(PALETTEENTRY) < count) return std::nullopt;
  std::vector<PALETTEENTRY> entries(count);
  std::memcpy(entries.data(), raw + kLogPaletteHeaderSize, count * sizeof(PALETTEENTRY));
  return CPaletteData(std::move(entries));
}

std::vector<BYTE> CPaletteData::ToLogPalette() const {
  // The count field is 16 bits wide, so it is capped before the cast; a plain cast of 65536 would
  // give 0.
  const WORD count = static_cast<WORD>(m_entries.size() > 0xFFFF ? 0xFFFF : m_entries.size());
  std::vector<BYTE> block(kLogPaletteHeaderSize + count * sizeof(PALETTEENTRY));
  const WORD version = kPaletteVersion;
  std::memcpy(block.data(), &version, sizeof version);
  std::memcpy(block.data() + 2, &count, sizeof count);
  if (count > 0) std::memcpy(block.data() + kLogPaletteHeaderSize, m_entries.data(), count * sizeof(PALETTEENTRY));
  return block;
}

UINT CPaletteData::GetEntries(UINT start, UINT count, PALETTEENTRY* out) const {
  if (start >= m_entries.size()) return 0;
  // Cannot wrap, because start is below the size. With 256 entries, start 250 and count 10, six
  // are copied.
  const UINT available = static_cast<UINT>(m_entries.size()) - start;
  const UINT copied = count < available ? count : available;
  // With a null out nothing is written, yet the clipped count is still returned.
  if (out != nullptr && copied > 0) std::memcpy(out, m_entries.data() + start, copied * sizeof(PALETTEENTRY));
  return copied;
}

UINT CPaletteData::SetEntries(UINT start, UINT count, const PALETTEENTRY* in) {
  if (in == nullptr || start >= m_entries.size()) return 0;
  const UINT available = static_cast<UINT>(m_entries.size()) - start;
  const UINT copied = count < available ? count : available;
  if (copied > 0) std::memcpy(m_entries.data() + start, in, copied * sizeof(PALETTEENTRY));
  return copied;
}

bool CPaletteData::Resize(UINT count) {
  if (count == 0 || count > 0xFFFF) return false;
  // Growing keeps the existing entries and shrinking drops those at the end.
  m_entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  return true;
}

const std::array<PALETTEENTRY, 20>& SystemPaletteColors() {
  static const std::array<PALETTEENTRY, 20> colors = {{
      {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
      {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
      {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
      {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
  }};
  return colors;
}

CPaletteData HalftonePalette() {
  const auto& statics = SystemPaletteColors();
  std::vector<PALETTEENTRY> entries;
  entries.reserve(256);
  entries.insert(entries.end(), statics.begin(), statics.begin() + 10);
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        entries.push_back(
            PALETTEENTRY{static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0});
      }
    }
  }
  for (int k = 1; k <= 20; ++k) {
    // Adding 10, half of 21 rounded down, rounds to nearest: k = 1 gives 265 / 21 = 12 and k = 20
    // gives 5110 / 21 = 243. Black and white are left out because the static colours hold them.
    const BYTE level = static_cast<BYTE>((255 * k + 10) / 21);
    entries.push_back(PALETTEENTRY{level, level, level, 0});
  }
  entries.insert(entries.end(), statics.begin() + 10, statics.end());
  return CPaletteData(std::move(entries));
}
