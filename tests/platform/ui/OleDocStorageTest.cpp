// Compound-file documents: save and open through the storage engine, item
// sub-storages carried across saves, failures that keep the old file, and
// the embedding entry points that have no peer to reach.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/base/CArchive.h"
#include "platform/base/Paths.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/ole/COleClientItem.h"
#include "platform/ui/framework/ole/COleIPFrameWnd.h"
#include "platform/ui/framework/ole/COleServerDoc.h"
#include "platform/ui/framework/ole/COleServerItem.h"
#include "platform/ui/framework/ole/COleTemplateServer.h"
#include "storage/CCompoundStorage.h"
#include "tests/platform/ui/FrameworkTexts.h"
#include "tests/support/ExternalTools.h"

namespace {

using Prompt = UiTestDriver::Prompt;

// Takes documents through save, reopen and failure on real files in a temporary directory made for
// the running test. CMapDoc archives its text, its number and its client items, while an item's
// bulk data goes straight into a sub-storage of the document's root storage, so a save has to
// bring both across. WriteStream and ReadStream work on those sub-storages without the document's
// help, and a test lets go of its sub-storage handle before it saves. The last two tests need no
// file: they check embedding calls that must report failure and how a document keeps track of its
// items.
constexpr StorageMode kCreate = STG_SHARE_EXCLUSIVE | STG_READWRITE;
// Reading must not bring a stream into being, or ReadStream could not tell an absent stream from
// an empty one.
constexpr StorageMode kRead = STG_SHARE_EXCLUSIVE | STG_READ | STG_NOCREATE;

class CDrawItem : public COleServerItem {
 public:
  explicit CDrawItem(COleServerDoc* doc) : COleServerItem(doc, TRUE) {}
  BOOL OnDraw(CDC*, CSize& size) override {
    size = CSize(10, 10);
    return TRUE;
  }
  // Keeps the hint of the latest update, so a test can tell which items an update reached.
  void OnUpdate(COleServerItem*, LPARAM hint, CObject*, DVASPECT) override { m_lastHint = hint; }
  LPARAM m_lastHint = 0;
};

// A document with a text, a number and its client items in its archive.
class CMapDoc : public COleServerDoc {
 public:
  // The tests hold their documents on the stack, so the framework must not delete one when it
  // closes.
  CMapDoc() {
    EnableCompoundFile();
    m_bAutoDelete = FALSE;
  }
  // Storing and loading must keep the same order: text, number, item count, then the items. The
  // count comes ahead of the items because loading has to know how many to create.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      // Throws before a single byte is archived, which gives the save tests a failure in the
      // middle of OnSaveDocument.
      if (m_failStore) AfxThrowArchiveException(CArchiveException::generic);
      ar << m_text << m_number << static_cast<DWORD>(CountClientItems());
      POSITION position = GetStartPosition();
      while (COleClientItem* item = GetNextClientItem(position)) item->Serialize(ar);
      return;
    }
    DWORD items = 0;
    ar >> m_text >> m_number >> items;
    // A damaged count could otherwise ask for up to four billion items; anything above 1000 is
    // rejected before the first one is created.
    if (items > 1000) AfxThrowArchiveException(CArchiveException::badIndex);
    // The constructor adds the item to the document, so the pointer need not be kept; the item
    // then reads its own part of the archive.
    for (DWORD i = 0; i < items; ++i) (new COleClientItem(this))->Serialize(ar);
  }
  // Walks the client items instead of using GetItemCount, which counts server items as well.
  int CountClientItems() const {
    int count = 0;
    POSITION position = GetStartPosition();
    while (GetNextClientItem(position)) ++count;
    return count;
  }

  CString m_text;
  DWORD m_number = 0;
  bool m_failStore = false;
};

// A file that cannot be opened yields an empty string, and binary mode keeps the bytes exact for
// comparison.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A failed assertion leaves just this helper: the calling test carries on with the failure
// recorded. The stream closes when the helper returns.
void WriteStream(CStorageInterface& storage, const char* name, const std::string& bytes) {
  std::unique_ptr<CStreamInterface> stream(storage.OpenStream(name, kCreate, true));
  ASSERT_EQ(stream->GetError(), STG_OK);
  ASSERT_EQ(stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())), bytes.size());
}

std::string ReadStream(CStorageInterface& storage, const char* name) {
  std::unique_ptr<CStreamInterface> stream(storage.OpenStream(name, kRead, true));
  if (stream->GetError() != STG_OK) return "<missing>";
  // Seeking to the end returns the stream's length, which sizes the buffer; the position must go
  // back to 0 before reading.
  std::string bytes(stream->Seek(STREAM_SEEK_END_POS), '\0');
  stream->Seek(0);
  // Cutting the buffer to the count really read makes a short read show up as a shorter string,
  // not as trailing zero bytes.
  bytes.resize(stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  return bytes;
}

class OleDocStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/tessivo-oledoc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_native = pattern;
    AfxSetResourceTables(&FrameworkTextTables());
  }
  void TearDown() override {
    AfxSetResourceTables(nullptr);
    std::filesystem::remove_all(m_native);
  }

  // Gives the path in the framework's form, while NativeOf names the same file for the standard
  // library.
  CString PathOf(const char* name) { return PathFromNative(m_native + "/" + name); }
  std::string NativeOf(const char* name) { return m_native + "/" + name; }
  // Catches the next message box's text.
  void ExpectMessage(CString* text) {
    // The pointer is captured by value, so the caller's string must outlive the message box. A
    // string that is still empty afterwards means no text was shown.
    m_driver.AnswerNext(Prompt::MessageBox, [=](HWND, const CString& shown) -> INT_PTR {
      *text = shown;
      return IDOK;
    });
  }

  UiTestDriver m_driver;
  std::string m_native;
};

TEST_F(OleDocStorageTest, SavedCompoundFileOpensBackWithContentsAndItemStorages) {
  const CString path = PathOf("map.cmm");
  {
    // The inner block destroys this document before the file is opened again, so the second half
    // sees what reached the disk and not state shared with a live document.
    CMapDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_text = "Central theme";
    // The top bit is set, so a sign or width mistake in the archive would change the value.
    doc.m_number = 0xDEADBEEF;
    auto* item = new COleClientItem(&doc);
    // The item's data lives in its sub-storage, as a server would leave it.
    std::unique_ptr<CStorageInterface> sub(doc.GetRootStorage()->OpenStorage(item->GetStorageName(), kCreate, true));
    ASSERT_EQ(sub->GetError(), STG_OK);
    // At 3000 bytes the stream stays below the compound file format's 4096-byte cutoff, so it
    // belongs in the mini stream, where it takes 47 sectors of 64 bytes.
    WriteStream(*sub, "\x02OlePres000", std::string(3000, 'p'));
    // The sub-storage was opened for exclusive use and is released before the save has to copy it.
    sub.reset();
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_FALSE(doc.IsModified());
    // A second save carries the sub-storage over from the saved root.
    ASSERT_TRUE(doc.OnSaveDocument(path));
  }
  EXPECT_TRUE(CCompoundStorage::IsStorageFile(path));

  CMapDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(path));
  EXPECT_EQ(reopened.m_text, "Central theme");
  EXPECT_EQ(reopened.m_number, 0xDEADBEEFu);
  ASSERT_EQ(reopened.CountClientItems(), 1);
  POSITION position = reopened.GetStartPosition();
  COleClientItem* item = reopened.GetNextClientItem(position);
  EXPECT_EQ(item->GetStorageName(), "Embedding 1");
  std::unique_ptr<CStorageInterface> sub(reopened.GetRootStorage()->OpenStorage("Embedding 1", kRead, true));
  ASSERT_EQ(sub->GetError(), STG_OK);
  EXPECT_EQ(ReadStream(*sub, "\x02OlePres000"), std::string(3000, 'p'));
  sub.reset();
  // A new item must not take the stored item's sub-storage.
  auto* added = new COleClientItem(&reopened);
  EXPECT_EQ(added->GetStorageName(), "Embedding 2");
}

// Lets an independent reader judge the saved file, so a mistake shared by the project's own writer
// and reader cannot hide.
TEST_F(OleDocStorageTest, OlefileListsTheSavedStreams) {
  const std::string python = externaltools::PythonWith("olefile");
  if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed";
  CMapDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.m_text = "Olefile";
  new COleClientItem(&doc);
  // The first item of a new document gets number 1, which is why the name can be written out here.
  std::unique_ptr<CStorageInterface> sub(doc.GetRootStorage()->OpenStorage("Embedding 1", kCreate, true));
  WriteStream(*sub, "Data", "abc");
  sub.reset();
  ASSERT_TRUE(doc.OnSaveDocument(PathOf("listed.cmm")));

  // DEFECT_INCORRECT makes olefile raise an error on defects it would otherwise tolerate. The last
  // line prints eight bytes in hex: 07 for the length, then the seven letters of the text.
  const std::string script =
      "import olefile,sys\n"
      "o=olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
      "print(sorted('/'.join(e) for e in o.listdir()))\n"
      "print(o.openstream('Contents').read()[:8].hex())\n";
  int status = -1;
  const std::string out = externaltools::Run(python + " -c " + externaltools::Quote(script) + " " +
                                                 externaltools::Quote(NativeOf("listed.cmm")),
                                             &status);
  EXPECT_EQ(status, 0) << out;
  // The archive starts with the text's length byte and its bytes.
  EXPECT_EQ(out, "['Contents', 'Embedding 1/Data']\n074f6c6566696c65\n");
}

// The flat archive is 13 bytes: length 4 and the text, the number 7 as a little-endian DWORD, and
// an item count of 0. The length byte stands in a literal of its own because the F after it would
// be read as another hex digit.
TEST_F(OleDocStorageTest, FlatFileOpensAsTheContentsAndStaysUntouched) {
  // The archive of a document written without compound files.
  const std::string flat = std::string("\x04" "Flat", 5) + std::string("\x07\0\0\0\0\0\0\0", 8);
  // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
  // document opens them.
  std::ofstream(NativeOf("flat.cmm"), std::ios::binary) << flat;
  CMapDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("flat.cmm")));
  EXPECT_EQ(doc.m_text, "Flat");
  EXPECT_EQ(doc.m_number, 7u);
  // Opening alone must not convert the file to the compound form.
  EXPECT_EQ(ReadAll(NativeOf("flat.cmm")), flat);
}

TEST_F(OleDocStorageTest, FailedSaveKeepsTheOldFileAndReports) {
  const CString path = PathOf("keep.cmm");
  CMapDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.m_text = "First";
  ASSERT_TRUE(doc.OnSaveDocument(path));
  const std::string before = ReadAll(NativeOf("keep.cmm"));

  doc.m_text = "Second";
  // The second save goes to the same path, so the good file is at stake when Serialize throws.
  doc.m_failStore = true;
  doc.SetModifiedFlag();
  CString shown;
  ExpectMessage(&shown);
  EXPECT_FALSE(doc.OnSaveDocument(path));
  // The document must stay modified, or the unsaved text could later be dropped without a
  // question.
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(shown.IsEmpty());
  EXPECT_EQ(ReadAll(NativeOf("keep.cmm")), before);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_native)) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left beside the document";
}

TEST_F(OleDocStorageTest, DamagedOrMissingFilesFailCleanly) {
  CMapDoc source;
  ASSERT_TRUE(source.OnNewDocument());
  // The long text pushes the file well past 1024 bytes, so the truncated body case really loses
  // data.
  source.m_text = std::string(2000, 'x').c_str();
  ASSERT_TRUE(source.OnSaveDocument(PathOf("good.cmm")));
  const std::string good = ReadAll(NativeOf("good.cmm"));

  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string badFat = good;
  // Sixteen bytes cover four 32-bit entries, and each then reads 0x7F7F7F7F, a sector far beyond
  // the end of this small file.
  for (std::size_t i = 0x4C; i < 0x4C + 16; ++i) badFat[i] = '\x7F';  // first FAT sector numbers
  const Case cases[] = {
      {"truncated header", good.substr(0, 100)},
      {"truncated body", good.substr(0, 1024)},
      {"sector table out of range", badFat},
  };
  for (const Case& c : cases) {
    // Truncating matters because the cases reuse one file name and their lengths differ.
    std::ofstream(NativeOf("bad.cmm"), std::ios::binary | std::ios::trunc) << c.bytes;
    CMapDoc doc;
    CString shown;
    ExpectMessage(&shown);
    EXPECT_FALSE(doc.OnOpenDocument(PathOf("bad.cmm"))) << c.name;
    EXPECT_FALSE(shown.IsEmpty()) << c.name;
  }
  CMapDoc doc;
  CString shown;
  ExpectMessage(&shown);
  EXPECT_FALSE(doc.OnOpenDocument(PathOf("absent.cmm")));
}

TEST_F(OleDocStorageTest, EmbeddingEntryPointsReportUnavailable) {
  CMapDoc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_FALSE(doc.IsEmbedded());
  EXPECT_FALSE(doc.IsInPlaceActive());
  EXPECT_FALSE(doc.ActivateInPlace());
  EXPECT_FALSE(doc.OnUpdateDocument());
  EXPECT_EQ(doc.GetEmbeddedItem(), nullptr);
  EXPECT_EQ(doc.GetDefaultMenu(), nullptr);
  EXPECT_FALSE(doc.Register(nullptr, "C:\\maps\\a.cmm"));

  // The document takes the item in, so the test does not delete it.
  auto* client = new COleClientItem(&doc);
  EXPECT_FALSE(COleClientItem::CanCreateFromData(nullptr));
  EXPECT_FALSE(client->CreateFromData(nullptr));
  EXPECT_FALSE(client->DoVerb(0, nullptr));
  SIZE extent{};
  EXPECT_FALSE(client->GetExtent(&extent));
  EXPECT_FALSE(client->Draw(nullptr, nullptr));

  COleTemplateServer server;
  // Neither call returns anything to check; the test asks that they come back and that Register
  // still fails after them.
  server.ConnectTemplate(CLSID(), nullptr, FALSE);
  server.UpdateRegistry(OAT_INPLACE_SERVER);
  EXPECT_FALSE(server.Register());
  EXPECT_EQ(server.OnCreateObject(), nullptr);

  COleIPFrameWnd frame;
  EXPECT_FALSE(frame.OnCreateControlBars(nullptr, nullptr));
  EXPECT_FALSE(frame.IsActiveInPlace());
}

TEST_F(OleDocStorageTest, ItemsAreCountedAndUpdatedAndLeaveWithTheirDocument) {
  CMapDoc doc;
  auto* first = new CDrawItem(&doc);
  auto* second = new CDrawItem(&doc);
  new COleClientItem(&doc);
  EXPECT_EQ(doc.GetItemCount(), 3);
  // Only an item the document makes for an embedding stands for all of it.
  EXPECT_EQ(doc.GetEmbeddedItem(), nullptr);
  EXPECT_TRUE(first->IsLinkedItem());
  // The first item is passed as the sender and is skipped, so its hint stays at the initial 0
  // while the second item receives 42.
  doc.UpdateAllItems(first, 42);
  EXPECT_EQ(first->m_lastHint, 0);
  EXPECT_EQ(second->m_lastHint, 42);
  // A deleted item takes itself off the document's list, which leaves one server item and one
  // client item.
  delete second;
  EXPECT_EQ(doc.GetItemCount(), 2);
  doc.DeleteContents();
  EXPECT_EQ(doc.GetItemCount(), 0);
}

}  // namespace
