// Opening and creating documents by file type: File Open's dispatch, the
// document already open under any spelling of its path, the file held by
// another, the blank start-up document, templates written and read back
// (also damaged ones), the start template and the picture import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/controls/MapBuilderView.h"
#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "dialogs/CMindWizard.h"
#include "mapstructure/CTopicTree.h"
#include "platform/shell/Resources.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "app/controls/CFileDialogWithPreview.h"
#include "libraries/COpenFileDialog.h"
#include "platform/base/CFile.h"
#include "platform/base/Paths.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/view/MapGenerationSupport.h"

namespace {

using namespace docfakes;

constexpr UINT kMapType = 9103;

// What the new-map commands asked of map views, in order.
std::vector<std::string>& ViewCalls() {
  // Function-local and static, so the views, which the template creates by itself, reach the same
  // list without a pointer to the test. It outlives each test, so the fixture's constructor clears
  // it.
  static std::vector<std::string> calls;
  return calls;
}

class COpenTestFrame : public CFrameWnd {
  DECLARE_DYNCREATE(COpenTestFrame)
};
IMPLEMENT_DYNCREATE(COpenTestFrame, CFrameWnd)

// The map view of the template's frames, recording the new-map commands.
class COpenTestView : public RecordingMapView, public IMapBuilderView {
  DECLARE_DYNCREATE(COpenTestView)

 public:
  // Set in the body because ownContext is a member and exists only after the base classes are
  // built. The pointer stays good for the view's whole life.
  COpenTestView() { context = &ownContext; }
  // The template makes the view on the heap through its runtime class and nothing here keeps
  // ownership, so the view frees itself once its window is gone.
  void PostNcDestroy() override { delete this; }
  // Records the kind number and the bare file name, so expectations such as "picture 4 b.JPG"
  // don't depend on where the temporary folder lies.
  BOOL PlacePictureFile(const CString& path, int kind) override {
    ViewCalls().push_back("picture " + std::to_string(kind) + " " + PathFileName(path).Str());
    return TRUE;
  }
  // Hands out the same member object whether or not creation was asked for; only the recorded text
  // tells the two apart. OpenOutlineView later compares against this address.
  CMapObject* FindOrMakeCentralTheme(BOOL create) override {
    ViewCalls().push_back(create ? "theme created" : "theme found");
    return &theme;
  }
  void ClearPage() override { ViewCalls().push_back("clear page"); }
  // Records the tree's texts and, as the map would, takes its objects.
  void GenerateMap(CTopicTree* tree, int) override {
    // A tree whose root reads "Holiday" with three children gives "generate map Holiday: Travel
    // Budget Packing"; a null tree gives just "generate map". Each payload is deleted after its
    // text is taken, so the tree's payload pointers must not be used after this call. Only direct
    // children of the root are visited, so deeper nodes would be neither recorded nor freed. The
    // local theme is the root's payload and hides the member of the same name, which is not
    // deleted.
    std::string call = "generate map";
    if (tree != nullptr) {
      CTopicTreeNode* root = tree->GetRoot();
      auto* theme = static_cast<CMapObject*>(root->GetPayload());
      call += " " + map_generation::TextOf(theme) + ":";
      for (int i = 0; i < root->GetSize(); ++i) {
        auto* topic = static_cast<CMapObject*>(root->GetChild(i)->GetPayload());
        call += " " + map_generation::TextOf(topic);
        delete topic;
      }
      delete theme;
    }
    ViewCalls().push_back(call);
  }
  void AddNamedPage(LPCTSTR) override {}
  void GoToPage(int index) override { RecordingMapView::GoToPage(index); }
  void OnFirstPage() override {}
  void BuildMapFromIndentedText(const CString&) override {}
  BOOL BuildMapFromNumberedText(const CString&) override { return FALSE; }
  void BuildSolutionMap(CTopicTree*, CMapObject*, const CStringArray&, const CStringArray&) override {}
  // Tells by address whether the object passed in is the one FindOrMakeCentralTheme returned,
  // which shows that the command carried the theme from one call to the other.
  IDocOutlineView* OpenOutlineView(CMapObject* object) override {
    ViewCalls().push_back(object == &theme ? "outline of theme" : "outline");
    return nullptr;
  }
  CPageContext ownContext;
  CGroupObject theme;
};
// The runtime class names CView as its parent, so RecordingMapView does not appear in the runtime
// class chain above this view.
IMPLEMENT_DYNCREATE(COpenTestView, CView)

// A library bar holding the libraries a test gives it.
struct RecordingLibraryBar : CLibraryBar {
  // Two lists are kept: opened is the history of calls to this method, while libraries is what the
  // bar holds now. A test may fill or clear libraries directly without disturbing the history.
  BOOL OpenLibrary(LPCTSTR path) override {
    opened.push_back(path);
    libraries.push_back(path);
    return TRUE;
  }
  int GetLibraryCount() const override { return static_cast<int>(libraries.size()); }
  // Only the index in refused answers FALSE. With refused at 1 and two libraries, index 0 is
  // accepted and index 1 is not; the default of -1 matches no valid index, so all are accepted.
  BOOL SaveModifiedLibrary(int index) override { return refused != index; }
  // The index is not checked, so callers must stay below GetLibraryCount.
  CString GetLibraryFileName(int index) const override { return CString(libraries[index].c_str()); }
  std::vector<std::string> libraries;
  std::vector<std::string> opened;
  int refused = -1;
};

// The application with the operations of other commands recorded, not run.
class OpenerApp : public CPlexarApp {
 public:
  void OpenWorkspace(LPCTSTR path) override { calls.push_back("workspace " + PathFileName(path).Str()); }
  // The flag is written as a number: a plain outline import of Notes.TXT is recorded as "outline 0
  // Notes.TXT".
  void ImportOutlineFile(LPCTSTR path, BOOL numbered) override {
    calls.push_back("outline " + std::to_string(numbered) + " " + PathFileName(path).Str());
  }
  void ImportPresentationFile(LPCTSTR path) override { calls.push_back("presentation " + PathFileName(path).Str()); }
  // Returns no document, so an XML import adds nothing to the document counts the tests check.
  CDocument* ImportXmlFile(LPCTSTR path) override {
    calls.push_back("xml " + PathFileName(path).Str());
    return nullptr;
  }
  // The hook runs inside the call, so a test can change the options before the application carries
  // on, just as a user would have changed them by the time the dialog closes.
  void ShowPreferences(int page) override {
    calls.push_back("preferences " + std::to_string(page));
    if (onPreferences) onPreferences();
  }
  // Records both arguments with their full paths and hands the stored path back unchanged, so the
  // path that reaches the library bar is the one read from the template. The resolves field
  // decides whether the lookup counts as a success.
  BOOL ResolveLibraryPath(CString& result, const CString& storedPath, const CString& folder) override {
    calls.push_back("resolve " + storedPath.Str() + " in " + folder.Str());
    result = storedPath;
    return resolves;
  }
  // Gives the application the recording bar, so libraries opened by any command show up in
  // bar.opened and not in calls.
  CLibraryBar* GetLibraryBar() override { return &bar; }

  std::vector<std::string> calls;
  std::function<void()> onPreferences;
  BOOL resolves = TRUE;
  RecordingLibraryBar bar;
};

// Each test gets its own application, temporary folder and scripted answers. Files are normally
// made with SaveMap or TemporaryFolder::Write, the answers to dialogs and prompts are queued, and
// only then is the command run, because a dialog asks for its answer while the command is still
// inside it.
class OpenFilesTest : public ::testing::Test {
 protected:
  OpenFilesTest() {
    // The options are one global object, so values set by an earlier test are wiped here before
    // this test's application is used.
    AfxGetAppOptions() = CAppOptions();
    AfxGetAppOptions().m_StartUsingTemplate = 0;
    // The template ties the real document class to the test's frame and view, so documents are
    // read and written by production code while the map view only records. The pointer is kept for
    // NewMap after the application has been given the template.
    m_maps = new CMultiDocTemplate(kMapType, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(COpenTestFrame),
                                   RUNTIME_CLASS(COpenTestView));
    m_app.AddDocTemplate(m_maps);
    m_app.m_DrawingFolder = m_folder.path.c_str();
    ViewCalls().clear();
  }
  ~OpenFilesTest() override {
    // Closed while the application, the folder and the scripted prompts are still alive; the
    // members are destroyed only after this body ends.
    m_app.CloseAllDocuments(FALSE);
    // Some tests move the current directory into the temporary folder, which must not stay in
    // force for the next test.
    ResetCurrentDirectoryForTesting();
    // Takes out answers no dialog asked for. They hold a pointer to this fixture, so one left in
    // the queue could run in a later test against a destroyed object.
    while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::FileDialog, nullptr)) {
    }
  }

  std::string File(const char* name) const { return m_folder.File(name); }
  // A map document saved at name, with pages named as given, closed again.
  std::string SaveMap(const char* name, std::vector<const char*> pages = {"Main"}) {
    // The map is made, saved and closed again, so it adds nothing to the document counts and a
    // later open of the path really reads the file.
    CPlexarDoc* map = NewMap();
    // A new map already has its first page, so that one is renamed and only the names from index 1
    // on add pages. The list must therefore hold at least one name.
    map->m_Drawing.GetPage(0)->SetName(pages[0]);
    for (size_t i = 1; i < pages.size(); ++i) AddPage(map->m_Drawing, pages[i]);
    const std::string path = File(name);
    EXPECT_TRUE(map->OnSaveDocument(path.c_str()));
    map->OnCloseDocument();
    return path;
  }
  // A null path asks the template for a new untitled document. The cast holds because the template
  // was built with CPlexarDoc's runtime class.
  CPlexarDoc* NewMap() { return static_cast<CPlexarDoc*>(m_maps->OpenDocumentFile(nullptr)); }
  std::vector<std::string> PageNames(CDocument* document) const {
    std::vector<std::string> names;
    CDrawing& drawing = static_cast<CPlexarDoc*>(document)->m_Drawing;
    for (int i = 0; i < drawing.GetPageCount(); ++i) names.push_back(drawing.GetPage(i)->GetName().Str());
    return names;
  }
  int DocumentCount() const { return m_app.GetOpenDocumentCount(); }
  // The next file dialog chooses names (quoted when several), or is
  // cancelled; visit, when given, is the folder it showed last.
  void ChooseFiles(const std::string& names, const std::string& visit = {}) { Answer(true, names, visit); }
  void CancelFileDialog(const std::string& visit = {}) { Answer(false, {}, visit); }
  // Queues one answer for one file dialog; calling it twice serves two dialogs in that order.
  void Answer(bool choose, std::string names, std::string visit) {
    // The strings are captured by value because the answer runs later, when the dialog opens and
    // the arguments are long gone. Capturing this lets the answer add to m_filters.
    m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [this, choose, names, visit](HWND dialog, const CString&) -> INT_PTR {
      // The dialog object is the child the host window holds its own
      // controls beside.
      auto* shown = dynamic_cast<CFileDialog*>(CWnd::FromHandle(::GetDlgItem(dialog, 0)));
      if (shown != nullptr) {
        // The list as the dialog holds it: pairs ended by '\0', then one more.
        std::string filter;
        // Each pass copies one string together with its terminator and moves past it; the empty
        // string at the end of the list stops the loop. For "Maps\0*.pxd\0\0" it makes two passes,
        // and the closing '\0' is added afterwards.
        for (const char* at = shown->m_ofn.lpstrFilter; at != nullptr && *at != '\0'; at += std::strlen(at) + 1)
          filter.append(at, std::strlen(at) + 1);
        m_filters.push_back(filter + '\0');
        // Writing the folder into the dialog object stands in for the user browsing there. It is
        // done before the cancel check below, so a cancelled dialog also reports the folder it
        // showed.
        if (!visit.empty()) {
          if (auto* open = dynamic_cast<COpenFileDialog*>(shown)) open->m_LastFolder = visit.c_str();
          if (auto* picture = dynamic_cast<CFileDialogWithPreview*>(shown)) picture->m_folder = visit.c_str();
        }
      }
      if (!choose) return IDCANCEL;
      ::SetDlgItemText(dialog, kFileDialogNameField, names.c_str());
      return IDOK;
    });
  }
  // Joins text and caption with " | ", so one comparison covers the number of prompts, their
  // order, wording and titles.
  std::vector<std::string> PromptTexts() const {
    std::vector<std::string> texts;
    for (const auto& shown : m_prompt.shown) texts.push_back(shown.text + " | " + shown.caption);
    return texts;
  }

  UiTestDriver m_driver;
  ScriptedPrompt m_prompt;
  TemporaryFolder m_folder;
  // Declared after the driver, the prompts and the folder, so it is built after them and destroyed
  // before them; the application never outlives what it relies on.
  OpenerApp m_app;
  CMultiDocTemplate* m_maps = nullptr;
  // The filter of each open dialog shown, '\0'-separated.
  std::vector<std::string> m_filters;
};

// ---- File Open ----

TEST_F(OpenFilesTest, FileOpenSendsEachChosenFileWhereItsExtensionSays) {
  // The capital extension shows that the choice by extension ignores case, as do Notes.TXT, b.JPG
  // and i.TIFF.
  const std::string plan = SaveMap("Plan.PXD");
  // A real map without an extension. Together with Junk, which has no extension either but holds
  // only filler, it shows that such a file is judged by its content.
  std::filesystem::copy_file(plan, File("Bare"));
  for (const char* name : {"Team.pxw", "Notes.TXT", "Slides.ppt", "Export.pxx", "Shapes.pxl", "Odd.xyz", "Junk",
                           "a.bmp", "b.JPG", "c.gif", "d.wmf", "e.emf", "f.pct", "g.png", "h.tif", "i.TIFF", "j.tga"})
    TemporaryFolder::Write(File(name), std::string(120, 'x'));
  ChooseFiles("\"Plan.PXD\" \"Team.pxw\" \"Notes.TXT\" \"Odd.xyz\" \"Slides.ppt\" \"Export.pxx\" \"Shapes.pxl\" \"Junk\" "
              "\"Bare\" \"a.bmp\" \"b.JPG\" \"c.gif\" \"d.wmf\" \"e.emf\" \"f.pct\" \"g.png\" \"h.tif\" \"i.TIFF\" \"j.tga\"");

  m_app.OnFileOpen();

  // The calls keep the order in which the files were chosen, not the order in which they were
  // written to disk. Only these four kinds go through the recorded operations; maps, pictures and
  // the library are checked separately below.
  EXPECT_EQ(m_app.calls, (std::vector<std::string>{"workspace Team.pxw", "outline 0 Notes.TXT",
                                                   "presentation Slides.ppt", "xml Export.pxx"}));
  EXPECT_EQ(m_app.bar.opened, std::vector<std::string>{File("Shapes.pxl")});
  // The unknown extension and the name that is no document are told
  // apart from the files around them, which still open.
  const std::string notOurs = "Tessivo cannot open the file because it's not a Plexar file. | Open";
  EXPECT_EQ(PromptTexts(), (std::vector<std::string>{notOurs, notOurs}));
  EXPECT_EQ(ViewCalls(), (std::vector<std::string>{"picture 1 a.bmp", "picture 4 b.JPG", "picture 4 c.gif",
                                                   "picture 2 d.wmf", "picture 3 e.emf", "picture 5 f.pct",
                                                   "picture 9 g.png", "picture 8 h.tif", "picture 8 i.TIFF",
                                                   "picture 10 j.tga"}));
  // Two maps read from files and one new document per picture.
  EXPECT_EQ(DocumentCount(), 12);
  ASSERT_NE(m_app.GetDocument(0), nullptr);
  // Documents are listed in the order they were opened, so the two maps come first, ahead of those
  // made for the pictures.
  EXPECT_EQ(m_app.GetDocument(0)->GetPathName().Str(), plan);
  EXPECT_EQ(m_app.GetDocument(1)->GetPathName().Str(), File("Bare"));
}

// The dialog is cancelled, since only the filter list it was given matters here; Answer saves that
// list before it returns.
TEST_F(OpenFilesTest, FileOpenOffersEveryKindInOneDialog) {
  CancelFileDialog();
  m_app.OnFileOpen();
  ASSERT_EQ(m_filters.size(), 1u);
  std::string expected =
      "All Plexar Files|*.pxd; *.pxt; *.pxw; *.pxl;*.pxx|Plexar Files (*.pxd)|*.pxd|Plexar Template Files (*.pxt)|*.pxt|"
      "Plexar Library Files (*.pxl)|*.pxl|Plexar Workspace Files (*.pxw)|*.pxw|XML for Plexar Files (*.pxx)|*.pxx|"
      "All supported formats|*.pxd; *.pxt; *.pxw; *.pxl;*.bmp;*.jpg;*.gif;*.wmf;*.emf;*.pct;*.png;*.pxx;"
      "*.tif;*.tiff;*.tga;*.ppt;*.txt|Windows Bitmap (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif|"
      "Windows Metafiles (*.wmf)|*.wmf|Enhanced Metafiles (*.emf)|*.emf|Macintosh PICT Files (*.pct)|*.pct|"
      "PNG Files (*.png)|*.png|TIFF Files (*.tif, *.tiff)|*.tif; *tiff|TARGA Files (*.tga)|*.tga|"
      "PowerPoint Files (*.ppt)|*.ppt|Text Outlines (*.txt)|*.txt|All Files (*.*)|*.*||";
  // The expected list is written with '|' to stay readable and then turned into the form the
  // dialog holds. The closing "||" becomes the two terminators that end the list.
  std::replace(expected.begin(), expected.end(), '|', '\0');
  EXPECT_EQ(m_filters[0], expected);
}

TEST_F(OpenFilesTest, ACancelledDialogKeepsTheFolderItLastShowed) {
  const std::string other = File("Elsewhere");
  std::filesystem::create_directory(other);
  // The current directory starts in the temporary folder so that the check below can show it is
  // still there, although the drawing folder has moved to the one the dialog showed.
  ASSERT_TRUE(SetCurrentDirectory(m_folder.path.c_str()));
  CancelFileDialog(other + "/");

  m_app.OnFileOpen();

  EXPECT_EQ(m_app.m_DrawingFolder.Str(), other + "/");
  char current[1024];
  ASSERT_GT(GetCurrentDirectory(sizeof current, current), 0u);
  EXPECT_EQ(std::string(current), m_folder.path);
  EXPECT_EQ(DocumentCount(), 0);
}

// ---- The document already open ----

TEST_F(OpenFilesTest, TheSamePathBringsTheOpenDocumentForwardOrReloadsItWhenAsked) {
  const std::string plan = SaveMap("Plan.pxd");
  struct Case {
    const char* name;
    BOOL modified;
    int answer;
    // True when the second open must give a different document from the first, false when it must
    // give the same one back.
    bool reloaded;
  };
  const Case cases[] = {
      {"untouched", FALSE, IDOK, false},
      {"modified, cancel", TRUE, IDCANCEL, false},
      {"modified, reload", TRUE, IDOK, true},
  };
  for (const Case& c : cases) {
    m_prompt.shown.clear();
    // The untouched case gets an answer too, but no prompt appears to use it; the check on the
    // number of prompts proves that.
    m_prompt.answers = {c.answer};
    CDocument* first = m_app.OpenFileByType(plan.c_str(), nullptr, TRUE);
    ASSERT_NE(first, nullptr) << c.name;
    first->SetModifiedFlag(c.modified);

    CDocument* again = m_app.OpenFileByType(plan.c_str(), nullptr, TRUE);

    ASSERT_NE(again, nullptr) << c.name;
    EXPECT_EQ(again == first, !c.reloaded) << c.name;
    // A document that is kept keeps its modified state, while a reloaded one starts out unmodified
    // because it has just been read from disk.
    EXPECT_EQ(again->IsModified(), c.modified && !c.reloaded) << c.name;
    EXPECT_EQ(DocumentCount(), 1) << c.name;
    EXPECT_EQ(m_prompt.shown.size(), c.modified ? 1u : 0u) << c.name;
    if (c.modified)
      EXPECT_EQ(m_prompt.shown[0].text, "File was modified. By reopening it you'll lose recent changes. ") << c.name;
    // A document brought forward has its frame maximized; this is checked only when the existing
    // document was kept.
    if (!c.reloaded) {
      POSITION position = again->GetFirstViewPosition();
      EXPECT_TRUE(again->GetNextView(position)->GetParentFrame()->IsZoomed()) << c.name;
    }
    // Each case must start with nothing open, or its first call would find the document of the
    // case before.
    m_app.CloseAllDocuments(FALSE);
  }
}

TEST_F(OpenFilesTest, AnOpenDocumentIsFoundUnderARelativePathAndThroughALink) {
  const std::string plan = SaveMap("Plan.pxd");
  // The link sits inside the folder it points to, so Link/Plan.pxd and Plan.pxd name the same file
  // by different text.
  std::filesystem::create_directory_symlink(m_folder.path, File("Link"));
  CDocument* open = m_app.OpenFileByType(plan.c_str(), nullptr, TRUE);
  ASSERT_NE(open, nullptr);
  // The two relative spellings resolve against the current directory, so it has to be the map's
  // folder before the loop.
  ASSERT_TRUE(SetCurrentDirectory(m_folder.path.c_str()));

  for (const std::string& path : {std::string("Plan.pxd"), std::string("./Plan.pxd"), File("Link/Plan.pxd")})
    EXPECT_EQ(m_app.OpenFileByType(path.c_str(), nullptr, TRUE), open) << path;
  EXPECT_EQ(DocumentCount(), 1);
}

TEST_F(OpenFilesTest, DuringAWorkspaceLoadTheOpenDocumentIsReturnedWhereItIs) {
  const std::string plan = SaveMap("Plan.pxd");
  CDocument* open = m_app.OpenFileByType(plan.c_str(), nullptr, TRUE);
  ASSERT_NE(open, nullptr);
  // Raised only after the first open, so just the second one runs as part of a workspace load. The
  // application belongs to this test alone, so the flag needs no reset.
  m_app.m_Flags.workspaceLoading = 1;
  EXPECT_EQ(m_app.OpenFileByType(plan.c_str(), nullptr, TRUE), open);
  POSITION position = open->GetFirstViewPosition();
  // Outside a workspace load the same call maximizes the frame; here the window must be left as it
  // was.
  EXPECT_FALSE(open->GetNextView(position)->GetParentFrame()->IsZoomed());
}

// ---- Files held by another and files that do not open ----

TEST_F(OpenFilesTest, AFileHeldByAnotherIsAskedAboutUntilCancelled) {
  const std::string plan = SaveMap("Plan.pxd");
  CFile holder;
  // Opening for exclusive use makes every other open of the file fail for as long as holder stays
  // open.
  ASSERT_TRUE(holder.Open(plan.c_str(), CFile::modeReadWrite | CFile::shareExclusive));
  // The file is still held when Retry is answered, so the same question comes a second time and
  // Cancel ends the loop: two answers, two prompts.
  m_prompt.answers = {IDRETRY, IDCANCEL};

  EXPECT_EQ(m_app.OpenFileByType(plan.c_str(), nullptr, TRUE), nullptr);

  ASSERT_EQ(m_prompt.shown.size(), 2u);
  for (const auto& shown : m_prompt.shown) {
    EXPECT_EQ(shown.text, "The file is in use by another process.");
    EXPECT_EQ(shown.caption, "Open");
  }
  EXPECT_EQ(DocumentCount(), 0);

  // Let go before the answer: Retry opens it.
  holder.Close();
  m_prompt.shown.clear();
  // With the holder closed, the next open succeeds at the first try, so no prompt appears and no
  // answer is used.
  EXPECT_NE(m_app.OpenFileByType(plan.c_str(), nullptr, TRUE), nullptr);
  EXPECT_TRUE(m_prompt.shown.empty());
}

TEST_F(OpenFilesTest, OnlyASuccessfulOpenReplacesTheBlankStartUpDocument) {
  const std::string plan = SaveMap("Plan.pxd");
  const std::string broken = File("Broken.pxd");
  TemporaryFolder::Write(broken, std::string(150, 'x'));
  // The broken file must leave the blank document in place; the good map must take its place. In
  // both cases exactly one document remains.
  for (const std::string& path : {broken, plan}) {
    m_app.CloseAllDocuments(FALSE);
    m_prompt.shown.clear();
    CDocument* blank = m_app.OpenFileByType(nullptr, nullptr, TRUE);
    ASSERT_NE(blank, nullptr);
    // Set by hand to mark the blank document as the one made at start-up, which is what allows a
    // later open to replace it.
    m_app.m_StartupDocumentMark = TRUE;

    CDocument* opened = m_app.OpenFileByType(path.c_str(), nullptr, TRUE);

    ASSERT_EQ(m_app.GetDocumentCount(), 1) << path;
    EXPECT_EQ(m_app.GetDocument(0), path == plan ? opened : blank) << path;
    EXPECT_EQ(opened != nullptr, path == plan) << path;
  }
}

TEST_F(OpenFilesTest, AMapThatCannotBeReadIsReportedWithTheReaderReason) {
  const std::string broken = File("Broken.pxd");
  TemporaryFolder::Write(broken, std::string(150, 'x'));
  EXPECT_EQ(m_app.OpenFileByType(broken.c_str(), nullptr, TRUE), nullptr);
  EXPECT_EQ(PromptTexts(), std::vector<std::string>{"Cannot open the file " + broken +
                                                    " This document cannot be opened because it is damaged or is not "
                                                    "a map document. | Open"});
  // The reason is cleared once it has been reported, so it cannot turn up in the message for a
  // later, unrelated failure.
  EXPECT_EQ(GetLoadFailureReason(), 0u);
  EXPECT_EQ(DocumentCount(), 0);
}

// All three calls return null without a prompt, for different reasons: a picture is not opened as
// a document on this path, the missing map has no file, and the library goes to the library bar,
// which yields no document.
TEST_F(OpenFilesTest, NamedFilesOfOtherKindsOpenNothing) {
  TemporaryFolder::Write(File("Shapes.pxl"), "library");
  TemporaryFolder::Write(File("Photo.bmp"), "picture");
  EXPECT_EQ(m_app.OpenFileByType(File("Photo.bmp").c_str(), nullptr, TRUE), nullptr);
  EXPECT_EQ(m_app.OpenFileByType(File("Missing.pxd").c_str(), nullptr, TRUE), nullptr);
  EXPECT_EQ(m_app.OpenFileByType(File("Shapes.pxl").c_str(), nullptr, TRUE), nullptr);
  EXPECT_EQ(m_app.bar.opened, std::vector<std::string>{File("Shapes.pxl")});
  EXPECT_TRUE(m_prompt.shown.empty());
  EXPECT_EQ(DocumentCount(), 0);
}

// ---- Templates ----

TEST_F(OpenFilesTest, ATemplateWrittenAndReadBackMakesAnUntitledCopyWithItsLibraries) {
  CPlexarDoc* map = NewMap();
  map->m_Drawing.GetPage(0)->SetName("Ideas");
  AddPage(map->m_Drawing, "Plan");
  // Two libraries are open, but the bar refuses to save index 1, so only Kept.pxl may end up in
  // the template.
  m_app.bar.libraries = {File("Kept.pxl"), File("Refused.pxl")};
  m_app.bar.refused = 1;
  std::filesystem::create_directory(File("Templates"));
  CString name = File("Templates/Team.pxt").c_str();

  ASSERT_TRUE(m_app.SaveTemplateFile(map, name, 0));
  // The list of names is filled for writing and must be empty again afterwards, or the next
  // template would carry these libraries as well.
  EXPECT_TRUE(m_app.m_TemplateInfo.libraries.IsEmpty());
  map->OnCloseDocument();
  // Emptied so that any library opened below can only have come from the template file.
  m_app.bar.libraries.clear();

  // Raised beforehand to show that OpenTemplateAsNew lowers it again; the check further down would
  // prove nothing if it had started at 0.
  m_app.m_Flags.templateOpening = 1;
  CDocument* made = m_app.OpenTemplateAsNew(name);

  ASSERT_NE(made, nullptr);
  EXPECT_EQ(PageNames(made), (std::vector<std::string>{"Ideas", "Plan"}));
  // The new map has no path and is not modified, so it is not tied to the template file and saving
  // it cannot write over the template.
  EXPECT_TRUE(made->GetPathName().IsEmpty());
  EXPECT_FALSE(made->IsModified());
  EXPECT_EQ(m_app.m_Flags.templateOpening, 0);
  // The block kept the folder it was written in and the one library the
  // bar let be recorded, looked for near the template.
  EXPECT_EQ(m_app.m_TemplateInfo.folder.Str(), File("Templates/"));
  EXPECT_EQ(m_app.calls, std::vector<std::string>{"resolve " + File("Kept.pxl") + " in " + File("Templates/")});
  EXPECT_EQ(m_app.bar.opened, std::vector<std::string>{File("Kept.pxl")});
  EXPECT_TRUE(m_app.m_TemplateInfo.libraries.IsEmpty());
  EXPECT_EQ(m_app.m_TemplateFolder.Str(), File("Templates/"));
}

// An untitled map's Title property is its "UntitledN" stand-in until the
// first save; a template written from it must not hand that name to every
// map made from it, while a title its author gave stays.
TEST_F(OpenFilesTest, AMapFromATemplateIsTitledAsANewMapUnlessTheTemplateHasATitle) {
  std::filesystem::create_directory(File("Templates"));
  struct Case {
    const char* name;
    const char* givenTitle;  // null: the untitled map's own stand-in
    const char* savedAs;
    const char* titleAfterSave;
  } cases[] = {
      {"untitled", nullptr, "Trip.pxd", "Trip"},
      {"titled", "Team plan", "Plan.pxd", "Team plan"},
  };
  for (const Case& c : cases) {
    CPlexarDoc* map = NewMap();
    // Makes sure of the starting point: an untitled map's Title really equals its document title,
    // otherwise the first case would test nothing.
    ASSERT_STREQ(map->m_Drawing.Title, map->GetTitle()) << c.name;
    if (c.givenTitle != nullptr) map->m_Drawing.Title = c.givenTitle;
    const CString before = map->m_Drawing.Title;
    CString name = File((std::string("Templates/") + c.name + ".pxt").c_str()).c_str();
    ASSERT_TRUE(m_app.SaveTemplateFile(map, name, 0)) << c.name;
    // Whatever the template receives as its title, the map being saved must keep the one it had.
    EXPECT_STREQ(map->m_Drawing.Title, before) << c.name;
    map->OnCloseDocument();

    auto* made = static_cast<CPlexarDoc*>(m_app.OpenTemplateAsNew(name));
    ASSERT_NE(made, nullptr) << c.name;
    EXPECT_STREQ(made->m_Drawing.Title, c.givenTitle != nullptr ? c.givenTitle : made->GetTitle().Str().c_str())
        << c.name;
    ASSERT_TRUE(made->OnSaveDocument(File(c.savedAs).c_str())) << c.name;
    EXPECT_STREQ(made->m_Drawing.Title, c.titleAfterSave) << c.name;
    made->OnCloseDocument();
  }
}

TEST_F(OpenFilesTest, DamagedTemplatesAreRefusedAndLeaveNoDocument) {
  CPlexarDoc* map = NewMap();
  m_app.bar.libraries = {File("One.pxl")};
  // The template records the folder it is saved in, so a distinctive folder name serves as a
  // landmark for finding the block in the file's bytes.
  const std::string folderMark = File("Marked-Folder/");
  std::filesystem::create_directory(folderMark);
  CString name = (folderMark + "Good.pxt").c_str();
  ASSERT_TRUE(m_app.SaveTemplateFile(map, name, 0));
  map->OnCloseDocument();
  const std::string good = TemporaryFolder::Read(name.Str());
  // The block: int32 0, the option byte, the folder as length and bytes,
  // the library count and names.
  // The folder is stored in its Windows form.
  const std::string storedMark = PathToStored(folderMark.c_str()).Str();
  const size_t folderAt = good.find(storedMark);
  ASSERT_NE(folderAt, std::string::npos);
  // Four bytes of int32, one option byte and four bytes of length come before the folder text,
  // nine in all. If the text starts at offset 1000, the block starts at 991 and the length at 996.
  const size_t blockAt = folderAt - 9;
  // The library count follows straight after the folder text, with no terminator between them.
  const size_t countAt = folderAt + storedMark.size();
  // Returns a copy of the good file with four bytes replaced, lowest byte first: 0x7FFFFFF0 is
  // written as F0 FF FF 7F. The original stays intact, so each case has exactly one kind of
  // damage.
  auto withInt = [&good](size_t at, unsigned value) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The damage moves through the file: no content, no map, a whole map without its block, a block
  // that stops three bytes into the folder, then lengths and counts far beyond the data.
  // 0xFFFFFFFF reads as -1 in a signed count.
  const Case cases[] = {
      {"empty", ""},
      {"not a map", std::string(300, 'x')},
      {"body without its block", good.substr(0, blockAt)},
      {"block cut inside the folder", good.substr(0, folderAt + 3)},
      {"oversized folder", withInt(folderAt - 4, 0x7FFFFFF0)},
      {"huge library count", withInt(countAt, 0x7FFFFFFF)},
      {"negative library count", withInt(countAt, 0xFFFFFFFF)},
  };
  for (const Case& c : cases) {
    m_prompt.shown.clear();
    m_app.calls.clear();
    const std::string path = File("Damaged.pxt");
    TemporaryFolder::Write(path, c.bytes);

    EXPECT_EQ(m_app.OpenTemplateAsNew(path.c_str()), nullptr) << c.name;

    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"Cannot open the file " + path + ". | Open Template"}) << c.name;
    EXPECT_EQ(DocumentCount(), 0) << c.name;
    EXPECT_EQ(m_app.GetDocumentCount(), 0) << c.name;
    EXPECT_TRUE(m_app.m_TemplateInfo.libraries.IsEmpty()) << c.name;
    // No library was looked up, so a damaged block is refused as a whole before any name from it
    // is used.
    EXPECT_TRUE(m_app.calls.empty()) << c.name;
  }
}

TEST_F(OpenFilesTest, SavingAsTemplateAsksAgainForAReadOnlyFileAndAddsTheExtension) {
  CPlexarDoc* map = NewMap();
  TemporaryFolder::Write(File("Locked.pxt"), "old");
  std::filesystem::permissions(File("Locked.pxt"), std::filesystem::perms::owner_read);
  m_app.m_TemplateFolder = m_folder.path.c_str();
  // Two dialogs are expected: the read-only choice leads to a message and the dialog comes back,
  // where the second answer gives a file that can be written.
  ChooseFiles(File("Locked.pxt"));
  ChooseFiles(File("Team.tmpl"));
  CString name = "Team";

  // The last argument of 1 makes the call ask for a file name; the other tests pass 0 and have the
  // template written straight to the name they give.
  ASSERT_TRUE(m_app.SaveTemplateFile(map, name, 1));

  // The chosen path comes back through name. An extension other than .pxt is kept and .pxt is
  // added behind it, so "Team.tmpl" becomes "Team.tmpl.pxt".
  EXPECT_EQ(name.Str(), File("Team.tmpl.pxt"));
  EXPECT_EQ(PromptTexts(), std::vector<std::string>{"The File " + File("Locked.pxt") + " is read only. | Save As Template"});
  EXPECT_EQ(TemporaryFolder::Read(File("Locked.pxt")), "old");
  EXPECT_GT(TemporaryFolder::Read(File("Team.tmpl.pxt")).size(), 100u);
}

TEST_F(OpenFilesTest, BrowseTemplatesRefusesAFileThatIsNoTemplate) {
  const std::string plan = SaveMap("Plan.pxd");
  m_app.m_TemplateFolder = m_folder.path.c_str();
  // The chosen file is a valid map, so only its not being a template can cause the refusal.
  ChooseFiles("Plan.pxd", File("Elsewhere/"));

  EXPECT_EQ(m_app.OnBrowseTemplates(), nullptr);

  EXPECT_EQ(PromptTexts(), std::vector<std::string>{"This isn't a Plexar template file. | Open Template"});
  EXPECT_EQ(DocumentCount(), 0);
  // A refused choice leaves the template folder where it was, apart from the trailing separator,
  // and does not move it to Elsewhere.
  EXPECT_EQ(m_app.m_TemplateFolder.Str(), m_folder.path + "/");
}

// ---- The start template ----

TEST_F(OpenFilesTest, AMissingStartTemplateIsReportedOncePreferencesRunOnceThenABlankOrTheNewTemplate) {
  CPlexarDoc* map = NewMap();
  // The page name works as a marker: a document whose first page is called "From template" came
  // from Start.pxt, and one with an empty name is a blank.
  map->m_Drawing.GetPage(0)->SetName("From template");
  CString name = File("Start.pxt").c_str();
  ASSERT_TRUE(m_app.SaveTemplateFile(map, name, 0));
  map->OnCloseDocument();

  for (const bool fixedInPreferences : {false, true}) {
    m_app.CloseAllDocuments(FALSE);
    m_prompt.shown.clear();
    m_app.calls.clear();
    CAppOptions& options = AfxGetAppOptions();
    options.m_StartUsingTemplate = 1;
    options.m_TemplateFolder = m_folder.path.c_str();
    options.m_StartTemplateFile = "Missing.pxt";
    // Stands in for the user correcting the file name in Preferences. The options are held by
    // reference, so the change reaches the global object that the application reads when the call
    // returns.
    m_app.onPreferences = [&options, fixedInPreferences] {
      if (fixedInPreferences) options.m_StartTemplateFile = "Start.pxt";
    };

    CDocument* made = m_app.NewFromStartTemplate();

    ASSERT_NE(made, nullptr) << fixedInPreferences;
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"To set the right path, choose Preferences from the Edit menu and "
                                                      "specify the path in the Template File area. | Open Template"});
    // Exactly one entry: when the template is still missing after Preferences, the dialog is not
    // shown a second time and a blank document is made instead.
    EXPECT_EQ(m_app.calls, std::vector<std::string>{"preferences 0"});
    EXPECT_EQ(PageNames(made)[0], fixedInPreferences ? "From template" : "");
    if (fixedInPreferences) EXPECT_EQ(m_app.m_Flags.templateOpening, 0);
  }
}

// ---- New documents ----

TEST_F(OpenFilesTest, FileNewStartsBrainstormingOnTheCentralThemeOrDropsTheDocumentOfACancelledAssistant) {
  m_app.m_BrainstormOnNew = 1;
  EXPECT_NE(m_app.OnFileNew(), nullptr);
  // The theme is created first and then handed to the outline; "outline of theme" proves that it
  // is the same object.
  EXPECT_EQ(ViewCalls(), (std::vector<std::string>{"theme created", "outline of theme"}));
  EXPECT_EQ(m_app.m_BrainstormingRunning, 0);
  m_app.m_BrainstormOnNew = 0;

  m_app.m_AssistantOnNew = 1;
  EXPECT_EQ(m_app.OnFileNew(), nullptr);
  // The one document left is the brainstorming map from the first call; the one made for the
  // assistant is gone again.
  EXPECT_EQ(DocumentCount(), 1);
}

TEST_F(OpenFilesTest, FileNewWithTheAssistantGeneratesTheMapFromItsAnswersOnAClearedPage) {
  branch_masters::BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  // The assistant's pages are built from resources, so the tables must be in place before the
  // command runs; they are taken away again once it has returned.
  AfxSetResourceTables(&TessivoResourceTables());
  // Asks the sheet for its current page each time, because moving on with Next changes the page
  // and an earlier handle would point at the wrong one.
  auto page = [](HWND sheet) { return reinterpret_cast<HWND>(::SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); };
  // The four answers are used in order, one for each turn of the wizard, and each returns the
  // command to carry out next. The first two capture page by reference, so they must run before
  // this test body ends.
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND sheet, const CString&) -> INT_PTR {
    ::SetWindowText(::GetDlgItem(page(sheet), IDC_ASSIST_THEME_TEXT), "Holiday");
    return ID_WIZNEXT;
  });
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND sheet, const CString&) -> INT_PTR {
    // Each topic is typed into the same field and added with a click before the next one
    // overwrites it, which also fixes the order of the branches.
    for (const char* topic : {"Travel", "Budget", "Packing"}) {
      ::SetWindowText(::GetDlgItem(page(sheet), IDC_ASSIST_TOPIC_EDIT), topic);
      ::SendMessage(::GetDlgItem(page(sheet), IDC_ASSIST_ADD_TOPIC), BM_CLICK, 0, 0);
    }
    return ID_WIZNEXT;
  });
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return 0; });
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return ID_WIZFINISH; });
  m_app.m_AssistantOnNew = 1;
  EXPECT_NE(m_app.OnFileNew(), nullptr);
  AfxSetResourceTables(nullptr);
  // The page must be cleared before the map is generated; in the other order the new map would be
  // wiped out.
  EXPECT_EQ(ViewCalls(), (std::vector<std::string>{"clear page", "generate map Holiday: Travel Budget Packing"}));
  EXPECT_EQ(DocumentCount(), 1);
  // The global pointer to the assistant's document must not stay set once the assistant is done,
  // since that document can be closed at any time afterwards.
  EXPECT_EQ(g_pAssistantDoc, nullptr);
}

TEST_F(OpenFilesTest, ImportGraphicFilePlacesEachKnownPictureAndRemembersTheFolder) {
  for (const char* name : {"scan.tiff", "photo.jpeg", "drawing.VSD", "logo.png"})
    TemporaryFolder::Write(File(name), "picture");
  m_app.m_ImagesFolder = m_folder.path.c_str();
  // The dialog reports the folder it shows as the user moves through it.
  ChooseFiles("\"scan.tiff\" \"photo.jpeg\" \"drawing.VSD\" \"logo.png\"", m_folder.path + "/");

  m_app.OnImportGraphicFile();

  // Three of the four files are placed. photo.jpeg is passed over without a prompt or a document,
  // and the files after it are still handled; the capital extension of drawing.VSD makes no
  // difference.
  EXPECT_EQ(ViewCalls(), (std::vector<std::string>{"picture 8 scan.tiff", "picture 6 drawing.VSD", "picture 9 logo.png"}));
  EXPECT_EQ(DocumentCount(), 3);
  EXPECT_TRUE(m_prompt.shown.empty());
  EXPECT_EQ(m_app.m_ImagesFolder.Str(), m_folder.path + "/");
}

TEST_F(OpenFilesTest, TheFileCommandsReachTheirHandlers) {
  // The casts give the list a single element type, which the braced loop needs in order to
  // compile.
  for (const UINT command : {ID_FILE_OPEN, static_cast<UINT>(ID_BROWSE_TEMPLATES), static_cast<UINT>(ID_IMPORT_GRAPHIC_FILE)}) {
    // Answer adds one filter for each file dialog shown, so starting from an empty list, a size of
    // 1 proves that the command opened exactly one dialog.
    m_filters.clear();
    CancelFileDialog();
    EXPECT_TRUE(m_app.OnCmdMsg(command, CN_COMMAND, nullptr, nullptr)) << command;
    EXPECT_EQ(m_filters.size(), 1u) << command;
  }
  // File New shows no file dialog here, so its handler is recognized by the document it leaves
  // behind.
  EXPECT_TRUE(m_app.OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(DocumentCount(), 1);
}

}  // namespace
