// CSafeSaveFile: the target changes only on Commit, and never half-way.
#include "platform/base/CSafeSaveFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/base/ScratchFolder.h"

namespace {

const UINT kWrite = CFile::modeCreate | CFile::modeWrite;

mode_t PermissionBits(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// Makes writes past `bytes` fail with EFBIG, as a full disk fails them, for
// as long as it lives; SIGXFSZ would otherwise end the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int);
};

}  // namespace

TEST(CSafeSaveFile, CommitReplacesTheTargetAndLeavesNoTemporaryFile) {
  ScratchFolder folder;
  folder.WriteFile("doc.pxd", "old contents");
  ::chmod(folder.Path("doc.pxd").c_str(), 0640);
  CSafeSaveFile file;
  ASSERT_TRUE(file.Open(folder.Path("doc.pxd").c_str(), kWrite));
  EXPECT_EQ(file.GetFilePath(), folder.Path("doc.pxd").c_str());
  file.Write("new", 3);
  EXPECT_EQ(folder.ReadFile("doc.pxd"), "old contents") << "target changed before Commit";
  EXPECT_EQ(folder.Names().size(), 2u) << "the new data goes to a file in the same folder";
  file.Commit();
  EXPECT_EQ(file.m_hFile, CFile::hFileNull);
  EXPECT_EQ(folder.ReadFile("doc.pxd"), "new");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.pxd"});
  EXPECT_EQ(PermissionBits(folder.Path("doc.pxd")), 0640u);
}

TEST(CSafeSaveFile, NewFilesGetTheUsualPermissions) {
  ScratchFolder folder;
  const mode_t oldMask = ::umask(027);
  CSafeSaveFile file;
  const bool opened = file.Open(folder.Path("fresh").c_str(), kWrite);
  ::umask(oldMask);
  ASSERT_TRUE(opened);
  file.Commit();
  EXPECT_EQ(PermissionBits(folder.Path("fresh")), 0640u);
}

TEST(CSafeSaveFile, EndingWithoutCommitDiscardsTheNewData) {
  const std::pair<const char*, std::function<void(CSafeSaveFile&)>> endings[] = {
      {"Close", [](CSafeSaveFile& f) { f.Close(); }},
      {"Abort", [](CSafeSaveFile& f) { f.Abort(); }},
      {"destructor", [](CSafeSaveFile&) {}},
      {"reopen", [](CSafeSaveFile& f) { f.Open("/nonexistent-folder/x", CFile::modeWrite); }},
  };
  for (const auto& [name, end] : endings) {
    ScratchFolder folder;
    folder.WriteFile("doc", "old");
    {
      CSafeSaveFile file;
      ASSERT_TRUE(file.Open(folder.Path("doc").c_str(), kWrite));
      file.Write("partial", 7);
      end(file);
    }
    EXPECT_EQ(folder.ReadFile("doc"), "old") << name;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc"}) << name;
  }
}

TEST(CSafeSaveFile, DiskFullLeavesTheOldFileByteIdentical) {
  ScratchFolder folder;
  const std::string old(10000, 'o');
  folder.WriteFile("doc", old);
  const std::string chunk(4096, 'n');
  CSafeSaveFile file;
  ASSERT_TRUE(file.Open(folder.Path("doc").c_str(), kWrite));
  int cause = CFileException::none;
  {
    FileSizeLimit limit(6000);
    try {
      file.Write(chunk.data(), 4096);
      file.Write(chunk.data(), 4096);
    } catch (CFileException& e) {
      cause = e.m_cause;
    }
  }
  EXPECT_EQ(cause, CFileException::diskFull);
  // The caller swallowed the failure; Commit must still refuse.
  CFileException error;
  EXPECT_FALSE(file.Commit(&error));
  EXPECT_EQ(error.m_cause, CFileException::diskFull);
  EXPECT_EQ(error.m_strFileName, folder.Path("doc").c_str());
  EXPECT_EQ(folder.ReadFile("doc"), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc"});
}

TEST(CSafeSaveFile, FailedRenameKeepsTheTargetAndRemovesTheTemporaryFile) {
  ScratchFolder folder;
  CSafeSaveFile file;
  ASSERT_TRUE(file.Open(folder.Path("doc").c_str(), kWrite));
  file.Write("data", 4);
  // Something takes the name meanwhile that a file cannot replace.
  ::mkdir(folder.Path("doc").c_str(), 0755);
  folder.WriteFile("doc/inside", "keep");
  try {
    file.Commit();
    ADD_FAILURE() << "renamed over a folder";
  } catch (CFileException& e) {
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
  }
  EXPECT_EQ(folder.ReadFile("doc/inside"), "keep");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc"});
  EXPECT_THROW(file.Commit(), CFileException) << "a second Commit has nothing to publish";
}

TEST(CSafeSaveFile, OpenRefusesReadingAndFolders) {
  ScratchFolder folder;
  ::mkdir(folder.Path("dir").c_str(), 0755);
  const struct {
    const char* name;
    UINT flags;
    int cause;
  } cases[] = {
      {"doc", CFile::modeRead, CFileException::generic},
      {"dir", kWrite, CFileException::accessDenied},
      {"missing/doc", kWrite, CFileException::badPath},
  };
  for (const auto& c : cases) {
    CSafeSaveFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(folder.Path(c.name).c_str(), c.flags, &error)) << c.name;
    EXPECT_EQ(error.m_cause, c.cause) << c.name;
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"dir"});
}

TEST(CSafeSaveFile, SymbolicLinkKeepsPointingAtTheReplacedFile) {
  ScratchFolder folder;
  folder.WriteFile("real", "old");
  ASSERT_EQ(::symlink("real", folder.Path("link").c_str()), 0);
  CSafeSaveFile file;
  ASSERT_TRUE(file.Open(folder.Path("link").c_str(), kWrite));
  file.Write("new", 3);
  file.Commit();
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link")));
  EXPECT_EQ(folder.ReadFile("real"), "new");
}
