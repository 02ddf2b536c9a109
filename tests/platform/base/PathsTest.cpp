// Stored-path mapping over a real folder tree, and the stored-path helpers.
#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/CodePage.h"

namespace fs = std::filesystem;

namespace {

// Gives a test its own folder tree and points drive C and the UNC root into it, so stored paths
// resolve to real files whose exact spelling is known. Those roots are process-wide settings, not
// members, so they have to be set again for each test and cleared afterwards.
class PathToNativeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string; afterwards
    // pattern holds the name of the folder made.
    std::string pattern = (fs::temp_directory_path() / "tessivo-paths-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    for (const char* dir : {"Maps/pics", "Dup", "unc/Server/Share/Dir"}) fs::create_directories(root + "/" + dir);
    // Several case variants, so that picking the smallest cannot pass by
    // directory order alone.
    for (const char* file : {"Maps/Plan.pxd", "Maps/pics/Photo.BMP", "Dup/readme", "Dup/ReadMe", "Dup/rEADME",
                             "Dup/README", "Dup/reAdme", "Dup/READme", "Dup/Notes.txt", "unc/Server/Share/Dir/F.pxd"})
      std::ofstream(root + "/" + file) << "x";
    // The drive root ends in a slash and the UNC root does not. The expected paths hold a single
    // slash at the join, so both spellings have to work. The letter is given in lower case while
    // the tests mostly use "C:", so its case must not matter.
    SetDriveRoot('c', root + "/");
    SetUncRoot(root + "/unc");
  }
  void TearDown() override {
    // The roots outlive the fixture object. Left set, they would send later tests that expect C:\x
    // to become /x into a deleted folder.
    SetDriveRoot('C', "");
    SetUncRoot("");
    fs::remove_all(root);
  }

  // "HD:tmp:tessivo-paths-x:<rest>" for the fixture's root, which sits under "/".
  std::string ColonForm(const std::string& rest) const {
    // The root's leading slash turns into the colon after the volume name, so none is added by
    // hand: "HD" + "/tmp/x" becomes "HD:tmp:x".
    std::string colon = "HD" + root;
    for (char& c : colon)
      if (c == '/') c = ':';
    return colon + ":" + rest;
  }

  std::string root;
};

// Checks lookup one component at a time: a name found in any case takes the spelling on disk, and
// from the first missing one the rest stays as written. So in C:\maps\missing\PICS\x, "maps"
// becomes "Maps" but "PICS" stays, although Maps/pics exists.
TEST_F(PathToNativeTest, MapsStoredFormsWithCaseInsensitiveLookup) {
  struct Case {
    std::string stored;
    std::string base;
    std::string expected;  // under the fixture root
  };
  // An exact match wins, so "readme" stays "readme". "Readme" matches none of the six spellings
  // exactly and takes the smallest in byte order, "README", since capitals sort before small
  // letters. A ".." cannot climb above the drive root, nor above the share in a UNC path:
  // \\server\share\..\..\dir still ends inside Share. The base counts only for relative paths.
  const Case cases[] = {
      {"C:\\maps\\plan.PXD", "", "/Maps/Plan.pxd"},
      {"c:\\MAPS\\PICS\\photo.bmp", "", "/Maps/pics/Photo.BMP"},
      {"C:/Maps/pics/Photo.BMP", "", "/Maps/pics/Photo.BMP"},
      {"C:maps\\plan.pxd", "", "/Maps/Plan.pxd"},
      {"C:\\MAPS\\New Folder\\New.pxd", "", "/Maps/New Folder/New.pxd"},
      {"C:\\maps\\missing\\PICS\\x", "", "/Maps/missing/PICS/x"},
      {"C:\\Maps\\..\\maps\\.\\pics\\..\\plan.pxd", "", "/Maps/Plan.pxd"},
      {"C:\\..\\..\\maps\\plan.pxd", "", "/Maps/Plan.pxd"},
      {"C:\\Maps\\", "", "/Maps"},
      {"C:\\dup\\readme", "", "/Dup/readme"},
      {"C:\\dup\\Readme", "", "/Dup/README"},
      {"C:\\dup\\NOTES.TXT\\x", "", "/Dup/Notes.txt/x"},
      {"\\\\server\\share\\dir\\f.pxd", "", "/unc/Server/Share/Dir/F.pxd"},
      {"//SERVER/SHARE/DIR/F.PXD", "", "/unc/Server/Share/Dir/F.pxd"},
      {"\\\\server\\share\\..\\..\\dir", "", "/unc/Server/Share/Dir"},
      {"..\\Maps\\pics\\PHOTO.bmp", "C:\\DUP", "/Maps/pics/Photo.BMP"},
      {"plan.pxd", "C:\\maps\\", "/Maps/Plan.pxd"},
      {"..\\..\\..\\maps\\plan.pxd", "C:\\dup", "/Maps/Plan.pxd"},
      {"C:\\maps\\plan.pxd", "C:\\dup", "/Maps/Plan.pxd"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathToNative(c.stored, c.base), root + c.expected) << c.stored << " in " << c.base;
}

// A name about to be written keeps its last component as written; the
// folders on the way are still looked up.
TEST_F(PathToNativeTest, NameToWriteKeepsItsLastComponentAsWritten) {
  // The first case is the one that differs from PathToNative, which would return the existing
  // Plan.pxd; here "plan.PXD" survives while "maps" still becomes "Maps". The last component is
  // the one left after ".." is resolved, so pics\..\plan.pxd keeps "plan.pxd" in Maps.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\maps\\plan.PXD", "/Maps/plan.PXD"},
      {"C:\\maps\\Plan.pxd", "/Maps/Plan.pxd"},
      {"c:\\MAPS\\PICS\\photo.bmp", "/Maps/pics/photo.bmp"},
      {root + "/maps/PLAN.pxd", "/Maps/PLAN.pxd"},
      {"C:\\Maps\\pics\\..\\plan.pxd", "/Maps/plan.pxd"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(PathToNativeAsNamed(path), root + expected) << path;
}

// Path and base need not share a form: a plain name can be joined to a colon-form base, and a
// POSIX base is itself looked up without regard to case.
TEST_F(PathToNativeTest, NativeAndColonPathsResolveFromTheFileSystemRoot) {
  struct Case {
    std::string path;
    std::string base;
    std::string expected;  // under the fixture root
  };
  // A doubled colon goes up one folder, so "Maps:pics::Plan.pxd" leaves pics again and names
  // Maps/Plan.pxd. A trailing colon names the folder itself.
  const Case cases[] = {
      {root + "/Maps/Plan.pxd", "", "/Maps/Plan.pxd"},
      {root + "/maps/PICS/photo.bmp", "", "/Maps/pics/Photo.BMP"},
      {"pics/photo.bmp", root + "/MAPS", "/Maps/pics/Photo.BMP"},
      {"PLAN.PXD", ColonForm("maps"), "/Maps/Plan.pxd"},
      {ColonForm("maps:plan.pxd"), "", "/Maps/Plan.pxd"},
      {ColonForm("Maps:pics::Plan.pxd"), "", "/Maps/Plan.pxd"},
      {ColonForm("Maps:"), "", "/Maps"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathToNative(c.path, c.base), root + c.expected) << c.path;
}

// Runs without the fixture, so paths map onto the real file system root. The made-up entry name
// keeps the case-insensitive lookup from finding something there and changing the expected
// spelling.
TEST(PathToNative, DefaultRootsAndRelativePaths) {
  const std::string missing = "tessivo-no-such-entry-4711";
  struct Case {
    std::string stored;
    std::string expected;
  };
  // A relative path has no root to stop at, so surplus ".." steps are kept: x\..\..\b cancels x
  // once and leaves "../b". When everything cancels, the result is "." rather than an empty path.
  // A drive with no root of its own, such as Z, maps to "/" just as C does.
  const Case cases[] = {
      {"C:\\" + missing + "\\Plan.pxd", "/" + missing + "/Plan.pxd"},
      {"z:\\" + missing, "/" + missing},
      {"\\\\" + missing + "\\share\\a.pxd", "/" + missing + "/share/a.pxd"},
      {"\\" + missing + "\\a.pxd", "/" + missing + "/a.pxd"},
      {missing + "\\sub\\..\\A.pxd", missing + "/A.pxd"},
      {missing + "\\..\\..\\b", "../b"},
      {missing + "\\..", "."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PathToNative(c.stored), c.expected) << c.stored;
}

// Stored files keep Windows paths: a POSIX path goes under the drive whose
// root holds most of it, and reads back in the program's own form; other
// paths pass either way unchanged.
TEST(StoredPaths, PosixPathsAreStoredUnderTheirDriveAndReadBack) {
  const std::string missing = "tessivo-no-such-entry-4711";
  struct Case {
    std::string path;
    std::string stored;
  };
  // With E at /mnt, "/mnt/x" fits both "/" and "/mnt", and the longer root wins. The root must
  // match whole components, so "/mntx/a" stays on C although it begins with the same letters.
  const Case cases[] = {
      {"/" + missing + "/Plan.pxd", "C:\\" + missing + "\\Plan.pxd"},
      {"/", "C:\\"},
      {"/mnt/" + missing + "/a.pxl", "E:\\" + missing + "\\a.pxl"},
      {"/mnt/" + missing, "E:\\" + missing},
      {"/mntx/a", "C:\\mntx\\a"},
      {"D:\\x\\y.pxd", "D:\\x\\y.pxd"},
      {"rel/a.pxd", "rel/a.pxd"},
      {"", ""},
  };
  // Must come before the loop, or the /mnt cases would be stored under C. It is cleared again
  // after the loop because later tests share the setting.
  SetDriveRoot('E', "/mnt/");
  for (const Case& c : cases) {
    EXPECT_EQ(PathToStored(CString(c.path.c_str())).Str(), c.stored) << c.path;
    // Only paths that began as POSIX are read back; the others were stored unchanged, so there is
    // no mapping to reverse.
    if (!c.path.empty() && c.path[0] == '/')
      EXPECT_EQ(PathFromStored(CString(c.stored.c_str())).Str(), c.path) << c.stored;
  }
  SetDriveRoot('E', "");
  EXPECT_EQ(PathFromStored("/kept/as/written").Str(), "/kept/as/written");
  EXPECT_EQ(PathFromStored("rel\\a.pxd").Str(), "rel\\a.pxd");
}

TEST(PathHelpers, SplitStoredPaths) {
  struct Case {
    const char* path;
    const char* fileName;
    const char* title;
    const char* extension;
    const char* directory;
  };
  // In each row directory plus file name gives back the path, and title plus extension gives back
  // the file name. Only a dot in the last component starts an extension, so "C:\x.d\file" has
  // none, and the last dot counts, so "a.tar.gz" has the title "a.tar". A leading dot counts too:
  // ".hidden" is all extension.
  const Case cases[] = {
      {"dir\\a.b", "a.b", "a", ".b", "dir\\"},
      {"C:\\x.d\\file", "file", "file", "", "C:\\x.d\\"},
      {"/home/u/Plan.pxd", "Plan.pxd", "Plan", ".pxd", "/home/u/"},
      {"C:a.b", "a.b", "a", ".b", "C:"},
      {"a.tar.gz", "a.tar.gz", "a.tar", ".gz", ""},
      {"dir/sub\\", "", "", "", "dir/sub\\"},
      {"\\\\srv\\share\\f", "f", "f", "", "\\\\srv\\share\\"},
      {".hidden", ".hidden", "", ".hidden", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathFileName(c.path).Str(), c.fileName) << c.path;
    EXPECT_EQ(PathFileTitle(c.path).Str(), c.title) << c.path;
    EXPECT_EQ(PathExtension(c.path).Str(), c.extension) << c.path;
    EXPECT_EQ(PathDirectory(c.path).Str(), c.directory) << c.path;
  }
  // A null path is read as an empty one.
  EXPECT_EQ(PathFileName(nullptr).Str(), "");
}

TEST(PathHelpers, CombineUsesTheDirectorysSeparator) {
  struct Case {
    const char* dir;
    const char* name;
    const char* expected;
  };
  // The separator follows what the folder already uses: "..\maps" gets a backslash, while "maps",
  // which shows neither kind, gets a slash. A bare "C:" gets a backslash, so the result is rooted.
  // An existing trailing separator is not doubled, and an absolute name drops the folder
  // altogether.
  const Case cases[] = {
      {"C:\\Maps", "a.pxd", "C:\\Maps\\a.pxd"},
      {"C:\\Maps\\", "a.pxd", "C:\\Maps\\a.pxd"},
      {"C:", "a.pxd", "C:\\a.pxd"},
      {"/home/u", "a.pxd", "/home/u/a.pxd"},
      {"/home/u/", "a.pxd", "/home/u/a.pxd"},
      {"maps", "a.pxd", "maps/a.pxd"},
      {"..\\maps", "a.pxd", "..\\maps\\a.pxd"},
      {"", "a.pxd", "a.pxd"},
      {"/home/u", "C:\\b.pxd", "C:\\b.pxd"},
      {"C:\\Maps", "\\\\srv\\s\\b.pxd", "\\\\srv\\s\\b.pxd"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathCombine(c.dir, c.name).Str(), c.expected) << c.dir << " + " << c.name;
}

// A path is absolute exactly when PathToNative ignores the base for it.
TEST(PathHelpers, AbsoluteAgreesWithMapping) {
  const std::string top = "/tessivo-no-such-base-4711";
  // The base lies one level below top so that "..\x" still lands under top and counts as having
  // used the base.
  const std::string base = top + "/sub";
  struct Case {
    const char* path;
    bool absolute;
  };
  // A digit is no drive letter, so "1:x" is relative. "no:colon/form" mixes a colon with a slash
  // and is not taken for a colon path, unlike "Disk:Folder:F".
  const Case cases[] = {
      {"C:\\x", true},  {"c:x", true},          {"\\\\srv\\s\\x", true}, {"/x", true},
      {"\\x", true},    {"Disk:Folder:F", true}, {"..\\x", false},       {"x\\y", false},
      {"x.pxd", false}, {"1:x", false},          {"no:colon/form", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathIsAbsolute(c.path), c.absolute) << c.path;
    EXPECT_EQ(PathToNative(c.path, base).starts_with(top), !c.absolute) << c.path;
  }
  EXPECT_FALSE(PathIsAbsolute(""));
  EXPECT_FALSE(PathIsAbsolute(nullptr));
}

TEST(PathHelpers, EqualNoCaseFoldsSeparatorsAndAsciiCase) {
  EXPECT_TRUE(PathEqualNoCase("C:\\Maps\\A.pxd", "c:/maps/a.PXD"));
  EXPECT_TRUE(PathEqualNoCase(nullptr, ""));
  // A trailing separator counts as a difference, even though both spellings name the same folder.
  EXPECT_FALSE(PathEqualNoCase("C:\\Maps", "C:\\Maps\\"));
  EXPECT_FALSE(PathEqualNoCase("C:\\Maps\\a", "C:\\Maps\\b"));
  // The last bytes are the small and capital e acute of code page 1252. Only ASCII letters are
  // folded, so they stay different.
  EXPECT_FALSE(PathEqualNoCase("caf\xE9", "CAF\xC9"));
}

}  // namespace

// Stored paths are ANSI text; the file system names files in UTF-8. A
// double-byte trail byte of 0x5C must not split a name either.
TEST(PathToNative, ConvertsAnsiNamesToUtf8AndBack) {
  // The ANSI code page is shared by the whole process. The checks below are non-fatal, so the
  // restoring call at the end is reached even when one of them fails.
  const UINT previous = GetACP();
  SetProcessAnsiCodePage(1252);
  // The literal is split because a hex escape takes as many hex digits as follow, and the "be" of
  // "ber" would be read as part of it.
  EXPECT_EQ(PathToNative("/tmp/\xDC" "ber.pxd"), "/tmp/\xC3\x9C" "ber.pxd");
  EXPECT_EQ(PathFromNative("/tmp/\xC3\x9C" "ber.pxd"), "/tmp/\xDC" "ber.pxd");
  SetProcessAnsiCodePage(932);
  // U+8868 is 0x95 0x5C in code page 932.
  EXPECT_EQ(PathToNative("/tmp/\x95\x5C.pxd"), "/tmp/\xE8\xA1\xA8.pxd");
  EXPECT_EQ(PathFromNative("/tmp/\xE8\xA1\xA8.pxd"), "/tmp/\x95\x5C.pxd");
  SetProcessAnsiCodePage(previous);
}

// In a double-byte page a trail byte can be 0x5C ('\') or a letter; the
// helpers must not take it for a separator or fold its case.
TEST(PathHelpers, DoubleByteTrailBytesAreNeitherSeparatorsNorLetters) {
  const UINT previous = GetACP();
  // Code page 932 makes 0x95 a lead byte, so the 0x5C or letter after it belongs to the same
  // character.
  SetProcessAnsiCodePage(932);
  EXPECT_EQ(PathFileName("dir\\\x95\x5C.pxd"), "\x95\x5C.pxd");
  EXPECT_EQ(PathDirectory("dir\\\x95\x5C.pxd"), "dir\\");
  EXPECT_EQ(PathFileTitle("dir\\\x95\x5C.pxd"), "\x95\x5C");
  // The folder's last byte is 0x5C but only as a trail byte, so a separator must still be added. A
  // check of the last byte alone would run the two names together.
  EXPECT_EQ(PathCombine("dir\\\x95\x5C", "a.pxd"), "dir\\\x95\x5C\\a.pxd");
  // 0x41 and 0x61 are "A" and "a" in ASCII, but as trail bytes they make two different characters.
  // The next check shows that single-byte letters around such a character still fold.
  EXPECT_FALSE(PathEqualNoCase("\x95\x41.pxd", "\x95\x61.pxd"));
  EXPECT_TRUE(PathEqualNoCase("A\\\x95\x41.pxd", "a/\x95\x41.PXD"));
  SetProcessAnsiCodePage(previous);
}

namespace {

// The program's current folder over a scratch tree; the process's working
// directory must never move.
class CurrentFolderTest : public PathToNativeTest {
 protected:
  void TearDown() override {
    // The reset comes first, because the current folder may lie in the tree that the base class is
    // about to delete.
    ResetCurrentDirectoryForTesting();
    PathToNativeTest::TearDown();
  }
  static std::string Current() {
    char buffer[4096];
    const DWORD length = GetCurrentDirectory(sizeof buffer, buffer);
    // On success the call returns the length without the terminator; when the buffer is too small
    // it returns the size needed, which is not less than the buffer. Both that and zero give an
    // empty string here.
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
  }
};

TEST_F(CurrentFolderTest, RelativeNamesResolveAgainstItWithoutMovingTheProcess) {
  const fs::path working = fs::current_path();
  ASSERT_TRUE(SetCurrentDirectory((root + "/MAPS").c_str()));
  // The folder was given as "MAPS" and is reported as it is spelled on disk.
  EXPECT_EQ(Current(), root + "/Maps");
  EXPECT_EQ(PathToNative("plan.pxd"), root + "/Maps/Plan.pxd");
  EXPECT_EQ(PathToNative("..\\Dup\\Notes.txt"), root + "/Dup/Notes.txt");
  // A relative folder is taken from the current one.
  ASSERT_TRUE(SetCurrentDirectory("pics"));
  EXPECT_EQ(Current(), root + "/Maps/pics");
  // The process's own working directory, noted at the start, is unchanged after two successful
  // changes of folder.
  EXPECT_EQ(fs::current_path(), working);

  // Neither a file nor a missing folder becomes current.
  EXPECT_FALSE(SetCurrentDirectory((root + "/Maps/Plan.pxd").c_str()));
  EXPECT_FALSE(SetCurrentDirectory((root + "/nowhere").c_str()));
  EXPECT_FALSE(SetCurrentDirectory(""));
  // The refused calls leave the earlier folder in place.
  EXPECT_EQ(Current(), root + "/Maps/pics");
}

TEST_F(CurrentFolderTest, ASmallBufferIsToldTheSizeNeededAndLeftAlone) {
  ASSERT_TRUE(SetCurrentDirectory(root.c_str()));
  // Four characters with no terminator, so the check below has to pass the length when it builds a
  // string from them.
  char small[4] = {'k', 'e', 'e', 'p'};
  EXPECT_EQ(GetCurrentDirectory(sizeof small, small), root.size() + 1);
  EXPECT_EQ(std::string(small, 4), "keep");
  // One byte more than the path, filled with "?", so that the comparison with root + '\0' shows
  // the terminator was really written.
  std::string exact(root.size() + 1, '?');
  EXPECT_EQ(GetCurrentDirectory(static_cast<DWORD>(exact.size()), exact.data()), root.size());
  EXPECT_EQ(exact, root + '\0');
}

TEST_F(CurrentFolderTest, OneFileUnderEverySpellingIsTheSameFile) {
  // The link gives the same file a second path that comparing text could not match.
  fs::create_symlink(root + "/Maps", root + "/Linked");
  ASSERT_TRUE(SetCurrentDirectory((root + "/Dup").c_str()));
  const std::string plan = root + "/Maps/Plan.pxd";
  struct Case {
    std::string other;
    bool same;
  };
  // "../Maps/Plan.pxd" is taken from the program's current folder, set to Dup above, so it leads
  // back to the same file.
  const Case cases[] = {
      {plan, true},
      {root + "/Maps/./Plan.pxd", true},
      {root + "/Linked/Plan.pxd", true},
      {"../Maps/Plan.pxd", true},
      {"C:\\MAPS\\plan.PXD", true},
      {root + "/Dup/Notes.txt", false},
      {root + "/Maps/Missing.pxd", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathsNameSameFile(plan.c_str(), c.other.c_str()), c.same) << c.other;
  // Files still to be made are compared by where they would be.
  EXPECT_TRUE(PathsNameSameFile((root + "/Linked/New.pxd").c_str(), (root + "/Maps/x/../New.pxd").c_str()));
  // An empty path names no file, so it is not even the same as itself.
  EXPECT_FALSE(PathsNameSameFile("", ""));
}

}  // namespace
