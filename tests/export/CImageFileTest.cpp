// Pictures through CImageFile: format choice, BMP, JPEG and GIF files,
// pixel access, palettes and drawing.
#include "export/raster/CImageFile.h"

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "export/raster/CJpegImageImpl.h"
#include "export/raster/JpegFiles.h"
#include "export/raster/RasterMessage.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "tests/export/BmpFixture.h"

using bmpfixture::Bmp;
using bmpfixture::TempPath;

namespace {

// Takes small pictures through CImageFile and the format implementations behind it: opening,
// saving, converting, pixel access, palettes and drawing. Most tests write a file to the temporary
// folder or create a picture in memory, then compare pixels with values worked out by hand. The
// ImageFile fixture replaces the raster message box with RecordMessage, which collects the texts
// in g_messages, so a test can check the exact wording or that nothing was shown. Image rows count
// from the bottom, whereas the device contexts used for drawing count from the top.
std::vector<std::string> g_messages;
// Title and text are joined by a bar, so a message with an empty title starts with "|". Returning
// 1, the value of IDOK, answers the box at once and keeps a test from waiting for a user.
int RecordMessage(const char* text, const char* title, UINT) {
  g_messages.push_back(std::string(title) + "|" + text);
  return 1;
}

class ImageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is global and outlives a test, so messages left by the one before would be counted
    // here.
    g_messages.clear();
    // The handler that was installed before is kept and put back in TearDown, so the recorder does
    // not stay active for tests outside this fixture.
    m_previous = SetRasterMessageBox(RecordMessage);
  }
  void TearDown() override { SetRasterMessageBox(m_previous); }

 private:
  RasterMessageBox m_previous = nullptr;
};

// 3 x 2 at 8 bits: bottom row indexes 0 1 2, top row 2 1 0.
std::string EightBitBmp(const char* name) {
  Bmp b;
  b.width = 3;
  b.height = 2;
  b.bitCount = 8;
  b.colorsUsed = 3;
  b.table = {0xFF0000, 0x00FF00, 0x0000FF};
  // Each row is three indexes and one padding byte. Entry 0 is red, 1 is green and 2 is blue.
  b.bits = {0, 1, 2, 0, 2, 1, 0, 0};
  return bmpfixture::WriteTemp(name, bmpfixture::Build(b));
}

// A failed read is recorded but does not stop the test, and the colour returned is then whatever
// the call left in r, g and b, which start as black.
COLORREF PixelOf(const CImageFile& image, int x, int y) {
  BYTE r = 0, g = 0, b = 0;
  EXPECT_EQ(image.GetPixelRGB(x, y, &r, &g, &b), 1);
  return RGB(r, g, b);
}

}  // namespace

TEST(ImageFileFormat, ExtensionChoosesTheFormat) {
  // Case does not matter, and what follows the last dot has to match as a whole: "a.b.Gif" is a
  // GIF, but "bmpx" and "jpg/x" match nothing. "jpeg" is not accepted as a spelling of "jpg".
  const std::pair<const char*, int> cases[] = {
      {"photo.JPG", 1}, {"photo.jpg", 1},  {"photo.jpeg", -1}, {"scan.tif", -1}, {"noextension", -1},
      {"dot.", -1},     {"a.b.Gif", 2},    {"x.bmp", 0},       {"x.png", 4},     {"x.XPM", 3},
      {"x.bmpx", -1},   {"dir.jpg/x", -1}, {".gif", 2},        {"", -1},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(CImageFile::FormatFromFileName(name), code) << name;
  EXPECT_EQ(CImageFile::FormatFromFileName(nullptr), -1);
}

TEST_F(ImageFile, BmpOpensWithPaletteAndSavesBack) {
  // With -1 as the format, the extension of the name decides which implementation opens the file.
  CImageFile image(EightBitBmp("open.bmp").c_str(), -1);
  ASSERT_TRUE(image.IsValid());
  EXPECT_EQ(image.GetFormat(), CImageFile::kFormatBmp);
  EXPECT_EQ(image.GetWidth(), 3);
  EXPECT_EQ(image.GetHeight(), 2);
  EXPECT_EQ(image.GetBitCount(), 8);
  // Three one-byte pixels are rounded up to a multiple of 4.
  EXPECT_EQ(image.GetStride(), 4);
  EXPECT_EQ(image.GetFlags(), 3);
  // y = 0 is the bottom row, 0 1 2, so x = 2 gives 2. The top row is 2 1 0, so its first pixel
  // gives 2 as well.
  EXPECT_EQ(image.GetPixelIndex(2, 0), 2);
  EXPECT_EQ(image.GetPixelIndex(0, 1), 2);
  EXPECT_EQ(PixelOf(image, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(image, 1, 1), RGB(0, 255, 0));
  // x = 3 falls on the padding byte of the row. It is refused by the width, not by the stride.
  EXPECT_EQ(image.GetPixelIndex(3, 0), -1);
  EXPECT_EQ(image.GetPixelIndex(0, -1), -1);

  const std::string copy = TempPath("copy.bmp");
  ASSERT_EQ(image.Save(copy.c_str()), 1);
  CImageFile again(copy.c_str(), -1);
  ASSERT_TRUE(again.IsValid());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(again.GetPixelIndex(x, y), image.GetPixelIndex(x, y));
      EXPECT_EQ(PixelOf(again, x, y), PixelOf(image, x, y));
    }
  }
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(ImageFile, FormatsWithoutImplementationOpenNothing) {
  const std::string bmp = EightBitBmp("plain.bmp");
  for (const char* name : {"picture.png", "picture.xpm", "picture.jpeg", "picture"}) {
    const std::string path = TempPath(name);
    // The content is a valid BMP under another extension, so only the name can make the opening
    // fail. The source file is written again in each round because the rename moves it away.
    std::rename(EightBitBmp("plain2.bmp").c_str(), path.c_str());
    CImageFile image(path.c_str(), -1);
    EXPECT_FALSE(image.IsValid()) << name;
    EXPECT_EQ(image.GetImpl(), nullptr) << name;
    EXPECT_EQ(image.GetWidth(), 0) << name;
  }
  CImageFile missing(TempPath("missing.bmp").c_str(), -1);
  EXPECT_FALSE(missing.IsValid());
}

TEST_F(ImageFile, SavingUnderGifNameHandsThePictureToGif) {
  CImageFile image(EightBitBmp("to-gif.bmp").c_str(), -1);
  ASSERT_TRUE(image.IsValid());
  // Kept only to compare addresses. Saving under another format replaces the implementation, so
  // this pointer must not be dereferenced afterwards.
  const CImageImpl* before = image.GetImpl();
  const std::string gif = TempPath("from-bmp.gif");
  ASSERT_EQ(image.Save(gif.c_str()), 1);
  EXPECT_NE(image.GetImpl(), before);
  // Saving does more than write a copy: the open picture itself now counts as a GIF.
  EXPECT_EQ(image.GetFormat(), CImageFile::kFormatGif);
  EXPECT_TRUE(image.IsValid());
  const std::vector<std::uint8_t> bytes = bmpfixture::ReadAll(gif);
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");

  CImageFile back(gif.c_str(), -1);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetBitCount(), 8);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // GIF compression is lossless, so the indexes must match exactly, and the row order must
      // survive both the writing and the reading.
      EXPECT_EQ(back.GetPixelIndex(x, y), image.GetPixelIndex(x, y)) << x << "," << y;
      EXPECT_EQ(PixelOf(back, x, y), PixelOf(image, x, y)) << x << "," << y;
    }
  }
}

TEST_F(ImageFile, TrueColourPictureIsRefusedAsGif) {
  CImageFile image;
  ASSERT_GT(image.Create(4, 4, 24, -1), 0);
  EXPECT_EQ(image.Save(TempPath("deep.gif").c_str()), 0);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "|GIF Images must be 8 bit or less");
}

TEST_F(ImageFile, ColourJpegRoundTripsAs24Bits) {
  CImageFile image;
  ASSERT_GT(image.Create(16, 8, 24, -1), 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The largest values are 15 * 16 = 240 for red and 7 * 32 = 224 for green, so the casts to
      // BYTE lose nothing.
      image.SetPixelRGB(x, y, static_cast<BYTE>(x * 16), static_cast<BYTE>(y * 32), 200);
    }
  }
  auto* jpeg = new CJpegImageImpl("");
  jpeg->SetQuality(95);
  const std::string path = TempPath("colour.jpg");
  {
    // Save through a JPEG implementation that keeps the higher quality.
    jpeg->TakeOver(*image.GetImpl());
    ASSERT_EQ(jpeg->Save(path.c_str()), 1);
    // The picture goes back to image before jpeg is deleted, because the comparison below reads
    // the original colours through image.
    image.GetImpl()->TakeOver(*jpeg);
    delete jpeg;
  }
  CImageFile back(path.c_str(), -1);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetBitCount(), 24);
  EXPECT_EQ(back.GetFlags(), 2);
  int worst = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const COLORREF want = PixelOf(image, x, y);
      const COLORREF got = PixelOf(back, x, y);
      // Only the largest difference in a single channel is kept, so one bad pixel cannot hide in
      // an average.
      worst = std::max({worst, std::abs(GetRValue(want) - GetRValue(got)), std::abs(GetGValue(want) - GetGValue(got)),
                        std::abs(GetBValue(want) - GetBValue(got))});
    }
  }
  // Chroma subsampling blurs the gradient a little; rows out of order or
  // channels swapped would be off by a hundred or more.
  EXPECT_LE(worst, 24);
}

TEST_F(ImageFile, GreyJpegFromBufferFollowsTheWeights) {
  // Flat colour blocks, so the compression leaves their levels alone.
  const int width = 16, height = 8;
  std::vector<BYTE> rgb(width * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* p = &rgb[(y * width + x) * 3];
      // The left half is pure red and the right half pure green. The border at x = 8 coincides
      // with JPEG's 8 x 8 blocks, so no block contains both colours.
      p[0] = x < 8 ? 255 : 0;
      p[1] = x < 8 ? 0 : 255;
      p[2] = 0;
    }
  }
  const std::string path = TempPath("grey.jpg");
  // The buffer is packed RGB without row padding, and passing false asks for a grey file instead
  // of a colour one.
  ASSERT_TRUE(WriteJpegFromBuffer(path.c_str(), rgb.data(), width, height, false, 100));
  CImageFile image(path.c_str(), -1);
  ASSERT_TRUE(image.IsValid());
  EXPECT_EQ(image.GetBitCount(), 8);
  EXPECT_EQ(image.GetFlags(), 3);
  BYTE r = 0, g = 0, b = 0;
  ASSERT_EQ(image.GetPixelRGB(2, 4, &r, &g, &b), 1);
  EXPECT_EQ(r, g);
  EXPECT_EQ(g, b);
  EXPECT_NEAR(r, 76, 2);  // 0.299 * 255
  // In a grey picture the index is itself the grey level. 0.587 * 255 is 149.7, and the tolerance
  // of 2 covers rounding and compression.
  EXPECT_NEAR(image.GetPixelIndex(12, 4), 149, 2);  // 0.587 * 255

  // Null pixels and a zero width are refused by the return value alone. A message box is kept for
  // a file that cannot be opened.
  EXPECT_FALSE(WriteJpegFromBuffer(path.c_str(), nullptr, width, height, true, 75));
  EXPECT_FALSE(WriteJpegFromBuffer(path.c_str(), rgb.data(), 0, height, true, 75));
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(ImageFile, JpegWriterReportsAFileItCannotOpen) {
  const BYTE rgb[3] = {1, 2, 3};
  // The folder is not created anywhere, so opening the file for writing must fail.
  const std::string path = TempPath("no-folder/x.jpg");
  EXPECT_FALSE(WriteJpegFromBuffer(path.c_str(), rgb, 1, 1, true, 75));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "|JpegFile :\nCan't open " + path + "\n");
}

TEST_F(ImageFile, DamagedJpegFailsQuietly) {
  const BYTE rgb[8 * 8 * 3] = {};
  const std::string good = TempPath("good.jpg");
  ASSERT_TRUE(WriteJpegFromBuffer(good.c_str(), rgb, 8, 8, true, 75));
  std::vector<std::uint8_t> bytes = bmpfixture::ReadAll(good);
  // FF D8 starts a JPEG stream and FF D9 ends it, so the second entry is correctly delimited but
  // holds no picture, while the third lacks even the start marker.
  const std::vector<std::vector<std::uint8_t>> damaged = {
      {bytes.begin(), bytes.begin() + 20},  // cut in the headers
      {0xFF, 0xD8, 0xFF, 0xD9},            // no frame at all
      {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'},
  };
  for (const auto& d : damaged) {
    CImageFile image(bmpfixture::WriteTemp("damaged.jpg", d).c_str(), -1);
    EXPECT_FALSE(image.IsValid());
  }
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(ImageFile, IndexesOfSmallDepthsTouchOnlyTheirBits) {
  for (int bits : {1, 4, 8}) {
    CImageFile image;
    // Nine pixels need a second byte at 1 bit, and at 4 bits the last one stands alone in the
    // fifth byte, so the step across byte borders is covered.
    ASSERT_GT(image.Create(9, 2, bits, -1), 0) << bits;
    const int top = (1 << bits) - 1;
    // Neighbours alternate between 0 and the largest index, which is 1, 15 or 255. At the small
    // depths they share a byte, so a write that touched too many bits would change the pixel
    // before it.
    for (int x = 0; x < 9; ++x) image.SetPixelIndex(x, 1, x % 2 ? top : 0);
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(image.GetPixelIndex(x, 1), x % 2 ? top : 0) << bits << " x=" << x;
      // Row 0 is not written, so it shows both that a new picture starts with zeros and that the
      // writes stayed in row 1.
      EXPECT_EQ(image.GetPixelIndex(x, 0), 0) << bits;
    }
  }
}

TEST_F(ImageFile, PaletteColoursGoThroughNearestEntry) {
  CImageFile image;
  ASSERT_GT(image.Create(2, 1, 8, -1), 0);
  const BYTE triples[] = {0, 0, 0, 250, 10, 10, 10, 10, 250};
  ASSERT_EQ(image.SetPalette(3, triples), 1);
  EXPECT_EQ(image.GetFlags(), 3);
  // Pure red is 5, 10 and 10 away from entry 1 but 255 away from black in red alone, so index 1 is
  // stored. Reading it back gives the entry's colour, not the one asked for.
  image.SetPixelRGB(0, 0, 255, 0, 0);
  image.SetPixelRGB(1, 0, 0, 0, 200);
  EXPECT_EQ(image.GetPixelIndex(0, 0), 1);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 2);
  EXPECT_EQ(PixelOf(image, 0, 0), RGB(250, 10, 10));
  // A second palette replaces the first without a message box.
  const BYTE grey[] = {128, 128, 128};
  // Replacing the palette does not remap the pixels: pixel 0 still holds index 1, although the new
  // palette has only entry 0.
  ASSERT_EQ(image.SetPaletteChannels(1, grey, nullptr, nullptr), 1);
  EXPECT_EQ(PixelOf(image, 0, 0), RGB(0, 0, 0));  // index 1 is past the palette
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(ImageFile, StretchDrawLeavesTransparentPixelsAlone) {
  CImageFile image;
  ASSERT_GT(image.Create(2, 1, 8, -1), 0);
  BYTE red[256] = {}, green[256] = {}, blue[256] = {};
  // 0 black, 1 blue, 2 white, 3 the transparent index.
  blue[1] = 255;
  red[2] = green[2] = blue[2] = 255;
  // The transparent entry has a colour of its own, so drawing it by mistake would show as dark red
  // and not pass for the background.
  red[3] = 40;
  ASSERT_EQ(image.SetPaletteChannels(256, red, green, blue), 1);
  image.SetPixelIndex(0, 0, 1);
  image.SetPixelIndex(1, 0, 3);
  image.GetImpl()->SetTransparentIndex(3);

  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap target;
  ASSERT_TRUE(target.CreateBitmap(4, 2, 1, 32, nullptr));
  CBitmap* old = dc.SelectObject(&target);
  dc.FillSolidRect(0, 0, 4, 2, RGB(0, 200, 0));
  // The 2 x 1 picture is doubled in both directions: columns 0 and 1 show the blue pixel, and
  // columns 2 and 3 belong to the transparent one and keep the green fill.
  ASSERT_EQ(image.StretchDraw(&dc, 0, 0, 4, 2), 1);
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(2, 0), RGB(0, 200, 0));
  EXPECT_EQ(dc.GetPixel(3, 1), RGB(0, 200, 0));
  EXPECT_EQ(image.GetPixelIndex(1, 0), 3);  // the picture is restored
  // A bitmap must not be deleted while it is selected into a device context, and target is
  // destroyed before dc, so the old one goes back in first.
  dc.SelectObject(old);
}

TEST_F(ImageFile, DrawAndCreateBitmapShowThePaletteColours) {
  CImageFile image(EightBitBmp("draw.bmp").c_str(), -1);
  ASSERT_TRUE(image.IsValid());
  // The caller owns the returned bitmap. It is created here before dc, so it also outlives it.
  std::unique_ptr<CBitmap> bitmap(image.CreateBitmap());
  ASSERT_NE(bitmap, nullptr);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap* old = dc.SelectObject(bitmap.get());
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 255));  // top-left: index 2
  EXPECT_EQ(dc.GetPixel(0, 1), RGB(255, 0, 0));
  dc.SelectObject(old);

  CBitmap canvas;
  ASSERT_TRUE(canvas.CreateBitmap(3, 2, 1, 32, nullptr));
  old = dc.SelectObject(&canvas);
  ASSERT_EQ(image.Draw(&dc, 0, 0), 1);
  // Device row 0 is the top row, 2 1 0, whose middle index 1 is green. Device row 1 is the bottom
  // row, where x = 2 holds index 2, blue.
  EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(dc.GetPixel(2, 1), RGB(0, 0, 255));
  dc.SelectObject(old);

  CImageFile empty;
  // A picture that was neither opened nor created reports failure from both calls and does not
  // crash.
  EXPECT_EQ(empty.Draw(&dc, 0, 0), 0);
  EXPECT_EQ(empty.CreateBitmap(), nullptr);
}

TEST_F(ImageFile, GifWithTransparencyKeepsItsIndex) {
  // With a code size of 2, clear is 4 and end is 5. The 3-bit codes 4, 0, 1, 5 are packed from the
  // low bit up: 4 + (0 << 3) + (1 << 6) + (5 << 9) = 0x0A44, stored as 44 0A.
  const std::vector<std::uint8_t> gif = {
      'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,  // 2 x 1, a two-entry global table
      0, 0, 0, 255, 255, 255,                                // black, white
      0x21, 0xF9, 4, 0x01, 0, 0, 1, 0,                       // transparent index 1
      0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,                       // the image
      2, 2, 0x44, 0x0A, 0,                                   // clear, 0, 1, end in 3-bit codes
      0x3B,
  };
  CImageFile image(bmpfixture::WriteTemp("transparent.gif", gif).c_str(), -1);
  ASSERT_TRUE(image.IsValid());
  EXPECT_EQ(image.GetFormat(), CImageFile::kFormatGif);
  // The picture is held at 8 bits even though the file's table has only two entries.
  EXPECT_EQ(image.GetBitCount(), 8);
  EXPECT_EQ(image.GetFlags(), 3);
  EXPECT_EQ(image.GetImpl()->GetTransparentIndex(), 1);
  EXPECT_EQ(image.GetPixelIndex(0, 0), 0);
  EXPECT_EQ(image.GetPixelIndex(1, 0), 1);

  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap target;
  ASSERT_TRUE(target.CreateBitmap(2, 1, 1, 32, nullptr));
  CBitmap* old = dc.SelectObject(&target);
  dc.FillSolidRect(0, 0, 2, 1, RGB(0, 200, 0));
  ASSERT_EQ(image.StretchDraw(&dc, 0, 0), 1);
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 0));
  // Index 1 is white in the table, so a transparent pixel drawn by mistake would be white here and
  // not green.
  EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 200, 0));
  dc.SelectObject(old);

  // Five bytes are fewer than the six of a GIF signature, so the reader also has to cope with a
  // file that ends inside it.
  CImageFile notGif(bmpfixture::WriteTemp("not.gif", {'G', 'I', 'F', '7', '8'}).c_str(), -1);
  EXPECT_FALSE(notGif.IsValid());
}
