// Maps from task lists, below the application: the dates of the task
// records, the filter over a task source, the texts a task gives its topic,
// the iCalendar reader, and the options dialog run with a scripted user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/outlook/CICalTaskSource.h"
#include "exchange/outlook/COutlookImportDialog.h"
#include "exchange/outlook/COutlookTask.h"
#include "exchange/outlook/TaskTexts.h"
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CMeasuringDC.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/support/FakeTaskSource.h"
#include "tests/support/HelpWindow.h"

namespace {

// Builds one source item. The status follows the complete flag, 2 for a finished task and 0
// otherwise, so the two can't contradict each other in a test; fields not set here, such as body
// or total work, keep their defaults.
CTaskSourceItem TaskItem(const char* subject, COleDateTime start, COleDateTime due, int importance = 1,
                         bool complete = false) {
  CTaskSourceItem item;
  item.subject = subject;
  item.startDate = start;
  item.dueDate = due;
  item.importance = importance;
  item.complete = complete;
  item.status = complete ? 2 : 0;
  return item;
}

// Routes the task lists to m_source for the length of one test. Resource tables supply the words
// and locale 0x0409, US English, fixes the date order, so that expected texts such as 3/5/2024
// hold on any machine.
class TaskTexts : public ::testing::Test {
 protected:
  TaskTexts() {
    AfxSetResourceTables(&TessivoResourceTables());
    SetUserLocaleForTesting(0x0409);
    // The previous source is kept so that the destructor can put it back. The constructor body
    // runs after the member initializers, so this value isn't overwritten by nullptr.
    m_previous = SetTaskSource(&m_source);
  }
  ~TaskTexts() override {
    // Must happen while m_source is still alive: members are destroyed only after this body, so
    // the global pointer never refers to a dead source.
    SetTaskSource(m_previous);
    SetUserLocaleForTesting(0);
    AfxSetResourceTables(nullptr);
  }

  // Copies the subjects into plain strings in list order, so one comparison checks content, order
  // and count together.
  std::vector<std::string> Subjects(const COutlookTaskList& list) {
    std::vector<std::string> subjects;
    for (int i = 0; i < list.GetSize(); ++i) subjects.emplace_back(static_cast<LPCTSTR>(list.GetAt(i)->m_strSubject));
    return subjects;
  }

  FakeTaskSource m_source;
  ITaskSource* m_previous = nullptr;
};

// The value is a count of days with the time of day as its fraction: 1 March 2024 is day 45352,
// and noon adds 0.5.
TEST(OleDateTime, CountsDaysFromTheLastDaysOf1899) {
  EXPECT_EQ(COleDateTime(1899, 12, 30, 0, 0, 0).m_dt, 0.0);
  EXPECT_EQ(COleDateTime(1900, 1, 1, 0, 0, 0).m_dt, 2.0);
  EXPECT_EQ(COleDateTime(2024, 3, 1, 12, 0, 0).m_dt, 45352.5);
  // Before day 0 the time still counts forward from the day's start.
  const COleDateTime before(-1.25);
  // -1.25 is day -1, 29 December, plus 0.25 of a day, which is 6 o'clock. Treating it as one plain
  // number would land on 18 o'clock of the 28th.
  EXPECT_EQ(before.GetYear(), 1899);
  EXPECT_EQ(before.GetDay(), 29);
  EXPECT_EQ(before.GetHour(), 6);
  const COleDateTime leap(2024, 12, 31, 0, 0, 0);
  EXPECT_EQ(leap.GetDayOfYear(), 366);
  EXPECT_EQ(COleDateTime(2023, 12, 31, 0, 0, 0).GetDayOfYear(), 365);
  // An impossible day isn't rolled over to 1 March; the value becomes invalid and its getters
  // return -1.
  EXPECT_EQ(COleDateTime(2023, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime(2023, 2, 29, 0, 0, 0).GetYear(), -1);
  EXPECT_EQ(COleDateTime(1e12).GetStatus(), COleDateTime::invalid);
  // A default date counts as valid, so "no date" has to be marked explicitly by whoever fills a
  // task.
  EXPECT_EQ(COleDateTime().GetStatus(), COleDateTime::valid);
}

// Zero gives no text at all, a part that is zero is left out, and the unit words stay plural: 60
// gives "1 hours", and 125 splits into 2 * 60 + 5.
TEST_F(TaskTexts, DurationsInHoursAndMinutes) {
  const struct {
    int minutes;
    const char* text;
  } cases[] = {{0, ""}, {45, "45 minutes"}, {60, "1 hours"}, {90, "1 hours 30 minutes"}, {125, "2 hours 5 minutes"}};
  for (const auto& c : cases) EXPECT_STREQ(FormatDuration(c.minutes), c.text) << c.minutes;
}

// The whole text is compared, including tabs, the blank before each line end and the \r\n that
// only the subject line has. The start time of 9:30 must not show, and an estimate of 0 leaves its
// label with nothing after it.
TEST_F(TaskTexts, TheSummaryNamesPriorityAndStatusInWords) {
  COutlookTask task;
  task.m_strSubject = "Write report";
  task.m_dtStart = COleDateTime(2024, 3, 5, 9, 30, 0);
  task.m_dtDue = COleDateTime(2024, 3, 7, 0, 0, 0);
  task.m_nPriority = 1;
  task.m_nStatus = 2;
  task.m_nPercentComplete = 100;
  task.m_nEstimatedTime = 0;
  task.m_nActualTime = 90;
  EXPECT_STREQ(FormatTaskSummary(task),
               "Subject\t\t: Write report \r\nBegin date\t: 3/5/2024 \nDue date\t: 3/7/2024 \n"
               "Priority\t\t: Normal \n\nStatus\t\t: Task complete \nComplete\t: 100% \n\n"
               "Estimated time\t:  \nActual time\t: 1 hours 30 minutes ");
  // Numbers outside the known words, above or below, leave the text after the label blank while
  // the label itself stays.
  task.m_nPriority = 7;
  task.m_nStatus = -1;
  const CString unknown = FormatTaskSummary(task);
  EXPECT_NE(unknown.Find("Priority\t\t:  \n"), -1);
  EXPECT_NE(unknown.Find("Status\t\t:  \n"), -1);
}

TEST_F(TaskTexts, NotesAreIntroducedOnlyWhenThereAreAny) {
  COutlookTask task;
  EXPECT_STREQ(FormatTaskNotes(task), "");
  task.m_strNotes = "Ask Ann first";
  EXPECT_STREQ(FormatTaskNotes(task), "Further Information:\nAsk Ann first");
}

// Widths are measured from the screen font rather than written down, so the expected breaks hold
// whatever font is in use.
TEST_F(TaskTexts, WrappingBreaksAtTheLastSpaceOrBeforeTheCharacterThatReachedTheWidth) {
  UiTestDriver driver;
  // One entry per byte value, because GetCharWidth fills both ends of the range 0 to 255.
  std::vector<int> widths(256, 0);
  {
    CMeasuringDC screen;
    ASSERT_NE(screen.GetDC(), nullptr);
    screen.GetDC()->GetCharWidth(0, 255, widths.data());
  }
  auto measure = [&](const char* text) {
    int sum = 0;
    // Without the cast, a byte above 127 could become a negative index where char is signed.
    for (const char* c = text; *c != '\0'; ++c) sum += widths[static_cast<unsigned char>(*c)];
    return sum;
  };
  // A table still full of zeros would make each measured width 0 and the cases below meaningless.
  ASSERT_GT(widths[' '], 0);
  // A line breaks once its width reaches the limit, so one unit more than "alpha beta" lets
  // exactly that text fit. The space after it reaches the limit and is replaced by the break.
  const int width = measure("alpha beta") + 1;
  EXPECT_STREQ(WrapTextToWidth("alpha beta ab cd", width), "alpha beta\nab cd");
  // If the sum ran on across the line break, "beta ab" would be broken a second time before "ab".
  EXPECT_STREQ(WrapTextToWidth("alpha\nbeta ab", width), "alpha\nbeta ab") << "a line break starts over";
  // Three letters fit and the fourth reaches the limit, so eight letters split into 3, 3 and 2.
  const int narrow = measure("aaa") + 1;
  EXPECT_STREQ(WrapTextToWidth("aaaaaaaa", narrow), "aaa\naaa\naa") << "no space: before the character";
  EXPECT_STREQ(WrapTextToWidth("", narrow), "");
}

TEST_F(TaskTexts, DateModesMatchTheCalendarDayOfTheSameYearOnly) {
  const COleDateTime day(2024, 3, 5, 0, 0, 0);
  // Both are day 65: 31 + 29 + 5 in the leap year and 31 + 28 + 6 in 2023. A filter comparing only
  // the day of the year would wrongly take this task.
  const COleDateTime otherYear(2023, 3, 6, 0, 0, 0);  // the same day of the year as 2024-03-05
  ASSERT_EQ(otherYear.GetDayOfYear(), day.GetDayOfYear());
  // The tasks carry 17:45 while the question is asked for midnight, so the match has to ignore the
  // time of day.
  const COleDateTime later(2024, 3, 5, 17, 45, 0);
  // A real date that simply doesn't match, so each task can be found through one of its dates
  // only.
  const COleDateTime none(2024, 4, 1, 0, 0, 0);
  m_source.tasks = {TaskItem("starts today", later, none), TaskItem("due today", none, later),
                    TaskItem("other year", otherYear, otherYear), TaskItem("done today", later, later, 1, true)};
  COutlookTaskList list;
  EXPECT_TRUE(list.LoadByStartDate(day, false));
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"starts today"}));
  // A second load on the same list replaces the first result: "starts today" is gone, and the
  // finished task now appears because completed ones are asked for.
  EXPECT_TRUE(list.LoadByDueDate(day, true));
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"due today", "done today"}));
  EXPECT_FALSE(list.NothingSeen());
}

// Priority must match exactly, not as a minimum: asking for 1 gives only "normal", although two
// tasks with 2 exist. The completed flag applies on top of any mode, and source order is kept.
TEST_F(TaskTexts, PriorityAndCompletedFilters) {
  const COleDateTime day(2024, 3, 5, 0, 0, 0);
  m_source.tasks = {TaskItem("low", day, day, 0), TaskItem("high", day, day, 2), TaskItem("high done", day, day, 2, true),
                    TaskItem("normal", day, day, 1)};
  COutlookTaskList list;
  list.LoadByPriority(2, false);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"high"}));
  list.LoadByPriority(2, true);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"high", "high done"}));
  list.LoadAll(false);
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"low", "high", "normal"}));
  list.LoadByPriority(1, false);
  EXPECT_EQ(list.GetSize(), 1);

  // Items seen but none taken is not an empty task list.
  list.LoadByStartDate(COleDateTime(2000, 1, 1, 0, 0, 0), true);
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_FALSE(list.NothingSeen());
  // With an empty source the load still succeeds; only NothingSeen tells this case from a filter
  // that took nothing.
  m_source.tasks.clear();
  EXPECT_TRUE(list.LoadAll(true));
  EXPECT_TRUE(list.NothingSeen());
}

TEST_F(TaskTexts, AScanThatFailsKeepsTheTasksReadBeforeIt) {
  const COleDateTime day(2024, 3, 5, 0, 0, 0);
  m_source.tasks = {TaskItem("one", day, day), TaskItem("two", day, day), TaskItem("three", day, day)};
  // The source hands over two items and then fails, so the caller gets false together with a
  // usable partial list.
  m_source.failAfter = 2;
  COutlookTaskList list;
  EXPECT_FALSE(list.LoadAll(true));
  EXPECT_EQ(Subjects(list), (std::vector<std::string>{"one", "two"}));
  // Having no source is a failed load, not an empty one. The fixture's destructor still restores
  // the earlier source afterwards.
  SetTaskSource(nullptr);
  EXPECT_FALSE(list.LoadAll(true));
}

// ---- the iCalendar reader ----

constexpr char kThreeTasks[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//tests//tasks//EN\r\n"
    "BEGIN:VTODO\r\nUID:1\r\nSUMMARY:Call the printer\r\nDESCRIPTION:Ask for the proofs\\nby Friday\r\n"
    "DTSTART:20240305T093000\r\nDUE;VALUE=DATE:20240307\r\nPRIORITY:1\r\nSTATUS:IN-PROCESS\r\n"
    "PERCENT-COMPLETE:40\r\nDURATION:PT1H30M\r\nCATEGORIES:Work\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:2\r\nSUMMARY:Pay the rent\r\nPRIORITY:5\r\nSTATUS:COMPLETED\r\n"
    "COMPLETED:20240301T120000Z\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:3\r\nSUMMARY:Caf\xC3\xA9 plans\r\nPRIORITY:9\r\nEND:VTODO\r\n"
    "END:VCALENDAR\r\n";

TEST(ICalTasks, ToDoItemsBecomeTaskItemsInOrder) {
  std::vector<CTaskSourceItem> items;
  ASSERT_TRUE(CICalTaskSource::ParseTasks(kThreeTasks, items));
  ASSERT_EQ(items.size(), 3u);
  const CTaskSourceItem& first = items[0];
  EXPECT_STREQ(first.subject, "Call the printer");
  // The escaped \n inside the calendar text becomes a real line break.
  EXPECT_STREQ(first.body, "Ask for the proofs\nby Friday");
  EXPECT_EQ(first.startDate, COleDateTime(2024, 3, 5, 9, 30, 0));
  // A date without a time is read as midnight of that day.
  EXPECT_EQ(first.dueDate, COleDateTime(2024, 3, 7, 0, 0, 0));
  // iCalendar ranks 1 as highest and 9 as lowest, the program the other way round: 1 becomes 2, 5
  // becomes 1 and 9 becomes 0.
  EXPECT_EQ(first.importance, 2);
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.percentComplete, 40);
  // PT1H30M is 60 + 30 minutes.
  EXPECT_EQ(first.totalWork, 90);
  EXPECT_FALSE(first.complete);

  EXPECT_EQ(items[1].importance, 1);
  EXPECT_TRUE(items[1].complete);
  EXPECT_EQ(items[1].status, 2);
  // This item has no PERCENT-COMPLETE line; the 100 follows from its being completed.
  EXPECT_EQ(items[1].percentComplete, 100);
  EXPECT_NE(items[1].dueDate.GetStatus(), COleDateTime::valid) << "no due date";
  EXPECT_STREQ(items[1].dueDate.Format(VAR_DATEVALUEONLY), "");

  EXPECT_EQ(items[2].importance, 0);
  // The file holds é as the two UTF-8 bytes C3 A9, and the item must hold it as the single byte
  // E9.
  EXPECT_STREQ(items[2].subject, "Caf\xE9 plans") << "the program's code page";
}

TEST(ICalTasks, DamagedTextIsRefusedAndAFaultyItemEndsTheScan) {
  for (const char* text : {"", "not a calendar", "BEGIN:VTODO\r\nSUMMARY:x\r\nEND:VTODO\r\n", "\x00\x01\xff"}) {
    std::vector<CTaskSourceItem> items;
    EXPECT_FALSE(CICalTaskSource::ParseTasks(text, items)) << text;
    EXPECT_TRUE(items.empty());
  }
  // Swaps the ten characters of "PRIORITY:5", which occur only in the second item, for an
  // unreadable due date. The first and third items remain well formed.
  const std::string faulty = std::string(kThreeTasks).replace(std::string(kThreeTasks).find("PRIORITY:5"), 10,
                                                                 "DUE:garbage");
  std::vector<CTaskSourceItem> items;
  EXPECT_FALSE(CICalTaskSource::ParseTasks(faulty, items));
  // The scan doesn't skip ahead: the sound third item is lost too, and false tells the caller that
  // the list is incomplete.
  ASSERT_EQ(items.size(), 1u) << "the item before the faulty one";
  EXPECT_STREQ(items[0].subject, "Call the printer");
}

// The desktop's list when there is one; otherwise a file the user chooses,
// and without one no task list at all.
TEST(ICalTasks, ThePersonalListOrAChosenFileIsRead) {
  UiTestDriver driver;
  // The process id keeps test runs at the same time out of each other's directories.
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("tessivo-ical-source-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data / "evolution/tasks/system");
  const char* previousData = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer from getenv; afterwards that pointer is only
  // compared with null.
  const std::string kept = previousData != nullptr ? previousData : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const std::filesystem::path chosen = data / "chosen.ics";
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything reads it. Binary mode keeps the \r\n as written.
  std::ofstream(chosen, std::ios::binary) << kThreeTasks;

  CICalTaskSource source;
  int asked = 0;
  // The answer has to be queued before IsAvailable, since that call itself opens the file dialog.
  driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND, const CString&) -> INT_PTR {
    ++asked;
    return IDCANCEL;
  });
  EXPECT_FALSE(source.IsAvailable()) << "no list and the dialog cancelled";
  EXPECT_EQ(asked, 1);

  driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [&](HWND host, const CString&) -> INT_PTR {
    ++asked;
    SetDlgItemText(host, kFileDialogNameField, chosen.c_str());
    return IDOK;
  });
  EXPECT_TRUE(source.IsAvailable());
  std::vector<CTaskSourceItem> items;
  EXPECT_TRUE(source.ReadItems(items));
  EXPECT_EQ(items.size(), 3u);

  // A list under XDG_DATA_HOME now exists, and it wins over the file chosen a moment ago.
  std::ofstream(data / "evolution/tasks/system/tasks.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSUMMARY:Mine\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
  EXPECT_TRUE(source.IsAvailable());
  EXPECT_EQ(asked, 2) << "the personal list needs no question";
  items.clear();
  EXPECT_TRUE(source.ReadItems(items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_STREQ(items[0].subject, "Mine");

  // An unset variable and an empty one are different states, so the variable is removed again if
  // it wasn't there before.
  if (previousData != nullptr) {
    setenv("XDG_DATA_HOME", kept.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  std::filesystem::remove_all(data);
}

// ---- the options dialog ----

bool TaskButtonChecked(HWND dialog, int id) {
  return ::SendMessage(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
// The click is sent, not posted, so the dialog has already reacted when the call returns and its
// state can be checked on the next line.
void ClickTaskButton(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
bool TaskControlEnabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

// Gives the dialog a main window and an application object. The application lets go of the window
// before it is destroyed, so it never points to a dead one.
class TaskOptionsDialog : public ::testing::Test {
 protected:
  TaskOptionsDialog() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
  }
  ~TaskOptionsDialog() override {
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  // Runs the dialog once with a scripted user. The priority names must be set before DoModal,
  // because the list is filled from them; the script must be queued first too, as DoModal returns
  // only after the script has chosen a button. The result is DoModal's own.
  INT_PTR Run(COutlookImportDialog& dialog, const std::function<INT_PTR(HWND)>& user) {
    dialog.m_strPriority[0] = "Low";
    dialog.m_strPriority[1] = "Normal";
    dialog.m_strPriority[2] = "High";
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) { return user(hwnd); });
    return dialog.DoModal();
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
};

// Opens the dialog in each of the four modes and clicks through all four buttons each time, so the
// enabled controls are checked both as first shown and after a change.
TEST_F(TaskOptionsDialog, EachModeEnablesItsOwnControl) {
  const struct {
    int mode;
    int button;
    bool begin, due, list;
  } cases[] = {{0, IDC_TASKS_ALL, false, false, false},
               {1, IDC_TASKS_BEGIN_DATE, true, false, false},
               {2, IDC_TASKS_DUE_DATE, false, true, false},
               {3, IDC_TASKS_PRIORITY, false, false, true}};
  for (const auto& opened : cases) {
    COutlookImportDialog dialog(nullptr);
    dialog.m_nMode = opened.mode;
    Run(dialog, [&](HWND hwnd) {
      EXPECT_TRUE(TaskButtonChecked(hwnd, opened.button)) << opened.mode;
      EXPECT_EQ(TaskControlEnabled(hwnd, IDC_TASKS_BEGIN_PICKER), opened.begin) << opened.mode;
      EXPECT_EQ(TaskControlEnabled(hwnd, IDC_TASKS_DUE_PICKER), opened.due) << opened.mode;
      EXPECT_EQ(TaskControlEnabled(hwnd, IDC_TASKS_PRIORITY_LIST), opened.list) << opened.mode;
      EXPECT_FALSE(TaskButtonChecked(hwnd, IDC_TASKS_INCLUDE_COMPLETED));
      for (const auto& clicked : cases) {
        ClickTaskButton(hwnd, clicked.button);
        EXPECT_EQ(TaskControlEnabled(hwnd, IDC_TASKS_BEGIN_PICKER), clicked.begin) << clicked.mode;
        EXPECT_EQ(TaskControlEnabled(hwnd, IDC_TASKS_DUE_PICKER), clicked.due) << clicked.mode;
        EXPECT_EQ(TaskControlEnabled(hwnd, IDC_TASKS_PRIORITY_LIST), clicked.list) << clicked.mode;
      }
      return IDCANCEL;
    });
    // The last click was on the priority button, mode 3, and leaving with Cancel doesn't take that
    // back.
    EXPECT_EQ(dialog.m_nMode, 3) << "a radio button sets the mode at once";
  }
}

TEST_F(TaskOptionsDialog, OkReadsThePickerOfTheChosenModeOnly) {
  // The fields run year, month, weekday, day, hour: Tuesday 5 March 2024, 10:00. The pickers start
  // from this day.
  m_driver.Clock().SetLocalTime(SYSTEMTIME{2024, 3, 2, 5, 10, 0, 0, 0});
  COutlookImportDialog dialog(nullptr);
  // Begin date, a later day, then All: the date stays unread.
  EXPECT_EQ(Run(dialog,
                [&](HWND hwnd) {
                  ClickTaskButton(hwnd, IDC_TASKS_BEGIN_DATE);
                  m_driver.PressKey(::GetDlgItem(hwnd, IDC_TASKS_BEGIN_PICKER), VK_UP);
                  ClickTaskButton(hwnd, IDC_TASKS_ALL);
                  return IDOK;
                }),
            IDOK);
  EXPECT_EQ(dialog.m_nMode, 0);
  EXPECT_EQ(dialog.m_dtDate.m_dt, 0.0);

  COutlookImportDialog dated(nullptr);
  Run(dated, [&](HWND hwnd) {
    ClickTaskButton(hwnd, IDC_TASKS_DUE_DATE);
    HWND picker = ::GetDlgItem(hwnd, IDC_TASKS_DUE_PICKER);
    ::SetFocus(picker);
    // Each press moves the date on by one day, from the 5th to the 7th.
    m_driver.PressKey(picker, VK_UP);
    m_driver.PressKey(picker, VK_UP);
    ClickTaskButton(hwnd, IDC_TASKS_INCLUDE_COMPLETED);
    return IDOK;
  });
  EXPECT_EQ(dated.m_nMode, 2);
  // Compared with midnight although the clock stood at 10:00, so the time of day must not slip
  // into the date.
  EXPECT_EQ(dated.m_dtDate, COleDateTime(2024, 3, 7, 0, 0, 0));
  EXPECT_TRUE(dated.m_bIncludeCompleted);
}

TEST_F(TaskOptionsDialog, PriorityReadsThePresetEntryOfTheList) {
  COutlookImportDialog dialog(nullptr);
  dialog.m_nPriority = 7;  // whatever came before, the list decides
  Run(dialog, [&](HWND hwnd) {
    ClickTaskButton(hwnd, IDC_TASKS_PRIORITY);
    ::SendMessage(::GetDlgItem(hwnd, IDC_TASKS_PRIORITY_LIST), CB_SETCURSEL, 1, 0);
    return IDOK;
  });
  // CB_SETCURSEL sends the dialog no change notice, so the selection has to be read from the list
  // when OK is pressed.
  EXPECT_EQ(dialog.m_nMode, 3);
  EXPECT_EQ(dialog.m_nPriority, 1);

  COutlookImportDialog preset(nullptr);
  Run(preset, [&](HWND hwnd) {
    HWND list = ::GetDlgItem(hwnd, IDC_TASKS_PRIORITY_LIST);
    EXPECT_EQ(::SendMessage(list, CB_GETCOUNT, 0, 0), 3);
    // Entry 1 is selected without any action by the user, so choosing the priority mode and
    // pressing OK at once gives 1.
    EXPECT_EQ(::SendMessage(list, CB_GETCURSEL, 0, 0), 1) << "Normal";
    ClickTaskButton(hwnd, IDC_TASKS_PRIORITY);
    return IDOK;
  });
  EXPECT_EQ(preset.m_nPriority, 1);
}

TEST_F(TaskOptionsDialog, HelpKeysAndCancel) {
  COutlookImportDialog dialog(nullptr);
  EXPECT_EQ(Run(dialog,
                [&](HWND hwnd) {
                  ClickTaskButton(hwnd, IDC_TASKS_DUE_DATE);
                  m_driver.PressKey(hwnd, VK_F1);
                  // Shift is held down around the second F1, so both plain and shifted help keys
                  // are tried.
                  m_driver.KeyDown(hwnd, VK_SHIFT);
                  m_driver.PressKey(hwnd, VK_F1);
                  m_driver.KeyUp(hwnd, VK_SHIFT);
                  // Checked inside the script, because the window is gone once Run returns.
                  EXPECT_TRUE(::IsWindowVisible(hwnd)) << "no help page ends the dialog";
                  return IDCANCEL;
                }),
            IDCANCEL);
  EXPECT_EQ(m_main->requests, 0) << "the dialog has no help page";
}

}  // namespace
