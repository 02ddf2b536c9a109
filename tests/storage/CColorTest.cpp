// CColor: distance, brightness and contrast, and both stream forms byte for
// byte, including the compact one and the predefined colours.
#include "storage/CColor.h"

#include <gtest/gtest.h>

#include <vector>

#include "storage/CMemoryStream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The compress mode must be set before writing because it selects the compact form. The bytes are
// copied up to the end of the data, not the whole block, and before the stream and its block go
// away.
Bytes Written(const CColor& color, bool plainForm, std::uint16_t compressMode) {
  CMemoryStream s;
  s.SetCompressMode(compressMode);
  CColor::WriteColor(s, color, plainForm);
  const auto* block = static_cast<const std::uint8_t*>(s.GetBlock());
  return Bytes(block, block + s.GetEndOfData());
}

// The start colour has four different nonzero bytes, so a channel the reader fails to set shows up
// in the result. A test expecting 0 in the top byte thus also checks that it is cleared.
CColor ReadBack(Bytes bytes, bool plainForm, std::uint16_t compressMode, CColor start = CColor(0x11223344)) {
  CMemoryStream s(bytes.data(), static_cast<std::uint32_t>(bytes.size()), STG_READ);
  s.SetCompressMode(compressMode);
  CColor::ReadColor(s, start, plainForm);
  return start;
}

}  // namespace

TEST(CColor, ColorErrorRoundsTheMeanDifference) {
  // The mean of 10, 20 and 30 is 20. In the next check 1/3 rounds down to 0.
  EXPECT_EQ(CColor(0, 0, 0).GetColorError(CColor(10, 20, 30)), 20);
  EXPECT_EQ(CColor(0, 0, 0).GetColorError(CColor(1, 0, 0)), 0);
  EXPECT_EQ(CColor(0, 0, 0).GetColorError(CColor(1, 1, 0)), 1) << "0.667 rounds up";
  EXPECT_EQ(CColor(255, 255, 255).GetColorError(CColor(0, 0, 0)), 255);
}

TEST(CColor, LuminanceClampsEachChannelAndKeepsTheTopByte) {
  CColor up(0xAB000000u | CColor(200, 50, 0).GetColor());
  // 200 + 100 is held at 255, while 50 and 0 become 150 (0x96) and 100 (0x64). The top byte 0xAB
  // takes no part.
  up.IncreaseLuminance(100);
  EXPECT_EQ(up.GetColor(), 0xABFF9664u);
  CColor down(200, 50, 0);
  down.DecreaseLuminance(100);
  EXPECT_EQ(down, CColor(100, 0, 0));

  CColor inverted(0x7F102030u);
  inverted.Invert();
  EXPECT_EQ(inverted.GetColor(), 0x7FEFDFCFu);
}

TEST(CColor, ContrastSpreadsFromAndPullsToTheMiddle) {
  struct Case {
    std::uint8_t in;
    std::uint8_t increased255;
    std::uint8_t decreased255;
  };
  // The value 128 is the fixed point. At full strength an increase drives 127 to 0 and 129 to 255,
  // and a decrease pulls everything to between 127 and 129.
  const Case cases[] = {{0, 0, 127}, {127, 0, 128}, {128, 128, 128}, {129, 255, 128}, {255, 255, 129}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.in));
    CColor more(0x55000000u | CColor(c.in, c.in, c.in).GetColor());
    more.IncreaseContrast(255);
    EXPECT_EQ(more.GetColor(), 0x55000000u | CColor(c.increased255, c.increased255, c.increased255).GetColor());
    CColor less(c.in, c.in, c.in);
    less.DecreaseContrast(255);
    EXPECT_EQ(less, CColor(c.decreased255, c.decreased255, c.decreased255));
  }

  CColor same(0x12345678u);
  same.IncreaseContrast(0);
  same.DecreaseContrast(0);
  EXPECT_EQ(same.GetColor(), 0x12345678u);

  CColor mid(100, 150, 200);
  // That makes m about 1.242 and b about -30.95, so 100, 150 and 200 give 93.2, 155.3 and 217.4,
  // rounded to the nearest whole number.
  mid.IncreaseContrast(50);  // m = 128 / 103.075, b = 128 - 128m
  EXPECT_EQ(mid, CColor(93, 155, 217));
}

TEST(CColor, StreamFormsGoldenBytes) {
  const CColor color(255, 0, 16);
  // The plain form is the 32-bit value 0x00FF0010, low byte first.
  EXPECT_EQ(Written(color, true, 0), (Bytes{0x10, 0x00, 0xFF, 0x00}));
  // The flag word is 0x8202. Below the leading 8, its hex digits give the byte count of each
  // channel with red lowest: red 2, green 0, blue 2. Each channel byte is written twice to fill
  // its 16 bits.
  EXPECT_EQ(Written(color, false, 0xFFFF), (Bytes{0x02, 0x82, 0xFF, 0xFF, 0x10, 0x10}));
  // Without compression the flag word is just 0x8000, and all three channels follow as 16-bit
  // words, zero or not.
  EXPECT_EQ(Written(color, false, 0), (Bytes{0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0x10, 0x10}));
  EXPECT_EQ(Written(CColor(0, 0, 0), false, 0xFFFF), (Bytes{0x00, 0x80})) << "zero channels take no bytes";
  EXPECT_EQ(Written(CColor(1, 2, 3), false, 0xFFFF), (Bytes{0x22, 0x82, 1, 1, 2, 2, 3, 3}));
}

TEST(CColor, StreamFormsRoundTrip) {
  for (std::uint32_t value : {0x000000u, 0xFF0010u, 0x010203u, 0xFFFFFFu, 0x00FF00u}) {
    for (std::uint16_t mode : {std::uint16_t{0}, std::uint16_t{0xFFFF}}) {
      SCOPED_TRACE(value);
      EXPECT_EQ(ReadBack(Written(CColor(value), false, mode), false, mode).GetColor(), value);
    }
    // Only the plain form is tested with a top byte, since it stores all 32 bits.
    EXPECT_EQ(ReadBack(Written(CColor(0xA5000000u | value), true, 0), true, 0).GetColor(), 0xA5000000u | value);
  }
}

TEST(CColor, CompatibleFormReading) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint16_t mode;
    std::uint32_t expected;
  };
  // A first word without the top bit is an index, and one past 30 gives black. In the uncompressed
  // row the words are 0x12FF, 0x5634 and 0x0001, whose high bytes give 0x125600. Compact channels
  // store the high byte first, so 12 34 gives 0x12. The short row ends inside green, which keeps
  // 0x50, and blue becomes 0.
  const Case cases[] = {
      {"index 4", {0x04, 0x00}, 0, 0x800000},
      {"index 25", {0x19, 0x00}, 0, 0xC0C0C0},
      {"index 30", {0x1E, 0x00}, 0xFFFF, 0x000000},
      {"index 31 is black", {0x1F, 0x00}, 0, 0},
      {"index 0x7FFF is black", {0xFF, 0x7F}, 0, 0},
      {"words keep only their high bytes", {0x00, 0x80, 0xFF, 0x12, 0x34, 0x56, 0x01, 0x00}, 0, 0x125600},
      {"one-byte channels are high bytes", {0x11, 0x81, 0xAA, 0xBB, 0xCC}, 0xFFFF, 0xAABBCC},
      {"two-byte channels start high", {0x02, 0x80, 0x12, 0x34}, 0xFFFF, 0x120000},
      {"both width bits count as two bytes", {0x03, 0x80, 0x12, 0x34}, 0xFFFF, 0x120000},
      {"short compact read keeps what arrived", {0x22, 0x82, 0x40, 0x41, 0x50}, 0xFFFF, 0x405000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadBack(c.bytes, false, c.mode).GetColor(), c.expected);
  }
}

TEST(CColor, BigEndianStreamSwapsTheFlagWord) {
  CMemoryStream s;
  s.SetByteOrder(STREAM_BIG_ENDIAN);
  s.SetCompressMode(0xFFFF);
  CColor::WriteColorCompat(s, CColor(255, 0, 16));
  const auto* block = static_cast<const std::uint8_t*>(s.GetBlock());
  // The flag word 0x8202 now has its high byte first. The channel bytes look the same in either
  // order because both bytes of a channel are equal.
  EXPECT_EQ(Bytes(block, block + s.GetEndOfData()), (Bytes{0x82, 0x02, 0xFF, 0xFF, 0x10, 0x10}));
}
