// BMP and JPEG files exchanged with ImageMagick, when it is installed: what
// we write it reads, and what it writes we read.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/raster/CBmpReader.h"
#include "export/raster/CImageFile.h"
#include "export/raster/DibFiles.h"
#include "export/raster/JpegFiles.h"
#include "tests/export/BmpFixture.h"
#include "tests/support/ExternalTools.h"

namespace {

// Sends small known pictures through ImageMagick and the export code in both directions and
// compares the pixels. The tests either write with our writers and let the tool decode the result,
// or have the tool make a file from a PPM and read it with CImageFile and, for BMP, CBmpReader.
// Comparisons use one form, packed red, green, blue bytes with the top row first, so CImageFile's
// bottom-up rows are turned round on the way. BMP pixels must agree exactly, JPEG pixels within
// two levels. The Interop fixture skips its tests when the tools are not installed.
bool HaveImageMagick() { return externaltools::Have("convert identify"); }

// The picture's pixels as ImageMagick sees them: red, green, blue, top row first.
std::vector<unsigned char> ToolPixels(const std::string& path) {
  // The pixels arrive on convert's standard output with no header, three bytes each, so a 7 x 5
  // picture gives 105 bytes. Messages are dropped, so callers notice a failed conversion by the
  // length.
  const std::string raw = externaltools::Run("convert '" + path + "' -depth 8 rgb:- 2>/dev/null");
  // Copied by range, not as a C string, because a black channel is a zero byte.
  return std::vector<unsigned char>(raw.begin(), raw.end());
}

// A 7 x 5 picture of six colours, top row first.
std::vector<unsigned char> Source() {
  static const unsigned char colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                              {255, 255, 255}, {0, 0, 0}, {200, 120, 40}};
  std::vector<unsigned char> rgb;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      // Each colour covers two columns and the pattern moves on by one colour per row: row 0 uses
      // colours 0 0 1 1 2 2 3, row 4 uses 4 4 5 5 0 0 1. All six occur, which the palette test
      // relies on.
      const unsigned char* c = colours[(x / 2 + y) % 6];
      rgb.insert(rgb.end(), c, c + 3);
    }
  }
  return rgb;
}

// The header is fixed at 7 x 5, so rgb must hold exactly 105 bytes, top row first.
std::string WritePpm(const std::string& name, const std::vector<unsigned char>& rgb) {
  std::vector<std::uint8_t> bytes;
  const std::string header = "P6\n7 5\n255\n";
  bytes.assign(header.begin(), header.end());
  bytes.insert(bytes.end(), rgb.begin(), rgb.end());
  return bmpfixture::WriteTemp(name, bytes);
}

// CImageFile counts y from the bottom row, so the loop runs from the highest y down to give the
// same order as ToolPixels.
std::vector<unsigned char> OurPixels(const CImageFile& image) {
  std::vector<unsigned char> rgb;
  for (int y = image.GetHeight() - 1; y >= 0; --y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      BYTE r = 0, g = 0, b = 0;
      image.GetPixelRGB(x, y, &r, &g, &b);
      rgb.insert(rgb.end(), {r, g, b});
    }
  }
  return rgb;
}

// Pictures of different size score 1000, above the 255 that two bytes can differ by, so they fail
// any sensible limit. Two empty vectors score 0.
int WorstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return 1000;
  int worst = 0;
  // The bytes are promoted to int before subtracting, so 10 against 200 gives -190 and counts as
  // 190 instead of wrapping.
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

class Interop : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running.
  void SetUp() override {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick (convert, identify) is not installed";
  }
};

}  // namespace

TEST_F(Interop, ToolReadsOurBmpAndJpegFiles) {
  const std::vector<unsigned char> source = Source();
  // 8 bits with a palette, through CImageFile.
  CImageFile image;
  ASSERT_GT(image.Create(7, 5, 8, -1), 0);
  BYTE red[6], green[6], blue[6];
  std::vector<std::array<BYTE, 3>> palette;
  // Collects the distinct colours in the order they first appear, stepping one three-byte pixel at
  // a time.
  for (std::size_t p = 0; p < source.size(); p += 3) {
    const std::array<BYTE, 3> c{source[p], source[p + 1], source[p + 2]};
    if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
  }
  // The loop below reads palette[0] to palette[5] and fills arrays of six, so another count must
  // stop the test here.
  ASSERT_EQ(palette.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    red[i] = palette[i][0];
    green[i] = palette[i][1];
    blue[i] = palette[i][2];
  }
  ASSERT_EQ(image.SetPaletteChannels(6, red, green, blue), 1);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      // The source has its top row first while y counts from the bottom: y = 0, x = 0 takes row 4,
      // at byte (4 * 7 + 0) * 3 = 84.
      const unsigned char* c = &source[((4 - y) * 7 + x) * 3];
      image.SetPixelRGB(x, y, c[0], c[1], c[2]);
    }
  }
  const std::string bmp8 = bmpfixture::TempPath("ours8.bmp");
  ASSERT_EQ(image.Save(bmp8.c_str()), 1);
  // The output is compared whole, so even a trailing line break would fail it.
  EXPECT_EQ(externaltools::Run("identify -format '%w %h' '" + bmp8 + "' 2>/dev/null"), "7 5");
  // Exact equality is possible at 8 bits because all six colours of the source have a palette
  // entry of their own.
  EXPECT_EQ(ToolPixels(bmp8), source);

  // 24 bits, through the same object after changing its picture.
  CImageFile deep;
  // A separate object, so nothing of the palette picture carries over into this one.
  ASSERT_GT(deep.Create(7, 5, 24, -1), 0);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      const unsigned char* c = &source[((4 - y) * 7 + x) * 3];
      deep.SetPixelRGB(x, y, c[0], c[1], c[2]);
    }
  }
  const std::string bmp24 = bmpfixture::TempPath("ours24.bmp");
  ASSERT_EQ(deep.Save(bmp24.c_str()), 1);
  EXPECT_EQ(ToolPixels(bmp24), source);

  const std::string jpg = bmpfixture::TempPath("ours.jpg");
  // The true asks for colour; the same call with false further down gives a file the tool reports
  // as Gray.
  ASSERT_TRUE(WriteJpegFromBuffer(jpg.c_str(), source.data(), 7, 5, true, 100));
  EXPECT_EQ(externaltools::Run("identify -format '%w %h %[colorspace]' '" + jpg + "' 2>/dev/null"), "7 5 sRGB");
  // The stripes blur under chroma subsampling, so the tool's decoding is
  // held against ours.
  CImageFile decoded(jpg.c_str(), -1);
  ASSERT_TRUE(decoded.IsValid());
  // Both sides decode the same file, so what the encoder lost does not count, only how far the two
  // decoders disagree.
  EXPECT_LE(WorstDifference(ToolPixels(jpg), OurPixels(decoded)), 2);
  const std::string grey = bmpfixture::TempPath("ours-grey.jpg");
  ASSERT_TRUE(WriteJpegFromBuffer(grey.c_str(), source.data(), 7, 5, false, 90));
  EXPECT_EQ(externaltools::Run("identify -format '%[colorspace]' '" + grey + "' 2>/dev/null"), "Gray");
}

TEST_F(Interop, WeReadToolBmpFiles) {
  const std::vector<unsigned char> source = Source();
  const std::string ppm = WritePpm("source.ppm", source);
  struct Case {
    const char* name;
    const char* options;
    // The prefix picks the BMP flavour, which the .bmp extension shared by all the cases cannot
    // do.
    const char* format;
    bool rgbReader;  // the RGB reader knows the 40-byte header and later ones
  };
  const Case cases[] = {
      {"bmp3-24.bmp", "", "BMP3:", true},
      {"bmp3-8.bmp", "-type Palette", "BMP3:", true},
      {"bmp2-8.bmp", "-type Palette", "BMP2:", false},  // 12-byte core header
      {"bmp-v5.bmp", "", "BMP:", true},                 // 124-byte header
      {"bmp3-bilevel.bmp", "-threshold 50% -type Bilevel", "BMP3:", true},
  };
  for (const Case& c : cases) {
    const std::string path = bmpfixture::TempPath(c.name);
    // The prefix stands outside the quotes and the shell joins the two, giving one argument such
    // as BMP3:/folder/bmp3-24.bmp.
    externaltools::Run("convert '" + ppm + "' " + c.options + " " + c.format + "'" + path + "' 2>/dev/null");
    // The expected pixels are the tool's own reading of its file, not the source, because options
    // such as the bilevel threshold change the colours.
    const std::vector<unsigned char> expected = ToolPixels(path);
    // A conversion that failed yields too few bytes and ends the test here, before the later
    // cases. Palette and bilevel files also give 105 bytes, since ToolPixels always asks for RGB.
    ASSERT_EQ(expected.size(), source.size()) << c.name;

    CImageFile image(path.c_str(), -1);
    ASSERT_TRUE(image.IsValid()) << c.name;
    EXPECT_EQ(OurPixels(image), expected) << c.name;

    CBmpReader reader;
    int width = 0, height = 0;
    // The array form of unique_ptr takes over the returned buffer and releases it with delete[] on
    // every path, the continue below included.
    std::unique_ptr<unsigned char[]> rgb(reader.ReadBmpToRgb(path.c_str(), width, height));
    // For the 12-byte header a null result with this error text is the right outcome. The continue
    // keeps the null pointer away from the pixel comparison.
    if (!c.rgbReader) {
      EXPECT_EQ(rgb, nullptr) << c.name;
      EXPECT_EQ(reader.GetErrorText(), "Not a valid BMP File") << c.name;
      continue;
    }
    ASSERT_NE(rgb, nullptr) << c.name << ": " << static_cast<const char*>(reader.GetErrorText());
    // The buffer carries no length, so the number of bytes to read comes from the tool's picture.
    EXPECT_EQ(std::vector<unsigned char>(rgb.get(), rgb.get() + expected.size()), expected) << c.name;
  }
}

TEST_F(Interop, WeReadToolJpegFiles) {
  const std::vector<unsigned char> source = Source();
  const std::string ppm = WritePpm("source-j.ppm", source);
  // The three cases are a plain, a progressive and a one-channel file. The grey one still compares
  // as three equal bytes per pixel.
  for (const char* options : {"-quality 95", "-quality 95 -interlace JPEG", "-colorspace Gray -quality 95"}) {
    const std::string path = bmpfixture::TempPath("tool.jpg");
    externaltools::Run("convert '" + ppm + "' " + options + " '" + path + "' 2>/dev/null");
    const std::vector<unsigned char> expected = ToolPixels(path);
    ASSERT_EQ(expected.size(), source.size()) << options;
    CImageFile image(path.c_str(), -1);
    ASSERT_TRUE(image.IsValid()) << options;
    // Both use libjpeg's decoder, up to its rounding choices.
    EXPECT_LE(WorstDifference(OurPixels(image), expected), 2) << options;
  }
}

// 16-bit files decode through their own masks, each channel widened so that
// full is 255, as the tool decodes them; writing a pixel back with the
// colour read leaves its bits as they were.
TEST_F(Interop, WeReadSixteenBitBmpFilesAsTheToolDoes) {
  // Every 6-bit level in green and every 5-bit level in red and blue.
  std::vector<std::uint8_t> ppm;
  // WritePpm only knows 7 x 5, so this 64 x 2 picture gets a header of its own.
  const std::string header = "P6\n64 2\n255\n";
  ppm.assign(header.begin(), header.end());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Runs from 2 to 254 in steps of 4, so the top six bits equal x and the top five equal x /
      // 2: x = 10 gives 42, which is level 10 of 64 or 5 of 32.
      const auto level = static_cast<std::uint8_t>(x * 4 + 2);
      // Row 0 pairs rising red and green with falling blue, row 1 rising red and blue with falling
      // green. A mix-up of channels therefore shows: x = 0 gives (2, 2, 253), then (2, 253, 2).
      ppm.insert(ppm.end(), {level, static_cast<std::uint8_t>(y == 0 ? level : 255 - level),
                             static_cast<std::uint8_t>(y == 0 ? 255 - level : level)});
    }
  }
  const std::string source = bmpfixture::WriteTemp("gradient.ppm", ppm);

  // 5-5-5 without masks, the form the RGB reader also knows.
  bmpfixture::Bmp plain;
  plain.width = 64;
  plain.height = 2;
  plain.bitCount = 16;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 64; ++x) {
      // All three stay within 0 to 31. Multiplying by 7 modulo 32 still visits every blue level,
      // but in another order than red.
      const unsigned r = x / 2, g = y == 0 ? x / 2 : 31 - x / 2, b = (x * 7) % 32;
      // Red takes bits 10 to 14, green 5 to 9, blue 0 to 4. At x = 10, y = 0 the levels 5, 5, 6
      // give 0x14A6. A row is 128 bytes, a multiple of four, so it needs no padding.
      bmpfixture::Put16(plain.bits, r << 10 | g << 5 | b);
    }
  }

  struct Case {
    const char* name;
    std::string path;
  };
  // The first two entries only name files that the convert commands below create; the third file
  // is written while the array is built.
  const Case cases[] = {
      {"5-6-5 masks", bmpfixture::TempPath("rgb565.bmp")},
      {"5-5-5 masks", bmpfixture::TempPath("rgb555.bmp")},
      {"5-5-5 plain", bmpfixture::WriteTemp("plain555.bmp", bmpfixture::Build(plain))},
  };
  externaltools::Run("convert '" + source + "' -define bmp:subtype=RGB565 'BMP:" + cases[0].path + "' 2>/dev/null");
  externaltools::Run("convert '" + source + "' -define bmp:subtype=RGB555 'BMP:" + cases[1].path + "' 2>/dev/null");
  for (const Case& c : cases) {
    const std::vector<unsigned char> expected = ToolPixels(c.path);
    ASSERT_EQ(expected.size(), 64u * 2 * 3) << c.name;
    CImageFile image(c.path.c_str(), -1);
    ASSERT_TRUE(image.IsValid()) << c.name;
    // Without this check a file the tool wrote at another depth could pass and never touch the
    // 16-bit masks.
    ASSERT_EQ(image.GetBitCount(), 16) << c.name;
    EXPECT_EQ(OurPixels(image), expected) << c.name;

    // A copy, because the loop below writes into the same bits. It spans whole rows by stride, so
    // padding bytes would be compared as well.
    const std::vector<BYTE> before(image.GetBits(), image.GetBits() + image.GetStride() * image.GetHeight());
    for (int y = 0; y < image.GetHeight(); ++y) {
      for (int x = 0; x < image.GetWidth(); ++x) {
        BYTE r = 0, g = 0, b = 0;
        image.GetPixelRGB(x, y, &r, &g, &b);
        // The colour read has 8 bits per channel but the pixel stores 5 or 6, so the write must
        // land on the very level the value was widened from.
        image.SetPixelRGB(x, y, r, g, b);
      }
    }
    EXPECT_EQ(std::vector<BYTE>(image.GetBits(), image.GetBits() + before.size()), before) << c.name;
  }

  CBmpReader reader;
  int width = 0, height = 0;
  // The write-back above changed the picture in memory only and was never saved, so the file still
  // holds the bits built for it.
  std::unique_ptr<unsigned char[]> rgb(reader.ReadBmpToRgb(cases[2].path.c_str(), width, height));
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(rgb.get(), rgb.get() + 64 * 2 * 3), ToolPixels(cases[2].path));
}
