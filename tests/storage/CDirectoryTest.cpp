// Tests of directory entries and the directory stream: name order, loading damaged records, renames and moves,
// small/big switching, transacted copies and rewriting the directory.
#include <gtest/gtest.h>

#include <functional>

#include "CompoundTestKit.h"
#include "storage/CCompoundChecker.h"
#include "storage/CPageStream.h"

using namespace compoundkit;

namespace {

// The order other readers search sibling trees by: shorter names first,
// then the upper-cased characters.
bool PublishedLess(const std::u16string& a, const std::u16string& b) {
  // Length decides before any character does, so "c" comes before "ab" and "aaa" before "Zeta". A
  // plain alphabetical compare would give another order and another tree.
  if (a.size() != b.size()) return a.size() < b.size();
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only a to z are folded, by taking off 0x20 ('a' 0x61 becomes 'A' 0x41). Other characters are
    // compared as they are stored.
    const char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 0x20 : a[i];
    const char16_t y = b[i] >= u'a' && b[i] <= u'z' ? b[i] - 0x20 : b[i];
    if (x != y) return x < y;
  }
  // Names that are equal apart from case are not less than each other, so two of them side by side
  // in a tree fail the strict check in InOrderNames.
  return false;
}

// The names of a stored sibling tree in link order; fails the test when the
// links do not form a search tree.
std::vector<std::u16string> InOrderNames(const std::vector<RawRecord>& records, std::int32_t top) {
  std::vector<std::u16string> names;
  // The lambda is held in a std::function so that it can call itself. It returns void because
  // ASSERT_LT leaves the function with a bare return, which here ends that one call and not the
  // whole walk. A negative link ends a branch, so the links must not form a cycle.
  std::function<void(std::int32_t)> walk = [&](std::int32_t index) {
    if (index < 0) return;
    ASSERT_LT(static_cast<std::size_t>(index), records.size());
    walk(records[index].left);
    names.push_back(records[index].name);
    walk(records[index].right);
  };
  walk(top);
  // Comparing neighbours is enough because the order is transitive. Starting at 1 lets trees of no
  // names or one name pass.
  for (std::size_t i = 1; i < names.size(); ++i) EXPECT_TRUE(PublishedLess(names[i - 1], names[i]));
  return names;
}

// Builds the image of a new compound with one stream per name directly under the root, created in
// the order given. Sizes grow with the seed (50, 60, 70 and so on), so no two streams are alike.
// CommitAll has to come before Image so that the directory is part of the returned bytes.
Bytes FileWith(std::initializer_list<const char*> names) {
  MemoryCompound file;
  EXPECT_TRUE(file.io.InitialiseNew());
  std::uint32_t seed = 0;
  for (const char* name : names) {
    AddStream(file.Dir(), file.Root(), name, Pattern(50 + 10 * seed, seed));
    ++seed;
  }
  EXPECT_TRUE(file.io.CommitAll());
  return file.Image();
}

}  // namespace

TEST(Directory, StoredSiblingLinksFormASearchTreeInThePublishedOrder) {
  // The names are given out of order and in mixed case, so neither insertion order nor a
  // case-sensitive compare can produce the expected list.
  const Bytes image = FileWith({"b", "a", "c", "BB", "aaa", "Zeta", "ab"});
  const auto records = RawDirectory(image);
  // Record 0 is the root entry, and its child link names the top of the sibling tree.
  const auto names = InOrderNames(records, records[0].child);
  const std::vector<std::u16string> expected = {u"a", u"b", u"c", u"ab", u"BB", u"aaa", u"Zeta"};
  EXPECT_EQ(names, expected);
  for (const RawRecord& r : records) {
    // Type 0 marks an unused slot that fills up the last page, so its colour is not checked.
    if (r.type != 0) {
      EXPECT_EQ(r.colour, 1) << "every stored node is black";
    }
  }

  MemoryCompound reread(image);
  ASSERT_TRUE(reread.io.Load());
  // The lookups use other capitals than the stored names, such as "bb" for "BB", to show that Find
  // ignores case in a loaded tree as well.
  for (const char* name : {"b", "a", "c", "bb", "AAA", "zeta", "AB"})
    EXPECT_NE(reread.Dir().Find(reread.Root(), name), nullptr) << name;
  EXPECT_EQ(reread.Dir().Find(reread.Root(), "d"), nullptr);
}

TEST(Directory, FiveRecordsTakeTwoPagesWithThreeEmptySlots) {
  const Bytes image = FileWith({"one", "two", "three", "four"});
  const auto records = RawDirectory(image);
  // The root and four streams make five records. Eight slots over a chain of two pages means four
  // slots to a page, so the fifth record opens a second page and leaves three slots over.
  ASSERT_EQ(records.size(), 8u);
  for (std::size_t i = 5; i < 8; ++i) {
    EXPECT_EQ(records[i].type, 0);
    // An empty slot needs -1 in its links and not 0, since 0 would be a link to the root record.
    EXPECT_EQ(records[i].left, -1);
    EXPECT_EQ(records[i].child, -1);
    EXPECT_EQ(records[i].start, -2);
  }
  // The header holds the first page of the directory chain at offset 48.
  EXPECT_EQ(RawChain(image, static_cast<std::int32_t>(Le32(image, 48))).size(), 2u);
}

TEST(Directory, LoadingTakesRecordZeroAsRootAndSkipsLinksBackToIt) {
  Bytes image = FileWith({"a", "b", "c"});
  auto records = RawDirectory(image);
  // Offset 66 within a record is its type byte. Loading must go by the position of record 0 and
  // still report it as the root.
  image[records[0].offset + 66] = 1;  // the root stored as a storage
  {
    MemoryCompound file(image);
    ASSERT_TRUE(file.io.Load());
    EXPECT_EQ(file.Root()->Working().GetType(), CDirRecord::TYPE_ROOT);
  }
  // A child whose left link points at record 0 is dropped with its subtree.
  const RawRecord* c = RawFind(records, u"c");
  ASSERT_NE(c, nullptr);
  // Offset 68 is the left link. The image still carries the changed root type, so this load meets
  // both damages and must succeed all the same.
  Put32(image, c->offset + 68, 0);
  MemoryCompound file(image);
  ASSERT_TRUE(file.io.Load());
  EXPECT_EQ(file.Dir().Find(file.Root(), "c"), nullptr);
  // Finding "a" and "b" shows that just the bad branch is dropped. This relies on "c" not standing
  // above either of them in the stored tree.
  EXPECT_NE(file.Dir().Find(file.Root(), "a"), nullptr);
  EXPECT_NE(file.Dir().Find(file.Root(), "b"), nullptr);
}

TEST(Directory, DamagedRecordsFailWithTheirCodes) {
  struct Case {
    const char* what;
    // The damage function gets the records as parsed from the intact image and uses their offsets
    // to find the bytes to change.
    std::function<void(Bytes&, const std::vector<RawRecord>&)> damage;
    StorageError code;
  };
  // Each case breaks one rule of a record. Offset 64 is the name size in bytes, straight after the
  // 64-byte name field, so a size of 66 claims 33 UTF-16 units where 32 fit.
  const Case cases[] = {
      {"name size 66",
       [](Bytes& b, const std::vector<RawRecord>& r) { b[RawFind(r, u"a")->offset + 64] = 66; }, STG_E_GENERAL},
      {"same name twice",
       [](Bytes& b, const std::vector<RawRecord>& r) {
         const RawRecord* a = RawFind(r, u"a");
         const RawRecord* c = RawFind(r, u"c");
         // Overwriting the low byte of the first UTF-16 unit turns "c" into "a", so two siblings
         // carry the same name.
         b[c->offset] = 'a';
         (void)a;
       },
       STG_E_CANT_CREATE},
      {"sibling link back to an ancestor",
       [](Bytes& b, const std::vector<RawRecord>& r) {
         const RawRecord* a = RawFind(r, u"a");
         const RawRecord* top = &r[static_cast<std::size_t>(r[0].child)];
         const std::int32_t topIndex = r[0].child;
         // The right link at offset 72 is pointed back at the top of the tree, which closes a
         // loop. The changed record must not be the top itself, so "c" is used when "a" happens to
         // be the top.
         Put32(b, (a == top ? RawFind(r, u"c") : a)->offset + 72, static_cast<std::uint32_t>(topIndex));
       },
       STG_E_GENERAL},
      {"empty record in the tree",
       [](Bytes& b, const std::vector<RawRecord>& r) { b[RawFind(r, u"a")->offset + 66] = 0; }, STG_E_GENERAL},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh image, so damages do not add up and the code belongs to one
    // cause.
    Bytes image = FileWith({"b", "a", "c"});
    c.damage(image, RawDirectory(image));
    MemoryCompound file(image);
    EXPECT_FALSE(file.io.Load()) << c.what;
    EXPECT_EQ(file.io.GetError(), c.code) << c.what;
  }
}

TEST(Directory, CreateRenameAndMoveNeverLoseAnEntry) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  CDirectoryStream& dir = file.Dir();
  CDirEntry* root = file.Root();
  AddStream(dir, root, "first", Pattern(10, 1));
  AddStream(dir, root, "second", Pattern(20, 2));
  CDirEntry* storage = dir.Create(root, "Folder", CDirRecord::TYPE_STORAGE);
  CDirEntry* inner = dir.Create(storage, "Inner", CDirRecord::TYPE_STORAGE);
  // The name "second" now exists under both the root and the folder. That is allowed, because
  // names must differ only among siblings, and it sets up the collision for the move case below.
  AddStream(dir, storage, "second", Pattern(30, 3));

  struct Case {
    const char* what;
    std::function<bool()> operation;
    StorageError code;
  };
  // Each operation here must fail and change nothing. "FIRST" collides with "first" because case
  // is ignored. A name of 32 characters needs 66 bytes with its terminator, the size that loading
  // refuses. Moving a storage into itself or into "Inner" would cut it off from the root.
  const Case failures[] = {
      {"create a taken name", [&] { return dir.Create(root, "FIRST", CDirRecord::TYPE_STREAM) != nullptr; },
       STG_E_CANT_CREATE},
      {"create a 32-character name",
       [&] { return dir.Create(root, "abcdefghijklmnopqrstuvwxyz012345", CDirRecord::TYPE_STREAM) != nullptr; },
       STG_E_INVALID_PARAM},
      {"rename onto a taken name", [&] { return dir.Rename(root, "first", "Second"); }, STG_E_CANT_CREATE},
      {"rename a missing name", [&] { return dir.Rename(root, "third", "fourth"); }, STG_E_NOT_FOUND},
      {"rename to a 32-character name",
       [&] { return dir.Rename(root, "first", "abcdefghijklmnopqrstuvwxyz012345"); }, STG_E_INVALID_PARAM},
      {"move onto a taken name", [&] { return dir.Move(root, storage, "second"); }, STG_E_CANT_CREATE},
      {"move a missing name", [&] { return dir.Move(root, storage, "third"); }, STG_E_NOT_FOUND},
      {"move a storage into itself", [&] { return dir.Move(root, storage, "Folder"); }, STG_E_INVALID_PARAM},
      {"move a storage below itself", [&] { return dir.Move(root, inner, "Folder"); }, STG_E_INVALID_PARAM},
  };
  for (const Case& c : failures) {
    // Clearing the error first ties the code checked below to this case and not to the one before.
    file.io.ResetError();
    EXPECT_FALSE(c.operation()) << c.what;
    EXPECT_EQ(file.io.GetError(), c.code) << c.what;
    // All four entries are looked up after each failure, so an operation that removes the old
    // entry before it finds the new name unusable is caught.
    ASSERT_NE(dir.Find(root, "first"), nullptr) << c.what;
    ASSERT_NE(dir.Find(root, "second"), nullptr) << c.what;
    ASSERT_NE(dir.Find(root, "Folder"), nullptr) << c.what;
    ASSERT_NE(dir.Find(storage, "second"), nullptr) << c.what;
  }
  file.io.ResetError();

  ASSERT_TRUE(dir.Rename(root, "first", "renamed"));
  EXPECT_EQ(dir.Find(root, "first"), nullptr);
  ASSERT_TRUE(dir.Move(root, storage, "renamed"));
  EXPECT_EQ(dir.Find(root, "renamed"), nullptr);
  CDirEntry* moved = dir.Find(storage, "renamed");
  ASSERT_NE(moved, nullptr);
  // The parent must change together with the tree, or later work on the moved entry would still
  // refer to the root.
  EXPECT_EQ(moved->GetParent(), storage);
  ASSERT_TRUE(file.io.CommitAll());

  MemoryCompound reread(file.Image());
  ASSERT_TRUE(reread.io.Load());
  CDirEntry* folder = reread.Dir().Find(reread.Root(), "folder");
  ASSERT_NE(folder, nullptr);
  // The contents show which entry is which: the 10 bytes followed "first" through rename and move,
  // and the two streams named "second" kept their own data.
  EXPECT_EQ(ReadAll(reread.Dir().Find(folder, "renamed")), Pattern(10, 1));
  EXPECT_EQ(ReadAll(reread.Dir().Find(folder, "second")), Pattern(30, 3));
  EXPECT_EQ(ReadAll(reread.Dir().Find(reread.Root(), "second")), Pattern(20, 2));
  EXPECT_NE(reread.Dir().Find(folder, "inner"), nullptr);
}

TEST(DirEntry, StreamsMoveBetweenSmallAndBigPagesAtTheThreshold) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  const Bytes data = Pattern(5000, 4);
  // 4000 bytes is below the threshold of 4096, so the stream starts in small pages.
  CDirEntry* entry = AddStream(file.Dir(), file.Root(), "s", Bytes(data.begin(), data.begin() + 4000));
  ASSERT_TRUE(entry->GetDataStream()->IsSmall());

  ASSERT_TRUE(entry->SetSize(5000));
  EXPECT_FALSE(entry->GetDataStream()->IsSmall());
  // The write supplies just bytes 4000 to 4999. The first 4000 must have been carried over by the
  // switch to big pages for the whole to match.
  entry->Seek(4000);
  entry->Write(data.data() + 4000, 1000);
  EXPECT_EQ(ReadAll(entry), data);

  ASSERT_TRUE(entry->SetSize(100));
  EXPECT_TRUE(entry->GetDataStream()->IsSmall());
  EXPECT_EQ(ReadAll(entry), Bytes(data.begin(), data.begin() + 100));

  // Exactly the threshold is big, however the stream got there, because
  // that is how it is opened again.
  ASSERT_TRUE(entry->SetSize(4096));
  EXPECT_FALSE(entry->GetDataStream()->IsSmall());
  ASSERT_TRUE(entry->SetSize(4096));
  EXPECT_FALSE(entry->GetDataStream()->IsSmall());
  ASSERT_TRUE(file.io.CommitAll());

  MemoryCompound reread(file.Image());
  ASSERT_TRUE(reread.io.Load());
  CDirEntry* loaded = reread.Dir().Find(reread.Root(), "s");
  // A loaded entry has its stream opened here before GetDataStream is asked which kind of pages it
  // uses.
  ASSERT_TRUE(loaded->OpenStream(false));
  EXPECT_FALSE(loaded->GetDataStream()->IsSmall());
  // After the cut to 100 bytes, growing to 4096 must give 3996 zeros and not bring back the old
  // data.
  Bytes expected(data.begin(), data.begin() + 100);
  expected.resize(4096, 0);
  EXPECT_EQ(ReadAll(loaded), expected);
  EXPECT_EQ(reread.io.Validate(), COMPOUND_VALID);
}

TEST(DirEntry, SeekingPastTheEndGrowsTheStream) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  CDirEntry* entry = AddStream(file.Dir(), file.Root(), "s", Pattern(300, 5));
  // Seeking 100 bytes past the end extends the stream at once, without a write, and the gap reads
  // as zeros.
  EXPECT_EQ(entry->Seek(400), 400u);
  EXPECT_EQ(entry->GetSize(), 400u);
  Bytes expected = Pattern(300, 5);
  expected.resize(400, 0);
  EXPECT_EQ(ReadAll(entry), expected);
  EXPECT_EQ(entry->Seek(STREAM_SEEK_END_POS), 400u);
}

TEST(DirEntry, TransactedWritesReachTheFileOnlyWhenCommitted) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  CDirEntry* entry = AddStream(file.Dir(), file.Root(), "t", Pattern(200, 6));
  ASSERT_TRUE(file.io.CommitAll());

  // From here on writes go to a separate copy, while the 200 committed bytes stay in the data
  // stream for Revert to return to.
  entry->m_direct = false;
  const Bytes changed = Pattern(4096, 7);
  entry->Seek(0);
  ASSERT_EQ(entry->Write(changed.data(), 4096), 4096u);
  EXPECT_TRUE(entry->HasTransactedCopy());
  EXPECT_EQ(entry->GetWorkingSize(), 200u);  // the data stream is untouched
  EXPECT_EQ(ReadAll(entry), changed);

  entry->Revert();
  EXPECT_EQ(ReadAll(entry), Pattern(200, 6));

  entry->Seek(0);
  ASSERT_EQ(entry->Write(changed.data(), 4096), 4096u);
  ASSERT_TRUE(entry->SetSize(4096));
  ASSERT_TRUE(entry->Commit());
  // Committing happens in two stages. The entry's Commit leaves a saved copy behind, and the
  // CommitAll of the whole file then drops it.
  EXPECT_TRUE(entry->HasSavedCopy());
  ASSERT_TRUE(file.io.CommitAll());
  EXPECT_FALSE(entry->HasSavedCopy());
  // The stream grew from 200 bytes to exactly 4096, so committing the copy also had to move it to
  // big pages.
  EXPECT_FALSE(entry->GetDataStream()->IsSmall());

  MemoryCompound reread(file.Image());
  ASSERT_TRUE(reread.io.Load());
  EXPECT_EQ(ReadAll(reread.Dir().Find(reread.Root(), "t")), changed);
  EXPECT_EQ(reread.io.Validate(), COMPOUND_VALID);
}

TEST(DirEntry, TransactedCopyCanShrink) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  CDirEntry* entry = AddStream(file.Dir(), file.Root(), "t", Pattern(900, 8));
  entry->m_direct = false;
  ASSERT_TRUE(entry->SetSize(100));
  EXPECT_EQ(entry->GetSize(), 100u);
  // This relies on Pattern giving the same leading bytes for the same seed, whatever the size.
  EXPECT_EQ(ReadAll(entry), Pattern(100, 8));
}

TEST(DirEntry, RemovedEntriesLeaveTheFileAndFreeTheirPages) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  AddStream(file.Dir(), file.Root(), "keep", Pattern(6000, 1));
  CDirEntry* folder = file.Dir().Create(file.Root(), "Folder", CDirRecord::TYPE_STORAGE);
  // One stream of 9000 bytes and one of 90 put data in both big and small pages, so removing the
  // folder has to release both kinds.
  AddStream(file.Dir(), folder, "big", Pattern(9000, 2));
  AddStream(file.Dir(), folder, "small", Pattern(90, 3));
  ASSERT_TRUE(file.io.CommitAll());

  // Only the folder is invalidated, yet its streams must go with it. The entry is not used again
  // after the commit that follows.
  folder->Invalidate(true);
  ASSERT_TRUE(file.io.CommitAll());
  EXPECT_EQ(file.Dir().Find(file.Root(), "Folder"), nullptr);
  EXPECT_EQ(CCompoundChecker(file.io).Run(), CHECK_OK);

  MemoryCompound reread(file.Image());
  ASSERT_TRUE(reread.io.Load());
  EXPECT_EQ(reread.Dir().Find(reread.Root(), "Folder"), nullptr);
  EXPECT_EQ(ReadAll(reread.Dir().Find(reread.Root(), "keep")), Pattern(6000, 1));
}

TEST(Directory, NestingStopsWhereLoadingWouldRefuse) {
  MemoryCompound file;
  ASSERT_TRUE(file.io.InitialiseNew());
  CDirEntry* parent = file.Root();
  for (int depth = 1; depth <= CCompoundIo::kMaxDepth; ++depth) {
    parent = file.Dir().Create(parent, "level", CDirRecord::TYPE_STORAGE);
    ASSERT_NE(parent, nullptr) << depth;
  }
  EXPECT_EQ(file.Dir().Create(parent, "level", CDirRecord::TYPE_STORAGE), nullptr);
  EXPECT_EQ(file.io.GetError(), STG_E_CANT_CREATE);
  file.io.ResetError();
  // The leaf goes next to the deepest storage and not inside it, which puts it exactly at
  // kMaxDepth. One level lower would be refused.
  AddStream(file.Dir(), parent->GetParent(), "leaf", Pattern(10, 1));
  ASSERT_TRUE(file.io.CommitAll());

  MemoryCompound reread(file.Image());
  ASSERT_TRUE(reread.io.Load());
  CDirEntry* entry = reread.Root();
  // The loop makes kMaxDepth - 1 steps and so ends at the storage that holds the leaf.
  for (int depth = 1; depth < CCompoundIo::kMaxDepth; ++depth) entry = reread.Dir().Find(entry, "level");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(ReadAll(reread.Dir().Find(entry, "leaf")), Pattern(10, 1));
}
