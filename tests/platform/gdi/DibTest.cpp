// Tests for DIB headers, pixel conversion, RLE decoding, packed DIBs and .bmp bytes.
#include "platform/gdi/Dib.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Appends the low byte first whatever the host's byte order, so 0x1234 becomes 34 12. Hand-built
// headers, palette index tables and expected values all count on the little-endian layout of DIB
// data.
void Add16(Bytes& b, WORD v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
// Least significant byte first. A negative LONG cast to DWORD keeps its two's complement bits, so
// a height of -2 is stored as FE FF FF FF and reads back as top-down.
void Add32(Bytes& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A 40-byte BITMAPINFOHEADER written field by field.
Bytes Header(LONG width, LONG height, WORD bitCount, DWORD compression = BI_RGB, DWORD clrUsed = 0,
             WORD planes = 1, DWORD sizeImage = 0) {
  // The result is exactly 40 bytes, so masks or colours appended next land where a reader looks
  // for them. Nothing is checked here: the refusal tests need to build headers with bad sizes,
  // depths and counts.
  Bytes b;
  Add32(b, 40);
  Add32(b, static_cast<DWORD>(width));
  Add32(b, static_cast<DWORD>(height));
  Add16(b, planes);
  Add16(b, bitCount);
  Add32(b, compression);
  Add32(b, sizeImage);
  // This word and the next fill biXPelsPerMeter and biYPelsPerMeter at offsets 24 and 28. They
  // must stay, or biClrUsed would no longer sit at offset 32.
  Add32(b, 2834);
  Add32(b, 2834);
  Add32(b, clrUsed);
  Add32(b, 0);
  return b;
}

// The number of colours is not written back into the header. The caller passes biClrUsed to Header
// on its own, which is how a table shorter than its header claims can be built.
void AddColors(Bytes& b, std::initializer_list<DWORD> rgbs) {
  for (DWORD rgb : rgbs) Add32(b, rgb & 0xFFFFFF);  // 0x00RRGGBB is B, G, R, 0 in memory
}

// Decoded pixels are 0xAARRGGBB words with alpha 0xFF, whatever the DIB's spare byte held.
constexpr std::uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// Runs the two steps every caller needs in order: ValidateDib fills the layout from the header,
// then DibToPixels decodes by that layout. The checks are EXPECT because ASSERT cannot be used in
// a function that returns a value.
std::vector<std::uint32_t> Convert(const Bytes& info, const Bytes& bits, UINT usage = DIB_RGB_COLORS,
                                   const PALETTEENTRY* palette = nullptr, std::size_t paletteCount = 0) {
  DibLayout layout;
  EXPECT_TRUE(ValidateDib(info.data(), info.size(), bits.size(), &layout, usage));
  // The filler differs from every expected colour, so a pixel the decoder skips shows up in the
  // comparison. The size needs layout.height as a positive count even for top-down input, where
  // the header holds -2 for two rows. The cast makes the product a size_t, not an int.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(layout.width) * layout.height, 0x12345678);
  EXPECT_TRUE(DibToPixels(layout, bits.data(), bits.size(), pixels.data(), layout.width, palette, paletteCount));
  return pixels;
}

// The info block (header with masks or colour table) and the bits are kept apart, since both
// functions under test take them as separate buffers.
struct FixtureCase {
  const char* what;
  Bytes info;
  Bytes bits;
  std::vector<std::uint32_t> pixels;  // top row first
};

// Takes the header by value, so a table can be added inside an initializer without touching the
// caller's copy.
Bytes With(Bytes b, std::initializer_list<DWORD> rgbs) {
  AddColors(b, rgbs);
  return b;
}

// Three DWORDs in the order red, green, blue directly behind the 40-byte header, where
// BI_BITFIELDS puts them. The info block is then 52 bytes.
Bytes WithMasks(Bytes b, DWORD r, DWORD g, DWORD bl) {
  Add32(b, r);
  Add32(b, g);
  Add32(b, bl);
  return b;
}

TEST(DibToPixels, DecodesEachDepthAndOrientation) {
  // In the first case 0xA0 is 101 in its top three bits and is the bottom row: white, black,
  // white. 0x40 is 010 and becomes the top row, which comes first in the expected pixels. In the
  // 4-bit case 0x12 0x00 gives the indexes 1, 2, 0, high nibble first. In the 5-5-5 case the last
  // word is 0x0421, one in each channel, and 1 widens to 8. At 24 bits a one-pixel row is three
  // bytes and one of padding.
  const FixtureCase cases[] = {
      {"1 bpp bottom-up, rows padded to 4 bytes",
       With(Header(3, 2, 1), {0x000000, 0xFFFFFF}),
       {0xA0, 0, 0, 0, 0x40, 0, 0, 0},
       {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}},
      {"4 bpp with a short table",
       With(Header(3, 1, 4, BI_RGB, 3), {0x102030, 0x405060, 0x708090}),
       {0x12, 0x00, 0, 0},
       {0xFF405060, 0xFF708090, 0xFF102030}},
      {"8 bpp top-down",
       With(Header(2, -2, 8, BI_RGB, 2), {0xFF0000, 0x00FF00}),
       {0, 1, 0, 0, 1, 1, 0, 0},
       {0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}},
      {"8 bpp index with no colour is black",
       With(Header(1, 1, 8, BI_RGB, 1), {0xFFFFFF}),
       {5, 0, 0, 0},
       {kBlack}},
      {"16 bpp 5-5-5",
       Header(4, 1, 16),
       {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x21, 0x04},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF080808}},
      {"16 bpp bitfields 5-6-5",
       WithMasks(Header(2, 1, 16, BI_BITFIELDS), 0xF800, 0x07E0, 0x001F),
       {0x00, 0xF8, 0xE0, 0x07, 0, 0, 0, 0},
       {0xFFFF0000, 0xFF00FF00}},
      {"24 bpp stored blue, green, red",
       Header(1, 2, 24),
       {0x01, 0x02, 0x03, 0, 0x0A, 0x0B, 0x0C, 0},
       {0xFF0C0B0A, 0xFF030201}},
      {"32 bpp ignores the fourth byte",
       Header(1, 1, 32),
       {0x01, 0x02, 0x03, 0x7F},
       {0xFF030201}},
      {"32 bpp bitfields with red in the low byte",
       WithMasks(Header(1, 1, 32, BI_BITFIELDS), 0x0000FF, 0x00FF00, 0xFF0000),
       {0x01, 0x02, 0x03, 0x00},
       {0xFF010203}},
  };
  for (const FixtureCase& c : cases) {
    EXPECT_EQ(Convert(c.info, c.bits), c.pixels) << c.what;
  }
}

// Narrow channels widen by repeating their bits, as other programs decode
// them (5 bits: 3 is 24 and 16 is 132, where scaling would give 25 and 131),
// and every value read writes back to itself.
TEST(DibChannel, NarrowChannelsWidenByRepeatingTheirBits) {
  // Each mask is paired with its own widening formula, written out separately from DibChannel so
  // that the two can disagree. Lambdas without captures convert to the plain function pointer.
  struct Case {
    DWORD mask;
    std::uint32_t (*widened)(std::uint32_t v);
  };
  // The masks cover 5, 6, 5, 3 and 2 bits. Three bits need three copies: 5 is 101 and becomes
  // 10110110, or 182. Two bits need four copies, which is what multiplying by 0x55 does: 2 becomes
  // 0xAA.
  const Case cases[] = {
      {0x7C00, [](std::uint32_t v) { return v << 3 | v >> 2; }},
      {0x07E0, [](std::uint32_t v) { return v << 2 | v >> 4; }},
      {0x001F, [](std::uint32_t v) { return v << 3 | v >> 2; }},
      {0x0380, [](std::uint32_t v) { return v << 5 | v << 2 | v >> 1; }},
      {0x0003, [](std::uint32_t v) { return v * 0x55; }},
  };
  for (const Case& c : cases) {
    const DibChannel channel(c.mask);
    // The position of the lowest mask bit, 5 for 0x07E0. It needs a mask that is not zero, because
    // countr_zero would return 32 and shifting a 32-bit value by 32 is undefined; the zero mask is
    // tested apart below.
    const int shift = std::countr_zero(c.mask);
    // Goes through every value the channel can hold: 0x07E0 shifted down is 63, so 64 values.
    for (DWORD v = 0; v <= c.mask >> shift; ++v) {
      // Bits outside the mask do not take part.
      EXPECT_EQ(channel.Read(v << shift | ~c.mask), c.widened(v)) << std::hex << c.mask << " " << v;
      // Write returns the value already in its mask position. For 0x7C00 and v = 3 the stored word
      // is 0x0C00, Read gives 24, and Write(24) has to give 0x0C00 again.
      EXPECT_EQ(channel.Write(channel.Read(v << shift)), v << shift) << std::hex << c.mask << " " << v;
    }
    // A full channel has to reach 255 exactly, or white would come out slightly grey.
    EXPECT_EQ(channel.Read(c.mask), 255u);
  }
  EXPECT_EQ(DibChannel(0x001F).Read(16), 132u);  // scaling by 255 / 31 gives 131
  EXPECT_EQ(DibChannel(0xFF00).Read(0xAB00), 0xABu);
  // 512 * 255 / 1023 is 127.6, so cutting off the fraction would give 127. Repeating bits does not
  // apply to a channel wider than eight bits.
  EXPECT_EQ(DibChannel(0x03FF).Read(0x0200), 128u);  // ten bits scale with rounding
  // An absent channel reads as 0 whatever the pixel holds.
  EXPECT_EQ(DibChannel(0).Read(0xFFFF), 0u);
}

TEST(DibToPixels, ReadsCoreAndV5Headers) {
  // OS/2 core header: 16-bit sizes, three-byte colour entries.
  Bytes core;
  // The 12 bytes are a DWORD size and then four WORDs: width 2, height 1, one plane, 1 bit. There
  // is no colour count field, so the depth alone says that two table entries follow. The bits 0x40
  // start with 01, which picks entry 0 and then entry 1.
  Add32(core, 12);
  Add16(core, 2);
  Add16(core, 1);
  Add16(core, 1);
  Add16(core, 1);
  for (BYTE v : {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}) core.push_back(v);  // red, blue
  EXPECT_EQ(Convert(core, {0x40, 0, 0, 0}), (std::vector<std::uint32_t>{0xFFFF0000, 0xFF0000FF}));

  // A 124-byte header holds its masks itself.
  Bytes v5 = Header(1, 1, 16, BI_BITFIELDS);
  // Only the low byte of biSize changes, from 40 to 124; the upper three are already zero. The
  // masks added next fall at offsets 40, 44 and 48, now inside the header and not behind it. Red
  // is given the low five bits, so 0x001F decodes to pure red.
  v5[0] = 124;
  Add32(v5, 0x001F);
  Add32(v5, 0x03E0);
  Add32(v5, 0x7C00);
  // Fills the rest of the claimed header with zeros; without it the info block would be shorter
  // than its own biSize.
  v5.resize(124, 0);
  EXPECT_EQ(Convert(v5, {0x1F, 0x00, 0, 0}), (std::vector<std::uint32_t>{0xFFFF0000}));
}

TEST(DibToPixels, PaletteIndexTablesUseTheGivenPalette) {
  Bytes info = Header(3, 1, 8, BI_RGB, 3);
  // With DIB_PAL_COLORS the table holds 16-bit palette indexes in place of four-byte colours, so
  // each entry takes two bytes.
  Add16(info, 2);
  Add16(info, 0);
  Add16(info, 9);  // past the palette
  const PALETTEENTRY palette[] = {{10, 20, 30, 0}, {0, 0, 0, 0}, {200, 100, 50, 0}};
  // Each pixel is looked up twice. Pixel 0 selects table entry 0, which holds 2, and palette entry
  // 2 is (200, 100, 50), or C86432. Pixel 2 reaches index 9 in a palette of three and comes out
  // black. PALETTEENTRY starts with red, unlike RGBQUAD, which starts with blue.
  EXPECT_EQ(Convert(info, {0, 1, 2, 0}, DIB_PAL_COLORS, palette, 3),
            (std::vector<std::uint32_t>{0xFFC86432, 0xFF0A141E, kBlack}));
}

// Random bits of every format go to pixels and back unchanged.
TEST(DibRoundTrip, BitsToPixelsAndBackForEveryFormat) {
  struct Format {
    int bitCount;
    DWORD compression;
  };
  const Format formats[] = {{1, BI_RGB},  {4, BI_RGB},  {8, BI_RGB},       {16, BI_RGB},
                            {16, BI_BITFIELDS}, {24, BI_RGB}, {32, BI_RGB}, {32, BI_BITFIELDS}};
  // A fixed seed, and the standard defines the mt19937 sequence, so a failure repeats with the
  // same bytes on every platform.
  std::mt19937 random(7);
  for (const Format& f : formats) {
    for (bool topDown : {false, true}) {
      // Five pixels leave a partly used last byte at 1 and 4 bits, and padding bytes behind each
      // row at every depth below 32.
      const int width = 5, height = 3;
      std::vector<RGBQUAD> table;
      // Deeper formats have no colour table; they pass a count of zero.
      const int colors = f.bitCount <= 8 ? (1 << f.bitCount) : 0;
      for (int i = 0; i < colors; ++i) {
        // Distinct colours, so that nearest-colour search finds each index again.
        table.push_back(RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0});
      }
      // No masks are passed for BI_BITFIELDS, so the layout has to supply its own. The 16-bit
      // bitfields rows keep all their random bits, so those masks must cover the whole word for
      // the trip to be lossless.
      const std::optional<DibLayout> layout =
          MakeDibLayout(width, height, f.bitCount, topDown, f.compression, table.data(), colors);
      ASSERT_TRUE(layout) << f.bitCount;
      Bytes bits(layout->imageBytes, 0);
      // Bytes that hold pixel bits, without row padding: 5 pixels at 4 bits are 20 bits, so 3
      // bytes.
      const std::size_t used = (static_cast<std::size_t>(width) * f.bitCount + 7) / 8;
      for (int y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < used; ++x) bits[y * layout->stride + x] = static_cast<BYTE>(random());
        // Bits past the last pixel of a row are padding, written as zero.
        const int spare = static_cast<int>(used * 8 - static_cast<std::size_t>(width) * f.bitCount);
        // Pixels fill a byte from its top bit down, so the spare bits are the low ones. At 4 bits,
        // 24 - 20 leaves 4 and the mask is 0xF0; with no spare bits the mask is 0xFF and changes
        // nothing.
        bits[y * layout->stride + used - 1] &= static_cast<BYTE>(0xFF << spare);
        if (f.bitCount == 16) {
          for (int x = 0; x < width; ++x) {
            if (f.compression == BI_RGB) bits[y * layout->stride + 2 * x + 1] &= 0x7F;  // the unused top bit
          }
        }
        if (f.bitCount == 32) {
          // The fourth byte is dropped on reading, so a random value there could not come back;
          // the writer is expected to leave zero.
          for (int x = 0; x < width; ++x) bits[y * layout->stride + 4 * x + 3] = 0;
        }
      }
      std::vector<std::uint32_t> pixels(width * height);
      ASSERT_TRUE(DibToPixels(*layout, bits.data(), bits.size(), pixels.data(), width));
      Bytes back;
      ASSERT_TRUE(PixelsToDib(pixels.data(), width, *layout, back));
      // Compares the whole image, so non-zero row padding or a wrong row order also fails.
      EXPECT_EQ(back, bits) << f.bitCount << " bpp, compression " << f.compression << (topDown ? " top-down" : "");
    }
  }
}

TEST(DibRoundTrip, OrientationPutsTheFirstPixelRowWhereItBelongs) {
  const RGBQUAD table[] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const std::uint32_t pixels[] = {kWhite, kBlack, kBlack, kBlack};  // top row white at x = 0
  Bytes bottomUp, topDown;
  // The white pixel maps to index 1. Rows are two indexes padded to four bytes, so bottom-up
  // storage puts the top row at offset 4 and top-down storage puts it at offset 0.
  ASSERT_TRUE(PixelsToDib(pixels, 2, 2, 2, 8, false, table, 2, bottomUp));
  ASSERT_TRUE(PixelsToDib(pixels, 2, 2, 2, 8, true, table, 2, topDown));
  EXPECT_EQ(bottomUp, (Bytes{0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(topDown, (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PixelsToDib, MapsToNearestColourAndPacksSixteenBits) {
  const RGBQUAD table[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}};  // black, white, red
  const std::uint32_t pixels[] = {0xFFF01010, 0xFF202020, 0xFFE0E0E0, 0xFF800000};
  Bytes bits;
  // The pixel 0xFF800000 is a near tie: red 128 is 128 away from black but only 127 from full red,
  // so it maps to index 2. The third argument after the pixels is the source stride, counted in
  // pixels.
  ASSERT_TRUE(PixelsToDib(pixels, 4, 1, 4, 8, true, table, 3, bits));
  EXPECT_EQ(bits, (Bytes{2, 0, 1, 2}));
  // Red 240 has to become the nearest 5-bit value, not its top five bits. 29 widens to 239 and 30
  // to 247, so 29 is right where a plain shift gives 30. The word is 29 << 10 | 2 << 5 | 2 =
  // 0x7442, and the row is padded to four bytes.
  ASSERT_TRUE(PixelsToDib(pixels, 1, 1, 1, 16, false, nullptr, 0, bits));
  EXPECT_EQ(bits, (Bytes{0x42, 0x74, 0, 0}));  // 5-5-5: red 29, green 2, blue 2
  EXPECT_FALSE(PixelsToDib(pixels, 4, 1, 4, 8, true, nullptr, 0, bits));  // no table to map to
  EXPECT_FALSE(PixelsToDib(pixels, 4, 1, 3, 24, true, nullptr, 0, bits));  // stride shorter than a row
}

TEST(ValidateDib, MalformedHeadersAreRefused) {
  // bitsBytes is only a claimed length, since ValidateDib is given no pointer to the bits. That
  // lets a case claim SIZE_MAX bytes without allocating them.
  struct Case {
    const char* what;
    Bytes info;
    std::size_t bitsBytes;
  };
  // biClrUsed says four colours but only three follow, so the info block ends four bytes early.
  Bytes cutTable = With(Header(2, 2, 8, BI_RGB, 4), {0, 0, 0});
  Bytes badCoreSize = Header(1, 1, 8);
  badCoreSize[0] = 20;
  // The 3 x 3 case at 24 bits needs rows of 9 bytes padded to 12, 36 in all, so 35 is one short.
  // INT_MIN has no positive counterpart in an int, so it has to be caught before the height is
  // negated. The overlapping masks share bit 0x0800, and 0xF8000 reaches bit 19 of a 16-bit pixel.
  // The 40000-pixel sides at 24 bits claim enough bytes for their rows, so it is the side limit
  // that refuses them.
  const Case cases[] = {
      {"zero width", With(Header(0, 2, 1), {0, 0xFFFFFF}), 16},
      {"negative width", With(Header(-4, 2, 1), {0, 0xFFFFFF}), 16},
      {"zero height", With(Header(4, 0, 1), {0, 0xFFFFFF}), 16},
      {"lowest height", Header(4, INT_MIN, 24), 1 << 20},
      {"bit count 7", Header(4, 4, 7), 1 << 10},
      {"bit count 0", Header(4, 4, 0), 1 << 10},
      {"two planes", Header(4, 4, 24, BI_RGB, 0, 2), 1 << 10},
      {"more colours than the depth holds", With(Header(1, 1, 1, BI_RGB, 3), {0, 0, 0}), 4},
      {"colour table cut short", cutTable, 8},
      {"bits one byte short", Header(3, 3, 24), 35},
      {"wider than the limit", Header(40000, 1, 24), 1 << 20},
      {"taller than the limit", Header(1, -40000, 24), 1 << 20},
      {"too many pixels", Header(32767, 32767, 8), SIZE_MAX},
      // One limit for every reader: a side the picture readers refuse is
      // refused here too, whatever its data.
      {"a side past the picture readers' limit", Header(16385, 1, 8), 1 << 20},
      {"more pixels than the picture readers take", Header(16384, 4097, 8), SIZE_MAX},
      {"bitfields without masks", Header(2, 2, 16, BI_BITFIELDS), 8},
      {"bitfields at 24 bits", WithMasks(Header(2, 2, 24, BI_BITFIELDS), 0xFF0000, 0xFF00, 0xFF), 16},
      {"zero mask", WithMasks(Header(2, 2, 16, BI_BITFIELDS), 0xF800, 0, 0x1F), 8},
      {"overlapping masks", WithMasks(Header(2, 2, 16, BI_BITFIELDS), 0xF800, 0x0FE0, 0x1F), 8},
      {"split mask", WithMasks(Header(2, 2, 16, BI_BITFIELDS), 0xF800, 0x07E0, 0x0101), 8},
      {"mask wider than the pixel", WithMasks(Header(2, 2, 16, BI_BITFIELDS), 0xF8000, 0x07E0, 0x1F), 8},
      {"RLE8 at 4 bits", With(Header(2, 2, 4, BI_RLE8, 1), {0}), 64},
      {"RLE8 top-down", With(Header(2, -2, 8, BI_RLE8, 1), {0}), 64},
      {"JPEG compression", Header(2, 2, 24, 4), 64},
      {"unknown header size", badCoreSize, 64},
  };
  for (const Case& c : cases) {
    DibLayout layout;
    EXPECT_FALSE(ValidateDib(c.info.data(), c.info.size(), c.bitsBytes, &layout)) << c.what;
  }
  const Bytes header = Header(2, 2, 24);
  DibLayout layout;
  EXPECT_FALSE(ValidateDib(header.data(), 39, 64, &layout)) << "header cut short";
  // The colour use must be DIB_RGB_COLORS or DIB_PAL_COLORS, which are 0 and 1.
  EXPECT_FALSE(ValidateDib(header.data(), header.size(), 64, &layout, 2)) << "unknown colour use";
  // The same header passes when nothing is wrong with it. Two 24-bit pixels are 6 bytes, padded to
  // 8, and two rows make 16, exactly the length given.
  ASSERT_TRUE(ValidateDib(header.data(), header.size(), 16, &layout));
  EXPECT_EQ(layout.stride, 8u);
  EXPECT_EQ(layout.imageBytes, 16u);
}

TEST(ValidateDib, DibToPixelsRefusesLayoutsThatDisagreeWithTheirBits) {
  const Bytes info = Header(4, 4, 24);
  DibLayout layout;
  ASSERT_TRUE(ValidateDib(info.data(), info.size(), 48, &layout));
  Bytes bits(48);
  std::vector<std::uint32_t> out(16);
  // DibToPixels has to check its arguments again instead of relying on an earlier ValidateDib,
  // because the layout is a plain struct that can be changed or paired with another buffer. Here
  // the bits are one byte short of 4 rows of 12.
  EXPECT_FALSE(DibToPixels(layout, bits.data(), 47, out.data(), 4));
  // An output stride below the width would make each row overwrite the end of the one before.
  EXPECT_FALSE(DibToPixels(layout, bits.data(), 48, out.data(), 3));
  DibLayout lying = layout;
  // Four bytes cannot hold a row of four 24-bit pixels, which needs 12.
  lying.stride = 4;
  EXPECT_FALSE(DibToPixels(lying, bits.data(), 48, out.data(), 4));
  lying = layout;
  // The output holds only 16 pixels, so the refusal has to come before anything is written.
  lying.width = 100000;
  EXPECT_FALSE(DibToPixels(lying, bits.data(), 48, out.data(), 100000));
}

// RLE output with guard columns on the right that must stay untouched.
std::vector<std::uint32_t> DecodeRle(DWORD compression, int width, int height, const Bytes& stream,
                                     DWORD sizeImage = 0) {
  // The depth follows from the compression: 8 bits for BI_RLE8 and 4 for anything else. The three
  // colours give index 0 black, 1 blue and 2 green.
  Bytes info = Header(width, height, compression == BI_RLE8 ? 8 : 4, compression, 3, 1, sizeImage);
  AddColors(info, {0x000000, 0x0000FF, 0x00FF00});
  DibLayout layout;
  EXPECT_TRUE(ValidateDib(info.data(), info.size(), stream.size(), &layout));
  // Two extra columns a row. The decoder is told this stride but takes the width from the layout,
  // so a run that is not clipped at the row end lands in the guard and is caught below.
  const int stride = width + 2;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(stride) * height, 0xDEADBEEF);
  EXPECT_TRUE(DibToPixels(layout, stream.data(), stream.size(), out.data(), stride));
  std::vector<std::uint32_t> image;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < stride; ++x) {
      if (x < width) {
        image.push_back(out[y * stride + x]);
      } else {
        EXPECT_EQ(out[y * stride + x], 0xDEADBEEF) << "guard overwritten at " << x << "," << y;
      }
    }
  }
  // Only the image columns are returned, so expected values are written without the guard.
  return image;
}

// The colours of indexes 1, 2 and 0 in the table that DecodeRle adds, so the expected pixels can
// be read against the index bytes of a stream.
constexpr std::uint32_t B = 0xFF0000FF, G = 0xFF00FF00, K = kBlack;

TEST(RleDecode, RunsAbsoluteRunsDeltasAndEnds) {
  struct Case {
    const char* what;
    DWORD compression;
    Bytes stream;
    std::vector<std::uint32_t> pixels;  // 4 x 2, top row first
  };
  // In the first stream 03 01 paints three blue pixels on the bottom row and 00 00 moves up a
  // line. 00 03 then copies the indexes 2, 1, 2, followed by a zero that keeps the run at an even
  // length, and 00 01 ends the picture. The delta 00 02 02 01 moves two right and one up. In RLE4,
  // 04 12 alternates the nibbles 1 and 2. Pixels that no code reaches are index 0, black.
  const Case cases[] = {
      {"RLE8 runs, end of line, absolute, end of bitmap",
       BI_RLE8,
       {0x03, 0x01, 0x00, 0x00, 0x00, 0x03, 0x02, 0x01, 0x02, 0x00, 0x00, 0x01},
       {G, B, G, K, B, B, B, K}},
      {"RLE8 delta", BI_RLE8, {0x00, 0x02, 0x02, 0x01, 0x01, 0x02, 0x00, 0x01}, {K, K, G, K, K, K, K, K}},
      {"RLE4 alternating nibbles", BI_RLE4, {0x04, 0x12, 0x00, 0x00, 0x00, 0x03, 0x21, 0x00, 0x00, 0x01},
       {G, B, K, K, B, G, B, G}},
      // Malformed streams stop where they go wrong; what was decoded stays.
      {"RLE8 run past the row end is clipped", BI_RLE8, {0xFF, 0x01, 0x00, 0x01}, {K, K, K, K, B, B, B, B}},
      {"RLE8 absolute run cut short", BI_RLE8, {0x01, 0x02, 0x00, 0x05, 0x01, 0x01}, {K, K, K, K, G, K, K, K}},
      {"RLE8 delta past the image", BI_RLE8, {0x00, 0x02, 0x00, 0x09, 0x01, 0x01}, {K, K, K, K, K, K, K, K}},
      {"RLE8 delta cut short", BI_RLE8, {0x01, 0x01, 0x00, 0x02, 0x01}, {K, K, K, K, B, K, K, K}},
      {"RLE8 without an end", BI_RLE8, {0x02, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x01},
       {K, K, K, K, G, G, K, K}},
      {"odd length", BI_RLE8, {0x01, 0x01, 0x05}, {K, K, K, K, B, K, K, K}},
  };
  for (const Case& c : cases) {
    // DecodeRle expects both calls to succeed, so a damaged stream is not an error: it only ends
    // the decoding early.
    EXPECT_EQ(DecodeRle(c.compression, 4, 2, c.stream), c.pixels) << c.what;
  }
}

TEST(RleDecode, SizeImageBoundsTheStream) {
  // Only the first two bytes belong to the image.
  const Bytes stream = {0x02, 0x01, 0x02, 0x02};
  // biSizeImage is 2, so the second run, which would paint two green pixels, is not read although
  // the buffer holds it.
  EXPECT_EQ(DecodeRle(BI_RLE8, 4, 1, stream, 2), (std::vector<std::uint32_t>{B, B, K, K}));
  const Bytes info = With(Header(4, 1, 8, BI_RLE8, 1, 1, 100), {0});
  DibLayout layout;
  EXPECT_FALSE(ValidateDib(info.data(), info.size(), 99, &layout)) << "stream shorter than biSizeImage";
}

// A run-length picture may claim no more than its stream can fill: a few
// bytes that claim a huge picture are refused before anything is made.
TEST(RleDecode, ClaimIsBoundByTheStream) {
  struct Case {
    const char* what;
    LONG width, height;
    Bytes stream;
    DWORD sizeImage;
    bool valid;
  };
  // Each row is 4 * 255 + 4 = 1024 pixels in 12 bytes. With the end code the stream is 64 * 12 + 2
  // = 770 bytes for 65536 pixels, so the bound must allow for the longest runs.
  Bytes fullRows;  // 1024 x 64, each row four runs of 255 and one of 4
  for (int row = 0; row < 64; ++row) {
    for (int run = 0; run < 4; ++run) fullRows.insert(fullRows.end(), {0xFF, 0x01});
    fullRows.insert(fullRows.end(), {0x04, 0x02, 0x00, 0x00});
  }
  fullRows.insert(fullRows.end(), {0x00, 0x01});
  // 4096 zero bytes are only 2048 line ends, fewer than the 4096 rows claimed. A large biSizeImage
  // must not raise the bound, because the bytes are not there. The bound is not exact for small
  // pictures: 32 x 32 from a lone end code is still accepted.
  const Case cases[] = {
      {"46-byte picture claiming 8192 x 8192", 8192, 8192, {0x00, 0x01}, 0, false},
      {"the same with biSizeImage set", 8192, 8192, {0x00, 0x01}, 2, false},
      {"4 KB of line ends claiming 16384 x 4096", 16384, 4096, Bytes(4096, 0), 0, false},
      {"a large biSizeImage over a short stream", 8192, 8192, {0x00, 0x01}, 1u << 20, false},
      {"every pixel painted by runs", 1024, 64, fullRows, 0, true},
      {"a small picture left to its end code", 32, 32, {0x00, 0x01}, 0, true},
  };
  for (const Case& c : cases) {
    Bytes info = With(Header(c.width, c.height, 8, BI_RLE8, 3, 1, c.sizeImage), {0, 0xFF, 0xFF00});
    DibLayout layout;
    EXPECT_EQ(ValidateDib(info.data(), info.size(), c.stream.size(), &layout), c.valid) << c.what;
    // The same header and stream in one block have to get the same answer from the packed reader.
    Bytes packed = info;
    packed.insert(packed.end(), c.stream.begin(), c.stream.end());
    EXPECT_EQ(ParsePackedDib(packed.data(), packed.size()).has_value(), c.valid) << c.what;
  }
}

TEST(RleDecode, ToIndexesKeepsThePixelValues) {
  // 4 x 2 bottom-up: the bottom row is three of value 1, the top one an
  // absolute run 2, 1, 2; rows come out top-down and padded to 4 bytes.
  const Bytes stream = {0x03, 0x01, 0x00, 0x00, 0x00, 0x03, 0x02, 0x01, 0x02, 0x00, 0x00, 0x01};
  const Bytes info = With(Header(4, 2, 8, BI_RLE8, 3), {0x000000, 0x0000FF, 0x00FF00});
  DibLayout layout;
  ASSERT_TRUE(ValidateDib(info.data(), info.size(), stream.size(), &layout));
  std::vector<BYTE> rows;
  // Gives one byte per pixel without going through the colour table, which keeps the indexes that
  // DibToPixels would lose.
  ASSERT_TRUE(RleToIndexes(layout, stream.data(), stream.size(), rows));
  EXPECT_EQ(rows, (Bytes{2, 1, 2, 0, 1, 1, 1, 0}));
  // A run of three alternating 1 and 2. RLE4 also comes out as one byte per index, so the row is
  // 1, 2, 1 and one byte of padding. The row buffer is reused and has to be replaced, not appended
  // to.
  const Bytes four = {0x03, 0x12, 0x00, 0x01};
  const Bytes info4 = With(Header(3, 1, 4, BI_RLE4, 3), {0x000000, 0x0000FF, 0x00FF00});
  ASSERT_TRUE(ValidateDib(info4.data(), info4.size(), four.size(), &layout));
  ASSERT_TRUE(RleToIndexes(layout, four.data(), four.size(), rows));
  EXPECT_EQ(rows, (Bytes{1, 2, 1, 0}));
}

// 40 bytes of header, two colours of 4 bytes and two rows of 4 bytes make 56, with the bits at
// offset 48. The tests below use these numbers directly.
Bytes SamplePackedDib() {
  Bytes packed = With(Header(2, 2, 4, BI_RGB, 2, 1, 8), {0x000000, 0xFFFFFF});
  for (BYTE b : {0x10, 0, 0, 0, 0x01, 0, 0, 0}) packed.push_back(b);
  return packed;
}

TEST(PackedDib, SizeAndView) {
  Bytes packed = SamplePackedDib();
  EXPECT_EQ(PackedDibSize(packed.data(), packed.size()), 56u);
  packed.push_back(0xEE);  // trailing bytes are not part of it
  EXPECT_EQ(PackedDibSize(packed.data(), packed.size()), 56u);
  // The view points into the packed buffer and copies no bits, so it has to be taken after the
  // last push_back, which may move the storage.
  const std::optional<PackedDibView> view = ParsePackedDib(packed.data(), packed.size());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->bits, packed.data() + 48);
  EXPECT_EQ(view->bitsBytes, 8u);
  // One byte short of the whole gives 0, the value for a block that is not a complete DIB.
  EXPECT_EQ(PackedDibSize(packed.data(), 55), 0u);
  // The layout alone has to be enough to rebuild the header and colour table byte for byte.
  EXPECT_EQ(DibInfoBytes(view->layout), Bytes(packed.begin(), packed.begin() + 48));
}

TEST(BmpFile, WriteThenReadGivesThePackedDibBack) {
  const Bytes packed = SamplePackedDib();
  const Bytes file = WriteBmpFile(packed.data(), packed.size());
  ASSERT_EQ(file.size(), 70u);
  const Bytes fileHeader(file.begin(), file.begin() + 14);
  // The file size is 14 + 56 = 70, and the bits start at 14 + 48 = 62.
  EXPECT_EQ(fileHeader, (Bytes{'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0}));
  const std::optional<Bytes> back = ReadBmpFile(file.data(), file.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, packed);
  // A packed DIB with a byte missing gives an empty result instead of a file with short bits.
  EXPECT_TRUE(WriteBmpFile(packed.data(), packed.size() - 1).empty());
}

TEST(BmpFile, BitsAfterAGapAreMovedUp) {
  const Bytes packed = SamplePackedDib();
  // The offset 66 is 14 + 48 + 4. The file size field is left at zero and the file still has to be
  // read, so that field cannot be relied on.
  Bytes file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 66, 0, 0, 0};  // four spare bytes before the bits
  file.insert(file.end(), packed.begin(), packed.begin() + 48);
  file.insert(file.end(), {0xAA, 0xAA, 0xAA, 0xAA});
  file.insert(file.end(), packed.begin() + 48, packed.end());
  const std::optional<Bytes> back = ReadBmpFile(file.data(), file.size());
  ASSERT_TRUE(back);
  // A packed DIB has no offset field, so its bits must directly follow the colour table; the four
  // 0xAA bytes have to be gone.
  EXPECT_EQ(*back, packed);
}

TEST(BmpFile, BadFilesAreRefused) {
  const Bytes packed = SamplePackedDib();
  const Bytes good = WriteBmpFile(packed.data(), packed.size());
  struct Case {
    const char* what;
    // Offset 10 is the low byte of bfOffBits. The good file holds 62 there: 60 would start the
    // bits inside the colour table, and 200 lies past the 70 bytes of the file.
    std::size_t at;  // byte to change, or SIZE_MAX for none
    BYTE value;
    std::size_t size;
  };
  const Case cases[] = {
      {"magic", 0, 'X', good.size()},
      {"bits offset inside the colour table", 10, 60, good.size()},
      {"bits offset past the end", 10, 200, good.size()},
      {"bits cut short", SIZE_MAX, 0, good.size() - 1},
      {"header cut short", SIZE_MAX, 0, 30},
      {"no file header", SIZE_MAX, 0, 13},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    if (c.at != SIZE_MAX) file[c.at] = c.value;
    // The length comes from the case and not from the vector, so a file is cut short without
    // copying it.
    EXPECT_FALSE(ReadBmpFile(file.data(), c.size)) << c.what;
  }
}

TEST(BmpFile, FileHeaderIsFourteenBytesFieldByField) {
  BYTE bytes[kBitmapFileHeaderSize];
  // Each field has distinct bytes, so a swapped or shifted field shows. Copying a naturally
  // aligned struct would put two bytes of padding after bfType, which the file format does not
  // have.
  WriteBitmapFileHeader(BITMAPFILEHEADER{kBitmapFileType, 0x01020304, 5, 6, 0x0A0B0C0D}, bytes);
  EXPECT_EQ(Bytes(bytes, bytes + 14), (Bytes{'B', 'M', 4, 3, 2, 1, 5, 0, 6, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
  BITMAPFILEHEADER back;
  ASSERT_TRUE(ReadBitmapFileHeader(bytes, sizeof bytes, &back));
  EXPECT_EQ(back.bfSize, 0x01020304u);
  EXPECT_EQ(back.bfOffBits, 0x0A0B0C0Du);
  EXPECT_EQ(back.bfReserved2, 6);
  EXPECT_FALSE(ReadBitmapFileHeader(bytes, 13, &back));
}

}  // namespace
