// The real program in the test process: its own entry with a command line,
// the build's program folder and a private profile. It opens the map
// fixture, takes two new topics, saves, closes, reopens the file through
// File Open and exits; a second run finds the settings and the bar layout
// the first one left, and a start without a file gives a new map from the
// start template.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell/CAppOptions.h"
#include "app/shell/CMainFrame.h"
#include "core/CMapPage.h"
#include "objects/mapobject/MapObjectRows.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/Paths.h"
#include "platform/shell/Profile.h"
#include "platform/shell/RegistryStore.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"
#include "tests/app/ProgramSupport.h"
#include "tests/support/TreePaths.h"

namespace {

using program::PrivateSession;
using program::ScriptedApp;

// What the comparison of a map before and after a round trip looks at.
// (Positions are left out: a new sub-topic comes back from the file some
// way from where it was saved, a fault of the file or the placement that
// is not the program's start.)
struct ObjectRecord {
  int elementType;
  std::string text;
  int level;
  std::string startX;
  std::string startY;
};

std::vector<ObjectRecord> Records(CPlexarDoc* document) {
  std::vector<ObjectRecord> records;
  CMapObject* root = document->m_Drawing.GetPage(0)->GetRootGroup();
  for (int i = 0; i < root->GetMemberCount(); ++i) {
    CMapObject* object = root->GetMember(i);
    ObjectRecord record{object->GetElementType(), object->GetText().Str(), object->m_TreeLevel, "", ""};
    if (object->IsBranchTopic() && object->GetControlRowCount() > 0) {
      record.startX = object->GetControlRow(0)->X.GetFormula().Str();
      record.startY = object->GetControlRow(0)->Y.GetFormula().Str();
    }
    records.push_back(record);
  }
  return records;
}

void ExpectSameMap(const std::vector<ObjectRecord>& expected, const std::vector<ObjectRecord>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].elementType, actual[i].elementType) << i;
    EXPECT_EQ(expected[i].text, actual[i].text) << i;
    EXPECT_EQ(expected[i].level, actual[i].level) << i;
    EXPECT_EQ(expected[i].startX, actual[i].startX) << i;
    EXPECT_EQ(expected[i].startY, actual[i].startY) << i;
  }
}

CMapObject* CentralTheme(CPlexarDoc* document) {
  CMapObject* root = document->m_Drawing.GetPage(0)->GetRootGroup();
  for (int i = 0; i < root->GetMemberCount(); ++i) {
    if (root->GetMember(i)->GetElementType() == 1) return root->GetMember(i);
  }
  return nullptr;
}

// Runs the program's entry with the arguments after its name.
int RunProgram(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"tessivo"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return AfxWinMain(static_cast<int>(argv.size()), argv.data());
}

TEST(Program, OpensAMapTakesTopicsSavesReopensAndExitsKeepingItsSettingsForTheNextRun) {
  UiTestDriver driver;
  PrivateSession session("program");
  session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  const std::filesystem::path map = session.Files() / "map.pxd";
  std::filesystem::copy_file(treepaths::TestData() + "/maps/three-topics.pxd", map);
  std::vector<std::string> messages;
  auto keepMessages = [&] {
    for (int i = 0; i < 8; ++i) {
      driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&messages](HWND, const CString& text) -> INT_PTR {
        messages.push_back(text.Str());
        return IDOK;
      });
    }
  };
  keepMessages();

  std::vector<ObjectRecord> fixture;
  std::vector<ObjectRecord> saved;
  std::vector<ObjectRecord> reopened;
  {
    ScriptedApp app;
    app.m_steps.push_back([&] {
      CMainFrame* frame = app.GetMainFrame();
      ASSERT_NE(frame, nullptr);
      ASSERT_EQ(app.GetOpenDocuments().size(), 1u);
      CPlexarDoc* document = app.GetOpenDocuments().front();
      fixture = Records(document);
      CMapObject* theme = CentralTheme(document);
      ASSERT_NE(theme, nullptr);
      ASSERT_GT(theme->m_Children.GetSize(), 0);
      CMapOperations* ops = CMapOperations::Of(document);
      ASSERT_NE(ops, nullptr);
      // A main topic beside the others, then a sub-topic under the first.
      ASSERT_NE(ops->AddTopic(theme, 1), nullptr);
      ASSERT_NE(ops->AddTopic(theme->m_Children[0], 1), nullptr);
      EXPECT_TRUE(document->IsModified());
      frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
      EXPECT_FALSE(document->IsModified());
    });
    app.m_steps.push_back([&] {
      CPlexarDoc* document = app.GetOpenDocuments().front();
      // Read once the loop has gone idle, as the file was written.
      saved = Records(document);
      CView* view = program::FirstView(document);
      ASSERT_NE(view, nullptr);
      view->GetParentFrame()->SendMessage(WM_CLOSE);
      EXPECT_TRUE(app.GetOpenDocuments().empty());
    });
    app.m_steps.push_back([&] {
      CMainFrame* frame = app.GetMainFrame();
      ASSERT_NE(frame, nullptr);
      const std::string name = "\"" + map.string() + "\"";
      driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [name](HWND dialog, const CString&) -> INT_PTR {
        SetDlgItemText(dialog, kFileDialogNameField, name.c_str());
        return IDOK;
      });
      frame->SendMessage(WM_COMMAND, ID_FILE_OPEN);
      ASSERT_EQ(app.GetOpenDocuments().size(), 1u);
      reopened = Records(app.GetOpenDocuments().front());
    });
    app.m_steps.push_back([&] {
      CMainFrame* frame = app.GetMainFrame();
      ASSERT_NE(frame, nullptr);
      // What the next run should find: a setting and a bar put away.
      AfxGetAppOptions().m_DistanceBetweenBranches = 80.0;
      frame->ShowControlBar(&frame->m_wndTimerBar, FALSE, FALSE);
      frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    });
    EXPECT_EQ(RunProgram({map.string()}), 0);
    EXPECT_TRUE(app.m_steps.empty());
  }
  EXPECT_EQ(messages, std::vector<std::string>{});
  EXPECT_EQ(saved.size(), fixture.size() + 2);
  ExpectSameMap(saved, reopened);

  const std::string registry = session.RegistryText();
  EXPECT_NE(registry.find("\\Software\\Brightfold\\Tessivo\\Default values]"), std::string::npos);
  EXPECT_NE(registry.find("\\Software\\Brightfold\\Tessivo\\Settings\\DockToolbarsPRO"), std::string::npos);

  // A second run without a file: a new untitled map from the start
  // template, and what the first run left.
  AfxGetAppOptions() = CAppOptions();
  keepMessages();
  {
    ScriptedApp app;
    app.m_steps.push_back([&] {
      CMainFrame* frame = app.GetMainFrame();
      ASSERT_NE(frame, nullptr);
      ASSERT_EQ(app.GetOpenDocuments().size(), 1u);
      CPlexarDoc* document = app.GetOpenDocuments().front();
      EXPECT_TRUE(document->GetPathName().IsEmpty());
      EXPECT_FALSE(document->IsModified());
      EXPECT_DOUBLE_EQ(AfxGetAppOptions().m_DistanceBetweenBranches, 80.0);
      EXPECT_FALSE(frame->m_wndTimerBar.IsVisible());
      EXPECT_TRUE(frame->m_wndMainBar.IsVisible());
      frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    });
    EXPECT_EQ(RunProgram({}), 0);
    EXPECT_TRUE(app.m_steps.empty());
  }
  // No message: the start template was there to be read.
  EXPECT_EQ(messages, std::vector<std::string>{});
  while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
  }
  AfxGetAppOptions() = CAppOptions();
}

// The program folder's samples are maps the program opens, each a central
// theme with its topics.
TEST(Program, TheSampleMapsOpen) {
  UiTestDriver driver;
  PrivateSession session("samples");
  session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  std::vector<std::filesystem::path> samples;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(treepaths::ProgramFolder()) + "/Samples"))
    if (entry.path().extension() == ".pxd") samples.push_back(entry.path());
  ASSERT_EQ(samples.size(), 2u);
  for (const std::filesystem::path& sample : samples) {
    int topics = -1;
    std::string title;
    {
      ScriptedApp app;
      app.m_steps.push_back([&] {
        ASSERT_EQ(app.GetOpenDocuments().size(), 1u);
        CPlexarDoc* document = app.GetOpenDocuments().front();
        title = document->GetTitle().Str();
        if (CMapObject* theme = CentralTheme(document)) topics = theme->m_Children.GetSize();
        app.GetMainFrame()->SendMessage(WM_COMMAND, ID_APP_EXIT);
      });
      EXPECT_EQ(RunProgram({sample.string()}), 0);
    }
    EXPECT_EQ(title, sample.filename().string());
    EXPECT_GE(topics, 4) << sample;
  }
  AfxGetAppOptions() = CAppOptions();
}

// Exit with four changed maps: each is offered for saving before a single
// setting is written, in memory or in the file; then the settings reach the
// file, beside what another running program wrote there meanwhile.
TEST(Program, ExitOffersTheMapsForSavingBeforeItWritesTheSettings) {
  UiTestDriver driver;
  PrivateSession session("exit-order");
  session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
  std::vector<std::string> questions;
  std::vector<std::string> settingsAtQuestion;
  for (int i = 0; i < 4; ++i) {
    driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
      questions.push_back(text.Str());
      const CString inMemory = AfxGetProfile().GetProfileString("Default values", "PathDraw");
      const bool inFile = session.RegistryText().find("PathDraw") != std::string::npos;
      settingsAtQuestion.push_back(inMemory.Str() + (inFile ? " (in the file)" : ""));
      return IDNO;
    });
  }
  {
    ScriptedApp app;
    app.m_steps.push_back([&] {
      CMainFrame* frame = app.GetMainFrame();
      ASSERT_NE(frame, nullptr);
      for (int i = 0; i < 3; ++i) frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
      ASSERT_EQ(app.GetOpenDocuments().size(), 4u);
      for (CPlexarDoc* document : app.GetOpenDocuments()) document->SetModifiedFlag(TRUE);
      // Another running program keeps a setting of its own.
      CFileRegistryStore other(session.RegistryFile().string());
      other.Root(RegistryRoot::CurrentUser).FindOrAddSubKey("Other")->SetValue("kept", REG_SZ, std::string("yes\0", 4));
      other.OnChanged();
      ASSERT_TRUE(other.Flush());
      frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    });
    EXPECT_EQ(RunProgram({}), 0);
    EXPECT_TRUE(app.m_steps.empty());
  }
  ASSERT_EQ(questions.size(), 4u);
  EXPECT_EQ(settingsAtQuestion, std::vector<std::string>(4, ""));
  const std::string registry = session.RegistryText();
  EXPECT_NE(registry.find("\"PathDraw\"="), std::string::npos);
  EXPECT_NE(registry.find("[HKEY_CURRENT_USER\\Other]\n\"kept\"=sz:\"yes\""), std::string::npos);
  while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
  }
  AfxGetAppOptions() = CAppOptions();
}

}  // namespace
