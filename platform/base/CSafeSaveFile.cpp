// CSafeSaveFile: temporary file, fsync, rename; or, where a rename would
// change what the target is, a write in place behind a backup copy.
#include "platform/base/CSafeSaveFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/base/Paths.h"

IMPLEMENT_DYNAMIC(CSafeSaveFile, CFile)

namespace {

namespace fs = std::filesystem;

// Long enough to recognise, short enough that the temporary name stays
// within the file-name limit whatever the target's name.
constexpr std::size_t kNameStemLength = 80;
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kBackupSuffix = ".bak";

// A process id means something only on the machine that made it, and a
// folder may be shared between machines.
unsigned HostTag() {
  static const unsigned tag = [] {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    unsigned hash = 2166136261u;
    for (const char* p = host; *p; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
    return hash;
  }();
  return tag;
}

std::string NamePrefix(const std::string& targetName) { return "." + targetName.substr(0, kNameStemLength) + "."; }

// ".<target>.<host>-<pid>-<counter>-<time><suffix>"
std::string WorkFileName(const std::string& targetName, std::string_view suffix) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  char tail[64];
  std::snprintf(tail, sizeof tail, "%08x-%x-%x-%llx", HostTag(), static_cast<unsigned>(::getpid()), counter++,
                static_cast<unsigned long long>(now) & 0xFFFFFFFFFFull);
  return NamePrefix(targetName) + tail + std::string(suffix);
}

bool IsHex(std::string_view text) {
  if (text.empty() || text.size() > 16) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The process that made a work file of that prefix and suffix on this
// machine, from the file's name; 0 for a name not of that making.
pid_t MakerOf(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
  std::string_view fields = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  std::string_view parts[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t dash = fields.find('-');
    if ((dash == std::string_view::npos) != (i == 3)) return 0;
    parts[i] = fields.substr(0, dash);
    if (!IsHex(parts[i])) return 0;
    if (i < 3) fields.remove_prefix(dash + 1);
  }
  if (std::strtoul(std::string(parts[0]).c_str(), nullptr, 16) != HostTag()) return 0;
  const unsigned long pid = std::strtoul(std::string(parts[1]).c_str(), nullptr, 16);
  return pid > 0 && pid < 0x400000 ? static_cast<pid_t>(pid) : 0;
}

// A save killed while writing leaves its temporary file behind; the next
// save of the same target clears those whose process is gone. Files of
// other users, and backups of interrupted writes in place, stay.
void RemoveStaleTemporaries(const std::string& folder, const std::string& targetName) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = NamePrefix(targetName);
  const int folderFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t maker = MakerOf(entry->d_name, prefix, kTemporarySuffix);
    if (maker == 0 || maker == ::getpid()) continue;
    if (::kill(maker, 0) == 0 || errno != ESRCH) continue;
    struct stat info;
    if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid())
      continue;
    ::unlinkat(folderFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The kernel's protected-symlinks rule, applied here as well so that a
// machine with the rule switched off still does not let another user's
// link in a shared sticky folder (/tmp) redirect a save: there a link is
// followed only by its owner or when the folder's owner made it.
bool MayFollowLink(const fs::path& link, const struct stat& linkInfo) {
  const fs::path folder = link.has_parent_path() ? link.parent_path() : fs::path(".");
  struct stat folderInfo;
  if (::stat(folder.c_str(), &folderInfo) != 0) return false;
  const bool shared = (folderInfo.st_mode & S_ISVTX) != 0 && (folderInfo.st_mode & S_IWOTH) != 0;
  return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folderInfo.st_uid;
}

bool IsSharedStickyFolder(const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// The kernel's protected-regular rule, likewise: in a shared sticky folder
// anyone may leave a file under the name a save is about to use, so a save
// there writes only into files of this user or of the folder's owner.
bool MayWriteInto(const fs::path& file, const struct stat& info) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  struct stat folderInfo;
  if (::stat(folder.c_str(), &folderInfo) != 0) return false;
  return !IsSharedStickyFolder(folderInfo) || info.st_uid == ::geteuid() || info.st_uid == folderInfo.st_uid;
}

// Every folder on the way to the target is reached only through links the
// rule above lets this user follow: a folder link planted in /tmp must not
// carry a save into a folder of the planter's choosing.
bool FoldersReachedSafely(const fs::path& target) {
  std::error_code error;
  const fs::path absolute = target.is_absolute() ? target : fs::current_path(error) / target;
  fs::path reached = absolute.root_path();
  for (const fs::path& part : absolute.parent_path().relative_path()) {
    fs::path next = reached / part;
    struct stat info;
    // A folder that is missing fails the save when its file is created.
    if (::lstat(next.c_str(), &info) != 0) return true;
    if (S_ISLNK(info.st_mode)) {
      if (!MayFollowLink(next, info)) return false;
      char* real = ::realpath(next.c_str(), nullptr);
      if (real == nullptr) return true;
      next = real;
      std::free(real);
    }
    reached = next;
  }
  return true;
}

// Whether this process may write to the file. Root may write to anything,
// so for root a file without any write bit counts as read-only, as the
// user meant it.
bool MayWrite(const std::string& path, const struct stat& info) {
  if (::geteuid() == 0) return (info.st_mode & 0222) != 0;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Gives the new file the old one's extended attributes, ACLs among them;
// false when one of them could not be copied. Security labels are the
// policy's to set on a new file.
bool CopyAttributes(const std::string& from, int to) {
  ssize_t size = ::llistxattr(from.c_str(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::string names(static_cast<std::size_t>(size), '\0');
  size = ::llistxattr(from.c_str(), names.data(), names.size());
  if (size < 0) return false;
  names.resize(static_cast<std::size_t>(size));
  for (std::size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    if (name.empty() || name.starts_with("security.")) continue;
    ssize_t length = ::lgetxattr(from.c_str(), name.c_str(), nullptr, 0);
    if (length < 0) return false;
    std::string value(static_cast<std::size_t>(length), '\0');
    length = ::lgetxattr(from.c_str(), name.c_str(), value.data(), value.size());
    if (length < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(length), 0) != 0)
      return false;
  }
  return true;
}

// Copies all of `from` over `to`, cuts `to` to that length and syncs it;
// the errno of a failure, else 0.
int CopyContents(int from, int to) {
  if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0) return errno;
  char buffer[64 * 1024];
  off_t total = 0;
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return errno;
      if (w == 0) return ENOSPC;
      done += w;
    }
    total += n;
  }
  if (::ftruncate(to, total) != 0) return errno;
  if (::fsync(to) != 0 && errno != EINVAL) return errno;
  return 0;
}

}  // namespace

CSafeSaveFile::~CSafeSaveFile() { Discard(); }

bool CSafeSaveFile::IsReadOnly(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') return false;
  const std::string native = PathToNativeAsNamed(fileName);
  struct stat info;
  return ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode) && !MayWrite(native, info);
}

BOOL CSafeSaveFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
  Discard();
  if (fileName == nullptr || *fileName == '\0') {
    ReportError(error, CFileException::badPath, ENOENT, fileName);
    return FALSE;
  }
  // The name is taken as written: a save never lands in another file whose
  // name differs only in case.
  return OpenTarget(PathToNativeAsNamed(fileName), CString(fileName), openFlags, error);
}

BOOL CSafeSaveFile::OpenNative(const std::string& nativePath, UINT openFlags, CFileException* error) {
  Discard();
  const CString name = PathFromNative(nativePath);
  if (nativePath.empty() || nativePath.find('\0') != std::string::npos) {
    ReportError(error, CFileException::badPath, ENOENT, name);
    return FALSE;
  }
  return OpenTarget(nativePath, name, openFlags, error);
}

BOOL CSafeSaveFile::OpenTarget(const std::string& nativePath, const CString& fileName, UINT openFlags,
                               CFileException* error) {
  const UINT access = openFlags & 3;
  if (access != modeWrite && access != modeReadWrite) {
    ReportError(error, CFileException::generic, EINVAL, fileName);
    return FALSE;
  }
  fs::path target(nativePath);
  struct stat old {};
  struct stat entry;
  const bool replacing = ::lstat(target.c_str(), &entry) == 0;
  if (replacing) {
    // The kernel resolves the name by its own rules; what it found is then
    // checked, not what the name seemed to be.
    const int probe = ::open(target.c_str(), O_PATH | O_CLOEXEC);
    if (probe < 0 || ::fstat(probe, &old) != 0) {
      const int err = errno;
      if (probe >= 0) ::close(probe);
      // A link that names nothing would create a file wherever it points.
      ReportError(error, err == ENOENT ? CFileException::accessDenied : CFileException::ErrnoToException(err), err,
                  fileName);
      return FALSE;
    }
    ::close(probe);
    if (S_ISLNK(entry.st_mode)) {
      char* real = ::realpath(target.c_str(), nullptr);
      struct stat found;
      const bool same = real != nullptr && ::lstat(real, &found) == 0 && found.st_dev == old.st_dev &&
                        found.st_ino == old.st_ino;
      if (real != nullptr) target = real;
      std::free(real);
      if (!same || !MayFollowLink(nativePath, entry)) {
        ReportError(error, CFileException::accessDenied, EACCES, fileName);
        return FALSE;
      }
    }
    if (!S_ISREG(old.st_mode)) {
      ReportError(error, CFileException::accessDenied, S_ISDIR(old.st_mode) ? EISDIR : EACCES, fileName);
      return FALSE;
    }
    if (!MayWrite(target.string(), old) || !MayWriteInto(target, old)) {
      ReportError(error, CFileException::accessDenied, EACCES, fileName);
      return FALSE;
    }
  }
  if (!FoldersReachedSafely(target)) {
    ReportError(error, CFileException::accessDenied, EACCES, fileName);
    return FALSE;
  }
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  const std::string targetName = target.filename().string();
  RemoveStaleTemporaries(folder, targetName);

  // Created with the bits it will keep, so that no one who may not read
  // the target can open the new file while it is written.
  const mode_t mode = replacing ? (old.st_mode & m_replacedModeLimit) : m_newFileMode;
  const int flags = O_CREAT | O_EXCL | O_CLOEXEC | (access == modeWrite ? O_WRONLY : O_RDWR);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = (fs::path(folder) / WorkFileName(targetName, kTemporarySuffix)).string();
    fd = ::open(temp.c_str(), flags, mode);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) {
    const int err = errno;
    // The file is created afresh, so a missing entry can only be the folder.
    ReportError(error, err == ENOENT ? CFileException::badPath : CFileException::ErrnoToException(err), err, fileName);
    return FALSE;
  }
  bool inPlace = false;
  if (replacing) {
    struct stat made {};
    ::fstat(fd, &made);
    // The umask may have taken bits the old file had; a failure here only
    // leaves the new file narrower.
    if ((made.st_mode & 0777) != mode) ::fchmod(fd, mode);
    // A rename would split other links from the file, hand it to us, or
    // drop its attributes: write over it in place instead.
    inPlace = old.st_nlink > 1;
    if (!inPlace && (made.st_uid != old.st_uid || made.st_gid != old.st_gid))
      inPlace = ::fchown(fd, old.st_uid, old.st_gid) != 0;
    if (!inPlace) inPlace = !CopyAttributes(target.string(), fd);
  }
  m_hFile = fd;
  m_bCloseOnDelete = TRUE;
  m_strFileName = FullPath(fileName);
  m_tempPath = temp;
  m_targetPath = target.string();
  m_inPlace = inPlace;
  m_targetDevice = old.st_dev;
  m_targetInode = old.st_ino;
  m_writeFailure = CFileException::none;
  m_writeFailureOsError = 0;
  return TRUE;
}

void CSafeSaveFile::Write(const void* buffer, UINT count) {
  try {
    CFile::Write(buffer, count);
  } catch (CFileException& e) {
    if (m_writeFailure == CFileException::none) {
      m_writeFailure = e.m_cause;
      m_writeFailureOsError = e.m_lOsError;
    }
    throw;
  }
}

void CSafeSaveFile::Commit() {
  const CString name = m_strFileName;
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, EBADF, name);
  if (m_writeFailure != CFileException::none) {
    const int cause = m_writeFailure;
    const LONG osError = m_writeFailureOsError;
    Discard();
    AfxThrowFileException(cause, osError, name);
  }
  if (m_inPlace) return CommitInPlace(name);
  int err = ::fsync(m_hFile) != 0 ? errno : 0;
  const int fd = m_hFile;
  m_hFile = hFileNull;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0 && ::rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0) err = errno;
  if (err != 0) {
    Discard();
    CFileException::ThrowErrno(err, name);
  }
  SyncFolder(fs::path(m_targetPath).parent_path().string());
  m_tempPath.clear();
  m_targetPath.clear();
  m_strFileName.Empty();
}

void CSafeSaveFile::CommitInPlace(const CString& name) {
  int err = 0;
  const int target = ::open(m_targetPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat info;
  if (target < 0 || ::fstat(target, &info) != 0)
    err = errno;
  else if (!S_ISREG(info.st_mode) || info.st_dev != m_targetDevice || info.st_ino != m_targetInode)
    err = EACCES;  // something else took the name since Open
  const fs::path targetPath(m_targetPath);
  const std::string backupPath =
      (targetPath.parent_path() / WorkFileName(targetPath.filename().string(), kBackupSuffix)).string();
  int backup = -1;
  if (err == 0) {
    backup = ::open(backupPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (backup < 0) err = errno;
  }
  bool backupNeeded = false;
  if (err == 0) err = CopyContents(target, backup);
  if (err == 0) {
    // The new data is read back through a descriptor of its own: the one
    // written through may be write-only.
    const int staged = ::open(m_tempPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    err = staged < 0 ? errno : CopyContents(staged, target);
    if (staged >= 0) ::close(staged);
    // Put the old contents back; when even that fails, the copy stays
    // beside the file, the one complete version left.
    if (err != 0) backupNeeded = CopyContents(backup, target) != 0;
  }
  if (backup >= 0) {
    ::close(backup);
    if (!backupNeeded) ::unlink(backupPath.c_str());
  }
  if (target >= 0) ::close(target);
  Discard();
  CFileException::ThrowErrno(err, name);
}

BOOL CSafeSaveFile::Commit(CFileException* error) {
  try {
    Commit();
    return TRUE;
  } catch (CFileException& e) {
    ReportError(error, e.m_cause, e.m_lOsError, e.m_strFileName);
    return FALSE;
  }
}

void CSafeSaveFile::Discard() {
  if (m_hFile != hFileNull) {
    ::close(m_hFile);
    m_hFile = hFileNull;
  }
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
  m_targetPath.clear();
  m_inPlace = false;
  m_strFileName.Empty();
}
