// Tests of the most-recently-used file list.
#include "platform/shell/CRecentFileList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/shell/Profile.h"
#include "tests/platform/shell/ScopedRegistryStore.h"

namespace {

// Unused slots come back as empty strings, so the result has one element for each slot of the
// list's fixed size. That is why the expected lists below are padded with "".
std::vector<std::string> Entries(const CRecentFileList& list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list.GetSize(); ++i) entries.emplace_back(list[i].c_str());
  return entries;
}

// Adding a path that is already listed moves it to the front and drops nothing: "a", "b", "c",
// "d", "a" gives a, d, c, b. A fifth different path pushes the oldest one, "a", out of the four
// slots.
TEST(CRecentFileList, AddPutsThePathFirstOnceAndDropsTheOldest) {
  struct Case {
    std::vector<const char*> added;
    std::vector<std::string> expected;
  };
  // Paths match without regard to case or slash direction, and the newest spelling stays in the
  // list. A path that merely starts with a listed one is a separate entry. Empty and null paths
  // are ignored.
  const Case cases[] = {
      {{"a", "b"}, {"b", "a", "", ""}},
      {{"a", "b", "c", "d", "e"}, {"e", "d", "c", "b"}},
      {{"a", "b", "c", "a"}, {"a", "c", "b", ""}},
      {{"a", "b", "c", "d", "a"}, {"a", "d", "c", "b"}},
      {{"C:\\Maps\\Plan.pxd", "x", "c:/maps/PLAN.PXD"}, {"c:/maps/PLAN.PXD", "x", "", ""}},
      {{"C:\\Maps\\Plan.pxd", "C:\\Maps\\Plan.pxd.bak"}, {"C:\\Maps\\Plan.pxd.bak", "C:\\Maps\\Plan.pxd", "", ""}},
      {{"a", "", nullptr}, {"a", "", "", ""}},
  };
  for (const Case& c : cases) {
    CRecentFileList list(100, "Recent File List", "File%d", 4);
    for (const char* path : c.added) list.Add(path);
    EXPECT_EQ(Entries(list), c.expected) << c.added.size() << " adds, last " << (c.added.back() ? c.added.back() : "");
  }
}

TEST(CRecentFileList, RemoveMovesLaterEntriesUp) {
  CRecentFileList list(100, "Recent File List", "File%d", 3);
  for (const char* path : {"a", "b", "c"}) list.Add(path);
  // The adds leave c, b, a, so index 0 is "c". The gap closes from the front and the free slot
  // ends up last.
  list.Remove(0);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"b", "a", ""}));
  // An index past either end leaves the list as it is; 3 is one past the last slot.
  list.Remove(3);
  list.Remove(-1);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"b", "a", ""}));
  EXPECT_THROW(list[3], std::out_of_range);
}

// The maximum length is inclusive. "C:\...\Documents\Maps\Plan.pxd" has exactly 30 characters and
// fits in 30; at 20 one more folder has to go. Folders are dropped from the left, while the drive,
// the server and share, or the leading slash stays.
TEST(CRecentFileList, DisplayNamesShortenLongPaths) {
  struct Case {
    const char* path;
    int maxLength;
    const char* currentDir;
    BOOL atLeastName;
    const char* expected;
  };
  // When even the form with one "..." is too long, the bare name is used. If the name (8
  // characters) is longer than the limit (5), atLeastName decides between the name and an empty
  // text. A file directly in the current directory shows its name alone, but one in a subfolder
  // keeps its path.
  const Case cases[] = {
      {"C:\\Maps\\Plan.pxd", 30, nullptr, TRUE, "C:\\Maps\\Plan.pxd"},
      {"C:\\Users\\me\\Documents\\Maps\\Plan.pxd", 30, nullptr, TRUE, "C:\\...\\Documents\\Maps\\Plan.pxd"},
      {"C:\\Users\\me\\Documents\\Maps\\Plan.pxd", 20, nullptr, TRUE, "C:\\...\\Maps\\Plan.pxd"},
      {"C:\\Users\\me\\Documents\\Maps\\Plan.pxd", 15, nullptr, TRUE, "C:\\...\\Plan.pxd"},
      {"C:\\Users\\me\\Documents\\Maps\\Plan.pxd", 10, nullptr, TRUE, "Plan.pxd"},
      {"C:\\Users\\me\\Documents\\Maps\\Plan.pxd", 5, nullptr, TRUE, "Plan.pxd"},
      {"C:\\Users\\me\\Documents\\Maps\\Plan.pxd", 5, nullptr, FALSE, ""},
      {"\\\\server\\share\\folder\\deeper\\Plan.pxd", 34, nullptr, TRUE, "\\\\server\\share\\...\\deeper\\Plan.pxd"},
      {"/home/user/maps/2024/Plan.pxd", 23, nullptr, TRUE, "/.../maps/2024/Plan.pxd"},
      {"maps/2024/archive/Plan.pxd", 20, nullptr, TRUE, ".../archive/Plan.pxd"},
      {"C:\\Users\\me\\Documents\\Maps\\Plan.pxd", 10, "c:/users/me/documents/maps/", TRUE, "Plan.pxd"},
      {"C:\\Maps\\Plan.pxd", 30, "C:\\Maps", TRUE, "Plan.pxd"},
      {"C:\\Maps\\Sub\\Plan.pxd", 30, "C:\\Maps", TRUE, "C:\\Maps\\Sub\\Plan.pxd"},
  };
  for (const Case& c : cases) {
    CRecentFileList list(100, "Recent File List", "File%d", 2, c.maxLength);
    list.Add(c.path);
    // Starts with a text so that the case expecting "" shows that the call really writes its
    // result.
    CString name = "unchanged";
    const int dirLength = c.currentDir ? static_cast<int>(std::string(c.currentDir).size()) : 0;
    // The call succeeds even when the text it gives is empty; it fails for a slot without a path,
    // as checked at the end.
    EXPECT_TRUE(list.GetDisplayName(name, 0, c.currentDir, dirLength, c.atLeastName));
    EXPECT_EQ(std::string(name.c_str()), c.expected) << c.path << " / " << c.maxLength;
  }
  CRecentFileList list(100, "Recent File List", "File%d", 2);
  list.Add("C:\\Maps\\Plan.pxd");
  CString name;
  // The first seven characters of "C:\Maps\Other" are "C:\Maps", the file's own folder.
  EXPECT_TRUE(list.GetDisplayName(name, 0, "C:\\Maps\\Other", 7, TRUE)) << "only the given length counts";
  EXPECT_EQ(name, "Plan.pxd");
  // Slot 1 exists but is empty, and index 2 is past the end of a list of two; both give FALSE.
  EXPECT_FALSE(list.GetDisplayName(name, 1, nullptr, 0, TRUE));
  EXPECT_FALSE(list.GetDisplayName(name, 2, nullptr, 0, TRUE));
}

TEST(CRecentFileList, WriteListReplacesTheSectionAndReadListRestoresIt) {
  ScopedRegistryStore registry;
  CProfileSettings& profile = AfxGetProfile();
  // One stale value has a name the list itself uses, the other does not. Both must vanish, as
  // WriteList replaces the whole section and does not merge into it.
  ASSERT_TRUE(profile.WriteProfileString("Recent File List", "File4", "stale"));
  ASSERT_TRUE(profile.WriteProfileString("Recent File List", "Unrelated", "stale"));

  CRecentFileList list(100, "Recent File List", "File%d", 4);
  for (const char* path : {"C:\\a.pxd", "C:\\b.pxd"}) list.Add(path);
  list.WriteList();
  // Numbering starts at 1 with the newest path. Empty slots are not written, so reading them gives
  // the default.
  EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "C:\\b.pxd");
  EXPECT_EQ(profile.GetProfileString("Recent File List", "File2"), "C:\\a.pxd");
  EXPECT_EQ(profile.GetProfileString("Recent File List", "File3", "none"), "none");
  EXPECT_EQ(profile.GetProfileString("Recent File List", "File4", "none"), "none");
  EXPECT_EQ(profile.GetProfileString("Recent File List", "Unrelated", "none"), "none");

  CRecentFileList reread(100, "Recent File List", "File%d", 4);
  reread.ReadList();
  // File1 must return as index 0; adding the stored paths one by one in file order would reverse
  // the list.
  EXPECT_EQ(Entries(reread), (std::vector<std::string>{"C:\\b.pxd", "C:\\a.pxd", "", ""}));

  CRecentFileList custom(100, "Other List", "Entry %d of list", 1);
  custom.Add("x");
  custom.WriteList();
  EXPECT_EQ(profile.GetProfileString("Other List", "Entry 1 of list"), "x");
}

}  // namespace
