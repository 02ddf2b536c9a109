// Keeps the program's current folder across a file or folder dialog that
// may change it, so that no dialog leaves another current folder behind.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Paths.h"

class CCurrentFolderKeeper {
 public:
  CCurrentFolderKeeper() {
    char buffer[4096] = {};
    const DWORD length = ::GetCurrentDirectory(sizeof buffer, buffer);
    if (length > 0 && length < sizeof buffer) m_folder = buffer;
  }
  ~CCurrentFolderKeeper() {
    if (!m_folder.IsEmpty()) ::SetCurrentDirectory(m_folder);
  }
  CCurrentFolderKeeper(const CCurrentFolderKeeper&) = delete;
  CCurrentFolderKeeper& operator=(const CCurrentFolderKeeper&) = delete;

 private:
  CString m_folder;
};
