// Packed DIB accessors, shared by the PNG, TGA and TIFF readers and writers.
#include "export/raster/DibAccessors.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/PictureLimits.h"

namespace {

// Answers questions about a packed DIB by reading its header in place, and builds new blocks of
// the same layout. The position functions rest on one another: the colour count fixes where the
// bits start, and the stride turns a row number into an offset from there. The accessors test for
// a null pointer but not for a sound header, so a block from elsewhere goes through CCheckedDib
// first, which holds the lock while its pointer is in use.
const BITMAPINFOHEADER* Header(const void* dib) { return static_cast<const BITMAPINFOHEADER*>(dib); }

bool IsKnownBitCount(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

}  // namespace

int DibWidth(const void* dib) { return dib ? Header(dib)->biWidth : 0; }

int DibHeight(const void* dib) { return dib ? std::abs(Header(dib)->biHeight) : 0; }

int DibBitCount(const void* dib) { return dib ? Header(dib)->biBitCount : 0; }

std::size_t DibRowBytes(const void* dib) {
  if (!dib) return 0;
  // Rounds up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2.
  return (static_cast<std::size_t>(DibWidth(dib)) * static_cast<std::size_t>(DibBitCount(dib)) + 7) / 8;
}

// Rounds up to a multiple of four: 5 pixels of 24 bits take 15 bytes and a stride of 16.
std::size_t DibStride(const void* dib) { return (DibRowBytes(dib) + 3) & ~std::size_t{3}; }

int DibNumColors(const void* dib) {
  if (!dib) return 0;
  if (Header(dib)->biClrUsed != 0) return static_cast<int>(Header(dib)->biClrUsed);
  const int bits = DibBitCount(dib);
  return bits <= 8 ? 1 << bits : 0;
}

BYTE* DibBits(void* dib) {
  if (!dib) return nullptr;
  // Counts no colour masks after the header, which fits the BI_RGB blocks that CCheckedDib lets
  // through.
  return static_cast<BYTE*>(dib) + sizeof(BITMAPINFOHEADER) + 4 * static_cast<std::size_t>(DibNumColors(dib));
}

const BYTE* DibBits(const void* dib) { return DibBits(const_cast<void*>(dib)); }

std::size_t DibSize(const void* dib) {
  if (!dib) return 0;
  return sizeof(BITMAPINFOHEADER) + 4 * static_cast<std::size_t>(DibNumColors(dib)) +
         DibStride(dib) * static_cast<std::size_t>(DibHeight(dib));
}

BYTE* DibRow(void* dib, int y) {
  if (!dib) return nullptr;
  // A negative height means the top row is stored first, so with 10 rows the bottom one, y = 0, is
  // stored row 9.
  const int row = Header(dib)->biHeight < 0 ? DibHeight(dib) - 1 - y : y;
  return DibBits(dib) + static_cast<std::size_t>(row) * DibStride(dib);
}

const BYTE* DibRow(const void* dib, int y) { return DibRow(const_cast<void*>(dib), y); }

RGBQUAD* DibColorTable(void* dib) {
  if (!dib || DibBitCount(dib) >= 16) return nullptr;
  return reinterpret_cast<RGBQUAD*>(static_cast<BYTE*>(dib) + sizeof(BITMAPINFOHEADER));
}

const RGBQUAD* DibColorTable(const void* dib) { return DibColorTable(const_cast<void*>(dib)); }

void SetDibColor(void* dib, int index, BYTE red, BYTE green, BYTE blue) {
  RGBQUAD* table = DibColorTable(dib);
  if (!table || index < 0 || index >= DibNumColors(dib)) return;
  table[index] = RGBQUAD{blue, green, red, 0};
}

HGLOBAL CreateDib(int width, int height, int bitCount) {
  if (!IsPictureSizeAllowed(width, height) || !IsKnownBitCount(bitCount)) return nullptr;
  const int colors = bitCount <= 8 ? 1 << bitCount : 0;
  // Worked out in 64 bits, so that the total can be compared with the limit before it is narrowed
  // for the allocation.
  const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32) * 4;
  const std::uint64_t bytes = sizeof(BITMAPINFOHEADER) + 4 * static_cast<std::uint64_t>(colors) +
                              stride * static_cast<std::uint64_t>(height);
  if (bytes > kGlobalMemoryMaxSize) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
  if (!block) return nullptr;
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(bitCount);
  header->biCompression = BI_RGB;
  header->biClrUsed = static_cast<DWORD>(colors);
  header->biClrImportant = static_cast<DWORD>(colors);
  GlobalUnlock(block);
  return block;
}

bool IsDibGreyRamp(const void* dib, bool inverted) {
  const RGBQUAD* table = DibColorTable(dib);
  const int bits = DibBitCount(dib);
  if (!table || bits > 8 || DibNumColors(dib) != (1 << bits)) return false;
  const int top = (1 << bits) - 1;
  for (int i = 0; i <= top; ++i) {
    // With 4 bits, entry 5 must be 5 * 255 / 15 = 85, or 10 * 255 / 15 = 170 when inverted.
    const int level = (inverted ? top - i : i) * 255 / top;
    if (table[i].rgbRed != level || table[i].rgbGreen != level || table[i].rgbBlue != level) return false;
  }
  return true;
}

int DibColorKind(const void* dib) {
  const int bits = DibBitCount(dib);
  if (bits == 24) return 2;
  if (bits > 8 || !DibColorTable(dib)) return 1;
  if (IsDibGreyRamp(dib, false)) return 1;
  // The reversed ramp is a kind of its own at 1 bit only; at 4 or 8 bits it counts as a palette.
  if (bits == 1 && IsDibGreyRamp(dib, true)) return 0;
  return 3;
}

CCheckedDib::CCheckedDib(HGLOBAL dib) : m_handle(dib) {
  if (!dib) return;
  const void* block = GlobalLock(dib);
  if (!block) {
    // Cleared so that the destructor does not unlock a block that was never locked.
    m_handle = nullptr;
    return;
  }
  const SIZE_T size = GlobalSize(dib);
  // From here on a failed check leaves m_dib null but keeps the handle, so the destructor still
  // unlocks it.
  if (size < sizeof(BITMAPINFOHEADER)) return;
  const BITMAPINFOHEADER* header = Header(block);
  const int bits = header->biBitCount;
  if (header->biSize != sizeof(BITMAPINFOHEADER) || header->biCompression != BI_RGB || !IsKnownBitCount(bits))
    return;
  // Widened before abs, because the lowest 32-bit height has no positive counterpart in 32 bits.
  if (!IsPictureSizeAllowed(header->biWidth, std::abs(static_cast<std::int64_t>(header->biHeight)))) return;
  const std::uint64_t maxColors = bits <= 8 ? std::uint64_t{1} << bits : 256;
  if (header->biClrUsed > maxColors) return;
  if (DibSize(block) > size) return;
  m_dib = block;
}

CCheckedDib::~CCheckedDib() {
  if (m_handle) GlobalUnlock(m_handle);
}
