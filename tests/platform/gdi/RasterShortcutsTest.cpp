// The raster backend's shortcuts for the calls drawing makes most (a
// one-pixel line per LineTo, level text run by run, clips of one rectangle)
// paint exactly what the general code paints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "GdiTestSupport.h"
#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiRaster.h"

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 32;

// A surface with a striped background, so that every raster operation
// shows what it does to what lies under it; colour or one bit per pixel.
class Surface {
 public:
  explicit Surface(bool monochrome, int width = kWidth, int height = kHeight) : m_width(width), m_height(height) {
    if (monochrome) {
      dc.CreateCompatibleDC(nullptr);
      m_bitmap.CreateBitmap(width, height, 1, 1, nullptr);
      dc.SelectObject(&m_bitmap);
    } else {
      dc.Attach(CreateRasterDC(width, height));
    }
    const COLORREF stripes[] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(90, 160, 230), RGB(250, 240, 10)};
    for (int y = 0; y < height; y += 3) dc.FillSolidRect(0, y, width, 3, stripes[(y / 3) % 4]);
  }

  std::vector<COLORREF> Pixels() {
    std::vector<COLORREF> out;
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) out.push_back(dc.GetPixel(x, y));
    }
    return out;
  }

  // FNV-1a over the pixels, row by row.
  std::uint64_t Hash() {
    std::uint64_t h = 1469598103934665603ULL;
    for (COLORREF p : Pixels()) {
      for (int i = 0; i < 3; ++i) {
        h ^= (p >> (8 * i)) & 0xFF;
        h *= 1099511628211ULL;
      }
    }
    return h;
  }

  CDC dc;

 private:
  CBitmap m_bitmap;
  int m_width;
  int m_height;
};

enum class ClipKind { None, OneRect, TwoRects, Empty };

void SelectClip(CDC& dc, ClipKind kind) {
  CRgn region;
  switch (kind) {
    case ClipKind::None: return;
    case ClipKind::OneRect: region.CreateRectRgn(9, 7, 31, 25); break;
    case ClipKind::TwoRects: {
      region.CreateRectRgn(4, 3, 18, 14);
      CRgn other;
      other.CreateRectRgn(22, 12, 37, 29);
      region.CombineRgn(&region, &other, RGN_OR);
      break;
    }
    case ClipKind::Empty: region.CreateRectRgn(0, 0, 0, 0); break;
  }
  dc.SelectClipRgn(&region);
}

}  // namespace

// A LineTo draws its line straight onto the surface; the same line as a
// figure of more than one piece (a second, empty piece at its end) goes
// through the general outline code, which lists the pixels and paints them.
TEST(RasterShortcuts, LoneOnePixelLinePaintsWhatTheGeneralOutlineCodePaints) {
  const POINT ends[][2] = {
      {{3, 4}, {36, 9}},    {{36, 9}, {3, 4}},     {{5, 2}, {9, 30}},     {{9, 30}, {5, 2}},
      {{-10, -5}, {50, 30}},  // crosses the surface's edges
      {{0, 0}, {39, 0}},      {{39, 3}, {39, 60}},  // along the top and the right edge
      {{12, 12}, {12, 12}},   // no length: nothing
      {{-30, 10}, {-5, 30}},  // off the surface
      {{2, 20}, {38, 19}},    {{1, 1}, {30, 30}},   {{30, 1}, {8, 31}}};
  const int rops[] = {R2_COPYPEN, R2_XORPEN, R2_NOT, R2_MASKPEN, R2_MERGENOTPEN};
  for (bool monochrome : {false, true}) {
    for (ClipKind clip : {ClipKind::None, ClipKind::OneRect, ClipKind::TwoRects, ClipKind::Empty}) {
      for (int rop : rops) {
        for (int width : {0, 1}) {
          for (const auto& end : ends) {
            auto draw = [&](Surface& s, bool lone) {
              CPen pen(PS_SOLID, width, RGB(200, 30, 90));
              s.dc.SelectObject(&pen);
              s.dc.SetROP2(rop);
              SelectClip(s.dc, clip);
              if (lone) {
                s.dc.MoveTo(end[0]);
                s.dc.LineTo(end[1]);
              } else {
                const POINT points[] = {end[0], end[1], end[1]};
                s.dc.Polyline(points, 3);
              }
              s.dc.SelectClipRgn(nullptr);
              s.dc.SelectStockObject(BLACK_PEN);
            };
            Surface lone(monochrome), general(monochrome);
            draw(lone, true);
            draw(general, false);
            const std::vector<COLORREF> pixels = lone.Pixels();
            EXPECT_EQ(pixels, general.Pixels())
                << "mono " << monochrome << " clip " << static_cast<int>(clip) << " rop " << rop << " width "
                << width << " from " << end[0].x << "," << end[0].y << " to " << end[1].x << "," << end[1].y;
            // Lines of these modes change any stripe they cross.
            const bool drawsSomething = clip == ClipKind::None && (rop == R2_COPYPEN || rop == R2_NOT) &&
                                        (end[0].x != end[1].x || end[0].y != end[1].y) && end[0].x > -20;
            if (drawsSomething) {
              EXPECT_NE(pixels, Surface(monochrome).Pixels()) << "mono " << monochrome << " rop " << rop << " from " << end[0].x
                                                    << "," << end[0].y;
            }
          }
        }
      }
    }
  }
}

// Feedback drawn with XOR vanishes when drawn again, on both kinds of
// surface and under every kind of clip.
TEST(RasterShortcuts, XorLineDrawnTwiceLeavesTheSurfaceAsItWas) {
  for (bool monochrome : {false, true}) {
    for (ClipKind clip : {ClipKind::None, ClipKind::OneRect, ClipKind::TwoRects}) {
      Surface s(monochrome), untouched(monochrome);
      CPen pen(PS_SOLID, 0, RGB(255, 255, 255));
      s.dc.SelectObject(&pen);
      s.dc.SetROP2(R2_XORPEN);
      SelectClip(s.dc, clip);
      for (int pass = 0; pass < 2; ++pass) {
        s.dc.MoveTo(-4, 2);
        s.dc.LineTo(45, 29);
        s.dc.MoveTo(20, 0);
        s.dc.LineTo(21, 31);
        if (pass == 0) EXPECT_NE(s.Pixels(), untouched.Pixels());
      }
      s.dc.SelectClipRgn(nullptr);
      s.dc.SelectStockObject(BLACK_PEN);
      EXPECT_EQ(s.Pixels(), untouched.Pixels()) << "mono " << monochrome << " clip " << static_cast<int>(clip);
    }
  }
}

namespace {

struct Scene {
  const char* name;
  bool monochrome;
  void (*draw)(CDC& dc);
  std::uint64_t hash;  // of the pixels as the general code drew them
};

void SelectTextFont(CDC& dc, CFont& font, int height, const char* face = "Arial") {
  font.CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, face);
  dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(160, 20, 60));
}

// A line of text set character by character, each at the logical place
// the extents so far give, as a text block does at zooms other than 1.
void CharByChar(CDC& dc, int x, int y, const char* text) {
  for (int i = 0; text[i] != 0; ++i) {
    const CSize before = dc.GetTextExtent(text, i);
    dc.TextOut(x + before.cx, y, text + i, 1);
  }
}

void Zoomed(CDC& dc, int numerator, int denominator) {
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(denominator, denominator);
  dc.SetViewportExt(numerator, numerator);
}

const Scene kScenes[] = {
    {"level text", false,
     [](CDC& dc) {
       CFont font;
       SelectTextFont(dc, font, -13);
       dc.TextOut(2, 3, "Mind map", 8);
       dc.SetBkMode(OPAQUE);
       dc.SetBkColor(RGB(200, 230, 255));
       dc.TextOut(4, 20, "Topic", 5);
       dc.SelectStockObject(SYSTEM_FONT);
     },
     0x8239e8191e40ed2fULL},
    {"text at the surface's edges", false,
     [](CDC& dc) {
       CFont font;
       SelectTextFont(dc, font, -15, "Times New Roman");
       dc.TextOut(-7, -6, "Qjg", 3);
       dc.TextOut(48, 28, "Wyq", 3);
       dc.TextOut(-3, 30, "Ay", 2);
       dc.SelectStockObject(SYSTEM_FONT);
     },
     0x8173be28a34d2499ULL},
    {"text character by character, zoomed out", false,
     [](CDC& dc) {
       Zoomed(dc, 37, 100);
       CFont font;
       SelectTextFont(dc, font, -40);
       CharByChar(dc, 7, 5, "Central topic");
       CharByChar(dc, 13, 60, "Subtopic 2");
       dc.SelectStockObject(SYSTEM_FONT);
     },
     0xbe160a16eb592d3bULL},
    {"text character by character, zoomed in", false,
     [](CDC& dc) {
       Zoomed(dc, 8, 5);
       CFont font;
       SelectTextFont(dc, font, -9);
       CharByChar(dc, 1, 2, "Idea");
       CharByChar(dc, 3, 13, "gap");
       dc.SelectStockObject(SYSTEM_FONT);
     },
     0x497548f3d13ed06dULL},
    {"clipped text", false,
     [](CDC& dc) {
       CFont font;
       SelectTextFont(dc, font, -16);
       const RECT box{5, 5, 27, 19};
       dc.ExtTextOut(1, 2, ETO_CLIPPED, &box, "Wide", 4, nullptr);
       SelectClip(dc, ClipKind::OneRect);
       dc.TextOut(3, 18, "Branch", 6);
       SelectClip(dc, ClipKind::TwoRects);
       dc.SetTextColor(RGB(0, 90, 0));
       dc.TextOut(0, 8, "Mixed up", 8);
       dc.SelectClipRgn(nullptr);
       dc.SelectStockObject(SYSTEM_FONT);
     },
     0x4ed2948e90f4d596ULL},
    {"antialiased text", false,
     [](CDC& dc) {
       dc.SetAntialiasing(true);
       CFont font;
       font.CreateFont(-14, 0, 0, 0, FW_BOLD, TRUE, 0, 0, ANSI_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "Arial");
       dc.SelectObject(&font);
       dc.SetBkMode(TRANSPARENT);
       dc.SetTextColor(RGB(20, 40, 200));
       dc.TextOut(1, 4, "Soft", 4);
       SelectClip(dc, ClipKind::OneRect);
       dc.TextOut(6, 17, "edges", 5);
       dc.SelectClipRgn(nullptr);
       dc.SelectStockObject(SYSTEM_FONT);
       dc.SetAntialiasing(false);
     },
     0xe9b3a571db43c857ULL},
    {"text on one bit per pixel", true,
     [](CDC& dc) {
       CFont font;
       SelectTextFont(dc, font, -13);
       dc.TextOut(1, 1, "Mono", 4);
       dc.SetTextColor(RGB(255, 255, 255));
       dc.TextOut(2, 16, "Bits", 4);
       dc.SelectStockObject(SYSTEM_FONT);
     },
     0x78faf802d22e54bdULL},
    {"short dashes of a grid", false,
     [](CDC& dc) {
       CPen pen(PS_SOLID, 0, RGB(180, 180, 180));
       dc.SelectObject(&pen);
       for (int y = 1; y < 32; y += 5) {
         for (int x = -1; x < 41; x += 4) {
           dc.MoveTo(x, y);
           dc.LineTo(x + 2, y);
         }
       }
       CPen dotted(PS_DOT, 0, RGB(0, 0, 200));
       dc.SelectObject(&dotted);
       dc.MoveTo(0, 3);
       dc.LineTo(40, 30);
       dc.LineTo(3, 31);
       dc.SelectStockObject(BLACK_PEN);
     },
     0x2e2d1d82843555d3ULL},
    {"wide lines and filled figures under clips", false,
     [](CDC& dc) {
       LOGBRUSH solid{BS_SOLID, RGB(30, 120, 30), 0};
       CPen wide(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND, 5, &solid);
       dc.SelectObject(&wide);
       SelectClip(dc, ClipKind::TwoRects);
       dc.MoveTo(2, 2);
       dc.LineTo(38, 28);
       dc.MoveTo(20, 0);
       dc.LineTo(20, 31);
       CPen thin(PS_SOLID, 1, RGB(200, 0, 0));
       CBrush brush(RGB(240, 200, 0));
       dc.SelectObject(&thin);
       dc.SelectObject(&brush);
       SelectClip(dc, ClipKind::OneRect);
       dc.Ellipse(3, 4, 33, 27);
       dc.SetROP2(R2_XORPEN);
       dc.Rectangle(6, 6, 26, 20);
       dc.SetROP2(R2_COPYPEN);
       dc.SelectClipRgn(nullptr);
       dc.SelectStockObject(BLACK_PEN);
       dc.SelectStockObject(WHITE_BRUSH);
     },
     0x19c497929ae10311ULL},
    {"blits under clips", false,
     [](CDC& dc) {
       RasterCanvas source(16, 16, RGB(10, 200, 90));
       source.dc.FillSolidRect(4, 4, 8, 8, RGB(250, 0, 250));
       SelectClip(dc, ClipKind::TwoRects);
       dc.BitBlt(3, 3, 16, 16, &source.dc, 0, 0, SRCCOPY);
       dc.BitBlt(20, 10, 16, 16, &source.dc, 0, 0, SRCINVERT);
       CBrush brush(RGB(0, 0, 120));
       dc.SelectObject(&brush);
       dc.PatBlt(0, 20, 40, 5, PATCOPY);
       dc.SelectClipRgn(nullptr);
       dc.SelectStockObject(WHITE_BRUSH);
     },
     0x53c5431eb5971d7cULL},
};

}  // namespace

// Scenes of the calls the shortcuts serve, around their edges, against the
// pixels the general code drew.
TEST(RasterShortcuts, ScenesKeepThePixelsTheGeneralCodeDrew) {
  for (const Scene& scene : kScenes) {
    Surface surface(scene.monochrome, 64, 40);
    const std::uint64_t before = surface.Hash();
    scene.draw(surface.dc);
    EXPECT_NE(surface.Hash(), before) << scene.name << " draws nothing";
    EXPECT_EQ(surface.Hash(), scene.hash) << scene.name << std::hex << " 0x" << surface.Hash();
  }
}

// Device coordinates round to the nearest whole unit, halves up, and the
// raster code takes floors and ceilings, by truncations rather than the
// maths library: the same numbers over halves, near-halves, both signs and
// the ends of the device range.
TEST(RasterShortcuts, WholeNumberRoundingMatchesTheMathsLibrary) {
  auto reference = [](double v) {
    const double clamped = std::isnan(v) ? 0.0 : std::clamp(v, -kDeviceLimit, kDeviceLimit);
    return static_cast<int>(std::floor(clamped + 0.5));
  };
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, -2.5, 2.5, 0.49999999999999994,
                                -0.49999999999999994, std::nextafter(2.5, 0.0), std::nextafter(-2.5, 0.0),
                                std::nextafter(-2.5, -3.0), 1e-300, -1e-300, kDeviceLimit - 0.5, kDeviceLimit,
                                -kDeviceLimit, -kDeviceLimit + 0.5, 1e20, -1e20,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  for (int k = -4000; k <= 4000; ++k) values.push_back(k / 8.0 + (k % 3) * 1e-9);
  for (double v : values) EXPECT_EQ(ClampDeviceInt(v), reference(v)) << v;
  // Line ends keep their rounded device coordinates as doubles: the same
  // number, and the same sign of a zero, as the maths library's round.
  for (double v : values) {
    const double clamped = ClampDevice(v);
    const double expected = std::round(clamped);
    EXPECT_EQ(RoundDevice(clamped), expected) << v;
    EXPECT_EQ(std::signbit(RoundDevice(clamped)), std::signbit(expected)) << v;
  }
  // The whole-number floor and ceil the raster code steps lines and rows by.
  values.insert(values.end(), {1.9999999999999998e9, -1.9999999999999998e9, 2147483647.0, -2147483648.0,
                               std::nextafter(-1.0, 0.0), std::nextafter(1.0, 2.0), 1e-12, -1e-12});
  for (double v : values) {
    if (std::isnan(v) || std::fabs(v) > 2147483647.0) continue;  // no int to compare
    EXPECT_EQ(gdi::FloorToInt(v), static_cast<int>(std::floor(v))) << v;
    EXPECT_EQ(gdi::CeilToInt(v), static_cast<int>(std::ceil(v))) << v;
  }
}

// Glyph coverage is blended over every pixel of its box at once: an
// uncovered pixel keeps all four bytes, a covered one becomes the colour
// blended channel by channel (its top byte clear), under every kind of
// clip and with the box partly off the surface.
TEST(RasterShortcuts, GlyphCoverageChangesOnlyCoveredPixels) {
  constexpr int kBox = 9;
  constexpr int kStride = 11;
  std::vector<BYTE> alpha(kStride * kBox, 0xEE);  // bytes past each row's end are not coverage
  const BYTE levels[] = {0, 255, 1, 128, 254, 0, 0, 77, 255};
  for (int y = 0; y < kBox; ++y) {
    for (int x = 0; x < kBox; ++x) alpha[y * kStride + x] = levels[(x * 7 + y * 3) % 9];
  }
  const COLORREF colour = RGB(200, 30, 90);
  const std::uint32_t pixel = gdi::ToPixel(colour);
  auto channel = [](unsigned p, unsigned d, unsigned a) { return (p * a + d * (255 - a) + 127) / 255; };
  const POINT places[] = {{5, 4}, {-4, -3}, {kWidth - 5, kHeight - 6}, {-20, 5}};
  for (ClipKind clip : {ClipKind::None, ClipKind::OneRect, ClipKind::TwoRects, ClipKind::Empty}) {
    for (const POINT& at : places) {
      Surface surface(false);
      GdiDc& dc = *gdi::LiveDc(surface.dc.m_hDC);
      GdiSurface& pixels = *dc.Backend().Surface();
      for (std::size_t i = 0; i < pixels.pixels.size(); ++i) pixels.pixels[i] |= (i % 3 == 0) ? 0xAB000000u : 0;
      const std::vector<std::uint32_t> before = pixels.pixels;
      SelectClip(surface.dc, clip);
      dc.Backend().Coverage(alpha.data(), kStride, kBox, kBox, at.x, at.y, colour, dc.Clip());
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const std::uint32_t d = before[y * kWidth + x];
          const bool inBox = x >= at.x && x < at.x + kBox && y >= at.y && y < at.y + kBox;
          const unsigned a = inBox ? alpha[(y - at.y) * kStride + (x - at.x)] : 0;
          const bool shown = dc.Clip() == nullptr || dc.Clip()->PtInRegion(x, y);
          std::uint32_t expected = d;
          if (a != 0 && shown) {
            expected = 0;
            for (int shift : {0, 8, 16}) expected |= channel((pixel >> shift) & 0xFF, (d >> shift) & 0xFF, a) << shift;
          }
          ASSERT_EQ(pixels.Row(y)[x], expected) << "clip " << static_cast<int>(clip) << " at " << at.x << ","
                                                 << at.y << " pixel " << x << "," << y;
        }
      }
    }
  }
}

// Partly covered pixels blend all three channels in one word: the same
// as blending each channel alone, for every coverage and every pair of
// channel values (each channel of a pixel given a different pair).
TEST(RasterShortcuts, BlendingInOneWordMatchesBlendingEachChannel) {
  auto channel = [](unsigned p, unsigned d, unsigned a) { return (p * a + d * (255 - a) + 127) / 255; };
  int wrong = 0;
  for (unsigned a = 0; a <= 255; ++a) {
    for (unsigned p = 0; p <= 255; ++p) {
      for (unsigned d = 0; d <= 255; ++d) {
        const unsigned p2 = 255 - d, d2 = p ^ 0x5A, p3 = (p + d) & 0xFF, d3 = 255 - p;
        const std::uint32_t blended =
            gdi::BlendPixel(p | (p2 << 8) | (p3 << 16) | 0xAB000000u, d | (d2 << 8) | (d3 << 16) | 0x12000000u, a);
        const std::uint32_t expected = channel(p, d, a) | (channel(p2, d2, a) << 8) | (channel(p3, d3, a) << 16);
        if (blended != expected && ++wrong <= 5) {
          ADD_FAILURE() << "a " << a << " p " << p << " d " << d << ": " << blended << " not " << expected;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Characters drawn one by one come from kept coverage found by byte; a
// change of font or of character, and the kept runs being let go when
// there are too many, must each be seen. Each drawing matches
// the same character drawn afresh (a translating world transform draws
// without kept coverage).
TEST(RasterShortcuts, KeptCharactersFollowFontAndCharacter) {
  CFont serif, sans;
  ASSERT_TRUE(serif.CreateFont(-19, 0, 0, 0, FW_NORMAL, FALSE, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman"));
  ASSERT_TRUE(sans.CreateFont(-19, 0, 0, 0, FW_BOLD, FALSE, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
  auto draw = [](CDC& dc, CFont& font, const char* text, bool afresh) {
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(30, 30, 160));
    const int length = static_cast<int>(std::string(text).size());
    if (afresh) {
      dc.SetGraphicsMode(GM_ADVANCED);
      const XFORM shift{1, 0, 0, 1, 2, 1};
      dc.SetWorldTransform(&shift);
      dc.TextOut(3 - 2, 4 - 1, text, length);
      dc.ModifyWorldTransform(nullptr, MWT_IDENTITY);
      dc.SetGraphicsMode(GM_COMPATIBLE);
    } else {
      dc.TextOut(3, 4, text, length);
    }
    dc.SelectObject(old);
  };
  auto check = [&](CFont& font, const char* text, const char* what) {
    Surface kept(false, 30, 30), afresh(false, 30, 30);
    draw(kept.dc, font, text, false);
    draw(afresh.dc, font, text, true);
    EXPECT_EQ(kept.Pixels(), afresh.Pixels()) << what;
  };
  check(serif, "A", "first character");
  check(sans, "A", "same character in another font");
  check(serif, "g", "another character");
  check(serif, "A", "the first again");
  // More runs than are kept: they are let go, and with them what was
  // found by byte.
  {
    Surface scratch(false, 30, 30);
    CFont* old = scratch.dc.SelectObject(&serif);
    for (int i = 0; i < 4200; ++i) {
      const std::string run = std::to_string(i);
      scratch.dc.TextOut(1, 1, run.c_str(), static_cast<int>(run.size()));
    }
    scratch.dc.SelectObject(old);
  }
  check(serif, "A", "after the kept runs were let go");
  check(sans, "A", "the other font after the kept runs were let go");
}
