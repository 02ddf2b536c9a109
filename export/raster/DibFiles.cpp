// .bmp file reading and writing.
#include "export/raster/DibFiles.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "export/raster/DibUtils.h"
#include "platform/gdi/PictureLimits.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/gdi/Dib.h"

namespace {

// Moves .bmp pictures between files and global memory along two paths. ReadBmpFile and
// WriteBmpFile convert a whole file image in memory, through overloads that work on bytes. LoadDib
// reads from an open file in two steps: ReadDibHeader builds a block with a uniform header and
// table and leaves the file at the bits, then LoadDib grows that block and reads the bits in
// behind them. SaveDibFile puts a file header before a block that is written as it stands. Both
// writers replace the named file only when Commit succeeds.
constexpr DWORD kLargestBmpFile = 0x7FFFFFFF;

// Get16 and Get32 put little-endian values together byte by byte, so p needs no alignment.
std::uint16_t Get16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads exactly count bytes or reports a short read.
bool ReadExactly(CFile& file, void* buffer, UINT count) { return file.Read(buffer, count) == count; }

// Each run-length form belongs to one depth, and colour masks make sense only for 16 and 32 bits.
bool IsAllowedDepth(int bits, DWORD compression) {
  switch (compression) {
    case BI_RGB: return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case BI_RLE8: return bits == 8;
    case BI_RLE4: return bits == 4;
    case BI_BITFIELDS: return bits == 16 || bits == 32;
    default: return false;
  }
}

// Upside-down rows of a top-down DIB into the bottom-up order every caller
// of LoadDibFile expects.
void FlipRows(BYTE* bits, std::size_t stride, std::size_t rows) {
  std::vector<BYTE> row(stride);
  // There must be at least one row, since rows - 1 would wrap at 0. With three rows, 0 and 2
  // change places and the middle one stays.
  for (std::size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    std::memcpy(row.data(), bits + top * stride, stride);
    std::memcpy(bits + top * stride, bits + bottom * stride, stride);
    std::memcpy(bits + bottom * stride, row.data(), stride);
  }
}

}  // namespace

int ReadBmpFile(const char* fileName, HGLOBAL* dib, CPalette* palette) {
  if (!dib) return 0;
  *dib = nullptr;
  CFile file;
  if (!file.Open(fileName, CFile::modeRead | CFile::shareDenyWrite)) return 0;
  BYTE fileHeader[kBitmapFileHeaderSize];
  if (!ReadExactly(file, fileHeader, sizeof fileHeader) || fileHeader[0] != 'B' || fileHeader[1] != 'M') return 0;
  const DWORD length = file.GetLength();
  if (length > kLargestBmpFile) return 0;
  std::vector<BYTE> bytes(length);
  std::memcpy(bytes.data(), fileHeader, sizeof fileHeader);
  // The file header was read in full before this, so the length covers it and the subtraction does
  // not wrap.
  const UINT rest = static_cast<UINT>(length - sizeof fileHeader);
  if (!ReadExactly(file, bytes.data() + sizeof fileHeader, rest)) return 0;
  // This is the overload that takes bytes, not a recursive call.
  const std::optional<std::vector<BYTE>> packed = ::ReadBmpFile(bytes.data(), bytes.size());
  if (!packed) return 0;
  const std::optional<PackedDibView> view = ParsePackedDib(packed->data(), packed->size());
  // The size is checked on the parsed layout before global memory is taken, so a refused picture
  // leaves nothing to free.
  if (!view || !IsPictureSizeAllowed(view->layout.width, view->layout.height)) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, packed->size());
  if (!block) return 0;
  std::memcpy(GlobalLock(block), packed->data(), packed->size());
  GlobalUnlock(block);
  // Reached only once the block exists, so every earlier failure leaves the caller's palette as it
  // was.
  if (palette && view->layout.colorCount > 0 && view->layout.colorCount <= 256) {
    std::vector<PALETTEENTRY> entries;
    for (const RGBQUAD& quad : view->layout.colors) {
      entries.push_back(PALETTEENTRY{quad.rgbRed, quad.rgbGreen, quad.rgbBlue, 0});
    }
    const std::vector<BYTE> logPalette = CPaletteData(entries).ToLogPalette();
    // The object must let go of its old palette before a new one can be attached to it.
    palette->DeleteObject();
    palette->CreatePalette(reinterpret_cast<const LOGPALETTE*>(logPalette.data()));
  }
  *dib = block;
  return 1;
}

int WriteBmpFile(const char* fileName, HGLOBAL dib) {
  if (!dib) return 0;
  const void* data = GlobalLock(dib);
  if (!data) return 0;
  const std::vector<BYTE> bytes = ::WriteBmpFile(data, GlobalSize(dib));
  // The converted bytes are a copy, so the block need not stay locked while the file is written.
  GlobalUnlock(dib);
  if (bytes.empty()) return 0;
  try {
    CSafeSaveFile file;
    if (!file.Open(fileName, CFile::modeCreate | CFile::modeWrite)) return 0;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    CFileException error;
    return file.Commit(&error) ? 1 : 0;
  } catch (CException&) {
    return 0;
  }
}

HGLOBAL ReadDibHeader(CFile& file) {
  // Kept for two uses: going back when there is no file header, and as the base of the bit offset,
  // so the picture may begin in the middle of a file.
  const DWORD start = file.GetPosition();
  BYTE fileHeader[kBitmapFileHeaderSize];
  if (!ReadExactly(file, fileHeader, sizeof fileHeader)) return nullptr;
  DWORD bitsOffset = 0;
  if (fileHeader[0] == 'B' && fileHeader[1] == 'M') {
    // The offset of the bits, counted from the file header. Zero, here or without a file header,
    // means that they follow the table directly.
    bitsOffset = Get32(fileHeader + 10);
  } else {
    file.Seek(static_cast<LONG>(start), CFile::begin);
  }

  // Large enough for the longest header accepted; the first four bytes tell which one it is.
  BYTE raw[kBitmapV5HeaderSize] = {};
  if (!ReadExactly(file, raw, 4)) return nullptr;
  const DWORD headerSize = Get32(raw);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  DWORD masks[3] = {};
  bool core = false;
  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    if (!ReadExactly(file, raw + 4, sizeof(BITMAPCOREHEADER) - 4)) return nullptr;
    core = true;
    // The core header has unsigned 16-bit sizes, so its rows are bottom-up, and no compression
    // field, so the zeroed header keeps BI_RGB.
    header.biWidth = Get16(raw + 4);
    header.biHeight = Get16(raw + 6);
    header.biPlanes = Get16(raw + 8);
    header.biBitCount = Get16(raw + 10);
  } else if (headerSize == sizeof(BITMAPINFOHEADER) || headerSize == kBitmapV4HeaderSize ||
             headerSize == kBitmapV5HeaderSize) {
    if (!ReadExactly(file, raw + 4, headerSize - 4)) return nullptr;
    // The longer headers begin with the same 40 bytes; what follows is dropped, except for the
    // masks picked out below.
    std::memcpy(&header, raw, sizeof header);
    header.biSize = sizeof header;
    if (header.biCompression == BI_BITFIELDS) {
      // With a 40-byte header the masks are stored after it; the V4 and V5 headers hold them
      // inside, from byte 40.
      if (headerSize == sizeof(BITMAPINFOHEADER)) {
        BYTE maskBytes[12];
        if (!ReadExactly(file, maskBytes, sizeof maskBytes)) return nullptr;
        for (int i = 0; i < 3; ++i) masks[i] = Get32(maskBytes + 4 * i);
      } else {
        for (int i = 0; i < 3; ++i) masks[i] = Get32(raw + 40 + 4 * i);
      }
    }
  } else {
    return nullptr;
  }

  const int bits = header.biBitCount;
  if (header.biPlanes != 1 || !IsAllowedDepth(bits, header.biCompression)) return nullptr;
  // Widened before the sign is changed, because the lowest 32-bit value cannot be negated in 32
  // bits.
  const std::int64_t height = header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
  if (!IsPictureSizeAllowed(header.biWidth, height)) return nullptr;
  const bool rle = header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4;
  if (rle && header.biHeight < 0) return nullptr;
  const DWORD maxColors = bits <= 8 ? (DWORD{1} << bits) : 256;
  // Bounds the table to 256 entries before its size is used for an allocation or a read.
  if (header.biClrUsed > maxColors) return nullptr;
  // With 4 bits and biClrUsed 0 the count is 16, which is then written back to the header; with 24
  // bits it stays 0.
  const DWORD count = header.biClrUsed != 0 ? header.biClrUsed : bits <= 8 ? (DWORD{1} << bits) : 0;
  header.biClrUsed = bits <= 8 ? count : header.biClrUsed;

  const std::uint64_t stride = ((static_cast<std::uint64_t>(header.biWidth) * bits + 31) / 32) * 4;
  const std::uint64_t image = stride * static_cast<std::uint64_t>(height);
  if (rle) {
    // The length of run-length data does not follow from the picture size, so the file has to
    // state it.
    if (header.biSizeImage == 0) return nullptr;
  } else {
    if (image > kGlobalMemoryMaxSize) return nullptr;
    // The stored size is replaced by stride times height, on which LoadDib relies when it divides
    // by the rows.
    header.biSizeImage = static_cast<DWORD>(image);
  }

  const std::size_t maskBytes = header.biCompression == BI_BITFIELDS ? sizeof masks : 0;
  // Room for four bytes an entry even when the file stores three, so that the table can be widened
  // in place.
  const std::size_t infoBytes = sizeof header + maskBytes + 4 * count;
  const std::size_t storedTable = (core ? 3 : 4) * static_cast<std::size_t>(count);
  HGLOBAL block = GlobalAlloc(GHND, infoBytes);
  if (!block) return nullptr;
  BYTE* dib = static_cast<BYTE*>(GlobalLock(block));
  std::memcpy(dib, &header, sizeof header);
  if (maskBytes) std::memcpy(dib + sizeof header, masks, maskBytes);
  BYTE* table = dib + sizeof header + maskBytes;
  bool ok = ReadExactly(file, table, static_cast<UINT>(storedTable));
  if (ok && core) {
    // Widen the three-byte entries in place, last first, so none is
    // overwritten before it is moved.
    for (DWORD i = count; i-- > 0;) {
      // Entry 2, for example, moves from bytes 6 to 8 to bytes 8 to 11.
      const BYTE blue = table[3 * i];
      const BYTE green = table[3 * i + 1];
      const BYTE red = table[3 * i + 2];
      table[4 * i] = blue;
      table[4 * i + 1] = green;
      table[4 * i + 2] = red;
      table[4 * i + 3] = 0;
    }
  }
  GlobalUnlock(block);
  if (ok && bitsOffset != 0) {
    // The bits may not overlap the header or the table.
    const std::uint64_t tableEnd =
        kBitmapFileHeaderSize + headerSize + (headerSize == sizeof(BITMAPINFOHEADER) ? maskBytes : 0) + storedTable;
    // With a 40-byte header, no masks and no table, the least offset allowed is 14 + 40 = 54. The
    // second test keeps the sum within the signed range that Seek takes.
    ok = bitsOffset >= tableEnd && static_cast<std::uint64_t>(start) + bitsOffset <= 0x7FFFFFFF;
    if (ok) file.Seek(static_cast<LONG>(start + bitsOffset), CFile::begin);
  }
  if (!ok) {
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

HGLOBAL LoadDibFile(const char* fileName) {
  CFile file;
  if (!file.Open(fileName, CFile::modeRead | CFile::shareDenyWrite)) return nullptr;
  return LoadDib(file);
}

HGLOBAL LoadDib(CFile& file) {
  HGLOBAL block = nullptr;
  try {
    block = ReadDibHeader(file);
    if (!block) return nullptr;
    BITMAPINFOHEADER header{};
    std::memcpy(&header, GlobalLock(block), sizeof header);
    GlobalUnlock(block);
    const std::size_t infoBytes = GlobalSize(block);
    // The bit offset may have moved the position past the end.
    const DWORD length = file.GetLength();
    const DWORD position = file.GetPosition();
    const DWORD remaining = position < length ? length - position : 0;
    // A run-length size comes from the file, so it is held against the bytes left before memory is
    // taken for it. When growing fails the old block is still valid and has to be freed.
    if (header.biSizeImage > remaining || infoBytes + header.biSizeImage > kGlobalMemoryMaxSize ||
        !GlobalReAlloc(block, infoBytes + header.biSizeImage, GMEM_MOVEABLE | GMEM_ZEROINIT)) {
      GlobalFree(block);
      return nullptr;
    }
    BYTE* dib = static_cast<BYTE*>(GlobalLock(block));
    bool ok = ReadExactly(file, dib + infoBytes, header.biSizeImage);
    if (ok && header.biHeight < 0) {
      const std::size_t rows = static_cast<std::size_t>(-static_cast<std::int64_t>(header.biHeight));
      // Run-length pictures with a negative height were refused with the header, so the rows are
      // of equal length and the division gives the exact stride.
      FlipRows(dib + infoBytes, header.biSizeImage / rows, rows);
      header.biHeight = static_cast<LONG>(rows);
      std::memcpy(dib, &header, sizeof header);
    }
    // The finished block is checked as a whole, after the height has been made positive.
    ok = ok && PackedDibSize(dib, GlobalSize(block)) != 0;
    GlobalUnlock(block);
    if (!ok) {
      GlobalFree(block);
      return nullptr;
    }
    return block;
  } catch (CException&) {
    // A read can throw after the block was made, and nobody else holds the handle yet.
    if (block) GlobalFree(block);
    return nullptr;
  }
}

DWORD WriteFileChunked(CFile& file, const void* buffer, DWORD length) {
  constexpr DWORD kChunk = 32768;
  const BYTE* data = static_cast<const BYTE*>(buffer);
  try {
    DWORD done = 0;
    // The last piece is left for the write after the loop: 70000 bytes go out as 32768, 32768 and
    // 4464. A length of 0 returns 0, as a failure does.
    while (length - done > kChunk) {
      file.Write(data + done, kChunk);
      done += kChunk;
    }
    file.Write(data + done, length - done);
  } catch (CException&) {
    return 0;
  }
  return length;
}

int SaveDibFile(const char* fileName, const void* dibHeader) {
  if (!dibHeader) return 0;
  BITMAPINFOHEADER header{};
  std::memcpy(&header, dibHeader, sizeof header);
  // Only the 40-byte header is accepted. The size of the block is not known here, so the caller
  // must pass one that holds all the bytes its header describes.
  if (header.biSize != sizeof header) return 0;
  // Header, masks, table and bits as the block holds them, so that the
  // offset written is where the bits really are.
  const std::uint64_t infoBytes = DibBitsOffset(dibHeader);
  const std::uint64_t total = infoBytes + DibImageBytes(dibHeader);
  // Tested in 64 bits, so that the size and offset below fit their 32-bit fields.
  if (kBitmapFileHeaderSize + total > kLargestBmpFile) return 0;
  BYTE fileHeader[kBitmapFileHeaderSize];
  WriteBitmapFileHeader(BITMAPFILEHEADER{kBitmapFileType, static_cast<DWORD>(kBitmapFileHeaderSize + total), 0, 0,
                                         static_cast<DWORD>(kBitmapFileHeaderSize + infoBytes)},
                        fileHeader);
  try {
    CSafeSaveFile file;
    if (!file.Open(fileName, CFile::modeCreate | CFile::modeWrite)) return 0;
    if (WriteFileChunked(file, fileHeader, sizeof fileHeader) == 0) return 0;
    // Header, masks, table and bits lie together in the block, so one call writes them all.
    if (WriteFileChunked(file, dibHeader, static_cast<DWORD>(total)) == 0) return 0;
    CFileException error;
    return file.Commit(&error) ? 1 : 0;
  } catch (CException&) {
    return 0;
  }
}
