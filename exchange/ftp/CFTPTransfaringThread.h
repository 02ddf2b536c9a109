// The worker that carries out one FTP transfer: one or more files, all in
// one direction, over one connection, with a progress dialog of its own.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/framework/Threads.h"

class CFTPProgressDlg;
class CFTPSession;
class CFtpConnection;
class CInternetFile;
class CFile;
class CSafeSaveFile;

class CFTPTransfaringThread : public CWinThread {
  DECLARE_DYNCREATE(CFTPTransfaringThread)

 public:
  CFTPTransfaringThread();
  ~CFTPTransfaringThread() override;

  void SetConnection(int bDownload, LPCTSTR host, LPCTSTR user, LPCTSTR password, int port, LPCTSTR remote = nullptr,
                     LPCTSTR local = nullptr);
  int AddFile(LPCTSTR remote, LPCTSTR local);
  int HasFiles() const { return m_arrRemote.empty() ? 0 : 1; }

  BOOL InitInstance() override;
  int Run() override;

  // How long connecting, and an operation on which nothing moves, may take
  // (milliseconds); the defaults suit a real server.
  void SetTimeouts(DWORD connectMs, DWORD stallMs) {
    m_connectTimeoutMs = connectMs;
    m_stallTimeoutMs = stallMs;
  }

  CFTPProgressDlg* m_pProgressDlg = nullptr;
  CFTPSession* m_pSession = nullptr;
  CFtpConnection* m_pConnection = nullptr;
  CInternetFile* m_pRemoteFile = nullptr;
  CFile* m_pLocalFile = nullptr;
  int m_nCurrent = 0;
  CString m_strServer;
  CString m_strUser;
  CString m_strPassword;
  int m_nPort = 21;
  std::vector<CString> m_arrRemote;
  std::vector<CString> m_arrLocal;
  int m_bDownload = 1;

 protected:
  void Finish(LPCTSTR message, int bCleanup, int bClose);

 private:
  bool Cancelled() const;
  int ItemCount() const;
  // Steps of one item; false ends the transfer with *result as Run's.
  bool PrepareLocalFolders(const CString& local, int* result);
  bool PrepareRemoteFolder(const CString& remote, CString* name, int* result);
  bool DownloadItem(const CString& remote, const CString& local, int* result);
  bool UploadItem(const CString& remote, const CString& local, int* result);
  CString FreeTemporaryName(const CString& name);
  void CloseConnection();
  void PostRetry();
  // The host, with ":port" when the port is not 21.
  CString ServerText() const;

  DWORD m_connectTimeoutMs = 20000;
  DWORD m_stallTimeoutMs = 30000;
  bool m_bRemoteOpenedForItem = false;
  CString m_strRemoteOpened;  // the name the current item's remote file has on the server
};
