// The picture behind CImageFile: pixel access, palettes and drawing.
#include "export/raster/CImageImpl.h"

#include <cstring>
#include <vector>

#include "export/raster/DibUtils.h"
#include "platform/base/Debug.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

// The selected palette of a DC for one drawing call.
class PaletteScope {
 public:
  PaletteScope(HDC dc, CImagePalette* palette) : m_dc(dc) {
    // With no usable palette nothing is selected and m_previous stays null, so the destructor has
    // nothing to restore; the DC's current palette is realized all the same.
    if (palette && palette->GetSafeHandle()) {
      m_previous = ::SelectPalette(dc, static_cast<HPALETTE>(palette->GetSafeHandle()), FALSE);
    }
    ::RealizePalette(dc);
  }
  ~PaletteScope() {
    if (m_previous) ::SelectPalette(m_dc, m_previous, FALSE);
  }
  PaletteScope(const PaletteScope&) = delete;
  PaletteScope& operator=(const PaletteScope&) = delete;

 private:
  HDC m_dc;
  HPALETTE m_previous = nullptr;
};

}  // namespace

CImageImpl::~CImageImpl() { FreePicture(); }

// The unlock matches the lock AdoptDib leaves in place for the picture's lifetime. Sizes, flags
// and the transparent index are not reset, and a second call finds only null pointers and does
// nothing.
void CImageImpl::FreePicture() {
  if (m_hDib) {
    GlobalUnlock(m_hDib);
    GlobalFree(m_hDib);
  }
  m_hDib = nullptr;
  m_dib = nullptr;
  m_dibBytes = 0;
  m_bits = nullptr;
  delete m_palette;
  m_palette = nullptr;
}

// Checks the block completely before touching the present picture, then takes ownership of it and
// leaves it locked so that m_dib and m_bits stay valid. Success also deletes the old palette, so a
// new one must be attached afterwards.
bool CImageImpl::AdoptDib(HGLOBAL block) {
  BYTE* dib = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  const std::size_t size = block ? GlobalSize(block) : 0;
  // The header stays zero when the block is missing or too short, and its biSize of 0 then fails
  // the test below.
  BITMAPINFOHEADER header{};
  if (dib && size >= sizeof header) std::memcpy(&header, dib, sizeof header);
  const std::size_t offset = dib && size >= sizeof header ? DibBitsOffset(dib) : 0;
  // Rows are rounded up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
  // = 8 units, or 32 bytes.
  const std::size_t stride =
      ((static_cast<std::size_t>(header.biWidth > 0 ? header.biWidth : 0) * header.biBitCount + 31) / 32) * 4;
  // The offset is compared with the size before the subtraction, which is unsigned and would
  // otherwise wrap. Requiring a positive height admits only bottom-up DIBs, as the pixel methods
  // assume.
  const bool fits = dib && header.biSize == sizeof header && header.biWidth > 0 && header.biHeight > 0 &&
                    (header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS) &&
                    offset <= size && stride * static_cast<std::size_t>(header.biHeight) <= size - offset;
  if (!fits) {
    if (dib) GlobalUnlock(block);
    if (block) GlobalFree(block);
    return false;
  }
  FreePicture();
  m_hDib = block;
  m_dib = dib;
  m_dibBytes = size;
  m_width = header.biWidth;
  m_height = header.biHeight;
  m_bitCount = header.biBitCount;
  m_stride = stride;
  m_bits = dib + offset;
  // 16-bit pixels are 5-5-5 unless the DIB carries masks of its own (the
  // bits offset above already counts them, so they lie within the block).
  DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (header.biCompression == BI_BITFIELDS) std::memcpy(masks, dib + sizeof header, sizeof masks);
  m_red = DibChannel(masks[0]);
  m_green = DibChannel(masks[1]);
  m_blue = DibChannel(masks[2]);
  return true;
}

int CImageImpl::Create(int width, int height, int bitCount, int flags) {
  // Negative flags mean a choice by depth: 8 bits give 0, 24 bits give kFlagsTrueColor.
  m_flags = flags >= 0 ? flags : (bitCount <= 8 ? 0 : kFlagsTrueColor);
  // The old picture is released before the new one is allocated, so a failed Create leaves no
  // picture, with the requested sizes and a stride of 0.
  FreePicture();
  m_width = width;
  m_height = height;
  m_bitCount = bitCount;
  m_stride = 0;
  if (!AdoptDib(CreateEmptyDib(bitCount, width, height))) return 0;
  return static_cast<int>(m_stride);
}

// Tests the sizes alone, which outlive a freed picture; the pixel methods therefore check m_bits
// as well.
int CImageImpl::IsInside(int x, int y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }

int CImageImpl::GetPixelIndex(int x, int y) const {
  if (!m_bits || !IsInside(x, y) || m_bitCount > 8) return -1;
  const BYTE* row = m_bits + static_cast<std::size_t>(y) * m_stride;
  const std::size_t bit = static_cast<std::size_t>(x) * m_bitCount;
  // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 starts at bit 12, that
  // is byte 1 with a shift of 8 - 4 - 4 = 0, the low half.
  const int shift = 8 - m_bitCount - static_cast<int>(bit % 8);
  return (row[bit / 8] >> shift) & ((1 << m_bitCount) - 1);
}

int CImageImpl::SetPixelIndex(int x, int y, int index) {
  if (!m_bits || !IsInside(x, y) || m_bitCount > 8) return 0;
  BYTE* row = m_bits + static_cast<std::size_t>(y) * m_stride;
  const std::size_t bit = static_cast<std::size_t>(x) * m_bitCount;
  const int shift = 8 - m_bitCount - static_cast<int>(bit % 8);
  // The mask protects the neighbouring pixels in the byte and drops index bits beyond the depth.
  // At 4 bits, x = 2 has the mask 0xF0, so index 18 is stored as 2.
  const int mask = ((1 << m_bitCount) - 1) << shift;
  row[bit / 8] = static_cast<BYTE>((row[bit / 8] & ~mask) | ((index << shift) & mask));
  return 1;
}

const RGBQUAD* CImageImpl::ColorTable() const {
  return m_dib ? reinterpret_cast<const RGBQUAD*>(m_dib + sizeof(BITMAPINFOHEADER)) : nullptr;
}

int CImageImpl::ColorTableCount() const {
  if (!m_dib || m_bitCount > 8) return 0;
  return static_cast<int>(DibTableBytes(m_dib) / sizeof(RGBQUAD));
}

int CImageImpl::GetPixelRGB(int x, int y, BYTE* red, BYTE* green, BYTE* blue) const {
  if (!m_bits || !IsInside(x, y)) return 0;
  BYTE r = 0;
  BYTE g = 0;
  BYTE b = 0;
  if (m_bitCount <= 8) {
    const int index = GetPixelIndex(x, y);
    // The palette is asked first because its attachment replaced the table's colours with indexes.
    // An index past the end of either leaves the colour black, and the call still answers 1.
    if (m_palette) {
      m_palette->GetEntryRGB(index, &r, &g, &b);
    } else if (index < ColorTableCount()) {
      RGBQUAD quad{};
      std::memcpy(&quad, ColorTable() + index, sizeof quad);
      r = quad.rgbRed;
      g = quad.rgbGreen;
      b = quad.rgbBlue;
    }
  } else {
    const BYTE* p = m_bits + static_cast<std::size_t>(y) * m_stride + static_cast<std::size_t>(x) * (m_bitCount / 8);
    if (m_bitCount == 16) {
      // 16-bit pixels are stored low byte first; the channels taken from the DIB's masks then
      // extract each colour.
      const DWORD v = p[0] | (p[1] << 8);
      r = static_cast<BYTE>(m_red.Read(v));
      g = static_cast<BYTE>(m_green.Read(v));
      b = static_cast<BYTE>(m_blue.Read(v));
    } else {
      b = p[0];
      g = p[1];
      r = p[2];
    }
  }
  if (red) *red = r;
  if (green) *green = g;
  if (blue) *blue = b;
  return 1;
}

int CImageImpl::SetPixelRGB(int x, int y, BYTE red, BYTE green, BYTE blue) {
  if (!m_bits || !IsInside(x, y)) return 0;
  // The flag is set when a palette is attached, and from then on the colour is matched against the
  // palette object. Without it, a picture of 8 bits or fewer is matched against its own table.
  if (m_flags & kFlagPaletteColors) {
    if (!m_palette) return 0;
    return SetPixelIndex(x, y, m_palette->GetNearestIndex(red, green, blue));
  }
  if (m_bitCount <= 8) {
    std::vector<PALETTEENTRY> entries;
    for (int i = 0; i < ColorTableCount(); ++i) {
      RGBQUAD quad{};
      std::memcpy(&quad, ColorTable() + i, sizeof quad);
      entries.push_back(PALETTEENTRY{quad.rgbRed, quad.rgbGreen, quad.rgbBlue, 0});
    }
    const UINT index = ::GetNearestPaletteIndex(entries.data(), entries.size(), RGB(red, green, blue));
    return index == kNoPaletteIndex ? 0 : SetPixelIndex(x, y, static_cast<int>(index));
  }
  BYTE* p = m_bits + static_cast<std::size_t>(y) * m_stride + static_cast<std::size_t>(x) * (m_bitCount / 8);
  if (m_bitCount == 16) {
    const DWORD v = m_red.Write(red) | m_green.Write(green) | m_blue.Write(blue);
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>(v >> 8);
  } else {
    p[0] = blue;
    p[1] = green;
    p[2] = red;
  }
  return 1;
}

void CImageImpl::UsePaletteIndexes() {
  // The value 3 includes kFlagPaletteColors, which switches SetPixelRGB to the palette.
  m_flags = kFlagsWithPalette;
  if (m_dib && m_palette) SetDibColorUsage(m_dib, static_cast<HPALETTE>(m_palette->GetSafeHandle()), 1);
}

int CImageImpl::SetPaletteObject(CImagePalette* palette) {
  // Setting the palette already held must return here, or the delete below would destroy the
  // object being kept.
  if (palette == m_palette) return palette != nullptr;
  delete m_palette;
  m_palette = palette;
  // Null removes the palette and answers 0, so here 0 does not mean that nothing changed.
  if (!m_palette) return 0;
  UsePaletteIndexes();
  return 1;
}

int CImageImpl::SetPaletteChannels(int count, const BYTE* red, const BYTE* green, const BYTE* blue) {
  if (!red) return 0;
  // Green is settled before blue, so red alone supplies all three channels and gives a grey
  // palette.
  if (!green) green = red;
  if (!blue) blue = green;
  auto* palette = new CImagePalette;
  if (!palette->CreateFromChannels(count, red, green, blue)) {
    // The new palette has no owner yet, so it is deleted here; the one in use is left alone.
    delete palette;
    return 0;
  }
  return SetPaletteObject(palette);
}

int CImageImpl::SetPalette(int count, const BYTE* triples) {
  // The upper limit also protects the three fixed arrays. Entry 2 takes its channels from bytes 6,
  // 7 and 8 of the triples.
  if (!triples || count < 1 || count > 256) return 0;
  if (m_palette) TRACE("CImageImpl::imagePalette already exists!\n");
  BYTE red[256];
  BYTE green[256];
  BYTE blue[256];
  for (int i = 0; i < count; ++i) {
    red[i] = triples[3 * i];
    green[i] = triples[3 * i + 1];
    blue[i] = triples[3 * i + 2];
  }
  return SetPaletteChannels(count, red, green, blue);
}

// Moves the block, palette and pixel layout without copying any pixels, after freeing this
// object's own picture. A file name is not part of the move.
void CImageImpl::TakeOver(CImageImpl& other) {
  // Without this test FreePicture would destroy the very picture to be moved.
  if (&other == this) return;
  FreePicture();
  m_hDib = other.m_hDib;
  m_dib = other.m_dib;
  m_dibBytes = other.m_dibBytes;
  m_transparentIndex = other.m_transparentIndex;
  m_palette = other.m_palette;
  m_bits = other.m_bits;
  m_width = other.m_width;
  m_height = other.m_height;
  m_bitCount = other.m_bitCount;
  m_flags = other.m_flags;
  m_stride = other.m_stride;
  m_red = other.m_red;
  m_green = other.m_green;
  m_blue = other.m_blue;
  // Clearing the owning pointers keeps the other's destructor from freeing what now belongs here.
  other.m_hDib = nullptr;
  other.m_dib = nullptr;
  other.m_dibBytes = 0;
  other.m_bits = nullptr;
  other.m_palette = nullptr;
}

int CImageImpl::Draw(CDC* dc, int xDest, int yDest, int width, int height, int xSrc, int ySrc) {
  if (!m_dib) return 0;
  // A missing DC counts as success; 0 is kept for having no picture.
  if (!dc || !dc->GetSafeHdc()) return 1;
  const HDC hdc = dc->GetSafeHdc();
  PaletteScope palette(hdc, m_palette);
  // The -1 defaults are replaced before the sign test, so only other negative sizes end the call
  // undrawn. The transparent index plays no part in this method.
  if (width == -1) width = m_width;
  if (height == -1) height = m_height;
  if (width < 0 || height < 0) return 1;
  const UINT usage = (m_palette && m_bitCount <= 8) ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  ::SetDIBitsToDevice(hdc, xDest, yDest, static_cast<DWORD>(width), static_cast<DWORD>(height), xSrc, ySrc, 0,
                      static_cast<UINT>(m_height), m_bits, reinterpret_cast<const BITMAPINFO*>(m_dib), usage);
  return 1;
}

int CImageImpl::StretchDraw(CDC* dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                            int srcWidth, int srcHeight) {
  if (!m_dib) return 0;
  if (!dc || !dc->GetSafeHdc()) return 1;
  const HDC hdc = dc->GetSafeHdc();
  if (destWidth == -1) destWidth = m_width;
  if (destHeight == -1) destHeight = m_height;
  if (srcWidth == -1) srcWidth = m_width - xSrc;
  if (srcHeight == -1) srcHeight = m_height - ySrc;
  PaletteScope palette(hdc, m_palette);
  // COLORONCOLOR drops surplus rows and columns instead of combining them, which keeps the mask
  // below purely black and white when shrinking.
  dc->SetStretchBltMode(COLORONCOLOR);
  const bool indexed = m_palette && m_bitCount <= 8;
  const UINT usage = indexed ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(m_dib);
  auto stretch = [&](DWORD rop) {
    ::StretchDIBits(hdc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, m_bits, info, usage,
                    rop);
  };
  // The two-pass method writes palette indexes for black and white, so it needs both a transparent
  // index and an indexed picture with a palette.
  if (m_transparentIndex < 0 || !indexed) {
    stretch(SRCCOPY);
    return 1;
  }
  // A mask pass (transparent white, the rest black) cuts the picture's shape
  // out of the destination; the picture, transparent pixels black, is then
  // painted into the hole.
  const std::size_t bytes = m_stride * static_cast<std::size_t>(m_height);
  // Both passes edit the picture's own pixels, so this copy is what restores them.
  const std::vector<BYTE> saved(m_bits, m_bits + bytes);
  const int white = m_palette->GetNearestIndex(255, 255, 255);
  const int black = m_palette->GetNearestIndex(0, 0, 0);
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) SetPixelIndex(x, y, GetPixelIndex(x, y) == m_transparentIndex ? white : black);
  }
  // AND with white keeps the destination, and AND with black clears it to make the hole.
  stretch(SRCAND);
  // The real indexes must be back before the next loop, which looks for the transparent one again.
  std::memcpy(m_bits, saved.data(), bytes);
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      if (GetPixelIndex(x, y) == m_transparentIndex) SetPixelIndex(x, y, black);
    }
  }
  // OR with black leaves the destination as it is, so only the visible pixels add their colours to
  // the hole.
  stretch(SRCPAINT);
  std::memcpy(m_bits, saved.data(), bytes);
  return 1;
}
