// The .bmp to RGB reader of the HTML export.
#include "export/raster/CBmpReader.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "platform/gdi/PictureLimits.h"
#include "platform/gdi/Dib.h"

namespace {
// Uncompressed 16-bit pixels are 5-5-5.
const DibChannel kRed555(0x7C00);
const DibChannel kGreen555(0x03E0);
const DibChannel kBlue555(0x001F);
}  // namespace

// Buffered bytes of the file, counted as they are taken.
class CBmpReader::Input {
 public:
  // Remembers the starting position because a picture may begin in the middle of an open file. The
  // count is a reference to the reader's own field, so GetBytesRead is right after a failure too.
  Input(CFile& file, DWORD& count) : m_file(file), m_count(count), m_start(file.GetPosition()) {}

  // Refills the buffer once it is used up, and returns false when the file gives no more. The file
  // position runs ahead of the count by whatever is still buffered, so offsets must be compared
  // with Count.
  bool Byte(BYTE* out) {
    if (m_pos == m_size) {
      m_size = m_file.Read(m_buffer, sizeof m_buffer);
      m_pos = 0;
      if (m_size == 0) return false;
    }
    *out = m_buffer[m_pos++];
    ++m_count;
    return true;
  }
  // On false, the bytes before the end of the file are already stored and counted.
  bool Bytes(BYTE* out, int n) {
    for (int i = 0; i < n; ++i) {
      if (!Byte(out + i)) return false;
    }
    return true;
  }
  bool U16(std::uint32_t* out) {
    BYTE b[2];
    if (!Bytes(b, 2)) return false;
    *out = b[0] | (b[1] << 8);
    return true;
  }
  // Lowest byte first: 28 00 00 00 in hex gives 40. The casts come before the shifts because a
  // byte of 0x80 or more shifted by 24 would overflow a signed int.
  bool U32(std::uint32_t* out) {
    BYTE b[4];
    if (!Bytes(b, 4)) return false;
    *out = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
  }
  DWORD Count() const { return m_count; }
  // Bytes from where reading began to the end of the file.
  DWORD Length() const { return m_file.GetLength() - m_start; }

 private:
  CFile& m_file;
  DWORD& m_count;
  DWORD m_start;
  BYTE m_buffer[16384];
  UINT m_size = 0;
  UINT m_pos = 0;
};

unsigned char* CBmpReader::ReadBmpToRgb(const char* fileName, int& width, int& height) {
  width = 0;
  height = 0;
  m_errorText = "OK";
  m_bytesRead = 0;
  CFile file;
  if (!fileName || !file.Open(fileName, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
    m_errorText = "Can't open file for reading :\n";
    m_errorText += fileName ? fileName : "";
    return nullptr;
  }
  return ReadBmpToRgb(file, width, height);
}

unsigned char* CBmpReader::ReadBmpToRgb(CFile& file, int& width, int& height) {
  width = 0;
  height = 0;
  m_errorText = "OK";
  m_bytesRead = 0;
  Input in(file, m_bytesRead);
  try {
    return Read(in, width, height);
  } catch (CException&) {
    width = 0;
    height = 0;
    m_errorText = "Read Error!";
    return nullptr;
  }
}

// Checks the headers, reads the colour table, skips to the pixels and converts row by row. The
// steps must keep the file's order, since Input can only move forward.
unsigned char* CBmpReader::Read(Input& in, int& width, int& height) {
  BYTE magic[2];
  if (!in.Bytes(magic, 2)) {
    m_errorText = "Read Error!";
    return nullptr;
  }
  if (magic[0] != 'B' || magic[1] != 'M') {
    m_errorText = "Not a valid BMP File";
    return nullptr;
  }
  std::uint32_t fileSize = 0, reserved1 = 0, reserved2 = 0, bitsOffset = 0;
  std::uint32_t headerSize = 0, rawWidth = 0, rawHeight = 0, planes = 0, bitCount = 0, compression = 0;
  std::uint32_t sizeImage = 0, xPels = 0, yPels = 0, colorsUsed = 0, colorsImportant = 0;
  // With the two magic bytes this takes 54 bytes: a 14-byte file header and the first 40 bytes of
  // the picture header.
  if (!in.U32(&fileSize) || !in.U16(&reserved1) || !in.U16(&reserved2) || !in.U32(&bitsOffset) ||
      !in.U32(&headerSize) || !in.U32(&rawWidth) || !in.U32(&rawHeight) || !in.U16(&planes) || !in.U16(&bitCount) ||
      !in.U32(&compression) || !in.U32(&sizeImage) || !in.U32(&xPels) || !in.U32(&yPels) || !in.U32(&colorsUsed) ||
      !in.U32(&colorsImportant)) {
    m_errorText = "Read Error!";
    return nullptr;
  }
  // This reader knows the 40-byte header and its later versions only.
  if (headerSize != 40 && headerSize != kBitmapV4HeaderSize && headerSize != kBitmapV5HeaderSize) {
    m_errorText = "Not a valid BMP File";
    return nullptr;
  }
  if (compression != BI_RGB) {
    m_errorText = "This is a compressed file.";
    return nullptr;
  }
  // The cast restores the sign: a stored height of 0xFFFFFFF6 is -10, meaning ten rows with the
  // top one first. In 64 bits even -2147483648 can be negated without overflow.
  const std::int64_t w = static_cast<std::int32_t>(rawWidth);
  const std::int64_t signedHeight = static_cast<std::int32_t>(rawHeight);
  const bool topDown = signedHeight < 0;
  const std::int64_t h = topDown ? -signedHeight : signedHeight;
  const bool knownDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
                          bitCount == 32;
  if (!knownDepth || !IsPictureSizeAllowed(w, h)) {
    m_errorText = "Not a valid BMP File";
    return nullptr;
  }
  // Later header versions carry more fields before the table.
  for (std::uint32_t i = 40; i < headerSize; ++i) {
    BYTE skipped;
    if (!in.Byte(&skipped)) {
      m_errorText = "Read Error!";
      return nullptr;
    }
  }
  // A zero count means a full table, so 4 bits give 16 entries. Above 8 bits no table is read, and
  // one that is present is passed over with the other bytes before the pixels.
  const std::uint32_t colorCount = bitCount <= 8 ? (colorsUsed != 0 ? colorsUsed : 1u << bitCount) : 0;
  // Must come before the reading loop, which would otherwise write past the 256 entries of the
  // table.
  if (colorCount > 256) {
    m_errorText = "Corrupt palette";
    return nullptr;
  }
  RGBQUAD table[256] = {};
  for (std::uint32_t i = 0; i < colorCount; ++i) {
    BYTE entry[4];
    if (!in.Bytes(entry, 4)) {
      m_errorText = "Read Error!";
      return nullptr;
    }
    table[i] = RGBQUAD{entry[0], entry[1], entry[2], entry[3]};
  }
  // The offset counts from the magic bytes, as Count does. A table that runs into the pixels is
  // refused, while a gap after it is skipped, so Count equals bitsOffset when the rows begin.
  if (in.Count() > bitsOffset) {
    m_errorText = "Corrupt palette";
    return nullptr;
  }
  while (in.Count() < bitsOffset) {
    BYTE skipped;
    if (!in.Byte(&skipped)) {
      m_errorText = "Read Error";
      return nullptr;
    }
  }

  // A file too short for its rows fails here, before the output buffer is
  // made, so that a few bytes cannot ask for hundreds of megabytes.
  const std::uint64_t fileStride = ((static_cast<std::uint64_t>(w) * bitCount + 31) / 32) * 4;
  if (static_cast<std::uint64_t>(in.Length()) < static_cast<std::uint64_t>(bitsOffset) + fileStride * h) {
    m_errorText = "Read Error";
    return nullptr;
  }
  const std::size_t outStride = static_cast<std::size_t>(w) * 3;
  // The parentheses zero the buffer, so pixels that are never written stay black.
  auto* out = new (std::nothrow) unsigned char[outStride * static_cast<std::size_t>(h)]();
  if (!out) {
    m_errorText = "Memory alloc Failed";
    return nullptr;
  }
  auto fail = [&]() -> unsigned char* {
    delete[] out;
    m_errorText = "Read Error";
    return nullptr;
  };
  for (std::int64_t fileRow = 0; fileRow < h; ++fileRow) {
    // Bottom-up files are flipped here: with three rows, file row 0 goes to output row 2.
    const std::int64_t outRow = topDown ? fileRow : h - 1 - fileRow;
    unsigned char* target = out + static_cast<std::size_t>(outRow) * outStride;
    if (bitCount <= 8) {
      BYTE current = 0;
      int bitsLeft = 0;
      for (std::int64_t x = 0; x < w; ++x) {
        if (bitsLeft == 0) {
          if (!in.Byte(&current)) return fail();
          bitsLeft = 8;
        }
        // Pixels are taken from the high bits down. At 4 bits the byte 0xA7 gives index 10 with
        // bitsLeft 4, then index 7 with bitsLeft 0. Both variables start afresh for each row, as a
        // row begins on a new byte.
        bitsLeft -= static_cast<int>(bitCount);
        const std::uint32_t index = (current >> bitsLeft) & ((1u << bitCount) - 1);
        // Entries past the table are black.
        const RGBQUAD color = index < colorCount ? table[index] : RGBQUAD{};
        target[3 * x] = color.rgbRed;
        target[3 * x + 1] = color.rgbGreen;
        target[3 * x + 2] = color.rgbBlue;
      }
    } else {
      const int bytesPerPixel = static_cast<int>(bitCount / 8);
      for (std::int64_t x = 0; x < w; ++x) {
        BYTE p[4];
        // A pixel cut short by the end of the file stays black.
        if (!in.Bytes(p, bytesPerPixel)) break;
        if (bitCount == 16) {
          const DWORD v = p[0] | (p[1] << 8);
          target[3 * x] = static_cast<unsigned char>(kRed555.Read(v));
          target[3 * x + 1] = static_cast<unsigned char>(kGreen555.Read(v));
          target[3 * x + 2] = static_cast<unsigned char>(kBlue555.Read(v));
        } else {
          // The file stores blue first and the output wants red first. The fourth byte of a 32-bit
          // pixel is read but not used.
          target[3 * x] = p[2];
          target[3 * x + 1] = p[1];
          target[3 * x + 2] = p[0];
        }
      }
    }
    // Skips the row padding. Counting from bitsOffset works because the pixels start there and
    // each full row ends on a multiple of four: after 15 bytes, one more is skipped.
    while ((in.Count() - bitsOffset) % 4 != 0) {
      BYTE skipped;
      if (!in.Byte(&skipped)) return fail();
    }
  }
  // Set only on success, so a refused file leaves the zeros that the public methods stored.
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return out;
}
