// Tests of allocation tables and page chains: best-fit search, two-round allocation, positioning, resizing, table growth.
#include <gtest/gtest.h>

#include "CompoundTestKit.h"
#include "storage/CDataStream.h"
#include "storage/CFatAccessor.h"
#include "storage/CFatStream.h"
#include "storage/CSmallStream.h"

using namespace compoundkit;

namespace {

// A new file whose big table (128 entries) is used from entry 2 on except
// for the free runs given as (start, length).
struct TableFixture {
  // Declared before the table, which works on file.io and so has to be destroyed first.
  MemoryCompound file;
  std::unique_ptr<CFatAccessor> table;

  explicit TableFixture(std::initializer_list<std::pair<int, int>> freeRuns) {
    EXPECT_TRUE(file.io.InitialiseNew());
    table = std::make_unique<CFatAccessor>(&file.io, true);
    // In the table -2 ends a chain and -1 marks a free entry, so each used page here is a chain of
    // its own. Entries 0 and 1 are left as InitialiseNew set them.
    for (int page = 2; page < 128; ++page) table->SetEntry(page, -2);
    for (auto [start, length] : freeRuns)
      for (int page = start; page < start + length; ++page) table->SetEntry(page, -1);
  }

  // Follows the links until a negative entry. The cap of 200 pages, more than the 128 entries of
  // the first table, lets a looped chain fail a comparison and not hang the test.
  std::vector<std::int32_t> Chain(std::int32_t start) {
    std::vector<std::int32_t> pages;
    for (std::int32_t page = start; page >= 0 && pages.size() < 200; page = table->NextPage(page)) pages.push_back(page);
    return pages;
  }
};

}  // namespace

// FindBlock takes the wanted length in count and replaces it with the length it found, which may
// be shorter. An exact run wins; otherwise the overshoot of a longer run is weighed against the
// shortfall of a shorter one.
TEST(FatAccessor, FindBlockPrefersTheCloserFit) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<int, int>> runs;
    std::uint32_t limit;
    std::int32_t start;
    std::uint32_t length;
  };
  const Case cases[] = {
      // overshoot 2 is not smaller than shortfall 1: the short run wins
      {"runs of 3 and 6", {{10, 3}, {20, 6}}, 1000, 10, 3},
      // overshoot 1 is smaller than shortfall 2: four pages of the long run
      {"runs of 2 and 5", {{10, 2}, {20, 5}}, 1000, 20, 4},
      {"exact run after a longer one", {{10, 7}, {30, 4}}, 1000, 30, 4},
      {"only a longer run", {{40, 9}}, 1000, 40, 4},
      // with the search limit 0 the scan stops at the first free entry after
      // the first candidate, so the run of 5 is never seen
      {"limit 0 stops early", {{10, 2}, {20, 5}}, 0, 10, 2},
  };
  for (const Case& c : cases) {
    TableFixture f(c.runs);
    f.table->SetSearchLimit(c.limit);
    // Set again for each case, because the call before has overwritten it.
    std::uint32_t count = 4;
    EXPECT_EQ(f.table->FindBlock(count), c.start) << c.what;
    EXPECT_EQ(count, c.length) << c.what;
  }
  TableFixture full({});
  std::uint32_t count = 1;
  // With no free entry the answer is -2, the end mark, and not a page number.
  EXPECT_EQ(full.table->FindBlock(count), -2);
}

TEST(FatAccessor, AllocationTakesTheShortRunThenSearchesAgain) {
  TableFixture f({{10, 3}, {20, 6}});
  f.table->SetSearchLimit(1000);
  // A start of -2 asks for a new chain. The first round takes the run of three at 10, the second
  // looks for the one page still needed and takes 20 from the longer run.
  const std::int32_t start = f.table->AllocatePages(-2, 4);
  EXPECT_EQ(start, 10);
  EXPECT_EQ(f.Chain(start), (std::vector<std::int32_t>{10, 11, 12, 20}));
  EXPECT_EQ(f.table->NextPage(20), -2);
  // The value is one past page 20, the last one allocated, although the fixture has marked entries
  // up to 127 as used.
  EXPECT_EQ(f.table->GetHighestPageUsed(), 21);
  // Appending to an existing chain links its last page to the new run.
  const std::int32_t kept = f.table->AllocatePages(20, 2);
  // When an existing chain is extended, the page passed in comes back, not the first new one.
  EXPECT_EQ(kept, 20);
  EXPECT_EQ(f.Chain(10), (std::vector<std::int32_t>{10, 11, 12, 20, 21, 22}));
}

TEST(FatAccessor, AllocationGrowsTheTableWhenNothingIsFree) {
  TableFixture f({});
  const std::int32_t start = f.table->AllocatePages(-2, 3);
  ASSERT_GE(start, 0);
  EXPECT_EQ(f.file.io.GetHeader().GetTablePageCount(), 2);
  const std::int32_t tablePage = f.file.io.GetHeader().GetTableSlot(1);
  // The new table page needs an entry itself, marked -3. It must therefore stay out of the chain
  // that was asked for, which the loop below checks.
  EXPECT_EQ(f.table->NextPage(tablePage), -3);
  const auto chain = f.Chain(start);
  ASSERT_EQ(chain.size(), 3u);
  for (std::int32_t page : chain) EXPECT_NE(page, tablePage);
  EXPECT_EQ(f.file.io.GetError(), STG_OK);
}

TEST(FatAccessor, FreePagesEndsOrDropsTheChain) {
  TableFixture f({{10, 6}});
  f.table->MakeChain(10, 4);
  // With false the given page stays and becomes the new end, so only 12 and 13 are freed. With
  // true, further down, the given page is freed as well.
  EXPECT_TRUE(f.table->FreePages(11, false));
  EXPECT_EQ(f.Chain(10), (std::vector<std::int32_t>{10, 11}));
  EXPECT_EQ(f.table->NextPage(12), -1);
  EXPECT_EQ(f.table->NextPage(13), -1);
  EXPECT_TRUE(f.table->FreePages(10, true));
  EXPECT_EQ(f.table->NextPage(10), -1);
  EXPECT_EQ(f.table->NextPage(11), -1);
  // A chain of no pages has no entry to hold the end mark, so the request is refused.
  EXPECT_FALSE(f.table->MakeChain(10, 0));
}

TEST(PageStream, PositionStaysOnTheLastPageAtTheEnd) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  CDataStream stream(&file.io, -2, 0);
  ASSERT_TRUE(stream.SetSize(1024));
  const std::int32_t second = file.io.GetFatStream()->GetAccessor().NextPage(stream.GetStart());
  EXPECT_TRUE(stream.Position(1024));
  // Dividing 1024 by 512 gives page index 2, which the two-page chain does not have. The stream
  // stays on its second page with offset 512, one past its last byte.
  EXPECT_EQ(stream.GetCurrentPage(), second);
  EXPECT_EQ(stream.GetOffsetInPage(), 512);
  EXPECT_TRUE(stream.Position(5000));
  // A position past the end is cut to the size and still reported as a success.
  EXPECT_EQ(stream.GetPosition(), 1024u);
  // Links lead only forward, so going back from the second page means starting at the head of the
  // chain again.
  EXPECT_TRUE(stream.Position(100));
  EXPECT_EQ(stream.GetCurrentPage(), stream.GetStart());
  EXPECT_EQ(stream.GetOffsetInPage(), 100);
  EXPECT_TRUE(stream.Position(700));
  EXPECT_EQ(stream.GetCurrentPage(), second);
  // 700 - 512 = 188 bytes into the second page.
  EXPECT_EQ(stream.GetOffsetInPage(), 188);
}

TEST(PageStream, GrowingAndShrinkingKeepTheChainAndTheEntryInStep) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  CDirEntry* entry = file.Dir().Create(file.Root(), "data", CDirRecord::TYPE_STREAM);
  ASSERT_NE(entry, nullptr);
  CDataStream stream(&file.io, entry);
  CFatAccessor& table = file.io.GetFatStream()->GetAccessor();

  // 600 bytes need two pages; the entry keeps the exact 600 while the chain is counted in whole
  // pages.
  ASSERT_TRUE(stream.SetSize(600));
  const std::int32_t first = stream.GetStart();
  ASSERT_GE(first, 0);
  EXPECT_EQ(entry->GetWorkingStart(), first);
  EXPECT_EQ(entry->GetWorkingSize(), 600u);
  const std::int32_t second = table.NextPage(first);
  ASSERT_GE(second, 0);
  EXPECT_EQ(table.NextPage(second), -2);

  ASSERT_TRUE(stream.SetSize(2048));
  const std::int32_t third = table.NextPage(second);
  const std::int32_t fourth = table.NextPage(third);
  ASSERT_GE(fourth, 0);
  // Shrinking from four pages to two must both end the chain at the second page and free the third
  // and fourth, or they would stay marked as used with nothing leading to them.
  ASSERT_TRUE(stream.SetSize(1024));
  EXPECT_EQ(table.NextPage(second), -2);
  EXPECT_EQ(table.NextPage(third), -1);
  EXPECT_EQ(table.NextPage(fourth), -1);
  EXPECT_EQ(stream.PageCount(), 2u);

  ASSERT_TRUE(stream.SetSize(0));
  // An empty stream has no first page, so stream and entry both go back to the end mark.
  EXPECT_EQ(stream.GetStart(), -2);
  EXPECT_EQ(entry->GetWorkingStart(), -2);
  EXPECT_EQ(table.NextPage(first), -1);
}

TEST(PageStream, DataWrittenAcrossPagesReadsBack) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  CDataStream big(&file.io, -2, 0);
  const Bytes data = Pattern(3000, 9);
  EXPECT_EQ(big.Write(data.data(), 1000), 1000u);
  // This write starts at offset 488 of the second page, so it has to finish a partly filled page
  // before going on to new ones.
  EXPECT_EQ(big.Write(data.data() + 1000, 2000), 2000u);
  Bytes back(3000);
  big.Position(0);
  // Asking for 5000 bytes returns the 3000 that exist.
  EXPECT_EQ(big.Read(back.data(), 5000), 3000u);
  EXPECT_EQ(back, data);

  CSmallStream small(&file.io, -2, 0);
  EXPECT_EQ(small.Write(data.data(), 300), 300u);
  Bytes smallBack(300);
  small.Position(0);
  EXPECT_EQ(small.Read(smallBack.data(), 300), 300u);
  EXPECT_EQ(smallBack, Bytes(data.begin(), data.begin() + 300));
  EXPECT_EQ(file.io.GetSmallData()->GetSize(), 320u);  // five small pages of 64 bytes
  EXPECT_EQ(file.io.GetError(), STG_OK);
}

TEST(PageStream, ChainLinkedToItselfCountsOnePageAndFails) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  CFatAccessor& table = file.io.GetFatStream()->GetAccessor();
  table.SetEntry(5, 5);
  CDataStream looped(&file.io, 5, CDataStream::kSizeFromChain);
  // The size is counted by walking the chain. Page 5 is counted once before its link back to
  // itself is noticed, which gives 512.
  EXPECT_EQ(looped.GetSize(), 512u);
  EXPECT_EQ(file.io.GetError(), STG_E_FORMAT);
}

TEST(PageStream, LongerLoopIsCutAtTheTableSize) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  CFatAccessor& table = file.io.GetFatStream()->GetAccessor();
  table.SetEntry(5, 6);
  table.SetEntry(6, 7);
  table.SetEntry(7, 5);
  CDataStream looped(&file.io, 5, CDataStream::kSizeFromChain);
  EXPECT_EQ(file.io.GetError(), STG_E_FORMAT);
  // In the loop 5, 6, 7 no page names itself, so only a limit on the number of steps can end the
  // walk. The table has 128 entries, and the size may not go beyond 129 pages.
  EXPECT_LE(looped.GetSize(), 129u * 512);
}

TEST(FatStream, TheHundredAndTenthTablePageNeedsAnExtensionPage) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  CDirEntry* entry = file.Dir().Create(file.Root(), "large", CDirRecord::TYPE_STREAM);
  // This is 109 * 128 = 13952 pages, just as many as 109 table pages can describe. The table pages
  // and the directory need entries too, so a 110th table page is required, and the header has
  // slots for only 109.
  ASSERT_TRUE(entry->SetSize(109u * 128 * 512));
  CCompoundHeader& header = file.io.GetHeader();
  ASSERT_EQ(header.GetTablePageCount(), 110);
  EXPECT_EQ(header.GetExtensionPageCount(), 1);
  const std::int32_t extension = header.GetExtensionStart();
  ASSERT_GE(extension, 0);
  CFatStream& fat = *file.io.GetFatStream();
  // Extension pages are marked -4 in the table, apart from the -3 of table pages.
  EXPECT_EQ(fat.GetAccessor().NextPage(extension), -4);
  // Indexes start at 0, so 109 is the first table page found through the extension page and not
  // through the header.
  const std::int32_t last = fat.GetTablePage(109, false, nullptr);
  ASSERT_GE(last, 0);
  EXPECT_EQ(fat.GetAccessor().NextPage(last), -3);
  EXPECT_EQ(file.io.GetError(), STG_OK);

  // The whole file still commits and reads back.
  ASSERT_TRUE(file.io.CommitAll());
  MemoryCompound again(file.Image());
  ASSERT_TRUE(again.io.Load());
  CDirEntry* loaded = again.Dir().Find(again.Root(), "large");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetSize(), 109u * 128 * 512);
  EXPECT_EQ(again.io.GetHeader().GetExtensionStart(), extension);
  std::uint8_t tail[16];
  // The last 16 bytes lie at the end of the chain, so reaching them depends on links kept in the
  // table page that was found through the extension page.
  loaded->Seek(loaded->GetSize() - 16);
  EXPECT_EQ(loaded->Read(tail, 16), 16u);
  EXPECT_EQ(again.io.GetError(), STG_OK);
}
