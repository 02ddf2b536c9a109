// CFileStream: the disk-file device of a binary stream, over CFile.
#include "storage/CFileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/Exceptions.h"

namespace {

// Connects a buffered binary stream to a disk file. Opening first probes whether the file exists,
// creates or truncates it if the mode asks for that, and then opens the handle that stays. Reads,
// writes, seeks and size changes catch file exceptions and turn them into stream errors, so
// callers check results and the error state. Locks cover byte ranges, and the whole-file lock is
// counted so that calls can nest.
constexpr std::uint16_t kFileBuffer = 1024;
constexpr int kLockAttempts = 10;

// Windows error codes of a failed open, as the stream's error table knows them.
enum : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kWriteProtect = 19,
  kSharingViolation = 32,
  kLockViolation = 33,
  kInvalidParameter = 87,
};

// Translates the exception's cause into a Windows code, which OpenError then maps to a stream
// error. Causes without a code give 0 and end up as STG_E_GENERAL.
int WindowsOpenCode(const CFileException& e) {
  switch (e.m_cause) {
    case CFileException::fileNotFound:
      return kFileNotFound;
    case CFileException::badPath:
      return kPathNotFound;
    case CFileException::tooManyOpenFiles:
      return kTooManyOpenFiles;
    case CFileException::accessDenied:
      return e.m_lOsError == EROFS ? kWriteProtect : kAccessDenied;
    case CFileException::invalidFile:
      return kInvalidHandle;
    case CFileException::sharingViolation:
      return kSharingViolation;
    case CFileException::lockViolation:
      return kLockViolation;
    default:
      return e.m_lOsError == EINVAL ? kInvalidParameter : 0;
  }
}

StorageError OpenError(int code) {
  switch (code) {
    case kFileNotFound:
      return STG_E_NOT_FOUND;
    case kPathNotFound:
      return STG_E_PATH_NOT_FOUND;
    case kTooManyOpenFiles:
      return STG_E_TOO_MANY_FILES;
    case kAccessDenied:
    case kWriteProtect:
    case 65:  // network access denied
    case 86:  // invalid password
      return STG_E_ACCESS_DENIED;
    case kSharingViolation:
    case kLockViolation:
    case 36:  // sharing buffer exceeded
      return STG_E_SHARING;
    case 82:  // cannot make
      return STG_E_CANT_CREATE;
    case kInvalidParameter:
      return STG_E_INVALID_PARAM;
    default:
      return STG_E_GENERAL;
  }
}

// The tests run in order and the last match wins, so exclusive sharing overrides the other flags.
UINT ShareFlags(StorageMode mode) {
  UINT share = CFile::shareDenyNone;
  if (mode & STG_SHARE_DENYREAD) share = CFile::shareDenyRead;
  if (mode & STG_SHARE_DENYWRITE) share = CFile::shareDenyWrite;
  if (mode & STG_SHARE_EXCLUSIVE) share = CFile::shareExclusive;
  return share;
}

}  // namespace

CFileStream::CFileStream() {
  SetWritable(false);
  SetBufferSize(kFileBuffer);
}

CFileStream::CFileStream(const CString& fileName, StorageMode mode) : CFileStream() { Open(fileName, mode); }

CFileStream::~CFileStream() { Close(); }

// The failure code is kept in m_lastOpenCode, because Open must tell a missing file from other
// failures.
bool CFileStream::OpenHandle(UINT flags) {
  CFileException error;
  if (m_file.Open(m_fileName, flags | CFile::typeBinary, &error)) {
    m_lastOpenCode = 0;
    return true;
  }
  m_lastOpenCode = WindowsOpenCode(error);
  return false;
}

void CFileStream::Open(const CString& fileName, StorageMode mode) {
  Close();
  ClearBuffer();
  // Truncation is dropped from the remembered mode, since ReOpen passes that mode back here and
  // would otherwise empty the file.
  SetStreamMode(static_cast<StorageMode>(mode & ~STG_TRUNCATE));
  m_fileName = fileName;
  const UINT share = ShareFlags(mode);

  // This handle only tests for the file and is closed again by Abort, which does not throw. Only a
  // missing file lets the opening go on; another failure ends it.
  bool present = OpenHandle(CFile::modeRead | share);
  if (present) {
    m_file.Abort();
  } else if (m_lastOpenCode != kFileNotFound) {
    SetError(STG_E_GENERAL);
    return;
  }
  if (!present) {
    if (mode & STG_NOCREATE) {
      SetError(STG_E_NOT_FOUND);
      return;
    }
    // Never truncating here keeps a file that appeared meanwhile intact.
    if (!OpenHandle(CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite | share)) {
      SetError(OpenError(m_lastOpenCode));
      return;
    }
    m_file.Abort();
  } else if (mode & STG_TRUNCATE) {
    // Without modeNoTruncate, modeCreate cuts an existing file to zero length.
    if (!OpenHandle(CFile::modeCreate | CFile::modeReadWrite | share)) {
      SetError(OpenError(m_lastOpenCode));
      return;
    }
    m_file.Abort();
  }

  // Must be set before the seeks below, because SeekDevice refuses a stream that is not open.
  m_open = true;
  SetWritable(false);
  // If write access is refused, the code goes on to a read-only open. The stream then works
  // without an error but is not writable, so callers that need to write must check that.
  if ((mode & STG_WRITE) && OpenHandle(CFile::modeReadWrite | share)) {
    SeekDevice(0);
    SetWritable(true);
    return;
  }
  if (OpenHandle(CFile::modeRead | share))
    SeekDevice(0);
  else
    SetError(OpenError(m_lastOpenCode));
}

// Works only on a closed stream that has had a name; Close keeps the name for this purpose.
void CFileStream::ReOpen() {
  if (!m_open && !m_fileName.IsEmpty()) Open(m_fileName, GetStreamMode());
}

void CFileStream::Close() {
  if (m_open) {
    if (m_lockCount > 0) {
      // Nested locks are reduced to one, so that the single UnlockFile call really gives up the
      // region.
      m_lockCount = 1;
      UnlockFile();
    }
    // Buffered data needs the handle, so it is written before Abort closes the file.
    Flush();
    m_file.Abort();
  }
  m_open = false;
  m_lockCount = 0;
  SetWritable(false);
  ClearBuffer();
  ClearError();
}

std::uint32_t CFileStream::ReadDevice(void* buffer, std::uint32_t count) {
  if (!m_open) return 0;
  try {
    return m_file.Read(buffer, count);
  } catch (const CFileException&) {
    SetError(STG_E_READ);
    return 0;
  }
}

std::uint32_t CFileStream::WriteDevice(const void* buffer, std::uint32_t count) {
  if (!m_open) return 0;
  try {
    m_file.Write(buffer, count);
    return count;
  } catch (const CFileException& e) {
    // A full disk is reported separately from other write failures; in both cases the caller gets
    // 0 bytes written.
    SetError(e.m_cause == CFileException::diskFull ? STG_E_DISK_FULL : STG_E_CANT_WRITE);
    return 0;
  }
}

std::uint32_t CFileStream::SeekDevice(std::uint32_t position) {
  if (!m_open) {
    SetError(STG_E_GENERAL);
    return 0;
  }
  try {
    // The end marker is not an offset; it moves to the end of the file and returns that position,
    // which is the file's length.
    if (position == STREAM_SEEK_END_POS) return static_cast<std::uint32_t>(m_file.Seek(0, CFile::end));
    // CFile takes signed offsets, so positions from 2 GiB on go in two steps.
    constexpr std::uint32_t kMaxOffset = 0x7FFFFFFF;
    if (position <= kMaxOffset) return static_cast<std::uint32_t>(m_file.Seek(static_cast<LONG>(position), CFile::begin));
    // Position 3000000000 becomes a seek to 2147483647 and then one of 852516353 further on.
    m_file.Seek(static_cast<LONG>(kMaxOffset), CFile::begin);
    return static_cast<std::uint32_t>(m_file.Seek(static_cast<LONG>(position - kMaxOffset), CFile::current));
  } catch (const CFileException&) {
    SetError(STG_E_SEEK);
    return 0xFFFFFFFFu;
  }
}

void CFileStream::SetDeviceSize(std::uint32_t size) {
  if (!m_open) return;
  try {
    m_file.SetLength(size);
  } catch (const CFileException& e) {
    // A handle open only for reading cannot change size; Windows reported
    // that as access refused, where Linux says EBADF or EINVAL.
    const LONG err = e.m_lOsError;
    if (err == EACCES || err == EBADF || err == EINVAL || err == EPERM)
      SetError(STG_E_SHARING);
    else if (err == ENOSPC || err == EFBIG || err == EDQUOT)
      SetError(STG_E_DISK_FULL);
    else
      SetError(STG_E_GENERAL);
  }
}

// A conflicting lock is tried up to ten times with a second between tries, so the caller can be
// blocked for about nine seconds. Unlocking is tried once.
bool CFileStream::ChangeLock(std::uint32_t position, std::uint32_t length, bool lock) {
  if (!m_open) return false;
  // Clearing the structure matters: open-file-description locks require l_pid to be 0.
  struct flock region = {};
  // A handle open only for reading can hold only a shared lock.
  region.l_type = !lock ? F_UNLCK : IsWritable() ? F_WRLCK : F_RDLCK;
  region.l_whence = SEEK_SET;
  region.l_start = position;
  region.l_len = length;
  // Open-file-description locks conflict between two streams of this
  // process as well, as the Windows region locks did.
  int result = -1;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    result = ::fcntl(GetFileHandle(), F_OFD_SETLK, &region);
    // Only EAGAIN and EACCES mean that someone else holds the region; other errors would not go
    // away by waiting.
    if (result == 0 || !lock || (errno != EAGAIN && errno != EACCES)) break;
    if (attempt + 1 < kLockAttempts) ::sleep(1);
  }
  if (result == 0) return true;
  // Saved at once, before another call can change errno.
  const int err = errno;
  if (err == EACCES || err == EAGAIN || err == EDEADLK)
    SetError(STG_E_SHARING);
  else if (err == EINVAL)
    SetError(STG_E_INVALID_PARAM);
  else
    SetError(STG_E_GENERAL);
  return false;
}

bool CFileStream::LockRange(std::uint32_t position, std::uint32_t length) { return ChangeLock(position, length, true); }

bool CFileStream::UnlockRange(std::uint32_t position, std::uint32_t length) {
  return ChangeLock(position, length, false);
}

// Only the first call locks the region, later ones just count. After two calls, the first
// UnlockFile lowers the count to 1 and the second releases the region.
bool CFileStream::LockFile() {
  if (m_lockCount > 0) {
    ++m_lockCount;
    return true;
  }
  if (!LockRange(0, 0x7FFFFFFF)) return false;
  m_lockCount = 1;
  return true;
}

bool CFileStream::UnlockFile() {
  if (m_lockCount == 0) return false;
  if (m_lockCount == 1) {
    // When releasing fails the count stays at 1, so the file still counts as locked and the call
    // can be repeated.
    if (!UnlockRange(0, 0x7FFFFFFF)) return false;
    m_lockCount = 0;
    return true;
  }
  --m_lockCount;
  return true;
}
