// What the hyperlink, shape-action and context-menu tests share: a painted
// map window with recording stand-ins for the user's answers, the launcher,
// the program starter, the application and its settings.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/IAppOptions.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/Launcher.h"
#include "platform/shell/ProgramStarter.h"
#include "tests/view/SelectionServicesSupport.h"

namespace link_support {

// Holds its own copies of the strings, so a message can still be compared after the call that
// showed it has returned.
struct ShownMessage {
  std::string text;
  std::string caption;
  UINT type;
};

class RecordingPrompt : public IPrompt {
 public:
  // Returns at once with 1, the value of IDOK, so code that waits for an answer goes on as if the
  // user had pressed OK.
  int ShowMessage(const CString& text, const CString& caption, UINT type) override {
    shown.push_back({text.Str(), caption.Str(), type});
    return 1;
  }
  // Leaves out caption and type. Comparing the whole list checks the wording, the number and the
  // order of the messages in one expectation.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ShownMessage& message : shown) texts.push_back(message.text);
    return texts;
  }
  std::vector<ShownMessage> shown;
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
  // Joins program and arguments into one list, the program first, so that one comparison covers
  // the whole command. Nothing is run; the result is whatever the test put in answer, 0 unless it
  // wants a failure such as ENOENT.
  int Start(const std::string& program, const std::vector<std::string>& arguments) override {
    std::vector<std::string> call{program};
    call.insert(call.end(), arguments.begin(), arguments.end());
    calls.push_back(call);
    return answer;
  }
  std::vector<std::vector<std::string>> calls;
  int answer = 0;
};

class LinkSettings : public IAppOptions {
 public:
  double GetDouble(const char*, double fallback) const override { return fallback; }
  int GetInt(const char*, int fallback) const override { return fallback; }
  // Reads the members at each call, so a test may set them after SetUp. A name other than these
  // two gets an empty text.
  CString GetText(const char* name) const override {
    if (std::string(name) == "PathBrowser") return browser;
    if (std::string(name) == "InetSearcher") return searcher;
    return CString();
  }
  CString browser;
  CString searcher;
};

class LinkApplication : public ViewApplication {
 public:
  // Records path and page name joined by a bar; a link without a page name leaves the bar at the
  // end. The null result makes each opening count as failed, which the tests use to see what the
  // user is told.
  CDocument* OpenFileByType(LPCTSTR path, LPCTSTR pageName, BOOL) override {
    opened.push_back(std::string(path) + "|" + pageName);
    return nullptr;
  }
  BOOL CheckBrowser() override { return browserUsable; }
  void ShowPreferences(int page) override { preferencePages.push_back(page); }
  std::vector<std::string> opened;
  std::vector<int> preferencePages;
  BOOL browserUsable = TRUE;
};

class LinkFixture : public services_support::ServicesFixture {
 protected:
  // The doubles go in after the base fixture is up. The old prompt and options are kept here
  // because TearDown puts them back; launcher, starter and confirmation simply return to null.
  void SetUp() override {
    services_support::ServicesFixture::SetUp();
    m_previousPrompt = SetPrompt(&m_prompt);
    m_previousOptions = GetAppOptions();
    SetAppOptions(&m_settings);
    SetLauncher(&m_launcher);
    SetProgramStarter(&m_starter);
    // The function holds this, so it must be taken out before the fixture dies. It reads m_agree
    // at each question, so a test can change the answer between two openings.
    SetLaunchConfirmation([this](const std::string& command) {
      m_confirmations.push_back(command);
      return m_agree;
    });
  }
  // Undoes SetUp in reverse order. The installed doubles are members of this fixture, and pointers
  // to them must not stay behind for the next test.
  void TearDown() override {
    SetLaunchConfirmation(nullptr);
    SetProgramStarter(nullptr);
    SetLauncher(nullptr);
    SetAppOptions(m_previousOptions);
    SetPrompt(m_previousPrompt);
    services_support::ServicesFixture::TearDown();
  }
  void SelectOnly(CMapObject* object) {
    m_view->ClearSelection(-1);
    m_view->AddToSelection(object, 1, 1);
  }
  // The index of the step Undo takes next: it grows by one per new step.
  int UndoSteps() { return m_document->m_Drawing.GetUndoList()->GetPosition(); }

  RecordingPrompt m_prompt;
  RecordingLauncher m_launcher;
  RecordingStarter m_starter;
  LinkSettings m_settings;
  LinkApplication m_application;
  std::vector<std::string> m_confirmations;
  bool m_agree = true;

 private:
  IPrompt* m_previousPrompt = nullptr;
  IAppOptions* m_previousOptions = nullptr;
};

}  // namespace link_support
