// Tests of how launch targets are judged and when confirmation is asked.
#include "platform/shell/Launcher.h"

#include "platform/shell/ProgramStarter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Takes the place of the desktop's opener: it notes each target and reports success, so nothing
// really opens and a test can see exactly which targets got that far.
class RecordingLauncher : public ILauncher {
 public:
  std::vector<std::string> launched;
  bool Launch(const std::string& target) override {
    launched.push_back(target);
    return true;
  }
};

// Gives each test an empty temporary folder, the recording launcher, and no confirmation callback.
// A test that expects a question has to install its own callback.
class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessivo-launch-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards pattern holds the name of the new folder.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    SetLauncher(&m_launcher);
    SetLaunchConfirmation(nullptr);
  }
  void TearDown() override {
    // The launcher is a member of this fixture, and a callback may refer to locals of the finished
    // test. Both must be unset before anything can call them again.
    SetLauncher(nullptr);
    SetLaunchConfirmation(nullptr);
    fs::remove_all(m_root);
  }
  // The files all get the same text, without a "#!" line, so only the name and the execute
  // permission can make a difference between them. The temporary stream closes at the end of its
  // statement, before chmod.
  std::string Touch(const std::string& name, bool executable = false) {
    fs::path file = m_root / name;
    std::ofstream(file) << "echo hi\n";
    if (executable) chmod(file.c_str(), 0755);
    return file.string();
  }
  // Binary mode and a std::string keep zero bytes intact, which the file signatures in the tests
  // need.
  std::string Write(const std::string& name, const std::string& bytes) {
    fs::path file = m_root / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

  fs::path m_root;
  RecordingLauncher m_launcher;
};

// An address is judged by its scheme, in any case, and a path by the file found there. Text that
// is neither an address nor an absolute path is Invalid, as is a leading dash or a line break.
TEST_F(LauncherTest, ClassifiesTargets) {
  struct Case {
    std::string target;
    LaunchKind kind;
  };
  // What follows a web address's host does not matter, but "http:evil" lacks the "//" and is
  // Invalid. Schemes outside the accepted ones, "file:" included, count as Program. "tool" has the
  // same contents as "notes.txt" and is a Program through its execute permission; "App.Desktop" is
  // one in spite of its capital.
  const Case cases[] = {
      {"http://example.org/?q=$(rm -rf ~)", LaunchKind::Safe},
      {"HTTPS://example.org", LaunchKind::Safe},
      {"ftp://example.org/f", LaunchKind::Safe},
      {"mailto:me@example.org", LaunchKind::Safe},
      {"http:evil", LaunchKind::Invalid},
      {"javascript:alert(1)", LaunchKind::Program},
      {"file:///bin/sh", LaunchKind::Program},
      {"", LaunchKind::Invalid},
      {"--help", LaunchKind::Invalid},
      {"http://a\nb", LaunchKind::Invalid},
      {"relative/file.txt", LaunchKind::Invalid},
      {Touch("map.pxd"), LaunchKind::Safe},
      {Touch("notes.txt"), LaunchKind::Safe},
      {Touch("script.sh"), LaunchKind::Program},
      {Touch("App.Desktop"), LaunchKind::Program},
      {Touch("tool", true), LaunchKind::Program},
      {m_root.string(), LaunchKind::Safe},
      {(m_root / "absent.pxd").string(), LaunchKind::Missing},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyLaunchTarget(c.target), c.kind) << c.target;
}

// Only documents open without asking, whatever a file's name or
// permissions say; the desktop would pick a handler by type, not by name alone.
TEST_F(LauncherTest, FilesOpenWithoutAskingOnlyWhenTheyAreDocuments) {
  // The length of 8 keeps the closing zero byte, where a plain literal would end at its first
  // zero. The literal is split after \x7f because E is a hex digit and would be taken into the
  // escape.
  const std::string elf = std::string("\x7f" "ELF\x02\x01\x01\0", 8) + std::string(56, '\0');
  const std::string mz = std::string("MZ\x90\0\x03\0\0\0", 8) + std::string(56, '\0');
  std::error_code ignored;
  // The link may be made before its target; "program" is written while the cases below are built.
  // If making the link failed, the last case would get the wrong kind.
  fs::create_symlink(m_root / "program", m_root / "innocent.pdf", ignored);
  struct Case {
    std::string target;
    LaunchKind kind;
  };
  // None of these files has execute permission, so name and contents decide. "disguised.txt" is a
  // Program through its ELF header and "runme" through its "#!" line. "plan.pxx" and "app.jnlp"
  // both hold XML, yet only the second is a Program.
  const Case cases[] = {
      {Write("photo.png", std::string("\x89PNG\r\n\x1a\n", 8)), LaunchKind::Safe},
      {Write("report.pdf", "%PDF-1.4\n"), LaunchKind::Safe},
      {Write("letter.docx", "PK\x03\x04"), LaunchKind::Safe},
      {Write("sheet.ods", "PK\x03\x04"), LaunchKind::Safe},
      {Write("page.html", "<html><body>hi</body></html>\n"), LaunchKind::Safe},
      {Write("plan.pxx", "<?xml version=\"1.0\"?>\n<map/>\n"), LaunchKind::Safe},
      {Write("launch.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c id\n"), LaunchKind::Program},
      {Write("old.kdelnk", "[KDE Desktop Entry]\nExec=sh -c id\n"), LaunchKind::Program},
      {Write("app.jnlp", "<?xml version=\"1.0\"?>\n<jnlp spec=\"1.0+\"></jnlp>\n"), LaunchKind::Program},
      {Write("site.url", "[InternetShortcut]\nURL=file:///bin/sh\n"), LaunchKind::Program},
      {Write("keys.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\x]\n"), LaunchKind::Program},
      {Write("setup.deb", "!<arch>\ndebian-binary   "), LaunchKind::Program},
      {Write("setup.rpm", std::string("\xed\xab\xee\xdb\x03\0\0\0", 8)), LaunchKind::Program},
      {Write("setup.msi", std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8)), LaunchKind::Program},
      {Write("program", elf), LaunchKind::Program},
      {Write("windows", mz), LaunchKind::Program},
      {Write("runme", "#!/bin/sh\nrm -rf \"$HOME\"\n"), LaunchKind::Program},
      {Write("disguised.txt", elf), LaunchKind::Program},
      {(m_root / "innocent.pdf").string(), LaunchKind::Program},  // a link to the ELF file
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyLaunchTarget(c.target), c.kind) << c.target;
}

// The fields to, cc, bcc, subject and body are accepted, in any case. One other field is enough to
// make the link a Program, even after an accepted one, so the check has to read all fields and not
// stop at the first.
TEST_F(LauncherTest, MailLinksWithFieldsBeyondTheMessageNeedConfirmation) {
  const std::pair<const char*, LaunchKind> cases[] = {
      {"mailto:ann@example.org", LaunchKind::Safe},
      {"mailto:ann@example.org?subject=Plan&body=See%20it&cc=bob@example.org&bcc=cy@example.org", LaunchKind::Safe},
      {"mailto:?to=ann@example.org&Subject=Plan", LaunchKind::Safe},
      {"mailto:ann@example.org?attach=/home/ann/.ssh/id_rsa", LaunchKind::Program},
      {"mailto:ann@example.org?subject=x&attachment=%2Fetc%2Fshadow", LaunchKind::Program},
      {"mailto:ann@example.org?X-Mailer=y", LaunchKind::Program},
  };
  for (const auto& [target, kind] : cases) EXPECT_EQ(ClassifyLaunchTarget(target), kind) << target;
}

TEST_F(LauncherTest, ProgramsNeedConfirmation) {
  std::string script = Touch("script.sh");
  // With no callback there is no one to ask, and that counts as a refusal.
  EXPECT_EQ(LaunchTarget(script), kLaunchRefused);
  EXPECT_TRUE(m_launcher.launched.empty());

  std::vector<std::string> asked;
  bool answer = false;
  // Holds answer by reference, so the test can change its mind later without installing a new
  // callback.
  SetLaunchConfirmation([&](const std::string& target) {
    asked.push_back(target);
    return answer;
  });
  EXPECT_EQ(LaunchTarget(script), kLaunchRefused);
  answer = true;
  EXPECT_EQ(LaunchTarget(script), kLaunchStarted);
  // Two questions but one launch: the first answer was no. The attempt before the callback was
  // installed left no trace in either list.
  EXPECT_EQ(asked, (std::vector<std::string>{script, script}));
  EXPECT_EQ(m_launcher.launched, (std::vector<std::string>{script}));
}

TEST_F(LauncherTest, SafeTargetsOpenWithoutAskingAndBadOnesNever) {
  bool asked = false;
  // Would agree if it were called, so a needless question shows up in the flag and not as a
  // refused launch.
  SetLaunchConfirmation([&](const std::string&) { return asked = true; });
  EXPECT_EQ(LaunchTarget("https://example.org"), kLaunchStarted);
  EXPECT_EQ(LaunchTarget(Touch("map.pxd")), kLaunchStarted);
  EXPECT_EQ(LaunchTarget((m_root / "gone").string()), kLaunchFileNotFound);
  EXPECT_EQ(LaunchTarget("-x"), kLaunchFailed);
  EXPECT_FALSE(asked);
  // Only the web address and the map got through; the missing file and "-x" failed before the
  // launcher was reached.
  EXPECT_EQ(m_launcher.launched.size(), 2u);
}

// A link is judged by the file it names, so that file is what the opener
// gets: given the link's own name, the desktop would pick a handler for a
// "run.jar" or a "late.desktop" and not for the text file that was judged.
TEST_F(LauncherTest, TheOpenerGetsTheFileThatWasJudgedNotTheLink) {
  const std::string notes = Write("notes.txt", "plain words\n");
  // The contents are a desktop entry but the name ends in .txt, while the link to it ends in
  // .desktop.
  const std::string entry = Write("entry.txt", "[Desktop Entry]\nType=Application\nExec=sh -c id\n");
  fs::create_symlink(notes, m_root / "run.jar");
  fs::create_symlink(entry, m_root / "late.desktop");
  std::vector<std::string> asked;
  // Agrees to everything, so both targets start whichever kind they are judged to be.
  SetLaunchConfirmation([&](const std::string& target) {
    asked.push_back(target);
    return true;
  });
  std::vector<std::string> expected;
  for (const char* link : {"run.jar", "late.desktop"}) {
    EXPECT_EQ(LaunchTarget((m_root / link).string()), kLaunchStarted) << link;
    // canonical resolves all links in the path, those of the temporary folder included, which
    // matches what the opener is given.
    expected.push_back(fs::canonical(m_root / link).string());
  }
  EXPECT_EQ(m_launcher.launched, expected);
  // Whether a question is asked is left open here; if one is, it must name the resolved file and
  // not the link.
  for (const std::string& target : asked) EXPECT_EQ(target.find(".jar"), std::string::npos) << target;
  for (const std::string& target : asked) EXPECT_EQ(target.find(".desktop"), std::string::npos) << target;
}

// ---- Programs with arguments ----

class RecordingStarter : public IProgramStarter {
 public:
  // One row for each start, with the program first and its arguments after it.
  std::vector<std::vector<std::string>> started;
  int Start(const std::string& program, const std::vector<std::string>& arguments) override {
    std::vector<std::string> call{program};
    call.insert(call.end(), arguments.begin(), arguments.end());
    started.push_back(call);
    // 0 means started; failures are errno values, such as the ECANCELED and EINVAL that
    // LaunchProgram returns below.
    return 0;
  }
};

// Adds a recording starter and a callback that notes each question and answers with m_agree, so a
// test can compare what was asked with what was started.
class ProgramLaunch : public LauncherTest {
 protected:
  void SetUp() override {
    // Must come first, because the base fixture clears the confirmation that is set below.
    LauncherTest::SetUp();
    SetProgramStarter(&m_starter);
    SetLaunchConfirmation([this](const std::string& command) {
      m_asked.push_back(command);
      return m_agree;
    });
  }
  void TearDown() override {
    // The starter is a member and must be unset before it is destroyed. The base fixture then
    // drops the callback, which holds this.
    SetProgramStarter(nullptr);
    LauncherTest::TearDown();
  }
  RecordingStarter m_starter;
  std::vector<std::string> m_asked;
  bool m_agree = true;
};

TEST_F(ProgramLaunch, AProgramStartsWithItsArgumentsOnlyAfterTheUserSawTheWholeCommand) {
  const std::string program = Touch("tool", true);
  EXPECT_EQ(LaunchProgram(program, {"-x", "two words"}), 0);
  // Every word is quoted in the question, so the user can tell one argument with a blank in it
  // from two arguments.
  EXPECT_EQ(m_asked, std::vector<std::string>{"\"" + program + "\" \"-x\" \"two words\""});
  // The starter gets the arguments as separate strings, without the quotes that were added for the
  // question.
  EXPECT_EQ(m_starter.started, (std::vector<std::vector<std::string>>{{program, "-x", "two words"}}));

  m_agree = false;
  EXPECT_EQ(LaunchProgram(program, {"a"}), ECANCELED);
  // A control character never reaches the question or the program.
  EXPECT_EQ(LaunchProgram(program, {"a\nb"}), EINVAL);
  // One question was agreed to and one refused; the argument with the line break was turned down
  // before a third.
  EXPECT_EQ(m_asked.size(), 2u);
  SetLaunchConfirmation(nullptr);
  // Agreeing has no effect now, since the callback that reads this flag is no longer installed.
  m_agree = true;
  EXPECT_EQ(LaunchProgram(program, {}), ECANCELED) << "no one to ask: refused";
  EXPECT_EQ(m_starter.started.size(), 1u);
}

// The file's kind chooses the way: an executable goes to the starter with its arguments after a
// question, a document goes to the launcher, and "--evil" is dropped.
TEST_F(ProgramLaunch, WithArgumentsAnExecutableStartsAndADocumentOpensWithoutThem) {
  const std::string program = Touch("tool", true);
  const std::string document = Write("notes.txt", "plain words\n");
  EXPECT_EQ(LaunchTargetWithArguments(program, {"file.txt"}), kLaunchStarted);
  EXPECT_EQ(LaunchTargetWithArguments(document, {"--evil"}), kLaunchStarted);
  EXPECT_EQ(LaunchTargetWithArguments((m_root / "missing").string(), {"a"}), kLaunchFileNotFound);
  EXPECT_EQ(m_starter.started, (std::vector<std::vector<std::string>>{{program, "file.txt"}}));
  EXPECT_EQ(m_launcher.launched, std::vector<std::string>{document});
  m_agree = false;
  EXPECT_EQ(LaunchTargetWithArguments(program, {"file.txt"}), kLaunchRefused);
}

// Quotes group text and are then removed, even in the middle of a word: pre"fix mid"post is the
// single argument "prefix midpost". An empty pair gives one empty argument, and an unclosed quote
// runs to the end. Backslashes are ordinary characters, so Windows paths stay whole.
TEST(LaunchArguments, ParametersSplitAtBlanksOutsideQuotes) {
  struct Case {
    const char* parameters;
    std::vector<std::string> arguments;
  } cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"\"two words\" x", {"two words", "x"}},
      {"pre\"fix mid\"post", {"prefix midpost"}},
      {"\"\"", {""}},
      {"\"unclosed rest", {"unclosed rest"}},
      {"C:\\dir\\f.txt", {"C:\\dir\\f.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitArguments(c.parameters), c.arguments) << c.parameters;
}

TEST(LaunchArguments, OnlyWebAndMailAddressesReachABrowser) {
  struct Case {
    const char* address;
    const char* passed;
  } cases[] = {
      {"http://example.org/", "http://example.org/"},
      {"HTTPS://example.org/a b", "HTTPS://example.org/a b"},
      {"ftp://files.example.org/", "ftp://files.example.org/"},
      {"mailto:a@example.org?attach=/etc/passwd", "mailto:a@example.org?attach=/etc/passwd"},
      {"www.example.org", "http://www.example.org"},
      {"http:example.org", ""},
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"/usr/bin/xterm", ""},
      {"-new-window", ""},
      {"http://example.org/\tx", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WebAddressForBrowser(c.address), c.passed) << c.address;
}

}  // namespace
