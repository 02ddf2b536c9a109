// How a document file is told apart before it is read, the template
// information block, and compound documents: read back, refused when flat,
// and read by independent programs.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CMapPage.h"
#include "document/DocumentStorage.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Paths.h"
#include "storage/CCompoundStorage.h"
#include "storage/CMemoryStream.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/ExternalTools.h"

using bytes::ByteBuilder;

namespace {

using Bytes = std::vector<BYTE>;

// The application as far as the template block and compound files use it:
// its template information and a file list stored as a count and names.
class TemplateApplication : public IDocumentApplication {
 public:
  int GetOpeningState() override { return 0; }
  void RegisterOpenDocument(CPlexarDoc*) override {}
  void UnregisterDocument(CPlexarDoc*) override {}
  int GetDocumentCount() override { return 0; }
  CDocument* GetDocument(int) override { return nullptr; }
  IFontNameBox* GetFontNameCombo() override { return nullptr; }
  const CPrinterMetrics& GetPrinterMetrics() override { return m_Printer; }
  // Loading appends to m_FileList without clearing it, so a second load would add to what the
  // first one left. The layout, an int count and then the names, is the one the compound file test
  // writes by hand after the document body.
  void SerializeFileList(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << static_cast<int>(m_FileList.size());
      for (const CString& name : m_FileList) ar << name;
      return;
    }
    int count = 0;
    ar >> count;
    for (int i = 0; i < count; ++i) {
      CString name;
      ar >> name;
      m_FileList.push_back(name);
    }
  }
  CTemplateInfo* GetTemplateInfo() override { return &m_Template; }

  CPrinterMetrics m_Printer;
  CTemplateInfo m_Template;
  std::vector<CString> m_FileList;
};

// Reads in binary so the bytes can be compared exactly. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies the list into a vector so that order and content can be checked with one comparison.
// GetNext returns the current entry and moves position on, so it becomes null after the last one.
std::vector<CString> Names(const CStringList& list) {
  std::vector<CString> names;
  POSITION position = list.GetHeadPosition();
  while (position != nullptr) names.push_back(list.GetNext(position));
  return names;
}

// Builds the smallest page with something in it: a root group holding one guide. The guide is told
// its group and also added to the group's members, because the link is set here in both
// directions. Nothing is deleted here; the page goes to the drawing.
CMapPage* DocumentStorageAddPage(CPlexarDoc& document, const char* name) {
  auto* page = new CMapPage;
  auto* root = new CGroupObject;
  page->SetRootGroup(root);
  page->SetName(name);
  auto* guide = new CGuideObject;
  guide->SetGroup(root);
  root->m_Members.Add(guide);
  document.GetDrawing()->AddPage(page);
  return page;
}

// Stores the document through CArchive and Serialize, while StoreNative below goes through
// CArchiveStream. The archive is closed before the bytes are taken, since it buffers and could
// otherwise still hold the end of the body.
Bytes FrameworkBody(CPlexarDoc& document) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  document.Serialize(ar);
  ar.Close();
  return bytes::FileBytes(file);
}

class DocumentStorageTest : public DocumentTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tessivo-docstore-XXXXXX";
    // mkdtemp writes the final name over the X characters, so pattern has to be a writable array
    // and not a pointer to a literal. It returns null when no directory could be made.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Native = pattern;
  }
  void TearDown() override {
    // Puts back what InstallApplication replaced, so that no later test reaches m_Application
    // after this fixture is gone. In a test that never installed it, m_Previous is still null and
    // null is what gets set.
    SetDocumentApplication(m_Previous);
    std::filesystem::remove_all(m_Native);
  }

  CString PathOf(const std::string& name) { return PathFromNative(m_Native + "/" + name); }
  std::string NativeOf(const std::string& name) { return m_Native + "/" + name; }
  void WriteFile(const std::string& name, const std::string& content) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the method returns.
    std::ofstream(NativeOf(name), std::ios::binary) << content;
  }
  void InstallApplication() { m_Previous = SetDocumentApplication(&m_Application); }

  // A compound file whose root holds a "Contents" stream with these bytes.
  // extra adds what else the root holds.
  void WriteCompoundFile(const std::string& name, const Bytes& contents,
                         const std::function<void(CCompoundStorage&)>& extra = nullptr) {
    CMemoryStream image(0, 0x10000);
    {
      // The inner scope matters: the root storage is committed and destroyed before the image is
      // flushed and its block read below. An ASSERT that fails in here leaves only this helper, so
      // the calling test still runs on.
      CCompoundStorage root(&image, true);
      ASSERT_EQ(STG_OK, root.GetError());
      std::unique_ptr<CStreamInterface> stream(
          root.OpenStream(COleDocument::kContentsStream, STG_SHARE_EXCLUSIVE | STG_READWRITE, true));
      ASSERT_EQ(STG_OK, stream->GetError());
      ASSERT_EQ(contents.size(), stream->Write(contents.data(), static_cast<std::uint32_t>(contents.size())));
      // The stream is released before extra runs and before the commit, so no stream is open on
      // the root at that point.
      stream.reset();
      if (extra) extra(root);
      // Committing after extra has run puts the streams and storages it added into the same image
      // as "Contents".
      ASSERT_TRUE(root.Commit());
    }
    image.Flush();
    const auto* block = static_cast<const char*>(image.GetBlock());
    // The length comes from the end of the data and not from the size of the memory block, which
    // may be larger than what was written.
    WriteFile(name, std::string(block, image.GetEndOfData()));
  }

  std::string m_Native;
  TemplateApplication m_Application;
  IDocumentApplication* m_Previous = nullptr;
};

// A flat file of the given size that starts with these header words.
std::string FlatFile(std::initializer_list<int> words, std::size_t size) {
  // Writes the words as 32-bit values and fills up to size with 0x11. Six words take 24 bytes, so
  // a size of 200 adds 176 filler bytes. A size below the header's length would cut the header
  // off.
  ByteBuilder b;
  for (int word : words) b.Int32(word);
  Bytes data = b.bytes();
  data.resize(size, 0x11);
  return std::string(data.begin(), data.end());
}

// The letters are packed with the first one in the lowest byte, so a little-endian store puts V,
// E, X, A into the file in reading order. The value is 0x41584556.
constexpr int Vexa = 'V' | 'E' << 8 | 'X' << 16 | 'A' << 24;
// Only three letters are packed, so the top byte is zero and the value is 0x004E4952. One of the
// cases below sets that top byte to 1 to show that the whole word has to match.
constexpr int Rin = 'R' | 'I' << 8 | 'N' << 16;

TEST_F(DocumentStorageTest, OnlyRealCompoundFilesGoToStorage) {
  WriteCompoundFile("compound.pxd", {1, 2, 3});
  struct Case {
    const char* name;
    std::string content;
    bool storage;
    bool native;
  };
  // The words are the version, the palette form, a reserved 2, the two signature words and one
  // more. Each refused flat case with a header departs from the accepted ones in one respect: a
  // wrong signature word, version 30 without a signature, or a length of 99 bytes with an
  // otherwise good header.
  const Case cases[] = {
      {"v37.pxd", FlatFile({37, 0, 2, Vexa, Rin, 1}, 200), false, true},
      {"v31.pxd", FlatFile({31, 0, 2, Vexa, Rin, 1}, 200), false, true},
      // A wrong signature is damage for the native reader, never a reason
      // to take the file for something else.
      {"v31-wrong-first.pxd", FlatFile({31, 0, 2, 0, Rin, 1}, 200), false, false},
      {"v37-wrong-second.pxd", FlatFile({37, 0, 2, Vexa, 'R' | 'I' << 8 | 'N' << 16 | 1 << 24, 1}, 200), false, false},
      {"v30.pxd", FlatFile({30, 0, 2, 0, 0, 1}, 200), false, false},
      {"short.pxd", FlatFile({37, 0, 2, Vexa, Rin, 1}, 99), false, false},
      {"empty.pxd", "", false, false},
      {"foreign.txt", std::string(300, 'x'), false, false},
  };
  CPlexarDoc* document = NewDocument();
  // The document gets a page first so that a probe which cleared or loaded into it would show up
  // in the page count and name checked at the end.
  DocumentStorageAddPage(*document, "Mine");
  for (const Case& c : cases) {
    WriteFile(c.name, c.content);
    // The double negation turns the returned BOOL into a bool, so any nonzero result compares
    // equal to true.
    EXPECT_EQ(c.storage, !!document->IsStorageDocument(PathOf(c.name))) << c.name;
    EXPECT_EQ(c.native, !!IsNativeDocumentFile(PathOf(c.name))) << c.name;
    // Reading the file back after both probes shows that neither truncated nor rewrote it.
    EXPECT_EQ(c.content, ReadAll(NativeOf(c.name))) << c.name;
  }
  EXPECT_TRUE(document->IsStorageDocument(PathOf("compound.pxd")));
  EXPECT_FALSE(IsNativeDocumentFile(PathOf("compound.pxd")));
  // A path with no file behind it is answered with false by both probes; the test expects no
  // exception.
  EXPECT_FALSE(document->IsStorageDocument(PathOf("missing.pxd")));
  EXPECT_FALSE(IsNativeDocumentFile(PathOf("missing.pxd")));
  // The probes leave the document's contents alone.
  ASSERT_EQ(1, document->GetDrawing()->GetPageCount());
  EXPECT_EQ("Mine", document->GetDrawing()->GetPage(0)->GetName());
}

// Runs write against a storing CArchiveStream over memory and returns the bytes. The flush has to
// come before FileBytes, or data still buffered in the archive would be lacking. An ASSERT inside
// write ends only the callback, and the bytes stored so far are still returned.
Bytes StoreNative(const std::function<void(CArchiveStream&)>& write) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  write(ar);
  ar.Flush();
  return bytes::FileBytes(file);
}

TEST_F(DocumentStorageTest, TemplateWithThreeLibrariesRoundTrips) {
  CPlexarDoc* source = NewDocument();
  DocumentStorageAddPage(*source, "Template");
  // Set to 1 on purpose: the expected block holds 0 for it, so the test shows that the stored
  // value does not follow the one in memory.
  m_Application.m_Template.pathOption = 1;
  // Kept in the program's own form, stored in Windows form.
  m_Application.m_Template.folder = "/tessivo-4711-none/Maps";
  for (const char* name : {"Basic.pxl", "Arrows.pxl", "Symbols.pxl"}) m_Application.m_Template.libraries.AddTail(name);

  // The body is stored by itself as well, so the expected output can be put together as body plus
  // block, and body.size() gives the offset at which the block starts.
  const Bytes body = StoreNative([&](CArchiveStream& ar) { ASSERT_TRUE(source->SerializeBody(ar)); });
  Bytes written =
      StoreNative([&](CArchiveStream& ar) { ASSERT_TRUE(SerializeTemplateInfo(&m_Application, ar, *source)); });
  const Bytes block = ByteBuilder()
                          .Int32(0)            // reserved
                          .Int8(0)             // path option, always written clear
                          .String("C:\\tessivo-4711-none\\Maps")  // template folder
                          .Int32(3)            // library count
                          .String("Basic.pxl")
                          .String("Arrows.pxl")
                          .String("Symbols.pxl")
                          .bytes();
  Bytes expected = body;
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(expected, written);

  // Reading replaces the option and folder and appends to the list.
  struct Case {
    const char* name;
    bool damagedBody;
    bool hugeCount;
  };
  for (const Case& c : {Case{"whole", false, false}, Case{"bad signature", true, false},
                        Case{"count past the end", false, true}}) {
    SCOPED_TRACE(c.name);
    Bytes data = written;
    // Three 32-bit words come before the signature, so it starts at byte 12. Changing its first
    // letter from V to W is enough to make the body fail.
    if (c.damagedBody) data[12] = 'W';  // the first signature word
    // The library count follows the 4 reserved bytes, the option byte, 4 bytes ahead of the folder
    // text and its 25 characters, so it starts 34 bytes into the block. Adding 3 reaches its
    // highest byte, and 0x10 there turns the count of 3 into 0x10000003, far more names than the
    // data can hold.
    if (c.hugeCount) data[body.size() + 4 + 1 + 4 + 25 + 3] = 0x10;
    TemplateApplication reader;
    // The reader starts with values that differ from the stored ones, so replaced, appended and
    // untouched fields can be told apart after each case.
    reader.m_Template.pathOption = 1;
    reader.m_Template.folder = "old";
    reader.m_Template.libraries.AddTail("Kept.pxl");
    CPlexarDoc* document = NewDocument();
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    CArchiveStream ar(&file, CArchiveStream::load);
    if (c.hugeCount) {
      EXPECT_THROW(SerializeTemplateInfo(&reader, ar, *document), CArchiveException);
      // Only the entry from before the read is there, so the oversized count is refused before any
      // name is added to the list.
      EXPECT_EQ(1, reader.m_Template.libraries.GetCount());
    } else if (c.damagedBody) {
      // A body that fails ends the read before the block.
      EXPECT_FALSE(SerializeTemplateInfo(&reader, ar, *document));
      EXPECT_EQ("old", reader.m_Template.folder);
      EXPECT_EQ(1, reader.m_Template.libraries.GetCount());
    } else {
      ASSERT_TRUE(SerializeTemplateInfo(&reader, ar, *document));
      // Nothing is left over, so the reader took exactly the bytes the writer produced for body
      // and block.
      EXPECT_EQ(0u, ar.BytesLeft());
      ASSERT_EQ(1, document->GetDrawing()->GetPageCount());
      EXPECT_EQ("Template", document->GetDrawing()->GetPage(0)->GetName());
      EXPECT_EQ(0, reader.m_Template.pathOption);
      EXPECT_EQ("/tessivo-4711-none/Maps", reader.m_Template.folder);
      EXPECT_EQ((std::vector<CString>{"Kept.pxl", "Basic.pxl", "Arrows.pxl", "Symbols.pxl"}),
                Names(reader.m_Template.libraries));
    }
  }
}

TEST_F(DocumentStorageTest, CompoundFileLoadsTheBodyThenTheFileListIntoAFreshRoot) {
  // The file list in "Contents" is read through the installed application's SerializeFileList, so
  // m_Application has to be in place before the load.
  InstallApplication();
  CPlexarDoc* source = NewDocument();
  DocumentStorageAddPage(*source, "First");
  DocumentStorageAddPage(*source, "Second");
  Bytes contents = FrameworkBody(*source);
  const Bytes list = [] {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The 2 is stored as an int because SerializeFileList reads its count into an int. The names
    // are wrapped in CString so they are stored in the form the reader extracts.
    ar << 2 << CString("a.pxl") << CString("b.pxl");
    ar.Close();
    return bytes::FileBytes(file);
  }();
  // The list goes directly behind the body with nothing between them, so the load finds it only if
  // reading the body stops at exactly the right byte.
  contents.insert(contents.end(), list.begin(), list.end());
  WriteCompoundFile("template.pxd", contents);
  const std::string before = ReadAll(NativeOf("template.pxd"));

  CPlexarDoc* document = NewDocument();
  // Set beforehand so that the check after the load proves the flag was cleared, not merely never
  // set.
  document->m_PendingNewStorage = TRUE;
  document->LoadFromCompoundFile(PathOf("template.pxd"));
  ASSERT_EQ(2, document->GetDrawing()->GetPageCount());
  EXPECT_EQ("Second", document->GetDrawing()->GetPage(1)->GetName());
  EXPECT_EQ((std::vector<CString>{"a.pxl", "b.pxl"}), m_Application.m_FileList);
  EXPECT_FALSE(document->IsModified());
  EXPECT_FALSE(document->m_PendingNewStorage);
  // The file's storage was let go for an empty temporary one.
  ASSERT_TRUE(document->HasRootStorage());
  // STG_NOCREATE keeps the open from making the stream it looks for. An error is therefore the
  // expected result and shows that the new root has no "Contents".
  std::unique_ptr<CStreamInterface> stream(document->GetRootStorage()->OpenStream(
      COleDocument::kContentsStream, STG_SHARE_EXCLUSIVE | STG_READ | STG_NOCREATE, true));
  EXPECT_NE(STG_OK, stream->GetError());
  EXPECT_EQ(before, ReadAll(NativeOf("template.pxd")));
}

// Another program's stream and sub-storage in the file are no item's: the
// fresh root the document moves to keeps them byte for byte.
TEST_F(DocumentStorageTest, ForeignStreamsAndStoragesOfTheFileSurviveTheFreshRoot) {
  CPlexarDoc* source = NewDocument();
  DocumentStorageAddPage(*source, "First");
  // Zero and 0xFF bytes are included so that a copy which stopped at a terminator or treated the
  // data as text would not compare equal.
  const Bytes foreign = {0x00, 0x01, 0xFE, 0xFF, 0x42};
  constexpr StorageMode kWrite = STG_SHARE_EXCLUSIVE | STG_READWRITE;
  auto writeStream = [](CStorageInterface& storage, const char* name, const Bytes& data) {
    std::unique_ptr<CStreamInterface> stream(storage.OpenStream(name, kWrite, true));
    ASSERT_EQ(STG_OK, stream->GetError());
    ASSERT_EQ(data.size(), stream->Write(data.data(), static_cast<std::uint32_t>(data.size())));
  };
  // "Contents" ends with the body here, with no file list behind it. The callback adds its entries
  // before WriteCompoundFile commits the root, and the sub-storage commits itself before that.
  WriteCompoundFile("foreign.pxd", FrameworkBody(*source), [&](CCompoundStorage& root) {
    writeStream(root, "Foreign", foreign);
    std::unique_ptr<CStorageInterface> sub(root.OpenStorage("Other", kWrite, true));
    ASSERT_EQ(STG_OK, sub->GetError());
    writeStream(*sub, "Data", foreign);
    ASSERT_TRUE(sub->Commit());
  });

  CPlexarDoc* document = NewDocument();
  document->LoadFromCompoundFile(PathOf("foreign.pxd"));
  constexpr StorageMode kRead = STG_SHARE_EXCLUSIVE | STG_READ | STG_NOCREATE;
  auto readStream = [](CStorageInterface& storage, const char* name) {
    std::unique_ptr<CStreamInterface> stream(storage.OpenStream(name, kRead, true));
    // A missing stream yields an empty result, so the comparison with foreign fails with a
    // readable message and nothing is read through a failed stream.
    if (stream->GetError() != STG_OK) return Bytes();
    // Seeking to the end returns the position there, which is the stream's length. The position
    // then has to go back to 0, or the read would start at the end and get nothing.
    Bytes data(stream->Seek(STREAM_SEEK_END_POS));
    stream->Seek(0);
    if (!data.empty()) stream->Read(data.data(), static_cast<std::uint32_t>(data.size()));
    return data;
  };
  CCompoundStorage* root = document->GetRootStorage();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(foreign, readStream(*root, "Foreign"));
  std::unique_ptr<CStorageInterface> sub(root->OpenStorage("Other", kRead, true));
  ASSERT_EQ(STG_OK, sub->GetError());
  EXPECT_EQ(foreign, readStream(*sub, "Data"));
}

TEST_F(DocumentStorageTest, FlatFilesAreRefusedByTheStorageOpensAndStayUntouched) {
  CPlexarDoc* source = NewDocument();
  DocumentStorageAddPage(*source, "Flat");
  const Bytes body = FrameworkBody(*source);
  // A flat file holding a whole framework body: read as storage it would
  // load, so only the refusal keeps it out.
  const std::string flat(body.begin(), body.end());
  WriteFile("flat.pxd", flat);

  CPlexarDoc* document = NewDocument();
  EXPECT_FALSE(document->OpenStorageFile(PathOf("flat.pxd")));
  EXPECT_EQ(0, document->GetDrawing()->GetPageCount());
  // The two entry points report the same refusal differently: OpenStorageFile returns FALSE, while
  // LoadFromCompoundFile throws. The page count is checked after each, so neither may leave a
  // partly loaded drawing behind.
  EXPECT_THROW(document->LoadFromCompoundFile(PathOf("flat.pxd")), CException);
  EXPECT_EQ(0, document->GetDrawing()->GetPageCount());
  EXPECT_EQ(flat, ReadAll(NativeOf("flat.pxd")));
}

TEST_F(DocumentStorageTest, SavedCompoundDocumentOpensThroughStorage) {
  CPlexarDoc* source = NewDocument();
  DocumentStorageAddPage(*source, "Stored");
  // The save goes through the document's root storage, so the source is given a temporary one
  // first.
  ASSERT_TRUE(source->CreateTemporaryRootStorage());
  // The qualified call runs the COleDocument save itself and not an override in CPlexarDoc, which
  // makes the result a compound file whatever CPlexarDoc does on its own save.
  ASSERT_TRUE(source->COleDocument::OnSaveDocument(PathOf("saved.pxd")));

  CPlexarDoc* document = NewDocument();
  // A root storage held from before does not stand in for the file's.
  ASSERT_TRUE(document->ResetRootStorage());
  ASSERT_TRUE(document->OpenStorageFile(PathOf("saved.pxd")));
  ASSERT_EQ(1, document->GetDrawing()->GetPageCount());
  EXPECT_EQ("Stored", document->GetDrawing()->GetPage(0)->GetName());
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(PathOf("saved.pxd"), document->GetRegisteredName());

  // A damaged "Contents" stream fails the open and withdraws the name.
  WriteCompoundFile("damaged.pxd", {37, 0, 0, 0});
  // The damaged file is a valid compound file whose "Contents" is only 4 bytes long: the version
  // word 37 with no header behind it. The container opens and the failure comes from reading the
  // body.
  CPlexarDoc* damaged = NewDocument();
  EXPECT_FALSE(damaged->OpenStorageFile(PathOf("damaged.pxd")));
  EXPECT_TRUE(damaged->GetRegisteredName().IsEmpty());
}

TEST_F(DocumentStorageTest, TheDocumentsOpenTakesCompoundFilesThroughStorageAndRefusesDamagedFlatOnes) {
  docfakes::ScriptedPrompt prompt;
  docfakes::FakeApplication application;
  CPlexarDoc* source = NewDocument();
  DocumentStorageAddPage(*source, "Compound");
  ASSERT_TRUE(source->CreateTemporaryRootStorage());
  ASSERT_TRUE(source->COleDocument::OnSaveDocument(PathOf("compound.pxd")));

  CPlexarDoc* document = NewDocument();
  ASSERT_TRUE(document->OnOpenDocument(PathOf("compound.pxd")));
  ASSERT_EQ(1, document->GetDrawing()->GetPageCount());
  EXPECT_EQ("Compound", document->GetDrawing()->GetPage(0)->GetName());
  EXPECT_EQ(PathOf("compound.pxd"), document->GetPathName());
  // Only the opened document is registered; saving source through COleDocument does not add it.
  EXPECT_EQ(std::vector<CPlexarDoc*>{document}, application.registered);
  // The file's storage has made way for an empty temporary one.
  std::unique_ptr<CStreamInterface> stream(document->GetRootStorage()->OpenStream(
      COleDocument::kContentsStream, STG_SHARE_EXCLUSIVE | STG_READ | STG_NOCREATE, true));
  EXPECT_NE(STG_OK, stream->GetError());

  // A native file of version 31 with a wrong signature is damage: it is
  // neither read as storage nor converted.
  CPlexarDoc* native = NewDocument();
  DocumentStorageAddPage(*native, "Native");
  Bytes body = StoreNative([&](CArchiveStream& ar) { ASSERT_TRUE(native->SerializeBody(ar)); });
  // The version is the first little-endian word, so changing its lowest byte turns 37 into 31.
  // Together with the W at byte 12 this gives a version 31 file with a wrong first signature word.
  body[0] = 31;
  body[12] = 'W';
  const std::string flat(body.begin(), body.end());
  WriteFile("wrong-signature.pxd", flat);
  CPlexarDoc* refused = NewDocument();
  EXPECT_FALSE(refused->OnOpenDocument(PathOf("wrong-signature.pxd")));
  EXPECT_EQ(static_cast<UINT>(IDS_DOCUMENT_DAMAGED), GetLoadFailureReason());
  EXPECT_EQ(0, refused->GetDrawing()->GetPageCount());
  EXPECT_EQ(flat, ReadAll(NativeOf("wrong-signature.pxd")));
  // The reason is kept outside the document, so it is cleared here to keep it from reaching later
  // tests.
  SetLoadFailureReason(0);
}

TEST_F(DocumentStorageTest, IndependentProgramsReadTheCompoundDocument) {
  // Either tool is enough to run the test, and each block below runs only if its own tool was
  // found. The test is skipped only when both are absent.
  const bool haveGsf = externaltools::Have("gsf");
  const std::string python = externaltools::PythonWith("olefile");
  if (!haveGsf && python.empty()) GTEST_SKIP() << "neither gsf nor python3-olefile is installed";

  CPlexarDoc* source = NewDocument();
  DocumentStorageAddPage(*source, "Interop");
  ASSERT_TRUE(source->CreateTemporaryRootStorage());
  ASSERT_TRUE(source->COleDocument::OnSaveDocument(PathOf("interop.pxd")));
  const std::string file = externaltools::Quote(NativeOf("interop.pxd"));
  // The framework body's header: version 37, palette form 0, reserved 2, 0, 0.
  const std::string header("\x25\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0\0\0\0\0", 20);

  if (haveGsf) {
    int status = -1;
    const std::string listing = externaltools::Run("gsf list " + file + " 2>&1", &status);
    EXPECT_EQ(0, status) << listing;
    EXPECT_NE(std::string::npos, listing.find("Contents")) << listing;
    // Error output is not merged here, unlike in the listing above, because a message mixed into
    // the stream's bytes would spoil the comparison with header.
    const std::string contents = externaltools::Run("gsf cat " + file + " Contents", &status);
    EXPECT_EQ(0, status);
    // The header string was built with an explicit length of 20 because it holds zero bytes. If
    // the tool returned less, substr gives the shorter string and the comparison fails without an
    // exception.
    EXPECT_EQ(header, contents.substr(0, header.size()));
  }
  if (!python.empty()) {
    // raise_defects makes olefile throw on defects of that level or worse instead of tolerating
    // them, so a malformed file shows up as a nonzero exit status.
    const std::string script =
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
        "print(o.listdir())\n"
        "print(o.openstream('Contents').read()[:20].hex())\n";
    int status = -1;
    const std::string out =
        externaltools::Run(python + " -c " + externaltools::Quote(script) + " " + file + " 2>&1", &status);
    EXPECT_EQ(0, status) << out;
    // The listing must name "Contents" and nothing else, so a stray stream in the saved file fails
    // the test too. The 20 header bytes print as 40 hex digits, starting with 25 for version 37.
    EXPECT_EQ("[['Contents']]\n2500000000000000020000000000000000000000\n", out);
  }
}

}  // namespace
