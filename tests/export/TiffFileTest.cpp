// Tests of the TIFF reader and writer, with files made through libtiff and
// byte by byte.
#include "export/raster/TiffFile.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "tests/export/PictureTestFiles.h"

namespace {

// Each read gets a fresh stream over the bytes, and the result is a handle or null. The tests pass
// it straight to a CDibHolder.
HGLOBAL TiffFileRead(const std::vector<BYTE>& bytes) {
  CBytesFile file(bytes);
  return ReadTiffToDib(&file);
}

// The cases fill this by position, so a new field belongs at the end with a default value, as
// orientation has; anywhere else it would shift the values of existing cases.
struct TiffSpec {
  int width;
  int height;
  int samples;
  int bitsPerSample;
  int photometric;
  int compression;
  // The number of bytes in a row is not stored: MakeTiff divides the size of this vector by
  // height, so it must hold complete rows of equal length.
  std::vector<BYTE> rows;  // packed rows, top row first
  std::vector<std::uint16_t> colorMap;  // red, green, blue runs of 2^bits each
  int orientation = ORIENTATION_TOPLEFT;
};

// A TIFF written by libtiff itself.
std::vector<BYTE> MakeTiff(const TiffSpec& spec) {
  CMemFile file;
  // TIFFSetField takes variable arguments and cannot convert them, so the casts below must match
  // each tag: 32 bits for the width, the length and the rows per strip, 16 bits for the others.
  TIFF* tif = OpenTiffOnStream(&file, "", "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(spec.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(spec.height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(spec.samples));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(spec.bitsPerSample));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(spec.photometric));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(spec.compression));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, static_cast<std::uint16_t>(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(spec.orientation));
  // With two rows to a strip, the pictures of three rows have a second, shorter strip, so the
  // reader has to cross a strip boundary.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(2));
  if (!spec.colorMap.empty()) {
    // libtiff takes three separate arrays of 2^bits values each. For 4 bits the map has 48 values,
    // n is 16, and red, green and blue start at 0, 16 and 32.
    const std::size_t n = spec.colorMap.size() / 3;
    TIFFSetField(tif, TIFFTAG_COLORMAP, spec.colorMap.data(), spec.colorMap.data() + n, spec.colorMap.data() + 2 * n);
  }
  // For example, the 2 x 2 RGB case has 12 bytes, which makes 6 a row; the 3 x 3 case of 1 bit has
  // 3 bytes, one a row.
  const std::size_t rowBytes = spec.rows.size() / static_cast<std::size_t>(spec.height);
  std::vector<BYTE> row(rowBytes);
  for (int y = 0; y < spec.height; ++y) {
    // Each row is copied to a buffer of its own because TIFFWriteScanline takes a writable buffer
    // and may change its contents, while spec is const.
    std::copy_n(spec.rows.begin() + static_cast<long>(rowBytes * static_cast<std::size_t>(y)), rowBytes, row.begin());
    EXPECT_GE(TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0), 0);
  }
  // Closing writes the last strip and the directory, so the bytes can be collected only after it.
  TIFFClose(tif);
  return FileBytes(file);
}

// Palettes are resolved to colours here, so a picture read back may number its palette entries
// differently and still compare equal.
std::vector<std::uint32_t> TiffFilePixels(const void* dib) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < DibHeight(dib); ++y) {
    for (int x = 0; x < DibWidth(dib); ++x) out.push_back(DibPixel(dib, x, y));
  }
  return out;
}

TEST(TiffRead, PicturesTakeTheDirectOrTheRgbaPath) {
  // TIFF colour maps hold 16-bit values, but some writers store 8-bit ones. With nothing above 255
  // in this map the values are taken as they are: 200 becomes 0xC8 and 100 becomes 0x64.
  std::vector<std::uint16_t> eightBitMap(48, 0);
  eightBitMap[1] = 200;            // red of entry 1, stored as 8-bit values
  eightBitMap[16 + 2] = 100;       // green of entry 2
  std::vector<std::uint16_t> sixteenBitMap(48, 0);
  // Large values mark this map as a true 16-bit one, of which the high byte counts: 65535 gives
  // 0xFF, and 32896 (0x8080) gives 0x80. Index 32 + 2 is the blue of entry 2.
  sixteenBitMap[1] = 65535;
  sixteenBitMap[32 + 2] = 32896;
  struct Case {
    std::string name;
    TiffSpec spec;
    int bitCount;
    std::vector<std::uint32_t> pixels;
  };
  // Packed pixels start in the high bits: 0x3F holds the grey levels 3 and 15, and 3 * 17 = 0x33;
  // 0x12 holds the palette entries 1 and 2. With min-is-white the value 0x80 means 255 - 128 =
  // 0x7F, and a set bit is black. In the bottom-up case the stored rows 1, 2, 3 start at the
  // bottom, so 3 is the top one.
  const Case cases[] = {
      {"24-bit LZW", {2, 2, 3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3}, {}},
       24, {0xFF0000, 0x00FF00, 0x0000FF, 0x010203}},
      {"8-bit grey", {3, 1, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, {0, 0x80, 0xFF}, {}}, 8,
       {0, 0x808080, 0xFFFFFF}},
      {"8-bit min-is-white", {3, 1, 1, 8, PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS, {0, 0x80, 0xFF}, {}}, 8,
       {0xFFFFFF, 0x7F7F7F, 0}},
      {"4-bit grey", {2, 1, 1, 4, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, {0x3F}, {}}, 4, {0x333333, 0xFFFFFF}},
      {"1-bit min-is-white", {3, 3, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, {0x80, 0x40, 0x20}, {}}, 1,
       {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0}},
      {"4-bit palette of 8-bit values", {2, 1, 1, 4, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, {0x12}, eightBitMap}, 4,
       {0xC80000, 0x006400}},
      {"4-bit palette of 16-bit values", {2, 1, 1, 4, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, {0x12}, sixteenBitMap},
       4, {0xFF0000, 0x000080}},
      // Through libtiff's RGBA conversion: 16-bit samples, and rows stored bottom up.
      {"16-bit grey", {2, 1, 1, 16, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, {0, 0, 0xFF, 0xFF}, {}}, 24,
       {0, 0xFFFFFF}},
      {"bottom-up grey", {1, 3, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, {1, 2, 3}, {}, ORIENTATION_BOTLEFT},
       24, {0x030303, 0x020202, 0x010101}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDibHolder dib(TiffFileRead(MakeTiff(c.spec)));
    ASSERT_TRUE(dib);
    // The depth tells the two paths apart: the direct one keeps the file's own bit count, the RGBA
    // conversion gives 24 bits even for grey.
    EXPECT_EQ(DibBitCount(dib.Bits()), c.bitCount);
    EXPECT_EQ(TiffFilePixels(dib.Bits()), c.pixels);
  }
}

// A little-endian TIFF of one 8-bit grey strip, with the given entries.
std::vector<BYTE> HandMadeTiff(const std::vector<std::array<std::uint32_t, 3>>& entries, std::size_t pixels) {
  // The header names little-endian order, the number 42 and the offset 8, so the directory follows
  // at once.
  std::vector<BYTE> out{'I', 'I', 42, 0, 8, 0, 0, 0};
  // Both helpers write the low byte first, whatever the byte order of the machine running the
  // test.
  auto put16 = [&](std::uint32_t v) { out.insert(out.end(), {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)}); };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  put16(static_cast<std::uint32_t>(entries.size()));
  // An entry takes 12 bytes: tag, type, a count of 1 and the value itself. Writing a short value
  // as 32 bits is correct in this byte order, because its two bytes then come first in the field.
  for (const auto& [tag, type, value] : entries) {
    put16(tag);
    put16(type);
    put32(1);
    put32(value);
  }
  // An offset of 0 says that no further directory follows; the pixels start right behind it.
  put32(0);
  out.resize(out.size() + pixels, 0x7F);
  return out;
}

TEST(TiffRead, MissingTagsAndLyingHeadersGiveNull) {
  // The header, the entry count, eight entries of 12 bytes and the closing offset put the first
  // pixel at 8 + 2 + 96 + 4 = 110.
  const std::uint32_t dataAt = 8 + 2 + 8 * 12 + 4;
  const std::uint32_t kShort = 3;
  const std::uint32_t kLong = 4;
  auto entries = [&](std::uint32_t width, std::uint32_t height, bool photometric, std::uint32_t stripAt) {
    // One strip holds the whole picture: its rows equal the height and its byte count is width *
    // height at one byte a pixel. The samples per pixel are left out, so the TIFF default of 1
    // applies.
    std::vector<std::array<std::uint32_t, 3>> e{{256, kLong, width},       {257, kLong, height},
                                                {258, kShort, 8},          {259, kShort, 1},
                                                {273, kLong, stripAt},     {278, kLong, height},
                                                {279, kLong, width * height}};
    // A directory must list its tags in ascending order, so 262 goes to position 4, between 259
    // and 273. The value 1 is min-is-black.
    if (photometric) e.insert(e.begin() + 4, {262, kShort, 1});
    return e;
  };
  // Sanity: the good file reads.
  const std::vector<BYTE> good = HandMadeTiff(entries(2, 2, true, dataAt), 4);
  CDibHolder dib(TiffFileRead(good));
  ASSERT_TRUE(dib);
  EXPECT_EQ(DibPixel(dib.Bits(), 1, 1), 0x7F7F7Fu);

  struct Case {
    std::string name;
    std::vector<BYTE> bytes;
  };
  // The headers promise more than the bytes hold. An 8192 x 8192 picture needs 67,108,864 bytes
  // and has 4. 16384 x 16385 is one row more than 2^28 pixels. The strip past the end starts at
  // 4110 in a file of 114 bytes. With the header only, the directory's offset equals the size of
  // the file.
  const Case cases[] = {
      {"no photometric", HandMadeTiff(entries(2, 2, false, dataAt), 4)},
      {"zero width", HandMadeTiff(entries(0, 2, true, dataAt), 4)},
      {"wider than the limits", HandMadeTiff(entries(100000, 1, true, dataAt), 4)},
      {"largest picture from a few bytes", HandMadeTiff(entries(8192, 8192, true, dataAt), 4)},
      {"too many pixels", HandMadeTiff(entries(16384, 16385, true, dataAt), 4)},
      {"strip past the end", HandMadeTiff(entries(2, 2, true, dataAt + 4000), 4)},
      {"header only", {'I', 'I', 42, 0, 8, 0, 0, 0}},
      {"not a TIFF", {'B', 'M', 0, 0}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDibHolder bad(TiffFileRead(c.bytes));
    EXPECT_FALSE(bad);
  }
}

// The value -1 stands for a tag that is absent or a file that did not open. No expected value is
// -1, so either shows up as a mismatch.
struct WrittenTags {
  int photometric = -1;
  int compression = -1;
  int bitsPerSample = -1;
  int samples = -1;
};

WrittenTags TagsOf(const std::vector<BYTE>& bytes) {
  // The tags are read with libtiff's own calls and not through ReadTiffToDib, so they show what
  // the file says and not how the reader understood it.
  CBytesFile file(bytes);
  WrittenTags tags;
  TIFF* tif = OpenTiffOnStream(&file, "", "r");
  if (!tif) return tags;
  // TIFFGetField writes through the pointer in the tag's own type, which is 16 bits wide for these
  // four. A missing tag leaves v with the previous value, so each result is copied only when the
  // call succeeds.
  std::uint16_t v = 0;
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &v)) tags.photometric = v;
  if (TIFFGetField(tif, TIFFTAG_COMPRESSION, &v)) tags.compression = v;
  if (TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &v)) tags.bitsPerSample = v;
  if (TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &v)) tags.samples = v;
  TIFFClose(tif);
  return tags;
}

TEST(TiffWrite, EachDibKindRoundTripsWithItsTags) {
  // The outer function returns a pixel function, which must capture modulo by value because the
  // parameter is gone by the time MakeDib calls it. The values are palette indexes: with modulo 7,
  // pixel (0, 1) is 3, and the start shifts from row to row.
  auto pattern = [](int modulo) {
    return [modulo](int x, int y) { return static_cast<std::uint32_t>((x + 3 * y) % modulo); };
  };
  const RGBQUAD black{0, 0, 0, 0};
  const RGBQUAD white{255, 255, 255, 0};
  // A single entry off the grey ramp must turn the whole file into a palette picture. pattern(7)
  // uses the indexes 0 to 6, so the changed entry 3 does occur among the pixels.
  std::vector<RGBQUAD> oneColour = GreyRamp(8);
  oneColour[3] = RGBQUAD{10, 20, 30, 0};
  struct Case {
    std::string name;
    // A bare handle, which the loop below hands over to a CDibHolder once for each case.
    HGLOBAL dib;
    WrittenTags tags;
  };
  // The palette decides the tags. Pure black and white at 1 bit gives fax compression, and the
  // entry that comes first chooses the photometric value; other colours at 1 bit give an
  // uncompressed palette picture. The odd widths leave unused bits at the row ends: 13 pixels of 1
  // bit fill 13 of 16 bits, and 7 pixels of 4 bits fill 3.5 bytes.
  const Case cases[] = {
      {"1 bit black first", MakeDib(13, 5, 1, {black, white}, pattern(2)),
       {PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX4, 1, 1}},
      {"1 bit white first", MakeDib(13, 5, 1, {white, black}, pattern(2)),
       {PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 1, 1}},
      {"1 bit in colour", MakeDib(13, 5, 1, {RGBQUAD{0, 0, 255, 0}, white}, pattern(2)),
       {PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 1, 1}},
      {"4 bit grey", MakeDib(7, 3, 4, GreyRamp(4), pattern(16)), {PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 4, 1}},
      {"4 bit three colours",
       MakeDib(7, 3, 4, {RGBQUAD{1, 2, 3, 0}, RGBQUAD{4, 5, 6, 0}, RGBQUAD{7, 8, 9, 0}}, pattern(3)),
       {PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 4, 1}},
      {"8 bit grey", MakeDib(6, 4, 8, GreyRamp(8), pattern(256)), {PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 8, 1}},
      {"8 bit with one colour", MakeDib(6, 4, 8, oneColour, pattern(7)),
       {PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS, 8, 1}},
      {"24 bit", MakeDib(5, 3, 24, {}, [](int x, int y) { return static_cast<std::uint32_t>(0x123456 * (x + 1) + y); }),
       {PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, 8, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDibHolder source(c.dib);
    CMemFile file;
    ASSERT_TRUE(WriteTiffFromDib(source.Get(), &file));
    const std::vector<BYTE> bytes = FileBytes(file);
    const WrittenTags tags = TagsOf(bytes);
    EXPECT_EQ(tags.photometric, c.tags.photometric);
    EXPECT_EQ(tags.compression, c.tags.compression);
    EXPECT_EQ(tags.bitsPerSample, c.tags.bitsPerSample);
    EXPECT_EQ(tags.samples, c.tags.samples);
    CDibHolder back(TiffFileRead(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(TiffFilePixels(back.Bits()), TiffFilePixels(source.Bits()));
  }
}

TEST(TiffWrite, OtherDepthsAndFailedWritesAnswerFalse) {
  CDibHolder sixteen(MakeDib(2, 2, 16, {}, [](int, int) { return 0u; }));
  // The pixels vary so that PackBits cannot shrink the 64 * 192 = 12,288 bytes much; a plain
  // picture would pack into a few bytes a row and might come near the 300 given to the failing
  // stream.
  CDibHolder good(MakeDib(64, 64, 24, {}, [](int x, int y) { return static_cast<std::uint32_t>(x * 977 + y * 131); }));
  CMemFile file;
  EXPECT_FALSE(WriteTiffFromDib(sixteen.Get(), &file));
  EXPECT_FALSE(WriteTiffFromDib(nullptr, &file));
  EXPECT_FALSE(WriteTiffFromDib(good.Get(), nullptr));
  CFailingFile full(300);
  EXPECT_FALSE(WriteTiffFromDib(good.Get(), &full));
  EXPECT_FALSE(WriteTiffFile(good.Get(), "/nonexistent-folder/a.tif"));
}

}  // namespace
