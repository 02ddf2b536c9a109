// TGA reading (uncompressed and run-length, colour-mapped, grey and true
// colour) and writing (uncompressed 24-bit).
#include "export/raster/TgaFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "export/raster/CFileByteReader.h"
#include "export/raster/DibAccessors.h"
#include "export/raster/DibFileIo.h"
#include "platform/gdi/PictureLimits.h"
#include "platform/base/Exceptions.h"

namespace {

// Turns a TGA stream into a packed DIB and a 24-bit DIB into an uncompressed TGA. ReadTgaToDib
// checks the header, creates the DIB and then works through the data strictly in order:
// identification field, colour map, pixels. These steps share one CFileByteReader, so each must
// leave it exactly where the next begins. CTgaPixelSource hides whether the pixels are packed, and
// ToBgr brings true-colour values to the DIB's byte order. The writer converts nothing, because
// blue, green, red is the order of both formats.
constexpr int kHeaderSize = 18;

// Each run-length type is the plain type plus 8, which lets the reader test for packing with one
// comparison.
enum TgaImageType {
  kColorMapped = 1,
  kTrueColor = 2,
  kGrey = 3,
  kColorMappedRle = 9,
  kTrueColorRle = 10,
  kGreyRle = 11,
};

// Bits of the descriptor byte. With both clear, the first pixel is the bottom left one, as in a
// DIB.
constexpr int kTopOrigin = 0x20;
constexpr int kRightOrigin = 0x10;

// TGA numbers are little-endian: the bytes 0x80, 0x02 give 640.
int Word(const BYTE* bytes) { return bytes[0] | (bytes[1] << 8); }

// Serves pixel values of pixelBytes bytes, unpacking run-length packets,
// which may run on from one row into the next.
class CTgaPixelSource {
 public:
  CTgaPixelSource(CFileByteReader& reader, int pixelBytes, bool runLength)
      : m_reader(reader), m_pixelBytes(pixelBytes), m_runLength(runLength) {}

  // False at the end of the data.
  bool Next(BYTE* pixel) {
    if (!m_runLength) return m_reader.Read(pixel, m_pixelBytes) == m_pixelBytes;
    if (m_left == 0) {
      // The top bit of the packet byte marks a run and the low seven bits hold the count less one.
      // So 0x83 (131) means one value repeated 131 - 127 = 4 times, and 0x03 means 4 separate
      // values.
      const int packet = m_reader.ReadByte();
      if (packet < 0) return false;
      m_repeat = packet >= 128;
      m_left = m_repeat ? packet - 127 : packet + 1;
      if (m_repeat && m_reader.Read(m_value, m_pixelBytes) != m_pixelBytes) return false;
    }
    --m_left;
    if (m_repeat) {
      std::memcpy(pixel, m_value, static_cast<std::size_t>(m_pixelBytes));
      return true;
    }
    return m_reader.Read(pixel, m_pixelBytes) == m_pixelBytes;
  }

 private:
  CFileByteReader& m_reader;
  // At most 4, the size of m_value and of the caller's pixel buffer.
  int m_pixelBytes;
  bool m_runLength;
  // Pixels still due from the current packet. It survives between calls, so a packet can cross a
  // row end.
  int m_left = 0;
  bool m_repeat = false;
  BYTE m_value[4] = {};
};

// A 5-bit channel widened so that full intensity is 255, not 248.
BYTE WidenFive(int v) { return static_cast<BYTE>(v << 3 | v >> 2); }

// Blue, green, red of one true-colour pixel; 16-bit pixels are 5-5-5.
void ToBgr(const BYTE* pixel, int pixelBytes, BYTE* out) {
  // The top bit of a 16-bit pixel is ignored: 0x7C00 has red 31, widened to 255, and no green or
  // blue. Of a 32-bit pixel the fourth byte is dropped.
  if (pixelBytes == 2) {
    const int v = Word(pixel);
    out[0] = WidenFive(v & 0x1F);
    out[1] = WidenFive((v >> 5) & 0x1F);
    out[2] = WidenFive((v >> 10) & 0x1F);
  } else {
    std::memcpy(out, pixel, 3);
  }
}

// Leaves the reader at the first pixel. A null dib means that the picture has no indexes.
bool ReadColorMap(CFileByteReader& reader, const BYTE* header, void* dib) {
  if (header[1] != 1) return true;
  const int first = Word(header + 3);
  const int length = Word(header + 5);
  // Rounds bits up to whole bytes, so a 15-bit entry takes 2.
  const int entryBytes = (header[7] + 7) / 8;
  // Pictures without indexes only skip the map, whatever its entries.
  if (!dib) return reader.Skip(static_cast<long>(length) * entryBytes);
  if (entryBytes != 2 && entryBytes != 3 && entryBytes != 4) return false;
  for (int i = 0; i < length; ++i) {
    BYTE entry[4];
    if (reader.Read(entry, entryBytes) != entryBytes) return false;
    BYTE bgr[3];
    ToBgr(entry, entryBytes == 2 ? 2 : 3, bgr);
    // The map may start above index 0: with first 16 and length 4 it fills entries 16 to 19.
    SetDibColor(dib, first + i, bgr[2], bgr[1], bgr[0]);
  }
  return true;
}

}  // namespace

HGLOBAL ReadTgaToDib(CFile* file) {
  if (!file) return nullptr;
  std::int64_t available = 0;
  try {
    // Counted from the start of the header, before the reader consumes anything.
    available = static_cast<std::int64_t>(file->GetLength()) - static_cast<std::int64_t>(file->GetPosition());
  } catch (const CException&) {
    return nullptr;
  }
  CFileByteReader reader(*file);
  BYTE header[kHeaderSize];
  if (reader.Read(header, kHeaderSize) != kHeaderSize) return nullptr;
  const int type = header[2];
  const int width = Word(header + 12);
  const int height = Word(header + 14);
  const int depth = header[16];
  const int descriptor = header[17];

  const bool mapped = type == kColorMapped || type == kColorMappedRle;
  const bool grey = type == kGrey || type == kGreyRle;
  const bool trueColor = type == kTrueColor || type == kTrueColorRle;
  if (!((mapped || grey) && depth == 8) && !(trueColor && (depth == 16 || depth == 24 || depth == 32))) return nullptr;
  // Indexes mean nothing without a colour map, so such a file is refused.
  if (mapped && header[1] != 1) return nullptr;
  // A run-length packet of two bytes stands for at most 128 pixels.
  if (!IsPictureSizePlausible(std::int64_t{width} * height, available, 64)) return nullptr;

  HGLOBAL block = CreateDib(width, height, trueColor ? 24 : 8);
  if (!block) return nullptr;
  void* dib = GlobalLock(block);
  // The map is skipped, not loaded, unless the picture is colour-mapped. Data ending within it
  // refuses the whole file, unlike data ending within the pixels.
  if (!reader.Skip(header[0]) || !ReadColorMap(reader, header, mapped ? dib : nullptr)) {
    GlobalUnlock(block);
    GlobalFree(block);
    return nullptr;
  }
  if (grey) {
    for (int i = 0; i < 256; ++i) SetDibColor(dib, i, static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i));
  }

  const int pixelBytes = depth / 8;
  const int outBytes = trueColor ? 3 : 1;
  CTgaPixelSource source(reader, pixelBytes, type >= kColorMappedRle);
  BYTE pixel[4];
  // Cleared when the pixels run out. That ends both loops but is no failure: what was decoded so
  // far is returned.
  bool more = true;
  for (int row = 0; row < height && more; ++row) {
    // DIB row 0 is the bottom one, so a file stored from the top down puts its first row at height
    // - 1.
    BYTE* out = DibRow(dib, (descriptor & kTopOrigin) != 0 ? height - 1 - row : row);
    for (int x = 0; x < width; ++x) {
      if (!source.Next(pixel)) {
        more = false;
        break;
      }
      // Files stored from right to left are mirrored: with a width of 10, x = 0 goes to column 9.
      const int column = (descriptor & kRightOrigin) != 0 ? width - 1 - x : x;
      BYTE* target = out + static_cast<std::size_t>(column) * static_cast<std::size_t>(outBytes);
      if (trueColor) {
        ToBgr(pixel, pixelBytes, target);
      } else {
        *target = pixel[0];
      }
    }
  }
  GlobalUnlock(block);
  return block;
}

bool WriteTgaFromDib(HGLOBAL dib, CFile* file) {
  if (!file) return false;
  const CCheckedDib checked(dib);
  const void* picture = checked.Get();
  if (!picture || DibBitCount(picture) != 24) return false;
  const int width = DibWidth(picture);
  const int height = DibHeight(picture);
  // The zeros left in place mean no identification field, no colour map and a bottom-left origin,
  // which matches writing DIB row 0 first.
  BYTE header[kHeaderSize] = {};
  header[2] = kTrueColor;
  header[12] = static_cast<BYTE>(width & 0xFF);
  header[13] = static_cast<BYTE>(width >> 8);
  header[14] = static_cast<BYTE>(height & 0xFF);
  header[15] = static_cast<BYTE>(height >> 8);
  header[16] = 24;
  try {
    file->Write(header, kHeaderSize);
    for (int y = 0; y < height; ++y) file->Write(DibRow(picture, y), static_cast<UINT>(DibRowBytes(picture)));
  } catch (const CException&) {
    // The file may then hold part of the picture; discarding it is left to the caller.
    return false;
  }
  return true;
}

HGLOBAL ReadTgaFile(const char* fileName) { return ReadDibFromFile(fileName, ReadTgaToDib); }

bool WriteTgaFile(HGLOBAL dib, const char* fileName) { return WriteDibToFile(dib, fileName, WriteTgaFromDib); }
