// The shell tests' application, template and recording frames.
#include "tests/app/ShellSupport.h"

#include <fstream>

#include "platform/gdi/Printer.h"
#include "platform/shell/Resources.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace shelltests {

using commandtests::CBuilderView;

namespace {
// No resources: a frame's title is its document's.
constexpr UINT kMapType = 9107;
}  // namespace

// Builds and takes down the application around one shell test, and records print commands instead
// of printing. The constructor sets process-wide state (resource tables, options, prompt) and
// registers a map template with CPrintRecordingFrame frames; the destructor closes the documents
// and puts the earlier prompt back. A direct print command reaching such a frame is appended to
// the list returned here, a single static vector that outlives a test, so the constructor empties
// it.
std::vector<PrintSeen>& PrintsSeen() {
  static std::vector<PrintSeen> seen;
  return seen;
}

IMPLEMENT_DYNCREATE(CPrintRecordingFrame, CFrameWnd)

BOOL CPrintRecordingFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // A non-null handlerInfo only asks who would handle the command, so it goes to the base class
  // and is not recorded.
  if (id != ID_FILE_PRINT_DIRECT || code != CN_COMMAND || handlerInfo != nullptr)
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
  PrintSeen seen;
  seen.frame = m_Kind;
  CWinApp* app = AfxGetApp();
  CString driver, device, port;
  // With no printer chosen, the three names stay empty.
  if (app->m_hDevNames != nullptr && ReadDevNames(app->m_hDevNames, &driver, &device, &port)) {
    seen.device = device.Str();
    seen.driver = driver.Str();
    seen.port = port.Str();
  }
  seen.fromCommandLine = app->m_pCmdInfo != nullptr;
  PrintsSeen().push_back(seen);
  return TRUE;
}

ShellTest::ShellTest() {
  AfxSetResourceTables(&TessivoResourceTables());
  AfxGetAppOptions() = CAppOptions();
  AfxGetAppOptions().m_StartUsingTemplate = 0;
  m_app.SetRegistryKey("Brightfold");
  m_previousPrompt = SetPrompt(&m_prompt);
  m_maps = new CMultiDocTemplate(kMapType, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CPrintRecordingFrame),
                                 RUNTIME_CLASS(CBuilderView));
  m_app.AddDocTemplate(m_maps);
  m_app.m_DrawingFolder = m_folder.Path().c_str();
  PrintsSeen().clear();
  commandtests::g_RequestsAtNewView.clear();
}

ShellTest::~ShellTest() {
  // Documents close while the recording prompt is still installed, so a question asked on the way
  // reaches it.
  m_app.CloseAllDocuments(FALSE);
  if (m_mainWindow != nullptr) {
    m_app.m_pMainWnd = nullptr;
    m_mainWindow->DestroyWindow();
  }
  m_app.m_pMainWnd = nullptr;
  SetPrompt(m_previousPrompt);
  // Each call uses up one leftover file dialog answer, so a later test does not receive it.
  while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::FileDialog, nullptr)) {
  }
  AfxSetResourceTables(nullptr);
}

std::string ShellTest::SaveMap(const std::string& name) {
  auto* map = static_cast<CPlexarDoc*>(m_maps->OpenDocumentFile(nullptr));
  EXPECT_NE(map, nullptr);
  // EXPECT_NE lets the function run on, so null needs its own return.
  if (map == nullptr) return {};
  const std::string path = File(name);
  EXPECT_TRUE(map->OnSaveDocument(path.c_str()));
  map->OnCloseDocument();
  return path;
}

std::string ShellTest::WriteFile(const std::string& name, const std::string& text) {
  const std::string path = File(name);
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

CPrintRecordingFrame* ShellTest::CreateRecordingMainWindow() {
  m_mainWindow = new CPrintRecordingFrame;
  m_mainWindow->m_Kind = "main";
  EXPECT_TRUE(m_mainWindow->LoadFrame(kMapType));
  m_app.m_pMainWnd = m_mainWindow;
  return m_mainWindow;
}

std::vector<std::string> ShellTest::PromptTexts() const {
  std::vector<std::string> texts;
  for (const auto& shown : m_prompt.shown) texts.push_back(shown.text + " | " + shown.caption);
  return texts;
}

}  // namespace shelltests
