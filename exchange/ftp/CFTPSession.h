// The transfer's Internet session, whose status callback feeds the progress
// dialog, and the remote search that decides whether a name exists.
#pragma once

#include "platform/net/CFtpFileFind.h"
#include "platform/net/CInternetSession.h"

class CFTPProgressDlg;

class CFTPSession : public CInternetSession {
 public:
  explicit CFTPSession(LPCTSTR agent);
  ~CFTPSession() override;
  void SetProgressDlg(CFTPProgressDlg* dialog) { m_pProgressDlg = dialog; }
  void OnStatusCallback(DWORD_PTR context, DWORD internetStatus, LPVOID statusInformation,
                        DWORD statusInformationLength) override;
  // A server whose certificate cannot be verified is put to the user once
  // (a message box on the user-interface thread); Yes is remembered in the
  // registry for that host, No sends nothing of the login.
  BOOL OnUnverifiedCertificate(LPCTSTR host) override;

  CFTPProgressDlg* m_pProgressDlg = nullptr;  // not owned
};

// The registry key (below HKEY_CURRENT_USER) of the hosts whose unverifiable
// certificates the user accepted: one value per host name.
constexpr const char* kFtpTrustedHostsKey = "Software\\Brightfold\\Plexar\\FTP Certificates";

// Whether a file of exactly this name is in the current folder: the folder
// is listed whole and the names compared, so that a name holding the
// server's wildcards ("*", "?") cannot match another file.
class CFTPFolderFind : public CFtpFileFind {
 public:
  explicit CFTPFolderFind(CFtpConnection* connection, DWORD_PTR context = 1) : CFtpFileFind(connection, context) {}
  BOOL FindFile(LPCTSTR name = nullptr, DWORD flags = INTERNET_FLAG_RELOAD) override;
};
