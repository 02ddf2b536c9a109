// Tests of the PNG reader and writer on PNG files built byte by byte.
#include "export/raster/PngFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tests/export/PictureTestFiles.h"

namespace {

// Writes the high byte first, as PNG stores its integers: 3780, which is 0x0EC4, becomes 00 00 0E
// C4.
void PutBig32(std::vector<BYTE>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<BYTE>(v >> shift));
}

// Appends one PNG chunk: length, four-letter type, data, CRC. The length counts the data alone,
// while the CRC covers type and data, so both are gathered in body before the checksum is taken.
// Only the first four characters of type are used, and there must be that many.
void Chunk(std::vector<BYTE>& png, const char* type, const std::vector<BYTE>& data) {
  PutBig32(png, static_cast<std::uint32_t>(data.size()));
  std::vector<BYTE> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBig32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The 13 data bytes of an IHDR. The two fixed zeros are the compression and filter methods, the
// one value PNG defines for each. Nothing is range-checked, so the malformed cases can ask for a
// zero width or an undefined colour type.
std::vector<BYTE> Ihdr(int width, int height, int depth, int colorType, int interlace = 0) {
  std::vector<BYTE> data;
  PutBig32(data, static_cast<std::uint32_t>(width));
  PutBig32(data, static_cast<std::uint32_t>(height));
  data.insert(data.end(), {static_cast<BYTE>(depth), static_cast<BYTE>(colorType), 0, 0, static_cast<BYTE>(interlace)});
  return data;
}

// A PNG of the given header, extra chunks before the data and filtered
// scanlines (each starting with its filter byte).
std::vector<BYTE> Png(const std::vector<BYTE>& ihdr, const std::vector<std::pair<std::string, std::vector<BYTE>>>& extra,
                      const std::vector<BYTE>& scanlines) {
  std::vector<BYTE> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(png, "IHDR", ihdr);
  for (const auto& [type, data] : extra) Chunk(png, type.c_str(), data);
  // compressBound gives the worst-case size. compress then overwrites size with the number of
  // bytes it produced, and the resize cuts the unused tail, which would otherwise end up inside
  // IDAT.
  uLongf size = compressBound(static_cast<uLong>(scanlines.size()));
  std::vector<BYTE> packed(size);
  compress(packed.data(), &size, scanlines.data(), static_cast<uLong>(scanlines.size()));
  packed.resize(size);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

// The memory file lives only for this call. The returned handle belongs to the caller, so the
// tests put it in a CDibHolder at once.
HGLOBAL Read(const std::vector<BYTE>& bytes) {
  CBytesFile file(bytes);
  return ReadPngToDib(&file);
}

TEST(PngRead, SixteenBitRgbaIsCompositedOverWhiteOrTheFileBackground) {
  // An opaque red pixel and a transparent one.
  const std::vector<BYTE> rows{0, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  CDibHolder overWhite(Read(Png(Ihdr(2, 1, 16, 6), {}, rows)));
  ASSERT_TRUE(overWhite);
  EXPECT_EQ(DibBitCount(overWhite.Bits()), 24);
  EXPECT_EQ(DibPixel(overWhite.Bits(), 0, 0), 0xFF0000u);
  EXPECT_EQ(DibPixel(overWhite.Bits(), 1, 0), 0xFFFFFFu);

  // For an RGB file bKGD holds three 16-bit samples, here 0, 0 and 0xFFFF, which is blue. The
  // transparent pixel must take that colour instead of white, while the opaque red one stays as it
  // was.
  CDibHolder overBlue(Read(Png(Ihdr(2, 1, 16, 6), {{"bKGD", {0, 0, 0, 0, 0xFF, 0xFF}}}, rows)));
  ASSERT_TRUE(overBlue);
  EXPECT_EQ(DibPixel(overBlue.Bits(), 0, 0), 0xFF0000u);
  EXPECT_EQ(DibPixel(overBlue.Bits(), 1, 0), 0x0000FFu);
}

TEST(PngRead, GreyAndPaletteDepthsBecomeDibDepths) {
  struct Case {
    std::string name;
    std::vector<BYTE> png;
    int bitCount;
    std::vector<std::uint32_t> pixels;  // left to right, top row first
    int width;
  };
  const std::vector<std::pair<std::string, std::vector<BYTE>>> plte{{"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}}};
  // Packed samples start at the high bits. Grey bytes 0F 50 at 4 bits are levels 0, 15 and 5, and
  // 5 * 255 / 15 = 85 = 0x55. Palette byte 0x18 at 2 bits is 00 01 10, so entries 0, 1 and 2. In
  // the interlaced case passes 2 and 3 hold no pixel of a 3 x 3 picture and so add no bytes, not
  // even a filter byte; the data goes from pass 1 (0, 0) straight to pass 4 (0, 2).
  const Case cases[] = {
      {"4-bit grey", Png(Ihdr(3, 1, 4, 0), {}, {0, 0x0F, 0x50}), 8, {0x000000, 0xFFFFFF, 0x555555}, 3},
      {"1-bit grey", Png(Ihdr(4, 2, 1, 0), {}, {0, 0xA0, 0, 0x50}), 1,
       {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0xFFFFFF, 0, 0xFFFFFF}, 4},
      {"2-bit palette", Png(Ihdr(3, 1, 2, 3), plte, {0, 0x18}), 8, {0x0A141E, 0x28323C, 0x46505A}, 3},
      {"8-bit grey with alpha", Png(Ihdr(2, 1, 8, 4), {}, {0, 0x40, 0xFF, 0x00, 0x00}), 8, {0x404040, 0xFFFFFF}, 2},
      // Entry 1 of the palette and grey level 0x40 are transparent.
      {"palette with transparency", Png(Ihdr(3, 1, 2, 3), {plte[0], {"tRNS", {255, 0}}}, {0, 0x18}), 8,
       {0x0A141E, 0xFFFFFF, 0x46505A}, 3},
      {"grey with a transparent level", Png(Ihdr(2, 1, 8, 0), {{"tRNS", {0, 0x40}}}, {0, 0x40, 0x41}), 8,
       {0xFFFFFF, 0x414141}, 2},
      {"8-bit RGB", Png(Ihdr(1, 2, 8, 2), {}, {0, 1, 2, 3, 0, 4, 5, 6}), 24, {0x010203, 0x040506}, 1},
      // Adam7 passes of a 3 x 3 picture whose pixel (x, y) is 10y + x.
      {"interlaced", Png(Ihdr(3, 3, 8, 0, 1), {}, {0, 0, 0, 2, 0, 20, 22, 0, 1, 0, 21, 0, 10, 11, 12}), 8,
       {0, 0x010101, 0x020202, 0x0A0A0A, 0x0B0B0B, 0x0C0C0C, 0x141414, 0x151515, 0x161616}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDibHolder dib(Read(c.png));
    ASSERT_TRUE(dib);
    const void* bits = dib.Bits();
    EXPECT_EQ(DibBitCount(bits), c.bitCount);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(bits);
    // A positive height means a bottom-up DIB. DibPixel relies on that order when it turns y from
    // the top into a row.
    EXPECT_GT(header->biHeight, 0);
    for (std::size_t i = 0; i < c.pixels.size(); ++i) {
      EXPECT_EQ(DibPixel(bits, static_cast<int>(i) % c.width, static_cast<int>(i) / c.width), c.pixels[i]) << i;
    }
  }
}

TEST(PngRead, FourBitGreyTableIsTheFullRampAndPhysicalSizeIsKept) {
  // Pixels per metre across, then down, then unit 1 for the metre. The two values differ, about 96
  // and 72 dpi, so swapped axes would show.
  std::vector<BYTE> phys;
  PutBig32(phys, 3780);
  PutBig32(phys, 2835);
  phys.push_back(1);
  CDibHolder dib(Read(Png(Ihdr(1, 1, 4, 0), {{"pHYs", phys}}, {0, 0})));
  ASSERT_TRUE(dib);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(dib.Bits());
  EXPECT_EQ(header->biXPelsPerMeter, 3780);
  EXPECT_EQ(header->biYPelsPerMeter, 2835);
  const RGBQUAD* table = DibColorTable(dib.Bits());
  // A 4-bit file has just 16 grey levels, yet the 8-bit DIB must carry all 256, with entry i equal
  // to grey i.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i].rgbGreen, i);
}

TEST(PngRead, MalformedFilesGiveNull) {
  const std::vector<BYTE> good = Png(Ihdr(2, 2, 8, 0), {}, {0, 1, 2, 0, 3, 4});
  std::vector<BYTE> badCrc = good;
  // Offset 20 is the first byte of the height: 8 of signature, 4 of length, 4 of type and 4 of
  // width come before it. The stored CRC no longer matches the changed data.
  badCrc[20] ^= 1;
  // The last 20 bytes are the 12 of the empty IEND chunk, the 4 of IDAT's CRC and the final 4 of
  // the zlib stream, its checksum.
  std::vector<BYTE> truncated(good.begin(), good.end() - 20);
  std::vector<BYTE> badSignature = good;
  badSignature[1] = 'Q';
  struct Case {
    std::string name;
    std::vector<BYTE> bytes;
  };
  // The size cases carry two bytes of scanlines, so the reader has to refuse them from the header
  // or from the lack of data. An 8192 x 8192 RGB picture would need 8192 * (1 + 3 * 8192) =
  // 201334784 bytes. The 4 x 4 grey one needs 20 and gets 3.
  const Case cases[] = {
      {"bad signature", badSignature},
      {"empty", {}},
      {"IHDR checksum", badCrc},
      {"truncated", truncated},
      {"zero width", Png(Ihdr(0, 2, 8, 0), {}, {0, 0})},
      {"wider than the limits", Png(Ihdr(20000, 1, 8, 0), {}, {0, 0})},
      {"too many pixels", Png(Ihdr(16384, 16385, 8, 0), {}, {0, 0})},
      {"largest picture from a few bytes", Png(Ihdr(8192, 8192, 8, 2), {}, {0, 0})},
      {"unknown colour type", Png(Ihdr(1, 1, 8, 5), {}, {0, 0})},
      {"palette without PLTE", Png(Ihdr(1, 1, 8, 3), {}, {0, 0})},
      {"too little data", Png(Ihdr(4, 4, 8, 0), {}, {0, 1, 2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDibHolder dib(Read(c.bytes));
    EXPECT_FALSE(dib);
  }
  // The unaltered file must still read, which shows that the nulls for its changed copies come
  // from the changes.
  CDibHolder good2(Read(good));
  EXPECT_TRUE(good2);
}

TEST(PngWrite, EachDibKindRoundTripsWithItsColours) {
  auto pattern = [](int modulo) {
    return [modulo](int x, int y) { return static_cast<std::uint32_t>((x + 2 * y) % modulo); };
  };
  const RGBQUAD black{0, 0, 0, 0};
  const RGBQUAD white{255, 255, 255, 0};
  std::vector<RGBQUAD> oneColour = GreyRamp(8);
  // RGBQUAD lists blue, green, red, so this entry is a dark red. pattern(9) reaches index 7, for
  // example at x = 1, y = 3, so the colour is also used by a pixel.
  oneColour[7] = RGBQUAD{0, 0, 200, 0};
  struct Case {
    std::string name;
    HGLOBAL dib;
    int colorType;  // byte 25 of the file
  };
  // Expected colour types are 0 for grey, 2 for RGB and 3 for a palette. Two-entry black and white
  // tables count as grey in either order at 1 bit, but at 8 bits a table that is not the ramp
  // needs a palette.
  const Case cases[] = {
      {"1 bit black first", MakeDib(9, 3, 1, {black, white}, pattern(2)), 0},
      {"1 bit white first", MakeDib(9, 3, 1, {white, black}, pattern(2)), 0},
      {"1 bit in colour", MakeDib(9, 3, 1, {RGBQUAD{0, 0, 255, 0}, white}, pattern(2)), 3},
      {"4 bit grey ramp", MakeDib(7, 3, 4, GreyRamp(4), pattern(16)), 0},
      {"4 bit three colours", MakeDib(7, 3, 4, {RGBQUAD{1, 2, 3, 0}, RGBQUAD{4, 5, 6, 0}, RGBQUAD{7, 8, 9, 0}}, pattern(3)), 3},
      {"8 bit grey ramp", MakeDib(5, 4, 8, GreyRamp(8), pattern(256)), 0},
      {"8 bit with one colour", MakeDib(5, 4, 8, oneColour, pattern(9)), 3},
      {"8 bit grey out of order", MakeDib(5, 4, 8, {white, black}, pattern(2)), 3},
      {"24 bit", MakeDib(5, 3, 24, {}, [](int x, int y) { return static_cast<std::uint32_t>(0x102030 * (x + 1) + y); }), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The holder takes over the handle made in the table above and frees it when this round ends.
    CDibHolder source(c.dib);
    CMemFile file;
    ASSERT_TRUE(WritePngFromDib(source.Get(), &file));
    const std::vector<BYTE> bytes = FileBytes(file);
    // Byte 25 is the IHDR colour type: 8 of signature, 8 of chunk length and type, 8 of width and
    // height, 1 of bit depth. The size check keeps that index inside the vector.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[25], c.colorType);
    CDibHolder back(Read(bytes));
    ASSERT_TRUE(back);
    const void* in = source.Bits();
    const void* out = back.Bits();
    ASSERT_EQ(DibWidth(out), DibWidth(in));
    ASSERT_EQ(DibHeight(out), DibHeight(in));
    for (int y = 0; y < DibHeight(in); ++y) {
      // Colours are compared, not indices or depths, because a picture may come back in another
      // depth: a 4-bit grey PNG is read as an 8-bit DIB.
      for (int x = 0; x < DibWidth(in); ++x) ASSERT_EQ(DibPixel(out, x, y), DibPixel(in, x, y)) << x << "," << y;
    }
  }
}

TEST(PngWrite, PhysicalSizeIsWritten) {
  CDibHolder dib(MakeDib(2, 2, 24, {}, [](int, int) { return 0u; }));
  // Bits points into the DIB's own memory, so the resolution set here is what the writer finds
  // through the handle.
  auto* header = static_cast<BITMAPINFOHEADER*>(dib.Bits());
  header->biXPelsPerMeter = 3780;
  header->biYPelsPerMeter = 3780;
  CMemFile file;
  ASSERT_TRUE(WritePngFromDib(dib.Get(), &file));
  CDibHolder back(Read(FileBytes(file)));
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<BITMAPINFOHEADER*>(back.Bits())->biXPelsPerMeter, 3780);
}

TEST(PngWrite, UnwritableDibsAndFailedWritesAnswerFalse) {
  CDibHolder sixteen(MakeDib(2, 2, 16, {}, [](int, int) { return 0u; }));
  CDibHolder thirtyTwo(MakeDib(2, 2, 32, {}, [](int, int) { return 0u; }));
  CDibHolder lying(MakeDib(2, 2, 8, GreyRamp(8), [](int, int) { return 0u; }));
  // The block was made for 2 rows of 4 bytes, while the header now claims 5000. The writer has to
  // check the header against the block's size, or it would read far past the end.
  static_cast<BITMAPINFOHEADER*>(lying.Bits())->biHeight = 5000;
  CDibHolder good(MakeDib(64, 64, 24, {}, [](int x, int y) { return static_cast<std::uint32_t>(x * 977 + y * 131); }));
  CMemFile file;
  EXPECT_FALSE(WritePngFromDib(nullptr, &file));
  EXPECT_FALSE(WritePngFromDib(good.Get(), nullptr));
  EXPECT_FALSE(WritePngFromDib(sixteen.Get(), &file));
  EXPECT_FALSE(WritePngFromDib(thirtyTwo.Get(), &file));
  EXPECT_FALSE(WritePngFromDib(lying.Get(), &file));
  // The file throws a disk-full exception once its total would pass 200 bytes. The writer must
  // catch that and answer false; 64 x 64 pixels of varied colour, 12288 bytes before packing, are
  // there to get past the limit.
  CFailingFile full(200);
  EXPECT_FALSE(WritePngFromDib(good.Get(), &full));
  EXPECT_FALSE(WritePngFile(good.Get(), "/nonexistent-folder/a.png"));
}

}  // namespace
