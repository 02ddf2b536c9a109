// .bmp pictures through the DIB file functions.
#include "export/raster/CBmpImageImpl.h"

#include "export/raster/DibFiles.h"
#include "export/raster/DibUtils.h"

// Moves a picture between a .bmp file and the DIB held in memory, switching the colour table to
// RGB values while the file is written.
int CBmpImageImpl::Load(const char* fileName) {
  TakeName(fileName);
  if (!AdoptDib(LoadDibFile(m_fileName))) return 0;
  m_flags = m_bitCount <= 8 ? 0 : kFlagsTrueColor;
  m_transparentIndex = -1;
  if (HPALETTE handle = MakeDibPalette(m_dib, 0)) {
    auto* palette = new CImagePalette;
    palette->Attach(handle);
    SetPaletteObject(palette);
  }
  return 1;
}

int CBmpImageImpl::Save(const char* fileName) {
  TakeName(fileName);
  if (!m_dib) return 0;
  const HPALETTE palette = m_palette ? static_cast<HPALETTE>(m_palette->GetSafeHandle()) : nullptr;
  // The file must carry real colours, not indexes into a palette object, so the table is converted
  // before the write and put back whether or not saving worked.
  if (m_palette) SetDibColorUsage(m_dib, palette, kDibUseRgbColors);
  const int result = SaveDibFile(m_fileName, m_dib);
  if (m_palette) SetDibColorUsage(m_dib, palette, kDibUsePaletteIndexes);
  return result;
}
