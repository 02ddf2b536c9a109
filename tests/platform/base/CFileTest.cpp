// CFile: open flags, share modes, seeking, 32-bit limits, names and renaming.
#include "platform/base/CFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/base/Paths.h"
#include "tests/platform/base/ScratchFolder.h"

namespace {

// The CFile is local, so an open that succeeds is given up again on return and leaves no handle or
// share claim behind for the next call. Success is mapped to CFileException::none; otherwise the
// cause is whatever Open stored in error.
int OpenCause(const std::string& path, UINT flags) {
  CFile file;
  CFileException error;
  return file.Open(path.c_str(), flags, &error) ? CFileException::none : error.m_cause;
}

}  // namespace

TEST(CFile, OpenFlagsCreateTruncateAndReportCauses) {
  ScratchFolder folder;
  folder.WriteFile("old.txt", "hello");
  ::mkdir(folder.Path("dir").c_str(), 0755);
  ::mkfifo(folder.Path("fifo").c_str(), 0644);
  struct Case {
    const char* name;
    UINT flags;
    int cause;
    const char* contentAfter;  // of old.txt
  } cases[] = {
      {"old.txt", CFile::modeRead, CFileException::none, "hello"},
      {"old.txt", CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate, CFileException::none, "hello"},
      {"old.txt", CFile::modeWrite | CFile::modeCreate, CFileException::none, ""},
      {"missing.txt", CFile::modeRead, CFileException::fileNotFound, ""},
      {"missing.txt", CFile::modeWrite, CFileException::fileNotFound, ""},
      {"no/such/folder.txt", CFile::modeWrite | CFile::modeCreate, CFileException::badPath, ""},
      {"dir", CFile::modeRead, CFileException::accessDenied, ""},
      // Refused at once rather than waiting for a writer that never comes.
      {"fifo", CFile::modeRead, CFileException::accessDenied, ""},
  };
  for (const Case& c : cases) {
    // Rewritten for each row because a modeCreate row without modeNoTruncate empties the file, and
    // the rows after it would then start from that state.
    folder.WriteFile("old.txt", "hello");
    EXPECT_EQ(OpenCause(folder.Path(c.name), c.flags), c.cause) << c.name << " flags " << c.flags;
    // Only rows that open are compared, so contentAfter in a failing row has no effect.
    if (c.cause == CFileException::none) {
      EXPECT_EQ(folder.ReadFile("old.txt"), c.contentAfter) << c.flags;
    }
  }
}

TEST(CFile, ConstructorThrowsWhatOpenReports) {
  ScratchFolder folder;
  try {
    // The constructor has no return value to report through, so the same failure that Open returns
    // must arrive here as an exception carrying the cause and the path as it was given.
    CFile file(folder.Path("absent").c_str(), CFile::modeRead);
    FAIL() << "no exception";
  } catch (CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_strFileName, folder.Path("absent").c_str());
  }
}

// Two opens are compatible only if neither one's access is denied by the other, so the check runs
// both ways. In the fourth row the first holder writes and denies nothing, yet the second open
// fails because it asks to deny writing while a writer exists. A holder that denies reading still
// lets in a plain writer, and shareCompat clashes even with shareDenyNone, whichever of them comes
// first.
TEST(CFile, ShareModesConflictWithinTheProcess) {
  ScratchFolder folder;
  folder.WriteFile("f", "data");
  // The second name is a hard link: conflicts follow the file, not its name.
  ASSERT_EQ(::link(folder.Path("f").c_str(), folder.Path("alias").c_str()), 0);
  struct Case {
    UINT first;
    UINT second;
    bool secondOpens;
  } cases[] = {
      {CFile::modeRead | CFile::shareDenyNone, CFile::modeRead | CFile::shareDenyNone, true},
      {CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyWrite, true},
      {CFile::modeRead | CFile::shareDenyWrite, CFile::modeWrite | CFile::shareDenyNone, false},
      {CFile::modeWrite | CFile::shareDenyNone, CFile::modeRead | CFile::shareDenyWrite, false},
      {CFile::modeRead | CFile::shareDenyRead, CFile::modeWrite | CFile::shareDenyNone, true},
      {CFile::modeRead | CFile::shareDenyRead, CFile::modeRead | CFile::shareDenyNone, false},
      {CFile::modeReadWrite | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone, false},
      {CFile::modeRead | CFile::shareCompat, CFile::modeRead | CFile::shareDenyNone, false},
      {CFile::modeRead | CFile::shareDenyNone, CFile::modeRead | CFile::shareCompat, false},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that its claim ends with the iteration; a holder that outlived
    // its row would make the next row fail for the wrong reason.
    CFile first;
    ASSERT_TRUE(first.Open(folder.Path("f").c_str(), c.first));
    EXPECT_EQ(OpenCause(folder.Path("alias"), c.second),
              c.secondOpens ? CFileException::none : CFileException::sharingViolation)
        << std::hex << c.first << " then " << c.second;
  }
  // Every holder above is gone, so nothing is left in the way.
  CFile exclusive;
  EXPECT_TRUE(exclusive.Open(folder.Path("f").c_str(), CFile::modeReadWrite | CFile::shareExclusive));
  // Close must release the claim by itself: the object is still alive when the next exclusive open
  // is tried.
  exclusive.Close();
  CFile again;
  EXPECT_TRUE(again.Open(folder.Path("f").c_str(), CFile::modeReadWrite | CFile::shareExclusive));
}

TEST(CFile, ReadWriteSeekAndLength) {
  ScratchFolder folder;
  CFile file(folder.Path("f").c_str(), CFile::modeCreate | CFile::modeReadWrite);
  file.Write("0123456789", 10);
  EXPECT_EQ(file.GetLength(), 10u);
  EXPECT_EQ(file.GetPosition(), 10u);
  // Seeking returns the new absolute position: 10 - 4 = 6 here, then 6 - 2 = 4 on the next line.
  EXPECT_EQ(file.Seek(-4, CFile::end), 6);
  EXPECT_EQ(file.Seek(-2, CFile::current), 4);
  char buffer[16] = {};
  // Sixteen bytes are asked for, but only 4 to 9 remain, so the count is 6. A short count marks
  // the end of the file and is no error; the next read gives 0.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 6u);
  EXPECT_STREQ(buffer, "456789");
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
  // A position past the end is allowed and leaves the length alone.
  EXPECT_EQ(file.Seek(5, CFile::end), 15);
  EXPECT_EQ(file.GetLength(), 10u);
  // The first two would land on -1 (0 - 1 and 10 - 11); the third names an origin that does not
  // exist.
  const std::pair<LONG, UINT> badSeeks[] = {{-1, CFile::begin}, {-11, CFile::end}, {0, 7u}};
  for (auto [offset, from] : badSeeks) {
    try {
      file.Seek(offset, from);
      ADD_FAILURE() << "seek " << offset << " from " << from;
    } catch (CFileException& e) {
      EXPECT_EQ(e.m_cause, CFileException::badSeek);
    }
  }
  // The three refused seeks must leave the position where the last good one put it.
  EXPECT_EQ(file.GetPosition(), 15u);
  file.SetLength(3);
  // Rewinds explicitly, so the read shows the new length of 3 whatever position SetLength left.
  file.SeekToBegin();
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
}

TEST(CFile, PositionsBeyondFourGigabytesFailCleanly) {
  ScratchFolder folder;
  CFile file(folder.Path("big").c_str(), CFile::modeCreate | CFile::modeReadWrite);
  file.SetLength(0xFFFFFFFF);  // sparse: nothing is written
  EXPECT_EQ(file.SeekToEnd(), 0xFFFFFFFFu);
  // The position comes back as a signed LONG, so the highest one reads as -1. Callers cannot take
  // a negative result for a failure; failures are thrown.
  EXPECT_EQ(file.Seek(0, CFile::current), static_cast<LONG>(0xFFFFFFFF));
  try {
    // The file already ends at the largest 32-bit position, so one more byte would need a length
    // of 4294967296, which does not fit.
    file.Write("x", 1);
    ADD_FAILURE() << "wrote past 4 GiB";
  } catch (CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
  }
  // Grows the file through the raw descriptor, since a 32-bit length argument cannot express this
  // size. Cut to 32 bits the length would read as 1, so GetLength has to throw instead.
  ASSERT_EQ(::ftruncate(file.m_hFile, 0x100000001LL), 0);
  EXPECT_THROW(file.GetLength(), CFileException);
  EXPECT_THROW(file.Seek(2, CFile::end), CFileException);
}

TEST(CFile, NamesOfStoredPathsAndCaseInsensitiveLookup) {
  ScratchFolder folder;
  ::mkdir(folder.Path("Maps").c_str(), 0755);
  folder.WriteFile("Maps/plan.pxd", "x");
  // Makes the scratch folder the root of drive Q, so the path below has to pass through drive,
  // separator and letter-case mapping to reach Maps/plan.pxd.
  SetDriveRoot('Q', folder.Root().string());
  {
    CFile file("Q:\\MAPS\\Plan.PXD", CFile::modeRead);
    // The name is kept as the caller spelled it, not as it is stored on disk.
    EXPECT_EQ(file.GetFilePath(), "Q:\\MAPS\\Plan.PXD");
    EXPECT_EQ(file.GetFileName(), "Plan.PXD");
    EXPECT_EQ(file.GetFileTitle(), "Plan");
    file.Close();
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    EXPECT_EQ(file.GetFilePath(), "");
  }
  SetDriveRoot('Q', "");
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(folder.Root().c_str()), 0);
  CFile relative;
  // The result is only noted here and asserted after the working directory is restored: a failed
  // ASSERT leaves the test at once, and the whole process would stay in the scratch folder.
  const bool opened = relative.Open("Maps/../Maps/plan.pxd", CFile::modeRead);
  ASSERT_EQ(::chdir(cwd), 0);
  std::free(cwd);
  ASSERT_TRUE(opened);
  // The full path was fixed while opening, with the ".." folded away, so changing the directory
  // back does not affect it.
  EXPECT_EQ(relative.GetFilePath(), folder.Path("Maps/plan.pxd").c_str());
}

TEST(CFile, RenameRefusesToReplaceAndRemoveReportsMissingFiles) {
  ScratchFolder folder;
  folder.WriteFile("a", "A");
  folder.WriteFile("b", "B");
  try {
    // The plain POSIX rename would silently replace b, so the refusal has to come from CFile
    // itself.
    CFile::Rename(folder.Path("a").c_str(), folder.Path("b").c_str());
    ADD_FAILURE() << "renamed over an existing file";
  } catch (CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
  }
  EXPECT_EQ(folder.ReadFile("b"), "B");
  // Also shows that the refused rename left a in place, as it can still be moved.
  CFile::Rename(folder.Path("a").c_str(), folder.Path("c").c_str());
  EXPECT_EQ(folder.ReadFile("c"), "A");
  CFile::Remove(folder.Path("c").c_str());
  try {
    CFile::Remove(folder.Path("c").c_str());
    ADD_FAILURE() << "removed a missing file";
  } catch (CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  }
}
