// CFile over POSIX descriptors, with share modes kept in a process-wide table.
#include "platform/base/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/base/Paths.h"

// Gives unbuffered access to files through POSIX descriptors and keeps Windows-style share modes
// in one table for the whole process. Open and OpenNative check their arguments and pass on to
// OpenPath, which opens the descriptor, checks the file's type, then the table, and truncates only
// after that. Read, Write and the position methods throw invalidFile when no file is open, and
// turn a failed system call into a CFileException. Closing goes through CloseDescriptor, which
// also drops the table entry. The mutex guards the table alone, so threads that share one CFile
// need locking of their own.
IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

// The highest position a DWORD can hold. Comparisons with it are made in off_t, before any value
// is narrowed.
constexpr off_t kMaxPosition = 0xFFFFFFFF;

// Separate bits, so that one object's access can be tested against another's denials with a single
// &.
enum Access : unsigned { accessRead = 1, accessWrite = 2 };

// One successful open. Device and inode identify the file, so different paths or hard links to it
// still meet in the conflict check; owner is the key for removal.
struct ShareEntry {
  const CFile* owner;
  dev_t device;
  ino_t inode;
  unsigned access;  // what the owner does with the file
  unsigned denied;  // what the owner lets no one else do
};

std::mutex g_shareMutex;
std::vector<ShareEntry> g_shareTable;

// The low two bits hold a value, not flags: modeRead is 0 and could not be found with a mask. A
// value of 3 would count as read-write here, but Open and OpenNative refuse it beforehand.
unsigned AccessOf(UINT flags) {
  switch (flags & 3) {
    case CFile::modeRead:
      return accessRead;
    case CFile::modeWrite:
      return accessWrite;
    default:
      return accessRead | accessWrite;
  }
}

// Share modes are values too: shareDenyRead (0x30) contains the bits of shareExclusive (0x10) and
// shareDenyWrite (0x20), so the whole field is compared. shareCompat (0) and shareExclusive both
// reach the default and deny everything.
unsigned DeniedBy(UINT flags) {
  switch (flags & 0x70) {
    case CFile::shareDenyNone:
      return 0;
    case CFile::shareDenyRead:
      return accessRead;
    case CFile::shareDenyWrite:
      return accessWrite;
    default:
      return accessRead | accessWrite;
  }
}

// A bare name such as "a.txt" has an empty parent, which means the current folder and counts as
// existing. The error_code form answers false on failure instead of throwing.
bool ParentFolderExists(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  return parent.empty() || std::filesystem::is_directory(parent, ec);
}

void Unregister(const CFile* owner) {
  std::lock_guard lock(g_shareMutex);
  std::erase_if(g_shareTable, [owner](const ShareEntry& e) { return e.owner == owner; });
}

}  // namespace

CFile::CFile() = default;

// If this throws, the destructor does not run; nothing leaks, because a failed Open leaves no
// descriptor and no table entry behind.
CFile::CFile(const char* fileName, UINT openFlags) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) throw error;
}

// A descriptor stays open when m_bCloseOnDelete is FALSE, but the table entry must go regardless:
// it holds this object's address, which a later CFile may reuse. An error from closing is dropped
// here, as a destructor must not throw.
CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete)
    CloseDescriptor();
  else if (m_shareRegistered)
    Unregister(this);
}

CString CFile::FullPath(const char* fileName) {
  if (fileName == nullptr) return CString();
  if (PathIsAbsolute(fileName)) return CString(fileName);
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(PathToNative(fileName), ec);
  if (ec) return CString(fileName);
  // Normalising works on the text alone: with /work as the current folder, "docs/../a.txt" becomes
  // "/work/a.txt" without looking at the disk or at symbolic links.
  return PathFromNative(absolute.lexically_normal().string());
}

void CFile::ReportError(CFileException* error, int cause, LONG osError, const char* fileName) {
  if (error == nullptr) return;
  error->m_cause = cause;
  error->m_lOsError = osError;
  error->m_strFileName = fileName;
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
  // A file already open is closed first, even when the new arguments are then refused.
  if (m_hFile != hFileNull) Abort();
  if (fileName == nullptr || *fileName == '\0') {
    ReportError(error, CFileException::badPath, ENOENT, fileName);
    return FALSE;
  }
  if ((openFlags & 3) == 3) {
    ReportError(error, CFileException::generic, EINVAL, fileName);
    return FALSE;
  }
  return OpenPath(PathToNative(fileName), fileName, openFlags, error);
}

BOOL CFile::OpenNative(const std::string& nativePath, UINT openFlags, CFileException* error) {
  if (m_hFile != hFileNull) Abort();
  const CString name = PathFromNative(nativePath);
  // A NUL inside the name would end c_str() early and open a different, shorter path.
  if (nativePath.empty() || nativePath.find('\0') != std::string::npos) {
    ReportError(error, CFileException::badPath, ENOENT, name);
    return FALSE;
  }
  if ((openFlags & 3) == 3) {
    ReportError(error, CFileException::generic, EINVAL, name);
    return FALSE;
  }
  return OpenPath(nativePath, name, openFlags, error);
}

BOOL CFile::OpenPath(const std::string& native, const char* fileName, UINT openFlags, CFileException* error) {
  const unsigned access = AccessOf(openFlags);
  int flags = O_CLOEXEC;
  flags |= access == accessRead ? O_RDONLY : access == accessWrite ? O_WRONLY : O_RDWR;
  // Truncation waits until the share check has passed, so that a refused
  // open leaves the other holder's data alone.
  if (openFlags & modeCreate) flags |= O_CREAT;
  // Opening a FIFO for reading would wait for a writer; not blocking lets
  // the type check below refuse it at once.
  if (access == accessRead) flags |= O_NONBLOCK;

  int fd;
  do {
    fd = ::open(native.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Saved at once, since the folder check below makes system calls that can change errno.
    const int err = errno;
    int cause = CFileException::ErrnoToException(err);
    // Windows tells a missing folder from a missing file, and callers word
    // their messages accordingly.
    if (err == ENOENT && !ParentFolderExists(native)) cause = CFileException::badPath;
    ReportError(error, cause, err, fileName);
    return FALSE;
  }
  struct stat info;
  // POSIX lets a folder be opened for reading, so it has to be turned down here with EISDIR.
  int statError = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (statError == 0 && access == accessRead) {
    // What a reader expects of a file (a length, an end) holds only for a
    // regular one; a FIFO in a document's place must not hang the program.
    if (!S_ISREG(info.st_mode))
      statError = EACCES;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
      statError = errno;
  }
  if (statError != 0) {
    const int err = statError;
    ::close(fd);
    ReportError(error, CFileException::ErrnoToException(err), err, fileName);
    return FALSE;
  }
  {
    // The lock is held from the search to the push_back, so two threads cannot both find the file
    // free and both register it.
    std::lock_guard lock(g_shareMutex);
    const unsigned denied = DeniedBy(openFlags);
    for (const ShareEntry& e : g_shareTable) {
      if (e.device != info.st_dev || e.inode != info.st_ino) continue;
      // Conflicts count in both directions. Say the holder has modeRead with shareDenyWrite
      // (access 1, denied 2). A newcomer with modeWrite and shareDenyNone has access 2, and 2 & 2
      // refuses it; one with the holder's own flags gets 2 & 1 = 0 both ways and passes.
      if ((e.denied & access) || (denied & e.access)) {
        ::close(fd);
        ReportError(error, CFileException::sharingViolation, EBUSY, fileName);
        return FALSE;
      }
    }
    g_shareTable.push_back({this, info.st_dev, info.st_ino, access, denied});
  }
  // From here the object owns the descriptor, so a failed truncation below must be undone with
  // CloseDescriptor, which removes the table entry as well.
  m_hFile = fd;
  m_shareRegistered = true;
  m_bCloseOnDelete = TRUE;
  m_strFileName = FullPath(fileName);
  if ((openFlags & modeCreate) && !(openFlags & modeNoTruncate) && info.st_size != 0 && ::ftruncate(fd, 0) != 0) {
    const int err = errno;
    CloseDescriptor();
    ReportError(error, CFileException::ErrnoToException(err), err, fileName);
    return FALSE;
  }
  return TRUE;
}

// Short reads are continued until count is reached or read returns 0. An error after some bytes
// throws, so the caller never learns how many arrived although the position has moved.
UINT CFile::Read(void* buffer, UINT count) {
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  auto* out = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count) {
    const ssize_t n = ::read(m_hFile, out + done, count - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowErrno(errno, m_strFileName);
    }
    done += static_cast<UINT>(n);
  }
  return done;
}

void CFile::Write(const void* buffer, UINT count) {
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  if (count == 0) return;
  const off_t position = ::lseek(m_hFile, 0, SEEK_CUR);
  // Tested before the first byte goes out, so a write over the limit leaves the file as it was. At
  // position 0xFFFFFFF0, 15 bytes still fit and 16 are refused. Where lseek fails, as on a pipe,
  // there is no position and the test is skipped.
  if (position >= 0 && position + static_cast<off_t>(count) > kMaxPosition)
    AfxThrowFileException(CFileException::diskFull, EFBIG, m_strFileName);
  const auto* in = static_cast<const char*>(buffer);
  UINT done = 0;
  while (done < count) {
    const ssize_t n = ::write(m_hFile, in + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowErrno(errno, m_strFileName);
    }
    // Without this, a write that makes no progress would keep the loop running forever.
    if (n == 0) AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    done += static_cast<UINT>(n);
  }
}

LONG CFile::Seek(LONG offset, UINT from) {
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  off_t base = 0;
  if (from == current) {
    base = ::lseek(m_hFile, 0, SEEK_CUR);
  } else if (from == end) {
    struct stat info;
    base = ::fstat(m_hFile, &info) == 0 ? info.st_size : -1;
  } else if (from != begin) {
    AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  }
  // A negative base comes only from the failed lseek or fstat above, so errno still belongs to
  // that call.
  if (base < 0) CFileException::ThrowErrno(errno, m_strFileName);
  const off_t target = base + offset;
  // Going past the end of the file is allowed; the file itself grows only when something is
  // written there.
  if (target < 0 || target > kMaxPosition) AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  if (::lseek(m_hFile, target, SEEK_SET) < 0) CFileException::ThrowErrno(errno, m_strFileName);
  // Position 0x80000000 comes back as -2147483648; casting the result to DWORD restores it, as
  // SeekToEnd does.
  return static_cast<LONG>(static_cast<DWORD>(target));
}

DWORD CFile::GetLength() const {
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  struct stat info;
  if (::fstat(m_hFile, &info) != 0) CFileException::ThrowErrno(errno, m_strFileName);
  if (info.st_size > kMaxPosition) AfxThrowFileException(CFileException::badSeek, EOVERFLOW, m_strFileName);
  return static_cast<DWORD>(info.st_size);
}

DWORD CFile::GetPosition() const {
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  const off_t position = ::lseek(m_hFile, 0, SEEK_CUR);
  if (position < 0) CFileException::ThrowErrno(errno, m_strFileName);
  if (position > kMaxPosition) AfxThrowFileException(CFileException::badSeek, EOVERFLOW, m_strFileName);
  return static_cast<DWORD>(position);
}

// Growing fills the new part with zeros. The position does not move, so after shrinking it may
// stand beyond the new end.
void CFile::SetLength(DWORD newLength) {
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
  if (::ftruncate(m_hFile, static_cast<off_t>(newLength)) != 0) CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  // Pipes and some special files cannot be synced; they have nothing to lose.
  if (::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS) CFileException::ThrowErrno(errno, m_strFileName);
}

// The caller must have checked that a file is open. The entry is dropped and m_hFile reset before
// the close, so the object counts as closed even when an error is returned.
int CFile::CloseDescriptor() {
  if (m_shareRegistered) {
    Unregister(this);
    m_shareRegistered = false;
  }
  const int fd = m_hFile;
  m_hFile = hFileNull;
  // A close interrupted by a signal has still released the descriptor on
  // Linux, so it is neither retried nor reported.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

void CFile::Close() {
  if (m_hFile == hFileNull) return;
  // Copied because the member is emptied before the exception that needs the name is thrown.
  const CString name = m_strFileName;
  const int err = CloseDescriptor();
  m_strFileName.Empty();
  // Called with err 0 after a successful close too, so this relies on ThrowErrno returning quietly
  // for 0.
  CFileException::ThrowErrno(err, name);
}

void CFile::Abort() {
  if (m_hFile != hFileNull) CloseDescriptor();
  m_strFileName.Empty();
}

CString CFile::GetFileName() const { return PathFileName(m_strFileName); }

CString CFile::GetFileTitle() const { return PathFileTitle(m_strFileName); }

void CFile::Rename(const char* oldName, const char* newName) {
  const std::string from = PathToNative(oldName ? oldName : "");
  const std::string to = PathToNative(newName ? newName : "");
  // RENAME_NOREPLACE has the kernel check the target and rename in one step.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  int err = errno;
  // Some file systems cannot rename without replacing; check by hand there.
  if (err == EINVAL || err == ENOSYS) {
    struct stat info;
    // lstat does not follow links, so a symbolic link that points nowhere still counts as an
    // existing target.
    if (::lstat(to.c_str(), &info) == 0)
      err = EEXIST;
    else if (::rename(from.c_str(), to.c_str()) == 0)
      return;
    else
      err = errno;
  }
  CFileException::ThrowErrno(err, oldName);
}

// On POSIX, unlink removes the name only: descriptors still open on the file keep its data until
// they are closed.
void CFile::Remove(const char* fileName) {
  const std::string native = PathToNative(fileName ? fileName : "");
  if (::unlink(native.c_str()) != 0) CFileException::ThrowErrno(errno, fileName);
}
