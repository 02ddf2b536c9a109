// Tests of the TGA reader and writer on files built byte by byte.
#include "export/raster/TgaFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/export/PictureTestFiles.h"

namespace {

// The 18-byte header: image type, width, height, pixel depth, descriptor
// and an optional colour map of mapLength entries of mapBits.
std::vector<BYTE> Header(int type, int width, int height, int depth, int descriptor = 0, int mapLength = 0,
                         int mapBits = 24, int idLength = 0, int firstEntry = 0) {
  // Two-byte fields go low byte first, so a width of 8192 (0x2000) becomes 0x00, 0x20. The colour
  // map's flag and its entry size depend on mapLength: with 0 entries both are written as 0 and
  // mapBits has no effect. The id length and the first entry have one byte each here, so both must
  // stay below 256.
  return {static_cast<BYTE>(idLength), static_cast<BYTE>(mapLength > 0 ? 1 : 0), static_cast<BYTE>(type),
          static_cast<BYTE>(firstEntry), 0, static_cast<BYTE>(mapLength), static_cast<BYTE>(mapLength >> 8),
          static_cast<BYTE>(mapLength > 0 ? mapBits : 0), 0, 0, 0, 0,
          static_cast<BYTE>(width), static_cast<BYTE>(width >> 8), static_cast<BYTE>(height),
          static_cast<BYTE>(height >> 8), static_cast<BYTE>(depth), static_cast<BYTE>(descriptor)};
}

// Taking a by value makes the copy that is extended and returned, so the tables below can append
// pixel data to a temporary header in one expression.
std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The stream lives only during the call, so the returned DIB must not depend on it. A null handle
// is the reader's answer to a file it refuses.
HGLOBAL TgaFileRead(const std::vector<BYTE>& bytes) {
  CBytesFile file(bytes);
  return ReadTgaToDib(&file);
}

// Pixel colours left to right, top row first.
std::vector<std::uint32_t> Pixels(const void* dib) {
  // Row 0 of DibPixel is the top of the picture, although the DIB stores its bottom row first.
  // Colours are collected rather than palette indexes, so 8-bit and 24-bit results compare with
  // the same kind of list.
  std::vector<std::uint32_t> out;
  for (int y = 0; y < DibHeight(dib); ++y) {
    for (int x = 0; x < DibWidth(dib); ++x) out.push_back(DibPixel(dib, x, y));
  }
  return out;
}

TEST(TgaRead, PicturesOfEachTypeAndDepth) {
  // Expected colours are 0xRRGGBB, while the file holds blue, green, red. The bytes 0, 0, 255 are
  // therefore R.
  const std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0;
  struct Case {
    std::string name;
    std::vector<BYTE> bytes;
    int bitCount;
    std::vector<std::uint32_t> pixels;  // top row first
  };
  // In the first case the file holds red, green, blue, white; the first two are the bottom row, so
  // the list from the top is B, W, R, G. In the mapped case entry 0 is blue and entry 1 green, so
  // the indexes 1, 0, 1 give G, B, G. A map that starts at entry 5 leaves index 0 undefined, and
  // it reads as black. In the run-length case 0x85 is a run of 5 + 1 pixels and 0x01 is a raw
  // packet of 1 + 1.
  const Case cases[] = {
      // File rows go from the bottom up unless the descriptor's bit 0x20 is set.
      {"24 bit", Header(2, 2, 2, 24) + std::vector<BYTE>{0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}, 24,
       {B, W, R, G}},
      {"24 bit top origin", Header(2, 2, 2, 24, 0x20) + std::vector<BYTE>{0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255},
       24, {R, G, B, W}},
      // 5-bit channels widen by repeating their top bits: full is 255, 16 is 132.
      {"16 bit", Header(2, 3, 1, 16) + std::vector<BYTE>{0x00, 0x7C, 0x1F, 0x00, 0x10, 0x42}, 24,
       {R, B, 0x848484}},
      {"32 bit with alpha bits", Header(2, 1, 2, 32, 8) + std::vector<BYTE>{255, 0, 0, 9, 0, 0, 255, 9}, 24, {R, B}},
      {"32 bit top origin", Header(2, 1, 2, 32, 0x28) + std::vector<BYTE>{255, 0, 0, 9, 0, 0, 255, 9}, 24, {B, R}},
      {"colour mapped", Header(1, 3, 1, 8, 0, 2) + std::vector<BYTE>{255, 0, 0, 0, 255, 0, 1, 0, 1}, 8, {G, B, G}},
      {"colour map from entry 5", Header(1, 2, 1, 8, 0, 1, 24, 0, 5) + std::vector<BYTE>{0, 0, 255, 5, 0}, 8, {R, K}},
      {"16-bit colour map", Header(1, 2, 1, 8, 0, 1, 16) + std::vector<BYTE>{0x1F, 0x00, 0, 0}, 8, {B, B}},
      {"image id skipped", Header(2, 1, 1, 24, 0, 0, 24, 3) + std::vector<BYTE>{'a', 'b', 'c', 0, 255, 0}, 24, {G}},
      {"true colour after a colour map", Header(2, 1, 1, 24, 0, 2) + std::vector<BYTE>{9, 9, 9, 9, 9, 9, 0, 255, 0}, 24,
       {G}},
      {"grey", Header(3, 2, 1, 8) + std::vector<BYTE>{0x10, 0xF0}, 8, {0x101010, 0xF0F0F0}},
      // 0x85: one pixel six times, running on into the second row.
      {"run-length packets cross rows", Header(10, 4, 2, 24, 0x20) + std::vector<BYTE>{0x85, 255, 0, 0, 0x01, 0, 0, 255, 0, 255, 0},
       24, {B, B, B, B, B, B, R, G}},
      {"run-length colour mapped", Header(9, 3, 1, 8, 0, 2) + std::vector<BYTE>{255, 0, 0, 0, 255, 0, 0x82, 1}, 8, {G, G, G}},
      {"run-length grey", Header(11, 2, 1, 8) + std::vector<BYTE>{0x81, 0x80}, 8, {0x808080, 0x808080}},
      // Pixels the file does not hold stay black.
      {"truncated", Header(2, 2, 1, 24) + std::vector<BYTE>{255, 255, 255, 1}, 24, {W, K}},
      {"truncated run-length", Header(10, 3, 1, 24) + std::vector<BYTE>{0x81, 0, 255, 0, 0x85}, 24, {G, G, K}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDibHolder dib(TgaFileRead(c.bytes));
    // A null handle ends the whole test here, because the checks below read through Bits().
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibBitCount(dib.Bits()), c.bitCount);
    EXPECT_EQ(Pixels(dib.Bits()), c.pixels);
  }
}

TEST(TgaRead, UnsupportedOrMalformedFilesGiveNull) {
  struct Case {
    std::string name;
    std::vector<BYTE> bytes;
  };
  // Each file breaks one rule. The short header has 17 of its 18 bytes. The largest picture claims
  // 8192 x 8192 pixels, while its one packet supplies 128 (0xFF). The short map promises 200
  // entries of 3 bytes and holds none. Entries of 254 bits would take 32 bytes each, 64 for both,
  // and 70 bytes follow, so it is the entry size that is refused and not a lack of data.
  const Case cases[] = {
      {"depth 15", Header(2, 1, 1, 15) + std::vector<BYTE>{0, 0}},
      {"depth 1", Header(3, 8, 1, 1) + std::vector<BYTE>{0}},
      {"8-bit true colour", Header(2, 1, 1, 8) + std::vector<BYTE>{0}},
      {"unknown type", Header(32, 1, 1, 8) + std::vector<BYTE>{0}},
      {"colour mapped without a map", Header(1, 1, 1, 8) + std::vector<BYTE>{0}},
      {"short header", std::vector<BYTE>(17, 0)},
      {"zero width", Header(2, 0, 1, 24)},
      {"wider than the limits", Header(2, 20000, 1, 24)},
      {"largest picture from a few bytes", Header(10, 8192, 8192, 24) + std::vector<BYTE>{0xFF, 1, 2, 3}},
      {"short colour map", Header(1, 1, 1, 8, 0, 200)},
      {"colour map entries of 32 bytes", Header(1, 1, 1, 8, 0, 2, 254) + std::vector<BYTE>(70, 1)},
      {"colour map entries of 8 bits", Header(1, 1, 1, 8, 0, 2, 8) + std::vector<BYTE>{1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDibHolder dib(TgaFileRead(c.bytes));
    EXPECT_FALSE(dib);
  }
}

TEST(TgaWrite, TwentyFourBitDibIsWrittenByteExact) {
  // The bottom row is y = 1, so its first pixel is 0x010203 + 0x404040 = 0x414243, written as
  // 0x43, 0x42, 0x41. The top row starts with 0x010203, written as 3, 2, 1. Three different bytes
  // in each pixel make a swapped channel or row visible.
  CDibHolder dib(MakeDib(3, 2, 24, {}, [](int x, int y) { return static_cast<std::uint32_t>(0x010203 * (x + 1) + 0x404040 * y); }));
  CMemFile file;
  ASSERT_TRUE(WriteTgaFromDib(dib.Get(), &file));
  // Bottom row first, 9 bytes a row without the DIB's padding.
  const std::vector<BYTE> expected = Header(2, 3, 2, 24) + std::vector<BYTE>{0x43, 0x42, 0x41, 0x46, 0x44, 0x42,
                                                                             0x49, 0x46, 0x43, 3, 2, 1, 6, 4, 2, 9, 6, 3};
  EXPECT_EQ(FileBytes(file), expected);
  // Reading the expected bytes back checks that reader and writer agree on row order and channel
  // order.
  CDibHolder back(TgaFileRead(expected));
  ASSERT_TRUE(back);
  EXPECT_EQ(Pixels(back.Bits()), Pixels(dib.Bits()));
}

TEST(TgaWrite, OtherDibsAndFailedWritesAnswerFalse) {
  CDibHolder eight(MakeDib(2, 2, 8, GreyRamp(8), [](int, int) { return 0u; }));
  // This picture needs 18 + 40 * 120 = 4818 bytes in the file, far beyond the 100 given to the
  // failing stream below, so the write breaks off part way.
  CDibHolder good(MakeDib(40, 40, 24, {}, [](int, int) { return 0u; }));
  CMemFile file;
  EXPECT_FALSE(WriteTgaFromDib(eight.Get(), &file));
  EXPECT_FALSE(WriteTgaFromDib(nullptr, &file));
  CFailingFile full(100);
  EXPECT_FALSE(WriteTgaFromDib(good.Get(), &full));
  // The folder does not exist, so the file cannot be created, and the path version has to answer
  // false as well.
  EXPECT_FALSE(WriteTgaFile(good.Get(), "/nonexistent-folder/a.tga"));
}

}  // namespace
