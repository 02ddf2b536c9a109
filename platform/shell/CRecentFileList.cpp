// The most-recently-used file list: order, display names and persistence.
#include "platform/shell/CRecentFileList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/Paths.h"
#include "platform/shell/Profile.h"

namespace {

// Keeps a fixed number of places for paths, newest first, and turns them into menu texts and
// profile entries. Add and Remove shift entries inside the vector without changing its size, so an
// empty string marks an unused place. GetDisplayName shortens a path through AbbreviatePath, which
// asks RootLength for the part to keep. ReadList and WriteList share EntryName, so both agree on
// which value belongs to which place.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The part of a path no abbreviation removes: "C:\", "\\server\share\", a
// leading separator, or nothing.
std::size_t RootLength(std::string_view path) {
  // The fourth separator closes the share name: "\\srv\pub\a.txt" has the 10-character root
  // "\\srv\pub\". With fewer than four, nothing counts as root.
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    std::size_t separators = 2;
    for (std::size_t i = 2; i < path.size(); ++i)
      if (IsSeparator(path[i]) && ++separators == 4) return i + 1;
    return 0;
  }
  if (path.size() >= 2 && path[1] == ':') return (path.size() >= 3 && IsSeparator(path[2])) ? 3 : 2;
  return (!path.empty() && IsSeparator(path[0])) ? 1 : 0;
}

CString AbbreviatePath(std::string_view path, int maxLength, BOOL atLeastName) {
  // A negative limit must be tested before the cast, which would turn it into a huge length that
  // everything fits.
  const auto fits = [maxLength](std::size_t length) { return maxLength >= 0 && length <= std::size_t(maxLength); };
  if (fits(path.size())) return CString(path);

  const std::size_t lastSeparator = path.find_last_of("\\/");
  const std::size_t nameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
  const std::string_view name = path.substr(nameStart);
  const std::size_t rootLength = std::min(RootLength(path), nameStart);
  // False for "C:\a.txt", where the name directly follows the root and there is no folder to drop.
  if (lastSeparator != std::string_view::npos && lastSeparator > rootLength) {
    const char separator = path[lastSeparator];
    const std::string_view root = path.substr(0, rootLength);
    const std::string_view folders = path.substr(rootLength, lastSeparator - rootLength);
    // Drop leading folders one at a time until the rest fits.
    for (std::size_t cut = folders.find_first_of("\\/"); cut != std::string_view::npos;
         cut = folders.find_first_of("\\/", cut + 1)) {
      // With a limit of 20, "C:\projects\two\file.pxd" (24 characters) loses "projects" and
      // becomes "C:\...\two\file.pxd" (19).
      const std::string candidate = std::string(root) + "..." + std::string(folders.substr(cut)) + separator +
                                    std::string(name);
      if (fits(candidate.size())) return CString(candidate);
    }
    const std::string candidate = std::string(root) + "..." + separator + std::string(name);
    if (fits(candidate.size())) return CString(candidate);
  }
  if (fits(name.size()) || atLeastName) return CString(name);
  return CString();
}

}  // namespace

CRecentFileList::CRecentFileList(UINT start, const char* section, const char* entryFormat, int size,
                                 int maxDisplayLength)
    : m_nStart(start),
      m_arrNames(static_cast<std::size_t>(std::max(size, 0))),
      m_strSectionName(section),
      m_strEntryFormat(entryFormat),
      m_nMaxDisplayLength(maxDisplayLength) {}

void CRecentFileList::Add(const char* path) {
  if (!path || !*path || m_arrNames.empty()) return;
  auto found = std::find_if(m_arrNames.begin(), m_arrNames.end(),
                            [path](const CString& entry) { return PathEqualNoCase(entry, path); });
  if (found == m_arrNames.end()) found = m_arrNames.end() - 1;
  // Shifts the entries ahead of the found place back by one, over the old duplicate or the last
  // entry: adding c to [a, b, c, d] gives [c, a, b, d].
  std::move_backward(m_arrNames.begin(), found, found + 1);
  m_arrNames.front() = path;
}

void CRecentFileList::Remove(int index) {
  if (index < 0 || index >= GetSize()) return;
  m_arrNames.erase(m_arrNames.begin() + index);
  // Refills the place that erase took away, keeping GetSize() constant.
  m_arrNames.emplace_back();
}

BOOL CRecentFileList::GetDisplayName(CString& name, int index, const char* currentDir, int currentDirLength,
                                     BOOL atLeastName) const {
  if (index < 0 || index >= GetSize() || m_arrNames[index].IsEmpty()) return FALSE;
  const CString& path = m_arrNames[index];
  if (currentDir && currentDirLength > 0) {
    const std::size_t length = std::min<std::size_t>(currentDirLength, std::strlen(currentDir));
    std::string dir(currentDir, length);
    while (!dir.empty() && IsSeparator(dir.back())) dir.pop_back();
    // Trailing separators are stripped from both sides, so "C:\docs\" and "C:\docs" count as the
    // same folder.
    std::string pathDir(PathDirectory(path).View());
    while (!pathDir.empty() && IsSeparator(pathDir.back())) pathDir.pop_back();
    if (PathEqualNoCase(dir.c_str(), pathDir.c_str())) {
      name = PathFileName(path);
      return TRUE;
    }
  }
  name = AbbreviatePath(path.View(), m_nMaxDisplayLength, atLeastName);
  return TRUE;
}

CString CRecentFileList::EntryName(int index) const {
  CString entry = m_strEntryFormat;
  const int at = entry.Find("%d");
  // Only the first "%d" is replaced, by plain text editing, so other percent signs stay literal.
  // "File%d" with index 0 gives "File1".
  if (at >= 0) {
    entry.Delete(at, 2);
    entry.Insert(at, std::to_string(index + 1).c_str());
  }
  return entry;
}

void CRecentFileList::ReadList() {
  CProfileSettings& profile = AfxGetProfile();
  for (int i = 0; i < GetSize(); ++i) m_arrNames[i] = profile.GetProfileString(m_strSectionName, EntryName(i));
}

void CRecentFileList::WriteList() {
  CProfileSettings& profile = AfxGetProfile();
  // A null entry deletes the whole section, so higher-numbered entries of an earlier, longer list
  // cannot return on the next ReadList. Other values kept in this section go too.
  profile.WriteProfileString(m_strSectionName, nullptr, nullptr);
  for (int i = 0; i < GetSize(); ++i)
    if (!m_arrNames[i].IsEmpty()) profile.WriteProfileString(m_strSectionName, EntryName(i), m_arrNames[i]);
}
