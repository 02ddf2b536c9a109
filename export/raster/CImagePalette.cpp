// The palette object of a picture.
#include "export/raster/CImagePalette.h"

#include <vector>

#include "platform/gdi/GdiFunctions.h"

// Builds a GDI palette from separate channel arrays by way of a LOGPALETTE block, and answers
// colour queries against it. The methods share the inherited m_hObject: creation refuses to
// replace an existing handle, and the queries return -1 or 0 while there is none.
BOOL CImagePalette::CreateFromChannels(int count, const BYTE* red, const BYTE* green, const BYTE* blue) {
  if (m_hObject || count < 1 || count > 256 || !red || !green || !blue) return FALSE;
  std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) entries[i] = PALETTEENTRY{red[i], green[i], blue[i], 0};
  const std::vector<BYTE> block = CPaletteData(entries).ToLogPalette();
  return Attach(::CreatePalette(reinterpret_cast<const LOGPALETTE*>(block.data())));
}

int CImagePalette::GetNearestIndex(BYTE red, BYTE green, BYTE blue) const {
  if (!m_hObject) return -1;
  const UINT index = ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), RGB(red, green, blue));
  // The unsigned no-match value becomes -1, which callers can test as an int.
  return index == kNoPaletteIndex ? -1 : static_cast<int>(index);
}

int CImagePalette::GetEntryRGB(int index, BYTE* red, BYTE* green, BYTE* blue) const {
  if (!m_hObject || index < 0 || index > 255) return 0;
  PALETTEENTRY entry{};
  // On failure the outputs are left untouched, so callers must set their own defaults first.
  if (::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), static_cast<UINT>(index), 1, &entry) != 1) return 0;
  if (red) *red = entry.peRed;
  if (green) *green = entry.peGreen;
  if (blue) *blue = entry.peBlue;
  return 1;
}

int CImagePalette::GetEntryCount() const {
  if (!m_hObject) return 0;
  // Asking for zero entries with no buffer makes GDI return the palette's size.
  return static_cast<int>(::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), 0, 0, nullptr));
}
