// Tests for palette data: nearest colours, LOGPALETTE blocks, the fixed palettes.
#include "platform/gdi/Palette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>
#include <vector>

namespace {

TEST(NearestPaletteIndex, LeastSquaredDistanceFirstOnTies) {
  const PALETTEENTRY entries[] = {
      {0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}, {100, 100, 100, 0}, {110, 90, 100, 0},
  };
  struct Case {
    COLORREF color;
    UINT index;
  };
  // The tie works out as follows: (105, 95, 100) is 25 + 25 = 50 from both entry 4 and entry 5,
  // and the lower index wins. For (108, 92, 100) the distances are 128 and 8, so entry 5 is
  // chosen.
  const Case cases[] = {
      {RGB(0, 0, 0), 0},
      {RGB(255, 0, 0), 1},  // exact match, and the later duplicate loses
      {RGB(250, 10, 5), 1},
      {RGB(0, 0, 200), 2},
      {RGB(105, 95, 100), 4},  // equally far from 4 and 5
      {RGB(108, 92, 100), 5},
      {0x01000000u | RGB(0, 0, 255), 2},  // the flag byte plays no part
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetNearestPaletteIndex(entries, std::size(entries), c.color), c.index) << std::hex << c.color;
  }
  // With no entries there is nothing to be nearest, and both the free function and an empty
  // palette say so with kNoPaletteIndex instead of index 0.
  EXPECT_EQ(GetNearestPaletteIndex(entries, 0, RGB(1, 2, 3)), kNoPaletteIndex);
  EXPECT_EQ(CPaletteData().GetNearestPaletteIndex(RGB(1, 2, 3)), kNoPaletteIndex);
}

TEST(PaletteData, LogPaletteRoundTrip) {
  const CPaletteData palette({{1, 2, 3, PC_RESERVED}, {4, 5, 6, PC_NOCOLLAPSE}, {7, 8, 9, 0}});
  const std::vector<BYTE> block = palette.ToLogPalette();
  // The version 0x0300 and the count are 16-bit values, low byte first, followed by four bytes per
  // entry: red, green, blue and flags. Three entries make 4 + 3 * 4 = 16 bytes.
  const std::vector<BYTE> expected = {0x00, 0x03, 3, 0, 1, 2, 3, 1, 4, 5, 6, 4, 7, 8, 9, 0};
  EXPECT_EQ(block, expected);
  const std::optional<CPaletteData> back =
      CPaletteData::FromLogPalette(reinterpret_cast<const LOGPALETTE*>(block.data()), block.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToLogPalette(), block);
}

TEST(PaletteData, BadLogPalettesAreRefused) {
  struct Case {
    const char* what;
    std::vector<BYTE> block;
  };
  // The count must be checked against the block size before entries are read: two entries need 12
  // bytes but the block has 11, and 65535 entries would need 262144.
  const Case cases[] = {
      {"version", {0x00, 0x02, 1, 0, 1, 2, 3, 0}},
      {"no entries", {0x00, 0x03, 0, 0}},
      {"entries past the block", {0x00, 0x03, 2, 0, 1, 2, 3, 0, 4, 5, 6}},
      {"huge count", {0x00, 0x03, 0xFF, 0xFF, 1, 2, 3, 0}},
      {"shorter than the header", {0x00, 0x03, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(CPaletteData::FromLogPalette(reinterpret_cast<const LOGPALETTE*>(c.block.data()), c.block.size()))
        << c.what;
  }
  EXPECT_FALSE(CPaletteData::FromLogPalette(nullptr, 100));
}

TEST(PaletteData, EntryRangesAreLimitedToThePalette) {
  CPaletteData palette({{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}});
  PALETTEENTRY out[4] = {};
  // Only two entries remain from index 1, so two are copied and out[2] keeps its zero.
  EXPECT_EQ(palette.GetEntries(1, 4, out), 2u);
  EXPECT_EQ(out[0].peRed, 2);
  EXPECT_EQ(out[1].peRed, 3);
  EXPECT_EQ(out[2].peRed, 0);
  EXPECT_EQ(palette.GetEntries(3, 1, out), 0u);

  const PALETTEENTRY in[] = {{9, 9, 9, 0}, {8, 8, 8, 0}};
  // Writing never grows the palette: the first entry lands in slot 2 and the second is dropped.
  EXPECT_EQ(palette.SetEntries(2, 2, in), 1u);
  EXPECT_EQ(palette.Entries()[2].peRed, 9);
  EXPECT_EQ(palette.SetEntries(7, 2, in), 0u);

  // Growing keeps the old entries and zeroes the new ones. Sizes 0 and 0x10000 are refused and
  // leave the palette as it was; the LOGPALETTE count has only 16 bits.
  EXPECT_TRUE(palette.Resize(5));
  EXPECT_EQ(palette.GetEntryCount(), 5u);
  EXPECT_EQ(palette.Entries()[4].peGreen, 0);
  EXPECT_EQ(palette.Entries()[2].peRed, 9);
  EXPECT_FALSE(palette.Resize(0));
  EXPECT_FALSE(palette.Resize(0x10000));
  EXPECT_EQ(palette.GetEntryCount(), 5u);
}

TEST(FixedPalettes, HalftoneHoldsStaticsCubeAndGreys) {
  const CPaletteData halftone = HalftonePalette();
  const std::vector<PALETTEENTRY>& e = halftone.Entries();
  ASSERT_EQ(e.size(), 256u);
  const auto& statics = SystemPaletteColors();
  auto same = [](const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return std::tie(a.peRed, a.peGreen, a.peBlue, a.peFlags) == std::tie(b.peRed, b.peGreen, b.peBlue, b.peFlags);
  };
  // The twenty static colours are split, ten at each end, leaving 10 to 225 for the 6 x 6 x 6 cube
  // and 226 to 245 for the greys.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(same(e[i], statics[i])) << i;
    EXPECT_TRUE(same(e[246 + i], statics[10 + i])) << 246 + i;
  }
  EXPECT_TRUE(same(e[0], PALETTEENTRY{0, 0, 0, 0}));
  EXPECT_TRUE(same(e[255], PALETTEENTRY{255, 255, 255, 0}));
  // Red varies slowest and blue fastest, in steps of 51: index 10 + 180 + 12 + 1 = 203 holds red 5
  // * 51, green 2 * 51 and blue 1 * 51.
  EXPECT_TRUE(same(e[10 + 36 * 5 + 6 * 2 + 1], PALETTEENTRY{255, 102, 51, 0}));
  // Every cube colour is found at its own index (statics come first, so
  // black and white resolve there instead).
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        const UINT index = halftone.GetNearestPaletteIndex(RGB(r * 51, g * 51, b * 51));
        EXPECT_TRUE(same(e[index], PALETTEENTRY{BYTE(r * 51), BYTE(g * 51), BYTE(b * 51), 0}));
      }
    }
  }
  std::set<int> greys;
  for (int i = 226; i < 246; ++i) {
    EXPECT_TRUE(e[i].peRed == e[i].peGreen && e[i].peGreen == e[i].peBlue) << i;
    greys.insert(e[i].peRed);
    if (i > 226) {
      EXPECT_GT(e[i].peRed, e[i - 1].peRed);
    }
  }
  // These six levels are the greys already in the cube, so the ramp must not spend entries on
  // repeating them.
  for (int level : {0, 51, 102, 153, 204, 255}) EXPECT_EQ(greys.count(level), 0u);
}

}  // namespace
