// The Internet session: the agent, the status callback and the FTP
// connections it opens.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/net/CInternetException.h"
#include "platform/net/InternetTypes.h"

class CFtpConnection;

class CInternetSession : public CObject {
 public:
  CInternetSession(LPCTSTR agent = nullptr, DWORD_PTR context = 1, DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG,
                   LPCTSTR proxyName = nullptr, LPCTSTR proxyBypass = nullptr, DWORD flags = 0);
  ~CInternetSession() override;
  CInternetSession(const CInternetSession&) = delete;
  CInternetSession& operator=(const CInternetSession&) = delete;

  // While enabled, OnStatusCallback hears the stages of every connection
  // made through this session, on the thread that makes the call.
  BOOL EnableStatusCallback(BOOL enable = TRUE);
  // Codes 10 and 11 carry the host name and the address as text (info points
  // at the characters, length without the terminator); the others carry none.
  virtual void OnStatusCallback(DWORD_PTR context, DWORD internetStatus, LPVOID statusInformation,
                                DWORD statusInformationLength);

  // Connects and logs in; throws CInternetException when that fails. The
  // caller owns the connection. A server that offers TLS is talked to
  // through it, with its certificate verified; one that cannot be verified
  // is put to OnUnverifiedCertificate before anything of the login is sent.
  CFtpConnection* GetFtpConnection(LPCTSTR server, LPCTSTR userName = nullptr, LPCTSTR password = nullptr,
                                   INTERNET_PORT port = INTERNET_DEFAULT_FTP_PORT, BOOL passive = FALSE);
  // Whether to go on with a server whose TLS certificate cannot be verified;
  // the default refuses.
  virtual BOOL OnUnverifiedCertificate(LPCTSTR host);

  virtual void Close();

  DWORD_PTR GetContext() const { return m_dwContext; }
  const CString& GetAgent() const { return m_strAgent; }
  // How long a connection may take to be made, and how long an operation
  // may go on with nothing moving, in milliseconds.
  void SetTimeouts(DWORD connectMs, DWORD stallMs) { m_connectTimeoutMs = connectMs; m_stallTimeoutMs = stallMs; }
  DWORD GetConnectTimeout() const { return m_connectTimeoutMs; }
  DWORD GetStallTimeout() const { return m_stallTimeoutMs; }

  // Reports a status to OnStatusCallback when the callback is enabled.
  void ReportStatus(DWORD_PTR context, DWORD status, const char* text = nullptr);

 private:
  CString m_strAgent;
  DWORD_PTR m_dwContext;
  BOOL m_bCallbackEnabled = FALSE;
  BOOL m_bOpen = TRUE;
  DWORD m_connectTimeoutMs = 20000;
  DWORD m_stallTimeoutMs = 30000;
};
