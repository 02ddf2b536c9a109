// Device-independent bitmaps: header layouts, validation, conversion to and
// from 32-bit pixels, packed DIBs and .bmp file bytes.
#include "platform/gdi/Dib.h"

#include <array>
#include <bit>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Parses bitmap headers into a DibLayout and uses that layout to convert pixels both ways, to take
// packed DIBs apart and to read and write .bmp bytes. ValidateDibHeader checks the header, masks
// and colour table, and ValidateDib adds the length of the bits. The converters check the layout
// again, since a caller can fill one in itself. MakeDibLayout writes a header and sends it through
// the same validation, so one set of rules applies. Pixels outside a DIB are 0xFFRRGGBB with rows
// top-down, whichever way the DIB stores them.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// Headers are little-endian on disk and in memory blocks alike; reading
// them byte by byte keeps alignment and host order out of the question.
WORD U16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD U32(const BYTE* p) {
  // Each byte is widened before its shift, because as an int the last one would be shifted into
  // the sign bit.
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
void Put16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

bool IsDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// A mask is usable when it is one run of set bits within the pixel.
bool IsMaskSane(DWORD mask, int bitCount) {
  if (mask == 0) return false;
  // The depth is tested first because shifting a 32-bit value by 32 is undefined.
  if (bitCount < 32 && (mask >> bitCount) != 0) return false;
  // One run of bits, moved down to bit 0, is one less than a power of two. 0x07E0 becomes 0x3F,
  // and 0x3F & 0x40 is 0; a mask with a gap such as 0x05 gives 0x05 & 0x06 = 4 and is refused.
  const DWORD shifted = mask >> std::countr_zero(mask);
  return (shifted & (shifted + 1)) == 0;
}

std::size_t StrideFor(int width, int bitCount) {
  // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, which round up to 8 words,
  // or 32 bytes.
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
}

std::uint32_t ToPixel(BYTE r, BYTE g, BYTE b) {
  return kOpaqueBlack | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

// The colours of a table-based DIB by pixel value; values with no colour stay black.
std::array<std::uint32_t, 256> ColorLookup(const DibLayout& layout, const PALETTEENTRY* palette,
                                           std::size_t paletteCount) {
  // The table has 256 entries at every depth, so a byte from the bits can index it without a
  // check.
  std::array<std::uint32_t, 256> lut;
  lut.fill(kOpaqueBlack);
  if (layout.usage == DIB_PAL_COLORS) {
    for (std::size_t i = 0; i < layout.paletteIndexes.size() && i < lut.size(); ++i) {
      const WORD index = layout.paletteIndexes[i];
      // An index outside the palette, or no palette at all, leaves the entry black.
      if (palette != nullptr && index < paletteCount) {
        lut[i] = ToPixel(palette[index].peRed, palette[index].peGreen, palette[index].peBlue);
      }
    }
  } else {
    for (std::size_t i = 0; i < layout.colors.size() && i < lut.size(); ++i) {
      const RGBQUAD& q = layout.colors[i];
      lut[i] = ToPixel(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
  }
  return lut;
}

// Run-length streams are bottom-up; every write is clipped to the image and
// every read to the stream, and each step consumes input, so a malformed
// stream ends the picture early instead of running past either. put(x, row,
// value) receives the pixel values in the picture, rows counted top-down.
template <typename Put>
void WalkRle(const DibLayout& layout, const BYTE* p, std::size_t n, Put put) {
  const bool four = layout.compression == BI_RLE4;
  const std::int64_t width = layout.width;
  const std::int64_t height = layout.height;
  std::int64_t x = 0;
  std::int64_t y = 0;
  auto one = [&](int value) {
    // A clipped pixel is not written but x still moves on, so what follows keeps its place. y
    // counts from the bottom: in a picture 10 high, y 0 is row 9.
    if (x < width && y < height) put(static_cast<std::size_t>(x), static_cast<std::size_t>(height - 1 - y), value);
    ++x;
  };
  std::size_t i = 0;
  while (i + 1 < n && y < height) {
    const int count = p[i];
    const int value = p[i + 1];
    i += 2;
    if (count > 0) {
      // A run repeats one byte. For RLE4 that byte holds two pixels that alternate, high half
      // first: count 3 with 0x12 gives 1, 2, 1.
      for (int k = 0; k < count; ++k) one(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    // A count of 0 introduces an escape: 0 ends the line, 1 ends the picture, 2 moves right and up
    // by the next two bytes, and a larger value is the number of literal pixels that follow.
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (i + 1 >= n) return;
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {
      // Literal data is padded to an even length: five RLE4 pixels need 3 bytes and occupy 4. If
      // the padded data is not all there, none of the run is drawn.
      const std::size_t dataBytes = four ? (static_cast<std::size_t>(value) + 1) / 2 : value;
      const std::size_t padded = (dataBytes + 1) & ~std::size_t{1};
      if (padded > n - i) return;
      for (int k = 0; k < value; ++k) {
        const BYTE b = p[i + (four ? k / 2 : k)];
        one(four ? ((k & 1) ? b & 0x0F : b >> 4) : b);
      }
      i += padded;
    }
  }
}

void DecodeRle(const DibLayout& layout, const BYTE* p, std::size_t n, const std::array<std::uint32_t, 256>& lut,
               std::uint32_t* out, std::size_t outStride) {
  // Pixels the stream skips are not written, so the caller has to fill the output beforehand.
  WalkRle(layout, p, n, [&](std::size_t x, std::size_t row, int value) { out[row * outStride + x] = lut[value & 0xFF]; });
}

bool IsRle(const DibLayout& layout) { return layout.compression == BI_RLE8 || layout.compression == BI_RLE4; }

// The converters compute addresses from stride and height, so both are checked against the picture
// size before a byte is touched. Run-length layouts return before the size test, since their
// length does not follow from the dimensions.
bool LayoutIsConsistent(const DibLayout& layout) {
  if (!IsPictureSizeAllowed(layout.width, layout.height)) return false;
  if (!IsDepth(layout.bitCount)) return false;
  if (layout.stride != StrideFor(layout.width, layout.bitCount)) return false;
  if (layout.compression == BI_RLE8) return layout.bitCount == 8;
  if (layout.compression == BI_RLE4) return layout.bitCount == 4;
  return layout.imageBytes >= layout.stride * static_cast<std::size_t>(layout.height);
}

// Nearest table entry per colour, remembered in a small direct-mapped cache
// since pictures repeat colours heavily.
class NearestColor {
 public:
  // The limit keeps out entries that the pixel depth cannot express, such as a 17th colour for
  // 4-bit pixels.
  NearestColor(const std::vector<RGBQUAD>& colors, std::size_t limit) {
    for (std::size_t i = 0; i < colors.size() && i < limit; ++i) {
      m_entries.push_back(PALETTEENTRY{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue, 0});
    }
    // No 24-bit colour equals this key, so an unused slot cannot be taken for a hit.
    m_keys.fill(0xFFFFFFFFu);
  }
  BYTE Index(std::uint32_t pixel) {
    const std::uint32_t rgb = pixel & 0xFFFFFF;
    // The product wraps at 32 bits and the shift keeps its top 12, giving a slot from 0 to 4095.
    // Shift and mask both depend on kSlots being 4096.
    const std::size_t slot = (rgb * 2654435761u) >> 20 & (kSlots - 1);
    // Two colours sharing a slot push each other out, which costs another search but gives no
    // wrong index, because the whole colour is compared.
    if (m_keys[slot] != rgb) {
      m_keys[slot] = rgb;
      const COLORREF color = RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
      m_values[slot] = static_cast<BYTE>(GetNearestPaletteIndex(m_entries.data(), m_entries.size(), color));
    }
    return m_values[slot];
  }

 private:
  static constexpr std::size_t kSlots = 4096;
  std::vector<PALETTEENTRY> m_entries;
  std::array<std::uint32_t, kSlots> m_keys;
  std::array<BYTE, kSlots> m_values{};
};

}  // namespace

DibChannel::DibChannel(DWORD mask) {
  if (mask != 0) {
    // For the mask 0x07E0 this gives shift 5, maximum 63 and width 6.
    m_shift = std::countr_zero(mask);
    m_max = mask >> m_shift;
    m_bits = std::bit_width(m_max);
  }
}

std::uint32_t DibChannel::Read(DWORD pixel) const {
  if (m_max == 0) return 0;
  const std::uint64_t v = (pixel >> m_shift) & m_max;
  // Wide channels are scaled with rounding: in a 10-bit channel 512 becomes 128 and 1023 becomes
  // 255. The product needs 64 bits, as a mask can cover the whole pixel.
  if (m_bits >= 8) return static_cast<std::uint32_t>((v * 255 + m_max / 2) / m_max);
  std::uint32_t wide = 0;
  int have = 0;
  // Narrow channels repeat their bits until there are at least eight, then drop the surplus. The
  // 5-bit value 10101 becomes 1010110101 and, cut by two, 10101101, or 173. Full intensity thus
  // becomes exactly 255.
  for (; have < 8; have += m_bits) wide = (wide << m_bits) | static_cast<std::uint32_t>(v);
  return (wide >> (have - 8)) & 0xFF;
}

DWORD DibChannel::Write(std::uint32_t value) const {
  if (m_max == 0) return 0;
  // Scales 0 to 255 onto the channel, rounding to the nearest step: 173 in a 5-bit channel gives
  // (173 * 31 + 127) / 255 = 21, the value Read widens to 173.
  return static_cast<DWORD>((static_cast<std::uint64_t>(value) * m_max + 127) / 255) << m_shift;
}

// Works on a local layout and stores it in out only at the end, so a failed call leaves out as it
// was. The first four bytes give the header size, which decides how the rest is read.
bool ValidateDibHeader(const void* info, std::size_t infoBytes, UINT usage, DibLayout* out) {
  if (info == nullptr || out == nullptr || infoBytes < 4) return false;
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return false;
  const auto* p = static_cast<const BYTE*>(info);
  DibLayout layout;
  layout.usage = usage;
  layout.headerSize = U32(p);
  std::int64_t width = 0;
  std::int64_t height = 0;
  int planes = 0;
  std::uint64_t clrUsed = 0;
  DWORD sizeImage = 0;
  std::size_t masksBytes = 0;
  // Bytes per colour table entry: a 16-bit palette index or a four-byte colour. The core header
  // lowers the latter to three.
  std::size_t entrySize = usage == DIB_PAL_COLORS ? 2 : 4;
  if (layout.headerSize == sizeof(BITMAPCOREHEADER)) {
    if (infoBytes < sizeof(BITMAPCOREHEADER)) return false;
    // The core header's sizes are unsigned 16-bit numbers, so such a DIB is bottom-up, and it has
    // no compression or colour count field; those stay at their initial values.
    width = U16(p + 4);
    height = U16(p + 6);
    planes = U16(p + 8);
    layout.bitCount = U16(p + 10);
    if (layout.bitCount == 16 || layout.bitCount == 32) return false;
    if (usage == DIB_RGB_COLORS) entrySize = 3;
  } else if (layout.headerSize == sizeof(BITMAPINFOHEADER) || layout.headerSize == kBitmapV4HeaderSize ||
             layout.headerSize == kBitmapV5HeaderSize) {
    if (infoBytes < layout.headerSize) return false;
    width = static_cast<LONG>(U32(p + 4));
    // The cast brings back the sign, which carries the row order: a negative height means
    // top-down.
    height = static_cast<LONG>(U32(p + 8));
    planes = U16(p + 12);
    layout.bitCount = U16(p + 14);
    layout.compression = U32(p + 16);
    sizeImage = U32(p + 20);
    layout.xPelsPerMeter = static_cast<LONG>(U32(p + 24));
    layout.yPelsPerMeter = static_cast<LONG>(U32(p + 28));
    clrUsed = U32(p + 32);
  } else {
    return false;
  }
  if (planes != 1 || !IsDepth(layout.bitCount)) return false;
  // The range is checked before the height is negated and both sides are narrowed to int.
  if (width <= 0 || width > kMaxPictureSide || height == 0 || height < -kMaxPictureSide || height > kMaxPictureSide) return false;
  layout.topDown = height < 0;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height < 0 ? -height : height);
  // Two sides that each pass can still make too large a picture, so the area is checked too, in 64
  // bits.
  if (static_cast<std::int64_t>(layout.width) * layout.height > kMaxPicturePixels) return false;

  switch (layout.compression) {
    case BI_RGB:
      break;
    case BI_RLE8:
      // Run-length streams start at the bottom row, so a top-down one is refused.
      if (layout.bitCount != 8 || layout.topDown) return false;
      break;
    case BI_RLE4:
      if (layout.bitCount != 4 || layout.topDown) return false;
      break;
    case BI_BITFIELDS:
      if (layout.bitCount != 16 && layout.bitCount != 32) return false;
      break;
    default:
      return false;
  }

  if (layout.compression == BI_BITFIELDS) {
    // A 40-byte header is followed by the three masks; later headers hold them.
    const std::size_t at = layout.headerSize == sizeof(BITMAPINFOHEADER) ? layout.headerSize : 40;
    // Masks behind the header push the colour table back by 12 bytes; masks inside a later header
    // do not.
    if (layout.headerSize == sizeof(BITMAPINFOHEADER)) masksBytes = 12;
    if (infoBytes < at + 12) return false;
    layout.redMask = U32(p + at);
    layout.greenMask = U32(p + at + 4);
    layout.blueMask = U32(p + at + 8);
    if (!IsMaskSane(layout.redMask, layout.bitCount) || !IsMaskSane(layout.greenMask, layout.bitCount) ||
        !IsMaskSane(layout.blueMask, layout.bitCount))
      return false;
    // Channels may not share bits, since PixelsToDib ORs the three parts into one pixel.
    if ((layout.redMask & layout.greenMask) != 0 || (layout.redMask & layout.blueMask) != 0 ||
        (layout.greenMask & layout.blueMask) != 0)
      return false;
  } else if (layout.bitCount == 16) {
    // Without explicit masks 16-bit pixels have five bits per channel, and the top bit is unused.
    layout.redMask = 0x7C00;
    layout.greenMask = 0x03E0;
    layout.blueMask = 0x001F;
  } else if (layout.bitCount >= 24) {
    layout.redMask = 0xFF0000;
    layout.greenMask = 0x00FF00;
    layout.blueMask = 0x0000FF;
  }

  const std::uint64_t maxColors = std::uint64_t{1} << layout.bitCount;
  if (clrUsed > maxColors) return false;
  // A count of 0 means a full table up to 8 bits, so 16 colours for 4-bit pixels. Deeper pixels
  // need no table, but one that is announced still has to be counted to find where the bits start.
  const std::uint64_t colorCount = (clrUsed == 0 && layout.bitCount <= 8) ? maxColors : clrUsed;
  const std::size_t tableAt = layout.headerSize + masksBytes;
  // Dividing the room left, rather than multiplying the count, cannot overflow. It also bounds the
  // vectors below by the bytes really present.
  if (tableAt > infoBytes || colorCount > (infoBytes - tableAt) / entrySize) return false;
  if (colorCount > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
  layout.colorCount = static_cast<int>(colorCount);
  layout.colorTableBytes = static_cast<std::size_t>(colorCount) * entrySize;
  // In a packed DIB this is also the offset of the bits.
  layout.infoBytes = tableAt + layout.colorTableBytes;
  const BYTE* table = p + tableAt;
  if (usage == DIB_PAL_COLORS) {
    layout.paletteIndexes.resize(layout.colorCount);
    for (int i = 0; i < layout.colorCount; ++i) layout.paletteIndexes[i] = U16(table + 2 * i);
  } else {
    layout.colors.resize(layout.colorCount);
    for (int i = 0; i < layout.colorCount; ++i) {
      const BYTE* e = table + entrySize * i;
      layout.colors[i] = RGBQUAD{e[0], e[1], e[2], entrySize == 4 ? e[3] : BYTE{0}};
    }
  }

  layout.stride = StrideFor(layout.width, layout.bitCount);
  const bool rle = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
  // For run-length data the size comes from the header and may be 0, which ValidateDib resolves;
  // otherwise the header's figure is ignored and the size computed.
  layout.imageBytes = rle ? sizeImage : layout.stride * static_cast<std::size_t>(layout.height);
  *out = std::move(layout);
  return true;
}

bool ValidateDib(const void* info, std::size_t infoBytes, std::size_t bitsBytes, DibLayout* out, UINT usage) {
  DibLayout layout;
  if (!ValidateDibHeader(info, infoBytes, usage, &layout)) return false;
  const bool rle = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
  // A run-length header may leave its size at 0; all the bytes at hand then count as the stream.
  if (rle && layout.imageBytes == 0) layout.imageBytes = bitsBytes;
  if (bitsBytes < layout.imageBytes) return false;
  if (rle && !RleStreamCanFill(layout.width, layout.height, layout.imageBytes)) return false;
  *out = std::move(layout);
  return true;
}

// Limits the picture by the length of its stream, so that a few bytes cannot demand a huge buffer.
// Both sides are checked to be positive before the unsigned casts.
bool RleStreamCanFill(std::int64_t width, std::int64_t height, std::size_t streamBytes) {
  if (width <= 0 || height <= 0) return false;
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <=
         (static_cast<std::uint64_t>(streamBytes) + 2) * kMaxRlePixelsPerByte;
}

// Gives one byte per pixel, for RLE4 too, in top-down rows padded to four bytes. Pixels the stream
// skips are index 0.
bool RleToIndexes(const DibLayout& layout, const void* bits, std::size_t bitsBytes, std::vector<BYTE>& rows) {
  if (bits == nullptr || !IsRle(layout) || !LayoutIsConsistent(layout)) return false;
  // The stream ends at the caller's buffer or at the recorded size, whichever comes first; a
  // recorded size of 0 sets no limit.
  const std::size_t n = std::min(bitsBytes, layout.imageBytes == 0 ? bitsBytes : layout.imageBytes);
  if (!RleStreamCanFill(layout.width, layout.height, n)) return false;
  const std::size_t stride = StrideFor(layout.width, 8);
  rows.assign(stride * static_cast<std::size_t>(layout.height), 0);
  WalkRle(layout, static_cast<const BYTE*>(bits), n,
          [&](std::size_t x, std::size_t row, int value) { rows[row * stride + x] = static_cast<BYTE>(value); });
  return true;
}

// The output stride counts pixels, not bytes, and may exceed the width; the pixels beyond the
// width are left untouched.
bool DibToPixels(const DibLayout& layout, const void* bits, std::size_t bitsBytes, std::uint32_t* out,
                 int outStridePixels, const PALETTEENTRY* palette, std::size_t paletteCount) {
  if (bits == nullptr || out == nullptr || outStridePixels < layout.width || !LayoutIsConsistent(layout)) return false;
  const bool rle = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
  if (!rle && bitsBytes < layout.imageBytes) return false;
  const auto* src = static_cast<const BYTE*>(bits);
  const std::size_t outStride = static_cast<std::size_t>(outStridePixels);
  const std::array<std::uint32_t, 256> lut = ColorLookup(layout, palette, paletteCount);
  const int w = layout.width;
  const int h = layout.height;
  if (rle) {
    const std::size_t n = std::min(bitsBytes, layout.imageBytes == 0 ? bitsBytes : layout.imageBytes);
    if (!RleStreamCanFill(w, h, n)) return false;
    // A stream may skip pixels or stop early, so the picture is made black before decoding.
    for (int y = 0; y < h; ++y) std::fill_n(out + y * outStride, w, kOpaqueBlack);
    DecodeRle(layout, src, n, lut, out, outStride);
    return true;
  }
  const DibChannel red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
  for (int y = 0; y < h; ++y) {
    // A bottom-up DIB stores its last row first: with a height of 3, output row 0 is read from
    // stored row 2.
    const BYTE* row = src + static_cast<std::size_t>(layout.topDown ? y : h - 1 - y) * layout.stride;
    std::uint32_t* dst = out + static_cast<std::size_t>(y) * outStride;
    switch (layout.bitCount) {
      case 1:
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
        for (int x = 0; x < w; ++x) dst[x] = lut[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        for (int x = 0; x < w; ++x) dst[x] = lut[(x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4];
        break;
      case 8:
        for (int x = 0; x < w; ++x) dst[x] = lut[row[x]];
        break;
      case 16:
        for (int x = 0; x < w; ++x) {
          const DWORD v = U16(row + 2 * x);
          dst[x] = kOpaqueBlack | (red.Read(v) << 16) | (green.Read(v) << 8) | blue.Read(v);
        }
        break;
      case 24:
        // 24-bit pixels are stored blue, green, red.
        for (int x = 0; x < w; ++x) dst[x] = ToPixel(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        break;
      default:
        for (int x = 0; x < w; ++x) {
          const DWORD v = U32(row + 4 * x);
          dst[x] = kOpaqueBlack | (red.Read(v) << 16) | (green.Read(v) << 8) | blue.Read(v);
        }
        break;
    }
  }
  return true;
}

// The reverse of DibToPixels, for uncompressed layouts with an RGB table. The vector is resized to
// hold exactly the image bytes.
bool PixelsToDib(const std::uint32_t* pixels, int strideP, const DibLayout& layout, std::vector<BYTE>& bits) {
  if (pixels == nullptr || strideP < layout.width || !LayoutIsConsistent(layout)) return false;
  if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4 || layout.usage != DIB_RGB_COLORS) return false;
  // With no colours in the table there would be no nearest entry to choose.
  if (layout.bitCount <= 8 && layout.colors.empty()) return false;
  // The zeros matter: 1-bit and 4-bit pixels are ORed into their bytes, and the padding at the end
  // of each row is not written again.
  bits.assign(layout.imageBytes, 0);
  NearestColor nearest(layout.colors, std::size_t{1} << (layout.bitCount <= 8 ? layout.bitCount : 8));
  const DibChannel red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
  const int w = layout.width;
  const int h = layout.height;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* src = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(strideP);
    BYTE* row = bits.data() + static_cast<std::size_t>(layout.topDown ? y : h - 1 - y) * layout.stride;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t px = src[x];
      const std::uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      switch (layout.bitCount) {
        case 1:
          row[x >> 3] |= static_cast<BYTE>((nearest.Index(px) & 1) << (7 - (x & 7)));
          break;
        case 4:
          row[x >> 1] |= static_cast<BYTE>((x & 1) ? nearest.Index(px) & 0x0F : nearest.Index(px) << 4);
          break;
        case 8:
          row[x] = nearest.Index(px);
          break;
        case 16:
          Put16(row + 2 * x, static_cast<WORD>(red.Write(r) | green.Write(g) | blue.Write(b)));
          break;
        case 24:
          row[3 * x] = static_cast<BYTE>(b);
          row[3 * x + 1] = static_cast<BYTE>(g);
          row[3 * x + 2] = static_cast<BYTE>(r);
          break;
        default:
          Put32(row + 4 * x, red.Write(r) | green.Write(g) | blue.Write(b));
          break;
      }
    }
  }
  return true;
}

bool PixelsToDib(const std::uint32_t* pixels, int width, int height, int strideP, int bitCount, bool topDown,
                 const RGBQUAD* colorTable, int colorCount, std::vector<BYTE>& bits) {
  const std::optional<DibLayout> layout = MakeDibLayout(width, height, bitCount, topDown, BI_RGB, colorTable, colorCount);
  return layout && PixelsToDib(pixels, strideP, *layout, bits);
}

std::optional<DibLayout> MakeDibLayout(int width, int height, int bitCount, bool topDown, DWORD compression,
                                       const RGBQUAD* colorTable, int colorCount) {
  if (colorCount < 0 || (colorCount > 0 && colorTable == nullptr) || colorCount > 256) return std::nullopt;
  if (compression != BI_RGB && compression != BI_BITFIELDS) return std::nullopt;
  // An explicit table is demanded here because a stored count of 0 would be read as a full table,
  // which the buffer does not contain.
  if (bitCount <= 8 && colorCount == 0) return std::nullopt;
  if (height <= 0 || width <= 0) return std::nullopt;
  const std::size_t masksBytes = compression == BI_BITFIELDS ? 12 : 0;
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + masksBytes + 4 * static_cast<std::size_t>(colorCount), 0);
  BYTE* p = info.data();
  Put32(p, sizeof(BITMAPINFOHEADER));
  Put32(p + 4, static_cast<DWORD>(width));
  // The height is known to be positive here, so topDown alone decides the sign.
  Put32(p + 8, static_cast<DWORD>(topDown ? -height : height));
  Put16(p + 12, 1);
  Put16(p + 14, static_cast<WORD>(bitCount));
  Put32(p + 16, compression);
  Put32(p + 32, static_cast<DWORD>(colorCount));
  if (compression == BI_BITFIELDS) {
    const bool sixteen = bitCount == 16;
    // 16-bit pixels with explicit masks get 5-6-5 bits, unlike the 5-5-5 of BI_RGB. A depth that
    // cannot have masks is left for ValidateDibHeader to refuse.
    Put32(p + 40, sixteen ? 0xF800 : 0xFF0000);
    Put32(p + 44, sixteen ? 0x07E0 : 0x00FF00);
    Put32(p + 48, sixteen ? 0x001F : 0x0000FF);
  }
  if (colorCount > 0) std::memcpy(p + sizeof(BITMAPINFOHEADER) + masksBytes, colorTable, 4 * std::size_t(colorCount));
  DibLayout layout;
  if (!ValidateDibHeader(info.data(), info.size(), DIB_RGB_COLORS, &layout)) return std::nullopt;
  return layout;
}

// Writes a 40-byte header whichever kind the layout was read from, with masks behind it and
// colours as four-byte entries. The result can therefore differ in length from layout.infoBytes,
// as after a core header with three-byte colours.
std::vector<BYTE> DibInfoBytes(const DibLayout& layout) {
  const bool bitfields = layout.compression == BI_BITFIELDS;
  const bool pal = layout.usage == DIB_PAL_COLORS;
  const std::size_t tableBytes = pal ? 2 * layout.paletteIndexes.size() : 4 * layout.colors.size();
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + (bitfields ? 12 : 0) + tableBytes, 0);
  BYTE* p = info.data();
  Put32(p, sizeof(BITMAPINFOHEADER));
  Put32(p + 4, static_cast<DWORD>(layout.width));
  Put32(p + 8, static_cast<DWORD>(layout.topDown ? -layout.height : layout.height));
  Put16(p + 12, 1);
  Put16(p + 14, static_cast<WORD>(layout.bitCount));
  Put32(p + 16, layout.compression);
  Put32(p + 20, static_cast<DWORD>(layout.imageBytes));
  Put32(p + 24, static_cast<DWORD>(layout.xPelsPerMeter));
  Put32(p + 28, static_cast<DWORD>(layout.yPelsPerMeter));
  Put32(p + 32, static_cast<DWORD>(pal ? layout.paletteIndexes.size() : layout.colors.size()));
  BYTE* table = p + sizeof(BITMAPINFOHEADER);
  if (bitfields) {
    Put32(table, layout.redMask);
    Put32(table + 4, layout.greenMask);
    Put32(table + 8, layout.blueMask);
    table += 12;
  }
  if (pal) {
    for (std::size_t i = 0; i < layout.paletteIndexes.size(); ++i) Put16(table + 2 * i, layout.paletteIndexes[i]);
  } else if (!layout.colors.empty()) {
    std::memcpy(table, layout.colors.data(), 4 * layout.colors.size());
  }
  return info;
}

// The view points into the caller's block, which has to outlive it. The header is parsed once to
// learn where the bits begin, then again together with the number of bytes left. Surplus bytes
// after the image are not counted in bitsBytes.
std::optional<PackedDibView> ParsePackedDib(const void* packed, std::size_t bytes) {
  PackedDibView view;
  if (!ValidateDibHeader(packed, bytes, DIB_RGB_COLORS, &view.layout)) return std::nullopt;
  const std::size_t rest = bytes - view.layout.infoBytes;
  if (!ValidateDib(packed, bytes, rest, &view.layout)) return std::nullopt;
  view.bits = static_cast<const BYTE*>(packed) + view.layout.infoBytes;
  view.bitsBytes = view.layout.imageBytes;
  return view;
}

std::size_t PackedDibSize(const void* packed, std::size_t bytes) {
  const std::optional<PackedDibView> view = ParsePackedDib(packed, bytes);
  return view ? view->layout.infoBytes + view->bitsBytes : 0;
}

bool ReadBitmapFileHeader(const BYTE* data, std::size_t size, BITMAPFILEHEADER* out) {
  if (data == nullptr || out == nullptr || size < kBitmapFileHeaderSize) return false;
  // The fields are read one by one because the 32-bit size sits at offset 2, where an ordinary
  // struct would have padding.
  out->bfType = U16(data);
  out->bfSize = U32(data + 2);
  out->bfReserved1 = U16(data + 6);
  out->bfReserved2 = U16(data + 8);
  out->bfOffBits = U32(data + 10);
  return true;
}

void WriteBitmapFileHeader(const BITMAPFILEHEADER& header, BYTE out[kBitmapFileHeaderSize]) {
  Put16(out, header.bfType);
  Put32(out + 2, header.bfSize);
  Put16(out + 6, header.bfReserved1);
  Put16(out + 8, header.bfReserved2);
  Put32(out + 10, header.bfOffBits);
}

// Returns a packed DIB: header, table and bits directly behind each other. A gap that the file
// leaves before its bits is dropped, as are bytes after the image.
std::optional<std::vector<BYTE>> ReadBmpFile(const BYTE* data, std::size_t size) {
  BITMAPFILEHEADER file;
  if (!ReadBitmapFileHeader(data, size, &file) || file.bfType != kBitmapFileType) return std::nullopt;
  const BYTE* info = data + kBitmapFileHeaderSize;
  const std::size_t infoAvailable = size - kBitmapFileHeaderSize;
  DibLayout layout;
  if (!ValidateDibHeader(info, infoAvailable, DIB_RGB_COLORS, &layout)) return std::nullopt;
  // The bits may not overlap the header or table, and must lie in the file.
  if (file.bfOffBits < kBitmapFileHeaderSize + layout.infoBytes || file.bfOffBits > size) return std::nullopt;
  const std::size_t bitsAvailable = size - file.bfOffBits;
  if (!ValidateDib(info, infoAvailable, bitsAvailable, &layout)) return std::nullopt;
  std::vector<BYTE> packed(layout.infoBytes + layout.imageBytes);
  std::memcpy(packed.data(), info, layout.infoBytes);
  if (layout.imageBytes > 0) std::memcpy(packed.data() + layout.infoBytes, data + file.bfOffBits, layout.imageBytes);
  return packed;
}

// An invalid DIB gives an empty vector. Header and table are copied as they stand, so the file
// keeps the kind of header it was given.
std::vector<BYTE> WriteBmpFile(const void* packed, std::size_t bytes) {
  const std::optional<PackedDibView> view = ParsePackedDib(packed, bytes);
  if (!view) return {};
  const std::size_t total = kBitmapFileHeaderSize + view->layout.infoBytes + view->bitsBytes;
  // The file header stores sizes in 32 bits, so a larger total is refused rather than cut short.
  if (total > std::numeric_limits<DWORD>::max()) return {};
  std::vector<BYTE> file(total);
  const BITMAPFILEHEADER header{kBitmapFileType, static_cast<DWORD>(total), 0, 0,
                                static_cast<DWORD>(kBitmapFileHeaderSize + view->layout.infoBytes)};
  WriteBitmapFileHeader(header, file.data());
  std::memcpy(file.data() + kBitmapFileHeaderSize, packed, view->layout.infoBytes);
  if (view->bitsBytes > 0) {
    std::memcpy(file.data() + kBitmapFileHeaderSize + view->layout.infoBytes, view->bits, view->bitsBytes);
  }
  return file;
}
