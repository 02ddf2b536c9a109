// The application, its map template and the recording doubles of the
// command tests.
#include "tests/app/CommandsFixture.h"

#include <sys/stat.h>

#include "mapstructure/CTopicTree.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "xml/writer/CXmlOutputStream.h"

namespace commandtests {

namespace {
// No resources: a frame's title is its document's.
constexpr UINT kMapType = 9001;
}  // namespace

// Global because the framework creates the views and a test has no constructor to pass settings
// through. The fixture sets it back to true for each test.
bool g_NumberedBuilds = true;
std::string g_RequestsAtNewView;

// A local static is built on first use, so the log is ready whichever source file asks for it
// first.
std::vector<std::string>& BuilderLog() {
  static std::vector<std::string> log;
  return log;
}

// The document template creates view and frame from their runtime classes, which needs dynamic
// creation.
IMPLEMENT_DYNCREATE(CBuilderView, CView)
IMPLEMENT_DYNCREATE(CBuilderFrame, CFrameWnd)

void CBuilderView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  auto* app = static_cast<CPlexarApp*>(AfxGetApp());
  // Each new view overwrites the text, so it shows the requests as they stood at the latest New. A
  // brainstorming request reads "brainstorm 1 assistant 0".
  g_RequestsAtNewView = "brainstorm " + std::to_string(app->m_BrainstormOnNew) + " assistant " +
                        std::to_string(app->m_AssistantOnNew);
}

void CBuilderView::AddNamedPage(LPCTSTR name) {
  // A null name is logged as the bare word, which keeps it apart from an empty name, logged with a
  // trailing space.
  BuilderLog().push_back(name != nullptr ? std::string("AddNamedPage ") + name : std::string("AddNamedPage"));
}

void CBuilderView::GoToPage(int index) { BuilderLog().push_back("GoToPage " + std::to_string(index)); }

void CBuilderView::BuildMapFromIndentedText(const CString& text) { BuilderLog().push_back("Indented " + text.Str()); }

BOOL CBuilderView::BuildMapFromNumberedText(const CString& text) {
  BuilderLog().push_back("Numbered " + text.Str());
  // The call is logged whatever the answer, so a test can set the flag to false and watch what the
  // caller does next.
  return g_NumberedBuilds ? TRUE : FALSE;
}

void CBuilderView::BuildSolutionMap(CTopicTree* tree, CMapObject* goal, const CStringArray& barriers,
                                    const CStringArray& solutions) {
  // The number after "Solution" counts the root's direct children, not all nodes. A root with
  // seven children, a goal and two solutions gives "Solution 7 goal barriers 0 solutions 2".
  BuilderLog().push_back(
      (tree != nullptr ? "Solution " + std::to_string(tree->GetRoot()->GetSize()) : std::string("Solution none")) +
      (goal != nullptr ? " goal" : "") + " barriers " + std::to_string(barriers.GetSize()) + " solutions " +
      std::to_string(solutions.GetSize()));
  // The map would take the tree's objects and the goal.
  std::vector<CTopicTreeNode*> pending;
  if (tree != nullptr) pending.push_back(tree->GetRoot());
  while (!pending.empty()) {
    CTopicTreeNode* node = pending.back();
    pending.pop_back();
    // Children are queued before the payload is deleted. Only payloads are freed; the nodes and
    // the tree stay with the caller.
    for (int i = 0; i < node->GetSize(); ++i) pending.push_back(node->GetChild(i));
    delete static_cast<CMapObject*>(node->GetPayload());
  }
  // Deleted apart from the tree, so the goal must not also be a payload in it, or it would be
  // freed twice.
  delete goal;
}

CommandsTest::CommandsTest() {
  AfxSetResourceTables(&TessivoResourceTables());
  // The options are global to the process, so values left by an earlier test are overwritten
  // first.
  AfxGetAppOptions() = CAppOptions();
  // New documents are blank ones, whichever way the factory makes them.
  AfxGetAppOptions().m_StartUsingTemplate = 0;
  m_app.SetRegistryKey("Brightfold");
  // The earlier prompt is kept because the destructor puts it back; the launcher and the starter
  // are simply reset to null.
  m_previousPrompt = SetPrompt(&m_prompt);
  SetLauncher(&m_launcher);
  SetProgramStarter(&m_starter);
  m_maps = new CMultiDocTemplate(kMapType, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CBuilderFrame),
                                 RUNTIME_CLASS(CBuilderView));
  m_app.AddDocTemplate(m_maps);
  BuilderLog().clear();
  g_NumberedBuilds = true;
  g_RequestsAtNewView.clear();
  // The process id and the test's name keep tests that run at the same time, or one after another,
  // out of each other's files.
  m_folder = std::filesystem::temp_directory_path() /
             ("tessivo-commands-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(m_folder);
  // The imports write their parse log here, not into the user's folder.
  XmlParseLog().SetFolder(m_folder.string());
}

CommandsTest::~CommandsTest() {
  // A test may have stopped early with a local window still set here. That window is gone by now,
  // so the pointer is cleared before anything uses it.
  m_app.m_pMainWnd = nullptr;
  // Documents are closed while the recording prompt and the resource tables are still installed,
  // since closing may need both.
  m_app.CloseAllDocuments(FALSE);
  ScriptDialog<CDefaultSheet>(nullptr);
  XmlParseLog().SetFolder(std::string());
  SetProgramStarter(nullptr);
  SetLauncher(nullptr);
  SetPrompt(m_previousPrompt);
  AfxSetResourceTables(nullptr);
  // Takes out file-dialog answers that a test queued but did not use; they would otherwise answer
  // a dialog in a later test.
  while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::FileDialog, nullptr)) {
  }
  std::filesystem::remove_all(m_folder);
}

std::string CommandsTest::WriteFile(const std::string& name, const std::string& text, int mode) {
  const std::string path = Scratch(name);
  // The name may contain a subfolder, such as "in/map.txt", so the parent is created first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // mode changes. Binary mode keeps line ends as given.
  std::ofstream(path, std::ios::binary) << text;
  // Set last, because a mode without write permission, such as 0444, would otherwise get in the
  // way of writing the text.
  chmod(path.c_str(), static_cast<mode_t>(mode));
  return path;
}

void CommandsTest::ChooseFiles(const std::vector<std::string>& paths) {
  std::string names;
  // Each path is quoted and followed by a space, so paths with blanks stay whole: a.txt and b
  // c.txt become "a.txt" "b c.txt".
  for (const std::string& path : paths) names += "\"" + path + "\" ";
  // The names are captured by value because the answer runs after this function has returned.
  m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [names](HWND dialog, const CString&) -> INT_PTR {
    SetDlgItemText(dialog, kFileDialogNameField, names.c_str());
    return IDOK;
  });
}

std::vector<std::string> CommandsTest::PromptTexts() const {
  std::vector<std::string> texts;
  for (const RecordedPrompt& prompt : m_prompt.shown) texts.push_back(prompt.text);
  return texts;
}

}  // namespace commandtests
