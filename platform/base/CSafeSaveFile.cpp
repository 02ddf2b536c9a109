// CSafeSaveFile: temporary file, fsync, rename.
#include "platform/base/CSafeSaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/base/Paths.h"

IMPLEMENT_DYNAMIC(CSafeSaveFile, CFile)

namespace {

// Long enough to recognise, short enough that the temporary name stays
// within the file-name limit whatever the target's name.
constexpr std::size_t kNameStemLength = 80;

std::string TemporaryName(const std::string& targetName) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%x-%x-%llx.tmp", static_cast<unsigned>(::getpid()), counter++,
                static_cast<unsigned long long>(now) & 0xFFFFFFFFFFull);
  return "." + targetName.substr(0, kNameStemLength) + suffix;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

CSafeSaveFile::~CSafeSaveFile() { Discard(); }

BOOL CSafeSaveFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
  Discard();
  if (fileName == nullptr || *fileName == '\0') {
    ReportError(error, CFileException::badPath, ENOENT, fileName);
    return FALSE;
  }
  const UINT access = openFlags & 3;
  if (access != modeWrite && access != modeReadWrite) {
    ReportError(error, CFileException::generic, EINVAL, fileName);
    return FALSE;
  }
  namespace fs = std::filesystem;
  fs::path target(PathToNative(fileName));
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  struct stat old;
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) {
    ReportError(error, CFileException::accessDenied, EISDIR, fileName);
    return FALSE;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int flags = O_CREAT | O_EXCL | O_CLOEXEC | (access == modeWrite ? O_WRONLY : O_RDWR);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = (folder / TemporaryName(target.filename().string())).string();
    fd = ::open(temp.c_str(), flags, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) {
    const int err = errno;
    // The file is created afresh, so a missing entry can only be the folder.
    ReportError(error, err == ENOENT ? CFileException::badPath : CFileException::ErrnoToException(err), err, fileName);
    return FALSE;
  }
  // Failing to copy the permission bits only leaves the usual ones.
  if (replacing) ::fchmod(fd, old.st_mode & 07777);
  m_hFile = fd;
  m_bCloseOnDelete = TRUE;
  m_strFileName = FullPath(fileName);
  m_tempPath = temp;
  m_targetPath = target.string();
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
  int err = ::fsync(m_hFile) != 0 ? errno : 0;
  const int fd = m_hFile;
  m_hFile = hFileNull;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0 && ::rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0) err = errno;
  if (err != 0) {
    Discard();
    CFileException::ThrowErrno(err, name);
  }
  SyncFolder(std::filesystem::path(m_targetPath).parent_path().string());
  m_tempPath.clear();
  m_targetPath.clear();
  m_strFileName.Empty();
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
  m_strFileName.Empty();
}
