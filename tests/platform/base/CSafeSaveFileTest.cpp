// CSafeSaveFile: the target changes only on Commit, and never half-way.
#include "platform/base/CSafeSaveFile.h"

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/base/ScratchFolder.h"

namespace {

// The flags ask for creation and writing as for a plain CFile, yet an existing target keeps its
// contents until Commit.
const UINT kWrite = CFile::modeCreate | CFile::modeWrite;

// Follows a link to its file. The mask also keeps the set-id and sticky bits, so a change in those
// is noticed; if the path cannot be read, the zeroed struct makes the result 0.
mode_t PermissionBits(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// Makes writes past `bytes` fail with EFBIG, as a full disk fails them, for
// as long as it lives; SIGXFSZ would otherwise end the process.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit drops, and the destructor raises the limit before it
  // restores the handler, so no write meets the limit with the default action in force. Only the
  // soft limit is lowered, because an ordinary process could not raise the hard one again. Both
  // settings hold for the whole process, so keep the object in a narrow scope.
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
  // Being in the same folder keeps both names on one file system, which rename needs to swap them
  // in one step.
  EXPECT_EQ(folder.Names().size(), 2u) << "the new data goes to a file in the same folder";
  file.Commit();
  // Commit also closes the file, so no separate Close is needed.
  EXPECT_EQ(file.m_hFile, CFile::hFileNull);
  EXPECT_EQ(folder.ReadFile("doc.pxd"), "new");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.pxd"});
  // The replacement is a new file, so the 0640 given to the old one must have been carried over.
  EXPECT_EQ(PermissionBits(folder.Path("doc.pxd")), 0640u);
}

TEST(CSafeSaveFile, NewFilesGetTheUsualPermissions) {
  ScratchFolder folder;
  // A new file asks for 0666, and a mask of 027 leaves 0640. The old mask is put back before the
  // assertion, so that a failed Open does not pass it on to later tests, and before Commit, so the
  // bits must come from the mask in force at Open.
  const mode_t oldMask = ::umask(027);
  CSafeSaveFile file;
  const bool opened = file.Open(folder.Path("fresh").c_str(), kWrite);
  ::umask(oldMask);
  ASSERT_TRUE(opened);
  file.Commit();
  EXPECT_EQ(PermissionBits(folder.Path("fresh")), 0640u);
}

TEST(CSafeSaveFile, EndingWithoutCommitDiscardsTheNewData) {
  // The destructor case does nothing itself and leaves the work to the end of the block below. The
  // reopen case names a folder that does not exist: even an Open that fails must first drop the
  // save in progress.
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
      // The inner block destroys the file before the checks, so all four endings are judged after
      // the destructor has run.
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
    // The first chunk ends at 4096 and fits; the second would end at 8192, past the limit of 6000,
    // and has to throw. The limit is gone again before Commit, so Commit must refuse because of
    // the remembered failure, not because of a new one.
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
  // The error names the file the caller asked for, not the temporary one.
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
  // A file inside makes the folder non-empty, and its contents show afterwards that nothing was
  // cleared away to make room.
  folder.WriteFile("doc/inside", "keep");
  try {
    // Called without an exception object, Commit throws; given one, it fills it in and returns
    // false, as the disk-full test uses it.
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
  // Reading is refused because a save has nothing to offer a reader. A folder as target and a
  // missing parent folder must give different causes, so that callers can tell them apart.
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
  // A refused Open must not leave a temporary file behind.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"dir"});
}

TEST(CSafeSaveFile, SymbolicLinkKeepsPointingAtTheReplacedFile) {
  ScratchFolder folder;
  folder.WriteFile("real", "old");
  // The link text is relative, so it has to be resolved from the folder of the link and not from
  // the current directory. Renaming onto the link's own name would turn it into a regular file and
  // leave real with the old data.
  ASSERT_EQ(::symlink("real", folder.Path("link").c_str()), 0);
  CSafeSaveFile file;
  ASSERT_TRUE(file.Open(folder.Path("link").c_str(), kWrite));
  file.Write("new", 3);
  file.Commit();
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link")));
  EXPECT_EQ(folder.ReadFile("real"), "new");
}

namespace {

// Describes a link itself and does not follow it, unlike PermissionBits. A path that cannot be
// read gives a zeroed struct.
struct stat StatOf(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

// Runs body in a child process and returns its exit status; what the child
// may change (its user, its system-call filter) stays out of this process.
int RunInChild(const std::function<int()>& body) {
  // The child leaves through _exit, which skips exit handlers and does not flush output buffers
  // copied from the parent. Failed expectations in the child are not seen here, so the body has to
  // report through its return value, of which 8 bits arrive. A child ended by a signal gives -1.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Must differ from the other values a child body returns, which include the causes reported by
// Save.
constexpr int kChildSkipped = 77;
// The ids need no account, since chown takes plain numbers; they merely have to differ from the
// user running the tests.
constexpr uid_t kOtherUser = 12345;
constexpr gid_t kOtherGroup = 23456;

// Saves bytes to path and reports the cause of a failure, none on success.
int Save(const std::string& path, const std::string& bytes) {
  // If Open or Commit fails, the destructor discards what is left of the save. Write reports by
  // throwing, so a failed write leaves this function as a CFileException and not as a cause.
  CSafeSaveFile file;
  CFileException error;
  if (!file.Open(path.c_str(), kWrite, &error)) return error.m_cause;
  file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  return file.Commit(&error) ? CFileException::none : error.m_cause;
}

}  // namespace

TEST(CSafeSaveFile, TemporaryFileIsNeverWiderThanTheTarget) {
#if defined(__x86_64__)
  ScratchFolder folder;
  folder.WriteFile("private", "secret");
  ::chmod(folder.Path("private").c_str(), 0600);
  // With permission changes failing, the temporary file shows the bits it
  // was created with: those must already be the target's.
  const int status = RunInChild([&] {
    ::umask(0);
    // The architecture is tested first because call numbers depend on it; another one is let
    // through. On a match the jump skips that ALLOW and loads the call number. fchmod jumps two
    // statements ahead and fchmodat one, both landing on the last line, which answers EPERM; other
    // calls fall to the ALLOW before it. Inserting a statement means recounting these jumps.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmodat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // The kernel lets an unprivileged process install a filter only after it has given up gaining
    // privileges. Neither step can be undone, which is one reason for the child process. The umask
    // of 0 above keeps the mask from narrowing the bits that are being checked.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      return kChildSkipped;
    CSafeSaveFile file;
    // Status 2 means that Open failed, 1 that a file other than the target has different bits from
    // 0600.
    if (!file.Open(folder.Path("private").c_str(), kWrite)) return 2;
    for (const std::string& name : folder.Names())
      if (name != "private" && PermissionBits(folder.Path(name)) != 0600) return 1;
    return 0;
  });
  if (status == kChildSkipped) GTEST_SKIP() << "system-call filters are not available";
  EXPECT_EQ(status, 0) << "the temporary file was readable by others";
#else
  GTEST_SKIP() << "the system-call filter of this test is written for x86-64";
#endif
}

TEST(CSafeSaveFile, LinksAreFollowedOnlyWhereTheKernelWould) {
  ScratchFolder folder;
  ::mkdir(folder.Path("shared").c_str(), 0777);
  ::chmod(folder.Path("shared").c_str(), 01777);
  folder.WriteFile("victim", "mine");
  ::symlink(folder.Path("victim").c_str(), folder.Path("shared/planted").c_str());
  // lchown changes the owner of the link and leaves the victim alone. Without root it fails and
  // the situation cannot be set up.
  if (::lchown(folder.Path("shared/planted").c_str(), kOtherUser, kOtherUser) != 0)
    GTEST_SKIP() << "giving a link to another user needs root";
  ::symlink(folder.Path("victim").c_str(), folder.Path("shared/own").c_str());
  ::symlink("absent", folder.Path("dangling").c_str());
  const struct {
    const char* name;
    int cause;
  } cases[] = {
      {"shared/planted", CFileException::accessDenied},  // another user's link in a sticky folder
      {"dangling", CFileException::accessDenied},        // would create a file wherever it points
      {"shared/own", CFileException::none},
  };
  for (const auto& c : cases) {
    // Put back before each case, because a save that goes through replaces the contents.
    folder.WriteFile("victim", "mine");
    EXPECT_EQ(Save(folder.Path(c.name), "new"), c.cause) << c.name;
    EXPECT_EQ(folder.ReadFile("victim"), c.cause == CFileException::none ? "new" : "mine") << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path("absent")));
  // The list holds the names directly in the folder, so a temporary file left beside the victim
  // would show up here.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dangling", "shared", "victim"}));
}

// In a shared sticky folder another user may plant a file whose name
// differs only in case, a file under the very name, or a link to a folder
// of the victim's: a save takes its name as written, writes into no file of
// another user there, and follows no other user's folder link.
TEST(CSafeSaveFile, SharedStickyFolderPlantsDoNotRedirectASave) {
  ScratchFolder folder;
  ::mkdir(folder.Path("shared").c_str(), 0777);
  ::chmod(folder.Path("shared").c_str(), 01777);
  ::mkdir(folder.Path("home").c_str(), 0700);
  folder.WriteFile("shared/PLAN.pxd", "planted");
  folder.WriteFile("shared/report.pxd", "planted");
  ::symlink(folder.Path("home").c_str(), folder.Path("shared/dir").c_str());
  ::symlink(folder.Path("home").c_str(), folder.Path("shared/mine").c_str());
  // Mode 0666 lets others write these files, so the refusal expected below has to come from the
  // ownership in a sticky folder and not from the permission bits.
  for (const char* name : {"shared/PLAN.pxd", "shared/report.pxd"}) {
    ::chmod(folder.Path(name).c_str(), 0666);
    if (::chown(folder.Path(name).c_str(), kOtherUser, kOtherGroup) != 0)
      GTEST_SKIP() << "giving a file to another user needs root";
  }
  // An assertion is enough here: the chown calls above have already shown that ownership can be
  // changed.
  ASSERT_EQ(::lchown(folder.Path("shared/dir").c_str(), kOtherUser, kOtherGroup), 0);

  // A lookup that ignored case would find PLAN.pxd and write the map into it.
  EXPECT_EQ(Save(folder.Path("shared/plan.pxd"), "map"), CFileException::none);
  EXPECT_EQ(folder.ReadFile("shared/plan.pxd"), "map");
  EXPECT_EQ(folder.ReadFile("shared/PLAN.pxd"), "planted") << "a name differing in case is another file";

  EXPECT_EQ(Save(folder.Path("shared/report.pxd"), "map"), CFileException::accessDenied);
  EXPECT_EQ(folder.ReadFile("shared/report.pxd"), "planted");

  EXPECT_EQ(Save(folder.Path("shared/dir/map.pxd"), "map"), CFileException::accessDenied);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("home/map.pxd"))) << "another user's folder link was followed";
  // This link belongs to the user who saves, so it is followed and the map arrives in home.
  EXPECT_EQ(Save(folder.Path("shared/mine/map.pxd"), "map"), CFileException::none);
  EXPECT_EQ(folder.ReadFile("home/map.pxd"), "map");
}

TEST(CSafeSaveFile, OwnerGroupAndExtendedAttributesAreKept) {
  ScratchFolder folder;
  folder.WriteFile("doc", "old");
  const std::string path = folder.Path("doc");
  // Ownership is changed only as root; otherwise the test goes on with the attributes alone.
  const bool asRoot = ::geteuid() == 0 && ::chown(path.c_str(), kOtherUser, kOtherGroup) == 0;
  // An ACL giving one more user read access: version 2, then tag, permissions and id per entry.
  const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    std::string bytes(8, '\0');
    std::memcpy(&bytes[0], &tag, 2);
    std::memcpy(&bytes[2], &perm, 2);
    std::memcpy(&bytes[4], &id, 4);
    return bytes;
  };
  // The explicit length is needed because the header contains zero bytes, which would end a C
  // string after its first byte. Four header bytes and five entries of 8 make 44 bytes. Entries
  // that name no particular user or group carry ~0u as id.
  const std::string acl = std::string("\x02\0\0\0", 4) + entry(0x01, 6, ~0u) + entry(0x02, 4, kOtherUser + 1) +
                          entry(0x04, 4, ~0u) + entry(0x10, 4, ~0u) + entry(0x20, 0, ~0u);
  std::vector<std::pair<std::string, std::string>> attributes;
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"user.tessivo.origin", "kept"},
                                    std::pair<std::string, std::string>{"system.posix_acl_access", acl}}) {
    // Some file systems refuse one kind of attribute or both, so only those that were really set
    // are compared later.
    if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0) attributes.emplace_back(name, value);
  }
  if (!asRoot && attributes.empty()) GTEST_SKIP() << "neither ownership nor extended attributes can be set here";
  // Read after the ACL is in place, because setting an ACL also changes the permission bits.
  const mode_t mode = PermissionBits(path);
  const ino_t inode = StatOf(path).st_ino;

  EXPECT_EQ(Save(path, "new"), CFileException::none);
  EXPECT_EQ(folder.ReadFile("doc"), "new");
  EXPECT_NE(StatOf(path).st_ino, inode) << "a file that a rename keeps whole is replaced, not written over";
  EXPECT_EQ(PermissionBits(path), mode);
  if (asRoot) {
    EXPECT_EQ(StatOf(path).st_uid, kOtherUser);
    EXPECT_EQ(StatOf(path).st_gid, kOtherGroup);
  }
  for (const auto& [name, value] : attributes) {
    std::string read(256, '\0');
    const ssize_t length = ::getxattr(path.c_str(), name.c_str(), read.data(), read.size());
    // A missing attribute gives a length of -1 and so an empty string, which differs from the
    // expected value and fails the comparison.
    read.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    EXPECT_EQ(read, value) << name;
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc"});
}

TEST(CSafeSaveFile, FileWhoseOwnerCannotBeKeptIsWrittenInPlace) {
  ScratchFolder folder;
  folder.WriteFile("shared.pxd", "old");
  const std::string path = folder.Path("shared.pxd");
  // The owner must be neither root nor the user the child turns into, so that a replaced file
  // would show a changed owner.
  if (::geteuid() != 0 || ::chown(path.c_str(), kOtherUser, kOtherGroup) != 0)
    GTEST_SKIP() << "needs root to act as a second user";
  ::chmod(path.c_str(), 0666);
  ::chmod(folder.Root().c_str(), 0777);
  // The folder is open to everyone, so the second user could create and rename a file there; what
  // rules out a replacement is the owner it would lose.
  const ino_t inode = StatOf(path).st_ino;
  // Another user, who may write the file but cannot give a new one its owner.
  const int status = RunInChild([&] {
    // The group is changed first, because after setuid the process no longer has the right to
    // change it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return kChildSkipped;
    return Save(path, "edited by a second user");
  });
  ASSERT_NE(status, kChildSkipped);
  EXPECT_EQ(status, CFileException::none);
  EXPECT_EQ(folder.ReadFile("shared.pxd"), "edited by a second user");
  EXPECT_EQ(StatOf(path).st_uid, kOtherUser);
  EXPECT_EQ(StatOf(path).st_gid, kOtherGroup);
  // The same inode proves that the file was written in place and not swapped.
  EXPECT_EQ(StatOf(path).st_ino, inode);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"shared.pxd"}) << "no temporary file or backup is left";
}

TEST(CSafeSaveFile, TargetsThatAreNotWritableRegularFilesAreRefused) {
  ScratchFolder folder;
  // Opening a FIFO for writing normally blocks until a reader appears, so the type has to be
  // noticed without such an open.
  ASSERT_EQ(::mkfifo(folder.Path("fifo").c_str(), 0644), 0);
  folder.WriteFile("readonly", "old");
  ::chmod(folder.Path("readonly").c_str(), 0444);
  for (const char* name : {"fifo", "readonly"}) {
    CSafeSaveFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(folder.Path(name).c_str(), kWrite, &error)) << name;
    // The read-only file must be refused for root as well, although the kernel would let root
    // write to it.
    EXPECT_EQ(error.m_cause, CFileException::accessDenied) << name;
  }
  EXPECT_TRUE(S_ISFIFO(StatOf(folder.Path("fifo")).st_mode));
  EXPECT_EQ(folder.ReadFile("readonly"), "old");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"fifo", "readonly"}));
}

TEST(CSafeSaveFile, HardLinksStayJoinedAndAFailedWriteInPlacePutsTheOldContentsBack) {
  ScratchFolder folder;
  const std::string old(10000, 'o');
  folder.WriteFile("doc", old);
  ASSERT_EQ(::link(folder.Path("doc").c_str(), folder.Path("alias").c_str()), 0);

  // The file has two names, and a rename would replace one of them and leave alias with the old
  // data. Writing in place keeps both on one inode.
  EXPECT_EQ(Save(folder.Path("doc"), "new"), CFileException::none);
  EXPECT_EQ(folder.ReadFile("alias"), "new");
  EXPECT_EQ(StatOf(folder.Path("doc")).st_ino, StatOf(folder.Path("alias")).st_ino);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"alias", "doc"}));

  folder.WriteFile("doc", old);
  CSafeSaveFile file;
  ASSERT_TRUE(file.Open(folder.Path("doc").c_str(), kWrite));
  const std::string longer(20000, 'n');
  // These 20000 bytes are written before the limit applies, so this call succeeds and the failure
  // is left for Commit.
  file.Write(longer.data(), static_cast<UINT>(longer.size()));
  CFileException error;
  {
    // Writing in place fails at 15000 bytes, when the 10000 old ones are already overwritten. They
    // must be put back while the limit still holds, which works because 10000 lies below it, and
    // the file must shrink to its old length.
    FileSizeLimit limit(15000);
    EXPECT_FALSE(file.Commit(&error));
  }
  EXPECT_EQ(error.m_cause, CFileException::diskFull);
  EXPECT_EQ(folder.ReadFile("alias"), old);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"alias", "doc"}));
}

TEST(CSafeSaveFile, TemporariesOfSavesWhoseProcessDiedAreRemoved) {
  ScratchFolder folder;
  folder.WriteFile("doc", "old");
  std::string pattern;
  {
    // An open save shows what a temporary name looks like on this machine. The probe ends without
    // Commit, so its own file is gone before the made-up ones are written.
    CSafeSaveFile probe;
    ASSERT_TRUE(probe.Open(folder.Path("doc").c_str(), kWrite));
    for (const std::string& name : folder.Names())
      if (name != "doc") pattern = name;
  }
  // ".doc.<host>-<pid>-<counter>-<time>.tmp": the same name with another process's id.
  const std::size_t pidStart = pattern.find('-') + 1;
  const std::size_t pidEnd = pattern.find('-', pidStart);
  ASSERT_NE(pidEnd, std::string::npos) << pattern;
  const auto withMaker = [&](pid_t pid) {
    char hex[16];
    // The id is written in lower-case hex without leading zeros, as it stands in the real name.
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(pid));
    return pattern.substr(0, pidStart) + hex + pattern.substr(pidEnd);
  };
  // The child exits at once and is waited for, since an ended process keeps its id until it has
  // been reaped. After that the id belongs to no process.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = withMaker(gone);
  // The parent of the test process is still running, so its file must count as a save in progress.
  const std::string alive = withMaker(::getppid());
  folder.WriteFile(dead, "left by a killed save");
  folder.WriteFile(alive, "still being written");
  folder.WriteFile(".other.tmp", "not ours");

  EXPECT_EQ(Save(folder.Path("doc"), "new"), CFileException::none);
  // Only the dead process's file is removed. The live one and the file that does not begin with
  // this target's name both stay.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{alive, ".other.tmp", "doc"}));
}
