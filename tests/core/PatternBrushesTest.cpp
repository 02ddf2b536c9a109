// The built-in fill patterns as brushes on the raster backend, as sections,
// and the matching of foreign patterns to them.
#include <gtest/gtest.h>

#include "core/PatternBrushes.h"
#include "platform/gdi/Gdi.h"

namespace {

// The two colours differ from each other, from the white surface and from the green given to the
// brush, so a pixel from the wrong source fails the test.
constexpr COLORREF kText = RGB(200, 0, 0);
constexpr COLORREF kBack = RGB(0, 0, 220);

TEST(PatternBrush, EveryPatternPaintsItsBitsInTheDeviceTextAndBackgroundColours) {
  for (int code = FirstPatternCode; code <= LastPatternCode; ++code) {
    CBrush brush;
    // The green passed here must not appear in the output; the pattern takes its colours from the
    // device context.
    ASSERT_TRUE(CreatePatternBrush(brush, code, RGB(0, 255, 0))) << code;
    CDC dc;
    dc.Attach(CreateRasterDC(8, 8, RGB(255, 255, 255)));
    dc.SetTextColor(kText);
    dc.SetBkColor(kBack);
    const RECT all{0, 0, 8, 8};
    dc.FillRect(&all, &brush);
    const WORD* rows = GetFillPatternRows(code);
    ASSERT_NE(rows, nullptr);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The top bit is the leftmost pixel, and a set bit means background. A row of 0xaa starts
        // with background at x = 0, then text colour at x = 1.
        const bool background = (rows[y] & (0x80 >> x)) != 0;
        ASSERT_EQ(dc.GetPixel(x, y), background ? kBack : kText) << "code " << code << " at " << x << "," << y;
      }
    }
  }
}

TEST(PatternBrush, NoFillSolidAndCodesOutsideTheTable) {
  CBrush none;
  ASSERT_TRUE(CreatePatternBrush(none, 0, RGB(1, 2, 3)));
  LOGBRUSH log{};
  none.GetLogBrush(&log);
  EXPECT_EQ(log.lbStyle, BS_NULL);

  CBrush solid;
  ASSERT_TRUE(CreatePatternBrush(solid, 1, RGB(1, 2, 3)));
  solid.GetLogBrush(&log);
  EXPECT_EQ(log.lbStyle, BS_SOLID);
  EXPECT_EQ(log.lbColor, RGB(1, 2, 3));

  for (int code : {-1, 39, 1000}) {
    CBrush brush;
    EXPECT_FALSE(CreatePatternBrush(brush, code, 0)) << code;
    // A failed call must leave the brush without a handle.
    EXPECT_EQ(brush.GetSafeHandle(), nullptr) << code;
  }
  // Solid is a valid brush code but has no rows, as it lies before the pattern table.
  EXPECT_EQ(GetFillPatternRows(1), nullptr);
  EXPECT_EQ(GetFillPatternRows(39), nullptr);
}

TEST(PatternDib, ScalesEachPatternPixelToASquare) {
  BITMAPINFO info{};
  DWORD* bits = nullptr;
  const int scale = 3;
  const int index = 9;  // code 11, the checkerboard 0xaa / 0x55
  HBITMAP section = CreatePatternDib(nullptr, scale, index, RGB(255, 0, 0), RGB(0, 0, 255), info, bits);
  ASSERT_NE(section, nullptr);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(info.bmiHeader.biSize, 40u);
  EXPECT_EQ(info.bmiHeader.biWidth, 24);
  // A negative height makes the section top-down, so bits starts with the top row; 8 pattern rows
  // times 3 give 24.
  EXPECT_EQ(info.bmiHeader.biHeight, -24);
  EXPECT_EQ(info.bmiHeader.biPlanes, 1);
  EXPECT_EQ(info.bmiHeader.biBitCount, 32);
  // The section function counts from the start of the table, while the rows are looked up by code.
  const WORD* rows = GetFillPatternRows(index + FirstPatternCode);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const bool background = (rows[y / scale] & (0x80 >> (x / scale))) != 0;
      // Section pixels hold blue in the low byte.
      ASSERT_EQ(bits[y * 24 + x] & 0xFFFFFFu, background ? 0x0000FFu : 0xFF0000u) << x << "," << y;
    }
  }
  // The caller owns the section, and bits points into it, so the pixels must be read before this.
  DeleteObject(section);

  for (const auto& bad :
       {std::pair{1, -1}, std::pair{1, PatternCount}, std::pair{0, 0}, std::pair{-2, 0}, std::pair{100000, 0}}) {
    EXPECT_EQ(CreatePatternDib(nullptr, bad.first, bad.second, 0, 0, info, bits), nullptr);
    // On the first pass bits still holds the address from the deleted section, so this proves that
    // a failing call clears it.
    EXPECT_EQ(bits, nullptr);
  }
}

TEST(MatchHatchPattern, FindsTheTablePatternAndTheNearestOne) {
  for (int code = FirstPatternCode; code <= LastPatternCode; ++code) {
    BYTE pattern[8];
    const WORD* rows = GetFillPatternRows(code);
    // The matcher expects set bits for the foreground, the reverse of the table, so each row is
    // inverted: 0xaa goes in as 0x55.
    for (int r = 0; r < 8; ++r) pattern[r] = static_cast<BYTE>(~rows[r]);
    EXPECT_EQ(MatchHatchPattern(pattern), code);
  }
  const BYTE all[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  const BYTE none[8] = {};
  EXPECT_EQ(MatchHatchPattern(all), 1);
  // A pattern with no bits set matches nothing, whereas a full one counts as solid, code 1.
  EXPECT_EQ(MatchHatchPattern(none), -1);

  // The checkerboard (code 11, inverted) with one pixel flipped.
  BYTE nearly[8] = {0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xab};
  EXPECT_EQ(MatchHatchPattern(nearly), 11);
}

}  // namespace
