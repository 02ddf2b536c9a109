// Enhanced metafile records beyond the common ones: region fills, palettes,
// PolyDraw, flood fills, the meta region, masked, transparent, blended and
// parallelogram blits, and PolyTextOut; each played onto a raster DC, each
// refused when damaged, and the recording DC's special blits round-tripped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "EmfTestSupport.h"
#include "GdiTestSupport.h"
#include "platform/gdi/EmfRecorder.h"

namespace {

constexpr COLORREF kEmfRecordsWhite = RGB(255, 255, 255);
// COLORREF keeps red in its low byte, so this is 0x0000FF, while the same red in the 32-bit DIB
// words below is 0xFF0000. Brushes and expected pixels use the first form, blit sources the
// second.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kEmfRecordsBlack = RGB(0, 0, 0);

// A top-down 32-bit DIB: header, then pixels as 0xAARRGGBB words.
std::vector<DWORD> Dib32(int w, int h, const std::vector<DWORD>& pixels) {
  // Ten DWORDs make the 40-byte header, with planes and bit count sharing the fourth. The negative
  // height puts the first pixel given at the top left. The caller has to pass w * h pixels, unless
  // it wants a damaged image.
  std::vector<DWORD> out = {40, DWORD(w), DWORD(-h), 1u | (32u << 16), BI_RGB, DWORD(w * h * 4), 0, 0, 0, 0};
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// A top-down 1-bit DIB of up to 32 pixels a row; each row word holds the
// row's first byte (leftmost pixel in its top bit) in its low byte.
std::vector<DWORD> Dib1(int w, const std::vector<DWORD>& rows) {
  const int h = static_cast<int>(rows.size());
  // The header is followed by two colours, black and white, so the info block is 48 bytes.
  // MaskBltRecord relies on that number.
  std::vector<DWORD> out = {40, DWORD(w), DWORD(-h), 1u | (1u << 16), BI_RGB,  DWORD(h * 4), 0,
                            0,  2,        0,         0x000000,        0xFFFFFF};
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

// The region data of one rectangle.
std::vector<DWORD> OneRect(LONG l, LONG t, LONG r, LONG b) {
  // A 32-byte RGNDATAHEADER and one 16-byte rectangle, 48 bytes in all, which is the region size
  // the records below pass. The bounds and the only rectangle are the same.
  return {32, RDH_RECTANGLES, 1, 16, DWORD(l), DWORD(t), DWORD(r), DWORD(b), DWORD(l), DWORD(t), DWORD(r), DWORD(b)};
}

std::vector<DWORD> Join(std::vector<DWORD> a, const std::vector<DWORD>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An XFORM as raw float bits: 0x3F800000 is 1.0f, so both scales are 1 and the shears and offsets
// are 0.
const std::vector<DWORD> kIdentity = {0x3F800000, 0, 0, 0x3F800000, 0, 0};

// Blits with a source (and for mask blits a mask): the fixed part, then
// the source header and bits, then the mask's.
std::vector<DWORD> MaskBltRecord(LONG x, LONG y, LONG w, LONG h, DWORD rop, const std::vector<DWORD>& src,
                                 const std::vector<DWORD>& mask) {
  // Offsets count from the start of the record, including its 8 bytes of type and size, which are
  // not among the fields built here. The fixed part is 11 + 6 + 13 = 30 DWORDs, so the source
  // begins at 120 + 8 = 128. Adding a field means moving this number too.
  const DWORD srcAt = 128, maskAt = srcAt + DWORD(src.size() * 4);
  // Record bounds include their last pixel, hence the - 1, while the destination is given as a
  // position and a size.
  std::vector<DWORD> r = {0, 0, DWORD(x + w - 1), DWORD(y + h - 1), DWORD(x), DWORD(y), DWORD(w), DWORD(h), rop, 0, 0};
  r = Join(r, kIdentity);
  // Source and mask are each described by four numbers: header offset and size, bits offset and
  // size. The source has a 40-byte header and no colours, the mask 48 bytes with its two colours.
  r = Join(r, {kEmfRecordsWhite, DIB_RGB_COLORS, srcAt, 40, srcAt + 40, DWORD(src.size() * 4 - 40), 0, 0, DIB_RGB_COLORS, maskAt,
               48, maskAt + 48, DWORD(mask.size() * 4 - 48)});
  return Join(Join(r, src), mask);
}

// Serves transparent and alpha blits, which share one layout. The word called extra sits where
// other blits have their raster operation: the transparent colour for one, the packed
// BLENDFUNCTION for the other. The fixed part is 25 DWORDs, so the source is at 100 + 8 = 108 and
// its bits are at 148.
std::vector<DWORD> SourceBltRecord(LONG x, LONG y, LONG w, LONG h, DWORD extra, const std::vector<DWORD>& src, LONG sw,
                                   LONG sh) {
  std::vector<DWORD> r = {0, 0, DWORD(x + w - 1), DWORD(y + h - 1), DWORD(x), DWORD(y), DWORD(w), DWORD(h), extra,
                          0, 0};
  r = Join(r, kIdentity);
  r = Join(r, {kEmfRecordsWhite, DIB_RGB_COLORS, 108, 40, 148, DWORD(src.size() * 4 - 40), DWORD(sw), DWORD(sh)});
  return Join(r, src);
}

// The corners are three points, six numbers: upper left, upper right and lower left of the
// parallelogram. With them the fixed part is 33 DWORDs and the source starts at 132 + 8 = 140. The
// zeros at the end stand for no mask.
std::vector<DWORD> PlgBltRecord(std::vector<DWORD> corners, LONG sw, LONG sh, const std::vector<DWORD>& src) {
  std::vector<DWORD> r = Join({0, 0, 40, 40}, corners);
  r = Join(r, {0, 0, DWORD(sw), DWORD(sh)});
  r = Join(r, kIdentity);
  r = Join(r, {kEmfRecordsWhite, DIB_RGB_COLORS, 140, 40, 180, DWORD(src.size() * 4 - 40), 0, 0, 0, 0, 0, 0, 0});
  return Join(r, src);
}

// PolyTextOutA of one-letter strings at the given points.
std::vector<DWORD> PolyTextRecord(const std::vector<std::pair<POINT, char>>& strings) {
  const DWORD n = DWORD(strings.size());
  std::vector<DWORD> r = {0, 0, 100, 100, 1, 0, 0, n};
  // The fixed part is 8 + 32 bytes and each string descriptor takes 40, so two strings have their
  // text at 120. Each letter is stored in a DWORD of its own, which is why the offsets advance by
  // 4.
  const DWORD textAt = 8 + 32 + 40 * n;
  for (DWORD i = 0; i < n; ++i) {
    const POINT p = strings[i].first;
    r = Join(r, {DWORD(p.x), DWORD(p.y), 1, textAt + 4 * i, 0, 0, 0, 0, 0, 0});
  }
  // The cast to BYTE stops a negative char from filling the upper bytes. The letter ends up in the
  // first byte of its DWORD.
  for (const auto& s : strings) r.push_back(static_cast<BYTE>(s.second));
  return r;
}

// Uses handle slot 1, so a case that makes other objects has to put them in another slot, as the
// palette case does with slot 2.
void Brush(EmfBuilder& e, COLORREF color) {
  e.Record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, color, 0});
  e.Record(EMR_SELECTOBJECT, {1});
}

struct Expect {
  int x, y;
  COLORREF color;
};

// The records are added by a function, so every case starts from an empty EmfBuilder and no object
// or clip carries over to the next.
struct PlayCase {
  const char* name;
  std::function<void(EmfBuilder&)> records;
  std::vector<Expect> pixels;
};

// Gives back the wanted colour when every channel is within one step, and otherwise the colour
// that was read, so a failed EXPECT_EQ prints the real pixel.
COLORREF Near(COLORREF got, COLORREF want) {
  // Blending rounds each channel; one step either way is the same colour.
  for (int shift : {0, 8, 16}) {
    if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 1) return got;
  }
  return want;
}

}  // namespace

TEST(EmfRecords, EachKindPlaysOntoARasterDc) {
  const PlayCase cases[] = {
      {"fill region",
       [](EmfBuilder& e) {
         e.Record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, kRed, 0});
         // The fields are the bounds, the region size of 48 and the brush handle, then the region.
         // Right and bottom edges are outside the region, so (5, 5) is red and (6, 6) stays white.
         e.Record(EMR_FILLRGN, Join({2, 2, 6, 6, 48, 1}, OneRect(2, 2, 6, 6)));
       },
       {{2, 2, kRed}, {5, 5, kRed}, {6, 6, kEmfRecordsWhite}, {1, 1, kEmfRecordsWhite}}},
      {"frame region two wide",
       [](EmfBuilder& e) {
         e.Record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, kRed, 0});
         // The last two numbers before the region are the frame's width and height. Columns 2 and
         // 3 are painted and column 4 is not; on the far side 11 is the last one painted.
         e.Record(EMR_FRAMERGN, Join({2, 2, 12, 12, 48, 1, 2, 2}, OneRect(2, 2, 12, 12)));
       },
       {{2, 2, kRed}, {3, 6, kRed}, {4, 6, kEmfRecordsWhite}, {11, 11, kRed}, {12, 12, kEmfRecordsWhite}}},
      {"invert region",
       [](EmfBuilder& e) {
         e.Record(EMR_INVERTRGN, Join({0, 0, 4, 4, 48}, OneRect(0, 0, 4, 4)));
       },
       {{0, 0, kEmfRecordsBlack}, {3, 3, kEmfRecordsBlack}, {4, 4, kEmfRecordsWhite}}},
      {"paint region with the selected brush",
       [](EmfBuilder& e) {
         Brush(e, kRed);
         // The record's bounds start at 0 but the region starts at 1, and (0, 0) has to stay
         // white: the region decides what is painted, not the bounds.
         e.Record(EMR_PAINTRGN, Join({0, 0, 4, 4, 48}, OneRect(1, 1, 4, 4)));
       },
       {{1, 1, kRed}, {0, 0, kEmfRecordsWhite}}},
      {"palette index colours through the selected palette",
       [](EmfBuilder& e) {
         // The first word after the handle holds the version 0x300 in its low half and the entry
         // count 2 in its high half. Entries follow with red in the low byte.
         e.Record(EMR_CREATEPALETTE, {2, 0x300u | (2u << 16), 0x000000FF, 0x0000FF00});
         e.Record(EMR_SELECTPALETTE, {2});
         e.Record(EMR_REALIZEPALETTE, {});
         Brush(e, 0x01000001);  // the palette's second entry, green
         e.Record(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | NULL_PEN});
         e.Record(EMR_RECTANGLE, {0, 0, 6, 6});
       },
       {{2, 2, RGB(0, 255, 0)}}},
      {"poly draw lines and a closed figure",
       [](EmfBuilder& e) {
         // The point types are packed one byte each into a single word behind the four points.
         // Lines leave out their end point, so (9, 5) is drawn and (10, 5) is not. (5, 6) stays
         // white because the second move starts a new line instead of joining the two.
         e.Record(EMR_POLYDRAW, {0, 0, 20, 20, 4, 2, 5, 10, 5, 2, 8, 10, 8,
                                 PT_MOVETO | (PT_LINETO << 8) | (PT_MOVETO << 16) | (PT_LINETO << 24)});
       },
       {{2, 5, kEmfRecordsBlack}, {9, 5, kEmfRecordsBlack}, {10, 5, kEmfRecordsWhite}, {5, 8, kEmfRecordsBlack}, {5, 6, kEmfRecordsWhite}}},
      {"poly draw with 16-bit points",
       [](EmfBuilder& e) {
         // Each point is one word, x in the low half and y in the high half.
         e.Record(EMR_POLYDRAW16,
                  {0, 0, 20, 20, 2, 2 | (3u << 16), 12 | (3u << 16), DWORD(PT_MOVETO) | (DWORD(PT_LINETO) << 8)});
       },
       {{2, 3, kEmfRecordsBlack}, {11, 3, kEmfRecordsBlack}, {12, 3, kEmfRecordsWhite}}},
      {"flood fill inside a frame",
       [](EmfBuilder& e) {
         e.Record(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | NULL_BRUSH});
         e.Record(EMR_RECTANGLE, {2, 2, 12, 12});
         Brush(e, kRed);
         // FLOODFILLBORDER spreads from (5, 5) until it meets black. The rectangle's outline has
         // to be drawn before the red brush is selected, or the inside would already be red and
         // the fill would prove nothing.
         e.Record(EMR_EXTFLOODFILL, {5, 5, kEmfRecordsBlack, FLOODFILLBORDER});
       },
       {{5, 5, kRed}, {10, 10, kRed}, {2, 2, kEmfRecordsBlack}, {1, 1, kEmfRecordsWhite}, {13, 5, kEmfRecordsWhite}}},
      {"flood fill of a surface colour",
       [](EmfBuilder& e) {
         Brush(e, kRed);
         // FLOODFILLSURFACE spreads for as long as it finds white. The canvas is blank, so the
         // fill has to reach the corners.
         e.Record(EMR_EXTFLOODFILL, {30, 30, kEmfRecordsWhite, FLOODFILLSURFACE});
       },
       {{0, 0, kRed}, {95, 95, kRed}}},
      {"meta region keeps later clips inside it",
       [](EmfBuilder& e) {
         e.Record(EMR_INTERSECTCLIPRECT, {0, 0, 5, 5});
         // Moves the 5 x 5 clip into the meta region. The next record has no region data and
         // RGN_COPY, which drops the ordinary clip; without this step the rectangle would then
         // paint (7, 7) as well.
         e.Record(EMR_SETMETARGN, {});
         e.Record(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});
         Brush(e, kRed);
         e.Record(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | NULL_PEN});
         e.Record(EMR_RECTANGLE, {0, 0, 20, 20});
       },
       {{3, 3, kRed}, {7, 7, kEmfRecordsWhite}, {6, 2, kEmfRecordsWhite}}},
      {"mask blit takes the foreground where the mask is set",
       [](EmfBuilder& e) {
         // The mask byte 0x80 sets only the left pixel. There SRCCOPY applies and gives red; at
         // the right pixel 0x00AA0029 keeps the destination, so the source's blue must not appear.
         e.Record(EMR_MASKBLT, MaskBltRecord(4, 4, 2, 1, MAKEROP4(SRCCOPY, 0x00AA0029),
                                             Dib32(2, 1, {0xFF0000, 0x0000FF}), Dib1(2, {0x80})));
       },
       {{4, 4, kRed}, {5, 4, kEmfRecordsWhite}}},
      {"transparent blit leaves the transparent colour out",
       [](EmfBuilder& e) {
         e.Record(EMR_TRANSPARENTBLT,
                  SourceBltRecord(4, 4, 4, 2, RGB(0, 255, 0), Dib32(2, 1, {0xFF0000, 0x00FF00}), 2, 1));
       },
       {{4, 4, kRed}, {5, 5, kRed}, {6, 4, kEmfRecordsWhite}, {7, 5, kEmfRecordsWhite}}},
      {"alpha blend with a constant alpha",
       [](EmfBuilder& e) {
         // The constant alpha is the third byte of the blend word. At 128 of 255 over white, green
         // and blue keep 255 * 127 / 255 = 127, and red stays at 255.
         e.Record(EMR_ALPHABLEND, SourceBltRecord(0, 0, 2, 2, 128u << 16, Dib32(1, 1, {0xFF0000}), 1, 1));
       },
       {{1, 1, RGB(255, 127, 127)}, {2, 2, kEmfRecordsWhite}}},
      {"alpha blend with the source's own alpha",
       [](EmfBuilder& e) {
         // AC_SRC_ALPHA goes in the fourth byte. Source colours are already multiplied by their
         // alpha: 0x80800000 has alpha 128 and red 128, so red is 128 + 127 = 255 and green 0 +
         // 127. The second pixel has alpha 0 and leaves the white alone.
         e.Record(EMR_ALPHABLEND, SourceBltRecord(0, 0, 2, 1, (255u << 16) | (DWORD{AC_SRC_ALPHA} << 24),
                                                  Dib32(2, 1, {0x80800000, 0x00000000}), 2, 1));
       },
       {{0, 0, RGB(255, 127, 127)}, {1, 0, kEmfRecordsWhite}}},
      {"parallelogram blit",
       [](EmfBuilder& e) {
         // The corners (8, 0), (16, 0) and (0, 8) lean to the left, so row y runs from about 8 - y
         // for 8 pixels. Row 6 covers x = 5, while (1, 1) lies left of the slanted edge.
         e.Record(EMR_PLGBLT,
                  PlgBltRecord({8, 0, 16, 0, 0, 8}, 2, 2, Dib32(2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000})));
       },
       {{12, 1, kRed}, {5, 6, kRed}, {1, 1, kEmfRecordsWhite}, {17, 1, kEmfRecordsWhite}}},
  };
  for (const PlayCase& c : cases) {
    EmfBuilder e;
    c.records(e);
    HENHMETAFILE mf = Load(e.Bytes());
    ASSERT_NE(mf, nullptr) << c.name;
    RasterCanvas canvas(96, 96);
    const RECT target{0, 0, 96, 96};
    EXPECT_TRUE(PlayEnhMetaFile(canvas.dc, mf, &target)) << c.name;
    for (const Expect& p : c.pixels) {
      EXPECT_EQ(Near(canvas.dc.GetPixel(p.x, p.y), p.color), p.color) << c.name << " at " << p.x << "," << p.y;
    }
    DeleteEnhMetaFile(mf);
  }
}

TEST(EmfRecords, PolyTextOutDrawsEveryString) {
  EmfBuilder e;
  e.Record(EMR_SETBKMODE, {TRANSPARENT});
  e.Record(EMR_POLYTEXTOUTA, PolyTextRecord({{{5, 5}, 'M'}, {{50, 50}, 'W'}}));
  HENHMETAFILE mf = Load(e.Bytes());
  ASSERT_NE(mf, nullptr);
  RasterCanvas canvas(96, 96);
  const RECT target{0, 0, 96, 96};
  EXPECT_TRUE(PlayEnhMetaFile(canvas.dc, mf, &target));
  // Counts pixels that are not white in a box whose right and bottom edges are left out.
  auto inked = [&](int l, int t, int r, int b) {
    int n = 0;
    for (int y = t; y < b; ++y) {
      for (int x = l; x < r; ++x) n += canvas.dc.GetPixel(x, y) != kEmfRecordsWhite;
    }
    return n;
  };
  // A low count is enough to show that a letter was drawn and does not tie the test to the shapes
  // of one font.
  EXPECT_GT(inked(5, 5, 30, 30), 10);
  EXPECT_GT(inked(50, 50, 75, 75), 10);
  // The box between the two strings stays empty, so each string is placed by its own point.
  EXPECT_EQ(inked(30, 0, 48, 48), 0);
  DeleteEnhMetaFile(mf);
}

TEST(EmfRecords, DamagedRecordsOfEachKindAreRefused) {
  struct Case {
    const char* name;
    DWORD type;
    std::vector<DWORD> fields;
  };
  // Each case breaks one length, count, offset or format. The second region claims 5 rectangles in
  // 80 bytes but carries one of 16. The transparent blit claims 64 bytes of pixels, as 4 x 4 at 32
  // bits needs, and supplies a single DWORD.
  const Case cases[] = {
      {"fill region too short", EMR_FILLRGN, {0, 0, 4, 4, 48}},
      {"region count past the data",
       EMR_FILLRGN,
       {0, 0, 4, 4, 48, 1, 32, RDH_RECTANGLES, 5, 80, 0, 0, 4, 4, 0, 0, 4, 4}},
      {"region size past the record", EMR_PAINTRGN, Join({0, 0, 4, 4, 4000}, OneRect(0, 0, 4, 4))},
      {"frame region without its extents", EMR_FRAMERGN, {0, 0, 4, 4, 48, 1}},
      {"palette entries past the record", EMR_CREATEPALETTE, {2, 0x300u | (9u << 16), 0xFF}},
      {"palette of the wrong version", EMR_CREATEPALETTE, {2, 0x200u | (1u << 16), 0xFF}},
      {"palette entries to set past the record", EMR_SETPALETTEENTRIES, {2, 0, 40, 0xFF}},
      {"poly draw points past the record", EMR_POLYDRAW, {0, 0, 9, 9, 1000, 1, 1}},
      {"poly draw without types", EMR_POLYDRAW16, {0, 0, 9, 9, 2, 0, 0x00050005}},
      {"flood fill too short", EMR_EXTFLOODFILL, {5, 5}},
      {"mask blit source header past the record", EMR_MASKBLT,
       Join(Join({0, 0, 1, 1, 0, 0, 1, 1, SRCCOPY, 0, 0}, kIdentity), {0, 0, 4000, 40, 4040, 4, 0, 0, 0, 0, 0, 0, 0})},
      {"mask that is not one bit deep", EMR_MASKBLT,
       MaskBltRecord(0, 0, 1, 1, MAKEROP4(SRCCOPY, 0x00AA0029), Dib32(1, 1, {0}),
                     Join({40, 1, DWORD(-1), 1u | (32u << 16), BI_RGB, 4, 0, 0, 0, 0, 0, 0}, {0}))},
      {"transparent blit bits shorter than the image", EMR_TRANSPARENTBLT,
       SourceBltRecord(0, 0, 4, 4, 0, {40, 4, DWORD(-4), 1u | (32u << 16), BI_RGB, 64, 0, 0, 0, 0, 1}, 4, 4)},
      {"alpha blend too short", EMR_ALPHABLEND, {0, 0, 1, 1, 0, 0, 1, 1}},
      {"parallelogram blit source past the record", EMR_PLGBLT,
       Join(Join({0, 0, 9, 9, 0, 0, 9, 0, 0, 9, 0, 0, 2, 2}, kIdentity),
            {0, 0, 140, 40, 180, 0xFFFF0000, 0, 0, 0, 0, 0, 0, 0})},
      {"poly text strings past the record", EMR_POLYTEXTOUTA, {0, 0, 9, 9, 1, 0, 0, 3}},
      {"poly text string offset past the record",
       EMR_POLYTEXTOUTW,
       {0, 0, 9, 9, 1, 0, 0, 1, 0, 0, 4, 9000, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EmfBuilder e;
    e.Record(c.type, c.fields);
    // Three good records follow the damaged one as a probe. If playback went on, they would paint
    // a red rectangle over the point read below. Slot 3 keeps clear of the handles the damaged
    // records use.
    e.Record(EMR_CREATEBRUSHINDIRECT, {3, BS_SOLID, kRed, 0});
    e.Record(EMR_SELECTOBJECT, {3});
    e.Record(EMR_RECTANGLE, {0, 0, 50, 50});
    HENHMETAFILE mf = Load(e.Bytes());
    // Loading has to succeed even so: the damage lies inside a record and is only found when that
    // record is played.
    ASSERT_NE(mf, nullptr) << c.name;
    RasterCanvas canvas(96, 96);
    const RECT target{0, 0, 96, 96};
    // Playback stops at the damaged record: what follows is not drawn.
    EXPECT_FALSE(PlayEnhMetaFile(canvas.dc, mf, &target)) << c.name;
    EXPECT_EQ(canvas.dc.GetPixel(20, 20), kEmfRecordsWhite) << c.name;
    DeleteEnhMetaFile(mf);
  }
}

namespace {

// Makes the same calls on whatever DC it is given, so one sequence can be drawn directly and also
// recorded.
void DrawSpecialBlits(CDC& dc) {
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap picture;
  picture.CreateBitmap(8, 8, 1, 32, nullptr);
  CBitmap* old = memory.SelectObject(&picture);
  // The picture is a green field with a magenta square in the middle. Green is also the
  // transparent colour used further down, so only the square should survive that blit.
  memory.FillSolidRect(0, 0, 8, 8, RGB(0, 200, 0));
  memory.FillSolidRect(2, 2, 4, 4, RGB(200, 0, 200));
  CBitmap mask;
  // Rows padded to 16 bits: the left half set above, the right half below.
  const BYTE rows[16] = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0};
  mask.CreateBitmap(8, 8, 1, 1, rows);
  dc.FillSolidRect(0, 0, 96, 96, RGB(40, 60, 200));
  dc.MaskBlt(4, 4, 8, 8, &memory, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
  dc.TransparentBlt(20, 4, 16, 16, &memory, 0, 0, 8, 8, RGB(0, 200, 0));
  // Blends with the constant alpha 100 alone; the last field is 0, so the source's alpha bytes are
  // not used.
  dc.AlphaBlend(40, 4, 16, 8, &memory, 0, 0, 8, 8, BLENDFUNCTION{AC_SRC_OVER, 0, 100, 0});
  const POINT corners[3] = {{70, 4}, {90, 10}, {64, 24}};
  // A CBitmap without a handle, which means that the parallelogram blit has no mask.
  CBitmap none;
  dc.PlgBlt(corners, &memory, 0, 0, 8, 8, none, 0, 0);
  // The picture is destroyed before the memory DC, and GDI does not delete a bitmap that is still
  // selected into a DC, so the old one has to go back first.
  memory.SelectObject(old);
}

}  // namespace

TEST(EmfRecords, RecordedSpecialBlitsPlayBackToTheSamePixels) {
  RasterCanvas direct(96, 96);
  DrawSpecialBlits(direct.dc);

  RasterCanvas reference(96, 96);
  // The frame is in hundredths of a millimetre, so 2540 is one inch. It corresponds to the
  // 96-pixel canvas when the reference DC has 96 pixels to the inch.
  const RECT frame{0, 0, 2540, 2540};
  CDC recorder;
  ASSERT_TRUE(recorder.Attach(CreateEnhMetaFile(reference.dc, nullptr, &frame, nullptr)));
  DrawSpecialBlits(recorder);
  // Closing the metafile ends the life of its DC, so the handle is detached first; otherwise the
  // CDC would still hold it and delete it again.
  HENHMETAFILE mf = CloseEnhMetaFile(recorder.Detach());
  ASSERT_NE(mf, nullptr);
  std::vector<DWORD> kinds;
  EnumEnhMetaFile(
      nullptr, mf,
      [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM data) {
        // The callback has no captures, as a C function pointer requires, so the vector travels
        // through the data argument. Returning 1 continues the enumeration, and 0 would end it.
        reinterpret_cast<std::vector<DWORD>*>(data)->push_back(r->iType);
        return 1;
      },
      &kinds, nullptr);
  // Equal pixels alone would not show how a blit was recorded; this checks that these three kept
  // their own record types.
  for (DWORD kind : {DWORD{EMR_MASKBLT}, DWORD{EMR_TRANSPARENTBLT}, DWORD{EMR_ALPHABLEND}}) {
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
  }

  RasterCanvas played(96, 96);
  const RECT target{0, 0, 96, 96};
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, mf, &target));
  const auto want = direct.Pixels();
  const auto got = played.Pixels();
  int differing = 0;
  // A picture of the comparison for the failure message: one character a pixel, a line break after
  // every 96, X where the two differ.
  std::string map;
  for (std::size_t i = 0; i < want.size(); ++i) {
    differing += want[i] != got[i];
    map += want[i] != got[i] ? 'X' : '.';
    if (i % 96 == 95) map += '\n';
  }
  EXPECT_EQ(differing, 0) << map;
  EXPECT_EQ(direct.dc.GetPixel(5, 5), RGB(0, 200, 0));     // mask set: the source
  EXPECT_EQ(direct.dc.GetPixel(5, 9), RGB(40, 60, 200));   // mask clear: left as it was
  EXPECT_EQ(direct.dc.GetPixel(21, 5), RGB(40, 60, 200));  // transparent colour left out
  // The transparent blit doubles the size, so (26, 10) comes from source pixel (3, 3), inside the
  // magenta square. These fixed points also rule out two canvases that agree only because nothing
  // was drawn.
  EXPECT_EQ(direct.dc.GetPixel(26, 10), RGB(200, 0, 200));
  DeleteEnhMetaFile(mf);
}

TEST(EmfRecords, BlitPastItsSourceBitmapRecordsOnlyThePixelsThatExist) {
  auto draw = [](CDC& dc) {
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap picture;
    picture.CreateBitmap(4, 4, 1, 32, nullptr);
    CBitmap* old = memory.SelectObject(&picture);
    memory.FillSolidRect(0, 0, 4, 4, kRed);
    // Asks for 3000 x 3000 pixels from a 4 x 4 bitmap. Only 10 to 13 in each direction have a
    // source pixel, so (13, 13) is the last red one.
    dc.BitBlt(10, 10, 3000, 3000, &memory, 0, 0, SRCCOPY);
    // The scale is 4000 / 1000 = 4 and only two pixels are left from (2, 2) on, so the drawn part
    // is 8 wide: 40 to 47 across and 10 to 17 down.
    dc.StretchBlt(40, 10, 4000, 4000, &memory, 2, 2, 1000, 1000, SRCCOPY);
    memory.SelectObject(old);
  };
  RasterCanvas direct(96, 96);
  draw(direct.dc);
  RasterCanvas reference(96, 96);
  const RECT frame{0, 0, 2540, 2540};
  CDC recorder;
  ASSERT_TRUE(recorder.Attach(CreateEnhMetaFile(reference.dc, nullptr, &frame, nullptr)));
  draw(recorder);
  HENHMETAFILE mf = CloseEnhMetaFile(recorder.Detach());
  ASSERT_NE(mf, nullptr);
  // Two small bitmaps, not millions of pixels of nothing.
  EXPECT_LT(GetEnhMetaFileBits(mf, 0, nullptr), 2000u);
  RasterCanvas played(96, 96);
  const RECT target{0, 0, 96, 96};
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, mf, &target));
  // Leaving out the missing source pixels must not change the picture: playback has to match
  // drawing straight to the canvas, including where nothing is painted.
  EXPECT_EQ(played.Pixels(), direct.Pixels());
  EXPECT_EQ(direct.dc.GetPixel(13, 13), kRed);
  EXPECT_EQ(direct.dc.GetPixel(14, 14), kEmfRecordsWhite);
  EXPECT_EQ(direct.dc.GetPixel(47, 17), kRed);
  EXPECT_EQ(direct.dc.GetPixel(48, 18), kEmfRecordsWhite);
  DeleteEnhMetaFile(mf);
}
