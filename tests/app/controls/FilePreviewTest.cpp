// The preview pane: how pictures are fitted, which files it reads as what,
// the pictures each reader shows, and damaged files that show nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/controls/CFilePreviewStatic.h"
#include "export/raster/CImageFile.h"
#include "export/raster/DibUtils.h"
#include "export/raster/PngFile.h"
#include "export/raster/TgaFile.h"
#include "export/raster/TiffFile.h"
#include "platform/base/Paths.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/WinMetaFile.h"
#include "platform/shell/Resources.h"
#include "tests/platform/base/ScratchFolder.h"
#include "tests/support/TreePaths.h"

namespace {

// Checks a preview pane on three levels: the calculations that fit a picture and pick a kind from
// a file name, the painting of good and damaged files, and the calls sent to a recording device
// context. The painting tests share a fixture that sets the pane's path and kind, draws into a
// raster surface and probes single pixels. Expected positions follow from centring in whole
// pixels, so a changed pane size means working them out again. Samples come from the test data
// tree or are written by the tests, and damaged variants are cut or patched in memory and go
// through a scratch folder.
const std::string kPictures = treepaths::TestData() + "/pictures/";
const std::string kMetafiles = treepaths::TestData() + "/metafiles/";

// Binary mode and unformatted stream iterators keep every byte, whitespace included. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Worked out for a 200 x 100 pane. A 50 x 20 bitmap keeps its size at ((200 - 50) / 2, (100 - 20)
// / 2) = (75, 40). A 400 x 50 one is halved to 200 x 25 and its top, 37.5, is cut to 37. A 50 x
// 400 one is quartered to 12.5 wide, cut to 12, and so spans 94 to 106.
TEST(FilePreviewFit, BitmapsAreCentredAtTheirSizeOrReducedToThePane) {
  struct Case {
    const char* what;
    CSize bitmap;
    CRect expected;
    // Checked apart from the rectangle, which does not give it away: the 200 x 50 bitmap keeps its
    // size and still reports true.
    bool stretched;
  } const cases[] = {
      {"smaller both ways", {50, 20}, {75, 40, 125, 60}, false},
      {"wider only", {400, 50}, {0, 37, 200, 62}, true},
      {"higher only", {50, 400}, {94, 0, 106, 100}, true},
      // As wide as the pane is not smaller than it: drawn through the stretch.
      {"exactly as wide", {200, 50}, {0, 25, 200, 75}, true},
      {"larger both ways, same shape", {400, 200}, {0, 0, 200, 100}, true},
  };
  for (const Case& c : cases) {
    bool stretched = false;
    EXPECT_EQ(CFilePreviewStatic::FitBitmap(CRect(0, 0, 200, 100), c.bitmap, &stretched), c.expected) << c.what;
    EXPECT_EQ(stretched, c.stretched) << c.what;
  }
  bool stretched = false;
  // The offset (75, 40) is added to the pane's corner (10, 20), giving (85, 60); a pane at the
  // origin would not show a lost corner.
  EXPECT_EQ(CFilePreviewStatic::FitBitmap(CRect(10, 20, 210, 120), CSize(50, 20), &stretched), CRect(85, 60, 135, 80))
      << "the pane's own origin";
}

// Only the picture's width and height matter, not its corner: (-100, 7, 300, 107) counts as 400 x
// 100, is halved to 200 x 50 and starts at y = 1 + (100 - 50) / 2 = 26. A 25 x 50 picture is
// doubled to 50 x 100, whereas a small bitmap keeps its size. Without a height there is no shape
// to keep, so the whole inner pane is used.
TEST(FilePreviewFit, MetafilesFillThePaneLessOnePixelKeepingTheirShape) {
  // The pane 202 x 102 leaves an inner 200 x 100 from (1, 1).
  struct Case {
    const char* what;
    CRect picture;
    CRect expected;
  } const cases[] = {
      {"no picture rectangle", {0, 0, 0, 0}, {1, 1, 201, 101}},
      {"empty height", {0, 0, 500, 0}, {1, 1, 201, 101}},
      {"higher shape", {0, 0, 50, 100}, {76, 1, 126, 101}},
      {"small pictures are enlarged", {0, 0, 25, 50}, {76, 1, 126, 101}},
      {"wider shape", {-100, 7, 300, 107}, {1, 26, 201, 76}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CFilePreviewStatic::FitMetafile(CRect(0, 0, 202, 102), c.picture), c.expected) << c.what;
  }
}

// The mask uses the same bits that are returned as kinds: PNG is 32, so mask 63 admits it and
// 0x1F, which is 31, turns it into 0. TIFF and TGA, 64 and 128, need the wider 0xFF. Only an
// extension on the last path component counts, so a folder called dir.bmp or a file called bmp
// gives 0.
TEST(FilePreviewKind, ExtensionsCountInAnyCaseAndOnlyKindsInTheMask) {
  struct Case {
    const char* path;
    DWORD mask;
    int kind;
  } const cases[] = {
      {"C:\\Pictures\\a.bmp", 63, 1},       {"a.JPG", 63, 2},          {"a.Gif", 63, 4},
      {"a.emf", 63, 8},                     {"a.WMF", 63, 16},         {"a.png", 63, 32},
      {"scan.TIFF", 0xFF, 64},              {"scan.tif", 0xFF, 64},    {"scan.tga", 0xFF, 128},
      {"scan.tif", 63, 0},                  {"a.png", 0x1F, 0},        {"icon.bmp", 1, 1},
      {"icon.jpg", 1, 0},                   {"notes.txt", 0xFF, 0},    {"a.jpeg", 0xFF, 0},
      {"C:\\dir.bmp\\file", 0xFF, 0},       {"C:\\dir\\bmp", 0xFF, 0}, {"", 0xFF, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CFilePreviewStatic::KindOfFile(c.path, c.mask), c.kind) << c.path;
}

// A pane painted into a raster surface of its own size.
class FilePreviewPaint : public ::testing::Test {
 protected:
  static constexpr int kWidth = 40;
  static constexpr int kHeight = 20;

  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override { AfxSetResourceTables(nullptr); }

  // Paints the pane showing the file as the kind into a new surface.
  void Paint(const std::string& path, int kind, int width = kWidth, int height = kHeight) {
    m_width = width;
    m_height = height;
    m_surface.DeleteDC();
    // The surface starts in a colour of its own, not the face colour, so a pixel the pane fails to
    // paint makes Blank return false unless the two happen to be equal.
    m_surface.Attach(CreateRasterDC(width, height, RGB(1, 2, 3)));
    m_pane.m_path = PathFromNative(path);
    m_pane.m_kind = kind;
    m_pane.Draw(&m_surface, CRect(0, 0, width, height));
  }
  COLORREF At(int x, int y) const { return m_surface.GetPixel(x, y); }
  // Whether every pixel shows the background and nothing else.
  bool Blank() const {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) {
        if (At(x, y) != face) return false;
      }
    }
    return true;
  }
  // Close to the colour in every channel (lossy formats, smoothed edges).
  static bool Near(COLORREF actual, COLORREF expected, int tolerance) {
    // The byte channels widen to int before the subtraction, so 250 against 255 gives -5 and a
    // distance of 5, with no wraparound.
    return std::abs(GetRValue(actual) - GetRValue(expected)) <= tolerance &&
           std::abs(GetGValue(actual) - GetGValue(expected)) <= tolerance &&
           std::abs(GetBValue(actual) - GetBValue(expected)) <= tolerance;
  }

  ScratchFolder m_scratch;
  CFilePreviewStatic m_pane;
  CDC m_surface;
  int m_width = 0;
  int m_height = 0;
};

TEST_F(FilePreviewPaint, BmpFilesOfEveryDepthShowCentredWithTheirPaletteColours) {
  constexpr COLORREF kRed = RGB(255, 0, 0);
  constexpr COLORREF kBlue = RGB(0, 0, 255);
  // Two rows of four pixels, top row first, as ImageMagick reads them.
  const std::vector<COLORREF> eightColours = {kRed,         RGB(0, 255, 0),   kBlue,          RGB(255, 255, 255),
                                              RGB(0, 0, 0), RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)};
  struct Case {
    const char* file;
    std::vector<COLORREF> pixels;
  } const cases[] = {
      {"im-1bit-red-blue.bmp", {kRed, kBlue, kRed, kRed, kRed, kRed, kRed, kBlue}},
      {"im-4bit.bmp", eightColours},
      {"im-24bit.bmp", eightColours},
      // A 124-byte header with masks: the bits start where the file says.
      {"im-32bit-bitfields.bmp", eightColours},
  };
  for (const Case& c : cases) {
    Paint(kPictures + c.file, CFilePreviewStatic::kKindBmp);
    for (int i = 0; i < 8; ++i) {
      // The 4 x 2 picture is not scaled and starts at ((40 - 4) / 2, (20 - 2) / 2) = (18, 9).
      // Index i runs along the rows: 6 is column 2 of row 1, read at (20, 10).
      EXPECT_EQ(At(18 + i % 4, 9 + i / 4), c.pixels[static_cast<size_t>(i)]) << c.file << " pixel " << i;
    }
    EXPECT_EQ(At(17, 9), GetSysColor(COLOR_BTNFACE)) << c.file;
    EXPECT_EQ(At(22, 10), GetSysColor(COLOR_BTNFACE)) << c.file;
  }
  // 20 x 1 pixels through a 256-colour table: a ramp from blue to red.
  Paint(kPictures + "im-8bit.bmp", CFilePreviewStatic::kKindBmp);
  // The picture starts at ((40 - 20) / 2, (20 - 1) / 2) = (10, 9), the half pixel cut off. Twenty
  // columns make 19 steps of 255 / 19 = 13.42, so column 1 has red 13 and blue 242, and column 7
  // has 94 and 161.
  EXPECT_EQ(At(10, 9), RGB(0, 0, 255));
  EXPECT_EQ(At(11, 9), RGB(13, 0, 242));
  EXPECT_EQ(At(17, 9), RGB(94, 0, 161));
}

TEST_F(FilePreviewPaint, DamagedBmpFilesShowOnlyTheBackground) {
  const std::string good = ReadBytes(kPictures + "im-8bit.bmp");
  ASSERT_GT(good.size(), 100u);
  // Takes the string by value, so each case patches its own copy. The low byte goes first: 257 is
  // written as 01 01 00 00.
  const auto put32 = [](std::string bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
  };
  // The patched offsets are header fields: 10 is the offset of the pixel bits, 14 the information
  // header's size, 18 the width, 22 the height and 46 the number of colours used. Eight bits
  // address 256 colours, so 257 is one too many. A bits offset of 0xFFFFFFF0 can look valid if
  // added to in 32 bits, where 32 more wraps to 16. The height 0x80000000 has no positive
  // counterpart in a 32-bit int.
  struct Case {
    const char* what;
    std::string bytes;
  } const cases[] = {
      {"shorter than the file header", good.substr(0, 10)},
      {"short information header", good.substr(0, 30)},
      {"not BM", "XM" + good.substr(2)},
      {"huge colour count", put32(good, 46, 0xFFFFFFFFu)},
      {"colour count beyond the bit count", put32(good, 46, 257)},
      {"bits offset past the end", put32(good, 10, static_cast<std::uint32_t>(good.size()) + 100)},
      {"bits offset inside the headers", put32(good, 10, 20)},
      {"bits offset wrapping around", put32(good, 10, 0xFFFFFFF0u)},
      {"rows cut short", good.substr(0, good.size() - 8)},
      {"huge width", put32(good, 18, 0x7FFFFFFFu)},
      {"most negative height", put32(good, 22, 0x80000000u)},
      {"information header size past the file", put32(good, 14, 0x7FFFFFF0u)},
      {"seven bits a pixel", put32(good, 28, 0x00010007u)},
  };
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const BYTE*>(c.bytes.data());
    EXPECT_EQ(CFilePreviewStatic::BitmapFromBmpBytes(data, c.bytes.size()), nullptr) << c.what;
    m_scratch.WriteFile("bad.bmp", c.bytes);
    Paint(m_scratch.Path("bad.bmp"), CFilePreviewStatic::kKindBmp);
    EXPECT_TRUE(Blank()) << c.what;
  }
  Paint(m_scratch.Path("missing.bmp"), CFilePreviewStatic::kKindBmp);
  EXPECT_TRUE(Blank());
}

TEST_F(FilePreviewPaint, PlaceableWmfFitsItsBoundingBoxAndABareOneFillsThePane) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // The 200 x 100 picture in a pane of the same shape: shapes where drawn.
  Paint(kMetafiles + "shapes.wmf", CFilePreviewStatic::kKindWmf, 202, 102);
  // The picture fills the inner 200 x 100 at its own scale from (1, 1), so its point (40, 30) is
  // read at (41, 31).
  EXPECT_TRUE(Near(At(41, 31), RGB(255, 0, 0), 40)) << std::hex << At(41, 31);     // the rectangle
  EXPECT_TRUE(Near(At(131, 36), RGB(0, 0, 255), 40)) << std::hex << At(131, 36);   // the ellipse
  EXPECT_TRUE(Near(At(61, 81), RGB(0, 128, 0), 60)) << std::hex << At(61, 81);     // the triangle
  EXPECT_TRUE(Near(At(181, 21), RGB(255, 255, 255), 8)) << std::hex << At(181, 21);  // the ground
  EXPECT_EQ(At(0, 0), face);

  // In a pane twice as wide, the placeable one keeps its shape, centred...
  Paint(kMetafiles + "shapes.wmf", CFilePreviewStatic::kKindWmf, 402, 102);
  // The inner pane is 400 wide and the picture stays 200, so it starts at 1 + (400 - 200) / 2 =
  // 101 and column 100 is still background.
  EXPECT_EQ(At(100, 31), face);
  EXPECT_TRUE(Near(At(101 + 40, 31), RGB(255, 0, 0), 40));
  // ...and without its placeable header it is stretched over the pane.
  const std::string bare = ReadBytes(kMetafiles + "shapes.wmf").substr(kPlaceableHeaderSize);
  m_scratch.WriteFile("bare.wmf", bare);
  Paint(m_scratch.Path("bare.wmf"), CFilePreviewStatic::kKindWmf, 402, 102);
  EXPECT_TRUE(Near(At(100, 31), RGB(255, 0, 0), 40)) << std::hex << At(100, 31);
  // Only x is stretched, twofold: the ellipse point (130, 35) now lies at (1 + 260, 1 + 35) =
  // (261, 36).
  EXPECT_TRUE(Near(At(261, 36), RGB(0, 0, 255), 40)) << std::hex << At(261, 36);
  EXPECT_EQ(At(0, 50), face);
  EXPECT_NE(At(1, 50), face);
}

TEST_F(FilePreviewPaint, DamagedWmfFilesShowOnlyTheBackground) {
  const std::string good = ReadBytes(kMetafiles + "shapes.wmf");
  std::string wrongType = good;
  wrongType[kPlaceableHeaderSize] = 3;
  std::string hugeSize = good;
  // The size field lies 6 bytes into the metafile header, after the words for type, header size
  // and version. It now claims 0xFFFFFFFF, while the case below keeps only 200 bytes.
  for (int i = 0; i < 4; ++i) hugeSize[kPlaceableHeaderSize + 6 + static_cast<size_t>(i)] = '\xff';
  struct Case {
    const char* what;
    std::string bytes;
  } const cases[] = {
      {"three bytes", good.substr(0, 3)},
      {"placeable header cut", good.substr(0, 20)},
      {"metafile header cut", good.substr(0, kPlaceableHeaderSize + 10)},
      {"metafile type 3", wrongType},
      {"size far past the file", hugeSize.substr(0, 200)},
  };
  for (const Case& c : cases) {
    CRect picture;
    // The result is not asserted, because a handle for a cut metafile is acceptable; what counts
    // is that nothing shows when the same bytes are painted. A returned handle belongs to the
    // caller and is deleted here.
    HENHMETAFILE metafile = CFilePreviewStatic::EnhMetaFileFromWmfBytes(
        reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size(), &picture);
    if (metafile) DeleteEnhMetaFile(metafile);
    m_scratch.WriteFile("bad.wmf", c.bytes);
    Paint(m_scratch.Path("bad.wmf"), CFilePreviewStatic::kKindWmf);
    // A cut metafile may still draw what it holds; none of these does.
    EXPECT_TRUE(Blank()) << c.what;
  }
}

TEST_F(FilePreviewPaint, EmfFramesAreFittedToThePane) {
  Paint(kMetafiles + "shapes.emf", CFilePreviewStatic::kKindEmf, 202, 102);
  EXPECT_TRUE(Near(At(41, 31), RGB(255, 0, 0), 40)) << std::hex << At(41, 31);
  EXPECT_TRUE(Near(At(131, 36), RGB(0, 0, 255), 40)) << std::hex << At(131, 36);
  Paint(m_scratch.Path("missing.emf"), CFilePreviewStatic::kKindEmf);
  EXPECT_TRUE(Blank());
}

TEST_F(FilePreviewPaint, EachPictureReaderShowsItsFile) {
  constexpr COLORREF kColour = RGB(32, 80, 224);
  constexpr int kPictureWidth = 6;
  constexpr int kPictureHeight = 4;
  HGLOBAL dib = CreateEmptyDib(24, kPictureWidth, kPictureHeight);
  ASSERT_NE(dib, nullptr);
  {
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    BYTE* bits = reinterpret_cast<BYTE*>(header) + DibBitsOffset(header);
    // DIB rows are padded to a multiple of 4 bytes: 6 x 3 = 18 becomes 20.
    const size_t stride = (kPictureWidth * 3 + 3) / 4 * 4;
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        BYTE* pixel = bits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
        pixel[0] = GetBValue(kColour);
        pixel[1] = GetGValue(kColour);
        pixel[2] = GetRValue(kColour);
      }
    }
    GlobalUnlock(dib);
  }
  ASSERT_TRUE(WritePngFile(dib, PathFromNative(m_scratch.Path("a.png"))));
  ASSERT_TRUE(WriteTiffFile(dib, PathFromNative(m_scratch.Path("a.TIFF"))));
  ASSERT_TRUE(WriteTgaFile(dib, PathFromNative(m_scratch.Path("a.tga"))));
  GlobalFree(dib);
  // GIF holds palette pictures: one entry of the colour.
  for (int bits : {24, 8}) {
    CImageFile image;
    ASSERT_TRUE(image.Create(kPictureWidth, kPictureHeight, bits, 0));
    const BYTE entry[3] = {GetRValue(kColour), GetGValue(kColour), GetBValue(kColour)};
    if (bits == 8) ASSERT_TRUE(image.SetPalette(1, entry));
    for (int y = 0; y < kPictureHeight; ++y) {
      for (int x = 0; x < kPictureWidth; ++x) {
        if (bits == 8) {
          image.SetPixelIndex(x, y, 0);
        } else {
          image.SetPixelRGB(x, y, entry[0], entry[1], entry[2]);
        }
      }
    }
    const char* name = bits == 8 ? "a.gif" : "a.jpg";
    ASSERT_TRUE(image.Save(PathFromNative(m_scratch.Path(name)))) << name;
  }
  for (const char* name : {"a.png", "a.TIFF", "a.tga", "a.jpg", "a.gif"}) {
    const std::string path = m_scratch.Path(name);
    Paint(path, CFilePreviewStatic::KindOfFile(PathFromNative(path), 0xFF));
    const COLORREF middle = At(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Near(middle, kColour, 12)) << name << " " << std::hex << middle;
    EXPECT_EQ(At((kWidth - kPictureWidth) / 2 - 1, kHeight / 2), GetSysColor(COLOR_BTNFACE)) << name;
    // The same file damaged shows nothing.
    std::string bytes = m_scratch.ReadFile(name);
    // Twelve bytes leave the 8-byte PNG signature and the 6-byte GIF one whole, so recognising the
    // format is not enough: the reader must also notice that the rest is gone.
    m_scratch.WriteFile(name, bytes.substr(0, 12));
    Paint(path, CFilePreviewStatic::KindOfFile(PathFromNative(path), 0xFF));
    EXPECT_TRUE(Blank()) << name;
  }
}

TEST_F(FilePreviewPaint, OtherFilesSayPreviewNotAvailableAndAPaneSwitchedOffIsPlain) {
  CDC recording;
  recording.Attach(CreateRecordingDC(200, 100));
  m_pane.m_path = "C:\\notes.txt";
  m_pane.m_kind = CFilePreviewStatic::kKindNone;
  m_pane.Draw(&recording, CRect(0, 0, 200, 100));
  const std::vector<std::string> calls = GetRecordedCalls(recording.m_hDC);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].rfind("FillSolidRect(0,0,200,100,", 0), 0u) << calls[0];
  bool saidIt = false;
  for (const std::string& call : calls) saidIt = saidIt || call.find("\"Preview Not Available\"") != std::string::npos;
  EXPECT_TRUE(saidIt);

  ClearRecordedCalls(recording.m_hDC);
  m_pane.m_enabled = FALSE;
  m_pane.Draw(&recording, CRect(0, 0, 200, 100));
  EXPECT_EQ(GetRecordedCalls(recording.m_hDC).size(), 1u);

  // Kind -1 (nothing chosen yet) and an unknown kind draw only the ground.
  for (int kind : {-1, 256}) {
    ClearRecordedCalls(recording.m_hDC);
    // Switched on again, because a pane that is off also makes just one call and would hide a
    // wrongly handled kind. 256 is the first bit above those in mask 0xFF.
    m_pane.m_enabled = TRUE;
    m_pane.m_kind = kind;
    m_pane.Draw(&recording, CRect(0, 0, 200, 100));
    EXPECT_EQ(GetRecordedCalls(recording.m_hDC).size(), 1u) << kind;
  }
}

TEST_F(FilePreviewPaint, AGivenBitmapShowsWhenThereIsNoFileAndIsReplacedWhole) {
  auto* first = new CBitmap;
  ASSERT_TRUE(first->CreateBitmap(4, 4, 1, 32, nullptr));
  // The raw handle is noted before the pane takes ownership, since the CBitmap may not be touched
  // once the second one has replaced it.
  const HGDIOBJ firstHandle = first->m_hObject;
  m_pane.SetPreviewBitmap(first);
  auto* second = new CBitmap;
  const std::uint32_t green[4] = {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00};
  ASSERT_TRUE(second->CreateBitmap(2, 2, 1, 32, green));
  m_pane.SetPreviewBitmap(second);
  EXPECT_EQ(GetObjectType(firstHandle), 0u) << "the first bitmap's GDI object went with it";
  // Attached here and not through Paint, which would set a path and a kind. Both keep their
  // initial values, so the given bitmap is what the pane has to show.
  m_surface.Attach(CreateRasterDC(kWidth, kHeight, RGB(1, 2, 3)));
  m_width = kWidth;
  m_height = kHeight;
  m_pane.Draw(&m_surface, CRect(0, 0, kWidth, kHeight));
  EXPECT_EQ(At(19, 9), RGB(0, 255, 0));
  EXPECT_EQ(At(18, 9), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
