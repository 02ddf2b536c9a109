// Tests of the in-memory transacted copy: its starting block, growth by seeking and writing, and truncation.
#include <gtest/gtest.h>

#include "storage/CMemoryStream.h"
#include "storage/CTempStream.h"

TEST(TempStream, StartsSmallForLargeRequestsAndGrowsByData) {
  CTempStream copy(40000);
  EXPECT_EQ(copy.GetBlockSize(), 16u);
  EXPECT_EQ(copy.GetBufferSize(), 0);
  CTempStream sized(1000);
  EXPECT_EQ(sized.GetBlockSize(), 1000u);

  EXPECT_EQ(copy.Seek(40000), 40000u);
  const char text[] = "tail";
  EXPECT_EQ(copy.Write(text, 4), 4u);
  EXPECT_EQ(copy.Size(), 40004u);
  // A size change of the device leaves the copy as it is.
  EXPECT_TRUE(copy.SetStreamSize(10));
  EXPECT_EQ(copy.Size(), 40004u);

  char back[4] = {};
  copy.Seek(40000);
  EXPECT_EQ(copy.Read(back, 4), 4u);
  EXPECT_EQ(std::string(back, 4), "tail");
  // The gap opened by the seek reads as zeros.
  std::uint8_t gap[64];
  copy.Seek(20000);
  EXPECT_EQ(copy.Read(gap, sizeof gap), sizeof gap);
  for (std::uint8_t b : gap) ASSERT_EQ(b, 0);
}

TEST(TempStream, FillFromCopiesEverythingAndKeepsThePosition) {
  CMemoryStream source(0, 4096);
  std::vector<std::uint8_t> data(10000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  source.Write(data.data(), static_cast<std::uint32_t>(data.size()));
  source.Seek(123);
  CTempStream copy(static_cast<std::uint32_t>(data.size()));
  ASSERT_TRUE(copy.FillFrom(source));
  EXPECT_EQ(copy.Size(), 10000u);
  EXPECT_EQ(source.Tell(), 123u);
  EXPECT_EQ(copy.Tell(), 123u);
  std::vector<std::uint8_t> back(10000);
  copy.Seek(0);
  EXPECT_EQ(copy.Read(back.data(), 10000), 10000u);
  EXPECT_EQ(back, data);
}

TEST(TempStream, ResizeTruncatesAndZeroExtends) {
  CTempStream copy(16);
  const char text[] = "abcdefgh";
  copy.Write(text, 8);
  copy.Resize(3);
  EXPECT_EQ(copy.Size(), 3u);
  EXPECT_EQ(copy.Tell(), 3u);
  copy.Resize(6);
  EXPECT_EQ(copy.Size(), 6u);
  char back[6];
  copy.Seek(0);
  ASSERT_EQ(copy.Read(back, 6), 6u);
  EXPECT_EQ(std::string(back, 6), std::string("abc\0\0\0", 6));
}
