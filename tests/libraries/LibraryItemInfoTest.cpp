// The transfer record of a library item: its bytes for the string forms and
// an icon, an independent reader of its picture, and records from other
// programs that claim more than they hold.
#include "libraries/CLibraryItemInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/LibraryItemRecord.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Dib.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/ExternalTools.h"

namespace {

using ItemInfoBytes = std::vector<BYTE>;

ItemInfoBytes WriteInfo(CLibraryItemInfo& info, BOOL* written = nullptr) {
  CMemFile file;
  BOOL result = FALSE;
  {
    CArchive ar(&file, CArchive::store);
    result = info.Write(ar);
    // Closing empties the archive's buffer into the file, so the length taken below counts every
    // byte.
    ar.Close();
  }
  if (written != nullptr) *written = result;
  ItemInfoBytes bytes(file.GetLength());
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// The bytes are taken by value because CMemFile works directly on a writable buffer. The copy
// lives until the function returns, longer than the file and archive that use it.
BOOL ReadInfo(CLibraryItemInfo& info, ItemInfoBytes bytes) {
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  return info.Read(ar);
}

HBITMAP SolidBitmap(std::uint32_t rgb) {
  std::vector<std::uint32_t> pixels(29 * 29, rgb);
  CBitmap bitmap;
  bitmap.CreateBitmap(29, 29, 1, 32, pixels.data());
  // Detach keeps the wrapper's destructor from deleting the bitmap; the handle now belongs to the
  // caller.
  return static_cast<HBITMAP>(bitmap.Detach());
}

COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* previous = dc.SelectObject(CBitmap::FromHandle(bitmap));
  const COLORREF color = dc.GetPixel(x, y);
  // The former bitmap is selected again so that the tested one is not still held by the device
  // context when that is destroyed.
  dc.SelectObject(previous);
  return color;
}

// The archive's string form of a text of length bytes of 'a'.
ItemInfoBytes StringForm(std::size_t length) {
  ItemInfoBytes out;
  auto put16 = [&](unsigned value) {
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
  };
  // Three forms, by length: 254 is the single byte FE; 255 becomes FF, then FF 00; 65534 becomes
  // FF, FF FF, then FE FF 00 00. Numbers are stored low byte first.
  if (length < 255) {
    out.push_back(static_cast<BYTE>(length));
  } else if (length < 65534) {
    out.push_back(0xFF);
    put16(static_cast<unsigned>(length));
  } else {
    out.push_back(0xFF);
    put16(0xFFFF);
    put16(static_cast<unsigned>(length));
    put16(static_cast<unsigned>(length >> 16));
  }
  out.insert(out.end(), length, 'a');
  return out;
}

TEST(LibraryItemInfo, NamesAtEachLengthBreakAndNoIconHaveTheirBytes) {
  // The lengths lie on both sides of each change of form, with 0 and 70000 as an empty and a
  // plainly long name.
  for (std::size_t length : {0u, 254u, 255u, 65533u, 65534u, 70000u}) {
    SCOPED_TRACE(length);
    CLibraryItemInfo info;
    info.m_Name = std::string(length, 'a').c_str();
    info.m_Prompt = "p";
    ItemInfoBytes expected = StringForm(length);
    // The prompt is one length byte and 'p'; the four zero bytes are the icon block's size, which
    // is 0 without an icon.
    expected.insert(expected.end(), {1, 'p', 0, 0, 0, 0});
    BOOL written = FALSE;
    EXPECT_EQ(expected, WriteInfo(info, &written));
    EXPECT_TRUE(written);
    CLibraryItemInfo read;
    // Reads the bytes built by hand rather than those just written, so an error shared by writer
    // and reader cannot hide.
    ASSERT_TRUE(ReadInfo(read, expected));
    EXPECT_EQ(length, static_cast<std::size_t>(read.m_Name.GetLength()));
    EXPECT_EQ("p", read.m_Prompt);
    EXPECT_EQ(nullptr, read.m_hBitmap);
  }
}

TEST(LibraryItemInfo, TheIconTravelsAsAPackedDibThatAnotherReaderSees) {
  CLibraryItemInfo info;
  info.m_Name = "Star";
  info.m_Prompt = "A star";
  info.m_hIcon = SolidBitmap(0xFF0000);
  const ItemInfoBytes bytes = WriteInfo(info);
  // Two one-byte strings, then the block's size and the block.
  ASSERT_GT(bytes.size(), 13u + 40u);
  DWORD size = 0;
  // "Star" takes 1 + 4 bytes and "A star" 1 + 6, so the size stands at offset 12 and the block
  // starts at 16.
  std::memcpy(&size, bytes.data() + 12, 4);
  ASSERT_EQ(bytes.size(), 16u + size);
  const BYTE* dib = bytes.data() + 16;
  const auto view = ParsePackedDib(dib, size);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(29, view->layout.width);

  CLibraryItemInfo read;
  ASSERT_TRUE(ReadInfo(read, bytes));
  EXPECT_EQ("Star", read.m_Name);
  EXPECT_EQ("A star", read.m_Prompt);
  ASSERT_NE(nullptr, read.m_hBitmap);
  EXPECT_EQ(RGB(255, 0, 0), PixelOf(read.m_hBitmap, 14, 14));

  // Skipping leaves the test here, after the checks that need no outside tool have already run.
  if (!externaltools::Have("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  // The block in a 14-byte file header is a BMP file ImageMagick reads.
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfSize = static_cast<DWORD>(kBitmapFileHeaderSize + size);
  // The pixels start after the file header plus whatever precedes them inside the block, which is
  // the distance from dib to bits.
  header.bfOffBits = static_cast<DWORD>(kBitmapFileHeaderSize + (view->bits - dib));
  BYTE head[kBitmapFileHeaderSize];
  WriteBitmapFileHeader(header, head);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("tessivo-item-icon-" + std::to_string(getpid()) + ".bmp")).string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    out.write(reinterpret_cast<const char*>(dib), size);
  }
  // Prints the one pixel at 14,14 as text. Error output is joined in, so a failure message shows
  // what the tool complained about.
  const std::string pixels =
      externaltools::Run("convert " + externaltools::Quote(path) + " -crop 1x1+14+14 -depth 8 txt:- 2>&1");
  // Removed before the check, so the file does not stay behind when the check fails.
  std::filesystem::remove(path);
  EXPECT_NE(std::string::npos, pixels.find("(255,0,0)")) << pixels;
}

// Records any program may put on the clipboard: sizes that are not there,
// above the cap, or a picture header that does not fit its block, leave the
// record unread and no bitmap.
TEST(LibraryItemInfo, HostileIconBlocksAreRefusedBeforeTheyAreKept) {
  // The claimed size and the block are separate arguments, so a record can promise more than it
  // holds.
  auto record = [](DWORD size, const ItemInfoBytes& block) {
    ItemInfoBytes bytes{1, 'n', 1, 'p'};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(size >> (8 * i)));
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
  };
  // A 10000 x 10000 header in a 60-byte block.
  ItemInfoBytes huge(60, 0);
  // At 24 bits a row takes 30000 bytes, so this header claims 300,000,000 bytes of pixels while
  // the block has 60.
  const std::int32_t header[] = {40, 10000, 10000};
  std::memcpy(huge.data(), header, sizeof header);
  huge[12] = 1;   // planes
  huge[14] = 24;  // bits per pixel
  // One byte above the cap and fully present, so the refusal cannot come from missing data.
  ItemInfoBytes overCap(LibraryItemIconCap + 1, 0);
  const struct {
    const char* what;
    ItemInfoBytes bytes;
  } cases[] = {
      {"size 0xFFFFFFFF", record(0xFFFFFFFF, {})},
      {"a huge header in 60 bytes", record(60, huge)},
      {"above the cap though all there", record(LibraryItemIconCap + 1, overCap)},
      {"a size the data does not hold", record(1000, ItemInfoBytes(10, 0))},
      {"a block that is no picture", record(16, ItemInfoBytes(16, 7))},
      {"cut inside the name", {5, 'a', 'b'}},
  };
  for (const auto& c : cases) {
    CLibraryItemInfo info;
    // A record that ends too soon must come back as FALSE too: an exception leaving Read would
    // fail the test.
    EXPECT_FALSE(ReadInfo(info, c.bytes)) << c.what;
    EXPECT_EQ(nullptr, info.m_hBitmap) << c.what;
  }
}

// The buffer has 8 bytes and cannot grow. The name uses 5, and the 3 left cannot hold even the
// 4-byte block size.
TEST(LibraryItemInfo, AWriteThatCannotCompleteIsReported) {
  CLibraryItemInfo info;
  info.m_Name = "Star";
  info.m_hIcon = SolidBitmap(0x00FF00);
  BYTE room[8];
  CMemFile file(room, sizeof room);
  // Starts as TRUE so that the check passes only if Write itself returned FALSE.
  BOOL written = TRUE;
  {
    CArchive ar(&file, CArchive::store);
    written = info.Write(ar);
    try {
      // Closing may try once more to write out what is still buffered and throw. That is caught
      // here, as only the result of Write is being tested.
      ar.Close();
    } catch (CException& e) {
      e.Delete();
    }
  }
  EXPECT_FALSE(written);
}

}  // namespace
