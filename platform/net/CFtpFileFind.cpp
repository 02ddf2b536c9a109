// Searching a folder on an FTP server.
#include "platform/net/CFtpFileFind.h"

#include <fnmatch.h>

#include <string>

#include "platform/net/CFtpConnection.h"
#include "platform/net/FtpLink.h"

// Takes a snapshot of the matching names in one server folder and steps through it. FindFile
// fetches and filters the whole listing, so FindNextFile and the getters never contact the server.
// The position starts before the first entry, so FindNextFile must run before GetFileName or
// GetFilePath gives anything but an empty string.
CFtpFileFind::CFtpFileFind(CFtpConnection* connection, DWORD_PTR context)
    : m_pConnection(connection), m_dwContext(context) {}

BOOL CFtpFileFind::FindFile(LPCTSTR name, DWORD) {
  Close();
  net_detail::FtpLink* link = m_pConnection != nullptr ? m_pConnection->Link() : nullptr;
  if (link == nullptr || link->InTransfer()) return FALSE;
  std::string pattern = name != nullptr && *name != 0 ? name : "*";
  std::string folder = ".";
  const size_t slash = pattern.rfind('/');
  if (slash != std::string::npos) {
    folder = slash == 0 ? "/" : pattern.substr(0, slash);
    pattern = pattern.substr(slash + 1);
  }
  std::string path;
  if (!link->Resolve(folder, &path)) return FALSE;
  std::string listing;
  if (!link->List(path, &listing).Ok()) return FALSE;
  m_strFolder = path.c_str();
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string entry = listing.substr(start, end - start);
    start = end + 1;
    if (!entry.empty() && entry.back() == '\r') entry.pop_back();
    // Some servers answer with paths; the name is the last segment.
    const size_t last = entry.rfind('/');
    if (last != std::string::npos) entry = entry.substr(last + 1);
    if (entry.empty() || entry == "." || entry == "..") continue;
    // FNM_NOESCAPE makes a backslash in the pattern an ordinary character.
    if (fnmatch(pattern.c_str(), entry.c_str(), FNM_NOESCAPE) == 0) m_found.push_back(entry.c_str());
  }
  return m_found.empty() ? FALSE : TRUE;
}

// With two entries the first call returns TRUE and the second FALSE, yet both yield a name, so a
// loop must use the entry before it acts on the result.
BOOL CFtpFileFind::FindNextFile() {
  if (m_nCurrent + 1 >= static_cast<int>(m_found.size())) return FALSE;
  ++m_nCurrent;
  return m_nCurrent + 1 < static_cast<int>(m_found.size()) ? TRUE : FALSE;
}

CString CFtpFileFind::GetFileName() const {
  if (m_nCurrent < 0 || m_nCurrent >= static_cast<int>(m_found.size())) return CString();
  return m_found[static_cast<size_t>(m_nCurrent)];
}

CString CFtpFileFind::GetFilePath() const {
  const CString name = GetFileName();
  if (name.IsEmpty()) return name;
  return m_strFolder == "/" ? CString("/") + name : m_strFolder + CString("/") + name;
}

void CFtpFileFind::Close() {
  m_found.clear();
  m_nCurrent = -1;
}
