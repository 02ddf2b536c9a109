// Tests of the shared path, hyperlink, escaping and help-topic helpers.
#include "core/PathsAndLinks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/AppInfo.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder that drive C: maps to.
class FileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_cwd = fs::current_path();
    // mkdtemp writes the real folder name over the X characters, so the string must be writable
    // and is read back afterwards.
    std::string pattern = (fs::temp_directory_path() / "tessivo-paths-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    SetDriveRoot('C', m_root.string());
  }
  // The drive mapping is dropped and the working directory restored before the folder is deleted,
  // so neither is left pointing at a removed folder.
  void TearDown() override {
    SetDriveRoot('C', "");
    fs::current_path(m_cwd);
    fs::remove_all(m_root);
  }
  // Takes a path relative to the scratch root, with forward slashes, and creates the missing
  // parent folders first.
  void Touch(const std::string& relative) {
    fs::path file = m_root / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }

  fs::path m_cwd;
  fs::path m_root;
};

// A path without any separator yields three empty parts, even the name. A colon alone does split
// off a name but gives no directory. The title loses just the last extension, so "a.b.txt" becomes
// "a.b", and a dot in a folder name is not taken for an extension.
TEST(PathPartsTest, SplitsStoredPaths) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* title;
  };
  const Case cases[] = {
      {"a.txt", "", "", ""},
      {"C:\\x\\a.txt", "C:\\x", "a.txt", "a"},
      {"Disk:a.txt", "", "a.txt", "a"},
      {"C:\\x\\a.b.txt", "C:\\x", "a.b.txt", "a.b"},
      {"C:\\", "C:", "", ""},
      {"/home/u/map.pxd", "/home/u", "map.pxd", "map"},
      {"C:\\x.d\\noext", "C:\\x.d", "noext", "noext"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetDirectoryPart(c.path), c.directory);
    EXPECT_EQ(GetFileNamePart(c.path), c.name);
    EXPECT_EQ(GetFileTitlePart(c.path), c.title);
  }
}

TEST(PathPartsTest, FileNameToBufferReportsSizeAndTruncates) {
  // A null buffer asks for the space needed: seven characters of "abc.pxd" plus the terminator
  // make 8.
  EXPECT_EQ(FileNameToBuffer("C:\\x\\abc.pxd", nullptr, 0), 8);
  char buffer[5] = {'#', '#', '#', '#', '#'};
  // Five bytes hold four characters and the terminator; the name is cut to fit and the result is
  // still 0.
  EXPECT_EQ(FileNameToBuffer("C:\\x\\abc.pxd", buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "abc.");
  buffer[0] = '#';
  // With size 0 not even a terminator may be written, which the '#' mark shows.
  EXPECT_EQ(FileNameToBuffer("C:\\x\\abc.pxd", buffer, 0), 0);
  EXPECT_EQ(buffer[0], '#');
}

// The colon after the volume name survives in both directions; the later ones change. A path
// already in the wanted form, or an empty one, returns false and keeps its text.
TEST(ConvertPathSeparatorsTest, ConvertsBothWays) {
  struct Case {
    const char* in;
    bool toBackslashes;
    bool ok;
    const char* out;
  };
  const Case cases[] = {
      {"Disk:Folder:File", true, true, "Disk:\\Folder\\File"},
      {"Disk:\\Folder\\File", false, true, "Disk:Folder:File"},
      {"Folder\\File", true, false, "Folder\\File"},
      {"Disk:Folder", false, false, "Disk:Folder"},
      {"", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    CString path = c.in;
    EXPECT_EQ(ConvertPathSeparators(path, c.toBackslashes), c.ok);
    EXPECT_EQ(path, c.out);
  }
}

// The part below the old base is carried over to the new base. Equal bases, an empty path or a
// path outside the old base return false and leave the path untouched.
TEST(RebasePathTest, MovesPathsBetweenBases) {
  struct Case {
    const char* path;
    const char* oldBase;
    const char* newBase;
    bool ok;
    const char* out;
  };
  const Case cases[] = {
      {"C:\\Docs\\Maps\\Sub\\f", "C:\\Docs\\Maps", "D:\\Backup\\Maps", true, "D:\\Backup\\Maps\\Sub\\f"},
      {"C:\\Docs\\Maps\\f", "C:\\Docs\\Maps", "E:\\Other", true, "E:\\Other\\f"},
      {"C:\\Docs\\f", "C:\\Docs", "C:\\Docs", false, "C:\\Docs\\f"},
      {"", "C:\\a", "C:\\b", false, ""},
      {"relative", "C:\\a", "C:\\b", false, "relative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CString path = c.path;
    EXPECT_EQ(RebasePath(path, c.oldBase, c.newBase), c.ok);
    EXPECT_EQ(path, c.out);
  }
}

// For the base C:\Maps and the link Sub\f.pxd, the rows pin this order: the bare name in Maps, the
// full link in Maps, then the same two at the drive root. A file elsewhere gives an empty result.
TEST_F(FileFixture, ResolveRelativePathPrefersShortTailsThenClimbs) {
  // Which of the tried places exist, and which one must win.
  struct Case {
    std::vector<std::string> files;
    const char* expected;
  };
  const Case cases[] = {
      {{"Maps/f.pxd", "Maps/Sub/f.pxd", "f.pxd"}, "C:\\Maps\\f.pxd"},
      {{"Maps/Sub/f.pxd", "f.pxd"}, "C:\\Maps\\Sub\\f.pxd"},
      {{"f.pxd", "Sub/f.pxd"}, "C:\\f.pxd"},
      {{"Sub/f.pxd"}, "C:\\Sub\\f.pxd"},
      {{"Other/f.pxd"}, ""},
  };
  for (const Case& c : cases) {
    // Files left from the previous row could win over the expected one, so each row starts from an
    // empty root.
    fs::remove_all(m_root);
    fs::create_directories(m_root / "Maps");
    for (const std::string& file : c.files) Touch(file);
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ResolveRelativePath("C:\\Maps", "Sub\\f.pxd"), c.expected);
  }
}

TEST_F(FileFixture, ResolveRelativePathReadsColonForms) {
  Touch("Folder/File");
  // The volume name is dropped, and the rest is found at the drive root, above the base folder.
  EXPECT_EQ(ResolveRelativePath("C:\\Maps", "Disk:Folder:File"), "C:\\Folder\\File");
  Touch("name");
  EXPECT_EQ(ResolveRelativePath("C:\\Maps", "C:name"), "C:\\name");
  EXPECT_EQ(ResolveRelativePath("C:\\Maps", ""), "");
}

TEST_F(FileFixture, FileExistsInLooksInTheFolderOnly) {
  Touch("a/one.txt");
  EXPECT_TRUE(FileExistsIn("one.txt", "C:\\a"));
  // Letter case is ignored in both the file name and the folder, although the file on disk is
  // lower case.
  EXPECT_TRUE(FileExistsIn("ONE.TXT", "C:\\A"));
  EXPECT_FALSE(FileExistsIn("", "C:\\a"));
  EXPECT_FALSE(FileExistsIn("one.txt", "C:\\missing"));
  // Looking never moves the process's working directory.
  EXPECT_EQ(fs::current_path(), m_cwd);
}

// The match nested two folders below top is returned before the shallower one in c, because b is
// searched to its end first. The name is replaced by the full path on success and kept on failure.
TEST_F(FileFixture, FindFileInTreeSearchesDepthFirst) {
  Touch("top/b/deep/target.pxd");
  Touch("top/c/target.pxd");
  CString name = "target.pxd";
  ASSERT_TRUE(FindFileInTree(name, "C:\\top"));
  EXPECT_EQ(name, "C:\\top\\b\\deep\\target.pxd");

  CString missing = "absent.pxd";
  EXPECT_FALSE(FindFileInTree(missing, "C:\\top"));
  EXPECT_EQ(missing, "absent.pxd");
  CString empty;
  EXPECT_FALSE(FindFileInTree(empty, "C:\\top"));
}

TEST_F(FileFixture, FindFileInTreeSurvivesLinkLoopsAndDeepTrees) {
  fs::create_directories(m_root / "loop");
  // The link points back to its own parent, so a search that followed it without a limit would not
  // end.
  fs::create_directory_symlink(m_root / "loop", m_root / "loop" / "again");
  std::string deep = "deep";
  for (int i = 0; i < 40; ++i) deep += "/d";
  Touch(deep + "/far.pxd");
  CString name = "nothing.pxd";
  EXPECT_FALSE(FindFileInTree(name, "C:\\loop"));
  CString far = "far.pxd";
  // The file does exist, 40 folders further down, so false here shows that the search gives up at
  // some depth.
  EXPECT_FALSE(FindFileInTree(far, "C:\\deep"));
}

TEST(HyperlinkTest, FindsLinksAtWordStarts) {
  struct Case {
    const char* text;
    bool found;
    const char* result;
  };
  const Case cases[] = {
      {"see www.Example.org now", true, "www.Example.org"},
      {"xhttp://a.b", false, "xhttp://a.b"},
      {"http://", true, "http://"},
      {"http:// more", false, "http:// more"},
      {"mail\tMAILTO:me@x.org", true, "MAILTO:me@x.org"},
      {"nohttp://a then ftp://b.c", true, "ftp://b.c"},
      {"", false, ""},
      {"plain words", false, "plain words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CString text = c.text;
    EXPECT_EQ(IsHyperlinkText(text), c.found);
    EXPECT_EQ(text, c.result);
  }
}

TEST(TextEscapeTest, HtmlAndAmpersands) {
  EXPECT_EQ(HtmlEscape("a<b & \"c\""), "a&lt;b &amp; &quot;c&quot;");
  // HTML folds plain white space, so the tab is written as four non-breaking spaces.
  EXPECT_EQ(HtmlEscape("x>\n\ty"), "x&gt;<BR>&nbsp;&nbsp;&nbsp;&nbsp;y");
  CString menu = "Save & Close &&";
  EscapeAmpersands(menu);
  EXPECT_EQ(menu, "Save && Close &&&&");
}

TEST(TextEscapeTest, Rtf) {
  EXPECT_EQ(RtfEscapeText("\n{}\\"), "\\par\\{\\}\\\\");
  // Bytes from 0x80 up are written as a backslash, a quote and two hex digits, which keeps the RTF
  // text in 7-bit ASCII.
  EXPECT_EQ(RtfEscapeText("a\xe9"), "a\\'e9");
  EXPECT_EQ(RtfEscapeChar(0x80), "\\'80");
  EXPECT_EQ(RtfEscapeChar('z'), "z");
}

TEST(TextEscapeTest, CountLeadingBlanksAndBraces) {
  // The second argument is the index to start from. Blanks that run to the end of the text count
  // as 0, while a start at the end or below zero gives -1.
  EXPECT_EQ(CountLeadingBlanks("ab  ", 2), 0);
  EXPECT_EQ(CountLeadingBlanks("ab  ", 4), -1);
  EXPECT_EQ(CountLeadingBlanks("  x", 0), 2);
  EXPECT_EQ(CountLeadingBlanks(" \tx", 0), 2);
  EXPECT_EQ(CountLeadingBlanks("x", -1), -1);
  EXPECT_EQ(GetBracedText("a{bc}d}"), "bc");
  // A closing brace before the opening one does not pair with it.
  EXPECT_EQ(GetBracedText("}a{b"), "");
  EXPECT_EQ(GetBracedText("no braces"), "");
}

// The lower bound belongs to its band: 6.9 gives 1 and 7 gives 2, 12 gives 4 and 13 gives 5.
TEST(TextEscapeTest, HtmlFontSizeBands) {
  const std::pair<double, int> cases[] = {{0, 1},  {6.9, 1}, {7, 2},  {8, 2},  {9, 3},  {11, 4},
                                          {12, 4}, {13, 5},  {16, 5}, {17, 6}, {29, 6}, {30, 7}, {200, 7}};
  for (auto [points, size] : cases) EXPECT_EQ(HtmlFontSize(points), size) << points;
}

TEST(HelpTopicTest, KnownAndUnknownIds) {
  EXPECT_EQ(HelpTopicForContext(2), "::/HelpHtml/Settings.html#Default");
  EXPECT_EQ(HelpTopicForContext(19), "::/HelpHtml/Internet.html#LinksDialog");
  EXPECT_EQ(HelpTopicForContext(37), "::/HelpHtml/TextProperties.html#TextBlock");
  // Id 6 lies between known ids and still has no topic, so a range check alone would not do.
  for (int id : {-1, 0, 6, 38}) EXPECT_EQ(HelpTopicForContext(id), "") << id;
}

TEST(ProductVersionTest, ComesFromTheVersionRecord) {
  EXPECT_FALSE(GetProductVersion().IsEmpty());
  EXPECT_EQ(GetProductVersion(), AfxGetVersionString("ProductVersion"));
}

// An empty info plays the part of a library with nothing selected.
class FakeLibrary : public ILibrarySelection {
 public:
  std::optional<LibraryTemplateInfo> info;
  std::optional<LibraryTemplateInfo> SelectedTemplate() const override { return info; }
};

TEST(LibrarySelectionTest, KindAndFlagFollowTheTemplate) {
  EXPECT_EQ(GetSelectedLibraryItemKind(), 0);
  FakeLibrary library;
  SetLibrarySelection(&library);
  EXPECT_EQ(GetSelectedLibraryItemKind(), 0);
  EXPECT_FALSE(IsSelectedLibraryItemFlagged());
  library.info = LibraryTemplateInfo{true, 0x80};
  EXPECT_EQ(GetSelectedLibraryItemKind(), 2);
  EXPECT_TRUE(IsSelectedLibraryItemFlagged());
  // 0x7f has all the lower bits set and is still not flagged, so the flag hangs on bit 0x80.
  library.info = LibraryTemplateInfo{false, 0x7f};
  EXPECT_EQ(GetSelectedLibraryItemKind(), 1);
  EXPECT_FALSE(IsSelectedLibraryItemFlagged());
  // The library is a local object and must be unregistered before it goes out of scope.
  SetLibrarySelection(nullptr);
}

class RecordingOpener : public IDocumentOpener {
 public:
  std::vector<std::string> opened;
  bool succeed = true;
  bool OpenFileByType(const CString& path, const char* pageName, int flags) override {
    // A null page name is logged as "-", which keeps it apart from an empty one.
    opened.push_back(path.Str() + "|" + (pageName != nullptr ? pageName : "-") + "|" + std::to_string(flags));
    return succeed;
  }
};

TEST_F(FileFixture, OpenDocumentLinkUsesPathOrResolvesIt) {
  RecordingOpener opener;
  SetDocumentOpener(&opener);
  Touch("Maps/a.pxd");
  Touch("b.pxd");
  EXPECT_EQ(OpenDocumentLink("C:\\Maps", "C:\\Maps\\a.pxd", "Plan"), 1);
  // There is no Old folder; the bare name is found by climbing from Maps to the drive root.
  EXPECT_EQ(OpenDocumentLink("C:\\Maps", "Old\\b.pxd", nullptr), 1);
  EXPECT_EQ(OpenDocumentLink("C:\\Maps", "gone.pxd", nullptr), 0);
  opener.succeed = false;
  EXPECT_EQ(OpenDocumentLink("C:\\Maps", "b.pxd", "Page-2"), 0);
  SetDocumentOpener(nullptr);
  // Four calls leave three entries: the unresolved link never reached the opener, while the failed
  // open did.
  EXPECT_EQ(opener.opened,
            (std::vector<std::string>{"C:\\Maps\\a.pxd|Plan|1", "C:\\b.pxd|-|1", "C:\\b.pxd|Page-2|1"}));
}

// Records targets instead of starting programs, and reports success for all of them.
class RecordingLauncher : public ILauncher {
 public:
  std::vector<std::string> launched;
  bool Launch(const std::string& target) override {
    launched.push_back(target);
    return true;
  }
};

TEST_F(FileFixture, ShellOpenResolvesFilesAndPassesAddresses) {
  RecordingLauncher launcher;
  SetLauncher(&launcher);
  SetLaunchConfirmation(nullptr);
  Touch("Maps/notes.txt");
  Touch("Maps/run.sh");
  EXPECT_EQ(ShellOpen("C:\\Maps", "Elsewhere\\notes.txt", ""), kLaunchStarted);
  EXPECT_EQ(ShellOpen("C:\\Maps", "www.example.org", ""), kLaunchStarted);
  EXPECT_EQ(ShellOpen("C:\\Maps", "https://example.org/a b", ""), kLaunchStarted);
  EXPECT_EQ(ShellOpen("C:\\Maps", "missing.txt", ""), kLaunchFileNotFound);
  EXPECT_EQ(ShellOpen("C:\\Maps", "run.sh", "--evil"), kLaunchRefused);
  EXPECT_EQ(ShellOpen("C:\\Maps", "telnet:host", ""), kLaunchRefused);
  SetLauncher(nullptr);
  // Files arrive as real host paths, not as C: paths. The bare www address gains a scheme, and the
  // space in the last address is passed on unchanged. The missing file and the two refused targets
  // leave no entry.
  EXPECT_EQ(launcher.launched, (std::vector<std::string>{(m_root / "Maps/notes.txt").string(),
                                                        "http://www.example.org", "https://example.org/a b"}));
}

}  // namespace
