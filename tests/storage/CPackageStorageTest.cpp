// Package storages: elements made by opening them, kept in temporary copies, reverted, copied, and the errors they leave.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "VectorStream.h"
#include "storage/CCompoundStorage.h"
#include "storage/CMemoryStream.h"
#include "storage/CPackageStorage.h"
#include "storage/CPackageStream.h"
#include "storage/CStorageInfo.h"
#include "storage/CTemporaryFile.h"
#include "storage/SvStorage.h"

namespace {

namespace fs = std::filesystem;

constexpr StorageMode kReadWrite = STG_SHARE_EXCLUSIVE | STG_READWRITE;
constexpr StorageMode kRead = STG_SHARE_EXCLUSIVE | STG_READ;

// The start of a zip: the local header of a stored entry "a.txt" holding "alpha" (its checksum left 0).
std::vector<std::uint8_t> ZipBytes() {
  // The length is given because the text holds zero bytes, at which the constructor would
  // otherwise stop: 30 bytes of header, 5 of name and 5 of data. The literal is split before
  // "a.txt" since a is a hex digit and would be drawn into the escape in front of it.
  const std::string bytes("PK\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                          "\x05\x00\x00\x00\x05\x00\x00\x00\x05\x00\x00\x00"
                          "a.txtalpha",
                          40);
  return {bytes.begin(), bytes.end()};
}

// A package storage together with the stream it works on. The stream is declared first because the
// storage takes its address: members are built in this order and destroyed in reverse, so the
// stream outlives the storage.
struct Package {
  explicit Package(std::vector<std::uint8_t> bytes = ZipBytes())
      : stream(256, std::move(bytes)), storage(&stream, false) {}
  VectorStream stream;
  CPackageStorage storage;
};

// Takes ownership of the stream that OpenStream returns, null if the open was refused. Tests rely
// on the lifetime: a result used as a temporary is destroyed at the end of its statement, which
// frees the element for the next open, while a named one keeps it occupied.
std::unique_ptr<CStreamInterface> Open(CStorageInterface& storage, const CString& name, StorageMode mode = kReadWrite) {
  return std::unique_ptr<CStreamInterface>(storage.OpenStream(name, mode, true));
}

// Reads from the start whatever the position was, and leaves the stream at its end. The loop stops
// at the first read that gives nothing: 5000 bytes take nine full chunks, one of 392 and a last
// empty read.
std::string ReadAll(CStreamInterface& stream) {
  std::string text;
  stream.Seek(0);
  char chunk[512];
  std::uint32_t n;
  while ((n = stream.Read(chunk, sizeof chunk)) > 0) text.append(chunk, n);
  return text;
}

// Writes at the current position and neither commits nor checks how much was taken, so tests
// verify the result by reading it back.
void WriteText(CStreamInterface& stream, const std::string& text) {
  stream.Write(text.data(), static_cast<std::uint32_t>(text.size()));
}

// Joins the element names in list order, each closed by a semicolon and storages marked by a
// slash: a folder f alone gives "f/;". An empty storage gives an empty string.
std::string Names(CStorageInterface& storage) {
  CStorageInfoList list;
  storage.ListElements(list);
  std::string names;
  for (std::uint32_t i = 0; i < list.Count(); ++i)
    names += list.Get(i)->GetName().Str() + (list.Get(i)->IsStorage() ? "/" : "") + ";";
  return names;
}

// Counts the entries directly inside the temporary folder. Tests compare it with an earlier count
// instead of a fixed number, since other objects may have files there.
std::size_t TempFileCount() {
  const std::string folder = GetTempFolder().Str();
  // Without a folder there is nothing to count, and a directory iterator over an empty path would
  // throw.
  if (folder.empty()) return 0;
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(PackageStorage, ZipStreamGivesAnEmptyPackageThatCannotBeWrittenBack) {
  VectorStream stream(256, ZipBytes());
  SvStorage wrapped(&stream);
  EXPECT_EQ(wrapped.GetError(), STG_OK);
  CStorageInfoList list;
  wrapped.ListElements(list);
  EXPECT_EQ(list.Count(), 0u);
  // The entry a.txt in the zip bytes does not turn into an element; the storage starts out empty.
  EXPECT_FALSE(wrapped.IsContained("a.txt"));

  Package package;
  EXPECT_EQ(package.storage.PeekError(), STG_OK);
  EXPECT_TRUE(package.storage.IsRoot());
  EXPECT_EQ(Names(package.storage), "");
  // The root keeps its own copy of the package bytes; the caller's stream is left at its start.
  CBinaryStream* working = package.storage.GetUnderlyingStream();
  ASSERT_NE(working, nullptr);
  // The room exceeds the 40 bytes of the package, and the vector is then cut to what was read, so
  // the comparison would also catch bytes too many.
  std::vector<std::uint8_t> copy(64);
  copy.resize(working->Read(copy.data(), 64));
  EXPECT_EQ(copy, ZipBytes());
  EXPECT_EQ(package.stream.Tell(), 0u);

  std::unique_ptr<CStorageInterface> folder(package.storage.OpenPackageStorage("sub", kReadWrite, true));
  ASSERT_TRUE(folder);
  EXPECT_FALSE(folder->IsRoot());
  // Committing a folder succeeds while committing the root fails below; the failed commit must
  // leave the caller's bytes as they were.
  EXPECT_TRUE(folder->Commit());
  const std::vector<std::uint8_t> before = package.stream.bytes;
  EXPECT_FALSE(package.storage.Commit());
  EXPECT_EQ(package.stream.bytes, before);
}

TEST(PackageStorage, StreamsComeIntoBeingOnOpenAndLiveInPrivateTemporaryCopies) {
  // Taken before the package exists, so that the root's working copy counts among the new files
  // and its removal shows at the end.
  const std::size_t filesBefore = TempFileCount();
  {
    Package package;
    auto stream = Open(package.storage, "notes");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->PeekError(), STG_OK);
    EXPECT_EQ(ReadAll(*stream), "");
    EXPECT_EQ(Names(package.storage), "notes;");
    EXPECT_TRUE(package.storage.IsStream("notes"));
    EXPECT_FALSE(package.storage.IsStorage("notes"));
    // The root's working copy and the stream's: both in this process's temporary folder.
    EXPECT_EQ(TempFileCount(), filesBefore + 2);

    WriteText(*stream, std::string(5000, 'n'));
    EXPECT_TRUE(stream->Commit());
    // Releasing the stream shows that the size and data below come from the element, and it also
    // lets the element be opened again.
    stream.reset();
    CStorageInfoList list;
    package.storage.ListElements(list);
    EXPECT_EQ(list.Find("notes")->GetSize(), 5000u);
    // The data stays with the element after its stream object goes.
    EXPECT_EQ(ReadAll(*Open(package.storage, "notes", kRead)), std::string(5000, 'n'));
  }
  EXPECT_EQ(TempFileCount(), filesBefore);
}

TEST(PackageStorage, ReadOnlyElementStartsEmptyAndReopensForWriting) {
  Package package;
  {
    // Opening an absent element for reading still gives a stream object; the error on it, not a
    // null pointer, tells that nothing was found. The block ends the reader's life, because a
    // second open of a live stream is denied.
    auto reader = Open(package.storage, "r", kRead);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->PeekError(), STG_E_NOT_FOUND);
    EXPECT_FALSE(reader->CheckAccess(true));
    EXPECT_EQ(reader->Write("zz", 2), 0u);
  }
  auto writer = Open(package.storage, "r");
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->CheckAccess(true));
  // The error the reader carried does not pass to the stream opened after it.
  EXPECT_EQ(writer->PeekError(), STG_OK);
  WriteText(*writer, "written");
  EXPECT_EQ(ReadAll(*writer), "written");
}

// Names built from outside input only name elements: no file is ever opened by an element's URL.
class PackageNames : public ::testing::Test {
 protected:
  // Plants a real file at the relative path that an element's URL would spell if it were taken for
  // a file name. The process id in the name keeps parallel runs apart, and the error code overload
  // keeps a failure from throwing.
  void SetUp() override {
    m_planted = fs::path("vnd.kiv.omra.pkg:") / ("planted-" + std::to_string(::getpid()));
    fs::create_directories(m_planted.parent_path(), m_error);
    std::ofstream(m_planted) << "secret";
  }
  // The file goes first, as only an empty directory can be removed this way. If another run still
  // has its file there, the directory stays and the error is ignored.
  void TearDown() override {
    fs::remove(m_planted, m_error);
    fs::remove(m_planted.parent_path(), m_error);
  }
  std::string ReadPlanted() const {
    std::ifstream in(m_planted);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path m_planted;
  std::error_code m_error;
};

TEST_F(PackageNames, AFileNamedByTheUrlIsNeitherReadNorWritten) {
  // SetUp does not report a failed write, so this makes sure the file is there before the test
  // draws conclusions from it.
  ASSERT_EQ(ReadPlanted(), "secret");
  const CString name(m_planted.filename().string().c_str());
  const CString absolute(fs::absolute(m_planted).string().c_str());
  // Tries the bare file name, which completes the planted relative path, and the absolute path,
  // each in a fresh package.
  for (const CString& element : {name, absolute}) {
    Package package;
    auto reader = Open(package.storage, element, kRead);
    ASSERT_TRUE(reader);
    EXPECT_EQ(ReadAll(*reader), "");
    // The reader has to go before the same element can be opened for writing.
    reader.reset();
    auto writer = Open(package.storage, element);
    EXPECT_EQ(ReadAll(*writer), "");
    WriteText(*writer, "overwritten");
    EXPECT_TRUE(writer->Commit());
    EXPECT_TRUE(package.storage.Revert());
  }
  EXPECT_EQ(ReadPlanted(), "secret");
}

TEST_F(PackageNames, PathLikeNamesAreJustElementNames) {
  Package package;
  // Counted after the package was built, so the root's working copy is already included and only
  // the six streams add files.
  const std::size_t filesBefore = TempFileCount();
  const char* const names[] = {"a/b", "..", "../../up", "/rooted", "x\\y", "C:drive"};
  // Each name is also the content written, so two names falling together on one element would show
  // up as wrong text below.
  for (const char* name : names) WriteText(*Open(package.storage, name), name);
  for (const char* name : names) {
    EXPECT_TRUE(package.storage.IsStream(name)) << name;
    EXPECT_EQ(ReadAll(*Open(package.storage, name, kRead)), name) << name;
  }
  // Only the streams' own working copies were made.
  EXPECT_EQ(TempFileCount(), filesBefore + std::size(names));
}

// Each case runs on a package of its own and returns whether the operation succeeded; error is
// what the storage must hold afterwards. Several refusals are expected to leave STG_OK, so callers
// cannot rely on the error alone and must check the result too.
TEST(PackageStorage, ErrorsOfRefusedOperations) {
  struct Case {
    const char* what;
    std::function<bool(CPackageStorage&)> run;
    bool succeeds;
    StorageError error;
  };
  const Case cases[] = {
      {"second open of a live stream",
       [](CPackageStorage& s) {
         // The named pointer keeps the first stream alive during the second open. The next case
         // drops it as a temporary, and there the second open succeeds.
         auto first = Open(s, "a");
         return Open(s, "a") != nullptr;
       },
       false, STG_E_ACCESS_DENIED},
      {"open after the first stream is released",
       [](CPackageStorage& s) {
         Open(s, "a");
         return Open(s, "a") != nullptr;
       },
       true, STG_OK},
      {"rename onto an existing name",
       [](CPackageStorage& s) {
         Open(s, "a");
         Open(s, "b");
         // Also true if "a" has vanished, so a refused rename must leave the old element in place.
         return s.Rename("a", "b") || !s.IsStream("a");
       },
       false, STG_E_ACCESS_DENIED},
      {"rename of an absent element", [](CPackageStorage& s) { return s.Rename("absent", "b"); }, false,
       STG_E_NOT_FOUND},
      {"remove of an absent element", [](CPackageStorage& s) { return s.Remove("absent"); }, false, STG_E_NOT_FOUND},
      {"copy of an absent element",
       [](CPackageStorage& s) {
         Package other;
         return s.CopyElementTo("absent", &other.storage, "x");
       },
       false, STG_E_NOT_FOUND},
      {"read that may not create",
       [](CPackageStorage& s) { return Open(s, "absent", STG_READ | STG_NOCREATE) != nullptr || s.HasElement("absent"); },
       false, STG_E_NOT_FOUND},
      {"write that may not create",
       [](CPackageStorage& s) {
         // The second half catches an open that is refused but leaves the element behind.
         return Open(s, "absent", STG_READWRITE | STG_NOCREATE) != nullptr || s.HasElement("absent");
       },
       false, STG_E_CANT_CREATE},
      {"storage open of a stream whose object lives",
       [](CPackageStorage& s) {
         auto stream = Open(s, "doc");
         return std::unique_ptr<CStorageInterface>(s.OpenStorage("doc", kReadWrite, true)) != nullptr;
       },
       false, STG_E_ACCESS_DENIED},
      {"second open of a live package folder",
       [](CPackageStorage& s) {
         std::unique_ptr<CStorageInterface> first(s.OpenPackageStorage("f", kReadWrite, true));
         return std::unique_ptr<CStorageInterface>(s.OpenPackageStorage("f", kReadWrite, true)) != nullptr;
       },
       false, STG_E_ACCESS_DENIED},
      {"stream open of a folder",
       [](CPackageStorage& s) {
         // The folder object is destroyed at once, so the refusal comes from the element being a
         // folder and not from its being in use.
         std::unique_ptr<CStorageInterface>(s.OpenPackageStorage("f", kReadWrite, true));
         return Open(s, "f") != nullptr;
       },
       false, STG_OK},
      {"package folder over a stream element",
       [](CPackageStorage& s) {
         Open(s, "a");
         return std::unique_ptr<CStorageInterface>(s.OpenPackageStorage("a", kReadWrite, true)) != nullptr;
       },
       false, STG_OK},
      {"empty names",
       [](CPackageStorage& s) {
         // With "a" present, the rename and the move can fail only for their empty target name.
         // The calls are joined by or, so a single one succeeding makes the case fail.
         Open(s, "a");
         return Open(s, "") || s.OpenStorage("", kReadWrite, true) || s.OpenPackageStorage("", kReadWrite, true) ||
                s.HasElement("") || s.IsStream("") || s.Remove("") || s.Rename("a", "") || s.Rename("", "a") ||
                s.MoveTo("a", &s, "") || s.CopyElementTo("", nullptr, "x");
       },
       false, STG_OK},
      {"copy onto itself", [](CPackageStorage& s) { return s.CopyTo(&s) || s.CopyElementTo("a", &s, "b"); }, false,
       STG_OK},
  };
  for (const Case& c : cases) {
    Package package;
    EXPECT_EQ(c.run(package.storage), c.succeeds) << c.what;
    EXPECT_EQ(package.storage.GetError(), c.error) << c.what;
  }
}

TEST(PackageStorage, RevertDropsOpenedElementsAndRestoresStreams) {
  Package package;
  WriteText(*Open(package.storage, "a"), "alpha");
  std::unique_ptr<CStorageInterface>(package.storage.OpenPackageStorage("f", kReadWrite, true));
  // The stream from the first open is already gone, so the element is free to be removed.
  EXPECT_TRUE(package.storage.Remove("a"));
  EXPECT_FALSE(package.storage.HasElement("a"));
  EXPECT_EQ(Names(package.storage), "f/;");
  // Every element came into being by an open, so a revert takes them all back.
  EXPECT_TRUE(package.storage.Revert());
  EXPECT_EQ(Names(package.storage), "");

  auto stream = Open(package.storage, "s");
  WriteText(*stream, "changed and longer");
  // Nothing was committed yet, so the stream returns to its empty beginning.
  EXPECT_TRUE(stream->Revert());
  EXPECT_EQ(ReadAll(*stream), "");
  WriteText(*stream, "kept");
  EXPECT_TRUE(stream->Commit());
  // After a commit there is nothing left to take back: Revert answers false and the committed text
  // stays.
  EXPECT_FALSE(stream->Revert());
  EXPECT_EQ(ReadAll(*stream), "kept");
}

TEST(PackageStorage, RenameAndMoveWithinTheFolder) {
  Package package;
  WriteText(*Open(package.storage, "a"), "alpha");
  EXPECT_TRUE(package.storage.Rename("a", "b"));
  EXPECT_EQ(Names(package.storage), "b;");
  // A move with the same storage as its target acts as a rename, and the data follows the name
  // from a to b to c.
  EXPECT_TRUE(package.storage.MoveTo("b", &package.storage, "c"));
  EXPECT_EQ(ReadAll(*Open(package.storage, "c", kRead)), "alpha");
}

TEST(PackageStorage, StreamElementsOpenAsCompoundFiles) {
  // A compound file written into a stream element, then opened as a storage.
  CMemoryStream memory;
  {
    // The block ends the compound storage before its bytes are taken from memory, and the commit
    // puts the contents there first.
    CCompoundStorage compound(&memory, true);
    WriteText(*Open(compound, "Contents"), "inside");
    ASSERT_TRUE(compound.Commit());
  }
  Package package;
  {
    auto stream = Open(package.storage, "doc");
    memory.Seek(0);
    // Seeking to the end returns the position reached, which is the size; the stream must then go
    // back to 0 or the read would find nothing.
    std::vector<char> bytes(memory.Seek(STREAM_SEEK_END_POS));
    memory.Seek(0);
    memory.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    WriteText(*stream, std::string(bytes.begin(), bytes.end()));
  }
  // The stream that wrote "doc" was released with its block; were it still alive, this open would
  // be denied.
  std::unique_ptr<CStorageInterface> opened(package.storage.OpenStorage("doc", kRead, true));
  ASSERT_TRUE(opened);
  // OpenStorage gives a compound storage over the element's bytes, not a package folder.
  EXPECT_TRUE(opened->IsKindOfType(CCompoundStorage::RuntimeType()));
  EXPECT_EQ(opened->PeekError(), STG_OK);
  EXPECT_EQ(ReadAll(*Open(*opened, "Contents", kRead)), "inside");
  EXPECT_TRUE(package.storage.IsStorage("doc"));
  opened.reset();

  // A new element opened as a storage becomes a compound file in a fresh stream.
  std::unique_ptr<CStorageInterface> made(package.storage.OpenStorage("new", kReadWrite, true));
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->IsKindOfType(CCompoundStorage::RuntimeType()));
  WriteText(*Open(*made, "s"), "made");
  // The commit carries the compound file into the element, and the reset frees the element, so the
  // reopening below reads what was kept there.
  EXPECT_TRUE(made->Commit());
  made.reset();
  std::unique_ptr<CStorageInterface> again(package.storage.OpenStorage("new", kRead, true));
  ASSERT_TRUE(again);
  EXPECT_EQ(ReadAll(*Open(*again, "s", kRead)), "made");

  // A package folder is asked for by name.
  std::unique_ptr<CStorageInterface> folder(package.storage.OpenPackageStorage("pf", kReadWrite, true));
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->IsKindOfType(CPackageStorage::RuntimeType()));
  EXPECT_TRUE(package.storage.IsStorage("pf"));
}

// Sets up three kinds of element, a plain stream, a package folder and a compound file, and checks
// that a whole copy carries each of them, nested content included, into a storage of another kind.
TEST(PackageStorage, CopiesToACompoundStorage) {
  Package package;
  WriteText(*Open(package.storage, "a"), "alpha");
  {
    std::unique_ptr<CStorageInterface> folder(package.storage.OpenPackageStorage("f", kReadWrite, true));
    WriteText(*Open(*folder, "b"), std::string(9000, 'b'));
  }
  {
    std::unique_ptr<CStorageInterface> compound(package.storage.OpenStorage("c", kReadWrite, true));
    WriteText(*Open(*compound, "inner"), "deep");
    // The commit brings "inner" into the element's stream, from which the copy is to take it.
    ASSERT_TRUE(compound->Commit());
  }

  CMemoryStream memory;
  // The memory stream is declared before the storage that uses it, so it is destroyed after it.
  CCompoundStorage target(&memory, true);
  ASSERT_TRUE(package.storage.CopyTo(&target));
  EXPECT_EQ(ReadAll(*Open(target, "a", kRead)), "alpha");
  std::unique_ptr<CStorageInterface> f(target.OpenStorage("f", kRead, true));
  ASSERT_TRUE(f);
  EXPECT_EQ(ReadAll(*Open(*f, "b", kRead)), std::string(9000, 'b'));
  std::unique_ptr<CStorageInterface> c(target.OpenStorage("c", kRead, true));
  ASSERT_TRUE(c);
  EXPECT_EQ(ReadAll(*Open(*c, "inner", kRead)), "deep");

  // One element, under a new name; a move to another storage leaves none behind.
  Package other;
  EXPECT_TRUE(package.storage.CopyElementTo("a", &other.storage, "copy"));
  EXPECT_EQ(ReadAll(*Open(other.storage, "copy", kRead)), "alpha");
  // Unlike the copy above, which left "a" in place for this step, the move removes the source
  // element.
  EXPECT_TRUE(package.storage.MoveTo("a", &target, "moved"));
  EXPECT_FALSE(package.storage.HasElement("a"));
  EXPECT_EQ(ReadAll(*Open(target, "moved", kRead)), "alpha");
}

TEST(PackageStorage, ClassInformationIsKeptInTheFolder) {
  const CClassId id(0x12345678, 0x1234, 0x5678, 1, 2, 3, 4, 5, 6, 7, 8);
  Package package;
  package.storage.SetClass(id, 0, "Sample Type");
  EXPECT_EQ(package.storage.GetError(), STG_OK);
  // Despite its name, GetClassName returns the class id, the same value as GetClassId; the
  // readable text comes from GetUserTypeName.
  EXPECT_EQ(package.storage.GetClassName(), id);
  EXPECT_EQ(package.storage.GetUserTypeName(), CString("Sample Type"));
  EXPECT_EQ(package.storage.GetClassId(), id);

  VectorStream readOnly(256, ZipBytes());
  // The stream is made read-only before the storage is built on it, and SetClass is then denied
  // and leaves the class empty.
  readOnly.SetReadOnly();
  CPackageStorage root(&readOnly, false);
  root.SetClass(id, 0, "Sample Type");
  EXPECT_EQ(root.GetError(), STG_E_ACCESS_DENIED);
  EXPECT_TRUE(root.GetClassName().IsEmpty());
  // The denial was already read two checks earlier; it does not show up again, and asking for the
  // class adds no error.
  EXPECT_EQ(root.GetError(), STG_OK);
}

}  // namespace
