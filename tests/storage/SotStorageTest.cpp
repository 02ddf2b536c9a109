// Tests of the object-model storages and streams: files on disk, opens, truncation, errors, owners, copies and factories.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CompoundTestKit.h"
#include "storage/CClassFactory.h"
#include "storage/CCompoundStorage.h"
#include "storage/CFileStream.h"
#include "storage/CPackageStorage.h"
#include "storage/CPropertySection.h"
#include "storage/CPropertySet.h"
#include "storage/CSotStorageServices.h"
#include "storage/CStorageBase.h"
#include "storage/CStorageInfo.h"
#include "storage/CTemporaryFile.h"
#include "storage/SvStorage.h"
#include "storage/SvStorageStream.h"

using namespace compoundkit;

namespace {

constexpr StorageMode kExportCreate = 0x080A;
// Opening a missing name with this mode creates the element, which WriteText relies on.
constexpr StorageMode kStreamMode = 0x0803;

std::string ReadAllText(CBinaryStream& stream) {
  // Seeking to the end returns the size, which sizes the buffer. The text is then cut to the count
  // really read, so a short read shows up as a shorter string.
  std::string text(stream.Seek(STREAM_SEEK_END_POS), '\0');
  stream.Seek(0);
  text.resize(stream.Read(text.data(), static_cast<std::uint32_t>(text.size())));
  return text;
}

// Returns void because ASSERT_NE needs that; when it fails it leaves this helper, not the calling
// test. The commit covers the stream alone, so a transacted storage still needs a Commit of its
// own.
void WriteText(SotStorage& storage, const char* name, const std::string& text) {
  std::unique_ptr<SotStorageStream> stream(storage.OpenStream(name, kStreamMode, 0));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->GetError(), STG_OK) << name;
  stream->Write(text.data(), static_cast<std::uint32_t>(text.size()));
  EXPECT_TRUE(stream->Commit());
}

std::string ReadText(SotStorage& storage, const char* name) {
  std::unique_ptr<SotStorageStream> stream(storage.OpenStream(name, kStreamMode, 0));
  return stream && stream->GetError() == STG_OK ? ReadAllText(*stream) : "<none>";
}

// A storage whose owner mark can be taken away, as the object layer does.
class DisownableStorage : public SvStorage {
public:
  using SvStorage::SvStorage;
  // Clears just the owner bit; the engine storage stays attached, so tests can see which calls
  // look at the mark.
  void Disown() { m_flags &= ~FLAG_OWNER; }
};

// A stream whose owner mark can be taken away.
class DisownableStream : public SvStorageStream {
public:
  using SvStorageStream::SvStorageStream;
  void Disown() { m_flags &= ~FLAG_OWNER; }
};

// A stream without a stream object whose device takes at most limit bytes.
class LimitedStream : public SotStorageStream {
public:
  // Without a buffer each write reaches the device at once, so a short count is seen by the writer
  // and not put off until a flush.
  explicit LimitedStream(std::uint32_t limit) : m_limit(limit) { SetBufferSize(0); }
  std::string bytes;

protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override {
    // The position may lie past the end after SetDeviceSize has cut the content; the check keeps
    // the unsigned subtraction from wrapping.
    const std::uint32_t n = m_pos < bytes.size() ? std::min<std::uint32_t>(count, bytes.size() - m_pos) : 0;
    bytes.copy(static_cast<char*>(buffer), n, m_pos);
    m_pos += n;
    return n;
  }
  std::uint32_t WriteDevice(const void* buffer, std::uint32_t count) override {
    // Takes what still fits: with a limit of 100 and the position at 90, a write of 20 stores 10,
    // and the next one stores 0.
    const std::uint32_t n = m_pos < m_limit ? std::min(count, m_limit - m_pos) : 0;
    // Grown first, because replace throws when its start lies past the end of the string, and then
    // overwrites the n bytes in place.
    bytes.resize(std::max<std::size_t>(bytes.size(), m_pos + n));
    bytes.replace(m_pos, n, static_cast<const char*>(buffer), n);
    m_pos += n;
    return n;
  }
  std::uint32_t SeekDevice(std::uint32_t position) override {
    m_pos = position == STREAM_SEEK_END_POS ? static_cast<std::uint32_t>(bytes.size())
                                            : std::min<std::uint32_t>(position, bytes.size());
    return m_pos;
  }
  void SetDeviceSize(std::uint32_t size) override { bytes.resize(size); }

private:
  std::uint32_t m_limit;
  std::uint32_t m_pos = 0;
};

}  // namespace

TEST(SotStorage, ExportedFileWithNestedStoragesIsReadBackByTheImport) {
  CTemporaryFile temp;
  {
    // Held by reference, as the export holds it: the last release writes the file.
    CRef<SvStorage> out(new SvStorage(temp.GetName(), kExportCreate, 0));
    ASSERT_EQ(out->GetError(), STG_OK);
    EXPECT_TRUE(out->IsRoot());
    // Compound files normally keep streams under 4096 bytes in a shared area of small blocks, so
    // 9000 bytes here and 4 in the next stream exercise both kinds of allocation.
    WriteText(*out.Get(), "PowerPoint Document", std::string(9000, 'd'));
    WriteText(*out.Get(), "Current User", "user");
    // Declared after out, so it is closed before the last reference to the root goes and the file
    // is written.
    std::unique_ptr<SvStorage> pictures(out->OpenStorage("Pictures", kStreamMode, 0));
    ASSERT_NE(pictures, nullptr);
    WriteText(*pictures, "one", "picture");
  }
  auto* file = new CFileStream(temp.GetName(), STG_READWRITE);
  ASSERT_TRUE(SotStorage::IsStorageFile(file));
  SvStorage in(file, false);
  ASSERT_EQ(in.GetError(), STG_OK);
  EXPECT_EQ(ReadText(in, "PowerPoint Document"), std::string(9000, 'd'));
  // Opening by name ignores case, unlike the search in the element list further down.
  EXPECT_EQ(ReadText(in, "current user"), "user");
  std::unique_ptr<SvStorage> pictures(in.OpenStorage("Pictures", kStreamMode, 0));
  EXPECT_EQ(ReadText(*pictures, "one"), "picture");
  CStorageInfoList list;
  in.ListElements(list);
  // Counts the direct children: two streams and the storage. The stream inside Pictures is not
  // listed.
  ASSERT_EQ(list.Count(), 3u);
  ASSERT_NE(list.Find("Pictures"), nullptr);
  EXPECT_TRUE(list.Find("Pictures")->IsStorage());
  EXPECT_EQ(list.Find("PowerPoint Document")->GetSize(), 9000u);
  EXPECT_EQ(list.Find("current user"), nullptr) << "the list compares names exactly";
  pictures.reset();
  EXPECT_TRUE(in.ValidateFile());
  delete file;
}

// Default-constructed storages have no engine. Opening fails with a general error in both classes,
// while queries give a plain answer.
TEST(SotStorage, WithoutEngineStorageOpensFailWith525) {
  SotStorage sot;
  SvStorage sv;
  EXPECT_EQ(sot.OpenStream("x", kStreamMode, 0), nullptr);
  EXPECT_EQ(sot.GetError(), STG_E_GENERAL);
  EXPECT_EQ(sv.OpenStream("x", kStreamMode, 0), nullptr);
  EXPECT_EQ(sv.GetError(), STG_E_GENERAL);
  EXPECT_FALSE(sot.IsStream("x"));
  EXPECT_EQ(sot.GetFileFormat(), 99990u);
  // A fresh object is needed here, since sot already holds the error of its failed open.
  SotStorage quiet;
  EXPECT_FALSE(quiet.IsStorage("x"));
  EXPECT_TRUE(quiet.ValidateFile());
  EXPECT_EQ(quiet.GetError(), STG_OK) << "questions without an engine set no error";
}

TEST(SotStorage, TruncatingOpenShortensOnlyForTheSotClass) {
  SvStorage storage(CString(), kStreamMode, 0);
  ASSERT_EQ(storage.GetError(), STG_OK);
  WriteText(storage, "s", "twelve bytes");
  // The SvStorage open leaves the content alone in spite of the truncate bit, so all 12 bytes
  // remain.
  std::unique_ptr<SvStorageStream> sv(storage.OpenStream("s", kStreamMode | STG_TRUNCATE, 0));
  EXPECT_EQ(sv->GetSize(), 12u);
  // The first handle is closed before the same stream is opened again.
  sv.reset();
  // The cast selects SotStorage's OpenStream on the very same object, so the class used for the
  // call is what makes the difference: here the stream is cut to 0 bytes.
  std::unique_ptr<SotStorageStream> sot(static_cast<SotStorage&>(storage).OpenStream("s", kStreamMode | STG_TRUNCATE, 0));
  EXPECT_EQ(sot->GetSize(), 0u);
}

TEST(SotStorage, OpenPassesExclusiveSharingAndClearsAPendingEngineError) {
  SotStorage storage(CString(), kStreamMode, 0);
  WriteText(storage, "s", "data");
  // Plants an old error in the engine. The open must clear it and not report it as its own
  // failure.
  storage.GetEngine()->SetError(STG_E_NOT_FOUND);
  // Without the exclusive bit the engine would refuse a writer.
  std::unique_ptr<SotStorageStream> stream(storage.OpenStream("s", STG_READWRITE, 0));
  EXPECT_EQ(stream->GetError(), STG_OK);
  // The caller passed no sharing bits; the open added the exclusive one, as the inner stream's
  // mode shows.
  EXPECT_EQ(stream->GetInner()->GetMode() & STG_SHARE_EXCLUSIVE, STG_SHARE_EXCLUSIVE);
  EXPECT_EQ(storage.GetEngine()->PeekError(), STG_OK);
  EXPECT_EQ(ReadAllText(*stream), "data");
}

TEST(SotStorage, WarningsCountAsSuccess) {
  SotStorage storage(CString(), kStreamMode, 0);
  // A code with the top bit set is a warning. It stays pending and the calls judge success by it,
  // so even removing a missing name returns true until ResetError.
  storage.SetError(0x80000005u);
  EXPECT_TRUE(storage.Commit());
  EXPECT_TRUE(storage.Remove("missing"));
  storage.ResetError();
  EXPECT_FALSE(storage.Remove("missing"));
  EXPECT_EQ(storage.GetError(), STG_E_NOT_FOUND);
}

TEST(SotStorage, RenameAndMoveOntoTakenNamesLoseNothing) {
  SotStorage storage(CString(), kStreamMode, 0);
  WriteText(storage, "a", "alpha");
  WriteText(storage, "b", "beta");
  std::unique_ptr<SotStorage> box(storage.OpenStorage("Box", kStreamMode, 0));
  WriteText(*box, "a", "boxed");
  // The target name is taken, so the call must fail and leave both streams as they were; the reads
  // below check this.
  EXPECT_FALSE(storage.Rename("a", "b"));
  // A pending error stays until it is reset, so it is cleared to let the next call be judged by
  // its own result.
  storage.ResetError();
  EXPECT_FALSE(storage.MoveElementTo("a", *box, "a"));
  storage.ResetError();
  EXPECT_EQ(ReadText(storage, "a"), "alpha");
  EXPECT_EQ(ReadText(storage, "b"), "beta");
  EXPECT_EQ(ReadText(*box, "a"), "boxed");
  // With a free name in the target the move succeeds, and the element is gone from its old place.
  EXPECT_TRUE(storage.MoveElementTo("b", *box, "b"));
  EXPECT_FALSE(storage.IsContained("b"));
  EXPECT_EQ(ReadText(*box, "b"), "beta");
}

TEST(SotStorage, TransactedStorageCommitsAndReverts) {
  CTemporaryFile temp;
  {
    SotStorage storage(temp.GetName(), STG_READWRITE | STG_TRUNCATE, STG_TRANSACTED);
    WriteText(storage, "first", "committed");
    EXPECT_TRUE(storage.Commit());
    // WriteText commits the stream, yet Revert on the storage still drops it, because the storage
    // itself has not been committed since "first".
    WriteText(storage, "second", "dropped");
    EXPECT_TRUE(storage.Revert());
    EXPECT_FALSE(storage.IsContained("second"));
    WriteText(storage, "never", "not committed");
  }
  // Opened after the block has closed the writer, so this sees what really reached the file.
  SotStorage reread(temp.GetName(), STG_READ, 0);
  EXPECT_EQ(ReadText(reread, "first"), "committed");
  EXPECT_FALSE(reread.IsContained("never")) << "a transacted file keeps only what was committed";

  // A storage opened without the transacted flag has no earlier state to return to, so Revert is
  // refused.
  SotStorage direct(CString(), kStreamMode, 0);
  EXPECT_FALSE(direct.Revert());
  EXPECT_EQ(direct.GetError(), STG_E_NOT_SUPPORTED);
}

// Calls on a non-owner fall into three groups: some give an empty answer or success without an
// error, some fail with a general error, and opening works as before.
TEST(SotStorage, NonOwnerAnswersWithoutTouchingTheFile) {
  DisownableStorage storage(CString(), kStreamMode, 0);
  WriteText(storage, "s", "data");
  storage.Disown();
  EXPECT_FALSE(storage.IsStream("s"));
  EXPECT_TRUE(storage.Commit());
  // Checked before GetClassId, which does set an error, to show that the calls above left none.
  EXPECT_EQ(storage.GetError(), STG_OK);
  CStorageInfoList list;
  storage.ListElements(list);
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_TRUE(storage.GetClassId().IsEmpty());
  EXPECT_EQ(storage.GetError(), STG_E_GENERAL);
  // Cleared so that the error checked after Remove can have come from Remove alone.
  storage.ResetError();
  EXPECT_FALSE(storage.Remove("s"));
  EXPECT_EQ(storage.GetError(), STG_E_GENERAL);
  // Opening skips the owner check.
  std::unique_ptr<SvStorageStream> stream(storage.OpenStream("s", kStreamMode, 0));
  EXPECT_EQ(ReadAllText(*stream), "data");
}

TEST(SotStorageStream, CommitKeepsAFailedFlushAndShortCopiesFail) {
  SotStorage storage(CString(), kStreamMode, 0);
  WriteText(storage, "s", "data");
  std::unique_ptr<SotStorageStream> reader(storage.OpenStream("s", STG_READ | STG_SHARE_DENYWRITE, 0));
  EXPECT_EQ(reader->GetError(), STG_OK);
  EXPECT_FALSE(reader->IsWritable()) << "writable only with the mode's write bit";

  SotStorageStream source(CString(), kStreamMode, 0);
  const std::string text(20000, 'q');
  source.Write(text.data(), static_cast<std::uint32_t>(text.size()));
  source.Seek(0);
  LimitedStream short_(100);
  // The target takes 100 of the 20000 bytes, so the copy fails. The error is set on the source,
  // the stream whose method was called.
  EXPECT_FALSE(source.CopyTo(short_));
  EXPECT_EQ(source.GetError(), STG_E_GENERAL);
  EXPECT_EQ(short_.bytes.size(), 100u);

  source.ResetError();
  LimitedStream roomy(1u << 20);
  roomy.bytes = "old content that must go";
  // Copying from position 5 yields 19995 bytes, and afterwards the source is back at 5.
  source.Seek(5);
  EXPECT_TRUE(source.CopyTo(roomy));
  EXPECT_EQ(roomy.bytes, text.substr(5)) << "the copy starts at the source's position";
  EXPECT_EQ(source.Tell(), 5u);
}

TEST(SotStorageStream, InnerFlushFailureMakesCommitFalse) {
  SotStorage storage(CString(), kStreamMode, STG_TRANSACTED);
  WriteText(storage, "s", "data");
  // Transacted elements take writes without write access; committing them
  // is refused, and the stream says so.
  std::unique_ptr<SotStorageStream> stream(storage.OpenStream("s", STG_READ | STG_SHARE_DENYWRITE, STG_TRANSACTED));
  ASSERT_EQ(stream->GetError(), STG_OK);
  // Writes to the inner stream directly, past the outer one that was opened for reading. This
  // leaves a change that the commit must then try to flush.
  EXPECT_EQ(stream->GetInner()->Write("x", 1), 1u);
  EXPECT_FALSE(stream->Commit());
  EXPECT_EQ(stream->GetError(), STG_E_ACCESS_DENIED);
  // The error is still pending, so a repeated commit must not report success.
  EXPECT_FALSE(stream->Commit());
}

TEST(SotStorage, PackageAndStorageFileTests) {
  CMemoryStream empty(0, 64);
  EXPECT_FALSE(SotStorage::IsPackageStream(&empty));
  EXPECT_EQ(empty.Tell(), 0u);
  EXPECT_FALSE(SotStorage::IsPackageStream(nullptr));

  CMemoryStream zip(0, 64);
  const std::uint8_t header[] = {0x50, 0x4B, 0x03, 0x04, 0x14, 0x00};
  zip.Write(header, sizeof header);
  // A position other than 0 shows that the test of the header looks at the start of the stream and
  // then puts the position back.
  zip.Seek(2);
  EXPECT_TRUE(SotStorage::IsPackageStream(&zip));
  EXPECT_TRUE(SotStorage::IsStorageFile(&zip));
  EXPECT_EQ(zip.Tell(), 2u);
  SotStorage package(&zip);
  ASSERT_NE(package.GetEngine(), nullptr);
  // The kind of engine is chosen from the stream's content; the caller did not ask for a package.
  EXPECT_TRUE(package.GetEngine()->IsKindOfType(CPackageStorage::RuntimeType()));
  EXPECT_EQ(package.GetError(), STG_OK);
  CStorageInfoList elements;
  package.ListElements(elements);
  EXPECT_EQ(elements.Count(), 0u);

  CMemoryStream text(0, 64);
  text.Write("plain text, not a file of ours", 30);
  EXPECT_FALSE(SotStorage::IsStorageFile(&text));
  // A rejected stream gets its position back too: it stood at 30 after the write and still does.
  EXPECT_EQ(text.Tell(), 30u);
}

TEST(SotStorage, MemoryStreamCopyHoldsEveryElement) {
  SotStorage storage(CString(), kStreamMode, 0);
  storage.SetFileFormat(7);
  WriteText(storage, "a", "alpha");
  std::unique_ptr<SotStorage> sub(storage.OpenStorage("Sub", kStreamMode, 0));
  WriteText(*sub, "b", "beta");
  sub.reset();
  std::unique_ptr<CBinaryStream> memory(storage.CreateMemoryStream());
  ASSERT_NE(memory, nullptr);
  memory->Seek(0);
  // The copy reads from memory without owning it; being declared later, it is destroyed first.
  SotStorage copy(memory.get());
  EXPECT_EQ(ReadText(copy, "a"), "alpha");
  std::unique_ptr<SotStorage> copiedSub(copy.OpenStorage("Sub", kStreamMode, 0));
  EXPECT_EQ(ReadText(*copiedSub, "b"), "beta");

  SotStorage target(CString(), kStreamMode, 0);
  EXPECT_TRUE(storage.CopyTo(target));
  // The file format number set on the source travels with the copy, not just the elements.
  EXPECT_EQ(target.GetFileFormat(), 7u);
}

TEST(SotStorage, PropertySetsTravelThroughTheStreamContainer) {
  SvStorage storage(CString(), kStreamMode, 0);
  const std::uint8_t formatId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                     0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
  const CString name("\x05" "SummaryInformation");
  {
    CPropertySetWriter writer(storage, name);
    ASSERT_TRUE(writer.IsValid());
    CPropertySection section(formatId);
    const std::uint8_t value[] = {0x03, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00};
    section.SetProperty(19, value, sizeof value);
    writer.AddSection(section);
    // The writer goes out of scope after this, so the reader below opens the stream when nothing
    // else holds it.
    writer.Write();
  }
  EXPECT_TRUE(storage.IsStream(name));
  CPropertySetReader reader(storage, name);
  ASSERT_TRUE(reader.IsValid());
  reader.Read();
  EXPECT_NE(reader.FindSection(formatId), nullptr);
  // The literal is split because D is a hex digit: written in one piece, \x05D would be read as a
  // single character. The name does not exist, and a reader for it must be invalid.
  CPropertySetReader absent(storage, "\x05" "DocumentSummaryInformation");
  EXPECT_FALSE(absent.IsValid());
}

TEST(SotStorageServices, TemporaryObjectsAndStoragesOverStreams) {
  CSotStorageServices::Install();
  CDataStorageServices* services = GetDataStorageServices();
  ASSERT_NE(services, nullptr);

  CRef<CDataStorage> storage(services->CreateTemporaryStorage());
  ASSERT_NE(storage.Get(), nullptr);
  // The service returns the general storage interface, while WriteText needs a SotStorage; the
  // object behind it has to be one.
  WriteText(*dynamic_cast<SotStorage*>(storage.Get()), "x", "in a temporary storage");
  EXPECT_TRUE(storage->Commit());

  CRef<CDataExchangeStream> stream(services->CreateTemporaryStream());
  ASSERT_NE(stream.Get(), nullptr);
  EXPECT_EQ(stream->Write("abc", 3), 3u);

  auto* notAFile = new CMemoryStream(0, 64);
  notAFile->Write("not a compound file", 19);
  // The stream is offered for keeps, but a refused open must not take it. The test therefore goes
  // on reading it and deletes it itself.
  EXPECT_EQ(services->OpenStorage(notAFile, true), nullptr);
  char first[3] = {};
  notAFile->Seek(0);
  EXPECT_EQ(notAFile->Read(first, 3), 3u) << "the stream is still the caller's";
  EXPECT_EQ(std::string(first, 3), "not");
  delete notAFile;

  auto* blank = new CMemoryStream(0, 4096);
  // An empty stream is accepted as a new storage. This time the open succeeds and takes blank
  // over, so the test does not delete it, and over must stay alive while reread uses the stream.
  CRef<CDataStorage> over(services->OpenStorage(blank, true));
  ASSERT_NE(over.Get(), nullptr);
  EXPECT_TRUE(storage->CopyTo(*over.Get()));
  EXPECT_TRUE(over->Commit());
  SotStorage reread(blank);
  EXPECT_EQ(ReadText(reread, "x"), "in a temporary storage");
}

TEST(SotStorage, FactoriesAndCasts) {
  CClassFactory* factories[] = {SotStorageStream::MakeFactory(), SotStorage::MakeFactory(),
                                SvStorageStream::MakeFactory(), SvStorage::MakeFactory()};
  const char* names[] = {"SotStorageStream", "SotStorage", "SvStorageStream", "SvStorage"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(factories[i]->GetClassName(), CString(names[i]));
    EXPECT_TRUE(factories[i]->IsDerivedFrom(SotObject::MakeFactory())) << names[i];
    // Compares each factory with those before it, so every pair of class ids is checked once.
    for (int j = 0; j < i; ++j) EXPECT_NE(factories[i]->GetClassId(), factories[j]->GetClassId());
  }
  EXPECT_TRUE(SvStorage::MakeFactory()->IsDerivedFrom(SotStorage::MakeFactory()));
  EXPECT_TRUE(SvStorageStream::MakeFactory()->IsDerivedFrom(SvObject::MakeFactory()));
  EXPECT_EQ(SotStorage::MakeFactory(), SotStorage::MakeFactory());

  SotObject* made = nullptr;
  std::unique_ptr<SvStorage> storage(static_cast<SvStorage*>(SvStorage::MakeFactory()->CreateInstance(&made)));
  ASSERT_NE(storage, nullptr);
  // The factory reports the new object's SotObject part separately. The static_cast converts the
  // pointer before comparing, since a base part may lie at another address than the whole object.
  EXPECT_EQ(made, static_cast<SotObject*>(storage.get()));
  EXPECT_EQ(storage->Cast(SvStorage::MakeFactory()), storage.get());
  EXPECT_EQ(storage->Cast(SotStorage::MakeFactory()), static_cast<SotStorage*>(storage.get()));
  // The object is a storage, so asking it for the stream class gives null.
  EXPECT_EQ(storage->Cast(SvStorageStream::MakeFactory()), nullptr);
  EXPECT_EQ(storage->GetFactoryRecord(), SvStorage::MakeFactory());

  SvStorageStream stream;
  EXPECT_EQ(stream.GetStreamKind(), STREAMKIND_STORAGE);
  EXPECT_EQ(SotStorageStream().GetStreamKind(), STREAMKIND_PLAIN);
  EXPECT_TRUE(stream.IsOf(SotStorageStream::StaticType()));
}

TEST(SotStorageStream, NamedStreamsLiveInFilesAndNonOwnersDoNothing) {
  CTemporaryFile temp;
  {
    SotStorageStream file(temp.GetName(), STG_READWRITE | STG_TRUNCATE, 0);
    ASSERT_EQ(file.GetError(), STG_OK);
    EXPECT_TRUE(file.IsWritable());
    // There is no commit; closing the stream at the end of the block must be enough to put the ten
    // bytes into the file.
    file.Write("file bytes", 10);
  }
  SotStorageStream reader(temp.GetName(), STG_READ, 0);
  EXPECT_FALSE(reader.IsWritable());
  EXPECT_EQ(ReadAllText(reader), "file bytes");

  SotStorage storage(CString(), kStreamMode, 0);
  WriteText(storage, "s", "owned data");
  // Wraps an engine stream directly, so that the owner mark can be taken from the wrapper while
  // the engine stream stays open.
  DisownableStream stream(storage.GetEngine()->OpenStream("s", kStreamMode, true));
  stream.Disown();
  char buffer[4] = {};
  EXPECT_EQ(stream.Read(buffer, 4), 0u);
  // Unlike a non-owner storage, whose Commit returns true, a non-owner stream fails here and sets
  // an error.
  EXPECT_FALSE(stream.Commit());
  EXPECT_EQ(stream.GetError(), STG_E_GENERAL);
  EXPECT_EQ(ReadText(storage, "s"), "owned data");
}

TEST(SotStorageStream, CopyBetweenStorageStreamsReplacesTheWholeContent) {
  SotStorage storage(CString(), kStreamMode, 0);
  WriteText(storage, "from", std::string(6000, 'f'));
  WriteText(storage, "to", std::string(9000, 't'));
  std::unique_ptr<SotStorageStream> from(storage.OpenStream("from", kStreamMode, 0));
  std::unique_ptr<SotStorageStream> to(storage.OpenStream("to", kStreamMode, 0));
  // The position must not matter between two storage streams: all 6000 bytes arrive, not 5900, and
  // nothing of the target's 9000 is left behind. A copy to another kind of stream starts at the
  // position instead.
  from->Seek(100);
  EXPECT_TRUE(from->CopyTo(*to));
  EXPECT_EQ(ReadAllText(*to), std::string(6000, 'f'));
  EXPECT_FALSE(from->CopyTo(*from)) << "a stream is not copied onto itself";
}

// A reader that seeks to an offset a file names must not grow the stream it
// reads to that offset: a hostile offset would cost gigabytes.
TEST(SotStorageStream, AStreamOpenedForReadingStopsAtItsEndWhenSeekedPastIt) {
  CTemporaryFile temp;
  {
    CRef<SvStorage> out(new SvStorage(temp.GetName(), kExportCreate, 0));
    ASSERT_EQ(out->GetError(), STG_OK);
    WriteText(*out.Get(), "Pictures", std::string(700, 'p'));
  }
  CFileStream file(temp.GetName(), STG_READ | STG_NOCREATE);
  SvStorage in(&file, false);
  ASSERT_EQ(in.GetError(), STG_OK);
  std::unique_ptr<SvStorageStream> stream(in.OpenStream("Pictures", STG_READ | STG_SHARE_EXCLUSIVE, 0));
  ASSERT_NE(stream, nullptr);
  // One byte past the end, a moderate distance, and 1 GiB (0x40000000). All of them land on 700,
  // where nothing is left to read.
  for (std::uint32_t offset : {701u, 4096u, 0x40000000u}) {
    EXPECT_EQ(stream->Seek(offset), 700u) << offset;
    char byte = 0;
    EXPECT_EQ(stream->Read(&byte, 1), 0u) << offset;
  }
  // The end is still at 700, so none of the seeks above made the stream longer.
  EXPECT_EQ(stream->Seek(STREAM_SEEK_END_POS), 700u);
  // A position inside the stream is taken as given; the limit applies past the end.
  EXPECT_EQ(stream->Seek(699), 699u);
}
