// CRecentFileList: the most-recently-used file list, kept in the profile.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CRecentFileList {
 public:
  // `entryFormat` holds one "%d", replaced by the entry's number from 1;
  // `size` is the number of places (negative counts as 0).
  CRecentFileList(UINT start, const char* section, const char* entryFormat, int size, int maxDisplayLength = 30);
  virtual ~CRecentFileList() = default;

  int GetSize() const { return static_cast<int>(m_arrNames.size()); }
  // An empty string is an unused place. Throws std::out_of_range for an
  // index outside 0..GetSize()-1.
  CString& operator[](int index) { return m_arrNames.at(static_cast<std::size_t>(index)); }
  const CString& operator[](int index) const { return m_arrNames.at(static_cast<std::size_t>(index)); }

  // Puts the path first. An equal path already in the list (ASCII case and
  // '\' against '/' ignored) moves up instead of appearing twice; otherwise
  // the last entry drops off. A null or empty path is ignored.
  virtual void Add(const char* path);
  // Removes the entry, moving the ones after it up; ignored out of range.
  virtual void Remove(int index);

  // The text for a menu: FALSE when the place is unused. A file in
  // currentDir (its first currentDirLength bytes) shows as its name alone.
  // Otherwise a path longer than the display length keeps its root and as
  // many trailing folders as fit, with "..." in place of the rest:
  // "C:\...\folder\file.pxd". When even "C:\...\file.pxd" does not fit, the
  // file name alone is shown if it fits, and when it does not, the full
  // name if atLeastName is TRUE, else nothing.
  virtual BOOL GetDisplayName(CString& name, int index, const char* currentDir, int currentDirLength,
                              BOOL atLeastName = TRUE) const;

  // Read the entries from, and write them to, AfxGetProfile(). Writing
  // deletes the section first and writes only the places in use.
  virtual void ReadList();
  virtual void WriteList();

  UINT m_nStart;  // the command id of the first entry, for the menu

 protected:
  CString EntryName(int index) const;

  std::vector<CString> m_arrNames;
  CString m_strSectionName;
  CString m_strEntryFormat;
  int m_nMaxDisplayLength;
};
