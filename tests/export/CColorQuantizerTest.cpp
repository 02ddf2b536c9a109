// Median-cut quantization to at most 256 colours.
#include "export/raster/CColorQuantizer.h"

#include <cstring>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFunctions.h"

namespace {

// Runs CColorQuantizer on small pictures and checks the packed 8-bit DIB it produces. Parse splits
// that result into header, colour table and indexes, and Colour turns a table entry back into the
// pixel layout, so a test can follow a pixel through its index to its final colour. Pictures with
// up to 256 colours are expected to come back exact, while those with more are only held to a
// tolerance or to chosen colours. CountingProgress records how often the quantizer reports a step.
class CountingProgress : public IProgressStepper {
 public:
  void StepIt() override { ++steps; }
  int steps = 0;
};

struct Result {
  BITMAPINFOHEADER header{};
  std::vector<RGBQUAD> table;
  std::vector<BYTE> indexes;
};

Result Parse(const CColorQuantizer& q) {
  Result r;
  const std::vector<BYTE>& data = q.GetResult();
  EXPECT_GE(data.size(), sizeof r.header);
  // EXPECT_GE records a failure but does not stop the function, so this return is what keeps the
  // copy below from reading past a short result.
  if (data.size() < sizeof r.header) return r;
  std::memcpy(&r.header, data.data(), sizeof r.header);
  r.table.resize(r.header.biClrUsed);
  std::memcpy(r.table.data(), data.data() + 40, r.table.size() * 4);
  // The indexes start after the 40-byte header and four bytes for each table entry, and run to the
  // end. Three entries put them at offset 52.
  r.indexes.assign(data.begin() + 40 + static_cast<std::ptrdiff_t>(r.table.size() * 4), data.end());
  return r;
}

// Gives 0x00RRGGBB, the layout of the input pixels, so the two compare directly once a pixel's top
// byte is masked off.
std::uint32_t Colour(const RGBQUAD& q) {
  return static_cast<std::uint32_t>(q.rgbBlue) | (q.rgbGreen << 8) | (q.rgbRed << 16);
}

}  // namespace

TEST(ColorQuantizer, OneColourGivesOneEntryAndZeroIndexes) {
  // The top byte is set to 0xFF to show that it does not count as part of the colour.
  const std::vector<std::uint32_t> pixels(6, 0xFF123456);
  auto q = std::make_unique<CColorQuantizer>();
  CountingProgress progress;
  q->QuantizePixels(pixels.data(), 3, 2, &progress, nullptr);
  EXPECT_EQ(progress.steps, 5);
  const Result r = Parse(*q);
  EXPECT_EQ(r.header.biBitCount, 8);
  EXPECT_EQ(r.header.biWidth, 3);
  EXPECT_EQ(r.header.biHeight, 2);
  ASSERT_EQ(r.table.size(), 1u);
  EXPECT_EQ(Colour(r.table[0]), 0x123456u);
  // Six indexes for a 3 x 2 picture: rows follow each other without padding to a multiple of 4.
  EXPECT_EQ(r.indexes, std::vector<BYTE>(6, 0));
}

TEST(ColorQuantizer, TwoHundredFiftySixColoursStayExact) {
  // 256 colours over an odd width, so unpadded rows show.
  std::vector<std::uint32_t> pixels(256 * 2);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t n = static_cast<std::uint32_t>(i % 256);
    // Red alone, 255 - n, already differs for each n, so there are exactly 256 distinct colours,
    // the most that fit without cutting.
    pixels[i] = (n * 7 % 256) | ((n * 13 % 256) << 8) | ((255 - n) << 16);
  }
  auto q = std::make_unique<CColorQuantizer>();
  // 512 / 7 gives 73 rows, so 511 pixels are passed and the final one of the vector is left out.
  // The 256 colours still all occur.
  q->QuantizePixels(pixels.data(), 7, static_cast<int>(pixels.size() / 7), nullptr, nullptr);
  const Result r = Parse(*q);
  ASSERT_EQ(r.table.size(), 256u);
  ASSERT_EQ(r.indexes.size(), 7 * (pixels.size() / 7));
  for (std::size_t i = 0; i < r.indexes.size(); ++i) {
    ASSERT_EQ(Colour(r.table[r.indexes[i]]), pixels[i] & 0xFFFFFF) << i;
  }
  // Boxes are made from the last pixel back, so the last pixel's colour
  // takes entry 0.
  EXPECT_EQ(r.indexes.back(), 0);
}

TEST(ColorQuantizer, MoreThan256ColoursAreCutIntoBoxesThatHoldThem) {
  std::vector<std::uint32_t> pixels;
  // 16 reds, 16 greens and 6 blues make 1536 different colours.
  for (int r = 0; r < 256; r += 17) {
    for (int g = 0; g < 256; g += 17) {
      for (int b = 0; b < 256; b += 51) pixels.push_back(static_cast<std::uint32_t>(b | (g << 8) | (r << 16)));
    }
  }
  ASSERT_GT(pixels.size(), 256u);
  auto q = std::make_unique<CColorQuantizer>();
  CountingProgress progress;
  q->QuantizePixels(pixels.data(), static_cast<int>(pixels.size()), 1, &progress, nullptr);
  EXPECT_EQ(progress.steps, 5);
  // The colour count is that of the distinct input colours, not of the table entries.
  EXPECT_EQ(q->GetColorCount(), static_cast<int>(pixels.size()));
  const Result r = Parse(*q);
  ASSERT_GE(r.table.size(), 2u);
  ASSERT_LE(r.table.size(), 256u);
  // Each pixel lands in an entry whose colour is near it: every channel is
  // the middle of a box that encloses the pixel.
  int worst = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const RGBQUAD& e = r.table[r.indexes[i]];
    const int db = std::abs(e.rgbBlue - static_cast<int>(pixels[i] & 0xFF));
    const int dg = std::abs(e.rgbGreen - static_cast<int>((pixels[i] >> 8) & 0xFF));
    const int dr = std::abs(e.rgbRed - static_cast<int>((pixels[i] >> 16) & 0xFF));
    worst = std::max({worst, db, dg, dr});
  }
  // A quarter of the channel range is the most that the middle of a box may lie from a pixel
  // inside it.
  EXPECT_LE(worst, 64);
  std::set<BYTE> used(r.indexes.begin(), r.indexes.end());
  EXPECT_EQ(used.size(), r.table.size());  // no box without a pixel
}

TEST(ColorQuantizer, TwoHundredFiftySevenColoursSplitByMedian) {
  // 257 greys: a single diagonal of the cube; the cut makes boxes along it.
  std::vector<std::uint32_t> pixels;
  for (int v = 0; v < 256; ++v) pixels.push_back(static_cast<std::uint32_t>(v | (v << 8) | (v << 16)));
  // This colour differs from black only in blue. It is the 257th, one more than the table holds,
  // so at least two colours must share an entry.
  pixels.push_back(0x000001);
  auto q = std::make_unique<CColorQuantizer>();
  q->QuantizePixels(pixels.data(), static_cast<int>(pixels.size()), 1, nullptr, nullptr);
  const Result r = Parse(*q);
  ASSERT_EQ(r.table.size(), 256u);
  // Black and the near-black pixel fall in the same box.
  EXPECT_EQ(r.indexes[0], r.indexes[256]);
  // White stays white: the last box is the single colour at the top.
  EXPECT_EQ(Colour(r.table[r.indexes[255]]), 0xFFFFFFu);
}

TEST(ColorQuantizer, PreferredColourIsKeptExactly) {
  std::vector<std::uint32_t> pixels;
  // 600 distinct colours, so the boxes are cut and their middles are not
  // the pixels' colours.
  for (int i = 0; i < 600; ++i) {
    // 37 is odd, so i * 37 % 256 takes 256 different values before it repeats. Red then moves on
    // by 80 for each block of 256, which keeps the 600 colours distinct.
    pixels.push_back(static_cast<std::uint32_t>((i * 37) % 256 | ((i * 11) % 256) << 8 | ((i / 256) * 80) << 16));
  }
  // This is pixel 10: blue 370 % 256 = 114, green 110, red 0. A COLORREF has red in its low byte
  // while the pixels have blue there, so the value cannot be copied across as it is.
  const COLORREF preferred = RGB(0, 10 * 11 % 256, 10 * 37 % 256);
  auto q = std::make_unique<CColorQuantizer>();
  q->QuantizePixels(pixels.data(), 600, 1, nullptr, &preferred);
  ASSERT_EQ(q->GetColorCount(), 600);
  const Result r = Parse(*q);
  const RGBQUAD& e = r.table[r.indexes[10]];
  EXPECT_EQ(e.rgbRed, GetRValue(preferred));
  EXPECT_EQ(e.rgbGreen, GetGValue(preferred));
  EXPECT_EQ(e.rgbBlue, GetBValue(preferred));
}

TEST(ColorQuantizer, QuantizeBitmapReadsBottomRowFirst) {
  const std::uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000};  // top row first
  // The negative height marks the rows as top-down. The result starts with the bottom row, so its
  // index 0 belongs to pixels[2] and its index 2 to pixels[0].
  BITMAPINFOHEADER h{40, 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HBITMAP bitmap = CreateDIBitmap(nullptr, &h, CBM_INIT, pixels, reinterpret_cast<const BITMAPINFO*>(&h),
                                  DIB_RGB_COLORS);
  auto q = std::make_unique<CColorQuantizer>();
  CountingProgress progress;
  q->QuantizeBitmap(bitmap, &progress);
  EXPECT_EQ(progress.steps, 5);
  const Result r = Parse(*q);
  ASSERT_EQ(r.table.size(), 3u);
  ASSERT_EQ(r.indexes.size(), 4u);
  EXPECT_EQ(Colour(r.table[r.indexes[0]]), 0x0000FFu);  // bottom-left
  EXPECT_EQ(Colour(r.table[r.indexes[2]]), 0xFF0000u);  // top-left
  HGLOBAL copy = q->CopyDibToGlobal();
  ASSERT_NE(copy, nullptr);
  // The global block belongs to the caller, who frees it, and has the same size as the stored
  // result.
  EXPECT_EQ(GlobalSize(copy), q->GetResultSize());
  GlobalFree(copy);
  DeleteObject(bitmap);
}

TEST(ColorQuantizer, RefusedPicturesLeaveNoResult) {
  const std::uint32_t pixel = 0;
  // A zero width, a negative height and a width one above 16384. Only one pixel is supplied, so
  // the size has to be refused before the pixels are read.
  for (const auto& size : {std::pair{0, 1}, std::pair{1, -1}, std::pair{16385, 1}}) {
    auto q = std::make_unique<CColorQuantizer>();
    q->QuantizePixels(&pixel, size.first, size.second, nullptr, nullptr);
    EXPECT_TRUE(q->GetResult().empty());
    EXPECT_EQ(q->CopyDibToGlobal(), nullptr);
  }
  auto q = std::make_unique<CColorQuantizer>();
  q->QuantizeBitmap(nullptr, nullptr);
  EXPECT_TRUE(q->GetResult().empty());
}
