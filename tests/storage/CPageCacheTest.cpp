// Tests of the page cache: forced and unforced reads, commit order, zero pages, verified writes and opening files.
#include <gtest/gtest.h>

#include <unistd.h>

#include "VectorStream.h"
#include "storage/CFileStream.h"
#include "storage/CPageCache.h"
#include "storage/CTemporaryFile.h"

namespace {

// Records the file offset of every device write.
class WriteLog : public VectorStream {
public:
  explicit WriteLog(std::vector<std::uint8_t> data) : VectorStream(0, std::move(data)) {}
  std::vector<std::uint32_t> writes;
  bool forgetful = false;

protected:
  // The offset is noted before the base class moves it, so writes holds the start of each device
  // write. In the forgetful mode the position advances and the full count is reported while the
  // stored bytes stay as they were, so only reading back reveals the loss.
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override {
    writes.push_back(position);
    if (forgetful) {
      position += count;
      return count;
    }
    return VectorStream::WriteDevice(buffer, count);
  }
};

// One 512-byte header block comes before the pages, and every byte holds its block number plus
// one: the header is filled with 1, page 0 with 2 and page 1 with 3.
std::vector<std::uint8_t> FilledFile(std::uint32_t pages) {
  std::vector<std::uint8_t> data(512 + 512 * pages);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i / 512 + 1);
  return data;
}

}  // namespace

TEST(PageCache, PagePastTheFileIsZeroWithoutForceAndRefusedWithForce) {
  {
    CPageCache cache;
    cache.SetStream(new VectorStream(0, FilledFile(1)), true);
    cache.SetPageSize(512);
    // Page 5 would start at 6 * 512 = 3072, but the file ends at 1024. The unforced read still
    // hands out a usable page, yet the error is recorded all the same.
    CCachePage* page = cache.Get(5, false);
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(page->GetData()[i], 0);
    EXPECT_EQ(cache.GetError(), STG_E_READ);
  }
  {
    CPageCache cache;
    cache.SetStream(new VectorStream(0, FilledFile(1)), true);
    cache.SetPageSize(512);
    EXPECT_EQ(cache.Get(5, true), nullptr);
    EXPECT_EQ(cache.GetError(), STG_E_READ);
    EXPECT_EQ(cache.CachedPageCount(), 0u);
  }
  {
    // A page the file has comes in with its bytes.
    CPageCache cache;
    cache.SetStream(new VectorStream(0, FilledFile(2)), true);
    cache.SetPageSize(512);
    EXPECT_EQ(cache.GetPageCount(), 2);
    CCachePage* page = cache.Get(1, true);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetData()[0], 3);
    EXPECT_EQ(cache.GetError(), STG_OK);
  }
}

TEST(PageCache, CommitWritesDirtyPagesInAscendingOrder) {
  auto* log = new WriteLog(FilledFile(10));
  CPageCache cache;
  cache.SetStream(log, true);
  cache.SetPageSize(512);
  // Copying from -1 makes a zeroed page that is already dirty. The numbers are given out of order
  // so that the sorting must come from the commit.
  for (std::int32_t page : {5, 3, 9, 1}) cache.Copy(page, -1);
  cache.Get(4, true);  // read, not changed: not written
  ASSERT_TRUE(cache.Commit());
  // Page n lies at (n + 1) * 512 because of the header block, so pages 1, 3, 5 and 9 give blocks
  // 2, 4, 6 and 10.
  const std::vector<std::uint32_t> expected = {2 * 512, 4 * 512, 6 * 512, 10 * 512};
  EXPECT_EQ(log->writes, expected);
  EXPECT_FALSE(cache.Find(9)->IsDirty());
}

TEST(PageCache, ZeroPageFromOldMinusOneIsNeverRead) {
  auto* stream = new VectorStream(0, FilledFile(1));
  CPageCache cache;
  cache.SetStream(stream, true);
  cache.SetPageSize(512);
  // Taken after the setup calls, so that reads made while attaching the stream do not count.
  const int readsBefore = stream->deviceReads;
  CCachePage* page = cache.Copy(40, -1);
  EXPECT_EQ(stream->deviceReads, readsBefore);
  EXPECT_TRUE(page->IsDirty());
  EXPECT_EQ(page->GetData()[100], 0);
  // Copying from a real page takes its bytes.
  CCachePage* copy = cache.Copy(41, 0);
  EXPECT_EQ(copy->GetData()[0], 2);
  EXPECT_EQ(cache.GetError(), STG_OK);
}

TEST(PageCache, AfterAnErrorCommitFailsAndWritesNothing) {
  auto* log = new WriteLog(FilledFile(4));
  CPageCache cache;
  cache.SetStream(log, true);
  cache.SetPageSize(512);
  cache.Copy(2, -1);
  cache.SetError(STG_E_GENERAL);
  cache.SetError(STG_E_READ);  // the first error sticks
  EXPECT_FALSE(cache.Commit());
  EXPECT_TRUE(log->writes.empty());
  EXPECT_EQ(cache.GetError(), STG_E_GENERAL);
  // A refused commit leaves the page dirty, so its change is not taken for stored.
  EXPECT_TRUE(cache.Find(2)->IsDirty());
}

TEST(PageCache, WriteThatDoesNotReadBackFails) {
  auto* log = new WriteLog(FilledFile(4));
  log->forgetful = true;
  CPageCache cache;
  cache.SetStream(log, true);
  cache.SetPageSize(512);
  std::uint8_t page[512];
  // The fill bytes of this file run from 1 to 5, so 0x77 differs from whatever is read back.
  std::memset(page, 0x77, sizeof page);
  EXPECT_FALSE(cache.Write(1, page, 1));
  EXPECT_EQ(cache.GetError(), STG_E_CANT_WRITE);
}

TEST(PageCache, SetSizeGrowsTheFileToWholePages) {
  auto* stream = new VectorStream(0, FilledFile(1));
  CPageCache cache;
  cache.SetStream(stream, true);
  cache.SetPageSize(512);
  ASSERT_TRUE(cache.SetSize(6));
  EXPECT_EQ(cache.GetPageCount(), 6);
  EXPECT_EQ(stream->bytes.size(), 512u * 7);
  // By the formula page -1 would lie at 0, the header; the expected answer is 512, the same place
  // as page 0.
  EXPECT_EQ(cache.PagePosition(-1), 512u);
  EXPECT_EQ(cache.PagePosition(3), 2048u);
  // Offset 600 lies in the block from 512 to 1023, and the result is the last byte of that block,
  // not the start of the next.
  EXPECT_EQ(cache.RoundToPageEnd(600), 1023u);
}

TEST(PageCache, ExclusiveOpenBecomesDenyWrite) {
  CTemporaryFile temp;
  ASSERT_TRUE(temp.IsValid());
  CPageCache cache;
  EXPECT_TRUE(cache.Open(temp.GetName(), 0x0802));
  // The 0x0800 part of the requested mode is replaced by 0x0400, while the low digit 2 is kept.
  EXPECT_EQ(cache.GetStream()->GetStreamMode(), 0x0402);
  EXPECT_TRUE(cache.IsOwnFile());
  EXPECT_EQ(cache.GetPageCount(), 0);
  cache.Close();
}
