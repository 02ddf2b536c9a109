// The application as the shell's tests drive it: recording what other
// commands would do, a map template whose frames record prints, maps
// saved into a scratch folder, and the registry, prompt and runtime folder
// of each test its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/CAppOptions.h"
#include "app/shell/CPlexarApp.h"
#include "document/DragScrollTarget.h"
#include "platform/base/Paths.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "tests/app/CommandsFixture.h"
#include "tests/platform/shell/ScopedRegistryStore.h"
#include "tests/platform/ui/ShellTestSupport.h"

namespace shelltests {

// Each print command a frame received: the frame's kind, the printer's
// device, driver and port at that moment, and whether a command line was
// being carried out.
struct PrintSeen {
  std::string frame;
  std::string device;
  std::string driver;
  std::string port;
  bool fromCommandLine = false;
};
std::vector<PrintSeen>& PrintsSeen();

// A frame that records ID_FILE_PRINT_DIRECT: the document frames of the
// test template, and the main window where a test needs one.
class CPrintRecordingFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CPrintRecordingFrame)

 public:
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  std::string m_Kind = "document";
};

struct RecordingLibraryBar : CLibraryBar {
  BOOL OpenLibrary(LPCTSTR path) override {
    opened.push_back(PathFileName(path).Str());
    return TRUE;
  }
  int GetLibraryCount() const override { return static_cast<int>(opened.size()); }
  std::vector<std::string> opened;
};

// The application with the commands of other layers recorded, not run.
class ShellApp : public CPlexarApp {
 public:
  void OpenWorkspace(LPCTSTR path) override { calls.push_back("workspace " + PathFileName(path).Str()); }
  CDocument* ImportXmlFile(LPCTSTR path) override {
    calls.push_back("xml " + PathFileName(path).Str());
    return nullptr;
  }
  void ImportOutlineFile(LPCTSTR path, BOOL numbered) override {
    calls.push_back("outline " + std::to_string(numbered) + " " + PathFileName(path).Str() +
                    (m_pFtpOrigin != nullptr ? " from " + m_pFtpOrigin->server.Str() : std::string()));
  }
  void ImportPresentationFile(LPCTSTR path) override { calls.push_back("presentation " + PathFileName(path).Str()); }
  CLibraryBar* GetLibraryBar() override { return &bar; }
  CMapDragState* GetMapDragState() override { return ownDragState ? &dragState : CPlexarApp::GetMapDragState(); }

  std::vector<std::string> calls;
  RecordingLibraryBar bar;
  bool ownDragState = false;
  CMapDragState dragState;
};

class ShellTest : public ::testing::Test {
 protected:
  ShellTest();
  ~ShellTest() override;

  std::string File(const std::string& name) const { return m_folder.Path() + "/" + name; }
  // A map saved at name and closed again; its path.
  std::string SaveMap(const std::string& name);
  // A file holding text; its path.
  std::string WriteFile(const std::string& name, const std::string& text);
  // A main window that records prints; the application's from here on.
  CPrintRecordingFrame* CreateRecordingMainWindow();
  std::vector<std::string> PromptTexts() const;
  int DocumentCount() const { return m_app.GetOpenDocumentCount(); }
  CPlexarDoc* Document(int index) { return static_cast<CPlexarDoc*>(m_app.GetDocument(index)); }

  UiTestDriver m_driver;
  ShellTempFolder m_folder;
  ShellTempFolder m_runtime;
  ScopedEnvironment m_runtimeEnv{"XDG_RUNTIME_DIR", m_runtime.Path()};
  ScopedRegistryStore m_registry;
  commandtests::RecordingPrompt m_prompt;
  ShellApp m_app;
  CMultiDocTemplate* m_maps = nullptr;
  CPrintRecordingFrame* m_mainWindow = nullptr;

 private:
  IPrompt* m_previousPrompt = nullptr;
};

}  // namespace shelltests
