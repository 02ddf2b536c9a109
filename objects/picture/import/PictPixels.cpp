// The PICT reader's bitmap and pixel-map opcodes and their pixel unpacking.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "objects/picture/import/CPictImporter.h"
#include "platform/base/Exceptions.h"

namespace {

// The limits the picture files keep to: no side beyond 16,384 pixels and
// no block beyond 2^28 bytes.
constexpr int kMaxSide = 16384;
constexpr std::size_t kMaxPixelBytes = std::size_t{1} << 28;

}  // namespace

// A count byte n of 128 or more repeats the next unit 257 - n times; a smaller one copies n + 1
// units as they stand. With two-byte units, 254 writes the next two bytes three times, six bytes
// in all.
std::size_t CPictImporter::UnpackRow(const BYTE* packed, std::size_t packedBytes, BYTE* row, std::size_t rowBytes,
                                     int unit) {
  const std::size_t u = static_cast<std::size_t>(unit);
  std::size_t in = 0, out = 0;
  while (in < packedBytes) {
    const unsigned n = packed[in++];
    if (n >= 128) {
      if (packedBytes - in < u) break;
      // Stops when no whole unit fits, yet the input still moves past the unit, so the counts that
      // follow are read from the right place.
      for (unsigned r = 0; r < 257 - n && rowBytes - out >= u; ++r, out += u) std::memcpy(row + out, packed + in, u);
      in += u;
    } else {
      // Clipped twice: take keeps to the input left, copy to the room left in the row. With n = 4,
      // unit 1, three input bytes and two free bytes, three are consumed and two written.
      const std::size_t take = std::min((n + 1) * u, packedBytes - in);
      const std::size_t copy = std::min(take, rowBytes - out);
      std::memcpy(row + out, packed + in, copy);
      out += copy;
      in += take;
    }
  }
  return out;
}

// Chooses one of five layouts, checks the input size as far as it is known beforehand, then
// decodes into a local block. The block reaches pixels only at the end, so every early -1 leaves
// the caller with null.
int CPictImporter::UnpackPixels(const BYTE* data, std::size_t available, int rowBytes, int rows, int packType,
                                int pixelSize, int width, HeapBlock<std::uint8_t>& pixels, std::size_t& pixelBytes) {
  pixels.reset();
  pixelBytes = 0;
  // Must come before the casts to size_t, which would turn a negative value into a huge one.
  if (rowBytes < 0 || rows < 0 || width < 0) return -1;
  const std::size_t rb = static_cast<std::size_t>(rowBytes);
  const std::size_t count = static_cast<std::size_t>(rows);
  const std::size_t total = rb * count;
  if (total > kMaxPixelBytes) return -1;

  // Packed rows carry their byte count in one byte while they are short.
  const std::size_t countBytes = rb > 250 ? 2 : 1;
  enum { Copy, Bytes, Words, Rgb, Planes } how;
  // Tested first because rows under 8 bytes are stored unpacked whatever packType says: 6-byte
  // rows with packType 4 are simply copied.
  if (rb < 8 || packType == 1) {
    how = Copy;
  } else if (packType == 0) {
    how = Bytes;
  } else if (packType == 2 && pixelSize == 32) {
    how = Rgb;
  } else if (packType == 3 && pixelSize == 16) {
    how = Words;
  } else if (packType == 4 && pixelSize == 32 && rowBytes >= width) {
    // The rowBytes >= width condition keeps the plane size subtraction below from wrapping.
    how = Planes;
  } else {
    return -1;
  }
  if (how == Copy && total > available) return -1;
  // Three bytes are stored for each four-byte pixel: 400-byte rows, ten of them, need 100 * 3 * 10
  // = 3000 bytes.
  if (how == Rgb && (rb / 4) * 3 * count > available) return -1;
  // Every packed row takes at least its count.
  if ((how == Bytes || how == Words || how == Planes) && countBytes * count > available) return -1;

  // Zero filling gives defined values to the fourth byte of each pixel and to rows whose packed
  // data ends early. An empty image still gets one byte, so null means only that allocation
  // failed.
  HeapBlock<std::uint8_t> block(static_cast<std::uint8_t*>(std::calloc(total == 0 ? 1 : total, 1)));
  if (!block) return -1;
  std::size_t in = 0;
  if (how == Copy) {
    if (total != 0) std::memcpy(block.get(), data, total);
    in = total;
  } else if (how == Rgb) {
    for (std::size_t y = 0; y < count; ++y) {
      std::uint8_t* row = block.get() + y * rb;
      for (std::size_t x = 0; x < rb / 4; ++x, in += 3) {
        row[4 * x] = data[in + 2];
        row[4 * x + 1] = data[in + 1];
        row[4 * x + 2] = data[in];
      }
    }
  } else {
    // Taking one byte per pixel off the row leaves three planes: 400-byte rows of width 100 give
    // (400 - 100) / 3 = 100 bytes each.
    const std::size_t planeBytes = how == Planes ? (rb - static_cast<std::size_t>(width)) / 3 : 0;
    std::vector<BYTE> planes(3 * planeBytes);
    for (std::size_t y = 0; y < count; ++y) {
      if (available - in < countBytes) return -1;
      const std::size_t packedBytes = countBytes == 2 ? (std::size_t{data[in]} << 8 | data[in + 1]) : data[in];
      in += countBytes;
      if (available - in < packedBytes) return -1;
      std::uint8_t* row = block.get() + y * rb;
      if (how == Planes) {
        // The buffer is shared by all rows; without clearing, a short row would show the previous
        // row's colours.
        std::fill(planes.begin(), planes.end(), 0);
        UnpackRow(data + in, packedBytes, planes.data(), planes.size(), 1);
        // Red, green and blue planes become blue, green, red, 0 pixels.
        for (std::size_t x = 0; x < rb / 4 && x < planeBytes; ++x) {
          row[4 * x] = planes[2 * planeBytes + x];
          row[4 * x + 1] = planes[planeBytes + x];
          row[4 * x + 2] = planes[x];
        }
      } else {
        UnpackRow(data + in, packedBytes, row, rb, how == Words ? 2 : 1);
        if (how == Words) {
          // File words are big-endian, so each pixel's bytes are exchanged after unpacking;
          // swapping earlier would also disturb the count bytes.
          for (std::size_t x = 0; x + 1 < rb; x += 2) std::swap(row[x], row[x + 1]);
        }
      }
      in += packedBytes;
    }
  }
  pixels = std::move(block);
  pixelBytes = total;
  return static_cast<int>(in);
}

// Steps through the header field by field, checking that the data holds each part before reading
// it, then passes the rest to UnpackPixels. Returning 0 ends the walk.
int CPictImporter::BitmapOpcode(WORD opcode, std::size_t position) {
  const bool direct = opcode == 0x9A || opcode == 0x9B;
  const bool withRegion = opcode == 0x91 || opcode == 0x99 || opcode == 0x9B;
  const std::size_t p = position + 2 + (direct ? 4 : 0);
  auto holds = [&](std::size_t end) { return end <= m_Size; };
  if (!holds(p + 14)) return 0;

  const unsigned rowWord = U16(p);
  // The top bit of the row word marks a pixel map and the other bits are the row length: 0x8064 is
  // a pixel map with 100-byte rows.
  const bool pixMap = direct || (rowWord & 0x8000) != 0;
  const int rowBytes = static_cast<int>(rowWord & 0x7FFF);
  const int boundsTop = S16(p + 2), boundsLeft = S16(p + 4), boundsBottom = S16(p + 6), boundsRight = S16(p + 8);
  // An old-style bitmap has no packType; the word at the same place, inside
  // its source rectangle, decides.
  const int packType = static_cast<int>(U16(p + 12));
  int pixelSize = 1;
  std::size_t at = p + 10;
  // Cleared up front because AddBitmap leaves the previous picture's byte counts in the template.
  m_BitmapTemplate.m_ColorTable.reset();
  m_BitmapTemplate.m_ColorTableBytes = 0;
  m_BitmapTemplate.m_Pixels.reset();
  m_BitmapTemplate.m_PixelBytes = 0;
  if (pixMap) {
    if (!holds(p + 46)) return 0;
    pixelSize = static_cast<int>(U16(p + 28));
    at = p + 46;
    if (!direct) {
      if (!holds(at + 8)) return 0;
      const std::size_t ctSize = U16(at + 6);
      if (ctSize > 255) return 0;
      // The stored size is the number of entries less one, so 255 gives 8 + 256 * 8 = 2056 bytes.
      const std::size_t tableBytes = 8 + (ctSize + 1) * 8;
      if (!holds(at + tableBytes)) return 0;
      // Deeper pixels do not keep the table, but it is still stepped over.
      if (pixelSize <= 8) {
        HeapBlock<std::uint8_t> table(static_cast<std::uint8_t*>(std::malloc(tableBytes)));
        if (!table) AfxThrowMemoryException();
        std::memcpy(table.get(), m_Data + at, tableBytes);
        m_BitmapTemplate.m_ColorTable = std::move(table);
        m_BitmapTemplate.m_ColorTableBytes = tableBytes;
      }
      at += tableBytes;
    }
  }
  // Source and destination rectangles and the transfer mode.
  if (!holds(at + 18)) return 0;
  // The destination follows the 8-byte source rectangle; the 18 bytes skipped are both rectangles
  // and the two-byte mode.
  const std::size_t dst = at + 8;
  at += 18;
  if (withRegion) {
    if (!holds(at + 2)) return 0;
    const std::size_t rgnSize = U16(at);
    // The region's size includes its own two-byte size word, so less than 2 cannot be valid.
    if (rgnSize < 2 || !holds(at + rgnSize)) return 0;
    at += rgnSize;
  }

  const int width = boundsRight - boundsLeft;
  const int rows = boundsBottom - boundsTop;
  // Rounds up to whole bytes: 10 pixels of 1 bit need 2. The product is formed in long long
  // because a 16-bit depth times a width up to 65535 can exceed int.
  const long long minRowBytes = (static_cast<long long>(width) * pixelSize + 7) / 8;
  if (width < 0 || rows < 0 || width > kMaxSide || rows > kMaxSide || minRowBytes > rowBytes ||
      static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(rows) > kMaxPixelBytes) {
    m_BitmapTemplate.m_ColorTable.reset();
    return 0;
  }

  m_BitmapTemplate.m_P1 = PointAt(dst);
  m_BitmapTemplate.m_P2 = PointAt(dst + 4);
  m_BitmapTemplate.m_RowBytes = rowBytes;
  m_BitmapTemplate.m_Width = width;
  m_BitmapTemplate.m_Height = rows;
  m_BitmapTemplate.m_BitsPerPixel = pixelSize;
  const int consumed = UnpackPixels(m_Data + at, m_Size - at, rowBytes, rows, packType, pixelSize, width,
                                    m_BitmapTemplate.m_Pixels, m_BitmapTemplate.m_PixelBytes);
  // Appended even when unpacking failed; the record then has its placement but null pixels.
  AddBitmap(m_BitmapTemplate);
  // Blocks the list could not take are not carried to the next bitmap.
  m_BitmapTemplate.m_Pixels.reset();
  m_BitmapTemplate.m_ColorTable.reset();
  // Where pixels could not be unpacked the next opcode's place is unknown.
  if (consumed < 0) return 0;
  const std::size_t length = at - position + static_cast<std::size_t>(consumed);
  // Opcodes start at even offsets, so an odd length is rounded up: 37 becomes 38, while 38 stays.
  return static_cast<int>((length + 1) & ~std::size_t{1});
}
