// Tests of the compound-file header: the layout of a new file byte by byte, the header check and dirty tracking.
#include <gtest/gtest.h>

#include "CompoundTestKit.h"
#include "VectorStream.h"
#include "storage/CCompoundHeader.h"

using namespace compoundkit;

namespace {

Bytes NewFileImage() {
  MemoryCompound file;
  EXPECT_TRUE(file.io.InitialiseNew());
  return file.Image();
}

}  // namespace

TEST(CompoundHeader, NewFileIsHeaderTablePageAndDirectoryPage) {
  const Bytes b = NewFileImage();
  ASSERT_EQ(b.size(), 1536u);
  const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  EXPECT_EQ(0, std::memcmp(b.data(), signature, 8));
  for (int i = 8; i < 24; ++i) EXPECT_EQ(b[i], 0) << "class id byte " << i;
  EXPECT_EQ(Le32(b, 24), 0x0003003Bu);  // minor and major version
  EXPECT_EQ(Le16(b, 28), 0xFFFE);       // byte-order mark
  EXPECT_EQ(Le16(b, 30), 9);            // page-size shift
  EXPECT_EQ(Le16(b, 32), 6);            // small-page shift
  for (int i = 34; i < 44; ++i) EXPECT_EQ(b[i], 0) << "reserved byte " << i;
  EXPECT_EQ(Le32(b, 44), 1u);           // table pages
  EXPECT_EQ(Le32(b, 48), 1u);           // directory start
  EXPECT_EQ(Le32(b, 52), 0u);
  EXPECT_EQ(Le32(b, 56), 4096u);        // small-stream threshold
  EXPECT_EQ(Le32(b, 60), 0xFFFFFFFEu);  // small-table start
  EXPECT_EQ(Le32(b, 64), 0u);
  EXPECT_EQ(Le32(b, 68), 0xFFFFFFFEu);  // extension start
  EXPECT_EQ(Le32(b, 72), 0u);
  EXPECT_EQ(Le32(b, 76), 0u);           // table page 0 is page 0
  for (int slot = 1; slot < 109; ++slot) EXPECT_EQ(Le32(b, 76 + 4 * slot), 0xFFFFFFFFu) << "slot " << slot;

  // Page 0: the allocation table marks itself and the directory page.
  EXPECT_EQ(Le32(b, 512), 0xFFFFFFFDu);
  EXPECT_EQ(Le32(b, 516), 0xFFFFFFFEu);
  for (int i = 2; i < 128; ++i) EXPECT_EQ(Le32(b, 512 + 4 * i), 0xFFFFFFFFu) << "entry " << i;

  // Page 1: the root record, then three empty records.
  const char* root = "Root Entry";
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Le16(b, 1024 + 2 * i), root[i]);
  for (int i = 10; i < 32; ++i) EXPECT_EQ(Le16(b, 1024 + 2 * i), 0);
  EXPECT_EQ(Le16(b, 1024 + 64), 22);
  EXPECT_EQ(b[1024 + 66], 5);
  EXPECT_EQ(b[1024 + 67], 1);  // black: the colour other readers expect of a tree's nodes
  for (int link = 0; link < 3; ++link) EXPECT_EQ(Le32(b, 1024 + 68 + 4 * link), 0xFFFFFFFFu);
  EXPECT_EQ(Le32(b, 1024 + 116), 0xFFFFFFFEu);
  EXPECT_EQ(Le32(b, 1024 + 120), 0u);
  for (int record = 1; record < 4; ++record) {
    const std::size_t at = 1024 + 128 * record;
    for (int i = 0; i < 68; ++i) EXPECT_EQ(b[at + i], 0) << "record " << record << " byte " << i;
    for (int link = 0; link < 3; ++link) EXPECT_EQ(Le32(b, at + 68 + 4 * link), 0xFFFFFFFFu);
    EXPECT_EQ(Le32(b, at + 116), 0xFFFFFFFEu);
    EXPECT_EQ(Le32(b, at + 120), 0u);
  }
}

TEST(CompoundHeader, CheckJudgesOnlySignatureAndMajorVersion) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
    bool passes;
  };
  const Case cases[] = {
      {"unchanged", 0, 0xD0, true},
      {"signature byte", 3, 0x00, false},
      {"last signature byte", 7, 0xE0, false},
      {"major version 4", 26, 4, false},
      {"minor version", 24, 0x3E, true},
      {"byte-order mark", 28, 0x00, true},
      {"page-size shift", 30, 12, true},
      {"small-page shift", 32, 7, true},
  };
  for (const Case& c : cases) {
    Bytes image = NewFileImage();
    image[c.offset] = c.value;
    VectorStream stream(0, image);
    CCompoundHeader header;
    ASSERT_TRUE(header.Load(stream)) << c.what;
    EXPECT_EQ(header.Check(), c.passes) << c.what;
  }
}

TEST(CompoundHeader, SettingAFieldToItsValueLeavesTheHeaderClean) {
  VectorStream stream(0, NewFileImage());
  CCompoundHeader header;
  ASSERT_TRUE(header.Load(stream));
  EXPECT_FALSE(header.IsDirty());
  header.SetTablePageCount(header.GetTablePageCount());
  header.SetDirectoryStart(header.GetDirectoryStart());
  header.SetTableSlot(0, header.GetTableSlot(0));
  header.SetTableSlot(200, 7);  // outside the slots: ignored
  EXPECT_FALSE(header.IsDirty());
  EXPECT_EQ(header.GetTableSlot(200), -2);

  // A clean header writes nothing; a changed one writes itself once.
  CPageCache cache;
  auto* target = new VectorStream(0, NewFileImage());
  cache.SetStream(target, true);
  EXPECT_TRUE(header.Store(cache));
  EXPECT_EQ(target->deviceWrites, 0);
  header.SetDirectoryStart(5);
  EXPECT_TRUE(header.IsDirty());
  EXPECT_TRUE(header.Store(cache));
  EXPECT_GT(target->deviceWrites, 0);
  EXPECT_FALSE(header.IsDirty());
  EXPECT_EQ(Le32(target->bytes, 48), 5u);
}

TEST(CompoundHeader, CommitThatChangesNothingLeavesTheHeaderBytesAlone) {
  Bytes image = NewFileImage();
  MemoryCompound file(image);
  ASSERT_TRUE(file.io.Load());
  // Opening marks the root dirty (its small data are attached), so the
  // first commit rewrites the directory and with it the header.
  ASSERT_TRUE(file.io.CommitAll());
  // Scribble on a header byte that the engine never reads back: if the
  // header were rewritten, the byte would be restored to zero.
  file.stream->Seek(40);
  const std::uint8_t mark = 0x5A;
  file.stream->Write(&mark, 1);
  file.stream->Flush();
  ASSERT_TRUE(file.io.CommitAll());
  EXPECT_EQ(file.Image()[40], 0x5A);
}
