// Packed DIB conversions, colour counts, tables and palettes.
#include "export/raster/DibUtils.h"

#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CImageList.h"

namespace {

// Checks the in-memory DIB helpers: colour counts and table sizes from a bare header, new blocks,
// palettes made from or applied to a table, and conversions between bitmaps, image lists and DIBs.
// Results are read straight from the locked block, laid out as a 40-byte header, the table and
// bottom-up rows. Blocks are unlocked and freed by hand, and raw palette and bitmap handles need
// DeleteObject. Header describes a 4 x 4 picture, which some tests resize before use.
BITMAPINFOHEADER Header(int bits, DWORD clrUsed, DWORD compression = BI_RGB) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 4;
  h.biHeight = 4;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biCompression = compression;
  h.biClrUsed = clrUsed;
  return h;
}

// A 2 x 2 bitmap: red, green on the top row, blue, white below.
HBITMAP FourColourBitmap() {
  const std::uint32_t pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
  BITMAPINFOHEADER h = Header(32, 0);
  h.biWidth = 2;
  // The negative height marks the array as top-down, so its first two values are the top row.
  h.biHeight = -2;
  return CreateDIBitmap(nullptr, &h, CBM_INIT, pixels, reinterpret_cast<const BITMAPINFO*>(&h), DIB_RGB_COLORS);
}

// Fits pictures 2 pixels wide, whose rows are 8 bytes: x 1 in row 0 is read at offset 4. The mask
// drops the fourth byte, which holds no colour.
std::uint32_t PixelOf32BitDib(const BYTE* dib, int x, int yFromBottom) {
  const BYTE* bits = dib + DibBitsOffset(dib);
  std::uint32_t v = 0;
  std::memcpy(&v, bits + (yFromBottom * 2 + x) * 4, 4);
  return v & 0xFFFFFF;
}

}  // namespace

// A non-zero biClrUsed decides the count, even at 24 bits. Zero means 2^bits entries up to 8 bits
// and no table above that.
TEST(DibUtils, ColorCountsFollowClrUsedOrDepth) {
  struct Case {
    int bits;
    DWORD clrUsed;
    WORD count;
    DWORD tableBytes;
  };
  const Case cases[] = {{1, 0, 2, 8}, {4, 0, 16, 64}, {8, 0, 256, 1024}, {8, 17, 17, 68},
                        {16, 0, 0, 0}, {24, 0, 0, 0}, {24, 3, 3, 12},   {32, 0, 0, 0}};
  for (const Case& c : cases) {
    const BITMAPINFOHEADER h = Header(c.bits, c.clrUsed);
    EXPECT_EQ(DibColorCount(&h), c.count) << c.bits << "/" << c.clrUsed;
    EXPECT_EQ(DibColorTableSize(&h), c.count * 4) << c.bits;
    EXPECT_EQ(DibTableBytes(&h), c.tableBytes) << c.bits;
  }
  const BITMAPCOREHEADER core{12, 4, 4, 1, 4};
  EXPECT_EQ(DibColorCount(&core), 16);
  // Core tables have 3-byte entries: 16 * 3 = 48.
  EXPECT_EQ(DibColorTableSize(&core), 48);
}

TEST(DibUtils, CreateEmptyDibRowsAndTables) {
  struct Case {
    int bits;
    int width;
    DWORD rowBytes;
    DWORD clrUsed;
  };
  // Rows are rounded up to 4 bytes: 33 pixels at 1 bit need 5 bytes and take 8, while 3 pixels at
  // 24 bits need 9 and take 12.
  const Case cases[] = {{1, 33, 8, 2}, {4, 9, 8, 16}, {8, 5, 8, 256}, {24, 3, 12, 0}, {32, 1, 4, 0}};
  for (const Case& c : cases) {
    HGLOBAL block = CreateEmptyDib(c.bits, c.width, 3);
    ASSERT_NE(block, nullptr) << c.bits;
    const auto* dib = static_cast<const BYTE*>(GlobalLock(block));
    BITMAPINFOHEADER h{};
    std::memcpy(&h, dib, sizeof h);
    EXPECT_EQ(h.biSizeImage, c.rowBytes * 3) << c.bits;
    EXPECT_EQ(h.biClrUsed, c.clrUsed) << c.bits;
    // The block has room for 256 entries, 1024 bytes, at each of these depths, even at 24 and 32
    // bits where biClrUsed is 0.
    EXPECT_EQ(GlobalSize(block), 40u + 1024u + c.rowBytes * 3) << c.bits;
    GlobalUnlock(block);
    GlobalFree(block);
  }
  HGLOBAL block = CreateEmptyDib(8, 2, 2);
  const auto* dib = static_cast<const BYTE*>(GlobalLock(block));
  DWORD entry = 0;
  std::memcpy(&entry, dib + 40 + 1 * 4, 4);
  EXPECT_EQ(entry, 0x800000u);  // dark red as 0x00RRGGBB
  std::memcpy(&entry, dib + 40 + 31 * 4, 4);
  EXPECT_EQ(entry, 0xFFFFFFu);  // the second run of sixteen ends white
  GlobalUnlock(block);
  GlobalFree(block);

  // The values are bits, width and height. A negative height is refused here, although in a file
  // it means top-down rows.
  for (const auto& bad : {std::array<int, 3>{8, 0, 5}, {8, 5, -1}, {8, 16385, 1}, {7, 4, 4}}) {
    EXPECT_EQ(CreateEmptyDib(bad[0], bad[1], bad[2]), nullptr) << bad[0] << " " << bad[1] << " " << bad[2];
  }
}

// With palette indexes the table holds 16-bit numbers, entry 15 at 40 + 30. Switching back fills
// it with 4-byte colours from the palette: entry 5 is red 5, green 10, blue 15 there and is stored
// blue first, hence 15, 10, 5.
TEST(DibUtils, ColorUsageSwitchesTableBetweenIndexesAndColours) {
  HGLOBAL block = CreateEmptyDib(4, 2, 2);
  auto* dib = static_cast<BYTE*>(GlobalLock(block));
  // A LOGPALETTE is 4 bytes of version and count, followed by its 4-byte entries.
  std::vector<BYTE> log(4 + 16 * 4);
  auto* lp = reinterpret_cast<LOGPALETTE*>(log.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 16;
  for (int i = 0; i < 16; ++i) {
    const PALETTEENTRY e{static_cast<BYTE>(i), static_cast<BYTE>(i * 2), static_cast<BYTE>(i * 3), 0};
    std::memcpy(log.data() + 4 + i * 4, &e, 4);
  }
  HPALETTE palette = CreatePalette(lp);
  ASSERT_EQ(SetDibColorUsage(dib, palette, kDibUsePaletteIndexes), 1);
  WORD index = 0;
  std::memcpy(&index, dib + 40 + 2 * 15, 2);
  EXPECT_EQ(index, 15);
  ASSERT_EQ(SetDibColorUsage(dib, palette, kDibUseRgbColors), 1);
  EXPECT_EQ(dib[40 + 4 * 5 + 0], 15);  // blue of entry 5
  EXPECT_EQ(dib[40 + 4 * 5 + 1], 10);
  EXPECT_EQ(dib[40 + 4 * 5 + 2], 5);
  EXPECT_EQ(SetDibColorUsage(nullptr, palette, 0), 0);
  DeleteObject(palette);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST(DibUtils, MakeDibPaletteTakesTheTableWithFlags) {
  HGLOBAL block = CreateEmptyDib(4, 2, 2);
  auto* dib = static_cast<BYTE*>(GlobalLock(block));
  HPALETTE palette = MakeDibPalette(dib, PC_NOCOLLAPSE);
  ASSERT_NE(palette, nullptr);
  PALETTEENTRY entries[16];
  ASSERT_EQ(GetPaletteEntries(palette, 0, 16, entries), 16u);
  EXPECT_EQ(entries[9].peRed, 0xFF);
  EXPECT_EQ(entries[9].peGreen, 0);
  EXPECT_EQ(entries[9].peFlags, PC_NOCOLLAPSE);
  DeleteObject(palette);
  GlobalUnlock(block);
  GlobalFree(block);
  // These depths have no table when biClrUsed is 0, so there is nothing to make a palette from and
  // a bare header is enough.
  for (int bits : {16, 24, 32}) {
    const BITMAPINFOHEADER h = Header(bits, 0);
    EXPECT_EQ(MakeDibPalette(&h, 0), nullptr) << bits;
  }
}

TEST(DibUtils, BitmapToDibAndBackKeepsPixels) {
  HBITMAP bitmap = FourColourBitmap();
  ASSERT_NE(bitmap, nullptr);
  HGLOBAL dib = BitmapToDib(bitmap, nullptr);
  ASSERT_NE(dib, nullptr);
  const auto* data = static_cast<const BYTE*>(GlobalLock(dib));
  BITMAPINFOHEADER h{};
  std::memcpy(&h, data, sizeof h);
  EXPECT_EQ(h.biBitCount, 32);  // a colour bitmap becomes 32 bits
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(PixelOf32BitDib(data, 0, 1), 0xFF0000u);
  EXPECT_EQ(PixelOf32BitDib(data, 1, 0), 0xFFFFFFu);
  GlobalUnlock(dib);

  HBITMAP back = DibToBitmap(dib);
  ASSERT_NE(back, nullptr);
  HGLOBAL again = BitmapToDib(back, nullptr);
  ASSERT_NE(again, nullptr);
  // The sizes must agree first, as memcmp reads GlobalSize(dib) bytes from both blocks, headers
  // included.
  ASSERT_EQ(GlobalSize(again), GlobalSize(dib));
  EXPECT_EQ(std::memcmp(GlobalLock(again), GlobalLock(dib), GlobalSize(dib)), 0);
  GlobalUnlock(again);
  GlobalUnlock(dib);
  GlobalFree(again);
  GlobalFree(dib);
  DeleteObject(back);
  DeleteObject(bitmap);
}

TEST(DibUtils, BitmapToDibExTakesTheRequestedDepth) {
  HBITMAP bitmap = FourColourBitmap();
  HGLOBAL dib = BitmapToDibEx(bitmap, 0, 24, nullptr);
  ASSERT_NE(dib, nullptr);
  const auto* data = static_cast<const BYTE*>(GlobalLock(dib));
  BITMAPINFOHEADER h{};
  std::memcpy(&h, data, sizeof h);
  EXPECT_EQ(h.biBitCount, 24);
  // Two pixels of 3 bytes make 6, padded to 8 a row, so two rows take 16.
  EXPECT_EQ(h.biSizeImage, 16u);
  const BYTE* bits = data + 40;
  EXPECT_EQ(bits[8 + 0], 0x00);  // top-left red, stored in the second row
  EXPECT_EQ(bits[8 + 2], 0xFF);
  GlobalUnlock(dib);
  GlobalFree(dib);
  EXPECT_EQ(BitmapToDib(nullptr, nullptr), nullptr);
  EXPECT_EQ(BitmapToDibEx(nullptr, 0, 24, nullptr), nullptr);
  DeleteObject(bitmap);
}

TEST(DibUtils, DibToBitmapRefusesBlocksThatAreNotDibs) {
  EXPECT_EQ(DibToBitmap(nullptr), nullptr);
  HGLOBAL junk = GlobalAlloc(GHND, 40);
  EXPECT_EQ(DibToBitmap(junk), nullptr);
  GlobalFree(junk);
  // A header that promises more rows than the block holds.
  HGLOBAL block = CreateEmptyDib(24, 4, 4);
  // The header still promises 4 rows of 12 bytes, 48 in all, while 16 bytes are left for them.
  GlobalReAlloc(block, 40 + 16, GMEM_MOVEABLE);
  EXPECT_EQ(DibToBitmap(block), nullptr);
  GlobalFree(block);
}

TEST(DibUtils, ImageListToBitmapLaysImagesSideBySide) {
  CImageList list;
  ASSERT_TRUE(list.Create(2, 2, 0, 2, 0));
  // Both rows read red, red, blue, blue, so the strip splits into a red and a blue 2 x 2 image,
  // and the row order does not affect the samples taken below.
  const std::uint32_t strip[8] = {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF};
  BITMAPINFOHEADER h = Header(32, 0);
  h.biWidth = 4;
  h.biHeight = -2;
  CBitmap source;
  source.Attach(CreateDIBitmap(nullptr, &h, CBM_INIT, strip, reinterpret_cast<const BITMAPINFO*>(&h), DIB_RGB_COLORS));
  ASSERT_EQ(list.Add(&source, CLR_NONE), 0);
  ASSERT_EQ(list.GetImageCount(), 2);

  CBitmap result;
  ASSERT_EQ(ImageListToBitmap(&list, nullptr, &result), 1);
  BITMAP bm{};
  result.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmHeight, 2);
  HGLOBAL dib = BitmapToDib(result, nullptr);
  const auto* data = static_cast<const BYTE*>(GlobalLock(dib));
  const BYTE* bits = data + 40;
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  std::memcpy(&left, bits, 4);
  // Byte 12 is the fourth pixel of the first stored row, inside the second image.
  std::memcpy(&right, bits + 12, 4);
  EXPECT_EQ(left & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(right & 0xFFFFFF, 0x0000FFu);
  GlobalUnlock(dib);
  GlobalFree(dib);

  CImageList empty;
  CBitmap none;
  EXPECT_EQ(ImageListToBitmap(&empty, nullptr, &none), 0);
}
