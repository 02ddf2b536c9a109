// One connection to an FTP server: its current folder, folder and file
// operations, and the files opened on it.
#pragma once

#include <memory>

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/net/InternetTypes.h"

class CInternetSession;
class CInternetFile;
namespace net_detail {
class FtpLink;
}

// Names are '/'-separated and relative to the current folder unless they
// begin with '/'. The server's control connection stays open between
// operations; while a file opened here is open, other operations fail.
// Operations that answer BOOL return FALSE on any failure (the server's
// refusal, a lost connection, a name with a line break) and throw nothing.
class CFtpConnection : public CObject {
 public:
  CFtpConnection(CInternetSession* session, LPCTSTR server, std::unique_ptr<net_detail::FtpLink> link,
                 DWORD_PTR context);
  ~CFtpConnection() override;
  CFtpConnection(const CFtpConnection&) = delete;
  CFtpConnection& operator=(const CFtpConnection&) = delete;

  // Checks that the folder exists on the server before it becomes current.
  BOOL SetCurrentDirectory(LPCTSTR directory);
  BOOL GetCurrentDirectory(CString& directory) const;
  BOOL CreateDirectory(LPCTSTR directory);
  BOOL RemoveDirectory(LPCTSTR directory);
  BOOL Remove(LPCTSTR fileName);
  BOOL Rename(LPCTSTR existingName, LPCTSTR newName);

  // Opens a remote file for reading or for writing (which creates or
  // truncates it); the caller owns the file and closes it before the next
  // operation. Throws CInternetException when the server refuses.
  CInternetFile* OpenFile(LPCTSTR fileName, DWORD access = GENERIC_READ, DWORD flags = FTP_TRANSFER_TYPE_BINARY,
                          DWORD_PTR context = 1);

  // Ends the control connection; later operations fail.
  virtual void Close();

  CInternetSession* GetSession() const { return m_pSession; }
  DWORD_PTR GetContext() const { return m_dwContext; }
  const CString& GetServerName() const { return m_strServer; }
  // The failure of the last operation that answered FALSE, as an Internet
  // error number; 0 after a success.
  DWORD GetLastError() const { return m_dwLastError; }

  // For the files and searches opened on this connection.
  net_detail::FtpLink* Link() const { return m_link.get(); }
  void FileClosed();

 private:
  BOOL Succeeded(bool ok, DWORD error);
  BOOL Ready();

  CInternetSession* m_pSession;
  CString m_strServer;
  std::unique_ptr<net_detail::FtpLink> m_link;
  DWORD_PTR m_dwContext;
  DWORD m_dwLastError = 0;
  bool m_bFileOpen = false;
};
