// Running the program in the test process: a private profile and runtime
// folder for each run, the program folder of the build, and an application
// that carries out a script of steps, one each time its loop goes idle.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/CPlexarApp.h"
#include "platform/base/AppInfo.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CView.h"
#include "tests/support/TreePaths.h"

namespace program {

// The folders of one session of runs: XDG_CONFIG_HOME, XDG_RUNTIME_DIR and
// XDG_DATA_HOME point into a fresh folder, and the program's data is the build's.
class PrivateSession {
 public:
  explicit PrivateSession(const std::string& name) {
    m_root = std::filesystem::temp_directory_path() / ("tessivo-program-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root / "config");
    std::filesystem::create_directories(m_root / "runtime");
    std::filesystem::create_directories(m_root / "files");
    chmod((m_root / "runtime").c_str(), 0700);
    Remember("XDG_CONFIG_HOME");
    Remember("XDG_RUNTIME_DIR");
    Remember("XDG_DATA_HOME");
    setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    AfxSetModuleFolderForTesting(treepaths::ProgramFolder());
  }
  ~PrivateSession() {
    AfxSetModuleFolderForTesting(nullptr);
    for (const auto& [name, value] : m_saved) {
      if (value.second) {
        setenv(name.c_str(), value.first.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::error_code error;
    std::filesystem::remove_all(m_root, error);
  }
  PrivateSession(const PrivateSession&) = delete;
  PrivateSession& operator=(const PrivateSession&) = delete;

  std::filesystem::path RegistryFile() const { return m_root / "config" / "tessivo" / "registry.txt"; }
  std::filesystem::path Files() const { return m_root / "files"; }
  std::filesystem::path Data() const { return m_root / "data"; }

  // Settings of "Default values" stored before the first run, as
  // "name"=dword:0000000a lines.
  void StoreSettings(const std::vector<std::string>& valueLines) {
    std::filesystem::create_directories(RegistryFile().parent_path());
    std::ofstream out(RegistryFile(), std::ios::binary);
    out << "[HKEY_CURRENT_USER\\Software\\Brightfold\\Tessivo\\Default values]\n";
    for (const std::string& line : valueLines) out << line << "\n";
  }
  std::string RegistryText() const {
    std::ifstream in(RegistryFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  void Remember(const char* name) {
    const char* value = std::getenv(name);
    m_saved.emplace_back(name, std::make_pair(std::string(value != nullptr ? value : ""), value != nullptr));
  }

  std::filesystem::path m_root;
  std::vector<std::pair<std::string, std::pair<std::string, bool>>> m_saved;
};

// The program's application; each time the loop has nothing left to do it
// runs the next step of the script.
class ScriptedApp : public CPlexarApp {
 public:
  std::deque<std::function<void()>> m_steps;

  BOOL OnIdle(LONG count) override {
    const BOOL more = CPlexarApp::OnIdle(count);
    if (count > 0 || m_steps.empty()) return more;
    std::function<void()> step = std::move(m_steps.front());
    m_steps.pop_front();
    step();
    // The loop goes idle again only after a message: one that does
    // nothing brings the next step.
    if (m_pMainWnd != nullptr && ::IsWindow(m_pMainWnd->GetSafeHwnd()))
      ::PostMessage(m_pMainWnd->GetSafeHwnd(), WM_NULL, 0, 0);
    return TRUE;
  }
};

// The first view of a document; null when it has none.
inline CView* FirstView(CDocument* document) {
  if (document == nullptr) return nullptr;
  POSITION position = document->GetFirstViewPosition();
  return position != nullptr ? document->GetNextView(position) : nullptr;
}

// Ends a program a test started: its main window closed, the instance
// exited and gone, what it posted delivered and the message boxes it still
// had scripted answers for let go.
template <class App>
void EndProgram(std::unique_ptr<App>& app, UiTestDriver& driver) {
  if (app == nullptr) return;
  if (app->m_pMainWnd != nullptr && ::IsWindow(app->m_pMainWnd->GetSafeHwnd())) app->m_pMainWnd->DestroyWindow();
  app->ExitInstance();
  app.reset();
  driver.Pump();
  while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
  }
}

}  // namespace program
