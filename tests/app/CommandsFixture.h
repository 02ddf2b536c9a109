// The application with one map template whose views build maps into a
// shared log, message boxes kept as they would have been shown, the
// launcher and the program starter recording, and a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/controls/MapBuilderView.h"
#include "app/shell/CAppOptions.h"
#include "dialogs/CDefaultSheet.h"
#include "tests/support/ScriptedDialog.h"
#include "app/shell/CPlexarApp.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/Launcher.h"
#include "platform/shell/ProgramStarter.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "tests/platform/shell/ScopedRegistryStore.h"

namespace commandtests {

// Every call a map view's builders get, in order: "AddNamedPage", "GoToPage 1",
// "Numbered <text>", "Indented <text>", "OnFirstPage", "ClearPage",
// "Solution <root payload>".
std::vector<std::string>& BuilderLog();
// What BuildMapFromNumberedText answers.
extern bool g_NumberedBuilds;
// The application's new-map requests as the last new view saw them:
// "brainstorm 1 assistant 0".
extern std::string g_RequestsAtNewView;

class CBuilderView : public CView, public IMapBuilderView {
  DECLARE_DYNCREATE(CBuilderView)

 public:
  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override;
  void PostNcDestroy() override { delete this; }
  void AddNamedPage(LPCTSTR name) override;
  void GoToPage(int index) override;
  void OnFirstPage() override { BuilderLog().push_back("OnFirstPage"); }
  void ClearPage() override { BuilderLog().push_back("ClearPage"); }
  void BuildMapFromIndentedText(const CString& text) override;
  BOOL BuildMapFromNumberedText(const CString& text) override;
  void BuildSolutionMap(CTopicTree* tree, CMapObject* goal, const CStringArray& barriers,
                        const CStringArray& solutions) override;
  BOOL PlacePictureFile(const CString&, int) override { return FALSE; }
  CMapObject* FindOrMakeCentralTheme(BOOL) override { return nullptr; }
  void GenerateMap(CTopicTree*, int) override {}
};

class CBuilderFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CBuilderFrame)
};

struct RecordedPrompt {
  std::string text;
  std::string caption;
  UINT type;
};

class RecordingPrompt : public IPrompt {
 public:
  int ShowMessage(const CString& text, const CString& caption, UINT type) override {
    shown.push_back({text.Str(), caption.Str(), type});
    return 1;
  }
  std::vector<RecordedPrompt> shown;
};

class RecordingLauncher : public ILauncher {
 public:
  bool Launch(const std::string& target) override {
    targets.push_back(target);
    return true;
  }
  std::vector<std::string> targets;
};

class RecordingStarter : public IProgramStarter {
 public:
  int Start(const std::string& program, const std::vector<std::string>& arguments) override {
    std::vector<std::string> call{program};
    call.insert(call.end(), arguments.begin(), arguments.end());
    calls.push_back(call);
    return answer;
  }
  std::vector<std::vector<std::string>> calls;
  int answer = 0;
};

class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest();
  ~CommandsTest() override;

  // A file of the scratch folder with the text; its native path.
  std::string WriteFile(const std::string& name, const std::string& text, int mode = 0644);
  std::string Scratch(const std::string& name) const { return (m_folder / name).string(); }
  // The next file dialog chooses the files (native paths) and answers OK.
  void ChooseFiles(const std::vector<std::string>& paths);
  // The texts the prompt showed, in order.
  std::vector<std::string> PromptTexts() const;

  UiTestDriver m_driver;
  ScopedRegistryStore m_registry;
  RecordingPrompt m_prompt;
  RecordingLauncher m_launcher;
  RecordingStarter m_starter;
  CPlexarApp m_app;
  CMultiDocTemplate* m_maps = nullptr;
  std::filesystem::path m_folder;

 private:
  IPrompt* m_previousPrompt = nullptr;
};

}  // namespace commandtests
