// Tests of the compound-file storage and stream objects: roots, opens, sharing, commit and revert, copies, renames and moves.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "CompoundTestKit.h"
#include "storage/CCompoundStorage.h"
#include "storage/CCompoundStream.h"
#include "storage/CDirEntry.h"
#include "storage/CStorageInfo.h"
#include "storage/CTemporaryFile.h"

using namespace compoundkit;

namespace {

// Drives storage and stream objects, mostly over files kept in memory. The tests write through a
// root and then read the elements back, compare file images, or copy an image into a second
// MemoryFile and open that, which shows what really reached the file. A constructor flag makes a
// root direct or transacted, and only a transacted one can revert. Handles are closed by scope,
// and the place matters: closing can commit an element, or remove a temporary one. An error stays
// with its object until GetError hands it out, so an expected one is read before the next step.
constexpr StorageMode kCompoundStorageCreate = STG_SHARE_EXCLUSIVE | STG_READWRITE;
// With STG_NOCREATE a name that does not exist gives an error, so looking for an element never
// makes one.
constexpr StorageMode kRead = STG_SHARE_EXCLUSIVE | STG_READ | STG_NOCREATE;

// A memory stream holding a compound file image, and a root over it.
struct MemoryFile {
  std::unique_ptr<CMemoryStream> stream = std::make_unique<CMemoryStream>(0, 4096);

  MemoryFile() = default;
  explicit MemoryFile(const Bytes& image) {
    stream->Write(image.data(), static_cast<std::uint32_t>(image.size()));
    stream->Flush();
    stream->Seek(0);
  }
  // The root gets the bare pointer and does not keep the stream alive, so a MemoryFile has to
  // outlast the roots made over it.
  std::unique_ptr<CCompoundStorage> Root(bool direct = true) {
    return std::make_unique<CCompoundStorage>(stream.get(), direct);
  }
  // Flushing first brings buffered bytes into the block. The end of the data sets the length, and
  // the result is a copy, so later writes to the file do not change an image taken earlier.
  Bytes Image() {
    stream->Flush();
    const auto* block = static_cast<const std::uint8_t*>(stream->GetBlock());
    return Bytes(block, block + stream->GetEndOfData());
  }
};

void WriteStream(CStorageInterface& storage, const char* name, const std::string& text) {
  std::unique_ptr<CStreamInterface> stream(storage.OpenStream(name, kCompoundStorageCreate, true));
  // A failed ASSERT leaves only this helper; the calling test runs on.
  ASSERT_EQ(stream->GetError(), STG_OK) << name;
  // Without this, a shorter text would keep the tail of the longer one before it.
  stream->SetSize(0);
  EXPECT_EQ(stream->Write(text.data(), static_cast<std::uint32_t>(text.size())), text.size());
}

std::string ReadStream(CStorageInterface& storage, const char* name) {
  std::unique_ptr<CStreamInterface> stream(storage.OpenStream(name, kRead, true));
  // Any failure to open ends here, a refused access as well as an absent name, and the marker then
  // shows up in the caller's comparison.
  if (stream->GetError() != STG_OK) return "<missing>";
  std::string text(stream->Seek(STREAM_SEEK_END_POS), '\0');
  stream->Seek(0);
  text.resize(stream->Read(text.data(), static_cast<std::uint32_t>(text.size())));
  return text;
}

std::vector<std::string> Names(CStorageInterface& storage) {
  CStorageInfoList list;
  storage.ListElements(list);
  std::vector<std::string> names;
  // The names keep the order of the listing, and callers compare whole vectors, so a changed order
  // fails a test too.
  for (std::uint32_t i = 0; i < list.Count(); ++i) names.emplace_back(list.Get(i)->GetName().c_str());
  return names;
}

}  // namespace

TEST(CompoundStorage, RootOverEmptyStreamSetsUpAFileAndForeignBytesAreRefused) {
  MemoryFile empty;
  {
    auto root = empty.Root();
    EXPECT_EQ(root->GetError(), STG_OK);
    EXPECT_TRUE(root->IsRoot());
    EXPECT_TRUE(root->CheckAccess(true));
  }
  EXPECT_EQ(empty.Image().size(), 1536u);

  // 700 bytes are enough for the 512-byte header, so it is the content that is refused and not a
  // file cut short.
  MemoryFile foreign(Bytes(700, 0x41));
  auto root = foreign.Root();
  EXPECT_EQ(root->GetError(), STG_E_FORMAT);
  EXPECT_EQ(root->GetEntry(), nullptr);
  EXPECT_FALSE(root->CheckAccess(false));
  EXPECT_EQ(foreign.Image(), Bytes(700, 0x41)) << "a file that is not ours is never overwritten";
}

TEST(CompoundStorage, NestedElementsWrittenDirectlyReadBackFromTheImage) {
  MemoryFile file;
  {
    auto root = file.Root();
    // Nothing here calls Commit: with a direct root, all of this has to be in the file once the
    // handles are closed at the end of the block.
    WriteStream(*root, "top", "top data");
    std::unique_ptr<CStorageInterface> sub(root->OpenStorage("Sub", kCompoundStorageCreate, true));
    ASSERT_EQ(sub->GetError(), STG_OK);
    // Above the 4096-byte threshold, while the other two streams stay below it, so both ways of
    // storing data are read back.
    WriteStream(*sub, "inner", std::string(5000, 'x'));
    std::unique_ptr<CStorageInterface> deeper(sub->OpenStorage("Deeper", kCompoundStorageCreate, true));
    WriteStream(*deeper, "leaf", "leaf data");
  }
  MemoryFile copy(file.Image());
  auto root = copy.Root();
  EXPECT_EQ(ReadStream(*root, "TOP"), "top data") << "names are found regardless of case";
  std::unique_ptr<CStorageInterface> sub(root->OpenStorage("Sub", kRead, true));
  EXPECT_EQ(ReadStream(*sub, "inner"), std::string(5000, 'x'));
  std::unique_ptr<CStorageInterface> deeper(sub->OpenStorage("Deeper", kRead, true));
  EXPECT_EQ(ReadStream(*deeper, "leaf"), "leaf data");
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"Sub", "top"}));
  EXPECT_TRUE(root->IsStorage("sub"));
  EXPECT_TRUE(root->IsStream("top"));
  EXPECT_FALSE(root->IsStream("Sub"));
  EXPECT_TRUE(root->CheckAllocationTables());
}

TEST(CompoundStorage, OpenFailuresLeaveAnObjectWithoutEntryAndTheReason) {
  MemoryFile file;
  auto root = file.Root();
  WriteStream(*root, "stream", "s");
  struct Case {
    const char* name;
    bool storage;
    StorageMode mode;
    StorageError code;
  };
  // An absent name gives a different code by mode: not found when reading, cannot create when
  // writing is asked for but creation is forbidden. Opening a stream as a storage counts as not
  // found. The long name has 49 characters, and a directory record has room for 31 and a zero.
  const Case cases[] = {
      {"missing", false, STG_SHARE_EXCLUSIVE | STG_READ | STG_NOCREATE, STG_E_NOT_FOUND},
      {"missing", false, STG_SHARE_EXCLUSIVE | STG_READWRITE | STG_NOCREATE, STG_E_CANT_CREATE},
      {"missing", true, STG_SHARE_EXCLUSIVE | STG_READ | STG_NOCREATE, STG_E_NOT_FOUND},
      {"stream", true, kCompoundStorageCreate, STG_E_NOT_FOUND},
      {"this name is far too long for any directory entry", false, kCompoundStorageCreate, STG_E_INVALID_PARAM},
  };
  for (const Case& c : cases) {
    // A failed open still returns an object, which carries the error and has to be deleted like
    // any other. The entry is asked for before the pointer goes in here, while its concrete type
    // is at hand.
    std::unique_ptr<CStorageBase> object;
    bool hasEntry;
    if (c.storage) {
      auto* storage = static_cast<CCompoundStorage*>(root->OpenStorage(c.name, c.mode, true));
      hasEntry = storage->GetEntry() != nullptr;
      object.reset(storage);
    } else {
      auto* stream = static_cast<CCompoundStream*>(root->OpenStream(c.name, c.mode, true));
      hasEntry = stream->GetEntry() != nullptr;
      EXPECT_EQ(stream->Seek(77), 77u) << "an invalid stream hands the position back";
      object.reset(stream);
    }
    EXPECT_FALSE(hasEntry) << c.name;
    EXPECT_EQ(object->GetError(), c.code) << c.name << " mode " << c.mode;
    EXPECT_EQ(object->GetError(), STG_OK) << "reading the error consumes it";
  }
  EXPECT_FALSE(root->HasElement("missing"));
}

TEST(CompoundStorage, UnnamedElementsAreTemporary) {
  MemoryFile file;
  auto root = file.Root();
  {
    std::unique_ptr<CStorageInterface> temp(root->OpenStorage("", kCompoundStorageCreate, true));
    EXPECT_EQ(temp->GetError(), STG_OK);
    EXPECT_EQ(temp->GetName(), CString("Temp Stg "));
    EXPECT_TRUE(root->IsStorage("Temp Stg "));
    // A second unnamed element can live beside the first. It is declared later and so closes
    // before the storage does.
    std::unique_ptr<CStreamInterface> unnamed(root->OpenStream("", kCompoundStorageCreate, true));
    EXPECT_EQ(unnamed->GetError(), STG_OK);
    EXPECT_EQ(unnamed->Write("abc", 3), 3u);
  }
  EXPECT_TRUE(Names(*root).empty()) << "the last close of a temporary element removes it";
}

TEST(CompoundStorage, SharingRulesBetweenOpeners) {
  constexpr StorageMode R = STG_READ, W = STG_READWRITE, DW = STG_SHARE_DENYWRITE, EX = STG_SHARE_EXCLUSIVE;
  struct Case {
    StorageMode first;
    StorageMode second;
    bool allowed;
  };
  // Two openers get along when both are exclusive, or when both read with deny-write; mixing the
  // two share modes is refused in either order. Beside an exclusive writer STG_INTERNAL_MODE
  // passes, but a plain read without a share flag does not.
  const Case cases[] = {
      {R | DW, R | DW, true},   {R | EX, R | EX, true},  {W | EX, W | EX, true},
      {R | DW, W | DW, false},  {R | DW, R | EX, false}, {R | EX, R | DW, false},
      {W | EX, STG_INTERNAL_MODE, true}, {W | EX, R, false},
  };
  MemoryFile file;
  auto root = file.Root();
  WriteStream(*root, "s", "data");
  for (const Case& c : cases) {
    // Both handles end with the loop turn, so each case starts with nobody holding the stream. The
    // first has to stay open while the second is tried.
    std::unique_ptr<CCompoundStream> first(static_cast<CCompoundStream*>(root->OpenStream("s", c.first, true)));
    ASSERT_NE(first->GetEntry(), nullptr);
    std::unique_ptr<CCompoundStream> second(static_cast<CCompoundStream*>(root->OpenStream("s", c.second, true)));
    EXPECT_EQ(second->GetEntry() != nullptr, c.allowed) << std::hex << c.first << " then " << c.second;
    EXPECT_EQ(second->GetError(), c.allowed ? STG_OK : STG_E_ACCESS_DENIED);
  }
  // Nobody has it open: only exclusive, or read-only with deny-write, passes.
  for (StorageMode mode : {StorageMode(R), StorageMode(W | DW)}) {
    std::unique_ptr<CStreamInterface> refused(root->OpenStream("s", mode, true));
    EXPECT_EQ(refused->GetError(), STG_E_ACCESS_DENIED) << mode;
  }
}

TEST(CompoundStorage, CommitNeedsWriteAccessAndOnlyTheRootWritesTheFile) {
  MemoryFile file;
  auto root = file.Root();
  std::unique_ptr<CStorageInterface> sub(root->OpenStorage("Sub", kCompoundStorageCreate, true));
  WriteStream(*sub, "inner", "payload");
  // Taken after the writes and before any commit. The commit of the inner storage reports success
  // but leaves these bytes as they are; they differ only after the root has committed.
  const Bytes before = file.Image();
  EXPECT_TRUE(sub->Commit());
  EXPECT_EQ(file.Image(), before);
  EXPECT_TRUE(root->Commit());
  EXPECT_NE(file.Image(), before);

  std::unique_ptr<CStorageInterface> readOnly(root->OpenStorage("Sub", kRead, true));
  EXPECT_FALSE(readOnly->Commit());
  EXPECT_EQ(readOnly->GetError(), STG_E_ACCESS_DENIED);
}

TEST(CompoundStorage, TransactedRootRevertsToTheLastCommit) {
  MemoryFile file;
  auto root = file.Root(false);
  WriteStream(*root, "kept", "old");
  // This sets the state that the revert goes back to. The rewrite, the new stream and the removal
  // that follow are all undone by a single call.
  ASSERT_TRUE(root->Commit());

  WriteStream(*root, "kept", "new and longer");
  WriteStream(*root, "created", "x");
  EXPECT_TRUE(root->Remove("kept"));
  EXPECT_FALSE(root->HasElement("kept"));
  EXPECT_TRUE(root->Revert());
  EXPECT_EQ(ReadStream(*root, "kept"), "old");
  EXPECT_FALSE(root->HasElement("created"));

  WriteStream(*root, "kept", "committed");
  ASSERT_TRUE(root->Commit());
  // The image is a copy, so the second root works on its own file although the first is still
  // open.
  MemoryFile reread(file.Image());
  auto again = reread.Root(false);
  EXPECT_EQ(ReadStream(*again, "kept"), "committed");
  EXPECT_EQ(Names(*again), std::vector<std::string>{"kept"});
  // Freshly loaded: what the file holds survives a revert.
  WriteStream(*again, "fresh", "new");
  EXPECT_TRUE(again->Revert());
  EXPECT_EQ(Names(*again), std::vector<std::string>{"kept"});
  EXPECT_EQ(ReadStream(*again, "kept"), "committed");
}

TEST(CompoundStorage, RevertWithNothingToRevertReportsFailure) {
  MemoryFile file;
  auto root = file.Root(true);
  WriteStream(*root, "s", "direct");
  EXPECT_FALSE(root->Revert());
  EXPECT_EQ(root->GetError(), STG_E_NOT_SUPPORTED);
  // This handle is still open for writing when ReadStream opens the same stream below; that passes
  // because both ask for exclusive sharing. The text read there shows that the refused reverts
  // changed nothing.
  std::unique_ptr<CStreamInterface> stream(root->OpenStream("s", kCompoundStorageCreate, true));
  EXPECT_FALSE(stream->Revert());
  EXPECT_EQ(ReadStream(*root, "s"), "direct");

  // A root over no stream at all must answer the call with a failure.
  auto orphan = std::make_unique<CCompoundStorage>(nullptr, true);
  EXPECT_FALSE(orphan->Revert());
}

TEST(CompoundStorage, FailedAutoCommitSurfacesAtTheNextCommit) {
  MemoryFile file;
  auto root = file.Root(false);
  WriteStream(*root, "s", "committed");
  ASSERT_TRUE(root->Commit());
  {
    // Transacted elements take writes without write access; their commit
    // is refused when the stream goes.
    std::unique_ptr<CStreamInterface> reader(root->OpenStream("s", kRead, true));
    EXPECT_EQ(reader->Write("lost", 4), 4u);
  }
  // The stream's destructor has no way to return its failure, so the error is kept and makes this
  // commit fail, although the root itself may write.
  EXPECT_FALSE(root->Commit());
  EXPECT_EQ(root->GetError(), STG_E_ACCESS_DENIED);
}

TEST(CompoundStorage, RenameOntoATakenNameFailsAndLosesNothing) {
  MemoryFile file;
  auto root = file.Root();
  WriteStream(*root, "a", "alpha");
  WriteStream(*root, "b", "beta");
  // Names are compared without regard to case, so "B" is already taken by "b".
  EXPECT_FALSE(root->Rename("a", "B"));
  EXPECT_EQ(root->GetError(), STG_E_CANT_CREATE);
  EXPECT_FALSE(root->Rename("missing", "c"));
  EXPECT_EQ(root->GetError(), STG_E_NOT_FOUND);
  EXPECT_EQ(ReadStream(*root, "a"), "alpha");
  EXPECT_EQ(ReadStream(*root, "b"), "beta");
  EXPECT_TRUE(root->Rename("a", "c"));
  EXPECT_EQ(ReadStream(*root, "c"), "alpha");
  EXPECT_FALSE(root->HasElement("a"));
}

TEST(CompoundStorage, MovesWithinAFileAndOntoTakenNames) {
  MemoryFile file;
  auto root = file.Root();
  WriteStream(*root, "doc", "document");
  WriteStream(*root, "other", "other");
  std::unique_ptr<CStorageInterface> box(root->OpenStorage("Box", kCompoundStorageCreate, true));
  WriteStream(*box, "other", "boxed");

  // Same name: the entry itself moves.
  EXPECT_TRUE(root->MoveTo("doc", box.get(), "doc"));
  EXPECT_FALSE(root->HasElement("doc"));
  EXPECT_EQ(ReadStream(*box, "doc"), "document");

  // A name the target already uses: refused, both kept.
  EXPECT_FALSE(root->MoveTo("other", box.get(), "other"));
  EXPECT_EQ(root->GetError(), STG_E_CANT_CREATE);
  EXPECT_EQ(ReadStream(*root, "other"), "other");
  EXPECT_EQ(ReadStream(*box, "other"), "boxed");

  // Another name: copied, then removed here.
  EXPECT_TRUE(root->MoveTo("other", box.get(), "renamed"));
  EXPECT_EQ(ReadStream(*box, "renamed"), "other");
  EXPECT_FALSE(root->HasElement("other"));

  // Into itself.
  std::unique_ptr<CStorageInterface> inner(box->OpenStorage("Inner", kCompoundStorageCreate, true));
  // The target lies inside Box, so the move would cut both off from the root. It is refused with
  // an access error, while a taken name gives STG_E_CANT_CREATE.
  EXPECT_FALSE(root->MoveTo("Box", inner.get(), "Box"));
  EXPECT_EQ(root->GetError(), STG_E_ACCESS_DENIED);
  EXPECT_TRUE(root->HasElement("Box"));

  // The moves above include a copy with a removal, which takes and frees pages, so the tables are
  // checked once all of it is in the file.
  EXPECT_TRUE(root->Commit());
  EXPECT_TRUE(root->CheckAllocationTables());
}

TEST(CompoundStorage, CopyToAnotherFileCopiesTheTreeAndRefusesItself) {
  MemoryFile source;
  MemoryFile target;
  {
    auto from = source.Root();
    // 70000 bytes need 137 pages of 512, more than the 128 entries of one allocation-table page,
    // so the copy has to work in files whose table spans more than one page.
    WriteStream(*from, "top", std::string(70000, 't'));
    std::unique_ptr<CStorageInterface> sub(from->OpenStorage("Sub", kCompoundStorageCreate, true));
    WriteStream(*sub, "inner", "inner text");
    sub.reset();
    EXPECT_FALSE(from->CopyTo(from.get()));
    EXPECT_EQ(from->GetError(), STG_E_ACCESS_DENIED);
    auto to = target.Root();
    // The target has an element of this name already; copying replaces its contents and does not
    // refuse, as a rename or move would.
    WriteStream(*to, "top", "to be replaced");
    EXPECT_TRUE(from->CopyTo(to.get()));
  }
  MemoryFile reread(target.Image());
  auto root = reread.Root();
  EXPECT_EQ(ReadStream(*root, "top"), std::string(70000, 't'));
  std::unique_ptr<CStorageInterface> sub(root->OpenStorage("Sub", kRead, true));
  EXPECT_EQ(ReadStream(*sub, "inner"), "inner text");
}

TEST(CompoundStorage, ReadersNeverGrowAStream) {
  MemoryFile file;
  auto root = file.Root();
  WriteStream(*root, "s", "four");
  std::unique_ptr<CStreamInterface> reader(root->OpenStream("s", kRead, true));
  // A reader's seek stops at the end of the data, here 4, and the read there returns nothing and
  // leaves the position alone. A writer may go beyond the end, as the last line shows.
  EXPECT_EQ(reader->Seek(1000), 4u);
  char byte = 0;
  EXPECT_EQ(reader->Read(&byte, 1), 0u);
  EXPECT_EQ(reader->Tell(), 4u);
  std::unique_ptr<CStreamInterface> writer(root->OpenStream("s", kCompoundStorageCreate, true));
  EXPECT_EQ(writer->Seek(10), 10u);
}

TEST(CompoundStorage, RootsOnDiskAreCreatedOnlyWhereAllowed) {
  CTemporaryFile temp;
  {
    // The unnamed ofstream is destroyed at the end of this statement, so the text is written and
    // the file closed before a storage opens it.
    std::ofstream(temp.GetName().c_str()) << "some text that is not a compound file";
  }
  {
    CCompoundStorage refused(temp.GetName(), STG_SHARE_EXCLUSIVE | STG_READWRITE, true);
    EXPECT_EQ(refused.GetError(), STG_E_FORMAT);
  }
  EXPECT_FALSE(CCompoundStorage::IsStorageFile(temp.GetName()));
  {
    // The same foreign file that was refused above is taken over now, because STG_TRUNCATE allows
    // its contents to be thrown away.
    CCompoundStorage created(temp.GetName(), STG_SHARE_EXCLUSIVE | STG_READWRITE | STG_TRUNCATE, true);
    ASSERT_EQ(created.GetError(), STG_OK);
    EXPECT_EQ(created.GetName(), temp.GetName());
    WriteStream(created, "s", "on disk");
  }
  EXPECT_TRUE(CCompoundStorage::IsStorageFile(temp.GetName()));
  CCompoundStorage reread(temp.GetName(), STG_SHARE_EXCLUSIVE | STG_READ | STG_NOCREATE, true);
  EXPECT_EQ(ReadStream(reread, "s"), "on disk");

  CString tempName;
  {
    // An empty name makes the root choose a temporary file. Its name is saved because the check
    // comes after the storage has gone.
    CCompoundStorage unnamed(CString(), STG_SHARE_EXCLUSIVE | STG_READWRITE, true);
    EXPECT_EQ(unnamed.GetError(), STG_OK);
    tempName = unnamed.GetName();
    EXPECT_FALSE(tempName.IsEmpty());
    WriteStream(unnamed, "s", "scratch");
  }
  EXPECT_FALSE(CCompoundStorage::IsStorageFile(tempName)) << "the temporary file goes with its storage";
}

TEST(CompoundStorage, ElementsOutlivingTheirRootFailCleanly) {
  auto stream = std::make_unique<CMemoryStream>(0, 4096);
  auto root = std::make_unique<CCompoundStorage>(stream.get(), false);
  WriteStream(*root, "s", std::string(10000, 's'));
  ASSERT_TRUE(root->Commit());
  std::unique_ptr<CStreamInterface> orphan(root->OpenStream("s", kCompoundStorageCreate, true));
  // The root goes before the stream it works on. The open element is left with neither, and
  // reports that by returning no underlying stream.
  root.reset();
  stream.reset();
  EXPECT_EQ(orphan->GetUnderlyingStream(), nullptr);
  std::string text(20000, '\0');
  // The results are not checked: the calls only have to come back without reaching for the root or
  // the memory that has gone. The read asks for twice the 10000 bytes stored.
  orphan->Read(text.data(), 20000);
  orphan->Write("late", 4);
  orphan->Commit();
  orphan.reset();
}

TEST(CompoundStorage, RemovedElementStillOpenLivesUntilItsLastClose) {
  MemoryFile file;
  auto root = file.Root();
  WriteStream(*root, "s", "doomed");
  std::unique_ptr<CStreamInterface> open(root->OpenStream("s", kCompoundStorageCreate, true));
  std::unique_ptr<CStorageInterface> sub(root->OpenStorage("Sub", kCompoundStorageCreate, true));
  std::unique_ptr<CStreamInterface> inner(sub->OpenStream("inner", kCompoundStorageCreate, true));
  EXPECT_TRUE(root->Remove("s"));
  // Removing a storage takes its contents along, even a stream that is open: the read through
  // "inner" below returns nothing.
  EXPECT_TRUE(root->Remove("Sub"));
  EXPECT_EQ(open->Write("x", 1), 0u);
  EXPECT_EQ(open->GetError(), STG_E_ACCESS_DENIED);
  EXPECT_TRUE(root->Commit());
  EXPECT_TRUE(Names(*root).empty());
  char byte = 0;
  EXPECT_EQ(inner->Read(&byte, 1), 0u);
  // The last closes come after the commit and before the image is taken, so a close that brought
  // an element back into the file would be seen.
  open.reset();
  inner.reset();
  sub.reset();
  MemoryFile reread(file.Image());
  EXPECT_TRUE(Names(*reread.Root()).empty());
}

TEST(CompoundStorage, RootCommitTakesDirectWritesOfStreamsStillOpen) {
  MemoryFile file;
  auto root = file.Root();
  WriteStream(*root, "s", "short");
  ASSERT_TRUE(root->Commit());
  std::unique_ptr<CStreamInterface> open(root->OpenStream("s", kCompoundStorageCreate, true));
  const std::string grown(9000, 'g');
  open->Seek(0);
  // Growing from 5 to 9000 bytes crosses the small-stream threshold, so the data move to a chain
  // of their own. The commit has to store the new start and size although the stream has not been
  // closed.
  open->Write(grown.data(), static_cast<std::uint32_t>(grown.size()));
  ASSERT_TRUE(root->Commit());
  MemoryFile reread(file.Image());
  EXPECT_EQ(ReadStream(*reread.Root(), "s"), grown);
}

// An element made since the last commit goes on revert even when it was
// removed meanwhile; brought back, it stayed in the tree after its revert
// and a later rename onto its name lost an element.
TEST(CompoundStorage, RevertDropsElementsCreatedSinceTheCommitEvenWhenRemoved) {
  MemoryFile file;
  auto root = file.Root(false);
  WriteStream(*root, "kept", "old");
  ASSERT_TRUE(root->Commit());
  WriteStream(*root, "made", "x");
  EXPECT_TRUE(root->Remove("made"));
  EXPECT_TRUE(root->Revert());
  EXPECT_EQ(Names(*root), std::vector<std::string>{"kept"});
  // A second revert with nothing new in between must find the same state.
  EXPECT_TRUE(root->Revert());
  EXPECT_EQ(Names(*root), std::vector<std::string>{"kept"});

  // The sequence a fuzzer found: temporary streams (removed by their last
  // close), reverts and renames of the empty name.
  for (int round = 0; round < 2; ++round) {
    {
      std::unique_ptr<CStreamInterface> unnamed(root->OpenStream("", kCompoundStorageCreate, true));
      EXPECT_EQ(unnamed->GetError(), STG_OK);
      unnamed->Seek(0);
    }
    EXPECT_TRUE(root->Revert());
    // The closed temporary stream must not have come back, so no element has the empty name to
    // rename. The second round uses the empty name as target too, where an existing element would
    // make the call succeed without a change.
    EXPECT_FALSE(root->Rename("", round == 0 ? "a" : ""));
    // The failed rename left an error on the root, which would otherwise be carried into the next
    // round.
    root->ResetError();
    EXPECT_EQ(Names(*root), std::vector<std::string>{"kept"});
  }
}

// A revert puts renamed elements back under their old names; one whose old
// name another element took meanwhile keeps its new name until a later
// revert finds the old one free, and every element stays reachable by name.
TEST(CompoundStorage, RevertOfRenamesKeepsEveryElementReachable) {
  MemoryFile file;
  auto root = file.Root(false);
  WriteStream(*root, "b", "beta");
  WriteStream(*root, "c", "gamma");
  ASSERT_TRUE(root->Commit());
  ASSERT_TRUE(root->Rename("b", "renamed"));
  EXPECT_TRUE(root->Revert());
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ReadStream(*root, "b"), "beta");

  ASSERT_TRUE(root->Rename("c", "a"));
  ASSERT_TRUE(root->Rename("b", "c"));
  // The element holding "gamma" wants "c" back while the one holding "beta" still has it, so it
  // stays "a". "beta" finds "b" free and returns to it, which leaves "a" and "b" in the list.
  EXPECT_TRUE(root->Revert());
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ReadStream(*root, "a"), "gamma");
  EXPECT_EQ(ReadStream(*root, "b"), "beta");
  EXPECT_FALSE(root->HasElement("c"));

  // Renaming onto the name an element has already changes nothing.
  EXPECT_TRUE(root->Rename("b", "b"));
  EXPECT_EQ(ReadStream(*root, "b"), "beta");
  // Now "c" is free, so this revert can finish what the last one could not and turns "a" back into
  // "c".
  EXPECT_TRUE(root->Revert());
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ReadStream(*root, "c"), "gamma");

  // A name kept by a revert is the one a commit stores.
  ASSERT_TRUE(root->Rename("c", "a"));
  ASSERT_TRUE(root->Rename("b", "c"));
  EXPECT_TRUE(root->Revert());
  // The same renames and revert leave "gamma" under "a" again, but this time a commit follows, so
  // "a" is the name that the file holds when it is read afresh.
  ASSERT_TRUE(root->Commit());
  MemoryFile reread(file.Image());
  auto again = reread.Root(false);
  EXPECT_EQ(Names(*again), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ReadStream(*again, "a"), "gamma");
  EXPECT_EQ(ReadStream(*again, "b"), "beta");
}
