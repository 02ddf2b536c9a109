// .bmp files read into RGB rows, top row first, with the reason for failure.
#include "export/raster/CBmpReader.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "tests/export/BmpFixture.h"

using bmpfixture::Bmp;
using bmpfixture::Build;

namespace {

// Feeds CBmpReader files assembled by Build and checks the pixels, the size and the error text it
// gives back. ReadBytes writes each picture under one fixed temporary name, so a call overwrites
// the file of the call before. Read takes ownership of the returned pixels and starts both sizes
// at -1, which lets a test tell a size the reader set to 0 from one it left alone.
struct Read {
  std::unique_ptr<unsigned char[]> rgb;
  int width = -1;
  int height = -1;
  CString error;
};

Read ReadBytes(const Bmp& b, std::size_t truncateBy = 0) {
  std::vector<std::uint8_t> bytes = Build(b);
  // The cut comes off the end while the headers still promise the full length. truncateBy must not
  // exceed the file's size, or the unsigned subtraction wraps.
  bytes.resize(bytes.size() - truncateBy);
  Read r;
  CBmpReader reader;
  r.rgb.reset(reader.ReadBmpToRgb(bmpfixture::WriteTemp("reader.bmp", bytes).c_str(), r.width, r.height));
  r.error = reader.GetErrorText();
  return r;
}

// 2 x 2 at 24 bits: bottom row red, green; top row blue, white.
Bmp TwentyFourBit() {
  Bmp b;
  b.width = 2;
  b.height = 2;
  b.bitCount = 24;
  // Each row holds two blue, green, red triples, 6 bytes, and two zeros that pad it to a multiple
  // of 4.
  b.bits = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  return b;
}

}  // namespace

TEST(BmpReader, TwentyFourBitRowsComeTopFirst) {
  const Read r = ReadBytes(TwentyFourBit());
  ASSERT_NE(r.rgb, nullptr) << static_cast<const char*>(r.error);
  EXPECT_EQ(r.error, "OK");
  EXPECT_EQ(r.width, 2);
  EXPECT_EQ(r.height, 2);
  const unsigned char expected[12] = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
  EXPECT_EQ(std::memcmp(r.rgb.get(), expected, 12), 0);
}

TEST(BmpReader, IndexedDepthsUnpackHighBitsFirst) {
  Bmp b;
  b.width = 3;
  b.height = 1;
  b.bitCount = 4;
  b.colorsUsed = 2;
  b.table = {0x112233, 0xAABBCC};
  b.bits = {0x10, 0x70, 0, 0};  // 1, 0, then 7: past the table, so black
  const Read r = ReadBytes(b);
  ASSERT_NE(r.rgb, nullptr) << static_cast<const char*>(r.error);
  const unsigned char expected[9] = {0xAA, 0xBB, 0xCC, 0x11, 0x22, 0x33, 0, 0, 0};
  EXPECT_EQ(std::memcmp(r.rgb.get(), expected, 9), 0);

  Bmp mono;
  mono.width = 9;
  mono.height = 1;
  mono.bitCount = 1;
  mono.table = {0x000000, 0xFFFFFF};
  // 0xA0 is 1010 0000, so pixels 0 and 2 are white and pixel 1 is black. Pixel x starts at rgb[3 *
  // x], which puts the ninth at 24.
  mono.bits = {0xA0, 0x80, 0, 0};
  const Read m = ReadBytes(mono);
  ASSERT_NE(m.rgb, nullptr);
  EXPECT_EQ(m.rgb[0], 255);
  EXPECT_EQ(m.rgb[3], 0);
  EXPECT_EQ(m.rgb[6], 255);
  EXPECT_EQ(m.rgb[24], 255);  // the ninth pixel comes from the second byte
}

TEST(BmpReader, FailuresSayWhy) {
  struct Case {
    const char* name;
    Bmp bmp;
    std::size_t truncateBy;
    const char* error;
  };
  Bmp rle = TwentyFourBit();
  rle.bitCount = 8;
  rle.compression = 1;
  Bmp notBm = TwentyFourBit();
  // Without the file header the data starts with the header size, 40, where the letters BM are
  // expected.
  notBm.fileHeader = false;
  Bmp overlap = TwentyFourBit();
  overlap.bitCount = 8;
  overlap.table.assign(256, 0);
  // This leaves 16 bytes, four entries, between the header and the bits, while 256 entries need
  // 1024.
  overlap.offsetOverride = 14 + 40 + 16;
  Bmp huge = TwentyFourBit();
  huge.width = 20000;
  Bmp tooManyColours = TwentyFourBit();
  tooManyColours.bitCount = 8;
  tooManyColours.colorsUsed = 300;
  // The uncut picture is 14 + 40 + 16 = 70 bytes. Taking 30 off ends it inside the info header,
  // and taking 5 off leaves 11 of the 16 pixel bytes.
  const Case cases[] = {
      {"RLE", rle, 0, "This is a compressed file."},
      {"no file header", notBm, 0, "Not a valid BMP File"},
      {"header cut short", TwentyFourBit(), 30, "Read Error!"},
      {"rows cut short", TwentyFourBit(), 5, "Read Error"},
      {"bits inside the table", overlap, 0, "Corrupt palette"},
      {"too wide", huge, 0, "Not a valid BMP File"},
      {"too many colours", tooManyColours, 0, "Corrupt palette"},
  };
  for (const Case& c : cases) {
    const Read r = ReadBytes(c.bmp, c.truncateBy);
    EXPECT_EQ(r.rgb, nullptr) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(r.width, 0) << c.name;
  }
  CBmpReader reader;
  int w = -1, h = -1;
  const std::string missing = bmpfixture::TempPath("missing.bmp");
  EXPECT_EQ(reader.ReadBmpToRgb(missing.c_str(), w, h), nullptr);
  EXPECT_EQ(reader.GetErrorText(), CString("Can't open file for reading :\n") + missing.c_str());
}
