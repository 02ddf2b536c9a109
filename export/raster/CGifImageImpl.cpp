// GIF pictures through the GIF reader and writer.
#include "export/raster/CGifImageImpl.h"

#include <cstring>

#include "export/raster/GifFile.h"
#include "export/raster/RasterMessage.h"
#include "platform/gdi/GdiFunctions.h"

// Carries pictures between GIF files and the DIB held by the base class. Loading decodes the file
// into a CGifPicture, creates an 8-bit DIB of that size, copies the rows in and then attaches the
// palette. Saving collects up to 256 palette entries, hands them to the writer with the DIB's
// rows, and turns the writer's result into 1 or 0, with a message for the failures that have one.
int CGifImageImpl::Load(const char* fileName) {
  TakeName(fileName);
  CGifPicture picture;
  if (!ReadGifFile(m_fileName, picture)) return 0;
  // A GIF from which no image was decoded still counts as loaded; nothing is created, so a picture
  // already held stays.
  if (picture.width == 0) return 1;
  if (Create(picture.width, picture.height, 8, -1) == 0) return 0;
  const std::size_t width = static_cast<std::size_t>(picture.width);
  if (picture.pixels.size() < width * static_cast<std::size_t>(picture.height)) return 0;
  for (int row = 0; row < picture.height; ++row) {
    // Decoded rows run from the top, DIB rows from the bottom: with a height of 3, row 0 goes to
    // DIB row 2. Only width bytes are copied, because the stride may include padding.
    std::memcpy(m_bits + static_cast<std::size_t>(picture.height - 1 - row) * m_stride,
                picture.pixels.data() + static_cast<std::size_t>(row) * width, width);
  }
  m_transparentIndex = picture.transparentIndex;
  // The palette must follow Create, which deletes the one held before.
  if (picture.paletteCount > 0) {
    SetPaletteChannels(picture.paletteCount, picture.red, picture.green, picture.blue);
  }
  return 1;
}

int CGifImageImpl::Save(const char* fileName) {
  TakeName(fileName);
  if (m_bitCount > 8) {
    ShowRasterMessage("GIF Images must be 8 bit or less");
    return 0;
  }
  if (!m_dib) return 0;
  PALETTEENTRY entries[256] = {};
  int count = 0;
  // An attached palette takes precedence because attaching it turns the DIB's table into palette
  // indexes, which are not colours.
  if (m_palette) {
    count = static_cast<int>(::GetPaletteEntries(static_cast<HPALETTE>(m_palette->GetSafeHandle()), 0, 256, entries));
  } else {
    // Without a palette object the DIB's own colour table is the palette.
    count = ColorTableCount() < 256 ? ColorTableCount() : 256;
    for (int i = 0; i < count; ++i) {
      RGBQUAD quad{};
      std::memcpy(&quad, ColorTable() + i, sizeof quad);
      entries[i] = PALETTEENTRY{quad.rgbRed, quad.rgbGreen, quad.rgbBlue, 0};
    }
  }
  CGifSource source;
  source.width = m_width;
  source.height = m_height;
  source.bitCount = m_bitCount;
  source.bits = m_bits;
  source.stride = m_stride;
  source.palette = entries;
  source.paletteCount = count;
  switch (WriteGifFile(m_fileName, source)) {
    case GifWriteResult::ok: return 1;
    case GifWriteResult::notEightBit: ShowRasterMessage("GIF Images must be 8 bit or less"); return 0;
    case GifWriteResult::cannotOpen: ShowRasterMessage("Can't open GIF for writing"); return 0;
    case GifWriteResult::writeError: ShowRasterMessage("Write Error in GIF file"); return 0;
    case GifWriteResult::badPicture: return 0;
  }
  return 0;
}
