// .bmp files read into and written from packed DIBs.
#include "export/raster/DibFiles.h"

#include <cstring>

#include <gtest/gtest.h>

#include "export/raster/DibUtils.h"
#include "platform/base/CMemFile.h"
#include "platform/gdi/Dib.h"
#include "tests/export/BmpFixture.h"

using bmpfixture::Bmp;
using bmpfixture::Build;

namespace {

// Builds .bmp images in memory, loads them through a temporary file or a CMemFile, and checks the
// packed DIB that comes out: a 40-byte header, the colour table, then the rows from the bottom up.
// Locked takes over a returned block, then unlocks and frees it at scope end, so such a handle
// must not be freed again. A refused load leaves data null, which has to be checked before
// Header() copies from it. The later tests go the other way, writing DIBs out and reading them
// back.
struct Locked {
  explicit Locked(HGLOBAL h) : handle(h), data(static_cast<BYTE*>(GlobalLock(h))) {}
  ~Locked() {
    if (handle) {
      GlobalUnlock(handle);
      GlobalFree(handle);
    }
  }
  BITMAPINFOHEADER Header() const {
    BITMAPINFOHEADER header{};
    std::memcpy(&header, data, sizeof header);
    return header;
  }
  HGLOBAL handle;
  BYTE* data;
};

// A 3 x 2 picture at 8 bits: indexes 0 1 2 on the bottom row, 2 1 0 above.
Bmp EightBit() {
  Bmp b;
  b.width = 3;
  b.height = 2;
  b.bitCount = 8;
  b.colorsUsed = 3;
  b.table = {0xFF0000, 0x00FF00, 0x0000FF};
  // Each row is 3 index bytes and 1 filler byte, as rows end on a 4-byte boundary, so the second
  // stored row starts at offset 4.
  b.bits = {0, 1, 2, 0, 2, 1, 0, 0};
  return b;
}

HGLOBAL LoadBytes(const std::vector<std::uint8_t>& bytes) {
  return LoadDibFile(bmpfixture::WriteTemp("load.bmp", bytes).c_str());
}

}  // namespace

// A core header is 12 bytes long, with 3-byte table entries and no colour count. The loaded block
// must have 4-byte entries and the count filled in; two entries take 8 bytes, so the bits start at
// 48.
TEST(DibFiles, CoreHeaderBecomesInfoHeaderWithFourByteEntries) {
  Bmp b;
  b.headerSize = 12;
  b.width = 2;
  b.height = 1;
  b.bitCount = 1;
  b.table = {0x102030, 0xA0B0C0};
  b.bits = {0x40, 0, 0, 0};  // pixel 0 index 0, pixel 1 index 1
  Locked dib(LoadBytes(Build(b)));
  ASSERT_NE(dib.data, nullptr);
  const BITMAPINFOHEADER h = dib.Header();
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 2);
  EXPECT_EQ(h.biHeight, 1);
  EXPECT_EQ(h.biBitCount, 1);
  EXPECT_EQ(h.biClrUsed, 2u);
  const BYTE expectedTable[8] = {0x30, 0x20, 0x10, 0, 0xC0, 0xB0, 0xA0, 0};
  EXPECT_EQ(std::memcmp(dib.data + 40, expectedTable, 8), 0);
  EXPECT_EQ(dib.data[48], 0x40);
}

TEST(DibFiles, HeaderWithoutFileHeaderIsReadFromTheStart) {
  Bmp b = EightBit();
  b.fileHeader = false;
  std::vector<std::uint8_t> bytes = Build(b);
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  Locked dib(ReadDibHeader(file));
  ASSERT_NE(dib.data, nullptr);
  EXPECT_EQ(dib.Header().biWidth, 3);
  EXPECT_EQ(dib.Header().biSizeImage, 8u);
  // The block ends after the table, and the file is left at the first pixel byte, so the rows can
  // be read next.
  EXPECT_EQ(GlobalSize(dib.handle), 40u + 12u);
  EXPECT_EQ(file.GetPosition(), 40u + 12u);
}

TEST(DibFiles, BitOffsetOfTheFileHeaderIsHonoured) {
  Bmp b = EightBit();
  b.gap = 6;
  Locked dib(LoadBytes(Build(b)));
  ASSERT_NE(dib.data, nullptr);
  const BYTE* bits = dib.data + 40 + 12;
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(bits[1], 1);
  EXPECT_EQ(bits[4], 2);
}

// A negative height means that the first stored row is the top one. Loading makes the height
// positive and reverses the rows: 0 1 2, 2 1 0 becomes 2 1 0, 0 1 2.
TEST(DibFiles, TopDownFileIsStoredBottomUp) {
  Bmp b = EightBit();
  b.height = -2;
  Locked dib(LoadBytes(Build(b)));
  ASSERT_NE(dib.data, nullptr);
  EXPECT_EQ(dib.Header().biHeight, 2);
  const BYTE* bits = dib.data + 40 + 12;
  EXPECT_EQ(bits[0], 2);  // the file's first row was the top one
  EXPECT_EQ(bits[4], 0);
}

TEST(DibFiles, MalformedFilesAreRefused) {
  struct Case {
    const char* name;
    Bmp bmp;
    int truncateBy;
  };
  std::vector<Case> cases;
  // Each case applies its change to a fresh EightBit picture; truncateBy later drops that many
  // bytes from the end of the built file.
  auto add = [&](const char* name, auto change, int truncateBy = 0) {
    Bmp b = EightBit();
    change(b);
    cases.push_back({name, b, truncateBy});
  };
  add("header size 64", [](Bmp& b) { b.headerSize = 64; });
  add("bit count 7", [](Bmp& b) { b.bitCount = 7; });
  add("more colours than 2^bits", [](Bmp& b) {
    b.bitCount = 1;
    b.colorsUsed = 3;
  });
  add("zero width", [](Bmp& b) { b.width = 0; });
  add("side beyond the limit", [](Bmp& b) { b.width = 16385; });
  add("pixels beyond the limit", [](Bmp& b) {
    b.width = 16384;
    b.height = 16384 + 1;
  });
  add("rows cut short", [](Bmp& b) {}, 3);
  add("table cut short", [](Bmp& b) { b.bits.clear(); }, 6);
  // The table fills bytes 54 to 65 of the file, so an offset of 58 would take its last two entries
  // as pixels.
  add("bit offset inside the table", [](Bmp& b) { b.offsetOverride = 14 + 40 + 4; });
  add("bit offset past the end", [](Bmp& b) { b.offsetOverride = 5000; });
  add("RLE8 at 4 bits", [](Bmp& b) {
    b.bitCount = 4;
    b.compression = 1;
  });
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = Build(c.bmp);
    bytes.resize(bytes.size() - static_cast<std::size_t>(c.truncateBy));
    HGLOBAL dib = LoadBytes(bytes);
    EXPECT_EQ(dib, nullptr) << c.name;
    if (dib) GlobalFree(dib);
  }
}

TEST(DibFiles, SaveDibFileWritesWhatReadBmpFileReadsBack) {
  for (int bits : {1, 4, 8, 24}) {
    HGLOBAL block = CreateEmptyDib(bits, 5, 3);
    ASSERT_NE(block, nullptr);
    auto* dib = static_cast<BYTE*>(GlobalLock(block));
    BYTE* pixels = dib + DibBitsOffset(dib);
    // The factor 37 gives each of the at most 48 bytes a different value, so misplaced rows show.
    // Adding the depth keeps a file left by the previous pass from matching.
    for (std::size_t i = 0; i < DibImageBytes(dib); ++i) pixels[i] = static_cast<BYTE>(i * 37 + bits);
    const std::string path = bmpfixture::TempPath("save.bmp");
    ASSERT_EQ(SaveDibFile(path.c_str(), dib), 1) << bits;

    const std::vector<std::uint8_t> file = bmpfixture::ReadAll(path);
    const std::optional<std::vector<BYTE>> packed = ReadBmpFile(file.data(), file.size());
    ASSERT_TRUE(packed.has_value()) << bits;
    const std::optional<PackedDibView> view = ParsePackedDib(packed->data(), packed->size());
    ASSERT_TRUE(view.has_value()) << bits;
    ASSERT_EQ(view->bitsBytes, DibImageBytes(dib));
    EXPECT_EQ(std::memcmp(view->bits, pixels, view->bitsBytes), 0) << bits;

    HGLOBAL read = nullptr;
    CPalette palette;
    ASSERT_EQ(ReadBmpFile(path.c_str(), &read, &palette), 1) << bits;
    // A 24-bit picture has no table, so the read succeeds without attaching a palette.
    EXPECT_EQ(palette.GetSafeHandle() != nullptr, bits <= 8) << bits;
    GlobalFree(read);
    GlobalUnlock(block);
    GlobalFree(block);
  }
}

TEST(DibFiles, ReadBmpFileRefusesShortAndForeignFiles) {
  std::vector<std::uint8_t> good = Build(EightBit());
  std::vector<std::uint8_t> notBm = good;
  notBm[0] = 'X';
  std::vector<std::uint8_t> shortFile(good.begin(), good.begin() + 10);
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 2);
  for (const auto* bytes : {&notBm, &shortFile, &cut}) {
    // Starts non-null, so the check below shows that the reader cleared it on failure.
    HGLOBAL dib = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(ReadBmpFile(bmpfixture::WriteTemp("short.bmp", *bytes).c_str(), &dib, nullptr), 0);
    EXPECT_EQ(dib, nullptr);
  }
}

// Sixteen zero bytes cannot hold a 40-byte header. The writer has to notice this before it creates
// the target, or the three old bytes would be lost.
TEST(DibFiles, WriteBmpFileKeepsOldFileWhenDibIsInvalid) {
  const std::string path = bmpfixture::WriteTemp("keep.bmp", {'o', 'l', 'd'});
  HGLOBAL junk = GlobalAlloc(GHND, 16);
  EXPECT_EQ(WriteBmpFile(path.c_str(), junk), 0);
  EXPECT_EQ(WriteBmpFile(path.c_str(), nullptr), 0);
  EXPECT_EQ(bmpfixture::ReadAll(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  GlobalFree(junk);
}

TEST(DibFiles, WritersReportAFolderThatCannotBeWritten) {
  HGLOBAL block = CreateEmptyDib(8, 2, 2);
  const std::string path = bmpfixture::TempPath("no-such-folder/out.bmp");
  EXPECT_EQ(WriteBmpFile(path.c_str(), block), 0);
  EXPECT_EQ(SaveDibFile(path.c_str(), GlobalLock(block)), 0);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST(DibFiles, WriteFileChunkedWritesEveryChunk) {
  // Two runs of 32768 bytes and a rest of 5. The pattern's period of 251 does not divide 32768, so
  // a repeated or swapped run would change the result.
  std::vector<BYTE> data(32768 * 2 + 5);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i % 251);
  CMemFile file;
  EXPECT_EQ(WriteFileChunked(file, data.data(), static_cast<DWORD>(data.size())), data.size());
  ASSERT_EQ(file.GetLength(), data.size());
  file.SeekToBegin();
  std::vector<BYTE> back(data.size());
  file.Read(back.data(), static_cast<UINT>(back.size()));
  EXPECT_EQ(back, data);
}
