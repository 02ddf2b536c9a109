// Workspaces: what a save writes and leaves out, how a reopening finds the
// documents and libraries again and restores windows and the library bar,
// what it asks before opening files from elsewhere, and the file-name list
// of compound documents.
#include <gtest/gtest.h>

#include "libraries/CShapeLibrary.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "core/CArchiveStream.h"
#include "librarybar/CLibraryBar.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Paths.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/CDockBar.h"
#include "platform/ui/bars/FrameDocking.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/platform/shell/ScopedRegistryStore.h"

namespace {

using namespace docfakes;
namespace fs = std::filesystem;

constexpr UINT kMapType = 9201;

// A map whose file is a block of bytes in place of the native body, with
// one page whatever it reads.
class WorkspaceMap : public CPlexarDoc {
  DECLARE_DYNCREATE(WorkspaceMap)

 public:
  // Writes and reads the same 300 bytes, so the archive stands at the same place after loading as
  // after storing. The bytes read are thrown away.
  BOOL SerializeNativeFile(CArchiveStream& ar) override {
    std::string bytes(300, 'M');
    if (ar.IsStoring()) {
      ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
      return TRUE;
    }
    ar.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    // Adds a page only when there is none, so that a document which already has one does not gain
    // a second by loading.
    if (m_Drawing.GetPageCount() == 0) AddPage(m_Drawing, "");
    return TRUE;
  }
};
IMPLEMENT_DYNCREATE(WorkspaceMap, CPlexarDoc)

// A map view showing its document's first page, as a new frame's view does.
class WorkspaceMapView : public RecordingMapView {
  DECLARE_DYNCREATE(WorkspaceMapView)

 public:
  // The context is a member of the view itself, so the pointer stays good for as long as the view
  // does.
  WorkspaceMapView() { context = &ownContext; }
  // The template creates the view on the heap through its runtime class, and nothing here deletes
  // it, so it goes with its window. A view of this class must therefore not be put on the stack.
  void PostNcDestroy() override { delete this; }
  // Asks the document anew at each call instead of keeping the page, and gives null while there is
  // no document or no page yet.
  CMapObject* GetShownObject() override {
    auto* document = dynamic_cast<CPlexarDoc*>(GetDocument());
    CMapPage* page = document != nullptr ? document->m_Drawing.GetPage(0) : nullptr;
    return page != nullptr ? page->GetRootGroup() : nullptr;
  }
  CPageContext ownContext;
};
IMPLEMENT_DYNCREATE(WorkspaceMapView, CView)

// The application with its library bar, noting each document it is asked
// to open and whether a workspace was loading then.
class WorkspaceApp : public CPlexarApp {
 public:
  CDocument* OpenDocumentFile(LPCTSTR path) override {
    // Noted before the base class runs, so a file that then fails to open is listed too, and the
    // flag is the one in force at the moment of the request. The two vectors grow together, entry
    // for entry.
    opened.emplace_back(path);
    loadingWhileOpening.push_back(m_Flags.workspaceLoading);
    return CPlexarApp::OpenDocumentFile(path);
  }
  CLibraryBar* GetLibraryBar() override { return bar; }

  std::vector<std::string> opened;
  std::vector<int> loadingWhileOpening;
  CLibraryBar* bar = nullptr;
};

// A bar whose sizes cannot be had, which fails a workspace's writing half
// way.
class FailingLibraryBar : public CLibraryBar {
 public:
  // The exception comes from inside the save, when the bar's sizes are asked for, and it is of the
  // kind a full disk would raise.
  SIZE GetBarSize(int) override { AfxThrowFileException(CFileException::diskFull); }
};

// A workspace file as the reader takes it: documents with one map view
// each, on page 0 with its stacking number and frame rectangle.
struct WorkspaceEntry {
  std::string path;
  // The frame with the smallest number ends up on top.
  int zOrder = 0;
  RECT normal{40, 40, 440, 340};
  // Tests may give a page the map does not have, to make the restoring of its window fail.
  int page = 0;
};

// Writes the values one by one in the order the reader takes them. The type of each value counts
// as much as its order: an int takes four bytes and a BYTE one, so a dropped cast would shift
// everything after it. A failed ASSERT leaves only this function, and the calling test goes on.
void WriteWorkspaceFile(const std::string& file, const std::string& folder, const std::vector<WorkspaceEntry>& entries,
                        const std::vector<std::string>& libraries = {}) {
  CFile out;
  ASSERT_TRUE(out.Open(file.c_str(), CFile::modeCreate | CFile::modeWrite));
  CArchiveStream ar(&out, CArchiveStream::store);
  ar << 1 << static_cast<BYTE>(0) << CString(folder.c_str()) << static_cast<int>(entries.size());
  for (const WorkspaceEntry& entry : entries) {
    ar << CString(entry.path.c_str()) << 1;
    ar << 1 << entry.page << 0 << 0 << static_cast<BYTE>(1);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(WINDOWPLACEMENT);
    placement.showCmd = SW_SHOWNORMAL;
    placement.ptMinPosition = placement.ptMaxPosition = POINT{-1, -1};
    placement.rcNormalPosition = entry.normal;
    SerializeWindowPlacement(ar, placement);
    ar << entry.zOrder;
  }
  ar << static_cast<int>(libraries.size());
  for (const std::string& library : libraries) ar << CString(library.c_str());
  if (!libraries.empty()) ar << static_cast<BYTE>(0);
  // Moves what the archive still buffers into the file before both go out of scope.
  ar.Flush();
}

// What a workspace file holds, read as the open command reads it.
void ReadWorkspaceFile(const std::string& file, CWorkspaceState& state) {
  // A minimal application for the reading code. It hands out the caller's state and a printer of
  // its own, and answers the other calls with nothing or zero, so no real document or window is
  // involved.
  struct Reader : IDocumentApplication {
    explicit Reader(CWorkspaceState& into) : state(into) {}
    int GetOpeningState() override { return 0; }
    void RegisterOpenDocument(CPlexarDoc*) override {}
    void UnregisterDocument(CPlexarDoc*) override {}
    int GetDocumentCount() override { return 0; }
    CDocument* GetDocument(int) override { return nullptr; }
    IFontNameBox* GetFontNameCombo() override { return nullptr; }
    const CPrinterMetrics& GetPrinterMetrics() override { return printer; }
    void SerializeFileList(CArchive&) override {}
    CWorkspaceState* GetWorkspaceState() override { return &state; }
    CPrinterMetrics printer;
    // A reference to the caller's object, which must outlive the reader; it does, as the reader
    // lives only within this function.
    CWorkspaceState& state;
  } reader(state);
  CFile in;
  ASSERT_TRUE(in.Open(file.c_str(), CFile::modeRead));
  CArchiveStream ar(&in, CArchiveStream::load);
  SerializeWorkspace(reader, ar);
}

class Workspace : public ::testing::Test {
 protected:
  Workspace() {
    // The options are global to the process. They are reset here and again in the destructor, so
    // that a setting such as the library folder does not reach another test.
    AfxGetAppOptions() = CAppOptions();
    m_maps = new CMultiDocTemplate(kMapType, RUNTIME_CLASS(WorkspaceMap), RUNTIME_CLASS(CFrameWnd),
                                   RUNTIME_CLASS(WorkspaceMapView));
    m_app.AddDocTemplate(m_maps);
    m_app.bar = &m_bar;
  }
  // Documents are closed while the main frame still exists, and the frame goes after them. A test
  // that destroys the frame itself must set m_frame to null, because the frame deletes itself with
  // its window and the check here would then read freed memory.
  ~Workspace() override {
    m_app.m_pMainWnd = nullptr;
    m_app.CloseAllDocuments(FALSE);
    if (m_frame != nullptr && ::IsWindow(m_frame->GetSafeHwnd())) m_frame->DestroyWindow();
    AfxGetAppOptions() = CAppOptions();
  }

  // Creates missing parents as well: "library/sub/deep" makes three levels in one call. A folder
  // that is already there is left as it is.
  std::string Folder(const char* name) {
    const std::string folder = m_folder.File(name);
    fs::create_directories(folder);
    return folder;
  }
  // The content is plain text, enough for tests that look at names and at whether a file exists.
  // It is no readable library; TouchLibrary makes one.
  static void Touch(const std::string& file) { TemporaryFolder::Write(file, "file"); }
  // An empty library file at path.
  static void TouchLibrary(const std::string& file) {
    CShapeLibrary library;
    ASSERT_EQ(library.SaveToFile(file.c_str()), 1);
  }
  // A map saved at path, open in its frame.
  CPlexarDoc* SavedMap(const std::string& path) {
    // The map stays open after saving. A test that wants the workspace to load it from disk has to
    // close the documents first, and from then on the returned pointer is dead.
    CPlexarDoc* map = NewMap();
    EXPECT_TRUE(map->DoSave(path.c_str()));
    return map;
  }
  // Goes to the template directly and not through the application, so these maps do not appear in
  // the application's list of opened paths. Without a path the template makes a new, untitled
  // document. The cast holds because the template was set up with WorkspaceMap.
  CPlexarDoc* NewMap() { return static_cast<CPlexarDoc*>(m_maps->OpenDocumentFile(nullptr)); }
  // In the order in which the application holds the documents; an untitled one gives an empty
  // string.
  std::vector<std::string> OpenPaths() {
    std::vector<std::string> paths;
    for (CPlexarDoc* document : m_app.GetOpenDocuments()) paths.emplace_back(document->GetPathName());
    return paths;
  }
  // The frame around the document's first view, or null when the document has no view.
  static CFrameWnd* FrameOf(CDocument* document) {
    POSITION position = document->GetFirstViewPosition();
    return position != nullptr ? document->GetNextView(position)->GetParentFrame() : nullptr;
  }
  // A frame that docks the library bar on its left.
  void DockLibraryBar(CLibraryBar& bar) {
    // On the heap, because the frame deletes itself with its window. The frame must exist and
    // accept docking before the bar can be created in it and docked, and the layout is worked out
    // last. The bar passed in has to outlive the frame.
    m_frame = new CFrameWnd;
    ASSERT_TRUE(m_frame->CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, 50, 50, 800, 600, nullptr, nullptr));
    m_frame->ShowWindow(SW_SHOW);
    AfxEnableDocking(m_frame, CBRS_ALIGN_ANY);
    ASSERT_TRUE(bar.Create("Libraries", m_frame, 182, WS_CHILD | WS_VISIBLE | CBRS_LEFT));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    m_frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    m_frame->RecalcLayout();
  }
  std::vector<std::string> PromptTexts() const {
    std::vector<std::string> texts;
    for (const ScriptedPrompt::Shown& shown : m_prompt.shown) texts.push_back(shown.text);
    return texts;
  }

  // Members are destroyed in reverse order, so the application goes before the bar it points to,
  // and the folder, the prompts, the registry store and the driver are still there while it shuts
  // down.
  UiTestDriver m_driver;
  ScopedRegistryStore m_registry;
  ScriptedPrompt m_prompt;
  TemporaryFolder m_folder;
  CLibraryBar m_bar;
  WorkspaceApp m_app;
  CMultiDocTemplate* m_maps = nullptr;
  CFrameWnd* m_frame = nullptr;  // deletes itself with its window
};

// ---- Saving ----

TEST_F(Workspace, AnUntitledDocumentLeftUnsavedWritesNothingAndStaysOpen) {
  NewMap();
  const std::string file = m_folder.File("work.pxw");
  // No leaves the map out of the workspace. It was the only document, so nothing remains to be
  // written, and the save fails without making a file.
  m_prompt.answers = {IDNO};

  EXPECT_FALSE(m_app.SaveWorkspace(file.c_str()));

  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_EQ(m_prompt.shown[0].text.rfind("Save changes to ", 0), 0u) << m_prompt.shown[0].text;
  EXPECT_EQ(m_prompt.shown[0].caption, "Save As Workspace");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(m_app.GetDocumentCount(), 1);
}

TEST_F(Workspace, OnlyTheSavedDocumentIsWrittenAndBothStayOpen) {
  const std::string saved = m_folder.File("Saved.pxd");
  SavedMap(saved);
  CPlexarDoc* untitled = NewMap();
  const std::string file = m_folder.File("work.pxw");
  // One answer is enough, since the saved map raises no question; the No is for the untitled one.
  m_prompt.answers = {IDNO};

  ASSERT_TRUE(m_app.SaveWorkspace(file.c_str()));

  CWorkspaceState written;
  ReadWorkspaceFile(file, written);
  ASSERT_EQ(written.documents.size(), 1u);
  EXPECT_STREQ(written.documents[0].path, saved.c_str());
  ASSERT_EQ(written.documents[0].views.size(), 1u);
  EXPECT_EQ(written.documents[0].views[0].kind, 1);
  EXPECT_STREQ(written.folder, m_folder.path.c_str());
  // The document left out of the file is still open, with its empty path in second place.
  EXPECT_EQ(OpenPaths(), (std::vector<std::string>{saved, ""}));
  EXPECT_EQ(m_app.GetDocument(1), untitled);
  // The workspace is named after its file, without folder and extension.
  EXPECT_STREQ(m_app.m_WorkspaceName, "work");
}

// Yes saves the document, asking for its name; while it stays unsaved the
// question comes again, and Cancel ends the save with nothing written.
TEST_F(Workspace, AnUntitledDocumentSavedOnYesIsWrittenAndCancelStops) {
  NewMap();
  const std::string named = m_folder.File("Named.pxd");
  const std::string file = m_folder.File("work.pxw");
  // Yes brings up the file dialog, which is cancelled here. The map is then still unsaved, so the
  // question comes a second time and gets Cancel. That makes the two prompts counted below.
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [](HWND, const CString&) -> INT_PTR { return IDCANCEL; });
  m_prompt.answers = {IDYES, IDCANCEL};

  EXPECT_FALSE(m_app.SaveWorkspace(file.c_str()));
  EXPECT_EQ(m_prompt.shown.size(), 2u);
  EXPECT_FALSE(fs::exists(file));

  // The list of prompts only grows, so it is emptied to count the second save by itself.
  m_prompt.shown.clear();
  // This time the dialog gives a name, the map is saved, and the single Yes is enough.
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND dialog, const CString&) -> INT_PTR {
    SetDlgItemText(dialog, kFileDialogNameField, named.c_str());
    return IDOK;
  });
  m_prompt.answers = {IDYES};

  ASSERT_TRUE(m_app.SaveWorkspace(file.c_str()));
  EXPECT_EQ(m_prompt.shown.size(), 1u);
  CWorkspaceState written;
  ReadWorkspaceFile(file, written);
  ASSERT_EQ(written.documents.size(), 1u);
  EXPECT_STREQ(written.documents[0].path, named.c_str());
}

// The dialog's name gains ".pxw" unless it already ends in it, in any case.
TEST_F(Workspace, TheChosenNameEndsInPxwInAnyLetterCase) {
  SavedMap(m_folder.File("Plan.pxd"));
  struct Case {
    const char* typed;
    const char* written;
  };
  // "first" gains the extension, while "Second.PXW" and "third.pXw" already have it and keep their
  // own letter case.
  for (const Case& c : {Case{"first", "first.pxw"}, Case{"Second.PXW", "Second.PXW"}, Case{"third.pXw", "third.pXw"}}) {
    SCOPED_TRACE(c.typed);
    const std::string typed = m_folder.File(c.typed);
    m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND dialog, const CString&) -> INT_PTR {
      SetDlgItemText(dialog, kFileDialogNameField, typed.c_str());
      return IDOK;
    });
    // Without a path the save asks for one through the file dialog.
    ASSERT_TRUE(m_app.SaveWorkspace(nullptr));
    EXPECT_TRUE(fs::exists(m_folder.File(c.written)));
    // Catches an extension added twice, such as "Second.PXW.pxw".
    EXPECT_FALSE(fs::exists(m_folder.File(c.written) + ".pxw"));
    EXPECT_STREQ(m_app.m_WorkspaceName, fs::path(c.written).stem().c_str());
  }
}

// Save Workspace asks for the file; a read-only one is refused and the
// dialog comes again.
TEST_F(Workspace, TheCommandAsksForTheFileAndAgainForAReadOnlyOne) {
  SavedMap(m_folder.File("Plan.pxd"));
  const std::string locked = m_folder.File("locked.pxw");
  TemporaryFolder::Write(locked, "kept");
  // Leaves the owner the right to read and nothing else, so the file can still be compared
  // afterwards.
  fs::permissions(locked, fs::perms::owner_read);
  const std::string other = m_folder.File("other.pxw");
  std::vector<std::string> titles;
  // Queues two dialog answers in this order: the read-only file, then the other one. Each lambda
  // copies the pointer, not the text, which is fine as both strings live until the end of the
  // test.
  for (const std::string* chosen : {&locked, &other})
    m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog,
                        [&titles, chosen](HWND dialog, const CString& title) -> INT_PTR {
                          titles.emplace_back(title);
                          SetDlgItemText(dialog, kFileDialogNameField, chosen->c_str());
                          return IDOK;
                        });

  EXPECT_TRUE(m_app.OnCmdMsg(ID_FILE_SAVE_WORKSPACE, CN_COMMAND, nullptr, nullptr));

  // Two titles mean the dialog came twice, so both answers were used.
  EXPECT_EQ(titles, (std::vector<std::string>{"Save As", "Save As"}));
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_EQ(m_prompt.shown[0].text, "The File " + locked + " is read only.");
  EXPECT_EQ(m_prompt.shown[0].caption, "Save As Workspace");
  // The refusal came before anything was written to the locked file.
  EXPECT_EQ(TemporaryFolder::Read(locked), "kept");
  EXPECT_TRUE(fs::exists(other));
  EXPECT_STREQ(m_app.m_WorkspaceName, "other");
}

TEST_F(Workspace, AFailedWriteKeepsTheOldFileAndSaysSo) {
  FailingLibraryBar bar;
  DockLibraryBar(bar);
  m_app.bar = &bar;
  TouchLibrary(m_folder.File("Shapes.pxl"));
  // With a library open in the bar, the save has to ask for the bar's sizes, and there this bar
  // throws.
  bar.OpenLibrary(m_folder.File("Shapes.pxl").c_str());
  SavedMap(m_folder.File("Plan.pxd"));
  const std::string file = m_folder.File("work.pxw");
  TemporaryFolder::Write(file, "the old workspace");

  EXPECT_FALSE(m_app.SaveWorkspace(file.c_str()));

  EXPECT_EQ(TemporaryFolder::Read(file), "the old workspace");
  EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Failed to save document."}));
  int files = 0;
  // Each comparison adds 0 or 1, so this counts the workspace files in the folder. One is the old
  // file; a second would be a leftover of the failed write.
  for (const auto& entry : fs::directory_iterator(m_folder.path)) files += entry.path().extension() == ".pxw";
  EXPECT_EQ(files, 1) << "no half-written file is left beside it";
  EXPECT_EQ(m_app.GetDocumentCount(), 1);
  // The library paths collected for the save are dropped on failure too, so they can't slip into a
  // later one.
  EXPECT_TRUE(m_app.m_WorkspaceState.libraryPaths.IsEmpty());
  // The bar is local to this test and goes before the fixture does, so its frame has to go now.
  // Setting m_frame to null keeps the fixture's destructor away from the deleted frame.
  m_frame->DestroyWindow();
  m_frame = nullptr;
}

// ---- Reopening documents ----

TEST_F(Workspace, AWorkspaceMovedWithItsDocumentsReopensThemFromItsNewFolder) {
  const std::string before = Folder("before");
  SavedMap(before + "/A.pxd");
  SavedMap(before + "/B.pxd");
  ASSERT_TRUE(m_app.SaveWorkspace((before + "/work.pxw").c_str()));
  // Closed before the folder is renamed, so that the two documents found later were really read
  // from the new place.
  m_app.CloseAllDocuments(FALSE);
  const std::string after = m_folder.File("after");
  // The paths stored in the workspace now lead nowhere, as "before" no longer exists. The
  // documents can be found only by their place relative to the workspace file.
  fs::rename(before, after);

  m_app.OpenWorkspace((after + "/work.pxw").c_str());

  ASSERT_EQ(m_app.GetDocumentCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const fs::path opened = PathToNative(m_app.GetDocument(i)->GetPathName().Str());
    EXPECT_EQ(opened, fs::path(after) / (i == 0 ? "A.pxd" : "B.pxd"));
  }
  // Documents in the workspace's own folder open without a question.
  EXPECT_TRUE(m_prompt.shown.empty());
  EXPECT_EQ(m_app.m_Flags.workspaceLoading, 0);
  EXPECT_STREQ(m_app.m_WorkspaceName, "work");
}

TEST_F(Workspace, AnOpenDocumentIsAskedForWhileTheWorkspaceLoads) {
  const std::string path = m_folder.File("Open.pxd");
  CPlexarDoc* open = SavedMap(path);
  const std::string file = m_folder.File("work.pxw");
  WriteWorkspaceFile(file, m_folder.path, {{path}});

  m_app.OpenWorkspace(file.c_str());

  // One entry means the document was asked for once, although it was open already, and its value 1
  // means the loading flag was set at that moment.
  EXPECT_EQ(m_app.loadingWhileOpening, std::vector<int>{1});
  ASSERT_EQ(m_app.GetDocumentCount(), 1);
  // The same object as before: the open map is used again and no second copy is loaded.
  EXPECT_EQ(m_app.GetDocument(0), open);
  EXPECT_EQ(m_app.m_Flags.workspaceLoading, 0);
}

TEST_F(Workspace, FramesAreStackedWithTheSmallestNumberOnTop) {
  // Map0 gets 2, Map1 gets 0 and Map2 gets 1, so from the top down the order must be Map1, Map2,
  // Map0. It differs from the opening order, so frames simply left as they were opened would fail.
  const int numbers[] = {2, 0, 1};
  std::vector<WorkspaceEntry> entries;
  for (int i = 0; i < 3; ++i) {
    const std::string path = m_folder.File(("Map" + std::to_string(i) + ".pxd").c_str());
    SavedMap(path);
    entries.push_back({path, numbers[i], RECT{20 * i, 20 * i, 300 + 20 * i, 200 + 20 * i}});
  }
  m_app.CloseAllDocuments(FALSE);
  const std::string file = m_folder.File("work.pxw");
  WriteWorkspaceFile(file, m_folder.path, entries);

  m_app.OpenWorkspace(file.c_str());

  ASSERT_EQ(m_app.GetDocumentCount(), 3);
  // Windows from the top of the stack down.
  std::vector<HWND> stack;
  // Starts at the topmost sibling of the first document's frame and walks down, so a smaller index
  // in the vector means nearer to the top.
  for (HWND w = ::GetWindow(FrameOf(m_app.GetDocument(0))->GetSafeHwnd(), GW_HWNDFIRST); w != nullptr;
       w = ::GetWindow(w, GW_HWNDNEXT))
    stack.push_back(w);
  auto depth = [&](int document) {
    const HWND frame = FrameOf(m_app.GetDocument(document))->GetSafeHwnd();
    return std::find(stack.begin(), stack.end(), frame) - stack.begin();
  };
  EXPECT_LT(depth(1), depth(2));
  EXPECT_LT(depth(2), depth(0));
  // The order gathered while loading is used up, so the next workspace starts with an empty one.
  EXPECT_TRUE(m_app.m_WindowOrder.empty());
  CRect placed;
  // The third entry, i = 2, was written with the rectangle 40, 40, 340, 240, and its frame must
  // stand exactly there.
  FrameOf(m_app.GetDocument(2))->GetWindowRect(&placed);
  EXPECT_EQ(placed, entries[2].normal);
}

TEST_F(Workspace, ADocumentWhoseWindowsCannotBeRestoredStaysOpenAndIsReported) {
  const std::string path = m_folder.File("Short.pxd");
  SavedMap(path);
  m_app.CloseAllDocuments(FALSE);
  const std::string file = m_folder.File("work.pxw");
  // A window on a page the map no longer has.
  WriteWorkspaceFile(file, m_folder.path, {{path, 0, RECT{40, 40, 440, 340}, 3}});

  // The map has one page, page 0, while its entry asks for page 3. The document itself opens; it
  // is the restoring of its window that fails.
  m_app.OpenWorkspace(file.c_str());

  EXPECT_EQ(OpenPaths(), std::vector<std::string>{path});
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_EQ(m_prompt.shown[0].text, "The File Short.pxd Is Modified");
  EXPECT_EQ(m_prompt.shown[0].caption, "Open Workspace");
}

TEST_F(Workspace, DocumentsOfADownloadedWorkspaceCarryNoFtpOrigin) {
  const std::string path = m_folder.File("Remote.pxd");
  SavedMap(path);
  m_app.CloseAllDocuments(FALSE);
  const std::string file = m_folder.File("work.pxw");
  WriteWorkspaceFile(file, m_folder.path, {{path}});
  // The application holds an origin, as it would after fetching a workspace from a server. The
  // documents were found on the local disk, so they must not take it over.
  m_app.m_pFtpOrigin = std::make_unique<CPlexarDoc::CFtpOrigin>();
  m_app.m_pFtpOrigin->server = "ftp.example.org";
  m_app.m_pFtpOrigin->login = "anna";
  m_app.m_pFtpOrigin->folder = "/maps/";

  m_app.OpenWorkspace(file.c_str());

  ASSERT_EQ(m_app.GetDocumentCount(), 1);
  EXPECT_FALSE(m_app.GetOpenDocuments()[0]->m_pFtpOrigin);
}

// A document outside the workspace's folder opens only when the user
// agrees; otherwise the user may still look for it.
TEST_F(Workspace, ADocumentFromElsewhereOpensOnlyWhenTheUserAgrees) {
  const std::string elsewhere = Folder("elsewhere") + "/Far.pxd";
  SavedMap(elsewhere);
  m_app.CloseAllDocuments(FALSE);
  const std::string file = Folder("workspace") + "/work.pxw";
  WriteWorkspaceFile(file, m_folder.File("workspace"), {{elsewhere}});
  struct Case {
    int answer;
    int documents;
    size_t questions;
  };
  // Yes opens the document after one question. No leads to a second question, whether to look for
  // the file, and the No to that one leaves nothing open.
  for (const Case& c : {Case{IDYES, 1, 1}, Case{IDNO, 0, 2}}) {
    SCOPED_TRACE(c.answer);
    m_app.CloseAllDocuments(FALSE);
    m_prompt.shown.clear();
    // In the Yes case the second answer stays unused; assigning the whole list again keeps it from
    // reaching the next case.
    m_prompt.answers = {c.answer, IDNO};

    m_app.OpenWorkspace(file.c_str());

    EXPECT_EQ(m_app.GetDocumentCount(), c.documents);
    ASSERT_EQ(m_prompt.shown.size(), c.questions);
    EXPECT_NE(m_prompt.shown[0].text.find(elsewhere), std::string::npos) << m_prompt.shown[0].text;
    EXPECT_EQ(m_prompt.shown[0].caption, "Open Workspace");
    if (c.questions > 1)
      EXPECT_EQ(m_prompt.shown[1].text, "Cannot open the file Far.pxd\nDo you want to find it yourself?");
  }
}

// A document found nowhere may be looked for by the user, who may pick one
// from anywhere.
TEST_F(Workspace, AMissingDocumentIsOpenedFromWhereTheUserFindsIt) {
  const std::string found = Folder("found") + "/Found.pxd";
  SavedMap(found);
  m_app.CloseAllDocuments(FALSE);
  const std::string file = Folder("workspace") + "/work.pxw";
  // The stored path has a drive and folder that do not exist here, so only its last part,
  // "Lost.pxd", is of use, both in the question and in the dialog.
  WriteWorkspaceFile(file, m_folder.File("workspace"), {{"C:\\Gone\\Lost.pxd"}});
  m_prompt.answers = {IDYES};
  std::string offered;
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND dialog, const CString&) -> INT_PTR {
    // Read before the field is overwritten, to see which name the dialog proposes.
    offered = static_cast<const char*>(AfxGetWindowText(GetDlgItem(dialog, kFileDialogNameField)));
    SetDlgItemText(dialog, kFileDialogNameField, found.c_str());
    return IDOK;
  });

  m_app.OpenWorkspace(file.c_str());

  // One question in all: a file the user has picked opens without being asked about again,
  // although it lies outside the workspace's folder.
  EXPECT_EQ(PromptTexts(),
            (std::vector<std::string>{"Cannot open the file Lost.pxd\nDo you want to find it yourself?"}));
  EXPECT_EQ(offered, "Lost.pxd");
  EXPECT_EQ(OpenPaths(), std::vector<std::string>{found});
}

TEST_F(Workspace, OnlyNativeDocumentsAreOpenedFromAWorkspace) {
  std::vector<WorkspaceEntry> entries;
  for (const char* name : {"other.pxw", "Shapes.pxl", "Plan.pxt", "notes.txt"}) {
    // The files do exist in the workspace's own folder, so a refusal comes from their kind and not
    // from their absence.
    Touch(m_folder.File(name));
    entries.push_back({m_folder.File(name)});
  }
  const std::string file = m_folder.File("work.pxw");
  WriteWorkspaceFile(file, m_folder.path, entries);

  m_app.OpenWorkspace(file.c_str());

  // None of them even reached the opening call, and each of the four led to one question.
  EXPECT_TRUE(m_app.opened.empty());
  EXPECT_EQ(m_app.GetDocumentCount(), 0);
  EXPECT_EQ(m_prompt.shown.size(), entries.size()) << "each is reported as not found";
  EXPECT_EQ(m_bar.GetLibraryCount(), 0);
}

TEST_F(Workspace, AnUnreadableWorkspaceOpensNothingAndSaysNothing) {
  const std::string truncated = m_folder.File("short.pxw");
  // The length is given because the text contains zero bytes, and without it the string would end
  // at the first of them.
  TemporaryFolder::Write(truncated, std::string("\x01\x00\x00\x00\x00\xff\x00\x00\x00", 9));
  for (const std::string& file : {truncated, m_folder.File("missing.pxw")}) {
    m_app.OpenWorkspace(file.c_str());
    EXPECT_TRUE(m_app.opened.empty()) << file;
    EXPECT_TRUE(m_prompt.shown.empty()) << file;
    EXPECT_EQ(m_app.m_Flags.workspaceLoading, 0);
    // The name is still the one a fresh application has, so a failed opening does not rename the
    // workspace.
    EXPECT_STREQ(m_app.m_WorkspaceName, "WorkSpace1");
  }
}

// ---- Libraries ----

TEST_F(Workspace, ALibraryIsLookedForNearTheWorkspaceThenInTheLibraryTree) {
  // As while a workspace written in C:\Old\Work opens.
  m_app.m_Flags.workspaceLoading = 1;
  // The folder the workspace was written in. A stored path below it is carried over to the new
  // folder: C:\Old\Work\libs\Moved.pxl keeps its libs\Moved.pxl and is looked for under "near".
  m_app.m_WorkspaceState.folder = "C:\\Old\\Work";
  const std::string library = Folder("library");
  AfxGetAppOptions().m_LibraryFolder = library.c_str();
  // Two levels below the library folder, so finding it takes a search through the whole tree and
  // not just a look into the top folder.
  Touch(Folder("library/sub/deep") + "/Tree.pxl");
  const std::string near = Folder("near");
  Touch(near + "/Near.pxl");
  Touch(near + "/Notes.txt");
  Touch(Folder("near/libs") + "/Moved.pxl");
  // Outside both the workspace's folder and the library tree, so the file exists but needs the
  // user's consent.
  const std::string far = Folder("far") + "/Far.pxl";
  Touch(far);
  struct Case {
    std::string stored;
    std::vector<int> answers;
    BOOL found;
    std::string result;
    size_t questions;
  };
  // The first three cases are found without a question. The file from elsewhere opens on Yes; on
  // No the second question follows, whether to look for it, which makes two. The text file goes
  // straight to that second question.
  const Case cases[] = {
      {"C:\\Old\\Near.pxl", {}, TRUE, near + "/Near.pxl", 0},
      {"C:\\Old\\Tree.pxl", {}, TRUE, library + "/sub/deep/Tree.pxl", 0},
      // Moved with the workspace, below its folder.
      {"C:\\Old\\Work\\libs\\Moved.pxl", {}, TRUE, near + "/libs/Moved.pxl", 0},
      {far, {IDYES}, TRUE, far, 1},
      {far, {IDNO, IDNO}, FALSE, "", 2},
      // Not a library, though it is there.
      {"Notes.txt", {IDNO}, FALSE, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " " + std::to_string(c.answers.size()));
    m_prompt.shown.clear();
    m_prompt.answers = c.answers;
    CString result;
    EXPECT_EQ(m_app.ResolveLibraryPath(result, c.stored.c_str(), near.c_str()), c.found);
    // The result is turned into the system's own form of path before comparing, as the expected
    // values are built from native folder names.
    if (c.found) EXPECT_EQ(PathToNative(result.Str()), c.result);
    EXPECT_EQ(m_prompt.shown.size(), c.questions);
    for (const ScriptedPrompt::Shown& shown : m_prompt.shown) EXPECT_EQ(shown.caption, "Open Workspace");
  }

  // For a template the question names the template's opening.
  m_app.m_Flags.workspaceLoading = 0;
  m_prompt.shown.clear();
  CString result;
  EXPECT_FALSE(m_app.ResolveLibraryPath(result, "Missing.pxl", near.c_str()));
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_EQ(m_prompt.shown[0].text, "Cannot open the file Missing.pxl\nDo you want to find it yourself?");
  EXPECT_EQ(m_prompt.shown[0].caption, "Open Template");
}

TEST_F(Workspace, TheLibraryBarComesBackWithItsLibrariesWhereItWas) {
  DockLibraryBar(m_bar);
  const std::string library = m_folder.File("Shapes.pxl");
  TouchLibrary(library);
  SavedMap(m_folder.File("Plan.pxd"));
  m_bar.OpenLibrary(library.c_str());
  struct Case {
    bool floating;
  };
  // The first pass saves a floating bar and the second a docked one. In between the bar is moved
  // the other way, so its state at the end can only come from the workspace file.
  for (const Case& c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.floating);
    if (c.floating)
      m_frame->FloatControlBar(&m_bar, CPoint(300, 200));
    else
      m_frame->DockControlBar(&m_bar, AFX_IDW_DOCKBAR_TOP);
    // A size on the bar's cell grid, which its layout keeps.
    CSize kept(120, 90);
    // Adjusts the size in place to what the bar's cells allow, so "kept" may no longer be 120 by
    // 90. The checks below compare with the adjusted value.
    m_bar.SnapBarSize(kept);
    m_bar.m_BarSizes[1] = kept;
    const std::string file = m_folder.File("work.pxw");
    ASSERT_TRUE(m_app.SaveWorkspace(file.c_str()));
    // Moved the other way, smaller, and hidden before the workspace opens.
    if (c.floating)
      m_frame->DockControlBar(&m_bar, AFX_IDW_DOCKBAR_LEFT);
    else
      m_frame->FloatControlBar(&m_bar, CPoint(60, 60));
    m_bar.m_BarSizes[1] = SIZE{150, 150};
    m_frame->ShowControlBar(&m_bar, FALSE, FALSE);

    m_app.OpenWorkspace(file.c_str());

    // The library was still open in the bar when the workspace named it again, and it must not be
    // listed twice.
    EXPECT_EQ(m_bar.GetLibraryCount(), 1);
    EXPECT_TRUE(m_bar.IsVisible());
    EXPECT_EQ(m_bar.IsFloating() != FALSE, c.floating);
    EXPECT_EQ(m_bar.m_BarSizes[1].cx, kept.cx);
    EXPECT_EQ(m_bar.m_BarSizes[1].cy, kept.cy);
    if (c.floating) {
      EXPECT_EQ(m_bar.m_ptMRUFloatPos, CPoint(300, 200));
    } else {
      // Checked with ASSERT because the next line uses the pointer.
      ASSERT_NE(m_bar.m_pDockBar, nullptr);
      EXPECT_EQ(static_cast<UINT>(m_bar.m_pDockBar->GetDlgCtrlID()), AFX_IDW_DOCKBAR_TOP);
    }
    // What was read for the bar has been applied and cleared, so a later opening can't apply it
    // again.
    EXPECT_FALSE(m_app.m_WorkspaceState.libraryBar);
    EXPECT_TRUE(m_app.m_WorkspaceState.libraryPaths.IsEmpty());
  }
}

// ---- The file-name list ----

TEST(WorkspaceFileList, StoresAndAppendsTheNames) {
  CPlexarApp app;
  // This name has 18 characters and the next has 10. With a count of four bytes and one length
  // byte for each name the file comes to 4 + 19 + 11 = 34 bytes.
  app.m_TemplateInfo.libraries.AddTail("C:\\Libs\\Shapes.pxl");
  app.m_TemplateInfo.libraries.AddTail("Arrows.pxl");
  CMemFile file;
  {
    // The archive has a block of its own and is closed in it, so that everything has reached the
    // memory file before its length is taken.
    CArchive ar(&file, CArchive::store);
    app.SerializeFileList(ar);
    ar.Close();
  }
  // A 32-bit count, then each name with its length byte.
  EXPECT_EQ(file.GetLength(), 4u + 1 + 18 + 1 + 10);
  app.m_TemplateInfo.libraries.RemoveAll();
  // A name already in the list, to show that loading adds to the list and does not replace it.
  app.m_TemplateInfo.libraries.AddTail("Kept.pxl");
  // Storing left the position at the end of the file, and loading must start at its beginning.
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  app.SerializeFileList(ar);
  std::vector<std::string> names;
  for (POSITION p = app.m_TemplateInfo.libraries.GetHeadPosition(); p != nullptr;)
    names.emplace_back(app.m_TemplateInfo.libraries.GetNext(p));
  EXPECT_EQ(names, (std::vector<std::string>{"Kept.pxl", "C:\\Libs\\Shapes.pxl", "Arrows.pxl"}));
}

// A count or a name the data cannot hold fails before anything is taken.
TEST(WorkspaceFileList, ACountOrNameBeyondTheDataFailsWithoutAllocating) {
  // Each length is given, since some inputs contain zero bytes. The first claims 2147483647 names,
  // so a reader that reserved room by the count alone would ask for a huge block before noticing
  // that the data ends.
  const std::string inputs[] = {
      std::string("\xff\xff\xff\x7f\x01\x61", 6),                       // two billion names in two bytes
      std::string("\xff\xff\xff\xff", 4),                               // a negative count
      std::string("\x01\x00\x00\x00\xff\xff\xff\xff\xff\xff\x7f", 11),  // one name of 2 GB
      std::string("\x02\x00\x00\x00\x01\x61", 6),                       // the second name missing
  };
  for (const std::string& input : inputs) {
    // A new application for each input, so names taken from one can't count towards the next.
    CPlexarApp app;
    std::vector<BYTE> bytes(input.begin(), input.end());
    // The file works on the vector's bytes, which are declared first and so outlive both the file
    // and the archive.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(app.SerializeFileList(ar), CArchiveException) << input.size();
    // One name is allowed because the last input holds a complete first name before the data ends;
    // more than one would have to be made up.
    EXPECT_LE(app.m_TemplateInfo.libraries.GetCount(), 1) << input.size();
  }
}

}  // namespace
