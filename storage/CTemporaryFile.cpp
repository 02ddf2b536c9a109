// CTemporaryFile and CScratchFile: files made under unique names in a folder
// private to this process.
#include "storage/CTemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/base/Paths.h"
#include "storage/CFileStream.h"

namespace {

// Enough candidates for any folder a person keeps; beyond that the folder is
// taken as unusable rather than searched for ever.
constexpr int kMaxCandidates = 100000;

std::string g_tempFolder;

void RemoveTempFolder() {
  if (!g_tempFolder.empty()) ::rmdir(g_tempFolder.c_str());
}

// A folder only this user can enter: names inside it cannot be guessed
// and taken over by someone else, even though they count up from 0.
void MakeTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = base != nullptr && *base == '/' ? base : "/tmp";
  if (pattern.back() != '/') pattern += '/';
  pattern += "tessivo-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return;
  g_tempFolder = pattern;
  std::atexit(RemoveTempFolder);
}

void RemoveFile(const CString& name) {
  if (!name.IsEmpty()) ::unlink(PathToNative(name.View()).c_str());
}

}  // namespace

CString GetTempFolder() {
  static std::once_flag once;
  std::call_once(once, MakeTempFolder);
  if (g_tempFolder.empty()) return CString();
  return PathFromNative(g_tempFolder + '/');
}

CString CreateTempFileName(const CString& folder, const CString& prefix, const CString& extension) {
  const CString dir = folder.IsEmpty() ? GetTempFolder() : folder;
  if (dir.IsEmpty()) return CString();
  const CString base = PathCombine(dir, prefix);
  for (int counter = 0; counter < kMaxCandidates; ++counter) {
    CString candidate;
    candidate.Format("%s%d%s", base.c_str(), counter, extension.c_str());
    const std::string native = PathToNative(candidate.View());
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    if (errno != EEXIST) break;
  }
  return CString();
}

CTemporaryFile::CTemporaryFile(const CString& folder, bool keep)
    : m_name(CreateTempFileName(folder, "tmp", ".tmp")), m_keep(keep) {}

CTemporaryFile::CTemporaryFile(const CString& prefix, const char* extension, const CString& folder, bool keep)
    : m_name(CreateTempFileName(folder, prefix, extension != nullptr ? extension : ".tmp")), m_keep(keep) {}

CTemporaryFile::~CTemporaryFile() {
  m_stream.reset();
  if (!m_keep) RemoveFile(m_name);
}

CFileStream* CTemporaryFile::GetStream(StorageMode mode) {
  if (!m_stream) m_stream = std::make_unique<CFileStream>(m_name, mode);
  return m_stream.get();
}

CScratchFile::CScratchFile(const CString& baseName, bool deleteWhenDone)
    : m_name(MakeScratchFileName(baseName)), m_deleteWhenDone(deleteWhenDone) {}

CScratchFile::~CScratchFile() {
  if (m_deleteWhenDone) RemoveFile(m_name);
}

CString CScratchFile::MakeScratchFileName(const CString& baseName) {
  // Only the last component of the base name counts, so that a name given
  // from outside cannot lead the file out of the temporary folder.
  CString prefix = PathFileTitle(baseName);
  if (prefix.IsEmpty() || prefix == "." || prefix == "..") prefix = "scratch";
  return CreateTempFileName(CString(), prefix, ".tmp");
}
