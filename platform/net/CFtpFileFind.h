// A search of a folder on an FTP server by name or wildcard pattern.
#pragma once

#include <vector>

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/net/InternetTypes.h"

class CFtpConnection;

class CFtpFileFind : public CObject {
 public:
  explicit CFtpFileFind(CFtpConnection* connection, DWORD_PTR context = 1);
  ~CFtpFileFind() override = default;

  // Lists the folder of name (the current folder when name has no '/') and
  // keeps the entries whose names match the last segment of name, in which
  // '*' and '?' are wildcards; no name keeps every entry. Returns nonzero
  // when something was found; the first FindNextFile then yields it.
  virtual BOOL FindFile(LPCTSTR name = nullptr, DWORD flags = INTERNET_FLAG_RELOAD);
  // Steps to the next entry; nonzero while entries follow the one it yields.
  BOOL FindNextFile();
  CString GetFileName() const;
  CString GetFilePath() const;
  void Close();

 protected:
  CFtpConnection* m_pConnection;
  DWORD_PTR m_dwContext;

 private:
  CString m_strFolder;
  std::vector<CString> m_found;
  int m_nCurrent = -1;
};
