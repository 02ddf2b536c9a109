// Block transfers: every ternary raster operation, stretching, masks and
// transparency.
#include <gtest/gtest.h>

#include "GdiTestSupport.h"

namespace {

// The expected result of a ternary code computed bit by bit.
COLORREF Reference(DWORD rop, COLORREF p, COLORREF s, COLORREF d) {
  // The result table sits in bits 16 to 23 of the code. Pattern, source and destination bits form
  // an index with weights 4, 2 and 1 that picks one of them. SRCCOPY has 0xCC there, with bits 2,
  // 3, 6 and 7 set: exactly the indexes whose source bit is 1, so the source comes through
  // unchanged.
  COLORREF out = 0;
  for (int bit = 0; bit < 24; ++bit) {
    const int index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
    if ((rop >> (16 + index)) & 1) out |= COLORREF{1} << bit;
  }
  return out;
}

}  // namespace

TEST(Blt, EveryTernaryRopOnAllSourceDestinationPatternCombinations) {
  // Source and destination both take 0x00 and 0xFF in a 2 x 2 grid, and the
  // pattern is solid black or white: all eight combinations in two passes.
  const DWORD rops[] = {SRCCOPY,  SRCPAINT,  SRCAND,    SRCINVERT, SRCERASE,  NOTSRCCOPY, NOTSRCERASE, MERGECOPY,
                        MERGEPAINT, PATCOPY, PATPAINT, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS,  0x00990066,
                        0x00E20746 /* DSPDxax */, 0x00B8074A};
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  for (DWORD rop : rops) {
    for (COLORREF pattern : {black, white}) {
      // The source changes by column and the destination by row, so the four pixels meet as the
      // four source and destination pairs. Both canvases are made afresh for each pass because the
      // transfer overwrites the destination.
      RasterCanvas source(2, 2);
      source.dc.SetPixel(0, 0, black);
      source.dc.SetPixel(1, 0, white);
      source.dc.SetPixel(0, 1, black);
      source.dc.SetPixel(1, 1, white);
      RasterCanvas dest(2, 2);
      dest.dc.SetPixel(0, 0, black);
      dest.dc.SetPixel(1, 0, black);
      dest.dc.SetPixel(0, 1, white);
      dest.dc.SetPixel(1, 1, white);
      // Taken before the transfer, since the reference needs the old destination values.
      const auto before = dest.Pixels();
      CBrush brush(pattern);
      // The transfer takes its pattern from the brush selected into the destination.
      dest.dc.SelectObject(&brush);
      ASSERT_TRUE(dest.dc.BitBlt(0, 0, 2, 2, &source.dc, 0, 0, rop));
      for (int i = 0; i < 4; ++i) {
        // i runs row by row, so i = 2 is the pixel at (0, 1).
        const COLORREF s = source.dc.GetPixel(i % 2, i / 2);
        EXPECT_EQ(dest.dc.GetPixel(i % 2, i / 2), Reference(rop, pattern, s, before[static_cast<size_t>(i)]))
            << std::hex << rop << " pattern " << pattern << " pixel " << i;
      }
    }
  }
}

TEST(Blt, SourceRopWithoutSourceFailsAndPatternRopsNeedNone) {
  RasterCanvas dest(2, 2);
  // SRCCOPY needs a source, so a null one is refused; the calls below use codes that do not depend
  // on it.
  EXPECT_FALSE(dest.dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
  EXPECT_TRUE(dest.dc.PatBlt(0, 0, 2, 2, BLACKNESS));
  EXPECT_EQ(dest.dc.GetPixel(1, 1), RGB(0, 0, 0));
  // Only the left column is inverted. The right one must stay black, which shows that the width is
  // kept to.
  EXPECT_TRUE(dest.dc.PatBlt(0, 0, 1, 2, DSTINVERT));
  EXPECT_EQ(dest.dc.GetPixel(0, 1), RGB(255, 255, 255));
  EXPECT_EQ(dest.dc.GetPixel(1, 1), RGB(0, 0, 0));
}

TEST(Blt, MonochromeSourceTakesTheDestinationsColours) {
  const BYTE rows[2] = {0x40, 0};  // pixels 0 1 0, the row padded to 16 bits
  CBitmap mono;
  ASSERT_TRUE(mono.CreateBitmap(3, 1, 1, 1, rows));
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  memory.SelectObject(&mono);
  RasterCanvas dest(3, 1);
  // Bits of 0 take the text colour and bits of 1 the background colour. The leftmost pixel is the
  // highest bit, so 0x40 sets only the middle one.
  dest.dc.SetTextColor(RGB(200, 0, 0));
  dest.dc.SetBkColor(RGB(0, 0, 200));
  ASSERT_TRUE(dest.dc.BitBlt(0, 0, 3, 1, &memory, 0, 0, SRCCOPY));
  EXPECT_EQ(dest.dc.GetPixel(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(dest.dc.GetPixel(1, 0), RGB(0, 0, 200));

  // Colour to monochrome: the source's background colour becomes white.
  RasterCanvas colour(2, 1, RGB(9, 9, 9));
  colour.dc.SetPixel(1, 0, RGB(1, 2, 3));
  colour.dc.SetBkColor(RGB(1, 2, 3));
  // The memory DC is now the destination. Pixel 1 equals the source's background colour and turns
  // white; pixel 0 differs from it and turns black.
  ASSERT_TRUE(memory.BitBlt(0, 0, 2, 1, &colour.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(memory.GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(memory.GetPixel(1, 0), RGB(255, 255, 255));
}

TEST(Blt, StretchModesWhenShrinking) {
  RasterCanvas source(2, 1);
  source.dc.SetPixel(0, 0, RGB(0, 0, 0));
  source.dc.SetPixel(1, 0, RGB(255, 255, 255));
  struct Case {
    int mode;
    COLORREF expected;
  };
  // One black and one white pixel shrink into one. BLACKONWHITE combines them with AND and gives
  // black, WHITEONBLACK with OR and gives white, COLORONCOLOR keeps the first and drops the other,
  // and HALFTONE averages 0 and 255 to 128.
  const Case cases[] = {{BLACKONWHITE, RGB(0, 0, 0)},
                        {WHITEONBLACK, RGB(255, 255, 255)},
                        {COLORONCOLOR, RGB(0, 0, 0)},
                        {HALFTONE, RGB(128, 128, 128)}};
  for (const Case& c : cases) {
    // The starting colour matches none of the expected ones, so a transfer that did nothing would
    // be noticed.
    RasterCanvas dest(1, 1, RGB(1, 1, 1));
    dest.dc.SetStretchBltMode(c.mode);
    ASSERT_TRUE(dest.dc.StretchBlt(0, 0, 1, 1, &source.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dest.dc.GetPixel(0, 0), c.expected) << c.mode;
  }

  // Enlarging and mirroring.
  RasterCanvas wide(4, 1);
  // A negative width runs leftwards from x = 3. The source's black left pixel therefore fills the
  // right half, doubled in width, and the white one the left half.
  ASSERT_TRUE(wide.dc.StretchBlt(3, 0, -4, 1, &source.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(wide.Picture(), "..##\n");
}

TEST(Blt, TransparentAndMaskedTransfers) {
  RasterCanvas source(3, 1, RGB(255, 0, 255));
  source.dc.SetPixel(1, 0, RGB(10, 20, 30));
  RasterCanvas dest(3, 1, RGB(0, 255, 0));
  // The outer source pixels equal the key colour, so the green beneath them stays; only the middle
  // one is copied.
  ASSERT_TRUE(dest.dc.TransparentBlt(0, 0, 3, 1, &source.dc, 0, 0, 3, 1, RGB(255, 0, 255)));
  EXPECT_EQ(dest.dc.GetPixel(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(dest.dc.GetPixel(1, 0), RGB(10, 20, 30));

  // MaskBlt: 1 bits take the foreground code, 0 bits the background one.
  const BYTE rows[2] = {0x80, 0};
  CBitmap mask;
  ASSERT_TRUE(mask.CreateBitmap(3, 1, 1, 1, rows));
  RasterCanvas masked(3, 1, RGB(0, 255, 0));
  // 0x80 sets only the first mask bit. Pixel 0 is copied from the source, while pixel 1 turns
  // black although the source has a colour there.
  ASSERT_TRUE(masked.dc.MaskBlt(0, 0, 3, 1, &source.dc, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, BLACKNESS)));
  EXPECT_EQ(masked.dc.GetPixel(0, 0), RGB(255, 0, 255));
  EXPECT_EQ(masked.dc.GetPixel(1, 0), RGB(0, 0, 0));
}

TEST(Blt, OverlappingCopyWithinOneSurface) {
  RasterCanvas canvas(4, 1);
  canvas.dc.SetPixel(0, 0, RGB(0, 0, 0));
  canvas.dc.SetPixel(1, 0, RGB(1, 1, 1));
  // Source and destination overlap by two pixels. Copying in place from left to right would
  // overwrite pixel 1 before it was read and spread black into pixel 2.
  ASSERT_TRUE(canvas.dc.BitBlt(1, 0, 3, 1, &canvas.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(canvas.dc.GetPixel(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(canvas.dc.GetPixel(2, 0), RGB(1, 1, 1));
}

TEST(Blt, ScrollDCMovesPixelsAndReportsTheUncoveredStrip) {
  RasterCanvas canvas(4, 3);
  canvas.dc.SetPixel(0, 0, RGB(0, 0, 0));
  CRgn update;
  // ScrollDC puts its result into an existing region, so an empty one is made first.
  update.CreateRectRgn(0, 0, 0, 0);
  CRect uncovered;
  ASSERT_TRUE(canvas.dc.ScrollDC(2, 1, nullptr, nullptr, &update, &uncovered));
  EXPECT_EQ(canvas.dc.GetPixel(2, 1), RGB(0, 0, 0));
  // Moving by (2, 1) uncovers the two left columns and the top row. That L shape has the whole
  // surface as its bounding rectangle, so only the region can tell its points apart from (2, 1),
  // where a pixel arrived.
  EXPECT_EQ(uncovered, CRect(0, 0, 4, 3));
  EXPECT_TRUE(update.PtInRegion(1, 2));
  EXPECT_TRUE(update.PtInRegion(3, 0));
  EXPECT_FALSE(update.PtInRegion(2, 1));
}

// Every pixel of the scrolled area, in every direction and under a clip
// of several pieces in one row, takes the pixel it had at (x - dx, y - dy)
// before the scroll; pixels outside the clip or with no source keep theirs.
TEST(Blt, ScrollDCTakesEachPixelFromBeforeTheScroll) {
  const int w = 12, h = 9;
  // Gives each position its own colour, since red alone fixes x and green fixes y; a pixel taken
  // from the wrong place cannot match by chance.
  auto colour = [](int x, int y) { return RGB(x * 20, y * 25, (x * 7 + y * 11) & 0xFF); };
  // The shifts cover both signs and movement along a single axis, so overlapping pixels have to be
  // copied in different orders.
  for (const POINT by : {POINT{3, 2}, POINT{-2, -3}, POINT{4, 0}, POINT{-3, 0}, POINT{0, 2}, POINT{-1, 1}}) {
    RasterCanvas canvas(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) canvas.dc.SetPixel(x, y, colour(x, y));
    }
    CRgn left, right;
    left.CreateRectRgn(0, 1, 5, 8);
    right.CreateRectRgn(7, 0, 12, 9);
    // The union is stored back in left. It leaves columns 5 and 6 out, so rows 1 to 7 have two
    // separate pieces.
    left.CombineRgn(&left, &right, RGN_OR);
    canvas.dc.SelectClipRgn(&left);
    const RECT area{1, 1, 11, 8};
    ASSERT_TRUE(canvas.dc.ScrollDC(by.x, by.y, &area, nullptr, nullptr, nullptr));
    // Lifted before reading, because GetPixel in GDI gives CLR_INVALID outside the clip region.
    canvas.dc.SelectClipRgn(nullptr);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool inClip = (x < 5 && y >= 1 && y < 8) || x >= 7;
        const bool inArea = x >= 1 && x < 11 && y >= 1 && y < 8;
        const int sx = x - by.x, sy = y - by.y;
        // The source must lie inside the scrolled area but need not be inside the clip. Moving by
        // (3, 2), pixel (8, 4) takes its colour from (5, 2), which lies in the gap between the
        // pieces.
        const bool sourced = sx >= 1 && sx < 11 && sy >= 1 && sy < 8;
        const COLORREF expected = inClip && inArea && sourced ? colour(sx, sy) : colour(x, y);
        ASSERT_EQ(canvas.dc.GetPixel(x, y), expected) << "by " << by.x << "," << by.y << " at " << x << "," << y;
      }
    }
  }
}
