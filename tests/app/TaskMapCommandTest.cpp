// "Create a Tessivo from MS Outlook Task list..." in the running program,
// over a task list the test gives: the messages without a list or without
// matching tasks, the map of the tasks with their symbols and notes, a
// missing theme library, and a list that could not be read to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/outlook/COutlookTask.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Paths.h"
#include "resources/resource.h"
#include "tests/app/NewMapFixture.h"
#include "tests/support/FakeTaskSource.h"

namespace {

using Prompt = UiTestDriver::Prompt;

// A task with 90 minutes of total work, which the summary test reads back as "1 hours 30 minutes".
// The status follows the complete flag, so the two can't contradict each other. An importance of 2
// shows up as "High" in the summary.
CTaskSourceItem ScriptedTask(const char* subject, const char* notes, int importance = 1, bool complete = false) {
  CTaskSourceItem item;
  item.subject = subject;
  item.body = notes;
  item.importance = importance;
  item.complete = complete;
  item.status = complete ? 2 : 0;
  item.totalWork = 90;
  return item;
}

// Reads the object's first text block. When that block is missing or of another class the cast
// gives null and the result is an empty string, so a comparison fails instead of crashing. The
// object itself must not be null.
CString TopicText(CMapObject* object) {
  if (auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0))) return block->GetText();
  return CString();
}

class TaskMapCommand : public program::NewMapFixture {
 protected:
  TaskMapCommand() : NewMapFixture("task-map") {}
  // The body of the destructor runs before the members go, so the program stops pointing at
  // m_source while it still exists.
  ~TaskMapCommand() override { SetTaskSource(m_previous); }

  void SetUp() override {
    Start();
    // SetTaskSource hands back the source it replaces, which is kept for the destructor to put
    // back.
    m_previous = SetTaskSource(&m_source);
  }

  // Runs the command with the options dialog answered by OK (all tasks,
  // completed ones left out) when it comes; the messages shown are kept.
  void RunCommand() {
    m_driver.AnswerNext(Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return IDOK; });
    // Three answers are more than the tests here expect, so an unexpected extra message is
    // recorded and fails a comparison instead of waiting for a user.
    for (int i = 0; i < 3; ++i) {
      m_driver.AnswerNext(Prompt::MessageBox, [this](HWND, const CString& text) -> INT_PTR {
        m_messages.emplace_back(static_cast<LPCTSTR>(text));
        return IDOK;
      });
    }
    m_app->OnCmdMsg(ID_CREATE_MAP_FROM_TASKS, CN_COMMAND, nullptr, nullptr);
    m_driver.Pump();
    // Answers left unused go, so that the next run starts afresh.
    UiTestDriver::Answer unused;
    // Each call takes one answer off the queue until none is left. Without this, an OK meant for
    // this run could answer a box of the next one.
    while (UiTestDriver::NextScriptedAnswer(Prompt::MessageBox, &unused)) {
    }
    while (UiTestDriver::NextScriptedAnswer(Prompt::ModalDialog, &unused)) {
    }
  }

  // The topics of the newest document's page, after its central theme.
  struct MapSeen {
    CString theme;
    std::vector<CMapObject*> topics;
  };
  // Looks at the direct members of the root group in the first view of the last document in the
  // list. The pointers returned belong to that document and hold only while it is open. Without a
  // map view or root group the result is empty, and the callers' checks of the topic count fail.
  MapSeen NewestMap() {
    MapSeen seen;
    CPlexarDoc* document = m_app->GetOpenDocuments().back();
    auto* view = dynamic_cast<CPlexarView*>(program::FirstView(document));
    if (view == nullptr || view->m_pRootGroup == nullptr) return seen;
    int themes = 0;
    for (int i = 0; i < view->m_pRootGroup->GetMemberCount(); ++i) {
      CMapObject* member = view->m_pRootGroup->GetMember(i);
      if (member->GetElementType() == 1) {
        ++themes;
        seen.theme = TopicText(member);
      } else if (member->IsBranchTopic()) {
        seen.topics.push_back(member);
      }
    }
    // A second central theme would overwrite the text of the first unnoticed, so the number is
    // checked here.
    EXPECT_EQ(themes, 1);
    return seen;
  }

  FakeTaskSource m_source;
  ITaskSource* m_previous = nullptr;
  // Grows over several runs, as RunCommand only appends; a test that wants the messages of one run
  // clears it first.
  std::vector<std::string> m_messages;
};

TEST_F(TaskMapCommand, WithoutATaskListTheCommandSaysSoUntilOneTurnsUp) {
  m_source.available = false;
  // There is a task in the list, so the message can only come from the source being unavailable
  // and not from an empty list.
  m_source.tasks = {ScriptedTask("Plan", "")};
  RunCommand();
  EXPECT_EQ(m_messages, (std::vector<std::string>{"Can't initialize MS Outlook."}));
  EXPECT_EQ(m_app->GetOpenDocuments().size(), 1u);
  EXPECT_FALSE(m_app->m_bOutlookAvailable);

  // The list found later is used without a restart.
  m_messages.clear();
  m_source.available = true;
  RunCommand();
  EXPECT_TRUE(m_messages.empty());
  EXPECT_TRUE(m_app->m_bOutlookAvailable);
  EXPECT_EQ(m_app->GetOpenDocuments().size(), 2u);
}

TEST_F(TaskMapCommand, AnEmptyListAndAListWithoutMatchesAreToldApart) {
  RunCommand();
  // The list is no longer empty, but its one task is completed and the dialog's defaults leave it
  // out. Both runs add to the same messages, so the expected order also tells which run said what.
  m_source.tasks = {ScriptedTask("Done", "", 1, true)};
  RunCommand();
  EXPECT_EQ(m_messages, (std::vector<std::string>{"Outlook tasks not found.", "No matched tasks found"}));
  EXPECT_EQ(m_app->GetOpenDocuments().size(), 1u) << "no document for no tasks";
}

TEST_F(TaskMapCommand, EachTaskBecomesAMainTopicWithItsSummarySymbolAndNotes) {
  // Four tasks go in and three topics are expected, since "Old one" is complete. The three differ
  // in importance and notes, so that a mix-up between topics would show.
  m_source.tasks = {ScriptedTask("Call the printer", "Ask for the proofs", 2), ScriptedTask("Pay the rent", ""),
                    ScriptedTask("Book the hall", "Room 4", 0), ScriptedTask("Old one", "x", 1, true)};
  RunCommand();
  EXPECT_TRUE(m_messages.empty());
  ASSERT_EQ(m_app->GetOpenDocuments().size(), 2u);
  const MapSeen map = NewestMap();
  EXPECT_STREQ(map.theme, "Outlook tasks");
  ASSERT_EQ(map.topics.size(), 3u);
  std::vector<std::string> subjects;
  for (CMapObject* topic : map.topics) subjects.emplace_back(static_cast<LPCTSTR>(TopicText(topic)));
  // Sorted before comparing, so the test does not depend on the order in which the topics lie in
  // the group.
  std::sort(subjects.begin(), subjects.end());
  EXPECT_EQ(subjects, (std::vector<std::string>{"Book the hall", "Call the printer", "Pay the rent"}));
  for (CMapObject* topic : map.topics) {
    const std::string subject(static_cast<LPCTSTR>(TopicText(topic)));
    SCOPED_TRACE(subject);
    // A topic may keep its members in a separate body; when it has none, the symbol is looked for
    // in the topic itself.
    CMapObject* body = topic->GetTopicBody() != nullptr ? topic->GetTopicBody() : topic;
    std::vector<CMapObject*> symbols;
    for (int i = 0; i < body->GetMemberCount(); ++i)
      if (body->GetMember(i)->GetElementType() == 22) symbols.push_back(body->GetMember(i));
    ASSERT_EQ(symbols.size(), 1u);
    const std::string summary(static_cast<LPCTSTR>(symbols[0]->PeekExtras().m_DblClickText));
    // rfind with position 0 can match only at the start, so this checks that the summary begins
    // with the subject line.
    EXPECT_EQ(summary.rfind("Subject\t\t: " + subject + " \r\n", 0), 0u) << summary;
    EXPECT_NE(summary.find("Estimated time\t: 1 hours 30 minutes \n"), std::string::npos) << summary;
    if (subject == "Pay the rent") {
      EXPECT_STREQ(topic->PeekExtras().m_Description, "");
    } else if (subject == "Call the printer") {
      EXPECT_STREQ(topic->PeekExtras().m_Description, "Further Information:\nAsk for the proofs");
      EXPECT_NE(summary.find("Priority\t\t: High \n"), std::string::npos);
    }
  }
}

TEST_F(TaskMapCommand, AMissingThemeLibraryIsReportedAndLeavesNoDocument) {
  m_source.tasks = {ScriptedTask("Plan", "")};
  // The folder has the expected subfolder but no file in it, so it is the library that is missing
  // and not the folder.
  const std::filesystem::path empty = m_session.Files() / "no-libraries";
  std::filesystem::create_directories(empty / "ZuduDaze");
  const CString programFolder = m_app->m_ProgramFolder;
  m_app->m_ProgramFolder = PathFromNative(empty.string());
  RunCommand();
  // Put back before the first ASSERT, which would leave the test at once and keep the changed
  // folder for whatever runs afterwards.
  m_app->m_ProgramFolder = programFolder;
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_NE(m_messages[0].find("0.pxl"), std::string::npos) << m_messages[0];
  EXPECT_EQ(m_app->GetOpenDocuments().size(), 1u);
}

TEST_F(TaskMapCommand, AListReadHalfWayIsSaidToBeIncompleteAndItsTasksAreMapped) {
  m_source.tasks = {ScriptedTask("One", ""), ScriptedTask("Two", ""), ScriptedTask("Three", "")};
  // The source gives "One" and "Two" and then fails, so "Three" is never read and two topics are
  // expected below.
  m_source.failAfter = 2;
  RunCommand();
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_NE(m_messages[0].find("could not be read to its end"), std::string::npos) << m_messages[0];
  ASSERT_EQ(m_app->GetOpenDocuments().size(), 2u);
  EXPECT_EQ(NewestMap().topics.size(), 2u);
}

}  // namespace
