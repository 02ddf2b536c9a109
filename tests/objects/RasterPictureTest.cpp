// The raster picture: sizes, BMP files and bitmap primitives, copies, the
// shared box behaviour, the resampling kernels and the drawing routes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "export/raster/DibUtils.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/VectorPrimitive.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiObjects.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/PictureScene.h"
#include "tests/support/TreePaths.h"

namespace {

using picture_scene::Scene;
using Pixels = std::vector<std::uint32_t>;

// The angle arguments are in radians; the tests cast to float where a kernel takes one.
constexpr double kRasterPicturePi = 3.14159265358979323846;

// The bitmap's pixels as 0xRRGGBB, top row first.
Pixels ReadPixels(HBITMAP bitmap) {
  // A DIB section's own bits reach its pixels when it is selected.
  HDC memory = ::CreateCompatibleDC(nullptr);
  ::SelectObject(memory, ::SelectObject(memory, bitmap));
  ::DeleteDC(memory);
  // GetObject fills in the real width and height, so the caller does not pass a size and the
  // result always holds width * height entries.
  BITMAP info{};
  ::GetObject(bitmap, sizeof info, &info);
  // The buffer has room for a full 256-entry colour table behind the header, more than a 32-bit
  // request needs. Zeroing it leaves biCompression at BI_RGB.
  std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = info.bmWidth;
  // A negative height asks for top-down rows, so pixel (x, y) lands at out[y * width + x]. With a
  // positive height the picture would come back upside down.
  h->biHeight = -info.bmHeight;
  h->biPlanes = 1;
  h->biBitCount = 32;
  Pixels out(static_cast<std::size_t>(info.bmWidth) * static_cast<std::size_t>(info.bmHeight));
  ::GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(info.bmHeight), out.data(),
              reinterpret_cast<BITMAPINFO*>(header.data()), DIB_RGB_COLORS);
  // The fourth byte of a 32-bit pixel carries no colour. Clearing it lets the tests compare with
  // plain 0xRRGGBB constants.
  for (std::uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

// A colour (0xRRGGBB) bitmap of width x height from top-down pixels.
HBITMAP MakeBitmap(int width, int height, const Pixels& pixels) {
  // The pixel vector must hold at least width * height entries, because CreateDIBitmap reads that
  // many without knowing the vector's size.
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = 32;
  HDC screen = ::GetDC(nullptr);
  // CBM_INIT copies the pixels into the new bitmap, so the vector may go away afterwards. A bare
  // header can pass as a BITMAPINFO here because 32-bit BI_RGB data has no colour table. The
  // caller owns the handle.
  HBITMAP bitmap = ::CreateDIBitmap(screen, &h, CBM_INIT, pixels.data(), reinterpret_cast<const BITMAPINFO*>(&h),
                                    DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

// The process id keeps test programs running at the same time apart. Within one process the same
// name gives the same path, so the loops that reuse a name remove the file after each case.
std::string TempPath(const char* name) {
  return std::string(::testing::TempDir()) + "raster_picture_" + std::to_string(::getpid()) + "_" + name;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete when the caller reads it.
void WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Copies the value in the machine's byte order; T alone decides how many bytes are written, so
// callers name it explicitly. There is no bounds check: the vector must already reach at +
// sizeof(T). memcpy keeps odd offsets legal.
template <class T>
void Put(std::vector<BYTE>& out, std::size_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

// A .bmp file: 14-byte file header, 40-byte info header, table, rows.
std::vector<BYTE> BmpFile(int width, int height, int bits, const std::vector<std::uint32_t>& table,
                          const std::vector<BYTE>& rows, DWORD compression = BI_RGB) {
  // The header and the table together: four table entries give 40 + 16 = 56, so the pixel rows
  // start at byte 70 of the file.
  const std::size_t info = 40 + table.size() * 4;
  std::vector<BYTE> file(14 + info + rows.size(), 0);
  // Stored low byte first, 0x4D42 becomes the letters B and M.
  Put<WORD>(file, 0, 0x4D42);
  Put<DWORD>(file, 2, static_cast<DWORD>(file.size()));
  Put<DWORD>(file, 10, static_cast<DWORD>(14 + info));
  // From here each offset is 14 plus the field's place in BITMAPINFOHEADER: the width is at 14 + 4
  // = 18, the depth at 14 + 14 = 28 and the count of used colours at 14 + 32 = 46.
  Put<DWORD>(file, 14, 40);
  Put<LONG>(file, 18, width);
  Put<LONG>(file, 22, height);
  Put<WORD>(file, 26, 1);
  Put<WORD>(file, 28, static_cast<WORD>(bits));
  Put<DWORD>(file, 30, compression);
  Put<DWORD>(file, 34, static_cast<DWORD>(rows.size()));
  Put<DWORD>(file, 46, static_cast<DWORD>(table.size()));
  // An entry written as 0xRRGGBB lies in the file as blue, green, red, zero, which is the order of
  // an RGBQUAD.
  for (std::size_t i = 0; i < table.size(); ++i) Put<DWORD>(file, 54 + i * 4, table[i]);
  std::memcpy(file.data() + 14 + info, rows.data(), rows.size());
  return file;
}

// The member initialisers take the counts at construction, so an instance must be declared before
// the first handle is made. Check must run after the scope holding the scene has closed; earlier,
// handles still in use would count as a difference.
struct GdiBalance {
  int objects = gdi::CountLiveObjects();
  int dcs = gdi::CountLiveDcs();
  void Check() const {
    EXPECT_EQ(gdi::CountLiveObjects(), objects);
    EXPECT_EQ(gdi::CountLiveDcs(), dcs);
  }
};

// ---- Sizes ----

TEST(RasterPictureSize, FromBitmapPixelsAtScreenResolutionAndDrawingScale) {
  struct Case {
    int width, height;
    double scale;
    double expectedW, expectedH;
  };
  // At scale 1 a pixel is 2.5 units wide: 100 pixels give 250 units, and scale 2 doubles that to
  // 500. The fraction is cut, not rounded: 99 * 2.5 = 247.5 becomes 247.
  const Case cases[] = {
      {100, 50, 1.0, 250, 125},
      {100, 50, 2.0, 500, 250},
      {1, 1, 1.0, 2, 2},     // 2.5 truncated
      {99, 99, 1.0, 247, 247},  // truncated before the minimum
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.page.drawing.scale.SetDouble(c.scale);
    auto* picture = scene.Add(new CRasterPictureObject);
    // The pixels are all zero because only the bitmap's size matters here. The TRUE at the end
    // asks SetBitmap to size the picture from the bitmap.
    picture->SetBitmap(MakeBitmap(c.width, c.height, Pixels(static_cast<std::size_t>(c.width * c.height))), nullptr,
                       300, 400, TRUE);
    EXPECT_EQ(picture->m_Cells.Width.GetValue(), c.expectedW) << c.width << " px at scale " << c.scale;
    EXPECT_EQ(picture->m_Cells.Height.GetValue(), c.expectedH);
    // The point given to SetBitmap becomes the origin unchanged, whatever the size. The local pin
    // is half the size and keeps its fraction: a width of 247 gives 123.5.
    EXPECT_EQ(picture->m_Cells.OriginX.GetValue(), 300);
    EXPECT_EQ(picture->m_Cells.LocPinX.GetValue(), c.expectedW / 2);
    EXPECT_EQ(picture->m_Cells.LocPinY.GetValue(), c.expectedH / 2);
  }
}

// Without the resize flag SetBitmap leaves Width alone. With it, each cell is decided separately:
// the guarded Width keeps 77 while Height still takes 50 * 2.5 = 125 from the bitmap.
TEST(RasterPictureSize, NewPictureAndResizeFlag) {
  Scene scene;
  auto* picture = scene.Add(new CRasterPictureObject);
  EXPECT_EQ(picture->m_LinePattern, 0);
  EXPECT_EQ(picture->GetDblClickAction(), 1);
  EXPECT_EQ(picture->m_Extra1, 0u);
  EXPECT_EQ(picture->m_Extra2, 0u);
  picture->m_Cells.Width.SetDouble(77);
  picture->SetBitmap(MakeBitmap(100, 50, Pixels(5000)), nullptr, 1, 2, FALSE);
  EXPECT_EQ(picture->m_Cells.Width.GetValue(), 77);
  // A guarded Width stays; the local pin follows what Width holds.
  picture->m_Cells.Width.SetFormula("=77");
  picture->m_Cells.Width.SetStateBits(CellUserFormula);
  picture->SetBitmap(MakeBitmap(100, 50, Pixels(5000)), nullptr, 1, 2, TRUE);
  EXPECT_EQ(picture->m_Cells.Width.GetValue(), 77);
  // Half of the kept 77, not half of the 250 that the bitmap would have given.
  EXPECT_EQ(picture->m_Cells.LocPinX.GetValue(), 38.5);
  EXPECT_EQ(picture->m_Cells.Height.GetValue(), 125);
}

// Three bitmaps pass through one picture. The second SetBitmap must free the first handle,
// AttachBitmap the second, and the end of the scene the third; a missed one shows in the counts.
TEST(RasterPictureSize, ReplacedAndDestroyedHandlesAreReleased) {
  const GdiBalance balance;
  {
    Scene scene;
    auto* picture = scene.Add(new CRasterPictureObject);
    picture->SetBitmap(MakeBitmap(4, 4, Pixels(16)), nullptr, 0, 0, TRUE);
    picture->SetBitmap(MakeBitmap(4, 4, Pixels(16)), nullptr, 0, 0, TRUE);
    CBitmap attached;
    attached.Attach(MakeBitmap(2, 2, Pixels(4)));
    picture->AttachBitmap(&attached, nullptr, 0, 0);
    // AttachBitmap takes the handle out of the CBitmap. If both kept it, the CBitmap and the
    // picture would each delete the same bitmap.
    EXPECT_EQ(attached.GetSafeHandle(), nullptr);
  }
  balance.Check();
}

// ---- Bitmap primitives ----

// A primitive over heap blocks, as the importers hand them over.
CBitmapPrimitive* Primitive(int width, int height, int bits, int rowBytes, const std::vector<BYTE>& pixels,
                            const std::vector<BYTE>& table = {}) {
  auto* p = new CBitmapPrimitive;
  // The box is ten units per pixel and starts at (10, 20), so 3 by 2 pixels span (10, 20) to (40,
  // 40). That differs from the 2.5 units of SetBitmap, which shows where a size came from.
  p->m_P1 = CDoublePoint(10, 20);
  p->m_P2 = CDoublePoint(10 + width * 10.0, 20 + height * 10.0);
  p->m_Width = width;
  p->m_Height = height;
  p->m_BitsPerPixel = bits;
  p->m_RowBytes = rowBytes;
  p->m_PixelBytes = pixels.size();
  // The extra byte keeps the request above zero for an empty pixel vector. m_PixelBytes holds the
  // count without it, so a check against the block's size sees the real length.
  p->m_Pixels.reset(static_cast<std::uint8_t*>(std::malloc(pixels.size() + 1)));
  std::memcpy(p->m_Pixels.get(), pixels.data(), pixels.size());
  if (!table.empty()) {
    p->m_ColorTableBytes = table.size();
    p->m_ColorTable.reset(static_cast<std::uint8_t*>(std::malloc(table.size())));
    std::memcpy(p->m_ColorTable.get(), table.data(), table.size());
  }
  return p;
}

// A picture-format colour table: big-endian components, count - 1 at byte 6.
std::vector<BYTE> ColourTable(int entries, int storedCount) {
  // An 8-byte head is followed by 8 bytes per entry. entries sets how much memory there is and
  // storedCount what the head claims, so a test can make the two disagree.
  std::vector<BYTE> table(8 + static_cast<std::size_t>(entries) * 8, 0);
  Put<WORD>(table, 6, static_cast<WORD>(storedCount - 1));
  for (int i = 0; i < entries; ++i) {
    // Entry i has red i, green 255 - i and a fixed blue: entry 0 is 0x00FF40 and entry 255 is
    // 0xFF0040. Only the high byte of each 16-bit component is filled, and the first two bytes of
    // the entry stay zero.
    BYTE* e = table.data() + 8 + i * 8;
    e[2] = static_cast<BYTE>(i);        // red high byte
    e[4] = static_cast<BYTE>(255 - i);  // green
    e[6] = 0x40;                        // blue
  }
  return table;
}

// One picture takes each primitive in turn, so every block also replaces the bitmap of the one
// before. The primitive itself stays with the test; only its memory blocks move to the picture.
TEST(RasterPicturePrimitive, DepthsTablesAndPlacement) {
  Scene scene;
  auto* picture = scene.Add(new CRasterPictureObject);
  {
    // One bit without a table: 0 black, 1 white; rows top-down.
    std::unique_ptr<CBitmapPrimitive> p(Primitive(3, 2, 1, 2, {0xA0, 0, 0x40, 0}));
    // 0xA0 starts with the bits 1 0 1, a white, black, white top row, and 0x40 with 0 1 0 for the
    // row below. The second byte of each row is padding that the row size of 2 skips.
    picture->SetFromBitmapPrimitive(p.get());
    EXPECT_EQ(p->m_Pixels, nullptr) << "the picture takes the rows";
    EXPECT_EQ(ReadPixels(picture->m_Bitmap), (Pixels{0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0}));
    // The size comes from the primitive's two points, not from its pixels: 40 - 10 = 30. The
    // origin is the middle of the box, (10 + 40) / 2 = 25 and (20 + 40) / 2 = 30.
    EXPECT_EQ(picture->m_Cells.Width.GetValue(), 30);
    EXPECT_EQ(picture->m_Cells.OriginX.GetValue(), 25);
    EXPECT_EQ(picture->m_Cells.OriginY.GetValue(), 30);
  }
  {
    // 256 table entries: index 255 takes the last entry's colour.
    std::unique_ptr<CBitmapPrimitive> p(Primitive(2, 1, 8, 2, {0, 255}, ColourTable(256, 256)));
    picture->SetFromBitmapPrimitive(p.get());
    EXPECT_EQ(ReadPixels(picture->m_Bitmap), (Pixels{0x00FF40, 0xFF0040}));
  }
  {
    // 16 bits are 5-5-5, width pixels a row.
    std::unique_ptr<CBitmapPrimitive> p(Primitive(2, 1, 16, 99, {0x00, 0x7C, 0x1F, 0x00}));
    // The row size of 99 would reach far past the 4-byte block, so this passes only if it is
    // ignored at 16 bits. The bytes 00 7C make 0x7C00, full red, and 1F 00 make 0x001F, full blue.
    picture->SetFromBitmapPrimitive(p.get());
    EXPECT_EQ(ReadPixels(picture->m_Bitmap), (Pixels{0xFF0000, 0x0000FF}));
  }
  {
    // Rows of a width that is no multiple of four bytes keep their pixels.
    std::unique_ptr<CBitmapPrimitive> p(Primitive(1, 2, 24, 3, {1, 2, 3, 4, 5, 6}));
    // Each row is 3 bytes with blue first, so 1, 2, 3 reads as 0x030201. If the second row were
    // taken from byte 4 instead of byte 3, its colour would be wrong.
    picture->SetFromBitmapPrimitive(p.get());
    EXPECT_EQ(ReadPixels(picture->m_Bitmap), (Pixels{0x030201, 0x060504}));
  }
  {
    // Half a unit wide: the drawing scale is the least size.
    std::unique_ptr<CBitmapPrimitive> p(Primitive(1, 1, 8, 1, {0}));
    p->m_P2.x = p->m_P1.x + 0.5;
    picture->SetFromBitmapPrimitive(p.get());
    EXPECT_EQ(picture->m_Cells.Width.GetValue(), 1);
  }
}

TEST(RasterPicturePrimitive, MalformedPrimitivesAreRefusedAndKeepTheOldBitmap) {
  struct Case {
    const char* what;
    int width, height, bits, rowBytes;
    std::vector<BYTE> pixels;
    std::vector<BYTE> table;
  };
  // Each entry breaks one rule. Four rows of 4 bytes need 16 where the block has 4; two 32-bit
  // pixels need 8 where it has 4; the last table claims 200 entries but holds four.
  const std::vector<Case> cases = {
      {"two bits a pixel", 4, 1, 2, 4, {0, 0, 0, 0}, {}},
      {"rows past the block", 4, 4, 8, 4, {0, 0, 0, 0}, {}},
      {"a 32-bit row longer than the block", 2, 1, 32, 8, {0, 0, 0, 0}, {}},
      {"count beyond the table", 1, 1, 8, 1, {0}, ColourTable(4, 200)},
      {"a table shorter than its header", 1, 1, 8, 1, {0}, {0, 0, 0}},
      {"no width", 0, 1, 8, 1, {0}, {}},
      {"a side beyond the limit", 20000, 1, 8, 1, std::vector<BYTE>(20000), {}},
  };
  const GdiBalance balance;
  {
    Scene scene;
    auto* picture = scene.Add(new CRasterPictureObject);
    picture->SetBitmap(MakeBitmap(1, 1, Pixels{0x123456}), nullptr, 0, 0, TRUE);
    // The picture goes on owning this handle. It is kept only to show that a refusal leaves the
    // very same bitmap in place, not a copy.
    const HBITMAP old = picture->m_Bitmap;
    for (const Case& c : cases) {
      std::unique_ptr<CBitmapPrimitive> p(Primitive(c.width, c.height, c.bits, c.rowBytes, c.pixels, c.table));
      // A refusal is a thrown int, so a caller has to catch that type.
      EXPECT_THROW(picture->SetFromBitmapPrimitive(p.get()), int) << c.what;
      EXPECT_EQ(picture->m_Bitmap, old) << c.what;
      // The blocks are gone from the primitive even after a refusal, so a caller cannot try again
      // with the same one. The balance check covers only GDI handles, not this memory.
      EXPECT_TRUE(p->m_Pixels == nullptr && p->m_ColorTable == nullptr) << c.what;
    }
    // Without pixel rows the bitmap goes and nothing else changes.
    const double width = picture->m_Cells.Width.GetValue();
    // A primitive with no pixel rows is not an error: nothing is thrown, the old bitmap is
    // released, and the cells keep the last size.
    CBitmapPrimitive empty;
    picture->SetFromBitmapPrimitive(&empty);
    EXPECT_EQ(picture->m_Bitmap, nullptr);
    EXPECT_EQ(picture->m_Cells.Width.GetValue(), width);
  }
  balance.Check();
}

// ---- BMP files ----

TEST(RasterPictureBmp, DepthsAndRowOrdersDecode) {
  // 2 x 2 pictures: top row red, blue; bottom row green, white.
  const Pixels expected{0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF};
  // The entries stand in the order of the expected pixels, so index 0 is red, 1 blue, 2 green and
  // 3 white.
  const std::vector<std::uint32_t> table{0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF};
  struct Case {
    const char* what;
    int height;  // negative: top-down
    int bits;
    std::vector<std::uint32_t> table;
    std::vector<BYTE> rows;
    DWORD compression = BI_RGB;
  };
  // With a positive height the first stored row is the bottom one: 0x23 is green and white, then
  // 0x01 red and blue. At 16 bits the same four are 0x03E0, 0x7FFF, 0x7C00 and 0x001F. Rows are
  // padded to four bytes, so 24 bits take 6 + 2 bytes each.
  const std::vector<Case> cases = {
      {"1 bit", 2, 1, {0xFF0000, 0xFFFFFF}, {}},
      {"4 bits", 2, 4, table, {0x23, 0, 0, 0, 0x01, 0, 0, 0}},
      {"8 bits", 2, 8, table, {2, 3, 0, 0, 0, 1, 0, 0}},
      {"8 bits top-down", -2, 8, table, {0, 1, 0, 0, 2, 3, 0, 0}},
      {"16 bits", 2, 16, {}, {0xE0, 0x03, 0xFF, 0x7F, 0x00, 0x7C, 0x1F, 0x00}},
      {"24 bits", 2, 24, {}, {0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"32 bits top-down", -2, 32, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0}},
      // Runs of two, each line ended, then the end of the picture.
      {"4-bit runs", 2, 4, table, {2, 0x23, 0, 0, 2, 0x01, 0, 0, 0, 1}, BI_RLE4},
      {"8-bit runs", 2, 8, table, {1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1}, BI_RLE8},
  };
  Scene scene;
  for (const Case& c : cases) {
    std::vector<BYTE> rows = c.rows;
    Pixels want = expected;
    // Two colours cannot show the four-colour picture, so this depth gets its own rows and result.
    // The stored order is bottom row first while want lists the top row first.
    if (c.bits == 1) {
      // Bottom row 1 0 (white red), top row 0 1 (red white).
      rows = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
      want = {0xFF0000, 0xFFFFFF, 0xFFFFFF, 0xFF0000};
    }
    const std::string path = TempPath("depth.bmp");
    WriteFile(path, BmpFile(2, c.height, c.bits, c.table, rows, c.compression));
    auto* picture = scene.Add(new CRasterPictureObject);
    picture->LoadBmpFile(path.c_str(), 0, 0);
    EXPECT_EQ(ReadPixels(picture->m_Bitmap), want) << c.what;
    // Two pixels at 2.5 units each; the sign of the height and the depth must not change it.
    EXPECT_EQ(picture->m_Cells.Width.GetValue(), 5) << c.what;
    std::remove(path.c_str());
  }
}

TEST(RasterPictureBmp, MalformedFilesAreRefusedAndKeepTheOldBitmap) {
  // Two pixels of 3 bytes make 6, padded to 8, so two rows take 16 bytes and the whole file 14 +
  // 40 + 16 = 70. Each case damages a fresh copy in one place only.
  const std::vector<BYTE> good = BmpFile(2, 2, 24, {}, std::vector<BYTE>(16, 0x55));
  struct Case {
    const char* what;
    std::size_t at;  // where the damage goes; SIZE_MAX: cut the file there
    std::uint32_t value;
    int bytes;
  };
  const Case cases[] = {
      {"no BM signature", 0, 0x4142, 2},
      {"header size 0", 14, 0, 4},
      {"header size past the file", 14, 4000, 4},
      {"pixel offset past the file", 10, 100000, 4},
      {"pixel offset inside the header", 10, 20, 4},
      {"depth 7", 28, 7, 2},
      {"compression 9", 30, 9, 4},
      {"a side beyond the limit", 18, 20000, 4},
      {"a negative width", 18, 0xFFFFFFFE, 4},
      {"pixel rows cut short", SIZE_MAX, 14 + 40 + 10, 0},
      {"only the file header", SIZE_MAX, 14, 0},
  };
  const GdiBalance balance;
  {
    Scene scene;
    auto* picture = scene.Add(new CRasterPictureObject);
    picture->SetBitmap(MakeBitmap(1, 1, Pixels{0x123456}), nullptr, 0, 0, TRUE);
    const HBITMAP old = picture->m_Bitmap;
    for (const Case& c : cases) {
      std::vector<BYTE> file = good;
      // For the cut cases value is the new file length: 14 + 40 + 10 = 64 keeps both headers but
      // only 10 of the 16 pixel bytes.
      if (c.at == SIZE_MAX) {
        file.resize(c.value);
      } else {
        // Only the low bytes of value are copied, two for a WORD field and four for a DWORD or
        // LONG. 0xFFFFFFFE in the width field reads as -2.
        std::memcpy(file.data() + c.at, &c.value, static_cast<std::size_t>(c.bytes));
      }
      const std::string path = TempPath("bad.bmp");
      WriteFile(path, file);
      // The same fault has two outward forms: ReadBmpFile answers null, and LoadBmpFile turns that
      // into a thrown int and leaves the picture as it was.
      EXPECT_EQ(::ReadBmpFile(path.c_str()), nullptr) << c.what;
      EXPECT_THROW(picture->LoadBmpFile(path.c_str(), 0, 0), int) << c.what;
      EXPECT_EQ(picture->m_Bitmap, old) << c.what;
      std::remove(path.c_str());
    }
    // A file that cannot be opened is reported in the same way as a malformed one.
    EXPECT_THROW(picture->LoadBmpFile(TempPath("missing.bmp").c_str(), 0, 0), int);
  }
  balance.Check();
}

// What ImageMagick reads in a file: 0xRRGGBB per pixel, top row first.
Pixels ImageMagickPixels(const std::string& path, int* width) {
  // The txt output is one heading line, then one line per pixel with its x,y position and its
  // colour in hex after a hash. Turning alpha off leaves just the colour digits. Error text is
  // discarded, so a failed run gives an empty result.
  const std::string text = externaltools::Run("convert '" + path + "' -alpha off txt:- 2>/dev/null");
  Pixels out;
  // Starting at the first line break skips the heading. With no output there is no break, the loop
  // does not run, and the caller sees no pixels and a width of 0.
  std::size_t at = text.find('\n');
  *width = 0;
  while (at != std::string::npos && at + 1 < text.size()) {
    const std::size_t next = text.find('\n', at + 1);
    // The last line may have no line break of its own; then next is npos and the line runs to the
    // end of the text.
    const std::string line = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) {
      // Pixels are listed row by row from the top, so appending them gives the order of
      // ReadPixels. The width is not read from the heading but found as the greatest x plus one.
      out.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(hash + 1, 6), nullptr, 16)));
      *width = std::max(*width, std::stoi(line.substr(0, line.find(','))) + 1);
    }
    at = next;
  }
  return out;
}

TEST(RasterPictureBmp, FilesWrittenByImageMagickDecodeAsItReadsThem) {
  if (!externaltools::Have("convert")) GTEST_SKIP() << "ImageMagick (convert) is not installed";
  const char* files[] = {"im-1bit.bmp",  "im-4bit.bmp",  "im-8bit.bmp",          "im-rle8.bmp",
                         "im-16bit-565.bmp", "im-24bit.bmp", "im-32bit-bitfields.bmp", "im-os2.bmp"};
  Scene scene;
  for (const char* name : files) {
    const std::string path = treepaths::TestData() + "/pictures/" + name;
    int width = 0;
    const Pixels expected = ImageMagickPixels(path, &width);
    // Stops here if the tool could not read the file; otherwise an empty list would be compared
    // with real pixels and the failure would point at the decoder.
    ASSERT_FALSE(expected.empty()) << name;
    auto* picture = scene.Add(new CRasterPictureObject);
    picture->LoadBmpFile(path.c_str(), 0, 0);
    EXPECT_EQ(ReadPixels(picture->m_Bitmap), expected) << name;
    // Dividing by 0.4 is the same 2.5 units per pixel as in the size tests, cut to a whole number.
    EXPECT_EQ(picture->m_Cells.Width.GetValue(), std::trunc(width / 0.4)) << name;
  }
}

// ---- Copies and the shared box behaviour ----

TEST(RasterPictureShared, CloneHasItsOwnBitmapNoPaletteAndTheExtras) {
  const GdiBalance balance;
  {
    Scene scene;
    auto* picture = scene.Add(new CRasterPictureObject);
    const Pixels pixels{0x102030, 0x405060, 0x708090, 0xA0B0C0};
    LOGPALETTE palette{0x300, 1, {{1, 2, 3, 0}}};
    picture->SetBitmap(MakeBitmap(2, 2, pixels), ::CreatePalette(&palette), 0, 0, TRUE);
    picture->m_Extra1 = 7;
    picture->m_Extra2 = 9;
    std::unique_ptr<CMapObject> clone(picture->Clone());
    auto* copy = dynamic_cast<CRasterPictureObject*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->m_Bitmap, nullptr);
    EXPECT_NE(copy->m_Bitmap, picture->m_Bitmap);
    EXPECT_EQ(copy->m_Palette, nullptr);
    EXPECT_EQ(ReadPixels(copy->m_Bitmap), pixels);
    EXPECT_EQ(copy->m_Extra1, 7u);
    EXPECT_EQ(copy->m_Extra2, 9u);
    EXPECT_EQ(copy->m_Cells.Width.GetValue(), picture->m_Cells.Width.GetValue());
    // A bitmap that cannot be copied gives no clone at all.
    ::DeleteObject(picture->m_Bitmap);
    // The bitmap was deleted behind the picture's back to make the copy fail. Clone must then
    // answer null instead of giving a picture that lacks its bitmap.
    EXPECT_EQ(picture->Clone(), nullptr);
    // The handle is already deleted; clearing the member keeps the picture's destructor from
    // deleting it a second time.
    picture->m_Bitmap = nullptr;
  }
  balance.Check();
}

TEST(RasterPictureShared, ResizeHandleTableWithLocksAndTools) {
  Scene scene;
  auto* picture = scene.Add(new CRasterPictureObject);
  picture->SetBitmap(MakeBitmap(40, 40, Pixels(1600)), nullptr, 50, 50, TRUE);  // 100 x 100, corner at (0, 0)
  ASSERT_EQ(picture->m_Cells.Width.GetValue(), 100);
  struct Case {
    const char* what;
    int protection;
    int tool;
    double x, y;  // page point
    int expected;  // handle, or -1 for none
  };
  // Odd handles are sides and even ones corners: 0 at (0, 0), 1 at (0, 50), 3 at (50, 100), 4 at
  // (100, 100), 5 at (100, 50), 7 at (50, 0). The reach is strict, 4.9 hits and 5 does not. A lock
  // on one dimension refuses corners and the sides that would change it.
  const Case cases[] = {
      {"corner 0", 0, 0, 0, 0, 0},
      {"side 5", 0, 0, 100, 50, 5},
      {"4.9 to the right of handle 7", 0, 0, 54.9, 0, 7},
      {"5 to the right of handle 7", 0, 0, 55, 0, -1},
      {"resize tool", 0, 19, 100, 100, 4},
      {"rotate tool", 0, 1, 100, 100, -1},
      {"a drawing tool", 0, 5, 100, 100, -1},
      {"height locked: corner refused", LockHeight, 0, 0, 0, -1},
      {"height locked: side 1", LockHeight, 0, 0, 50, 1},
      {"height locked: side 3 refused", LockHeight, 0, 50, 100, -1},
      {"width locked: side 3", LockWidth, 0, 50, 100, 3},
      {"width locked: side 5 refused", LockWidth, 0, 100, 50, -1},
      {"both locked", LockWidth | LockHeight, 0, 50, 100, -1},
      {"aspect and width locked", LockAspect | LockWidth, 0, 50, 100, -1},
      {"aspect alone", LockAspect, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    picture->m_Protection = c.protection;
    scene.page.context.m_Tool = c.tool;
    // Reset for each case, so that a handle number left from an earlier hit cannot pass for this
    // one.
    int result[2] = {-1, -1};
    const int hit = picture->HitTestResizeHandle(c.x, c.y, result, 0, 1);
    EXPECT_EQ(hit, c.expected >= 0 ? 1 : 0) << c.what;
    // The stored index must go back to -1 on a miss. The case after handle 7 would otherwise still
    // report 7.
    EXPECT_EQ(picture->GetHitIndex(), c.expected) << c.what;
    if (c.expected >= 0) {
      EXPECT_EQ(result[0], c.expected) << c.what;
      EXPECT_EQ(result[1], HIT_RESIZE_HANDLE) << c.what;
    }
  }
  picture->m_Protection = 0;
  scene.page.context.m_Tool = 0;
  // A hidden handle 0 hides every handle after it.
  picture->m_ShapePoints.ElementAt(0).InUse = 0;
  int result[2] = {-1, -1};
  // The point is on handle 4, which is itself still in use; the search gives up at the first
  // handle that is not.
  EXPECT_EQ(picture->HitTestResizeHandle(100, 100, result, 0, 1), 0);
}

// HitTestBounds can succeed in two ways: by the point passed in, or by the rectangle kept in the
// page's context. On a hit it returns the picture itself.
TEST(RasterPictureShared, PointAndRectangleHits) {
  Scene scene;
  auto* picture = scene.Add(new CRasterPictureObject);
  picture->SetBitmap(MakeBitmap(40, 40, Pixels(1600)), nullptr, 150, 150, TRUE);  // (100, 100) - (200, 200)
  const CDoublePoint inside(150, 150);
  const CDoublePoint far(500, 500);
  EXPECT_EQ(picture->HitTestBounds(&inside, 3), picture);
  EXPECT_EQ(picture->HitTestBounds(&far, 3), nullptr);
  struct Case {
    const char* what;
    CDoubleRect rect;
    bool hit;
  };
  // The rectangle takes both x values first, then both y values. The picture starts at x = 100: a
  // rectangle ending at 100 touches and counts, one ending at 99.5 does not.
  const Case cases[] = {
      {"touching the left edge", CDoubleRect(0, 100, 0, 150), true},
      {"overlapping", CDoubleRect(150, 300, 150, 300), true},
      {"beside it", CDoubleRect(0, 99.5, 0, 300), false},
  };
  for (const Case& c : cases) {
    scene.page.context.m_HitRect = c.rect;
    // The far point cannot hit by itself, so any answer here comes from the context's rectangle.
    EXPECT_EQ(picture->HitTestBounds(&far, 3) != nullptr, c.hit) << c.what;
  }
  scene.page.context.m_HitRect = CDoubleRect();
}

// ---- Resampling kernels ----

// A packed bottom-up DIB whose rows (top row first) hold the given colour
// indexes (1, 4, 8 bits) or colours (16, 24, 32 bits).
HGLOBAL MakeDib(int width, int height, int bits, const std::vector<std::uint32_t>& values) {
  // Up to 8 bits the table is always full size: 2, 16 or 256 entries. Deeper pixels hold their
  // colour and need none.
  const int entries = bits <= 8 ? 1 << bits : 0;
  // Rows are rounded up to whole 32-bit words: three 24-bit pixels are 72 bits, rounded to 96, so
  // a row takes 12 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) & ~std::size_t{31}) / 8;
  const std::size_t size = 40 + static_cast<std::size_t>(entries) * 4 + stride * static_cast<std::size_t>(height);
  // The zero fill is needed: the 1-bit and 4-bit pixels are OR-ed into the rows, and the header
  // fields not set below must read as zero, which means uncompressed and a full table. The caller
  // frees the block.
  HGLOBAL dib = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* base = static_cast<BYTE*>(::GlobalLock(dib));
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(base);
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bits);
  auto* table = reinterpret_cast<RGBQUAD*>(base + 40);
  // Two entries give black and white. In the larger tables red falls as the index rises, so no two
  // indexes share a colour and a misplaced pixel shows.
  for (int i = 0; i < entries; ++i)
    table[i] = entries == 2 ? RGBQUAD{BYTE(i * 255), BYTE(i * 255), BYTE(i * 255), 0}
                            : RGBQUAD{BYTE(i * 7), BYTE(i), BYTE(255 - i), 0};
  BYTE* rows = base + 40 + entries * 4;
  for (int y = 0; y < height; ++y) {
    // Values come top row first but the DIB is stored bottom-up, so row 0 goes to the end of the
    // block and the last row to its start.
    BYTE* row = rows + stride * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = values[static_cast<std::size_t>(y * width + x)];
      // The leftmost pixel takes the high bit or the high nibble of its byte. At 16 bits and more,
      // the low bytes of the value are copied, which puts blue first.
      switch (bits) {
        case 1: if (v != 0) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8))); break;
        case 4: row[x / 2] = static_cast<BYTE>(row[x / 2] | (x % 2 == 0 ? v << 4 : v)); break;
        case 8: row[x] = static_cast<BYTE>(v); break;
        case 16: std::memcpy(row + x * 2, &v, 2); break;
        case 24: std::memcpy(row + x * 3, &v, 3); break;
        case 32: std::memcpy(row + x * 4, &v, 4); break;
      }
    }
  }
  ::GlobalUnlock(dib);
  return dib;
}

// The colours of a DIB's own pixels, top row first.
Pixels DibColours(int width, int height, int bits, const std::vector<std::uint32_t>& values) {
  // Lets DibToBitmap do the conversion, so table lookups and the widening of 5-bit components need
  // not be repeated by hand in the expected values.
  HGLOBAL dib = MakeDib(width, height, bits, values);
  HBITMAP bitmap = DibToBitmap(dib);
  Pixels out = ReadPixels(bitmap);
  ::DeleteObject(bitmap);
  ::GlobalFree(dib);
  return out;
}

// Distinct values for each depth.
std::vector<std::uint32_t> Values(int bits, int count) {
  // The values fit their depth only for short lists: 4 bits run out after 13 pixels and 8 bits
  // likewise, at 12 * 20 + 5 = 245. The tests ask for six at most. At 1 bit the values merely
  // alternate.
  std::vector<std::uint32_t> out;
  for (int i = 0; i < count; ++i) {
    switch (bits) {
      case 1: out.push_back(static_cast<std::uint32_t>(i % 2)); break;
      case 4: out.push_back(static_cast<std::uint32_t>(i + 3)); break;
      case 8: out.push_back(static_cast<std::uint32_t>(i * 20 + 5)); break;
      // 0x0421 has the lowest bit of each of the three 5-bit components set, so every pixel is one
      // step brighter in all of them.
      case 16: out.push_back(static_cast<std::uint32_t>(0x0421 * (i + 1))); break;
      default: out.push_back(static_cast<std::uint32_t>(0x102030 * (i + 1))); break;
    }
  }
  return out;
}

using ScaleFn = HBITMAP (*)(CDC*, HGLOBAL, const int*);

// Expected colours: source index sourceIndex[i] for each target pixel.
Pixels Pick(const Pixels& source, const std::vector<int>& sourceIndex) {
  Pixels out;
  for (int i : sourceIndex) out.push_back(source[static_cast<std::size_t>(i)]);
  return out;
}

TEST(RasterPictureResampling, ScaleKernelsAtEveryDepth) {
  struct Case {
    const char* what;
    ScaleFn fn;
    int width, height;  // source
    int tw, th;
    std::vector<int> expected;  // source pixel of each target pixel, top row first
  };
  // A 3 by 2 source is numbered 0 1 2 over 3 4 5. Mirroring in x reverses each row, in y swaps the
  // rows, and both together count down from 5 to 0. Doubling the width repeats each pixel.
  const std::vector<Case> cases = {
      {"identity", &CRasterPictureObject::ScaleDib, 3, 2, 3, 2, {0, 1, 2, 3, 4, 5}},
      {"twice as wide", &CRasterPictureObject::ScaleDib, 2, 1, 4, 1, {0, 0, 1, 1}},
      {"mirror x", &CRasterPictureObject::ScaleDibMirrorX, 3, 2, 3, 2, {2, 1, 0, 5, 4, 3}},
      {"mirror y", &CRasterPictureObject::ScaleDibMirrorY, 3, 2, 3, 2, {3, 4, 5, 0, 1, 2}},
      {"mirror xy", &CRasterPictureObject::ScaleDibMirrorXY, 3, 2, 3, 2, {5, 4, 3, 2, 1, 0}},
  };
  CDC screen;
  screen.Attach(::CreateCompatibleDC(nullptr));
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    for (const Case& c : cases) {
      const std::vector<std::uint32_t> values = Values(bits, c.width * c.height);
      const Pixels source = DibColours(c.width, c.height, bits, values);
      HGLOBAL dib = MakeDib(c.width, c.height, bits, values);
      // The target width and height in pixels, passed apart from the source size that the kernel
      // reads from the DIB's header.
      const int size[2] = {c.tw, c.th};
      HBITMAP out = c.fn(&screen, dib, size);
      ASSERT_NE(out, nullptr) << c.what << " at " << bits;
      // The kernel returns a new bitmap for the caller to delete, and the DIB stays with the
      // caller too; both are freed on each pass.
      EXPECT_EQ(ReadPixels(out), Pick(source, c.expected)) << c.what << " at " << bits << " bits";
      ::DeleteObject(out);
      ::GlobalFree(dib);
    }
  }
}

TEST(RasterPictureResampling, QuarterTurnOfATwoByThreeMap) {
  CDC screen;
  screen.Attach(::CreateCompatibleDC(nullptr));
  for (int bits : {8, 24}) {
    const std::vector<std::uint32_t> values = Values(bits, 6);
    // The source is numbered 0 1, 2 3, 4 5 from the top, so its second column is 1, 3, 5.
    const Pixels source = DibColours(2, 3, bits, values);
    HGLOBAL dib = MakeDib(2, 3, bits, values);
    // RotateDib reads the source size from this array and writes the size of the rotated box back
    // into it, so it must be set afresh before every call.
    double size[2] = {2, 3};
    HBITMAP out = CRasterPictureObject::RotateDib(&screen, dib, static_cast<float>(-kRasterPicturePi / 2), size, 0, 0, FALSE);
    ASSERT_NE(out, nullptr);
    // Corners rounded half up toward zero make the box 3 x 1: the stored
    // rows' second column, laid out along the row.
    EXPECT_EQ(size[0], 3);
    EXPECT_EQ(size[1], 1);
    // The DIB is stored from the bottom row up, so the second column is met as 5, 3, 1.
    EXPECT_EQ(ReadPixels(out), Pick(source, {5, 3, 1})) << bits << " bits";
    ::DeleteObject(out);
    ::GlobalFree(dib);
  }
}

TEST(RasterPictureResampling, RotatedCornersKeepTheBackgroundOrWhite) {
  // The backdrop is a blue that occurs neither in the green picture nor in the white fill, so a
  // corner pixel tells which of the two was used.
  HDC target = CreateRasterDC(64, 64, RGB(0, 0, 200));
  CDC dc;
  dc.Attach(target);
  for (const BOOL capture : {TRUE, FALSE}) {
    HGLOBAL dib = MakeDib(8, 8, 24, std::vector<std::uint32_t>(64, 0x00FF00));
    double size[2] = {8, 8};
    HBITMAP out = CRasterPictureObject::RotateDib(&dc, dib, static_cast<float>(kRasterPicturePi / 4), size, 0, 0, capture);
    ASSERT_NE(out, nullptr);
    const Pixels pixels = ReadPixels(out);
    // The first pixel is the top left corner of the rotated box, which an eighth of a turn leaves
    // uncovered. With capture it shows the target's blue, without it white.
    EXPECT_EQ(pixels.front(), capture ? 0x0000C8u : 0xFFFFFFu);
    // size now holds the rotated box, so this index lands in the middle rows, where the turned
    // square covers the box.
    EXPECT_EQ(pixels[pixels.size() / 2 + static_cast<std::size_t>(size[0]) / 2], 0x00FF00u);
    ::DeleteObject(out);
    ::GlobalFree(dib);
  }
}

TEST(RasterPictureResampling, RotatePointRoundedHalfUp) {
  const double point[2] = {10, 0};
  int out[2];
  // A quarter turn takes the x axis to the y axis. The float angle is not exactly a right angle,
  // so x comes out as a tiny fraction and must still round to 0.
  RotatePointRounded(out, point, static_cast<float>(kRasterPicturePi / 2));
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 10);
  RotatePointRounded(out, point, 0);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 0);
}

// ---- Drawing ----

struct DrawnPicture {
  // The kind picks the device the scene draws on; the tests below use 1 for the screen, 2 for a
  // printer, 3 for a metafile and 5 for PostScript.
  explicit DrawnPicture(int kind) : scene(kind) {
    picture = scene.Add(new CRasterPictureObject);
    picture->SetBitmap(MakeBitmap(40, 20, Pixels(800, 0x336699)), nullptr, 100, 100, TRUE);  // 100 x 50
    // An extent well beyond the picture on all sides, so that it is not left out as being out of
    // view.
    picture->m_ExtentRect = CDoubleRect(0, 1000, 0, 1000);
    // The result is dropped: calls made while setting up are not what the tests look at.
    scene.Calls();
  }
  Scene scene;
  CRasterPictureObject* picture;
};

// Compares only the beginning of each call, so a test can fix the leading arguments and leave the
// rest open.
bool RasterPictureHas(const std::vector<std::string>& calls, const std::string& start) {
  for (const std::string& call : calls)
    if (call.rfind(start, 0) == 0) return true;
  return false;
}

TEST(RasterPictureDraw, ScreenBlitsAtTheRoundedDeviceSizeWithoutFrame) {
  DrawnPicture drawn(1);
  EXPECT_EQ(drawn.picture->IsVisibleInView(), 1);
  const std::vector<std::string> calls = drawn.scene.Calls();
  // The picture's corner is at (50, 75) and a unit is 0.4 pixels: 50 and 75 become 20 and 30, and
  // 100 by 50 becomes 40 by 20.
  EXPECT_TRUE(RasterPictureHas(calls, "BitBlt(20,30,40,20")) << ::testing::PrintToString(calls);
  EXPECT_FALSE(RasterPictureHas(calls, "LineTo"));
  EXPECT_FALSE(RasterPictureHas(calls, "StretchBlt"));
}

TEST(RasterPictureDraw, MetafileStretchesTheScreenPixelSize) {
  DrawnPicture drawn(3);
  drawn.picture->m_Cells.Width.SetDouble(100);  // 10 x 10 mm
  drawn.picture->m_Cells.Height.SetDouble(100);
  drawn.picture->UpdateHandlePoints();
  EXPECT_EQ(drawn.picture->IsVisibleInView(), 1);
  const std::vector<std::string> calls = drawn.scene.Calls();
  EXPECT_TRUE(RasterPictureHas(calls, "SetStretchBltMode(3)")) << ::testing::PrintToString(calls);
  // Setting Height directly leaves the local pin at 25, so the top stays at 100 - 25 = 75 and
  // still lands on 30. The source is 38 pixels square and the target 40, hence a stretch and not a
  // plain blit.
  EXPECT_TRUE(RasterPictureHas(calls, "StretchBlt(20,30,40,40,src,0,0,38,38")) << ::testing::PrintToString(calls);
}

TEST(RasterPictureDraw, PostScriptGetsTheOwnBitmapAngleAndMirror) {
  struct Case {
    int flipX, flipY;
    double angle;
    int mirror, width, height;
  };
  // Turned, the corners' rounded device points give slightly shorter sides.
  const Case cases[] = {{1, 0, 0.5, 1, 39, 19}, {0, 1, 0, 2, 40, 20}, {1, 1, 0, 0, 40, 20}, {0, 0, 0, 0, 40, 20}};
  for (const Case& c : cases) {
    DrawnPicture drawn(5);
    drawn.picture->m_Cells.FlipX.SetValue(static_cast<BYTE>(c.flipX));
    drawn.picture->m_Cells.FlipY.SetValue(static_cast<BYTE>(c.flipY));
    drawn.picture->m_Cells.Angle.SetDouble(c.angle);
    EXPECT_EQ(drawn.picture->IsVisibleInView(), 1);
    // Checked as an assertion because the next line takes element 0.
    ASSERT_EQ(drawn.scene.device->images.size(), 1u);
    const auto& image = drawn.scene.device->images[0];
    // The handle is the picture's own, not that of a turned copy: angle and mirror go to the
    // device as values and no pixels are resampled beforehand.
    EXPECT_EQ(image.bitmap, drawn.picture->m_Bitmap);
    EXPECT_EQ(image.mirror, c.mirror);
    EXPECT_DOUBLE_EQ(image.angle, c.angle);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_FALSE(RasterPictureHas(drawn.scene.Calls(), "BitBlt"));
  }
}

TEST(RasterPictureDraw, ShadowFrameAndZeroSize) {
  struct Case {
    const char* what;
    int kind, weight, shadow;
    double width;
    int answer;
    bool polygon, frame, blit;
    const char* pen;
  };
  // A unit is 0.4 pixels, so weight 5 gives a pen of 2, and a width of 1 rounds to 0 pixels: the
  // shadow is already drawn, but frame and bitmap are left out and the answer is 0. A width of
  // 50000 would need 20000 pixels; there the bitmap is skipped and the frame still drawn.
  const Case cases[] = {
      {"screen hairline and shadow", 1, 0, 1, 100, 1, true, true, true, "pen(solid,0"},
      {"printer hairline is one line scale", 2, 0, 0, 100, 1, false, true, true, "pen(solid,1"},
      {"weight 5 on the screen", 1, 5, 0, 100, 1, false, true, true, "pen(solid,2"},
      {"a gradient shadow makes no brush", 1, 1, 50, 100, 1, false, true, true, "pen(solid,1"},
      {"zero device width", 1, 1, 1, 1, 0, true, false, false, ""},
      {"no section for an oversized picture", 1, 1, 0, 50000, 1, false, true, false, "pen(solid,1"},
  };
  for (const Case& c : cases) {
    DrawnPicture drawn(c.kind);
    drawn.picture->m_LinePattern = 1;
    drawn.picture->m_LineWeight = c.weight;
    drawn.picture->m_ShadowPattern = c.shadow;
    drawn.picture->m_Cells.Width.SetDouble(c.width);
    EXPECT_EQ(drawn.picture->IsVisibleInView(), c.answer) << c.what;
    const std::vector<std::string> calls = GetRecordedCalls(drawn.scene.dc.m_hDC);
    const std::string all = ::testing::PrintToString(calls);
    EXPECT_EQ(RasterPictureHas(drawn.scene.Calls(), "Polygon"), c.polygon) << c.what << all;
    EXPECT_EQ(all.find("LineTo") != std::string::npos, c.frame) << c.what << all;
    EXPECT_EQ(all.find("BitBlt") != std::string::npos, c.blit) << c.what << all;
    // The pen is looked for only where a frame is expected; the zero-width case has no pen text to
    // compare.
    if (c.frame) {
      EXPECT_NE(all.find(c.pen), std::string::npos) << c.what << all;
    }
  }
}

TEST(RasterPictureDraw, TurnedPictureOnAPrinterHasWhiteCorners) {
  for (const int kind : {1, 2}) {
    DrawnPicture drawn(kind);
    HDC raster = CreateRasterDC(200, 200, RGB(0, 0, 200));
    const HDC recording = drawn.scene.dc.m_hDC;
    // A raster replaces the recording context so that pixels can be read back. Both handles are
    // switched, since drawing goes through one and queries through the other.
    drawn.scene.dc.m_hDC = drawn.scene.dc.m_hAttribDC = raster;
    drawn.picture->m_Cells.Angle.SetDouble(kRasterPicturePi / 4);
    EXPECT_EQ(drawn.picture->IsVisibleInView(), 1);
    // The rotated box's top left corner lies outside the turned picture.
    int left = 1000;
    int top = 1000;
    // The least x and least y over the four turned corners come from different corners, so
    // together they give the box's corner and not a point of the picture.
    for (const CDoublePoint local : {CDoublePoint(0, 0), CDoublePoint(100, 0), CDoublePoint(100, 50), CDoublePoint(0, 50)}) {
      POINT p;
      drawn.picture->LocalToDevice(&p, local);
      left = std::min<int>(left, p.x);
      top = std::min<int>(top, p.y);
    }
    // On the screen the blue backdrop shows through the uncovered corner; on the printer that
    // corner is painted white.
    EXPECT_EQ(drawn.scene.dc.GetPixel(left, top), kind == 1 ? RGB(0, 0, 200) : RGB(255, 255, 255)) << kind;
    // The scene must get its own context back before the raster is deleted, or it would be left
    // holding a dead handle.
    drawn.scene.dc.m_hDC = drawn.scene.dc.m_hAttribDC = recording;
    ::DeleteDC(raster);
  }
}

// Without a turn the picture spans (50, 75) to (150, 125). The shadow moves only the far corner,
// by 20 each way, to (170, 145).
TEST(RasterPictureShared, BoundsFollowTheTurnAndTheShadow) {
  Scene scene;
  auto* picture = scene.Add(new CRasterPictureObject);
  picture->SetBitmap(MakeBitmap(40, 20, Pixels(800)), nullptr, 100, 100, TRUE);  // 100 x 50
  picture->m_ShadowPattern = 1;
  picture->ComputeShadowRect();
  // The drawing's shadow offset is 20 in x and y.
  EXPECT_EQ(picture->m_BoundsCorner1.x, 50);
  EXPECT_EQ(picture->m_BoundsCorner1.y, 75);
  EXPECT_EQ(picture->m_BoundsCorner2.x, 170);
  EXPECT_EQ(picture->m_BoundsCorner2.y, 145);
}

// The two cases differ in their answer: a picture without a bitmap still answers 1, a picture
// being edited answers 0. Neither draws anything.
TEST(RasterPictureDraw, NothingWithoutBitmapAndNothingWhileEdited) {
  Scene scene;
  auto* picture = scene.Add(new CRasterPictureObject);
  picture->m_ExtentRect = CDoubleRect(0, 1000, 0, 1000);
  // Frame and shadow are switched on because they would otherwise draw calls of their own; without
  // a bitmap even they must stay away.
  picture->m_LinePattern = 1;
  picture->m_ShadowPattern = 1;
  EXPECT_EQ(picture->IsVisibleInView(), 1);
  EXPECT_TRUE(scene.Calls().empty());
  picture->SetBitmap(MakeBitmap(4, 4, Pixels(16)), nullptr, 10, 10, TRUE);
  picture->SetGeometryEditMode(5);
  EXPECT_EQ(picture->IsVisibleInView(), 0);
  EXPECT_TRUE(scene.Calls().empty());
}

}  // namespace
