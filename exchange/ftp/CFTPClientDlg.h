// The FTP dialog: a server, a login, a password and a remote path; Connect
// hands one transfer to a new worker thread and closes the dialog.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/dialogs/CDialog.h"

class CFTPClientDlg : public CDialog {
  DECLARE_DYNAMIC(CFTPClientDlg)

 public:
  CFTPClientDlg(CWnd* pParent = nullptr, int bOpen = 1, const char* localPath = nullptr,
                const char* subFolder = nullptr, int bMultiple = 0);
  // The password's copies are wiped.
  ~CFTPClientDlg() override;

  // Parses the server, creates the worker and queues the transfer; TRUE
  // when a transfer was started. Everything is checked before the worker
  // is created, and a worker that gets nothing to do is ended unstarted.
  int Connect();

  CString m_strServer;
  CString m_strLogin;
  CString m_strPassword;
  CString m_strPath;
  CString m_strTitle;
  int m_bOpen;
  int m_bMultiple;
  CString m_strLocalPath;
  CString m_strSubFolder;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void UpdateButtons();
  void OnChangeServer();
  void OnChangePath();
  void OnConnect();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowBadName();
  bool m_bFilling = false;
};

// The host and port of a server text: an optional "ftp://" (any case), a
// host, and an optional ":" with a port (21 when absent, 0 when no digits
// lead the port text). FALSE for another scheme or an empty host.
BOOL ParseFtpServerText(const CString& server, CString* host, int* port);
