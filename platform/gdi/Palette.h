// Logical palettes: entries, nearest-colour lookup, the system and halftone palettes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/base/WinTypes.h"

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

// A variable-length block: palNumEntries entries follow the two words.
struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

constexpr WORD kPaletteVersion = 0x300;
constexpr std::size_t kLogPaletteHeaderSize = 4;

// peFlags.
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

// What the nearest-index lookup answers for an empty palette: the value of
// CLR_INVALID, which the GDI types header defines.
constexpr UINT kNoPaletteIndex = 0xFFFFFFFF;

// The index of the entry nearest to the colour's red, green and blue (its
// high byte is ignored) by squared distance; the first of equal distances
// wins. kNoPaletteIndex when there are no entries.
UINT GetNearestPaletteIndex(const PALETTEENTRY* entries, std::size_t count, COLORREF color);

// The data behind a palette object.
class CPaletteData {
 public:
  CPaletteData() = default;
  explicit CPaletteData(std::vector<PALETTEENTRY> entries) : m_entries(std::move(entries)) {}

  // From a LOGPALETTE block of the given size: refused when the version is
  // not 0x300, there are no entries, or the entries do not fit.
  static std::optional<CPaletteData> FromLogPalette(const LOGPALETTE* palette, std::size_t bytes);
  // The LOGPALETTE block for these entries (at most 65535 of them are kept).
  std::vector<BYTE> ToLogPalette() const;

  UINT GetEntryCount() const { return static_cast<UINT>(m_entries.size()); }
  // Copy a range out of or into the palette, limited to the existing
  // entries; the number of entries copied is returned.
  UINT GetEntries(UINT start, UINT count, PALETTEENTRY* out) const;
  UINT SetEntries(UINT start, UINT count, const PALETTEENTRY* in);
  // New entries are black with no flags. Refused for 0 or more than 65535.
  bool Resize(UINT count);
  UINT GetNearestPaletteIndex(COLORREF color) const {
    return ::GetNearestPaletteIndex(m_entries.data(), m_entries.size(), color);
  }
  const std::vector<PALETTEENTRY>& Entries() const { return m_entries; }

 private:
  std::vector<PALETTEENTRY> m_entries;
};

// The 20 static colours of a palette device: the first ten take indexes
// 0-9, the last ten 246-255 of the system palette.
const std::array<PALETTEENTRY, 20>& SystemPaletteColors();

// Our halftone palette of 256 entries:
//   0-9      the first ten static colours
//   10-225   a 6x6x6 colour cube, levels 0, 51, 102, 153, 204, 255;
//            index 10 + 36 * r + 6 * g + b for level numbers r, g, b
//   226-245  twenty greys, 255 * k / 21 rounded for k = 1..20
//   246-255  the last ten static colours
CPaletteData HalftonePalette();
