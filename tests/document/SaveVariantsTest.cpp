// Storing the document elsewhere than its own file: Save As Template keeps
// the document's path, Save Copy As writes only what it reports, Send mails
// a saved file, Save to FTP Server remembers where the file went.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/CArchiveStream.h"
#include "document/DocumentServices.h"
#include "document/SendFileByMail.h"
#include "platform/base/Paths.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/CWinApp.h"
#include "tests/platform/shell/ScopedRegistryStore.h"
#include "tests/document/DocumentFakes.h"
#include "tests/platform/ui/ShellTestSupport.h"

namespace {

using namespace docfakes;
using Prompt = UiTestDriver::Prompt;

// A document whose native file is a fixed block of bytes, or whose writer
// refuses.
class CopyDoc : public CPlexarDoc {
 public:
  CopyDoc() { m_bAutoDelete = FALSE; }
  BOOL SerializeNativeFile(CArchiveStream& ar) override {
    if (refuse) return FALSE;
    ar.Write(payload.data(), static_cast<UINT>(payload.size()));
    return TRUE;
  }
  std::string payload = "the map's native bytes";
  bool refuse = false;
};

// The application's document folder, template writer and FTP dialog.
struct SavingApplication : FakeApplication {
  CString GetDocumentFolder() override { return documentFolder; }
  BOOL SaveTemplateFile(CPlexarDoc*, CString& name, int flag) override {
    proposedTemplate = static_cast<const char*>(name);
    templateFlag = flag;
    name = chosenTemplate.c_str();
    return !chosenTemplate.empty();
  }
  INT_PTR RunFtpDialog(CWnd*, CFtpDialogFields& fields) override {
    ftpOpened.push_back(fields);
    if (ftpAnswer != IDOK) return ftpAnswer;
    fields.server = "ftp.example.org";
    fields.login = "anna";
    fields.path = ftpPath.c_str();
    return IDOK;
  }

  CString documentFolder;
  std::string chosenTemplate;
  std::string proposedTemplate;
  int templateFlag = 0;
  std::vector<CFtpDialogFields> ftpOpened;
  INT_PTR ftpAnswer = IDOK;
  std::string ftpPath;
};

class SaveVariantsTest : public ::testing::Test {
 protected:
  SaveVariantsTest() {
    application.documentFolder = folder.path.c_str();
    mail.installed = {"xdg-email"};
  }

  CopyDoc* NewDocument(const char* title, const std::string& path = std::string()) {
    documents.push_back(std::make_unique<CopyDoc>());
    CopyDoc* document = documents.back().get();
    if (!path.empty()) document->SetPathName(path.c_str(), FALSE);
    document->SetTitle(title);
    return document;
  }
  // Answers the next file dialog by typing name, and keeps the name it
  // proposed.
  void Choose(const std::string& name, INT_PTR button = IDOK) {
    driver.AnswerNext(Prompt::FileDialog, [this, name, button](HWND dialog, const CString&) -> INT_PTR {
      char proposed[300] = {};
      GetDlgItemText(dialog, kFileDialogNameField, proposed, sizeof proposed);
      proposals.push_back(proposed);
      SetDlgItemText(dialog, kFileDialogNameField, name.c_str());
      return button;
    });
  }
  // The framework's message boxes (the file dialog's question, the
  // framework's reports), answered with answer.
  void AnswerBoxes(int count, INT_PTR answer = IDOK) {
    for (int i = 0; i < count; ++i)
      driver.AnswerNext(Prompt::MessageBox, [this, answer](HWND, const CString& text) -> INT_PTR {
        boxes.push_back(static_cast<const char*>(text));
        return answer;
      });
  }
  std::vector<std::vector<std::string>> Mailed(const std::string& path) {
    return {{"xdg-email", "--utf8", "--attach", path}};
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  UiTestDriver driver;
  ScriptedPrompt prompt;
  TemporaryFolder folder;
  SavingApplication application;
  RecordingSpawner mail;
  std::vector<std::unique_ptr<CopyDoc>> documents;
  std::vector<std::string> proposals;
  std::vector<std::string> boxes;
};

// ---- Save As Template ----

// The template is written under the name the application chose, and the
// document goes on with its former path, or with none when it had none; the
// last document folder becomes the template's.
TEST_F(SaveVariantsTest, SaveAsTemplateKeepsTheDocumentsFormerPath) {
  struct Case {
    const char* title;
    bool hasPath;
    const char* proposed;
    bool written;
  };
  const Case cases[] = {
      {"Plan.final.pxd", true, "Plan", true},
      {"Map", false, "Map", true},
      {"Map.pxd", true, "Map", false},
  };
  const std::string templates = folder.File("templates");
  std::filesystem::create_directory(templates);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string path = c.hasPath ? folder.File(c.title) : std::string();
    CopyDoc* document = NewDocument(c.title, path);
    application.chosenTemplate = c.written ? templates + "/" + c.proposed + ".pxt" : std::string();

    document->OnSaveAsTemplate();
    EXPECT_EQ(c.proposed, application.proposedTemplate);
    EXPECT_EQ(1, application.templateFlag);
    EXPECT_STREQ(path.c_str(), document->GetPathName());
    EXPECT_STREQ(c.title, document->GetTitle());
    if (c.written) EXPECT_STREQ(templates.c_str(), CPlexarDoc::GetLastDocumentFolder());
  }
}

// ---- Save Copy As ----

// The proposal is the title cut before a case-sensitive ".pxd"; a name
// typed without a folder lands in the document folder; the copy is written
// and the document keeps its path, title and modified flag.
TEST_F(SaveVariantsTest, SaveCopyAsProposesTheTitleAndWritesTheCopyInTheDocumentFolder) {
  struct Case {
    const char* title;
    const char* proposed;
    const char* written;
  };
  const Case cases[] = {
      {"Map.pxd", "Map", "Map.pxd"},
      {"Map.PXD", "Map.PXD", "Map.PXD"},
      {"Plan.final.pxd", "Plan.final", "Plan.final.pxd"},
      {"Map", "Map", "Map.pxd"},
  };
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    CopyDoc* document = NewDocument(c.title);
    document->SetModifiedFlag(TRUE);
    proposals.clear();
    Choose(c.proposed);
    CString path;

    ASSERT_TRUE(document->SaveCopyToFile(path));
    ASSERT_EQ(1u, proposals.size());
    EXPECT_EQ(c.proposed, proposals[0]);
    EXPECT_STREQ(folder.File(c.written).c_str(), path);
    EXPECT_EQ(document->payload, TemporaryFolder::Read(folder.File(c.written)));
    EXPECT_TRUE(document->GetPathName().IsEmpty());
    EXPECT_STREQ(c.title, document->GetTitle());
    EXPECT_TRUE(document->IsModified());
    std::filesystem::remove(folder.File(c.written));
  }
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
  EXPECT_TRUE(prompt.shown.empty());
}

// A read-only file is refused with a warning and the dialog comes again.
TEST_F(SaveVariantsTest, SaveCopyAsOntoAReadOnlyFileAsksAgain) {
  const std::string locked = folder.File("locked.pxd");
  TemporaryFolder::Write(locked, "kept");
  ASSERT_EQ(0, chmod(locked.c_str(), 0444));
  CopyDoc* document = NewDocument("Map.pxd");
  Choose("locked.pxd");
  AnswerBoxes(1, IDYES);  // the dialog's question about replacing
  Choose("free.pxd");
  CString path;

  ASSERT_TRUE(document->SaveCopyToFile(path));
  EXPECT_STREQ(folder.File("free.pxd").c_str(), path);
  EXPECT_EQ("kept", TemporaryFolder::Read(locked));
  ASSERT_EQ(1u, prompt.shown.size());
  EXPECT_EQ("The File " + locked + " is read only.", prompt.shown[0].text);
  EXPECT_EQ("Save As", prompt.shown[0].caption);
}

// Save As onto a read-only file: the file is refused, the user names
// another, and the document takes the name it was saved under. Neither the
// refused file nor the document's old file is written.
TEST_F(SaveVariantsTest, SaveAsOntoAReadOnlyFileTakesTheNameItWasSavedUnder) {
  ScopedRegistryStore registry;
  CWinApp app{"Save"};
  const std::string own = folder.File("own.pxd");
  const std::string locked = folder.File("locked.pxd");
  const std::string chosen = folder.File("free.pxd");
  TemporaryFolder::Write(own, "old");
  TemporaryFolder::Write(locked, "kept");
  ASSERT_EQ(0, chmod(locked.c_str(), 0444));
  CopyDoc* document = NewDocument("own.pxd", own);
  document->SetModifiedFlag(TRUE);
  Choose(chosen);

  EXPECT_TRUE(document->DoSave(locked.c_str()));
  EXPECT_STREQ(chosen.c_str(), document->GetPathName());
  EXPECT_EQ(document->payload, TemporaryFolder::Read(chosen));
  EXPECT_EQ("kept", TemporaryFolder::Read(locked));
  EXPECT_EQ("old", TemporaryFolder::Read(own));
  EXPECT_FALSE(document->IsModified());
  ASSERT_EQ(1u, prompt.shown.size());
  EXPECT_EQ("The File " + locked + " is read only.", prompt.shown[0].text);
}

// The path of another open document is refused; the document's own path
// is written over.
TEST_F(SaveVariantsTest, SaveCopyAsRefusesAnotherOpenDocumentsPathButOverwritesItsOwn) {
  const std::string own = folder.File("own.pxd");
  const std::string other = folder.File("other.pxd");
  TemporaryFolder::Write(own, "old");
  CopyDoc* document = NewDocument("own.pxd", own);
  CopyDoc* otherDocument = NewDocument("other.pxd", other);
  application.documents = {document, otherDocument};
  CString path = "unchanged";

  Choose("other.pxd");
  EXPECT_FALSE(document->SaveCopyToFile(path));
  EXPECT_STREQ("unchanged", path);
  EXPECT_FALSE(Exists(other));
  ASSERT_EQ(1u, prompt.shown.size());
  EXPECT_EQ("The File " + other + " is already open.", prompt.shown[0].text);

  Choose("own.pxd");
  AnswerBoxes(1, IDYES);
  ASSERT_TRUE(document->SaveCopyToFile(path));
  EXPECT_STREQ(own.c_str(), path);
  EXPECT_EQ(document->payload, TemporaryFolder::Read(own));
  EXPECT_STREQ(own.c_str(), document->GetPathName());
}

// A name with another extension gets ".pxd": the copy is written under it,
// and a file of that name is only replaced when the user says so.
TEST_F(SaveVariantsTest, SaveCopyAsAppendsPxdToAnotherExtension) {
  CopyDoc* document = NewDocument("Map.pxd");
  CString path;
  Choose("Map.txt");
  ASSERT_TRUE(document->SaveCopyToFile(path));
  EXPECT_STREQ(folder.File("Map.txt.pxd").c_str(), path);
  EXPECT_EQ(document->payload, TemporaryFolder::Read(folder.File("Map.txt.pxd")));
  EXPECT_FALSE(Exists(folder.File("Map.txt")));

  // Now that it exists: No shows the dialog again, which is cancelled.
  TemporaryFolder::Write(folder.File("Map.txt.pxd"), "earlier copy");
  prompt.answers = {IDNO};
  Choose("Map.txt");
  Choose("Map.txt", IDCANCEL);
  path = "unchanged";
  EXPECT_FALSE(document->SaveCopyToFile(path));
  EXPECT_STREQ("unchanged", path);
  EXPECT_EQ("earlier copy", TemporaryFolder::Read(folder.File("Map.txt.pxd")));
  ASSERT_EQ(1u, prompt.shown.size());
  EXPECT_EQ("The File " + folder.File("Map.txt.pxd") + " already exists. Do you want to replace it?",
            prompt.shown[0].text);
}

// Nothing written means FALSE: a cancelled dialog, a writer that refuses
// (with the framework's report and no file left), a target that cannot be
// written.
TEST_F(SaveVariantsTest, SaveCopyAsAnswersFalseWhenNothingWasWritten) {
  CopyDoc* document = NewDocument("Map.pxd");
  CString path = "unchanged";
  Choose("Map", IDCANCEL);
  EXPECT_FALSE(document->SaveCopyToFile(path));

  document->refuse = true;
  Choose("Map");
  AnswerBoxes(1);
  EXPECT_FALSE(document->SaveCopyToFile(path));
  EXPECT_EQ(std::vector<std::string>{"Failed to save document."}, boxes);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path));

  document->refuse = false;
  const std::string notAFile = folder.File("shelf.pxd");
  std::filesystem::create_directory(notAFile);
  Choose("shelf.pxd");
  AnswerBoxes(1, IDYES);
  EXPECT_FALSE(document->SaveCopyToFile(path));
  ASSERT_EQ(1u, prompt.shown.size());
  EXPECT_EQ("Access to " + notAFile + " was denied.", prompt.shown[0].text);
  EXPECT_STREQ("unchanged", path);
}

// ---- Send ----

// A saved document that is not modified goes straight to the mail program
// as its own file.
TEST_F(SaveVariantsTest, SendOfASavedDocumentMailsItsFileWithoutAsking) {
  const std::string path = folder.File("Plan.pxd");
  TemporaryFolder::Write(path, "saved");
  CopyDoc* document = NewDocument("Plan.pxd", path);
  document->OnSend();
  EXPECT_TRUE(prompt.shown.empty());
  EXPECT_EQ(Mailed(path), mail.runs);
  EXPECT_EQ("saved", TemporaryFolder::Read(path));
}

// A modified document asks first: Cancel mails nothing, OK saves and
// mails the saved file.
TEST_F(SaveVariantsTest, SendOfAModifiedDocumentSavesItFirstOrStops) {
  const std::string path = folder.File("Plan.pxd");
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer);
    TemporaryFolder::Write(path, "saved");
    CopyDoc* document = NewDocument("Plan.pxd", path);
    document->SetModifiedFlag(TRUE);
    prompt.shown.clear();
    prompt.answers = {answer};
    mail.runs.clear();

    document->OnSend();
    ASSERT_EQ(1u, prompt.shown.size());
    EXPECT_EQ("Save changes to  Plan.pxd?", prompt.shown[0].text);
    EXPECT_EQ("Send", prompt.shown[0].caption);
    if (answer == IDOK) {
      EXPECT_EQ(document->payload, TemporaryFolder::Read(path));
      EXPECT_FALSE(document->IsModified());
      EXPECT_EQ(Mailed(path), mail.runs);
    } else {
      EXPECT_EQ("saved", TemporaryFolder::Read(path));
      EXPECT_TRUE(mail.runs.empty());
    }
  }
}

// An embedded document mails a copy it writes first, and nothing when the
// copy is not written.
TEST_F(SaveVariantsTest, SendOfAnEmbeddedDocumentMailsACopy) {
  CopyDoc* document = NewDocument("Map.pxd");
  document->m_bEmbedded = TRUE;
  document->SetModifiedFlag(TRUE);
  Choose("Map", IDCANCEL);
  document->OnSend();
  EXPECT_TRUE(mail.runs.empty());

  Choose("Mailed copy");
  document->OnSend();
  EXPECT_EQ(Mailed(folder.File("Mailed copy.pxd")), mail.runs);
  EXPECT_TRUE(document->GetPathName().IsEmpty());
  EXPECT_TRUE(document->IsModified());
  EXPECT_TRUE(prompt.shown.empty());
}

// What the user is told about the mail system: nothing for an empty path
// or a sent message, the framework's texts for a missing mail program and
// a failed send.
TEST_F(SaveVariantsTest, SendFileByMailReportsOnlyFailures) {
  const std::string path = folder.File("Plan.pxd");
  TemporaryFolder::Write(path, "saved");
  struct Case {
    std::string path;
    bool installed;
    int exitStatus;
    size_t runs;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"", true, 0, 0, {}},
      {path, true, 0, 1, {}},
      {path, false, 0, 0, {"Unable to load mail system support."}},
      {path, true, 4, 1, {"Send Mail failed to send message."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.exitStatus));
    mail.installed = c.installed ? std::set<std::string>{"xdg-email"} : std::set<std::string>{};
    mail.exitStatus = c.exitStatus;
    mail.runs.clear();
    boxes.clear();
    AnswerBoxes(static_cast<int>(c.boxes.size()));
    SendFileByMail(c.path.c_str());
    EXPECT_EQ(c.runs, mail.runs.size());
    EXPECT_EQ(c.boxes, boxes);
  }
}

// ---- Save to FTP Server ----

// The origin keeps the server, the login and the remote folder (up to and
// with the last slash, or the whole text without one), and fills the next
// dialog; the dialog gets the document's file to send up.
TEST_F(SaveVariantsTest, SaveToFtpRemembersTheServerLoginAndFolder) {
  struct Case {
    const char* remote;
    const char* folder;
  };
  const Case cases[] = {{"/pub/maps/plan.pxd", "/pub/maps/"}, {"plan.pxd", "plan.pxd"}};
  const std::string path = folder.File("plan.pxd");
  TemporaryFolder::Write(path, "saved");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    CopyDoc* document = NewDocument("plan.pxd", path);
    application.ftpOpened.clear();
    application.ftpPath = c.remote;

    document->OnSaveToFtp();
    ASSERT_TRUE(document->m_pFtpOrigin);
    EXPECT_STREQ("ftp.example.org", document->m_pFtpOrigin->server);
    EXPECT_STREQ("anna", document->m_pFtpOrigin->login);
    EXPECT_STREQ(c.folder, document->m_pFtpOrigin->folder);

    document->OnSaveToFtp();
    ASSERT_EQ(2u, application.ftpOpened.size());
    const CFtpDialogFields& first = application.ftpOpened[0];
    EXPECT_EQ(0, first.mode);
    EXPECT_STREQ(path.c_str(), first.localPath);
    EXPECT_TRUE(first.server.IsEmpty());
    const CFtpDialogFields& second = application.ftpOpened[1];
    EXPECT_STREQ("ftp.example.org", second.server);
    EXPECT_STREQ("anna", second.login);
    EXPECT_STREQ(c.folder, second.path);
  }
  EXPECT_TRUE(prompt.shown.empty());
}

// A modified document: Yes saves and uploads, No uploads the file as last
// stored, Cancel uploads nothing.
TEST_F(SaveVariantsTest, SaveToFtpOfAModifiedDocumentCanBeCancelled) {
  struct Case {
    int answer;
    size_t uploads;
    bool saved;
  };
  const Case cases[] = {{IDYES, 1, true}, {IDNO, 1, false}, {IDCANCEL, 0, false}};
  const std::string path = folder.File("plan.pxd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TemporaryFolder::Write(path, "stored");
    CopyDoc* document = NewDocument("plan.pxd", path);
    document->SetModifiedFlag(TRUE);
    application.ftpOpened.clear();
    prompt.shown.clear();
    prompt.answers = {c.answer};

    document->OnSaveToFtp();
    ASSERT_EQ(1u, prompt.shown.size());
    EXPECT_EQ("Save changes to  plan.pxd?", prompt.shown[0].text);
    EXPECT_EQ("Save to FTP Server", prompt.shown[0].caption);
    EXPECT_EQ(c.uploads, application.ftpOpened.size());
    EXPECT_EQ(c.saved ? document->payload : std::string("stored"), TemporaryFolder::Read(path));
    EXPECT_EQ(!c.saved, document->IsModified() != FALSE);
  }
}

// A cancelled dialog makes no origin; a document that gets no path is not
// uploaded.
TEST_F(SaveVariantsTest, SaveToFtpWithoutAnUploadChangesNothing) {
  const std::string path = folder.File("plan.pxd");
  TemporaryFolder::Write(path, "stored");
  CopyDoc* saved = NewDocument("plan.pxd", path);
  application.ftpAnswer = IDCANCEL;
  saved->OnSaveToFtp();
  EXPECT_EQ(1u, application.ftpOpened.size());
  EXPECT_FALSE(saved->m_pFtpOrigin);

  CopyDoc* untitled = NewDocument("Map");
  untitled->OnSaveToFtp();
  EXPECT_EQ(1u, application.ftpOpened.size());
}

}  // namespace

// ---- Save As ----

namespace saveas {

// Export services that only say which command the document handed a name to.
struct RecordingExportServices : IExportServices {
  RecordingExportServices() : previous(SetExportServices(this)) {}
  ~RecordingExportServices() override { SetExportServices(previous); }
  RecordingExportServices(const RecordingExportServices&) = delete;
  RecordingExportServices& operator=(const RecordingExportServices&) = delete;
  CBitmap* RenderMapToBitmap(CPlexarDoc&, CPictureExportRequest&, CRenderedBits*) override { return nullptr; }
  BOOL ExportBmp(CPlexarDoc&, const CString&, CPictureExportRequest&) override { return FALSE; }
  BOOL ExportJpeg(CPlexarDoc&, const CString&, CPictureExportRequest&, int) override { return FALSE; }
  BOOL ExportGif(CPlexarDoc&, const CString&, CPictureExportRequest&, IProgressStepper*, const COLORREF*) override {
    return FALSE;
  }
  BOOL ExportPng(CPlexarDoc&, const CString&, CPictureExportRequest&) override { return FALSE; }
  BOOL ExportTiff(CPlexarDoc&, const CString&, CPictureExportRequest&) override { return FALSE; }
  BOOL ExportTga(CPlexarDoc&, const CString&, CPictureExportRequest&) override { return FALSE; }
  BOOL ExportEmf(CPlexarDoc&, const CString&, const CString&, CPictureExportRequest&) override { return FALSE; }
  CBitmap* MakeLibraryIcon(CPlexarDoc&, CMapObject*) override { return nullptr; }
  BOOL ExportPicture(CPlexarDoc&, LPCTSTR path) override { return Record("picture", path); }
  BOOL ExportPdf(CPlexarDoc&, const CString& path) override { return Record("pdf", path); }
  BOOL ExportPowerPoint(CPlexarDoc&, LPCTSTR path) override { return Record("ppt", path); }
  BOOL ExportOutline(CPlexarDoc&, int kind, const CString& path) override {
    return Record("outline" + std::to_string(kind), path);
  }
  BOOL Record(const std::string& what, LPCTSTR path) {
    calls.push_back(what + " " + static_cast<const char*>(PathFileName(path)));
    return TRUE;
  }
  IExportServices* previous;
  std::vector<std::string> calls;
};

struct WorkspaceApplication : SavingApplication {
  BOOL SaveWorkspace(LPCTSTR path) override {
    workspaces.push_back(path != nullptr ? path : "");
    return TRUE;
  }
  std::vector<std::string> workspaces;
};

}  // namespace saveas

class SaveAsCommand : public SaveVariantsTest {
 protected:
  // Answers the next file dialog with name and the type (from 1) picked.
  void ChooseTyped(const std::string& name, int type) {
    driver.AnswerNext(Prompt::FileDialog, [name, type](HWND dialog, const CString&) -> INT_PTR {
      SetDlgItemText(dialog, kFileDialogNameField, name.c_str());
      FileDialogSelectType(dialog, type);
      return IDOK;
    });
  }
  saveas::RecordingExportServices exports;
};

// The upper-cased extension picks the writer; only an ".html" name with
// the HTML Outlines entry is an outline rather than web pages. The
// document's own types never reach the export services.
TEST_F(SaveAsCommand, DispatchesByTheNamesExtension) {
  saveas::WorkspaceApplication workspaceApplication;
  workspaceApplication.documentFolder = folder.path.c_str();
  workspaceApplication.chosenTemplate = folder.File("plan.pxt");
  const struct {
    const char* name;
    int type;
    const char* call;
  } cases[] = {
      {"plan.html", 14, "picture plan.html"}, {"plan.html", 17, "outline2 plan.html"},
      {"plan.htm", 1, "picture plan.htm"},    {"plan.dxf", 1, "picture plan.dxf"},
      {"plan.tiff", 10, "picture plan.tiff"}, {"plan.JPG", 1, "picture plan.JPG"},
      {"plan.pdf", 12, "pdf plan.pdf"},       {"plan.Ppt", 13, "ppt plan.Ppt"},
      {"plan.txt", 15, "outline0 plan.txt"},  {"plan.rtf", 16, "outline1 plan.rtf"},
      {"plan.pxw", 3, ""},                    {"plan.pxt", 2, ""},
  };
  CopyDoc* document = NewDocument("plan.pxd");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as type " + std::to_string(c.type));
    exports.calls.clear();
    ChooseTyped(folder.File(c.name), c.type);
    document->OnFileSaveAs();
    EXPECT_EQ(exports.calls, *c.call != '\0' ? std::vector<std::string>{c.call} : std::vector<std::string>{});
  }
  EXPECT_EQ(workspaceApplication.workspaces, std::vector<std::string>{folder.File("plan.pxw")});
  EXPECT_EQ(workspaceApplication.proposedTemplate, folder.File("plan.pxt"));
  EXPECT_TRUE(document->GetPathName().IsEmpty());
  EXPECT_TRUE(prompt.shown.empty());
}

// A native save that fails leaves the file at the path as it was and the
// document with its own name.
TEST_F(SaveAsCommand, AFailedNativeSaveKeepsTheOldFile) {
  const std::string own = folder.File("own.pxd");
  const std::string target = folder.File("target.pxd");
  TemporaryFolder::Write(target, "the old target");
  CopyDoc* document = NewDocument("own.pxd", own);
  document->refuse = true;
  ChooseTyped(target, 1);
  AnswerBoxes(3, IDYES);
  document->OnFileSaveAs();
  EXPECT_EQ("the old target", TemporaryFolder::Read(target));
  EXPECT_STREQ(own.c_str(), document->GetPathName());
  EXPECT_FALSE(exports.calls.size());
}

// A read-only target brings the dialog back; the name then chosen is the
// document's path and title, and what Save writes to.
TEST_F(SaveAsCommand, AReadOnlyTargetAsksAgainAndTheNextNameIsTheDocuments) {
  const std::string locked = folder.File("locked.pxd");
  const std::string chosen = folder.File("chosen.pxd");
  TemporaryFolder::Write(locked, "kept");
  ASSERT_EQ(0, chmod(locked.c_str(), 0444));
  CopyDoc* document = NewDocument("Map");
  application.documentFolder = "/nowhere/drawings";
  ChooseTyped(locked, 1);
  AnswerBoxes(1, IDYES);
  // The dialog comes back in the refused file's folder, with its name.
  std::string secondFolder;
  std::string secondName;
  driver.AnswerNext(Prompt::FileDialog, [&](HWND dialog, const CString&) -> INT_PTR {
    auto* files = dynamic_cast<CFileDialog*>(CWnd::FromHandlePermanent(GetDlgItem(dialog, 0)));
    if (files != nullptr && files->m_ofn.lpstrInitialDir != nullptr) secondFolder = files->m_ofn.lpstrInitialDir;
    char proposed[300] = {};
    GetDlgItemText(dialog, kFileDialogNameField, proposed, sizeof proposed);
    secondName = proposed;
    SetDlgItemText(dialog, kFileDialogNameField, chosen.c_str());
    return IDOK;
  });
  document->OnFileSaveAs();
  EXPECT_EQ(folder.path + "/", secondFolder);
  EXPECT_EQ("locked.pxd", secondName);
  ASSERT_EQ(1u, prompt.shown.size());
  EXPECT_EQ("The File " + locked + " is read only.", prompt.shown[0].text);
  EXPECT_EQ("kept", TemporaryFolder::Read(locked));
  EXPECT_STREQ(chosen.c_str(), document->GetPathName());
  EXPECT_STREQ("chosen.pxd", document->GetTitle());

  document->payload = "saved again";
  document->SetModifiedFlag(TRUE);
  ASSERT_TRUE(document->DoFileSave());
  EXPECT_EQ("saved again", TemporaryFolder::Read(chosen));
  EXPECT_EQ("kept", TemporaryFolder::Read(locked));
}

// Another open document's file is refused however its name is spelt: with
// "./", or through a symbolic link.
TEST_F(SaveAsCommand, AnotherOpenDocumentsFileIsAlreadyOpenWhateverItsSpelling) {
  const std::string other = folder.File("other.pxd");
  const std::string link = folder.File("link.pxd");
  TemporaryFolder::Write(other, "the other map");
  ASSERT_EQ(0, symlink(other.c_str(), link.c_str()));
  CopyDoc* document = NewDocument("own.pxd", folder.File("own.pxd"));
  CopyDoc* otherDocument = NewDocument("other.pxd", other);
  application.documents = {document, otherDocument};
  for (const std::string& name : {folder.path + "/./other.pxd", link}) {
    SCOPED_TRACE(name);
    prompt.shown.clear();
    ChooseTyped(name, 1);
    AnswerBoxes(1, IDYES);
    document->OnFileSaveAs();
    ASSERT_EQ(1u, prompt.shown.size());
    EXPECT_NE(prompt.shown[0].text.find("is already open."), std::string::npos) << prompt.shown[0].text;
    EXPECT_EQ("the other map", TemporaryFolder::Read(other));
    EXPECT_STREQ(folder.File("own.pxd").c_str(), document->GetPathName());
  }
}

// The proposed name is the title without its extension; the letters
// ".pxd" elsewhere in it stay.
TEST_F(SaveAsCommand, ProposesTheTitleWithoutItsExtension) {
  const struct {
    const char* title;
    const char* proposed;
  } cases[] = {{"plan.pxd", "plan"}, {"PLAN.PXD", "PLAN"}, {"notes.pxdraft.pxd", "notes.pxdraft"}, {"Map", "Map"}};
  for (const auto& c : cases) {
    CopyDoc* document = NewDocument(c.title);
    proposals.clear();
    Choose("", IDCANCEL);
    document->OnFileSaveAs();
    ASSERT_EQ(1u, proposals.size());
    EXPECT_EQ(c.proposed, proposals[0]) << c.title;
  }
  EXPECT_TRUE(exports.calls.empty());
}
