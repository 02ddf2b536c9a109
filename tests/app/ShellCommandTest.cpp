// The command line: files opened by their kind, the blank start-up
// document, the shell commands of a start (new with the start dialog, open,
// print, print to, DDE, unregister, nothing) and the file-type rows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/AppInfo.h"
#include "platform/gdi/Printer.h"
#include "platform/shell/Registry.h"
#include "platform/ui/MessageLoop.h"
#include "tests/app/ShellSupport.h"

namespace shelltests {
namespace {

using Outcome = CPlexarApp::CStartDialogOutcome;

// Message and title in the form PromptTexts gives them, joined by " | ".
const std::string kNotOurs = "Tessivo cannot open the file because it's not a Plexar file. | Open";

// The default value of a key of the classes root; "-" when the key is
// missing, "?" when the value is not a REG_SZ of the text's own length.
std::string ClassText(const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return "-";
  char buffer[1024] = {};
  // In: the room in the buffer. Out: the number of bytes the value has.
  DWORD size = sizeof buffer;
  DWORD type = 0;
  const LONG result = RegQueryValueEx(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(handle);
  // "Plexar.Document" has 15 characters, so a stored size of 16, with the terminator counted,
  // gives "?". The buffer starts out zeroed, which lets strlen find the end of a value stored
  // without a terminator.
  if (result != ERROR_SUCCESS || type != REG_SZ || size != std::strlen(buffer)) return "?";
  return std::string(buffer, size);
}

// Reads a named value of the launcher's key. A missing key and a missing value both give "-", so
// that answer alone does not tell which of the two is absent.
std::string LauncherText(const char* name) {
  HKEY handle = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Brightfold\\PXLaunch", 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return "-";
  char buffer[1024] = {};
  DWORD size = sizeof buffer;
  const LONG result = RegQueryValueEx(handle, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(handle);
  return result == ERROR_SUCCESS ? std::string(buffer, size) : "-";
}

class ShellCommandTest : public ShellTest {
 protected:
  // Sets the command and the file only; a test that prints to a named printer fills in the
  // printer, driver and port itself.
  static void Fill(CCommandLineInfo& info, CCommandLineInfo::ShellCommand command, const std::string& file) {
    info.m_nShellCommand = command;
    info.m_strFileName = file.c_str();
  }
  BOOL Process(CCommandLineInfo::ShellCommand command, const std::string& file = {}) {
    // The command line lives only for this call, so the application must not keep a pointer to it.
    // Other tests check that m_pCmdInfo is null afterwards.
    CCommandLineInfo info;
    Fill(info, command, file);
    return m_app.ProcessShellCommand(info);
  }
  void ScriptStartDialog(Outcome outcome) {
    // Stands in for the real dialog: it counts the call, checks the parent and returns the fixed
    // outcome. It stays in place until another one is set, so a test can also use it to show that
    // the dialog was not asked for.
    m_app.m_RunStartDialog = [this, outcome](CWnd* parent) {
      ++m_startDialogRuns;
      EXPECT_EQ(parent, m_app.m_pMainWnd);
      return outcome;
    };
  }
  // The next file dialog is cancelled; counts the dialogs shown.
  void CancelNextFileDialog() {
    m_driver.AnswerNext(UiTestDriver::Prompt::FileDialog, [this](HWND, const CString&) -> INT_PTR {
      // Counted in the answer itself, so the number stays 0 when the expected dialog does not
      // appear.
      ++m_fileDialogs;
      return IDCANCEL;
    });
  }
  // Clears what the cases compare: documents, recorded calls, opened libraries and prompts. The
  // recorded prints and the requests at a new view are not among them; tests that look at those
  // clear them on their own.
  void CloseAll() {
    m_app.CloseAllDocuments(FALSE);
    m_app.calls.clear();
    m_app.bar.opened.clear();
    m_prompt.shown.clear();
  }

  int m_startDialogRuns = 0;
  int m_fileDialogs = 0;
};

// ---- Files named on the command line ----

TEST_F(ShellCommandTest, CommandLineFilesOpenByTheirKind) {
  const std::string plan = SaveMap("Plan.PXD");
  // These copies hold a real map under other names, so a different result can only come from the
  // name.
  std::filesystem::copy_file(plan, File("lower.pxd"));
  std::filesystem::copy_file(plan, File("Old.QVT"));
  std::filesystem::copy_file(plan, File("Bare"));
  for (const char* name : {"Shapes.PXL", "Team.PXW", "Export.PXX", "Slides.PPT", "Notes.xyz"}) WriteFile(name, "x");
  WriteFile("Start.PXT", "not a template");
  struct Case {
    std::string name;  // "" opens nothing by name
    bool mainWindow;
    int documents;
    std::vector<std::string> calls;
    std::vector<std::string> libraries;
    std::vector<std::string> prompts;
  };
  const std::string missing = File("Gone.pxd");
  // A library needs a main window: Shapes.PXL opens with one and is silently left alone without
  // it. A name without an extension is opened as a map, and no name at all gives a blank document.
  const Case cases[] = {
      {"Plan.PXD", false, 1, {}, {}, {}},
      {"lower.pxd", false, 1, {}, {}, {}},
      {"Old.QVT", false, 1, {}, {}, {}},
      {"Bare", false, 1, {}, {}, {}},
      {"", false, 1, {}, {}, {}},
      {"Shapes.PXL", true, 0, {}, {"Shapes.PXL"}, {}},
      {"Shapes.PXL", false, 0, {}, {}, {}},
      {"Team.PXW", false, 0, {"workspace Team.PXW"}, {}, {}},
      {"Start.PXT", false, 0, {}, {}, {"Cannot open the file " + File("Start.PXT") + ". | Open Template"}},
      // The shell sends XML documents to the program; they open as File
      // Open opens them.
      {"Export.PXX", false, 0, {"xml Export.PXX"}, {}, {}},
      {"Slides.PPT", false, 0, {"presentation Slides.PPT"}, {}, {}},
      {"Notes.xyz", false, 0, {}, {}, {kNotOurs}},
      {"Gone.pxd", false, 0, {}, {}, {"Cannot open the file " + missing + ". | Open"}},
  };
  // A frame object without a window behind it. It is enough to make the application's main window
  // pointer non-null.
  CFrameWnd stillborn;
  for (const Case& c : cases) {
    CloseAll();
    m_app.m_pMainWnd = c.mainWindow ? &stillborn : nullptr;
    const std::string path = c.name.empty() ? std::string() : File(c.name);
    // The answer is TRUE in every case, also when the user was told that the file cannot be
    // opened. The outcome shows only in the documents, calls and prompts below.
    EXPECT_TRUE(m_app.OpenCommandLineFile(c.name.empty() ? nullptr : path.c_str())) << c.name;
    EXPECT_EQ(DocumentCount(), c.documents) << c.name;
    if (c.documents == 1 && !c.name.empty()) EXPECT_EQ(Document(0)->GetPathName().Str(), path) << c.name;
    EXPECT_EQ(m_app.calls, c.calls) << c.name;
    EXPECT_EQ(m_app.bar.opened, c.libraries) << c.name;
    EXPECT_EQ(PromptTexts(), c.prompts) << c.name;
  }
  // The template road was taken, and left again.
  EXPECT_EQ(m_app.m_Flags.templateOpening, 0);
  // The frame is a local of this test and goes before the fixture does, so the application must
  // not be left pointing at it.
  m_app.m_pMainWnd = nullptr;
}

TEST_F(ShellCommandTest, TheBlankStartupDocumentGivesWayOnlyToAFileThatOpened) {
  const std::string plan = SaveMap("Plan.PXD");
  const std::string damaged = WriteFile("Damaged.pxd", "this is no map");
  CreateRecordingMainWindow();
  // With the start dialog off, a new-file start makes the blank document without asking.
  AfxGetAppOptions().m_ShowStartDialog = 0;
  // Brings the application to the state right after a plain start: one blank document, marked as
  // the one a file may replace.
  auto start = [this] {
    CloseAll();
    EXPECT_TRUE(Process(CCommandLineInfo::FileNew));
    EXPECT_EQ(DocumentCount(), 1);
    EXPECT_TRUE(m_app.m_StartupDocumentMark);
    return Document(0);
  };

  // A file that does not open leaves the user the blank document.
  CPlexarDoc* blank = start();
  m_app.OpenCommandLineFile(damaged.c_str());
  ASSERT_EQ(DocumentCount(), 1);
  // The same object, not merely another blank document made after the failure.
  EXPECT_EQ(Document(0), blank);
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  // rfind with position 0 tests only whether the text begins this way; what the message says after
  // the file name is left open.
  EXPECT_EQ(m_prompt.shown[0].text.rfind("Cannot open the file " + damaged, 0), 0u);

  // One that opens takes its place.
  start();
  m_app.OpenCommandLineFile(plan.c_str());
  // Still one document: the file came in place of the blank one and not beside it.
  ASSERT_EQ(DocumentCount(), 1);
  CPlexarDoc* opened = Document(0);
  EXPECT_EQ(opened->GetPathName().Str(), plan);

  // The same file under another spelling is the document already open.
  const std::string spelling = m_folder.Path() + "/./sub/../Plan.PXD";
  // The folder has to exist, or the file system could not follow "sub/.." in the spelling.
  std::filesystem::create_directory(File("sub"));
  m_app.OpenCommandLineFile(spelling.c_str());
  ASSERT_EQ(DocumentCount(), 1);
  // Opening the file a second time would have made a new object, so the same pointer shows that
  // the two spellings were recognised as one file.
  EXPECT_EQ(Document(0), opened);
}

// ---- The shell command of a start ----

TEST_F(ShellCommandTest, NewFileCarriesOutTheStartDialogsChoice) {
  const std::string plan = SaveMap("Plan.PXD");
  CreateRecordingMainWindow();
  struct Case {
    const char* what;
    // In order: the button that closed the dialog, the choice made in it, and whether the dialog
    // is to be shown again.
    Outcome outcome;
    const char* lastFile;  // "File1" of the recent-file list; null: none
    int documents;
    int fileDialogs;
    std::string requestsAtNewView;
    std::vector<std::string> prompts;
  };
  // The choices 2 to 7 are carried out only with IDOK. An IDOK with choice 0 and a cancel both
  // leave the program without a document and without a prompt. The request text stays empty in the
  // cases that bring up no new view.
  const Case cases[] = {
      {"blank document", {IDOK, 2, 1}, nullptr, 1, 0, "brainstorm 0 assistant 0", {}},
      {"templates", {IDOK, 3, 1}, nullptr, 0, 1, "", {}},
      {"open file", {IDOK, 4, 1}, nullptr, 0, 1, "", {}},
      {"assistant", {IDOK, 5, 1}, nullptr, 0, 0, "brainstorm 0 assistant 1", {}},
      {"brainstorming", {IDOK, 6, 1}, nullptr, 1, 0, "brainstorm 1 assistant 0", {}},
      {"last file", {IDOK, 7, 1}, plan.c_str(), 1, 0, "brainstorm 0 assistant 0", {}},
      {"no last file", {IDOK, 7, 1}, nullptr, 0, 0, "", {"Not files in recent file list | Tessivo"}},
      {"OK on the check box", {IDOK, 0, 1}, nullptr, 0, 0, "", {}},
      {"cancel", {IDCANCEL, 1, 1}, nullptr, 0, 0, "", {}},
  };
  for (const Case& c : cases) {
    CloseAll();
    m_fileDialogs = 0;
    commandtests::g_RequestsAtNewView.clear();
    AfxGetAppOptions().m_ShowStartDialog = 1;
    // A null text removes the entry. The "no last file" case needs this, as it comes right after
    // the one that stored the map's path.
    m_app.WriteProfileString("Recent File List", "File1", c.lastFile);
    if (c.fileDialogs > 0) CancelNextFileDialog();
    ScriptStartDialog(c.outcome);
    // Set on purpose, so that the 0 checked below proves that the start resets it, also after a
    // cancel.
    m_app.m_Flags.templateOpening = 1;

    EXPECT_TRUE(Process(CCommandLineInfo::FileNew)) << c.what;

    EXPECT_EQ(DocumentCount(), c.documents) << c.what;
    EXPECT_EQ(m_fileDialogs, c.fileDialogs) << c.what;
    EXPECT_EQ(commandtests::g_RequestsAtNewView, c.requestsAtNewView) << c.what;
    EXPECT_EQ(PromptTexts(), c.prompts) << c.what;
    EXPECT_EQ(m_app.m_Flags.templateOpening, 0) << c.what;
    // The two requests hold for a single new view. In the assistant case the view saw a 1, and by
    // now the value is back to 0, so the next new map does not get the assistant again.
    EXPECT_EQ(m_app.m_AssistantOnNew, 0) << c.what;
    EXPECT_EQ(m_app.m_BrainstormOnNew, 0) << c.what;
    // A map the user chose in the dialog is not marked as the blank start-up document, so a file
    // opened later does not replace it.
    EXPECT_FALSE(m_app.m_StartupDocumentMark) << c.what;
    EXPECT_EQ(m_app.m_nCmdShow, SW_SHOWNORMAL) << c.what;
    // The dialog stays on: nothing is written.
    EXPECT_EQ(m_app.GetProfileInt("Default values", "ShowStartDlg", 7), 7u) << c.what;
  }
  // One run for each of the nine cases, the cancelled one included.
  EXPECT_EQ(m_startDialogRuns, 9);
}

TEST_F(ShellCommandTest, TheStartDialogsBoxTurnsItOffEvenOnCancel) {
  CreateRecordingMainWindow();
  for (const Outcome outcome : {Outcome{IDCANCEL, 1, 0}, Outcome{IDOK, 2, 0}}) {
    CloseAll();
    // Removed before each run, so that a 0 written by the first outcome cannot pass for one
    // written by the second.
    m_app.WriteProfileString("Default values", "ShowStartDlg", nullptr);
    AfxGetAppOptions().m_ShowStartDialog = 1;
    ScriptStartDialog(outcome);
    EXPECT_TRUE(Process(CCommandLineInfo::FileNew));
    EXPECT_EQ(AfxGetAppOptions().m_ShowStartDialog, 0);
    // The default of 7 would come back if nothing had been written, so 0 has to be a stored value.
    EXPECT_EQ(m_app.GetProfileInt("Default values", "ShowStartDlg", 7), 0u);
  }
  // Off, the next start makes the blank document without asking.
  CloseAll();
  // The scripted dialog is still in place and would count a call; 0 afterwards therefore means
  // that it was not asked for.
  m_startDialogRuns = 0;
  EXPECT_TRUE(Process(CCommandLineInfo::FileNew));
  EXPECT_EQ(m_startDialogRuns, 0);
  EXPECT_EQ(DocumentCount(), 1);
  EXPECT_TRUE(m_app.m_StartupDocumentMark);
}

TEST_F(ShellCommandTest, NewFileWithoutAMainWindowEndsTheStart) {
  // The scripted choice would make a blank document. Neither that document nor a run of the dialog
  // may appear, because the start gives up before asking.
  ScriptStartDialog({IDOK, 2, 1});
  EXPECT_FALSE(Process(CCommandLineInfo::FileNew));
  EXPECT_EQ(m_startDialogRuns, 0);
  EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(ShellCommandTest, OpenDdeAndNothingKeepTheProgramRunning) {
  const std::string plan = SaveMap("Plan.PXD");
  CreateRecordingMainWindow();
  // Set to hidden first, so that the normal state below must come from the command itself.
  m_app.m_nCmdShow = SW_HIDE;
  EXPECT_TRUE(Process(CCommandLineInfo::FileOpen, plan));
  EXPECT_EQ(m_app.m_nCmdShow, SW_SHOWNORMAL);
  ASSERT_EQ(DocumentCount(), 1);
  // Even a file that is not there: the user is told, and the start goes on.
  EXPECT_TRUE(Process(CCommandLineInfo::FileOpen, File("Gone.pxd")));
  EXPECT_EQ(PromptTexts(), std::vector<std::string>{"Cannot open the file " + File("Gone.pxd") + ". | Open"});

  CloseAll();
  m_app.m_nCmdShow = SW_HIDE;
  EXPECT_TRUE(Process(CCommandLineInfo::FileDDE));
  EXPECT_EQ(m_app.m_nCmdShow, SW_SHOWNORMAL);
  // The pointer to the command line must not outlive the call, since Process keeps that object on
  // its stack.
  EXPECT_EQ(m_app.m_pCmdInfo, nullptr);
  EXPECT_TRUE(Process(CCommandLineInfo::FileNothing));
  EXPECT_EQ(DocumentCount(), 0);
  EXPECT_TRUE(PrintsSeen().empty());
}

TEST_F(ShellCommandTest, PrintingFromTheCommandLinePrintsThroughTheMainWindowAndEnds) {
  const std::string plan = SaveMap("Plan.PXD");
  CreateRecordingMainWindow();
  const CString printer = GetPrinterNames().back();
  struct Case {
    const char* what;
    CCommandLineInfo::ShellCommand command;
    CString printer;
    std::vector<std::string> printedOn;  // devices, one per print
  };
  // The plain print names no printer and goes to the default one. An unknown printer gives no
  // print at all instead of falling back to the default.
  const Case cases[] = {
      {"print", CCommandLineInfo::FilePrint, CString(), {"<default>"}},
      {"print to a printer there is", CCommandLineInfo::FilePrintTo, printer, {printer.Str()}},
      {"print to a printer there is not", CCommandLineInfo::FilePrintTo, "No Such Printer", {}},
  };
  for (const Case& c : cases) {
    CloseAll();
    PrintsSeen().clear();
    // The application starts each case without a printer of its own. A null m_hDevNames at the end
    // then shows that the printer used for the job was not kept.
    m_app.SelectPrinter(nullptr, nullptr);
    CCommandLineInfo info;
    Fill(info, c.command, plan);
    info.m_strPrinterName = c.printer;
    info.m_strDriverName = "evil-driver";
    info.m_strPortName = "/dev/evil";
    // FALSE ends the start after the job, and it is the answer even when the printer does not
    // exist.
    EXPECT_FALSE(m_app.ProcessShellCommand(info)) << c.what;
    EXPECT_EQ(m_app.m_nCmdShow, SW_HIDE) << c.what;
    std::vector<std::string> printedOn;
    for (const PrintSeen& seen : PrintsSeen()) {
      EXPECT_EQ(seen.frame, "main") << c.what;
      EXPECT_TRUE(seen.fromCommandLine) << c.what;
      // The printer is the machine's: the caller's driver and port are
      // not passed on.
      EXPECT_EQ(seen.driver, "") << c.what;
      EXPECT_EQ(seen.port, "") << c.what;
      // An empty device name means the default printer; the placeholder makes such a print visible
      // in the list.
      printedOn.push_back(seen.device.empty() ? "<default>" : seen.device);
    }
    EXPECT_EQ(printedOn, c.printedOn) << c.what;
    EXPECT_EQ(m_app.m_pCmdInfo, nullptr) << c.what;
    // The application's own printer is back after a print to another.
    EXPECT_EQ(m_app.m_hDevNames, nullptr) << c.what;
  }
}

TEST_F(ShellCommandTest, UnregisterRemovesTheProfileKeyAndKeepsTheFileTypes) {
  // Both are written first: the file types so that keeping them can be seen, and the profile value
  // so that there is a key to remove.
  m_app.RegisterShellFileTypes();
  ASSERT_TRUE(m_app.WriteProfileInt("Default values", "ShowStartDlg", 0));
  // The quit it posts would stay with this process: unregister in a child.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failures = 0;
    // Failures that gtest records in the child stay in the child's memory. They are counted and
    // printed here instead, and the exit code carries the result to the parent.
    auto check = [&failures](bool ok, const char* what) {
      if (!ok) {
        ++failures;
        fprintf(stderr, "unregister: %s\n", what);
      }
    };
    check(Process(CCommandLineInfo::AppUnregister) == TRUE, "keeps running until its quit");
    check(PromptTexts() == std::vector<std::string>{"System registry entries have been removed and the INI file (if "
                                                    "any) was deleted. | Tessivo"},
          "message 61707");
    HKEY key = nullptr;
    check(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Brightfold", 0, KEY_READ, &key) == ERROR_FILE_NOT_FOUND,
          "profile key and the empty maker key removed");
    check(ClassText(".PXD") == "Plexar.Document", "file types kept");
    check(AfxQuitRequested() == TRUE, "quit posted");
    // Leaves at once, without destructors or exit handlers. A normal return would run the
    // fixture's clean-up and the remaining tests a second time in the child.
    _exit(failures == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code means something only when the child ended by itself, so a child killed by a
  // signal already fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- Registration ----

TEST_F(ShellCommandTest, FileTypesAreRegisteredWithTheProgramQuoted) {
  m_app.SetExeNameFromModule();
  m_app.RegisterShellFileTypes();
  const std::string module = AfxGetModuleFileName().Str();
  // The quotes keep a path with blanks together as one argument; the switch stays outside them.
  const std::string open = "\"" + module + "\" /dde";
  const std::string application = [&] {
    std::string name = GetFileTitlePart(module.c_str()).Str();
    // toupper is undefined for negative values, which a plain char can hold for letters beyond
    // ASCII.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  }();
  struct Row {
    std::string key;
    std::string text;
  };
  // The commands under ddeexec have the same form as those sent over the instance channel, with
  // the shell's placeholders in place of the names. The icon entries carry the path without
  // quotes, unlike the open commands.
  std::vector<Row> rows = {
      {".PXD", "Plexar.Document"},
      {"Plexar.Document", "Plexar Document"},
      {"Plexar.Document\\DefaultIcon", module + ",1"},
      {"Plexar.Document\\shell\\open\\ddeexec", "[open(\"%1\")]"},
      {"Plexar.Document\\shell\\open\\ddeexec\\Application", application},
      {"Plexar.Document\\shell\\open\\ddeexec\\topic", "system"},
      {"Plexar.Document\\shell\\open\\command", open},
      {"Plexar.Document\\shell\\print\\ddeexec", "[print(\"%1\")]"},
      {"Plexar.Document\\shell\\print\\command", open},
      {"Plexar.Document\\shell\\printto\\ddeexec", "[printto(\"%1\",\"%2\",\"%3\",\"%4\")]"},
      {"Plexar.Document\\shell\\printto\\command", open},
      {".PXT", "Plexar.Template"},
      {"Plexar.Template", "Plexar Template"},
      {"Plexar.Template\\DefaultIcon", module + ",6"},
      {"Plexar.Template\\shell\\open\\command", open},
      {".PXL", "Plexar.Library"},
      {"Plexar.Library", "Plexar Library"},
      {"Plexar.Library\\DefaultIcon", module + ",2"},
      {".PXW", "Plexar.WorkSpace"},
      {"Plexar.WorkSpace", "Plexar WorkSpace"},
      {"Plexar.WorkSpace\\DefaultIcon", module + ",5"},
      {"Plexar.WorkSpace\\shell\\open\\ddeexec\\topic", "system"},
      {".PXX", "Plexar.XML"},
      {"Plexar.XML", "XML for Plexar"},
      {"Plexar.XML\\DefaultIcon", module + ",7"},
      {"Plexar.XML\\shell\\open\\command", open},
  };
  for (const Row& row : rows) EXPECT_EQ(ClassText(row.key), row.text) << row.key;

  HKEY shellNew = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".PXD\\ShellNew", 0, KEY_READ, &shellNew), ERROR_SUCCESS);
  // Size and first byte start with values other than the expected ones, so 1 and 0 can only come
  // from the query. The stored value is a single zero byte.
  DWORD size = 8;
  BYTE data[8] = {1};
  EXPECT_EQ(RegQueryValueEx(shellNew, "NullFile", nullptr, nullptr, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(data[0], 0);
  RegCloseKey(shellNew);
  // Without the launcher's key none is made.
  EXPECT_EQ(LauncherText("PX_PROG2"), "-");
}

TEST_F(ShellCommandTest, TheLaunchersProgramIsUsedOnlyWhenItCanRun) {
  m_app.m_pszExeName = "tessivo";
  const std::string module = AfxGetModuleFileName().Str();
  const std::string launcher = WriteFile("Launch Me", "#!/bin/sh\n");
  // The execute permission is what sets this file apart from the next one, which also exists. Its
  // name has a blank, so the quoting of the command is tested as well.
  chmod(launcher.c_str(), 0755);
  const std::string notRunnable = WriteFile("Just a file", "text");
  struct Case {
    std::string keyValue;
    std::string program;  // of the documents and templates
    const char* templateIcon;
  };
  // The usable launcher comes first. The rows after it therefore also show that a later
  // registration replaces the entries that named the launcher.
  const Case cases[] = {
      {launcher, launcher, ",2"},
      {notRunnable, module, ",6"},
      {File("Not There"), module, ",6"},
      {"", module, ",6"},
  };
  for (const Case& c : cases) {
    // From the second case on this opens the key that is already there, and the value below
    // overwrites the former one.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\Brightfold\\PXLaunch", &key), ERROR_SUCCESS);
    // The size counts the terminating null, as the registry expects for a text; the empty text is
    // stored with a size of 1.
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.keyValue.c_str()),
                  static_cast<DWORD>(c.keyValue.size() + 1));
    RegCloseKey(key);

    m_app.RegisterShellFileTypes();

    EXPECT_EQ(ClassText("Plexar.Document\\shell\\open\\command"), "\"" + c.program + "\" /dde") << c.keyValue;
    EXPECT_EQ(ClassText("Plexar.Template\\DefaultIcon"), c.program + c.templateIcon) << c.keyValue;
    // The name the shell looks for follows the program in use: "Launch Me" becomes "LAUNCH ME".
    // Without a usable launcher it equals the entry of the libraries, which belong to the program
    // itself.
    EXPECT_EQ(ClassText("Plexar.Document\\shell\\open\\ddeexec\\Application"),
              c.program == launcher ? "LAUNCH ME" : ClassText("Plexar.Library\\shell\\open\\ddeexec\\Application"))
        << c.keyValue;
    // Libraries, workspaces and XML documents always open with the program
    // itself.
    EXPECT_EQ(ClassText("Plexar.Library\\shell\\open\\command"), "\"" + module + "\" /dde") << c.keyValue;
    // The program enters its path and title under the launcher's key whenever that key exists,
    // even if the launcher named there cannot run.
    EXPECT_EQ(LauncherText("PX_PROG2"), module) << c.keyValue;
    EXPECT_EQ(LauncherText("PX_TITLE2"), "tessivo") << c.keyValue;
  }
}

TEST(ExecutableName, IsTheTitleOfTheProgramFile) {
  // Dots and blanks in the folders must not count: "/opt/Tessivo 2.0/tessivo" has no extension to
  // remove, while "tessivo-editor.x86_64" loses the part from its dot on.
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/lib/tessivo/tessivo", "tessivo"},
      {"/opt/Tessivo 2.0/tessivo", "tessivo"},
      {"/opt/tools/tessivo.bin", "tessivo"},
      {"/home/a.b/Mind Maps/tessivo-editor.x86_64", "tessivo-editor"},
  };
  for (const auto& [path, name] : cases) EXPECT_STREQ(ExeNameOfModule(path), name) << path;
}

}  // namespace
}  // namespace shelltests
