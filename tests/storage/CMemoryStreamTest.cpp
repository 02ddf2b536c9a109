// CMemoryStream: caller's blocks of fixed size, own blocks that grow, seeks
// past the end, resizing and block hand-over.
#include "storage/CMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>

namespace {

// Device writes as the buffer hands them down, without the seek before each.
struct DeviceMemoryStream : CMemoryStream {
  using CMemoryStream::CMemoryStream;
  using CMemoryStream::WriteDevice;
};

}  // namespace


TEST(CMemoryStream, CallersBlockTakesWhatFitsAndReportsOutOfMemory) {
  char block[10] = {};
  {
    CMemoryStream s(block, sizeof block, STG_READWRITE);
    EXPECT_EQ(s.GetBufferSize(), 0) << "unbuffered: every transfer goes to the block";
    EXPECT_EQ(s.Write("0123456789AB", 12), 10u);
    EXPECT_EQ(s.GetError(), STG_E_OUT_OF_MEMORY);
  }
  EXPECT_EQ(std::string(block, 10), "0123456789");

  CMemoryStream readOnly(block, sizeof block, STG_READ);
  readOnly.WriteChar('x');
  EXPECT_EQ(readOnly.GetError(), STG_E_CANT_WRITE);
  EXPECT_EQ(block[0], '0');
}

TEST(CMemoryStream, ReadingStopsAtTheEndOfDataNotTheSize) {
  CMemoryStream s(100, 16);
  s.Write("abc", 3);
  s.Seek(0);
  char out[10] = {};
  EXPECT_EQ(s.Read(out, 10), 3u);
  EXPECT_TRUE(s.IsEof());
  EXPECT_EQ(s.GetBlockSize(), 100u);
  EXPECT_EQ(s.Seek(STREAM_SEEK_END_POS), 3u);
}

TEST(CMemoryStream, GrowthRoughlyDoublesPastTheStep) {
  DeviceMemoryStream s(0, 0x8000);
  std::string data(0x8000, 'x');
  s.WriteDevice(data.data(), 10);
  EXPECT_EQ(s.GetBlockSize(), 0x8000u);
  s.WriteDevice(data.data(), 0x8000 - 10 + 1);
  EXPECT_EQ(s.GetBlockSize(), 0x10000u);
  s.WriteDevice(data.data(), 0x8000);
  EXPECT_EQ(s.GetBlockSize(), 0x20000u);
  EXPECT_EQ(s.GetEndOfData(), 0x10001u);
  EXPECT_EQ(s.GetError(), STG_OK);
}

TEST(CMemoryStream, SmallStepsBecomeSixteenAndZeroStepNeverGrows) {
  DeviceMemoryStream small(0, 3);
  small.WriteDevice("a", 1);
  EXPECT_EQ(small.GetBlockSize(), 16u);

  CMemoryStream fixed(0, 0);
  EXPECT_EQ(fixed.GetBlockSize(), 0u);
  fixed.WriteUInt32(1);
  fixed.Flush();
  EXPECT_EQ(fixed.GetError(), STG_E_OUT_OF_MEMORY);

  CPreallocMemoryStream prealloc(0, 0);
  EXPECT_EQ(prealloc.GetBlockSize(), 1024u);
  EXPECT_EQ(prealloc.GetStreamKind(), STREAMKIND_PREALLOC_MEMORY);
  EXPECT_EQ(fixed.GetStreamKind(), STREAMKIND_MEMORY);
}

TEST(CMemoryStream, SeekPastTheEndGrowsOrStopsAtTheData) {
  CMemoryStream growing(16, 16);
  growing.Write("ab", 2);
  EXPECT_EQ(growing.Seek(102), 102u);
  EXPECT_EQ(growing.GetEndOfData(), 102u);
  EXPECT_GE(growing.GetBlockSize(), 103u);
  growing.WriteChar('z');
  growing.Seek(0);
  char out[2];
  growing.Read(out, 2);
  EXPECT_EQ(std::string(out, 2), "ab") << "growth keeps the data";
  // The gap the seek left reads as zeros, never as stale heap bytes.
  char gap[100];
  ASSERT_EQ(growing.Read(gap, 100), 100u);
  EXPECT_TRUE(std::all_of(gap, gap + 100, [](char c) { return c == 0; }));

  char block[8] = "1234567";
  CMemoryStream fixed(block, 4, STG_READ);
  EXPECT_EQ(fixed.Seek(50), 4u);
}

TEST(CMemoryStream, SeekThatCannotGrowStaysInsideTheBlock) {
  CMemoryStream s(16, 0x8000);
  s.Write("abc", 3);
  // 4 GiB minus a little: the block cannot grow that far in 32 bits.
  EXPECT_EQ(s.Seek(0xFFFFFF00u), 3u);
  EXPECT_EQ(s.GetBlockSize(), 16u);
  s.WriteChar('d');
  s.Seek(0);
  char out[4];
  EXPECT_EQ(s.Read(out, 4), 4u);
  EXPECT_EQ(std::string(out, 4), "abcd");
}

TEST(CMemoryStream, SetStreamSizeCutsTheData) {
  CMemoryStream s;
  s.Write("abcdefgh", 8);
  EXPECT_TRUE(s.SetStreamSize(5));
  EXPECT_EQ(s.GetBlockSize(), 5u);
  EXPECT_EQ(s.GetEndOfData(), 5u);
  EXPECT_EQ(std::memcmp(s.GetBlock(), "abcde", 5), 0);
}

// A compound file lengthens its device a page at a time: the size is set,
// then the last byte written. The block keeps its room and grows by its
// whole size; a cut gives an exact block, and bytes cut and then taken back
// read zero.
TEST(CMemoryStream, SizesSetPageByPageKeepTheRoomAndCutBytesComeBackZero) {
  CMemoryStream s(0, 0x1000);
  std::uint32_t largest = 0;
  int blocks = 0;
  std::string sizes;
  for (std::uint32_t size = 512; size <= 0x40000; size += 512) {
    ASSERT_TRUE(s.SetStreamSize(size));
    s.Seek(size - 1);
    s.Write("\xff", 1);
    s.Flush();
    ASSERT_EQ(s.Seek(STREAM_SEEK_END_POS), size);
    if (s.GetBlockSize() != largest) {
      ++blocks;
      sizes += " " + std::to_string(s.GetBlockSize());
    }
    largest = std::max(largest, s.GetBlockSize());
  }
  EXPECT_LT(blocks, 12) << "blocks:" << sizes;
  ASSERT_TRUE(s.SetStreamSize(0x30000));
  EXPECT_EQ(s.GetEndOfData(), 0x30000u);
  EXPECT_EQ(s.GetBlockSize(), 0x30000u);
  ASSERT_TRUE(s.SetStreamSize(0x40000));
  s.Seek(0x40000 - 1);
  s.Write("\xff", 1);
  s.Flush();
  const auto* bytes = static_cast<const unsigned char*>(s.GetBlock());
  EXPECT_EQ(bytes[0x30000 - 1], 0xff);
  EXPECT_TRUE(std::all_of(bytes + 0x30000, bytes + 0x40000 - 1, [](unsigned char b) { return b == 0; }));
  EXPECT_EQ(bytes[0x40000 - 1], 0xff);
}

TEST(CMemoryStream, ResizingACallersBlockLeavesItToTheCaller) {
  char block[4] = {'w', 'x', 'y', 'z'};
  {
    CMemoryStream s(block, 4, STG_READWRITE);
    EXPECT_TRUE(s.SetStreamSize(8));
    EXPECT_TRUE(s.OwnsBlock());
    EXPECT_NE(s.GetBlock(), block);
    EXPECT_EQ(std::memcmp(s.GetBlock(), "wxyz", 4), 0);
  }
  EXPECT_EQ(block[0], 'w');  // still the caller's, and not freed (ASan would tell)
}

TEST(CMemoryStream, SwitchAndSetBlockHandOver) {
  char block[6] = "hello";
  CMemoryStream callers(block, 5, STG_READ);
  EXPECT_EQ(callers.SwitchBlock(0, 16), nullptr);
  EXPECT_EQ(callers.GetBlock(), block);

  CMemoryStream own(16, 16);
  own.Write("data", 4);
  auto* old = static_cast<std::uint8_t*>(own.SwitchBlock(0, 16));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(std::memcmp(old, "data", 4), 0) << "buffered bytes are written back first";
  delete[] old;
  EXPECT_EQ(own.GetEndOfData(), 0u);
  EXPECT_EQ(own.Tell(), 0u);

  EXPECT_EQ(own.SetBlock(block, 5, false, 99), nullptr);
  EXPECT_EQ(own.GetEndOfData(), 5u);
  char out[5];
  EXPECT_EQ(own.Read(out, 5), 5u);
  EXPECT_EQ(std::string(out, 5), "hello");
  char other[2] = {'a', 'b'};
  EXPECT_EQ(own.SetBlock(other, 2, false, 2), block) << "the caller's block comes back";
}
