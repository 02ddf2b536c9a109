// Packed DIB conversions, colour tables and palettes.
#include "export/raster/DibUtils.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/PictureLimits.h"
#include "platform/gdi/CDC.h"

namespace {

// Converts between packed DIBs, device bitmaps and palettes, and works out counts and offsets from
// a DIB header. Headers are copied out before they are read, so the pointers need no alignment.
// Bitmaps become DIBs through BitmapToDibAtDepth, which asks GDI for the size first and for the
// bits second; the way back goes through DibToBitmap, which validates the block before GDI sees
// it. Blocks, bitmaps and palettes that are returned belong to the caller.
BITMAPINFOHEADER ReadHeader(const void* dib) {
  BITMAPINFOHEADER header{};
  std::memcpy(&header, dib, sizeof header);
  return header;
}

// The first field of either header is its own size, which is enough to tell the two apart.
bool IsCoreHeader(const void* dib) {
  DWORD size = 0;
  std::memcpy(&size, dib, sizeof size);
  return size == sizeof(BITMAPCOREHEADER);
}

std::uint64_t RowBytes(std::int64_t width, int bitCount) {
  // Rounds a row up to 32 bits: 33 pixels of 1 bit give (33 + 31) / 32 = 2 units, so 8 bytes.
  return ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32) * 4;
}

// Keeps a locked block locked for one scope.
class LockedBlock {
 public:
  // A failed lock leaves data() null, and the destructor then has nothing to unlock.
  explicit LockedBlock(HGLOBAL block) : m_block(block), m_data(static_cast<BYTE*>(GlobalLock(block))) {}
  ~LockedBlock() {
    if (m_data) GlobalUnlock(m_block);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  BYTE* data() const { return m_data; }

 private:
  HGLOBAL m_block;
  BYTE* m_data;
};

// The screen DC with a palette selected for one conversion.
class ScreenWithPalette {
 public:
  ScreenWithPalette(HPALETTE palette, BOOL realise) : m_dc(GetDC(nullptr)) {
    if (!m_dc) return;
    // Without a palette of its own the conversion uses the system's default one.
    HPALETTE use = palette ? palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    m_previous = SelectPalette(m_dc, use, FALSE);
    if (realise) RealizePalette(m_dc);
  }
  ~ScreenWithPalette() {
    if (!m_dc) return;
    // The DC is shared with others, so its former palette goes back before it is released.
    if (m_previous) SelectPalette(m_dc, m_previous, TRUE);
    ReleaseDC(nullptr, m_dc);
  }
  ScreenWithPalette(const ScreenWithPalette&) = delete;
  ScreenWithPalette& operator=(const ScreenWithPalette&) = delete;
  HDC dc() const { return m_dc; }

 private:
  HDC m_dc;
  HPALETTE m_previous = nullptr;
};

// Calls GetDIBits twice on one block: first to have the header completed, then, with the block
// grown, to fetch the bits. extraRoom matters only when the first call reports no image size.
HGLOBAL BitmapToDibAtDepth(HBITMAP bitmap, int depth, bool extraRoom, HPALETTE palette) {
  BITMAP bm{};
  if (GetObject(bitmap, sizeof bm, &bm) == 0) return nullptr;
  if (!IsPictureSizeAllowed(bm.bmWidth, bm.bmHeight)) return nullptr;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return nullptr;

  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = bm.bmWidth;
  header.biHeight = bm.bmHeight;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(depth);
  header.biCompression = BI_RGB;

  ScreenWithPalette screen(palette, TRUE);
  if (!screen.dc()) return nullptr;
  // Room for the table is needed even in the first call: at 8 bits that is 40 + 1024 = 1064 bytes.
  const std::size_t infoBytes = sizeof header + DibColorTableSize(&header);
  HGLOBAL block = GlobalAlloc(GHND, infoBytes);
  if (!block) return nullptr;
  {
    // The inner scope ends the lock before the block is resized, since a movable block may change
    // its address.
    LockedBlock info(block);
    std::memcpy(info.data(), &header, sizeof header);
    // With a null bits pointer GDI fills in the header, including the image size, and copies no
    // rows.
    if (GetDIBits(screen.dc(), bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr,
                  reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS) == 0) {
      GlobalFree(block);
      return nullptr;
    }
    std::memcpy(&header, info.data(), sizeof header);
  }
  std::uint64_t image = header.biSizeImage;
  if (image == 0) {
    image = RowBytes(bm.bmWidth, depth) * static_cast<std::uint64_t>(bm.bmHeight);
    // Half as much again: 1000 bytes become 1500.
    if (extraRoom) image = image * 3 / 2;
  }
  if (infoBytes + image > kGlobalMemoryMaxSize) {
    GlobalFree(block);
    return nullptr;
  }
  header.biSizeImage = static_cast<DWORD>(image);
  if (!GlobalReAlloc(block, infoBytes + static_cast<std::size_t>(image), GMEM_MOVEABLE | GMEM_ZEROINIT)) {
    GlobalFree(block);
    return nullptr;
  }
  LockedBlock dib(block);
  // Puts back the header with the final image size, which the block does not hold yet when that
  // size was worked out here.
  std::memcpy(dib.data(), &header, sizeof header);
  if (GetDIBits(screen.dc(), bitmap, 0, static_cast<UINT>(bm.bmHeight), dib.data() + infoBytes,
                reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS) == 0) {
    GlobalUnlock(block);
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

int BitmapDepth(HBITMAP bitmap) {
  BITMAP bm{};
  if (GetObject(bitmap, sizeof bm, &bm) == 0) return 0;
  // Old device formats spread a pixel over several planes, so 4 planes of 1 bit count as 4 bits.
  return bm.bmPlanes * bm.bmBitsPixel;
}

}  // namespace

HBITMAP DibToBitmap(HGLOBAL dib) {
  if (!dib) return nullptr;
  LockedBlock block(dib);
  if (!block.data()) return nullptr;
  // The parsed view is checked against the real block size, so GDI does not read past the end on
  // the word of the header.
  const std::optional<PackedDibView> view = ParsePackedDib(block.data(), GlobalSize(dib));
  if (!view || !IsPictureSizeAllowed(view->layout.width, view->layout.height)) return nullptr;
  HDC dc = GetDC(nullptr);
  if (!dc) return nullptr;
  HPALETTE palette = nullptr;
  HPALETTE previous = nullptr;
  // Only a display that works with a palette needs one selected; elsewhere the colour table is
  // enough.
  if (view->layout.colorCount > 0 && view->layout.colorCount <= 256 &&
      (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0) {
    palette = MakeDibPalette(block.data(), 0);
    if (palette) {
      previous = SelectPalette(dc, palette, FALSE);
      RealizePalette(dc);
    }
  }
  const auto* info = reinterpret_cast<const BITMAPINFO*>(block.data());
  HBITMAP bitmap = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, view->bits, info, DIB_RGB_COLORS);
  // The palette must be out of the DC before it is deleted.
  if (previous) SelectPalette(dc, previous, FALSE);
  if (palette) DeleteObject(palette);
  ReleaseDC(nullptr, dc);
  return bitmap;
}

HBITMAP DibBytesToBitmap(const std::vector<BYTE>& dib) {
  if (dib.empty()) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
  if (block == nullptr) return nullptr;
  if (void* bytes = GlobalLock(block)) {
    std::memcpy(bytes, dib.data(), dib.size());
    GlobalUnlock(block);
  }
  HBITMAP bitmap = DibToBitmap(block);
  // GDI has copied the pixels into the bitmap, so the temporary block is no longer needed.
  GlobalFree(block);
  return bitmap;
}

HGLOBAL BitmapToDib(HBITMAP bitmap, HPALETTE palette) {
  if (!bitmap) return nullptr;
  const int bits = BitmapDepth(bitmap);
  if (bits <= 0) return nullptr;
  // Rounds up to a depth with a table, or else to 32: a 16-bit or 24-bit bitmap gives a 32-bit
  // DIB.
  const int depth = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 32;
  return BitmapToDibAtDepth(bitmap, depth, false, palette);
}

HGLOBAL BitmapToDibEx(HBITMAP bitmap, int flag, int bitCount, HPALETTE palette) {
  if (!bitmap) return nullptr;
  // Zero asks for the bitmap's own depth. Nothing is rounded here: a depth that DIBs do not have
  // makes the conversion return null.
  const int depth = bitCount != 0 ? bitCount : BitmapDepth(bitmap);
  return BitmapToDibAtDepth(bitmap, depth, flag != 0, palette);
}

int ImageListToBitmap(CImageList* list, HWND window, CBitmap* bitmap) {
  int cx = 0;
  int cy = 0;
  if (!list || !bitmap || list->GetImageCount() <= 0 || !list->GetIconSize(&cx, &cy)) return 0;
  const int count = list->GetImageCount();
  // Widened before multiplying, so that the width of the whole strip is tested and not a wrapped
  // product.
  if (!IsPictureSizeAllowed(static_cast<std::int64_t>(count) * cx, cy)) return 0;
  HDC windowDc = GetDC(window);
  if (!windowDc) return 0;
  int result = 0;
  CDC memory;
  if (memory.CreateCompatibleDC(CDC::FromHandle(windowDc))) {
    // From here on the caller's old bitmap is gone, even if making the new one fails.
    bitmap->DeleteObject();
    // Made to match the window DC, because a new memory DC holds a monochrome bitmap and would
    // give another one.
    if (bitmap->CreateCompatibleBitmap(CDC::FromHandle(windowDc), count * cx, cy)) {
      CBitmap* previous = memory.SelectObject(bitmap);
      if (previous) {
        // The images stand side by side: with cx 16, image 2 starts at x = 32.
        for (int i = 0; i < count; ++i) list->Draw(&memory, i, POINT{i * cx, 0}, ILD_NORMAL);
        // Taken out of the DC again, so that the caller can select the bitmap elsewhere.
        memory.SelectObject(previous);
        result = 1;
      }
    }
  }
  ReleaseDC(window, windowDc);
  return result;
}

WORD DibColorCount(const void* dibHeader) {
  if (!dibHeader) return 0;
  int bits = 0;
  if (IsCoreHeader(dibHeader)) {
    BITMAPCOREHEADER core{};
    std::memcpy(&core, dibHeader, sizeof core);
    bits = core.bcBitCount;
  } else {
    const BITMAPINFOHEADER header = ReadHeader(dibHeader);
    // A stated count wins at every depth; the core header has no such field and goes by its bits
    // alone.
    if (header.biClrUsed != 0) return static_cast<WORD>(header.biClrUsed);
    bits = header.biBitCount;
  }
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

WORD DibColorTableSize(const void* dibHeader) {
  if (!dibHeader) return 0;
  const WORD count = DibColorCount(dibHeader);
  // Core tables have three bytes an entry: 8 bits give 768 bytes there and 1024 with the longer
  // headers.
  return static_cast<WORD>(count * (IsCoreHeader(dibHeader) ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD)));
}

DWORD DibTableBytes(const void* dibHeader) {
  if (!dibHeader) return 0;
  const BITMAPINFOHEADER header = ReadHeader(dibHeader);
  // Unlike DibColorTableSize, this reads the header as the 40-byte kind or longer, so core headers
  // must not be passed.
  if (header.biClrUsed != 0) return header.biClrUsed * 4;
  if (header.biBitCount <= 8) return (DWORD{1} << header.biBitCount) * 4;
  return 0;
}

std::size_t DibBitsOffset(const void* dibHeader) {
  const BITMAPINFOHEADER header = ReadHeader(dibHeader);
  std::size_t offset = header.biSize + DibTableBytes(dibHeader);
  // Longer headers count the masks in biSize. A 16-bit DIB with a 40-byte header, masks and no
  // table has its bits at 40 + 12 = 52.
  if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) offset += 3 * sizeof(DWORD);
  return offset;
}

std::size_t DibImageBytes(const void* dibHeader) {
  const BITMAPINFOHEADER header = ReadHeader(dibHeader);
  // A stated size comes first, as run-length data cannot be measured from width and height.
  if (header.biSizeImage != 0) return header.biSizeImage;
  const std::int64_t height = header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
  return static_cast<std::size_t>(RowBytes(header.biWidth, header.biBitCount) * static_cast<std::uint64_t>(height));
}

int SetDibColorUsage(void* dibHeader, HPALETTE palette, int use) {
  if (!dibHeader) return 0;
  if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  const BITMAPINFOHEADER header = ReadHeader(dibHeader);
  int count = DibColorCount(dibHeader);
  // Three entries together with BI_BITFIELDS are taken for the colour masks, which must not be
  // overwritten with colours.
  if (count == 3 && header.biCompression == BI_BITFIELDS) count = 0;
  if (count == 0) return 1;
  BYTE* table = static_cast<BYTE*>(dibHeader) + header.biSize;
  // Here the table holds 16-bit palette indexes, 0 upwards, instead of colours, so 256 entries
  // fill only 512 bytes.
  if (use == kDibUsePaletteIndexes) {
    for (int i = 0; i < count; ++i) {
      const WORD index = static_cast<WORD>(i);
      std::memcpy(table + i * sizeof(WORD), &index, sizeof index);
    }
    return 1;
  }
  PALETTEENTRY entries[256]{};
  const UINT got = GetPaletteEntries(palette, 0, static_cast<UINT>(count < 256 ? count : 256), entries);
  // Entries that the palette does not have keep what the table held before.
  for (UINT i = 0; i < got; ++i) {
    const RGBQUAD quad{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    std::memcpy(table + i * sizeof(RGBQUAD), &quad, sizeof quad);
  }
  return 1;
}

HGLOBAL CreateEmptyDib(int bitCount, int width, int height) {
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return nullptr;
  }
  if (!IsPictureSizeAllowed(width, height)) return nullptr;
  const std::uint64_t rowBytes = RowBytes(width, bitCount);
  const std::uint64_t image = rowBytes * static_cast<std::uint64_t>(height);
  // Room for 256 entries is taken at every depth, but the bits start after the stated ones. At 4
  // bits they begin at 40 + 64 = 104, and 960 bytes are spare at the end.
  const std::uint64_t total = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + image;
  if (total > kGlobalMemoryMaxSize) return nullptr;
  HGLOBAL block = GlobalAlloc(GHND, static_cast<std::size_t>(total));
  if (!block) return nullptr;
  LockedBlock dib(block);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bitCount);
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(image);
  // The 1-bit table is stated as two entries, so that every reader finds the
  // bits at the same place.
  header.biClrUsed = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
  std::memcpy(dib.data(), &header, sizeof header);
  // Written as red, green, blue from the high byte down, which in little-endian memory is the
  // blue, green, red, zero order of RGBQUAD.
  static constexpr DWORD kVgaColors[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                           0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                           0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (bitCount == 4 || bitCount == 8) {
    BYTE* table = dib.data() + sizeof header;
    // At 8 bits the 16 colours are repeated 16 times, so entry 17 equals entry 1.
    for (DWORD run = 0; run < header.biClrUsed / 16; ++run) {
      std::memcpy(table + run * sizeof kVgaColors, kVgaColors, sizeof kVgaColors);
    }
  }
  return block;
}

HPALETTE MakeDibPalette(const void* dibHeader, BYTE flags) {
  if (!dibHeader) return nullptr;
  const BITMAPINFOHEADER header = ReadHeader(dibHeader);
  DWORD count = header.biClrUsed;
  // Without a stated count 8 bits give 256 entries; from 16 bits up there is no table and the
  // result is null.
  if (count == 0) count = header.biBitCount < 16 ? (DWORD{1} << header.biBitCount) & 0xFFFF : 0;
  if (count == 0 || count > 0xFFFF) return nullptr;
  const BYTE* table = static_cast<const BYTE*>(dibHeader) + header.biSize;
  // The masks stand between a 40-byte header and the table and must not be read as colours.
  if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) table += 3 * sizeof(DWORD);
  // LOGPALETTE ends in an array of open length, so it is built in a byte buffer sized for the
  // count.
  std::vector<BYTE> block(kLogPaletteHeaderSize + count * sizeof(PALETTEENTRY));
  auto* logPalette = reinterpret_cast<LOGPALETTE*>(block.data());
  logPalette->palVersion = kPaletteVersion;
  logPalette->palNumEntries = static_cast<WORD>(count);
  for (DWORD i = 0; i < count; ++i) {
    RGBQUAD quad{};
    std::memcpy(&quad, table + i * sizeof quad, sizeof quad);
    const PALETTEENTRY entry{quad.rgbRed, quad.rgbGreen, quad.rgbBlue, flags};
    std::memcpy(block.data() + kLogPaletteHeaderSize + i * sizeof entry, &entry, sizeof entry);
  }
  return CreatePalette(logPalette);
}
