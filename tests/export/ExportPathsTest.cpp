// The export's path functions: the Windows results with their POSIX twins,
// the names of an export's pages and pictures, and folder creation that
// reports what exists and leaves every current folder alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "export/page/ExportPaths.h"
#include "platform/base/Paths.h"

namespace {

// Checks the export's path functions on literal strings and its folder creation on real folders.
// The string tests run down tables in which a row holds an input and the expected answers, so a
// new case is a new row. The folder test uses a fixture that makes a fresh directory under /tmp
// and removes it afterwards. It compares the process's working directory before and after, because
// relative folders must follow the program's own current folder without moving the real one.
struct PathCase {
  const char* path;
  const char* parent;
  const char* root;
  const char* title;
  const char* fileName;
  const char* extension;
};

TEST(ExportPaths, PathPartsOfWindowsAndPosixPaths) {
  const PathCase cases[] = {
      {"C:\\a\\b", "C:\\a", "C:", "b", "b", ""},
      {"C:\\Web\\map.html", "C:\\Web", "C:", "map", "map.html", "html"},
      {"\\\\srv\\share\\dir\\f.txt", "\\\\srv\\share\\dir", "\\\\srv\\share", "f", "f.txt", "txt"},
      {"dir\\x", "dir", "", "x", "x", ""},
      {"a.b\\c", "a.b", "", "c", "c", ""},
      {"c.TXT", "", "", "c", "c.TXT", "TXT"},
      {"C:", "C", "C:", "", "", ""},
      {"/web/map.html", "/web", "/", "map", "map.html", "html"},
      {"/a.b/c", "/a.b", "/", "c", "c", ""},
      {"/map", "/", "/", "map", "map", ""},
      {"site.html.d/map.HTML", "site.html.d", "", "map", "map.HTML", "HTML"},
      {"", "", "", "", "", ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    // A bare drive counts the colon as a cutting place, so "C:" gives the parent "C", while a lone
    // root slash stays: "/map" has the parent "/".
    EXPECT_EQ(GetParentPath(c.path), CString(c.parent));
    EXPECT_EQ(GetPathRoot(c.path), CString(c.root));
    EXPECT_EQ(GetPathTitle(c.path), CString(c.title));
    EXPECT_EQ(GetPathFileName(c.path), CString(c.fileName));
    // The extension comes without its dot and keeps its letter case. A dot in a folder name does
    // not count, so "a.b\c" has none.
    EXPECT_EQ(GetPathExtension(c.path), CString(c.extension));
  }
  // The first argument is the set of characters, the second the text searched. The answer is a
  // zero-based index or -1: in "a/b.c" the dot at 3 wins over the slash at 1.
  EXPECT_EQ(FindLastOfAny("\\:", "C:"), 1);
  EXPECT_EQ(FindLastOfAny("\\:", "abc"), -1);
  EXPECT_EQ(FindLastOfAny("/.", "a/b.c"), 3);
  EXPECT_TRUE(PathHasColon("C:x"));
  EXPECT_FALSE(PathHasColon("/x/y"));
}

TEST(ExportPaths, PagesAndPicturesAreNamedAfterTheFileNameOnly) {
  // The base keeps a folder whose name holds ".htm", and any letter case
  // of the extension is cut.
  EXPECT_EQ(HtmlBaseOf("/out/site.html.d/map.html"), CString("/out/site.html.d/map"));
  EXPECT_EQ(HtmlBaseOf("C:\\Web\\Map.HTML"), CString("C:\\Web\\Map"));
  EXPECT_EQ(HtmlBaseOf("C:\\Web\\map.htm"), CString("C:\\Web\\map"));
  EXPECT_EQ(HtmlBaseOf("/out/plan"), CString("/out/plan"));
  struct Naming {
    int number, format;
    const char* page;
    const char* picture;
  };
  for (const Naming& n : {Naming{1, 0, "map.html", "map.gif"}, Naming{2, 0, "map2.html", "map2.gif"},
                          Naming{3, 1, "map3.html", "map3.jpg"}, Naming{1, 2, "map.html", "map.png"},
                          Naming{1, 7, "map.html", "map.gif"}}) {
    // Page 1 carries no number; later pages append theirs directly, as in "map2.html".
    EXPECT_EQ(HtmlPageName("map", n.number), CString(n.page));
    // Formats 0, 1 and 2 give gif, jpg and png. A number outside these, here 7, falls back to gif.
    EXPECT_EQ(HtmlPictureName("map", n.number, n.format), CString(n.picture));
  }
  // A raw "#" in a link would start a fragment, so it has to become %23.
  EXPECT_EQ(PercentEncodeFileName("my map#1.gif"), CString("my%20map%231.gif"));
  EXPECT_EQ(PercentEncodeFileName("a\"<b>&.png"), CString("a%22%3Cb%3E%26.png"));
}

class ExportPathsFolders : public ::testing::Test {
 protected:
  ExportPathsFolders() {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tessivo-pathsXXXXXX";
    if (mkdtemp(pattern) != nullptr) m_root = pattern;
  }
  ~ExportPathsFolders() override {
    std::error_code ignored;
    // A test may leave this folder without write permission or never make it. The error code keeps
    // a missing path from throwing inside the destructor.
    std::filesystem::permissions(m_root + "/locked", std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_root, ignored);
    ResetCurrentDirectoryForTesting();
  }
  std::string m_root;
};

TEST_F(ExportPathsFolders, MissingFoldersAreMadeOneByOneAndTheAnswerSaysWhetherTheFolderExists) {
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  const std::string deep = m_root + "/a/b/c";
  EXPECT_TRUE(CreateDirectoryTree(deep.c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  // An existing folder is a success too.
  EXPECT_TRUE(CreateDirectoryTree(deep.c_str()));
  EXPECT_TRUE(CreateParentDirectory((m_root + "/p/q/file.html").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(m_root + "/p/q"));

  // A file in the way and a folder that may not be written give false.
  const std::string file = m_root + "/plain";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(CreateDirectoryTree((file + "/sub").c_str()));
  // Root ignores permission bits, so the check means something only for an ordinary user. Mode
  // 0500 allows reading and entering but no new entries.
  if (geteuid() != 0) {
    ASSERT_EQ(mkdir((m_root + "/locked").c_str(), 0500), 0);
    EXPECT_FALSE(CreateDirectoryTree((m_root + "/locked/new").c_str()));
  }
  EXPECT_FALSE(CreateDirectoryTree(""));

  // A relative folder is made in the program's current folder.
  ASSERT_TRUE(SetCurrentDirectory(m_root.c_str()));
  // The backslash is taken as a separator, so this makes "rel" and "sub" inside it, not one folder
  // with a backslash in its name.
  EXPECT_TRUE(CreateDirectoryTree("rel\\sub"));
  EXPECT_TRUE(std::filesystem::is_directory(m_root + "/rel/sub"));

  char after[4096];
  // The real working directory is the same although SetCurrentDirectory was called: the program's
  // current folder is kept apart from it.
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
}

}  // namespace
