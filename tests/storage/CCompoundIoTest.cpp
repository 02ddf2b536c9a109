// Tests of the I/O manager: new files on disk, loading, the consistency check and its report, and damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "CompoundTestKit.h"
#include "storage/CCompoundChecker.h"
#include "storage/CFatAccessor.h"
#include "storage/CFatStream.h"
#include "storage/CTemporaryFile.h"

using namespace compoundkit;

namespace {

// Builds small compound files in memory, changes chosen bytes of their images and opens the result
// through the I/O manager. This sorts damage into what stops loading, what shows only when a
// stream is opened or written, and what the consistency checker finds in a file that loads. The
// validation tests work on disk files instead and count reports through a callback set for the
// whole class; it holds the address of a local Reports, so it is cleared before that goes out of
// scope.
struct Reports {
  int calls = 0;
  int lastCode = -1;
  CString lastFile;
};

void Record(void* user, const CCompoundCheckReport& report) {
  auto* reports = static_cast<Reports*>(user);
  ++reports->calls;
  reports->lastCode = report.code;
  reports->lastFile = report.fileName;
}

// A file with a big stream (5000 bytes, ten pages), a small one and a
// storage with one stream.
Bytes SampleFile() {
  MemoryCompound file;
  EXPECT_TRUE(file.io.InitialiseNew());
  // 5000 bytes lie above the small-stream threshold of 4096, so this stream has its own chain in
  // the allocation table. The other two stay below it and share the small data, which gives the
  // tests both kinds to damage.
  AddStream(file.Dir(), file.Root(), "big", Pattern(5000, 1));
  AddStream(file.Dir(), file.Root(), "small", Pattern(700, 2));
  CDirEntry* folder = file.Dir().Create(file.Root(), "Folder", CDirRecord::TYPE_STORAGE);
  AddStream(file.Dir(), folder, "inner", Pattern(100, 3));
  EXPECT_TRUE(file.io.CommitAll());
  return file.Image();
}

std::vector<std::int32_t> BigTable(const Bytes& image) {
  std::vector<std::int32_t> fat;
  // The header's first table slot, at byte 76, names the page that holds the table; page n starts
  // at 512 + 512 * n, after the header. Only this one table page is read, which covers pages 0 to
  // 127.
  const auto page = static_cast<std::int32_t>(Le32(image, 76));
  for (int i = 0; i < 128; ++i) fat.push_back(static_cast<std::int32_t>(Le32(image, 512 + 512 * page + 4 * i)));
  return fat;
}

void SetBigEntry(Bytes& image, std::int32_t index, std::int32_t value) {
  const auto page = static_cast<std::int32_t>(Le32(image, 76));
  // The index is not checked and has to stay below 128. With the table in page 0, entry 3 is at
  // 512 + 12 = 524.
  Put32(image, 512 + 512 * static_cast<std::size_t>(page) + 4 * static_cast<std::size_t>(index),
        static_cast<std::uint32_t>(value));
}

int CheckImage(const Bytes& image) {
  MemoryCompound file(image);
  EXPECT_TRUE(file.io.Load());
  return CCompoundChecker(file.io).Run();
}

}  // namespace

TEST(CompoundIo, NewFileOnDiskValidatesWithoutReport) {
  CTemporaryFile temp;
  ASSERT_TRUE(temp.IsValid());
  Reports reports;
  CCompoundIo::SetErrorCallback({&reports, &Record});
  {
    CCompoundIo io;
    ASSERT_TRUE(io.Open(temp.GetName(), STG_READWRITE | STG_SHARE_EXCLUSIVE));
    ASSERT_TRUE(io.InitialiseNew());
    EXPECT_EQ(io.Validate(), COMPOUND_VALID);
    io.Close();
  }
  CCompoundIo::ClearErrorCallback();
  EXPECT_EQ(reports.calls, 0);
  std::ifstream file(temp.GetName().c_str(), std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(file.tellg()), 1536);
}

TEST(CompoundIo, FailedValidationIsReportedOncePerManager) {
  CTemporaryFile temp;
  ASSERT_TRUE(temp.IsValid());
  Reports reports;
  CCompoundIo::SetErrorCallback({&reports, &Record});
  {
    CCompoundIo io;
    ASSERT_TRUE(io.Open(temp.GetName(), STG_READWRITE));
    ASSERT_TRUE(io.InitialiseNew());
    AddStream(*io.GetDirectory(), io.GetDirectory()->GetRoot(), "data", Pattern(3000, 4));
    ASSERT_TRUE(io.CommitAll());
    EXPECT_EQ(io.Validate(), COMPOUND_VALID);
    // A page marked used in memory that no chain reaches.
    io.GetFatStream()->GetAccessor().SetEntry(100, -2);
    EXPECT_EQ(io.Validate(), COMPOUND_MEMORY_BAD);
    // The second run must give the same result without a second report; the count of 1 below
    // checks that.
    EXPECT_EQ(io.Validate(), COMPOUND_MEMORY_BAD);
    EXPECT_TRUE(io.HasReported());
    io.Close();
  }
  CCompoundIo::ClearErrorCallback();
  EXPECT_EQ(reports.calls, 1);
  EXPECT_EQ(reports.lastCode, COMPOUND_MEMORY_BAD);
  EXPECT_EQ(reports.lastFile, temp.GetName());
}

TEST(CompoundIo, CheckerFindsLongChainsAndLostPages) {
  const Bytes image = SampleFile();
  EXPECT_EQ(CheckImage(image), CHECK_OK);

  const auto fat = BigTable(image);
  const auto records = RawDirectory(image);
  const RawRecord* big = RawFind(records, u"big");
  ASSERT_NE(big, nullptr);
  // Links of 0 and above lead to the next page and a negative one ends the chain, so this stops at
  // the stream's last page.
  std::int32_t last = big->start;
  while (fat[static_cast<std::size_t>(last)] >= 0) last = fat[static_cast<std::size_t>(last)];
  std::int32_t spare = 0;
  while (fat[static_cast<std::size_t>(spare)] != -1) ++spare;

  // The chain gets an eleventh page where 5000 bytes need ten. The added page is given an end mark
  // of its own, so the length is the only thing wrong with the chain.
  Bytes longer = image;
  SetBigEntry(longer, last, spare);
  SetBigEntry(longer, spare, -2);
  EXPECT_EQ(CheckImage(longer), CHECK_CHAIN_LENGTH);

  Bytes lost = image;
  SetBigEntry(lost, spare, -2);
  EXPECT_EQ(CheckImage(lost), CHECK_LOST_PAGE);
}

TEST(CompoundIo, LoadRefusesWhatIsNotACompoundFile) {
  Bytes image = SampleFile();
  image[0] = 'P';
  MemoryCompound notOurs(image);
  EXPECT_FALSE(notOurs.io.Load());
  // A foreign signature is an answer, not an error, so no code is set. A file with the right
  // signature but no usable root does get one.
  EXPECT_EQ(notOurs.io.GetError(), STG_OK);

  // A root whose child link points back at record 0 is dropped: no root.
  Bytes rootless = SampleFile();
  Put32(rootless, RawDirectory(rootless)[0].offset + 76, 0);
  MemoryCompound noRoot(rootless);
  EXPECT_FALSE(noRoot.io.Load());
  EXPECT_EQ(noRoot.io.GetError(), STG_E_FORMAT);
}

TEST(CompoundIo, DamagedFilesFailWithAnErrorCode) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    StorageError code;  // 0: any code
  };
  const Case cases[] = {
      {"shorter than a header", [](Bytes& b) { b.resize(300); }, STG_E_FORMAT},
      {"page-size shift 20", [](Bytes& b) { b[30] = 20; }, STG_E_FORMAT},
      {"small-page shift above the page shift", [](Bytes& b) { b[32] = 10; }, STG_E_FORMAT},
      {"table page count huge", [](Bytes& b) { Put32(b, 44, 0x7FFFFFFF); }, STG_E_FORMAT},
      {"table page count negative", [](Bytes& b) { Put32(b, 44, 0x80000000u); }, STG_E_FORMAT},
      {"table page beyond the file", [](Bytes& b) { Put32(b, 76, 5000); }, 0},
      {"directory start beyond the table", [](Bytes& b) { Put32(b, 48, 0x00FFFFFF); }, 0},
      {"directory chain loops",
       [](Bytes& b) {
         const auto start = static_cast<std::int32_t>(Le32(b, 48));
         SetBigEntry(b, start, start);
       },
       STG_E_FORMAT},
      {"directory chain loops over two pages",
       [](Bytes& b) {
         // The sample has five records, four to a page, so its directory takes two pages. Linking
         // the second back to the first makes a loop that a test for a page pointing at itself
         // would not notice.
         const auto start = static_cast<std::int32_t>(Le32(b, 48));
         const std::int32_t next = BigTable(b)[static_cast<std::size_t>(start)];
         SetBigEntry(b, next, start);
       },
       STG_E_FORMAT},
      {"sibling link of a nested entry back to the top",
       [](Bytes& b) {
         const auto records = RawDirectory(b);
         Put32(b, RawFind(records, u"inner")->offset + 72, static_cast<std::uint32_t>(records[0].child));
       },
       STG_E_GENERAL},
      {"child link of a storage back to the top",
       [](Bytes& b) {
         const auto records = RawDirectory(b);
         // The top record of the root's tree leads to Folder again, so a walk that went down this
         // link would never end.
         Put32(b, RawFind(records, u"Folder")->offset + 76, static_cast<std::uint32_t>(records[0].child));
       },
       STG_E_GENERAL},
      {"small data larger than their chain", [](Bytes& b) { Put32(b, RawDirectory(b)[0].offset + 120, 0x7FFFFFC0); },
       STG_E_FORMAT},
  };
  for (const Case& c : cases) {
    Bytes image = SampleFile();
    c.damage(image);
    MemoryCompound file(image);
    EXPECT_FALSE(file.io.Load()) << c.what;
    if (c.code != 0)
      EXPECT_EQ(file.io.GetError(), c.code) << c.what;
    else
      EXPECT_NE(file.io.GetError(), STG_OK) << c.what;
  }
}

TEST(CompoundIo, StreamLargerThanItsChainIsRefusedWhenOpened) {
  struct Case {
    const char* name;
    std::uint32_t size;
  };
  // 5512 bytes need eleven pages where the chain has ten, and 4000 stays below the threshold, so
  // "small" is still looked up in the small table. With 0xFFFFFF00, rounding up to whole pages in
  // 32 bits would wrap: adding 511 gives 0xFF, which is 0 pages and would seem to fit.
  const Case cases[] = {{"big", 0xFFFFFF00u}, {"big", 5000 + 512}, {"small", 4000}};
  for (const Case& c : cases) {
    Bytes image = SampleFile();
    const auto records = RawDirectory(image);
    const RawRecord* record = RawFind(records, std::u16string(c.name, c.name + std::strlen(c.name)));
    Put32(image, record->offset + 120, c.size);
    MemoryCompound file(image);
    // Loading succeeds because a stream's size is held against its chain only when the stream is
    // opened.
    ASSERT_TRUE(file.io.Load());
    CDirEntry* entry = file.Dir().Find(file.Root(), c.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->OpenStream(false)) << c.name << " " << c.size;
    EXPECT_EQ(file.io.GetError(), STG_E_FORMAT);
    std::uint8_t buffer[64];
    EXPECT_EQ(entry->Read(buffer, sizeof buffer), 0u);
  }
}

TEST(CompoundIo, LinksBeyondTheTableAreRefusedNotFollowed) {
  struct Case {
    const char* what;
    const char16_t* name;
    std::function<void(Bytes&, const RawRecord&)> damage;
  };
  const Case cases[] = {
      {"small start page beyond the small table", u"small",
       [](Bytes& b, const RawRecord& r) { Put32(b, r.offset + 116, 0x01000000); }},
      {"big start page beyond the table", u"big", [](Bytes& b, const RawRecord& r) { Put32(b, r.offset + 116, 5000); }},
      {"big chain linking beyond the table", u"big",
       [](Bytes& b, const RawRecord& r) { SetBigEntry(b, r.start, 0x00FFFFFF); }},
  };
  for (const Case& c : cases) {
    Bytes image = SampleFile();
    const auto records = RawDirectory(image);
    c.damage(image, *RawFind(records, c.name));
    MemoryCompound file(image);
    ASSERT_TRUE(file.io.Load()) << c.what;
    const std::string name(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    CDirEntry* entry = file.Dir().Find(file.Root(), name.c_str());
    ASSERT_NE(entry, nullptr) << c.what;
    // Writing over the damaged chain must neither succeed nor grow the file.
    const Bytes data = Pattern(600, 9);
    // The 600 bytes run past the first 512-byte page, so the write to "big" has to follow the link
    // out of its start page, which the last case damages. The returned count is ignored; the
    // manager's error decides.
    entry->Write(data.data(), static_cast<std::uint32_t>(data.size()));
    EXPECT_NE(file.io.GetError(), STG_OK) << c.what;
    EXPECT_LT(file.Image().size(), 64u * 1024) << c.what;
  }
}
