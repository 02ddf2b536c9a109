// Opening and saving flat files: what reaches the disk, what the user is
// told, and that neither a failed save nor a refused open harms a file.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "core/CArchiveStream.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/UiTestDriver.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"

namespace {

using namespace docfakes;

// A document whose file is a block of bytes in place of the native body
// and chunks, so that the open and save around them can be driven.
class StandInDoc : public CPlexarDoc {
 public:
  // Every way but Write stops after half the payload, 150 of the default 300 bytes, so a failing
  // save has already sent data to the archive when it ends.
  enum class Save { Write, ThrowArchive, ThrowValue, AnswerFalse };
  // All four ways first read the whole rest of the file and add a page; they differ in how the
  // read ends, not in how much of it took place.
  enum class Load { Read, ReadDamaged, Throw, AnswerFalse };

  // The fixture holds the document in a unique_ptr, so the framework must not delete it as well
  // when it closes.
  StandInDoc() { m_bAutoDelete = FALSE; }

  // Serves both directions. The count goes up before anything else, so a test that finds calls at
  // 0 knows the open or save was turned away before the body was reached.
  BOOL SerializeNativeFile(CArchiveStream& ar) override {
    ++calls;
    if (ar.IsStoring()) {
      const size_t half = payload.size() / 2;
      ar.Write(payload.data(), static_cast<UINT>(save == Save::Write ? payload.size() : half));
      if (save == Save::ThrowArchive) throw CArchiveException(CArchiveException::generic);
      // An int belongs to no exception class, so a handler for archive or framework exceptions
      // does not catch it; this drives the save's handling of anything else.
      if (save == Save::ThrowValue) throw 0;
      return save != Save::AnswerFalse;
    }
    // The body is sized from what is left in the archive, so read ends up with exactly the bytes
    // the file held, whatever their number.
    read.resize(static_cast<size_t>(ar.BytesLeft()));
    ar.Read(read.data(), static_cast<UINT>(read.size()));
    AddPage(m_Drawing, "");
    if (load == Load::ReadDamaged) ar.MarkDamaged();
    if (load == Load::Throw) throw CArchiveException(CArchiveException::endOfFile);
    return load != Load::AnswerFalse;
  }

  Save save = Save::Write;
  Load load = Load::Read;
  // 300 bytes is well over the 100 an open needs before it calls the body, so a file saved with
  // the default payload can be read back.
  std::string payload = std::string(300, 'N');
  std::string read;
  int calls = 0;
};

class DocumentFileTest : public ::testing::Test {
 protected:
  // The failure reason lives outside the documents and outlasts them, so it is cleared on both
  // sides of a test to keep one test's refusal from showing in the next.
  DocumentFileTest() { SetLoadFailureReason(0); }
  ~DocumentFileTest() override { SetLoadFailureReason(0); }

  // The fixture keeps ownership and the caller gets a borrowed pointer. Growing the vector moves
  // the unique_ptrs and not the documents, so earlier pointers stay good.
  StandInDoc* NewFlatDocument() {
    m_Documents.push_back(std::make_unique<StandInDoc>());
    return m_Documents.back().get();
  }
  // A document with its own body and chunks.
  CPlexarDoc* NewPlainDocument() {
    m_PlainDocuments.push_back(std::make_unique<CPlexarDoc>());
    m_PlainDocuments.back()->m_bAutoDelete = FALSE;
    return m_PlainDocuments.back().get();
  }
  // The framework's message box texts, in order.
  void RecordMessageBoxes(int count) {
    // One answer is queued for each box expected. The texts pile up in m_boxes, so a test that
    // loops over cases has to clear it after each one.
    for (int i = 0; i < count; ++i)
      m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this](HWND, const CString& text) -> INT_PTR {
        m_boxes.push_back(static_cast<const char*>(text));
        return IDOK;
      });
  }

  UiTestDriver m_driver;
  ScriptedPrompt m_prompt;
  TemporaryFolder m_folder;
  // Members are destroyed from last to first, so the documents go while the folder with their
  // files, the prompt and the driver still exist.
  std::vector<std::unique_ptr<StandInDoc>> m_Documents;
  std::vector<std::unique_ptr<CPlexarDoc>> m_PlainDocuments;
  std::vector<std::string> m_boxes;
};

TEST_F(DocumentFileTest, SaveWritesTheFileAndOpenReadsItBack) {
  StandInDoc* saved = NewFlatDocument();
  saved->SetTitle("Untitled1");
  saved->m_Drawing.Title = "Untitled1";
  saved->SetModifiedFlag(TRUE);
  // The name has two dots to show that just the last extension is cut off: "Plan.v2.pxd" gives the
  // title "Plan.v2", not "Plan".
  const std::string path = m_folder.File("Plan.v2.pxd");

  ASSERT_TRUE(saved->OnSaveDocument(path.c_str()));
  EXPECT_EQ(TemporaryFolder::Read(path), saved->payload);
  EXPECT_FALSE(saved->IsModified());
  EXPECT_STREQ(saved->GetPathName(), path.c_str());
  // The first save names the Title property after the file.
  EXPECT_STREQ(saved->m_Drawing.Title, "Plan.v2");
  EXPECT_STREQ(CPlexarDoc::GetLastDocumentFolder(), m_folder.path.c_str());

  // A second document does the reading, so the bytes compared must have come from the disk and not
  // from what the first one still holds.
  StandInDoc* opened = NewFlatDocument();
  ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
  EXPECT_EQ(opened->read, saved->payload);
  EXPECT_FALSE(opened->IsModified());
  EXPECT_STREQ(opened->GetPathName(), path.c_str());
  EXPECT_STREQ(opened->m_LastPath, path.c_str());
  EXPECT_TRUE(m_prompt.shown.empty());
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DocumentFileTest, AFailedSaveLeavesTheOldFileAndTheDocument) {
  const struct {
    const char* name;
    StandInDoc::Save save;
  } cases[] = {
      {"archive exception", StandInDoc::Save::ThrowArchive},
      {"plain throw", StandInDoc::Save::ThrowValue},
      {"body refused", StandInDoc::Save::AnswerFalse},
  };
  const std::string path = m_folder.File("old.pxd");
  const std::string old = "the old file's bytes";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so that damage done by one way of failing cannot pass for the
    // result of the next.
    TemporaryFolder::Write(path, old);
    StandInDoc* document = NewFlatDocument();
    document->SetTitle("Untitled1");
    document->m_Drawing.Title = "Untitled1";
    document->SetModifiedFlag(TRUE);
    document->save = c.save;
    RecordMessageBoxes(1);

    EXPECT_FALSE(document->OnSaveDocument(path.c_str()));
    EXPECT_EQ(TemporaryFolder::Read(path), old);
    EXPECT_TRUE(document->IsModified());
    // Path, title and modified flag change only with a save that succeeds; after a failure the
    // document is still untitled and still has changes to save.
    EXPECT_TRUE(document->GetPathName().IsEmpty());
    EXPECT_STREQ(document->m_Drawing.Title, "Untitled1");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.back(), "Failed to save document.");
    m_boxes.clear();
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path), {}), 1);
  }
}

TEST_F(DocumentFileTest, AFullDiskLeavesTheOldFile) {
  const std::string path = m_folder.File("old.pxd");
  const std::string old = "the old file's bytes";
  TemporaryFolder::Write(path, old);
  StandInDoc* document = NewFlatDocument();
  // 64 KiB is eight times the limit set below, so the save cannot finish even if buffering delays
  // the first refused write.
  document->payload = std::string(64 * 1024, 'N');
  document->SetModifiedFlag(TRUE);
  RecordMessageBoxes(1);

  // Writes past 8 KiB fail as they would on a full disk.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without special rights.
  small.rlim_cur = 8 * 1024;
  // Crossing the limit raises SIGXFSZ, which by default ends the process. With the signal ignored
  // the write returns an error instead, and the save can handle it.
  auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const BOOL result = document->OnSaveDocument(path.c_str());
  // The limit holds for the whole process, including a log the test run may be writing, so it is
  // lifted before the first check can print anything.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(result);
  EXPECT_EQ(TemporaryFolder::Read(path), old);
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.path), {}), 1);
}

TEST_F(DocumentFileTest, ShortFilesAreNeverWrittenOver) {
  const struct {
    size_t size;
    // An empty file opens as a new map, while 1 to 99 bytes are too few for a map and are refused
    // as damaged.
    BOOL opens;
  } cases[] = {{0, TRUE}, {1, FALSE}, {50, FALSE}, {99, FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = m_folder.File("short.pxd");
    const std::string bytes(c.size, 'x');
    TemporaryFolder::Write(path, bytes);
    // Cleared in each pass, so that the reason checked below was set by this open and not by the
    // case before it.
    SetLoadFailureReason(0);
    StandInDoc* document = NewFlatDocument();

    EXPECT_EQ(document->OnOpenDocument(path.c_str()), c.opens);
    EXPECT_EQ(TemporaryFolder::Read(path), bytes);
    EXPECT_EQ(document->calls, 0);
    if (c.opens) {
      // A new, unsaved map that will be saved there.
      EXPECT_STREQ(document->GetPathName(), path.c_str());
      EXPECT_EQ(document->m_Drawing.GetPageCount(), 1);
      EXPECT_EQ(GetLoadFailureReason(), 0u);
    } else {
      EXPECT_EQ(GetLoadFailureReason(), static_cast<UINT>(IDS_DOCUMENT_DAMAGED));
      EXPECT_TRUE(document->GetPathName().IsEmpty());
    }
  }
  // From 100 bytes on the file is read.
  const std::string path = m_folder.File("hundred.pxd");
  // The lowest size that reaches the body: 99 bytes were refused above, 100 are read in full.
  TemporaryFolder::Write(path, std::string(100, 'y'));
  StandInDoc* document = NewFlatDocument();
  EXPECT_TRUE(document->OnOpenDocument(path.c_str()));
  EXPECT_EQ(document->read, std::string(100, 'y'));
}

TEST_F(DocumentFileTest, AReadPastDamageWarnsOnce) {
  const std::string path = m_folder.File("damaged.pxd");
  TemporaryFolder::Write(path, std::string(200, 'd'));
  StandInDoc* document = NewFlatDocument();
  document->load = StandInDoc::Load::ReadDamaged;

  // Damage that was read past does not fail the open; the document is usable and the user gets one
  // warning.
  ASSERT_TRUE(document->OnOpenDocument(path.c_str()));
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  // The expected text comes from the string table, so rewording the message does not break the
  // test.
  CString expected;
  expected.LoadString(IDS_READ_WITH_DAMAGE);
  EXPECT_EQ(m_prompt.shown[0].text, static_cast<const char*>(expected));
}

TEST_F(DocumentFileTest, AFailedReadKeepsWhatTheDocumentHeld) {
  const std::string path = m_folder.File("bad.pxd");
  TemporaryFolder::Write(path, std::string(200, 'b'));
  const std::string embedded = m_folder.File("embedded.tmp");
  const struct {
    const char* name;
    StandInDoc::Load load;
    // A thrown exception is reported in one framework box; a body that just answers FALSE fails
    // without one.
    int messages;
  } cases[] = {{"exception", StandInDoc::Load::Throw, 1}, {"body refused", StandInDoc::Load::AnswerFalse, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder::Write(embedded, "object data");
    StandInDoc* document = NewFlatDocument();
    ASSERT_TRUE(document->CreateTemporaryRootStorage());
    // The pointer is kept to show afterwards that the very same storage is still there, not an
    // equal one built in its place.
    CCompoundStorage* root = document->GetRootStorage();
    // The document now lists a file on disk as its own. Deleting it before the read is known to be
    // good would lose the object data of a document that stays open.
    document->m_TemporaryFiles.push_back({nullptr, embedded.c_str()});
    document->SetModifiedFlag(TRUE);
    document->load = c.load;
    RecordMessageBoxes(c.messages);

    EXPECT_FALSE(document->OnOpenDocument(path.c_str()));
    EXPECT_EQ(document->GetRootStorage(), root);
    EXPECT_TRUE(std::filesystem::exists(embedded));
    EXPECT_EQ(m_boxes.size(), static_cast<size_t>(c.messages));
    m_boxes.clear();
  }
  // A good read lets the old temporary files go.
  TemporaryFolder::Write(embedded, "object data");
  StandInDoc* document = NewFlatDocument();
  document->m_TemporaryFiles.push_back({nullptr, embedded.c_str()});
  document->SetModifiedFlag(TRUE);
  EXPECT_TRUE(document->OnOpenDocument(path.c_str()));
  EXPECT_FALSE(std::filesystem::exists(embedded));
  EXPECT_TRUE(document->m_TemporaryFiles.empty());
}

TEST_F(DocumentFileTest, AReadOnlyTargetIsRefusedWithItsPath) {
  const std::string path = m_folder.File("locked.pxd");
  TemporaryFolder::Write(path, "locked bytes");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  StandInDoc* document = NewFlatDocument();

  // With no application to ask for another name, the save ends there.
  EXPECT_FALSE(document->OnSaveDocument(path.c_str()));
  EXPECT_EQ(TemporaryFolder::Read(path), "locked bytes");
  // The refusal comes before the body is run, so nothing has been serialized by the time the user
  // is told.
  EXPECT_EQ(document->calls, 0);
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_EQ(m_prompt.shown[0].text, "The File " + path + " is read only.");
  EXPECT_EQ(m_prompt.shown[0].caption, "Save As");
}

TEST_F(DocumentFileTest, APathOpenInAnotherDocumentIsRefusedInAnyCase) {
  FakeApplication application;
  StandInDoc* other = NewFlatDocument();
  const std::string otherPath = m_folder.File("Shared.PXD");
  // FALSE keeps the path out of the recent files list. Neither path exists on disk, so the refusal
  // can come only from comparing the names of open documents.
  other->SetPathName(otherPath.c_str(), FALSE);
  StandInDoc* document = NewFlatDocument();
  // The saving document is in the list too, as it would be in a running program; the clash is with
  // the other one.
  application.documents = {other, document};
  const std::string path = m_folder.File("shared.pxd");

  EXPECT_FALSE(document->OnSaveDocument(path.c_str()));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(otherPath));
  EXPECT_EQ(document->calls, 0);
  EXPECT_TRUE(document->GetPathName().IsEmpty());
  EXPECT_STREQ(other->GetPathName(), otherPath.c_str());
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_EQ(m_prompt.shown[0].text, "The File " + path + " is already open.");
  EXPECT_EQ(m_prompt.shown[0].caption, "Save As");
}

TEST_F(DocumentFileTest, ANewMapSavesAndOpensAsANativeFile) {
  CPlexarDoc* saved = NewPlainDocument();
  ASSERT_TRUE(saved->OnNewDocument());
  AddPage(saved->m_Drawing, "Second");
  saved->PreparePages();
  const std::string path = m_folder.File("map.pxd");

  ASSERT_TRUE(saved->OnSaveDocument(path.c_str()));
  const std::string bytes = TemporaryFolder::Read(path);
  ASSERT_GE(bytes.size(), 4u);
  // The length of 4 is needed because the literal holds zero bytes; without it the string would
  // end after the first. The version is stored low byte first, so 37 is 25 00 00 00 in hex.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x25\0\0\0", 4));  // version 37

  CPlexarDoc* opened = NewPlainDocument();
  ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
  // The new map brings one page and AddPage the second. The check is an ASSERT because the next
  // line asks for page 1, which must exist.
  ASSERT_EQ(opened->m_Drawing.GetPageCount(), 2);
  EXPECT_STREQ(opened->GetPageName(1), "Second");
  EXPECT_FALSE(opened->IsModified());
  EXPECT_TRUE(m_prompt.shown.empty());
  EXPECT_TRUE(m_boxes.empty());
}

// A document that counts the chunk streams it is asked to read.
class ChunkCountingDoc : public CPlexarDoc {
 public:
  // Counts and reads nothing, so a count of 0 shows that the open stopped at the body before it.
  void SerializeChunks(CArchiveStream&) override { ++chunkReads; }
  int chunkReads = 0;
};

TEST_F(DocumentFileTest, AForeignFileIsRefusedBeforeItsChunksAndLeftAsItWas) {
  const std::string path = m_folder.File("foreign.pxd");
  // 200 bytes get past the check for short files, so it is the version that has the file refused.
  const std::string bytes(200, 'x');  // version 0x78787878
  TemporaryFolder::Write(path, bytes);
  ChunkCountingDoc document;
  document.m_bAutoDelete = FALSE;
  RecordMessageBoxes(1);

  EXPECT_FALSE(document.OnOpenDocument(path.c_str()));
  EXPECT_EQ(document.chunkReads, 0);
  EXPECT_EQ(TemporaryFolder::Read(path), bytes);
  EXPECT_TRUE(document.GetPathName().IsEmpty());
}

TEST(DocumentConstruction, TheDrawingAndRichTextFormatsAreRegistered) {
  CPlexarDoc document;
  EXPECT_NE(CPlexarDoc::GetDrawingClipboardFormat(), 0u);
  // Registering a name again gives back the number it already has, so equal numbers prove that the
  // document registered exactly this name.
  EXPECT_EQ(CPlexarDoc::GetDrawingClipboardFormat(), RegisterClipboardFormat("Plexar Drawing"));
  EXPECT_EQ(CPlexarDoc::GetRichTextClipboardFormat(), RegisterClipboardFormat("Rich Text Format"));
  EXPECT_NE(CPlexarDoc::GetDrawingClipboardFormat(), CPlexarDoc::GetRichTextClipboardFormat());
}

}  // namespace
