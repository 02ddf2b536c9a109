// GIF reading (block parsing, palette, interlaced rows) and GIF87a writing
// with a hashed LZW encoder.
#include "export/raster/GifFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

#include "export/raster/CFileByteReader.h"
#include "export/raster/GifLzwDecoder.h"
#include "platform/gdi/PictureLimits.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/Exceptions.h"

namespace {

// Places decoded lines into the picture, in interlaced row order when the
// image asks for it, and refuses lines once every row has been filled.
class CGifLineSink {
 public:
  CGifLineSink(CGifPicture& picture, bool interlaced) : m_picture(picture), m_interlaced(interlaced) {}

  // The answer steers the decoder: 0 asks for the next line, and -1 once every row is filled makes
  // Decode stop, so surplus codes cannot write past the pixels. The picture's width, height and
  // pixels must be set before the first call.
  int PutLine(const BYTE* line, int length) {
    if (m_done) return -1;
    const int width = m_picture.width;
    const int height = m_picture.height;
    // The last line of an image may be shorter than the width; only its pixels are copied, and the
    // rest of the row keeps the zeros ReadImage put there.
    const std::size_t count = static_cast<std::size_t>(std::clamp(length, 0, width));
    std::memcpy(m_picture.pixels.data() + static_cast<std::size_t>(m_row) * static_cast<std::size_t>(width), line,
                count);
    if (!m_interlaced) {
      if (++m_row >= height) m_done = true;
      return 0;
    }
    m_row += kPassStep[m_pass];
    // A loop rather than a single test, because a low picture has no rows in some passes. With
    // height 2, row 0 is followed by 8, then the starts 4 and 2 are both too large, and pass 3
    // begins at row 1. With height 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    while (m_row >= height) {
      if (++m_pass >= 4) {
        m_done = true;
        break;
      }
      m_row = kPassStart[m_pass];
    }
    return 0;
  }

 private:
  static constexpr int kPassStart[4] = {0, 4, 2, 1};
  static constexpr int kPassStep[4] = {8, 8, 4, 2};

  CGifPicture& m_picture;
  bool m_interlaced;
  int m_pass = 0;
  int m_row = 0;  // from the top
  bool m_done = false;
};

struct GifColorTable {
  std::array<BYTE, 768> rgb{};
  int count = 0;
};

// The low three flag bits n stand for 2^(n+1) entries, so the largest value, 7, gives 256 entries
// or 768 bytes, exactly the size of rgb. On a short read count keeps its former value, and both
// callers stop reading.
bool ReadColorTable(CFileByteReader& reader, int flags, GifColorTable& table) {
  const int count = 1 << ((flags & 7) + 1);
  if (reader.Read(table.rgb.data(), count * 3) != count * 3) return false;
  table.count = count;
  return true;
}

void BuildPalette(const GifColorTable& table, CGifPicture& picture) {
  bool anyWhite = false;
  for (int i = 0; i < 256; ++i) {
    const bool inTable = i < table.count;
    picture.red[i] = inTable ? table.rgb[static_cast<std::size_t>(i) * 3] : 0;
    picture.green[i] = inTable ? table.rgb[static_cast<std::size_t>(i) * 3 + 1] : 0;
    picture.blue[i] = inTable ? table.rgb[static_cast<std::size_t>(i) * 3 + 2] : 0;
  }
  picture.paletteCount = table.count;
  const int t = picture.transparentIndex;
  // Without a transparent colour the palette keeps the table's own count, and the entries beyond
  // it stay black.
  if (t < 0) return;
  picture.red[t] = picture.green[t] = picture.blue[t] = 0;
  for (int i = table.count; i < 256; ++i) picture.red[i] = picture.green[i] = picture.blue[i] = 255;
  for (int i = 0; i < 256; ++i) {
    if (picture.red[i] == 255 && picture.green[i] == 255 && picture.blue[i] == 255) anyWhite = true;
  }
  // The mask needs a white entry that is not the transparent one.
  if (!anyWhite) {
    // Reached only with a full table of 256 colours, as the fill above already gives a shorter one
    // a white entry. A real colour is therefore given up, entry 255, or 254 when 255 is the
    // transparent one.
    const int white = t == 255 ? 254 : 255;
    picture.red[white] = picture.green[white] = picture.blue[white] = 255;
  }
  picture.paletteCount = 256;
}

// The code size byte and every data sub-block of one image, up to and
// including the terminator, so that the blocks after the image are read
// from the right place whatever the codes hold.
std::vector<BYTE> ReadImageData(CFileByteReader& reader) {
  std::vector<BYTE> data;
  const int codeSize = reader.ReadByte();
  if (codeSize < 0) return data;
  data.push_back(static_cast<BYTE>(codeSize));
  BYTE block[255];
  for (;;) {
    const int length = reader.ReadByte();
    if (length <= 0) break;
    const int got = reader.Read(block, length);
    // The count actually read is stored, not the announced one. If a block announces 200 bytes and
    // the file ends after 50, the decoder sees a complete block of 50; with 200 it would run out
    // of input while filling its block and lose those 50 as well.
    data.push_back(static_cast<BYTE>(got));
    data.insert(data.end(), block, block + got);
    if (got < length) return data;
  }
  data.push_back(0);
  return data;
}

bool SkipSubBlocks(CFileByteReader& reader) {
  BYTE skipped[255];
  for (;;) {
    const int length = reader.ReadByte();
    if (length < 0) return false;
    if (length == 0) return true;
    if (reader.Read(skipped, length) != length) return false;
  }
}

// One code of at least 3 bits stands for at most 4096 pixels.
constexpr std::int64_t kMaxLzwPixelsPerByte = 4096 * 8 / 3 + 1;

// Decodes one image block into a fresh picture. False when reading has to
// stop: a short descriptor or table, a size the picture limits refuse, or
// less data than any coding of that size needs.
bool ReadImage(CFileByteReader& reader, GifColorTable& table, CGifPicture& picture) {
  BYTE descriptor[9];
  if (reader.Read(descriptor, 9) != 9) return false;
  // Sizes are little-endian words: 0x40 0x01 is 320. Bytes 0 to 3, the image's position on the
  // logical screen, are not used.
  const int width = descriptor[4] | (descriptor[5] << 8);
  const int height = descriptor[6] | (descriptor[7] << 8);
  const int flags = descriptor[8];
  if ((flags & 0x80) != 0 && !ReadColorTable(reader, flags, table)) return false;
  if (!IsPictureSizeAllowed(width, height)) return false;
  const std::vector<BYTE> data = ReadImageData(reader);
  // Checked before the pixels are allocated, so that a few bytes of data cannot claim a huge
  // picture. At 10923 pixels per byte, 1000 x 1000 pixels call for roughly 92 bytes.
  if (!IsPictureSizePlausible(std::int64_t{width} * height, static_cast<std::int64_t>(data.size()),
                              kMaxLzwPixelsPerByte)) {
    return false;
  }

  try {
    // Width and height are set only after this succeeds, so they always agree with the pixels. On
    // failure they become 0, which tells the caller that there is no image.
    picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    picture.width = picture.height = 0;
    picture.pixels.clear();
    return false;
  }
  picture.width = width;
  picture.height = height;
  // Uses the transparent index, so a graphic control extension has to be read before its image.
  if (table.count > 0) BuildPalette(table, picture);

  std::size_t pos = 0;
  CGifLineSink sink(picture, (flags & 0x40) != 0);
  // The decoder takes the code size byte first and then the length-prefixed blocks, the layout
  // ReadImageData builds; -1 marks the end of the copy.
  CGifLzwDecoder decoder([&]() -> int { return pos < data.size() ? data[pos++] : -1; },
                         [&](const BYTE* line, int length) { return sink.PutLine(line, length); });
  int badCodes = 0;
  // The result is ignored on purpose of the flow: whatever stopped the decoder, the rows placed so
  // far stay, and the file already stands behind this image, so ReadGif can go on.
  decoder.Decode(width, &badCodes);
  return true;
}

// The hashed LZW coder of GIF: codes grow from 9 bits to 12, and a full
// table starts over with a clear code.
class CGifEncoder {
 public:
  explicit CGifEncoder(std::vector<BYTE>& out) : m_out(out) {}

  // Greedy matching: ent is the code of the longest known string so far, and each pixel either
  // extends it or ends it. nextPixel answers an index, or a negative value at the end; it must
  // deliver at least one pixel, since the first answer is used unchecked. An initBits of 9 gives
  // clear code 256, end code 257 and first free code 258.
  template <typename NextPixel>
  void Compress(int initBits, NextPixel nextPixel) {
    m_initBits = initBits;
    m_bits = initBits;
    m_maxCode = (1 << m_bits) - 1;
    m_clearCode = 1 << (initBits - 1);
    m_endCode = m_clearCode + 1;
    m_freeCode = m_clearCode + 2;
    m_clearFlag = false;
    m_accumulator = 0;
    m_accumulatedBits = 0;
    m_packetCount = 0;

    int ent = nextPixel();
    m_hash.fill(-1);
    OutputCode(m_clearCode);
    int c;
    while ((c = nextPixel()) >= 0) {
      // Codes stay below 4096, so the pixel above 12 bits of prefix code makes a unique key. Pixel
      // 5 after code 300 gives key 20780 and slot 80 ^ 300 = 380. With 8-bit pixels the slot is at
      // most 4095, inside the table.
      const std::int32_t key = (static_cast<std::int32_t>(c) << kMaxBits) + ent;
      int i = (c << kHashShift) ^ ent;
      if (m_hash[static_cast<std::size_t>(i)] == key) {
        ent = m_codes[static_cast<std::size_t>(i)];
        continue;
      }
      if (m_hash[static_cast<std::size_t>(i)] >= 0) {
        // Going back by kHashSize - i is the same as going forward by i, modulo the size: 380
        // leads to 760, then 1140. The size is prime, so the probe can reach every slot, and since
        // at most 3838 codes are ever stored, a free one exists.
        const int step = i == 0 ? 1 : kHashSize - i;
        bool found = false;
        do {
          i -= step;
          if (i < 0) i += kHashSize;
          if (m_hash[static_cast<std::size_t>(i)] == key) {
            ent = m_codes[static_cast<std::size_t>(i)];
            found = true;
            break;
          }
        } while (m_hash[static_cast<std::size_t>(i)] > 0);
        if (found) continue;
      }
      // Must come before the new entry raises m_freeCode, because OutputCode compares that counter
      // with m_maxCode to widen the codes. The decoder adds each entry one code later than the
      // encoder, and this order keeps both changing width at the same code.
      OutputCode(ent);
      ent = c;
      if (m_freeCode < kCodeLimit) {
        m_codes[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(m_freeCode++);
        m_hash[static_cast<std::size_t>(i)] = key;
      } else {
        m_hash.fill(-1);
        m_freeCode = m_clearCode + 2;
        // Set before the call, so the clear code itself still goes out at the current 12 bits and
        // only the codes after it return to the initial width.
        m_clearFlag = true;
        OutputCode(m_clearCode);
      }
    }
    OutputCode(ent);
    OutputCode(m_endCode);
  }

 private:
  static constexpr int kHashSize = 5003;
  static constexpr int kHashShift = 4;
  static constexpr int kMaxBits = 12;
  static constexpr int kCodeLimit = 1 << kMaxBits;

  // Packs codes from the low bit up. Clear code 256 at 9 bits gives byte 0x00 and leaves one bit,
  // 1; code 5 then makes 1 | 5 << 1 = 11, byte 0x0B, with two bits left. At most 7 bits wait
  // between calls, so 7 + 12 fit the accumulator.
  void OutputCode(int code) {
    m_accumulator &= (std::uint32_t{1} << m_accumulatedBits) - 1;
    m_accumulator |= static_cast<std::uint32_t>(code) << m_accumulatedBits;
    m_accumulatedBits += m_bits;
    while (m_accumulatedBits >= 8) {
      PutByte(static_cast<BYTE>(m_accumulator & 0xFF));
      m_accumulator >>= 8;
      m_accumulatedBits -= 8;
    }
    if (m_freeCode > m_maxCode || m_clearFlag) {
      if (m_clearFlag) {
        m_bits = m_initBits;
        m_maxCode = (1 << m_bits) - 1;
        m_clearFlag = false;
      } else {
        ++m_bits;
        // At 12 bits the limit is 4096 instead of 4095. m_freeCode never passes 4096, so the width
        // cannot grow to 13 bits.
        m_maxCode = m_bits == kMaxBits ? kCodeLimit : (1 << m_bits) - 1;
      }
    }
    if (code == m_endCode) {
      // The last bits go out as a byte padded with zeros; the count may drop below 0 here, hence
      // the reset after the loop.
      while (m_accumulatedBits > 0) {
        PutByte(static_cast<BYTE>(m_accumulator & 0xFF));
        m_accumulator >>= 8;
        m_accumulatedBits -= 8;
      }
      m_accumulatedBits = 0;
      FlushPacket();
    }
  }

  void PutByte(BYTE b) {
    m_packet[static_cast<std::size_t>(m_packetCount++)] = b;
    if (m_packetCount >= 254) FlushPacket();
  }

  void FlushPacket() {
    // An empty packet would write a length of 0, which readers take for the end of the image data.
    if (m_packetCount == 0) return;
    m_out.push_back(static_cast<BYTE>(m_packetCount));
    m_out.insert(m_out.end(), m_packet.begin(), m_packet.begin() + m_packetCount);
    m_packetCount = 0;
  }

  std::vector<BYTE>& m_out;
  // Keys by slot, -1 for a free one; m_codes has a meaning only where the key is not -1.
  std::array<std::int32_t, kHashSize> m_hash{};
  std::array<std::uint16_t, kHashSize> m_codes{};
  int m_initBits = 0;
  int m_bits = 0;
  int m_maxCode = 0;
  int m_clearCode = 0;
  int m_endCode = 0;
  int m_freeCode = 0;
  bool m_clearFlag = false;
  std::uint32_t m_accumulator = 0;
  int m_accumulatedBits = 0;
  std::array<BYTE, 254> m_packet{};
  int m_packetCount = 0;
};

void PutWord(std::vector<BYTE>& out, int value) {
  out.push_back(static_cast<BYTE>(value & 0xFF));
  out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

bool IsSourceUsable(const CGifSource& source) {
  if (!IsPictureSizeAllowed(source.width, source.height) || source.bits == nullptr) return false;
  if (source.bitCount != 1 && source.bitCount != 4 && source.bitCount != 8) return false;
  // Rounded up to whole bytes: 10 pixels take 5 bytes at 4 bits and 2 bytes at 1 bit.
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(source.width) * source.bitCount + 7) / 8;
  return source.stride >= rowBytes && source.paletteCount >= 0 && (source.palette != nullptr || source.paletteCount == 0);
}

// Relies on IsSourceUsable having accepted the source. May throw std::bad_alloc, which WriteGif
// catches.
std::vector<BYTE> EncodeGif(const CGifSource& source) {
  std::vector<BYTE> out = {'G', 'I', 'F', '8', '7', 'a'};
  out.reserve(800 + static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) / 2);
  PutWord(out, source.width);
  PutWord(out, source.height);
  out.push_back(0x80 | ((8 - 1) << 5) | (8 - 1));
  out.push_back(0);
  out.push_back(0);
  const int paletteCount = std::min(source.paletteCount, 256);
  // Always 256 entries, since the low three bits of the flag byte above, 7, announce 2^8 of them;
  // a shorter table would shift everything after it.
  for (int i = 0; i < 256; ++i) {
    if (i < paletteCount) {
      out.push_back(source.palette[i].peRed);
      out.push_back(source.palette[i].peGreen);
      out.push_back(source.palette[i].peBlue);
    } else {
      out.insert(out.end(), 3, 0);
    }
  }
  out.push_back(',');
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, source.width);
  PutWord(out, source.height);
  out.push_back(0);
  // The code size, one less than the 9 passed to Compress. It stays 8 for 1-bit and 4-bit sources
  // too, as their pixels are widened to full indexes.
  out.push_back(8);

  // Pixels from the top row down, as the image descriptor's order wants.
  int row = source.height - 1;
  int column = 0;
  const int bitCount = source.bitCount;
  auto nextPixel = [&]() -> int {
    if (row < 0) return -1;
    const BYTE* rowBits = source.bits + static_cast<std::size_t>(row) * source.stride;
    int value;
    if (bitCount == 8) {
      value = rowBits[column];
    } else {
      const int bitPos = column * bitCount;
      // The leftmost pixel sits in the highest bits. At 4 bits, column 0 has shift 4 and column 1
      // shift 0; at 1 bit, column 10 is in byte 1 with shift 5.
      const int shift = 8 - bitCount - (bitPos % 8);
      value = (rowBits[bitPos / 8] >> shift) & ((1 << bitCount) - 1);
    }
    if (++column >= source.width) {
      column = 0;
      --row;
    }
    return value;
  };
  CGifEncoder encoder(out);
  encoder.Compress(9, nextPixel);
  // The empty sub-block that ends the image data, followed by the file's trailer.
  out.push_back(0);
  out.push_back(';');
  return out;
}

}  // namespace

int ReadGif(CFile& file, CGifPicture& picture) {
  CFileByteReader reader(file);
  BYTE header[13];
  // The 6-byte signature and the 7-byte screen descriptor, whose flags are byte 10. Only four
  // characters are compared, so the version digits do not matter.
  if (reader.Read(header, 13) != 13 || std::memcmp(header, "GIF8", 4) != 0) return 0;
  GifColorTable table;
  if ((header[10] & 0x80) != 0 && !ReadColorTable(reader, header[10], table)) return 1;

  for (;;) {
    const int introducer = reader.ReadByte();
    if (introducer == 0x21) {
      const int label = reader.ReadByte();
      if (label < 0) break;
      if (label == 0xF9) {
        const int size = reader.ReadByte();
        BYTE control[4];
        // The block has to announce exactly the 4 bytes read here; its terminator is left to
        // SkipSubBlocks below.
        if (reader.Read(control, 4) != size) break;
        if ((control[0] & 1) != 0) picture.transparentIndex = control[3];
      }
      if (!SkipSubBlocks(reader)) break;
    } else if (introducer == 0x2C) {
      if (!ReadImage(reader, table, picture)) break;
    } else {
      // The trailer, an unknown introducer and the end of the file all finish reading here, and
      // the picture keeps what it has.
      break;
    }
  }
  return 1;
}

int ReadGifFile(const char* fileName, CGifPicture& picture) {
  CFile file;
  if (!file.Open(fileName, CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite)) return 0;
  const int result = ReadGif(file, picture);
  file.Abort();
  return result;
}

GifWriteResult WriteGif(CFile& file, const CGifSource& source) {
  // Tested ahead of IsSourceUsable, which would refuse the same source as badPicture and hide the
  // more precise answer.
  if (source.bitCount > 8) return GifWriteResult::notEightBit;
  if (!IsSourceUsable(source)) return GifWriteResult::badPicture;
  std::vector<BYTE> bytes;
  try {
    // The whole file is built in memory first, so running out of memory here leaves the target
    // unwritten.
    bytes = EncodeGif(source);
  } catch (const std::bad_alloc&) {
    return GifWriteResult::writeError;
  }
  try {
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Flush();
  } catch (const CException&) {
    return GifWriteResult::writeError;
  }
  return GifWriteResult::ok;
}

GifWriteResult WriteGifFile(const char* fileName, const CGifSource& source) {
  // Both checks are repeated before Open, so an unusable source is refused without touching any
  // file.
  if (source.bitCount > 8) return GifWriteResult::notEightBit;
  if (!IsSourceUsable(source)) return GifWriteResult::badPicture;
  CSafeSaveFile file;
  if (!file.Open(fileName, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    return GifWriteResult::cannotOpen;
  }
  const GifWriteResult result = WriteGif(file, source);
  // Leaving without Commit gives up the new file; only the Commit below puts it in place of the
  // old one, and its failure counts as a write error.
  if (result != GifWriteResult::ok) return result;
  CFileException error;
  return file.Commit(&error) ? GifWriteResult::ok : GifWriteResult::writeError;
}
