// The presentation's colour references resolved to palette indexes of the
// document, which fills with the presentation's colours in order of use.
#include <algorithm>

#include "document/CPlexarDoc.h"
#include "exchange/presentation/CPowerPointImporter.h"

namespace {

std::uint32_t ShapeProperty(const std::map<std::uint16_t, std::uint32_t>& properties, std::uint16_t id,
                            std::uint32_t fallback) {
  const auto found = properties.find(id);
  return found != properties.end() ? found->second : fallback;
}

// The shape property a system colour's index byte names; 0 for none.
std::uint16_t SystemColorProperty(std::uint32_t index) {
  switch (index) {
    case 0xF0:
    case 0xF1:
    case 0xF4:
    case 0xF7:
    case 0xFF:
      return 0x181;
    case 0xF2:
      return 0x1C0;
    case 0xF3:
      return 0x201;
    case 0xF5:
      return 0x183;
    case 0xF6:
      return 0x1C2;
    default:
      return 0;
  }
}

// For c and p in 0..255 each case stays in 0..255, so ResolveColor can shift the channels back
// together without one spilling into the next. Case 1 scales towards black and case 2 towards
// white; an unknown function leaves the channel as it is.
int ApplyColorFunction(int c, int function, int p) {
  switch (function) {
    case 1:
      return p * c / 256;
    case 2:
      return (255 * (255 - p) + p * c) / 256;
    case 3:
      return std::min(c + p, 255);
    case 4:
      return std::max(c - p, 0);
    case 5:
      return std::max(p - c, 0);
    case 6:
      return c >= p ? 255 : 0;
    default:
      return c;
  }
}

}  // namespace

// The top byte picks the reading. 0xFE and 0xFF are dropped, leaving a plain colour; 0x10 without
// 0x08 is a system colour; 0x08 takes the scheme index from the low byte; otherwise 0x01 or 0x02
// makes the whole top byte the index. A base of -1 turns the blending at the end off.
BYTE CPowerPointImporter::ResolveColor(std::uint32_t colour, int base) {
  if ((colour >> 24) >= 0xFE) colour &= 0xFFFFFF;
  const std::uint32_t flags = colour >> 24;
  std::uint32_t rgb = colour & 0xFFFFFF;
  const CPptColorScheme& scheme = m_pColorScheme != nullptr ? *m_pColorScheme : DefaultColorScheme();
  if ((flags & 0x1B) != 0) {
    if ((flags & 0x10) != 0 && (flags & 0x08) == 0) {
      std::uint32_t start = 0xFAFBFC;
      const std::uint16_t property = SystemColorProperty(colour & 0xFF);
      if (property != 0) {
        // A property that is named but not set reads as 0 and so starts from black, not from the
        // fixed colour. The nested call goes through AddPaletteColor too, so the start colour can
        // take up a palette entry of its own.
        const std::uint32_t value = ShapeProperty(m_ShapeProperties, property, 0);
        // A system colour naming another system colour would go round in
        // circles; it starts from the fixed colour instead.
        if ((value & 0x10000000) == 0)
          start = m_pDocument->m_Drawing.GetPaletteColor(ResolveColor(value, -1)) & 0xFFFFFF;
      }
      int c[3] = {static_cast<int>(start & 0xFF), static_cast<int>((start >> 8) & 0xFF),
                  static_cast<int>((start >> 16) & 0xFF)};
      // With 0x108001F0 and a white property 0x181, function is 1 and p is 128, so each channel
      // becomes 128 * 255 / 256 = 127.
      const int p = static_cast<int>((colour >> 16) & 0xFF);
      const int function = static_cast<int>((colour >> 8) & 0xF);
      const std::uint32_t bits = colour & 0xF000;
      // Grey is taken before the function, the two inversions act on its result.
      if ((bits & 0x8000) != 0) {
        const int grey = (c[0] + c[1] + c[2]) / 3;
        c[0] = c[1] = c[2] = grey;
      }
      for (int& v : c) {
        v = ApplyColorFunction(v, function, p);
        if ((bits & 0x4000) != 0) v ^= 0x80;
        if ((bits & 0x2000) != 0) v = 255 - v;
      }
      rgb = static_cast<std::uint32_t>(c[0]) | static_cast<std::uint32_t>(c[1]) << 8 |
            static_cast<std::uint32_t>(c[2]) << 16;
    } else if ((flags & 0x08) != 0) {
      rgb = ColorFromScheme(scheme, colour & 0xFF);
    } else {
      rgb = ColorFromScheme(scheme, flags);
    }
  }
  if (base >= 0 && base < m_PaletteUsed) {
    const COLORREF old = m_pDocument->m_Drawing.GetPaletteColor(static_cast<BYTE>(base));
    std::uint32_t blended = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int c = static_cast<int>((rgb >> shift) & 0xFF);
      const int o = static_cast<int>((old >> shift) & 0xFF);
      // The sum of both channels less 255, not below 0: 200 over 100 gives 45. A white entry
      // leaves the colour unchanged, a black one gives black.
      const int v = c > 255 - o ? c - (255 - o) : 0;
      blended |= static_cast<std::uint32_t>(v) << shift;
    }
    rgb = blended;
  }
  return AddPaletteColor(rgb);
}

BYTE CPowerPointImporter::AddPaletteColor(COLORREF rgb) {
  CDrawing& drawing = m_pDocument->m_Drawing;
  rgb &= 0xFFFFFF;
  for (int i = 0; i < m_PaletteUsed; ++i)
    if ((drawing.GetPaletteColor(static_cast<BYTE>(i)) & 0xFFFFFF) == rgb) return static_cast<BYTE>(i);
  // Entries below m_PaletteUsed are never replaced, so indexes already handed out stay valid. Once
  // all 256 are used, the nearest existing colour has to do.
  if (m_PaletteUsed < 256) {
    drawing.SetPaletteColor(static_cast<BYTE>(m_PaletteUsed), rgb);
    return static_cast<BYTE>(m_PaletteUsed++);
  }
  return static_cast<BYTE>(drawing.GetNearestColorIndex(rgb));
}
