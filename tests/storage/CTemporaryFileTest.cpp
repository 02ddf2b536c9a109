// CTemporaryFile, CScratchFile and MatchWildcard: unique private names,
// clean-up, and the pattern table.
#include "storage/CTemporaryFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "platform/base/Paths.h"
#include "storage/CFileStream.h"
#include "storage/MatchWildcard.h"

namespace {

// Asks the file system by name rather than the object, so the check still works after the object
// that made the file is gone.
bool Exists(const CString& name) { return std::filesystem::exists(PathToNative(name.View())); }

}  // namespace

TEST(CTemporaryFile, NamesAreUniqueInAPrivateFolderAndRemovedUnlessKept) {
  const CString folder = GetTempFolder();
  ASSERT_FALSE(folder.IsEmpty());
  struct stat info;
  ASSERT_EQ(::stat(PathToNative(folder.View()).c_str(), &info), 0);
  // The mask drops the file-type bits and leaves the permission bits, where 0700 gives the owner
  // alone read, write and enter.
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "no one else may enter the folder";

  std::set<std::string> names;
  // Declared outside the block so the name can still be checked, and its file deleted, after c is
  // destroyed.
  CString kept;
  {
    CTemporaryFile a, b;
    CTemporaryFile c("pkg", ".dat", CString(), true);
    for (CTemporaryFile* t : {&a, &b, &c}) {
      ASSERT_TRUE(t->IsValid());
      EXPECT_TRUE(Exists(t->GetName()));
      EXPECT_EQ(t->GetName().Find(folder), 0);
      names.insert(t->GetName().Str());
    }
    EXPECT_EQ(PathFileName(c.GetName()), "pkg0.dat");
    kept = c.GetName();
    CTemporaryFile d("pkg", ".dat", CString());
    EXPECT_EQ(PathFileName(d.GetName()), "pkg1.dat") << "the counter skips names in use";
    names.insert(d.GetName().Str());
  }
  // A set drops duplicates, so four entries prove that a, b, c and d all had different names.
  EXPECT_EQ(names.size(), 4u);
  for (const std::string& n : names)
    EXPECT_EQ(Exists(CString(n.c_str())), n == kept.Str()) << n;
  // The destructor of c left this file in place, so the test has to delete it itself.
  std::filesystem::remove(PathToNative(kept.View()));
}

TEST(CTemporaryFile, StreamIsMadeOnceAndReadsBack) {
  CTemporaryFile t;
  CFileStream* s = t.GetStream(STG_READWRITE);
  ASSERT_TRUE(s->IsOpen());
  EXPECT_EQ(t.GetStream(STG_READ), s);
  s->WriteString("spill");
  // Writing leaves the position at 5, so without this seek the read would start at the end of the
  // data.
  s->Seek(0);
  char out[5];
  EXPECT_EQ(s->Read(out, 5), 5u);
  EXPECT_EQ(std::string(out, 5), "spill");
}

TEST(CTemporaryFile, UnusableFolderGivesAnInvalidFileWhoseStreamDoesNotOpen) {
  CTemporaryFile t(CString("/nonexistent-folder-for-tests/"));
  EXPECT_FALSE(t.IsValid());
  EXPECT_TRUE(t.GetName().IsEmpty());
  // GetStream still returns a usable pointer here, so a caller has to test IsOpen and not the
  // pointer.
  EXPECT_FALSE(t.GetStream(STG_READWRITE)->IsOpen());
}

TEST(CScratchFile, NamedAfterTheBaseInTheTemporaryFolder) {
  CString name;
  {
    // Folders and extension are both dropped: this base leaves "cache", and the counter 0 and
    // ".tmp" make it cache0.tmp.
    CScratchFile f(CString("..\\..\\etc\\cache.bin"));
    ASSERT_TRUE(f.IsValid());
    name = f.GetName();
    EXPECT_EQ(name.Find(GetTempFolder()), 0) << "the base cannot lead out of the folder";
    EXPECT_EQ(PathFileName(name), "cache0.tmp");
    EXPECT_TRUE(Exists(name));
  }
  EXPECT_FALSE(Exists(name));
  CScratchFile none;
  EXPECT_FALSE(none.IsValid());
}

TEST(MatchWildcard, Table) {
  // The pattern must cover the whole text. A backslash makes a following * or ? literal and
  // otherwise stands for itself. "*aab" on "aaab" needs a retry: with the star empty the third
  // character fails, and with the star taking one "a" the rest fits.
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"*.tmp", "a.tmp", true},   {"*.tmp", ".tmp", true},   {"*.tmp", "a.tmx", false},
      {"a?c", "abc", true},       {"a?c", "ac", false},      {"*", "", true},
      {"a\\*c", "a*c", true},     {"a\\*c", "abc", false},   {"a\\?c", "abc", false},
      {"*b*d", "abcd", true},     {"*b*d", "xbyyd", true},   {"*b*d", "abc", false},
      {"", "", true},             {"", "a", false},          {"abc", "ABC", false},
      {"*?", "", false},          {"*aab", "aaab", true},    {"a\\b", "a\\b", true},
      {"**x", "yyx", true},       {"?*", "q", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}
