// The Internet session over libcurl.
#include "platform/net/CInternetSession.h"

#include <cstring>
#include <memory>
#include <curl/curl.h>

#include "platform/net/CFtpConnection.h"
#include "platform/net/FtpLink.h"

namespace {

// Turns a server, a login and a port into a logged-in FTP connection, and libcurl's result codes
// into the Internet error numbers its exceptions carry. GetFtpConnection copies its arguments and
// the session's time-outs into the link's settings, connects, and hands the link to a new
// CFtpConnection. Its stages go through ReportStatus, which drops them while the callback is
// disabled, so SetTimeouts and EnableStatusCallback have to be called before the connection they
// are meant for.
DWORD InternetErrorOfCurl(int code) {
  switch (code) {
    case CURLE_LOGIN_DENIED: return ERROR_INTERNET_LOGIN_FAILURE;
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_FTP_ACCEPT_TIMEOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION: return ERROR_INTERNET_INVALID_CA;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY: return ERROR_INTERNET_INTERNAL_ERROR;
    default: return ERROR_INTERNET_EXTENDED_ERROR;
  }
}

}  // namespace

// The reply is looked at before the general table, which has no case for
// CURLE_REMOTE_ACCESS_DENIED: with reply 530 that code becomes a login failure, with 550 it falls
// to ERROR_INTERNET_EXTENDED_ERROR.
DWORD net_detail::InternetErrorOf(const net_detail::FtpResult& result) {
  // Some servers answer a refused login with 530 only after the password.
  if (result.code == CURLE_REMOTE_ACCESS_DENIED && result.reply == 530) return ERROR_INTERNET_LOGIN_FAILURE;
  return InternetErrorOfCurl(result.code);
}

CInternetSession::CInternetSession(LPCTSTR agent, DWORD_PTR context, DWORD, LPCTSTR, LPCTSTR, DWORD)
    : m_strAgent(agent != nullptr ? agent : ""), m_dwContext(context) {}

CInternetSession::~CInternetSession() { Close(); }

BOOL CInternetSession::EnableStatusCallback(BOOL enable) {
  m_bCallbackEnabled = enable;
  return TRUE;
}

void CInternetSession::OnStatusCallback(DWORD_PTR, DWORD, LPVOID, DWORD) {}

BOOL CInternetSession::OnUnverifiedCertificate(LPCTSTR) { return FALSE; }

void CInternetSession::Close() { m_bOpen = FALSE; }

void CInternetSession::ReportStatus(DWORD_PTR context, DWORD status, const char* text) {
  if (!m_bCallbackEnabled) return;
  // The callback gets a pointer into this local copy, so an override that needs the text after it
  // returns must copy it. Null text arrives as a null pointer with length 0.
  CString copy = text != nullptr ? text : "";
  OnStatusCallback(context, status, text != nullptr ? static_cast<LPVOID>(const_cast<char*>(static_cast<const char*>(copy))) : nullptr,
                   static_cast<DWORD>(copy.GetLength()));
}

CFtpConnection* CInternetSession::GetFtpConnection(LPCTSTR server, LPCTSTR userName, LPCTSTR password,
                                                   INTERNET_PORT port, BOOL passive) {
  const DWORD_PTR context = m_dwContext;
  if (server == nullptr || *server == 0 || std::strpbrk(server, "/\\@ \r\n") != nullptr)
    AfxThrowInternetException(context, ERROR_INTERNET_INVALID_URL);
  net_detail::FtpLinkSettings settings;
  settings.host = server;
  settings.port = port == 0 ? INTERNET_DEFAULT_FTP_PORT : port;
  // An absent login is the anonymous one, as FTP servers expect it.
  settings.user = userName != nullptr && *userName != 0 ? userName : "anonymous";
  settings.password = password != nullptr ? password : "";
  settings.passive = passive != FALSE;
  settings.connectTimeoutMs = m_connectTimeoutMs;
  settings.stallTimeoutMs = m_stallTimeoutMs;
  // The link clears this function as it first calls it, so the second Connect below does not
  // repeat stages already reported.
  settings.onConnecting = [this, context](const std::string& address) {
    ReportStatus(context, INTERNET_STATUS_NAME_RESOLVED, address.c_str());
    ReportStatus(context, INTERNET_STATUS_CONNECTING_TO_SERVER);
  };
  auto link = std::make_unique<net_detail::FtpLink>(std::move(settings));
  ReportStatus(context, INTERNET_STATUS_RESOLVING_NAME, server);
  net_detail::FtpResult result = link->Connect();
  // Consent lasts as long as the link: its later reconnects skip verification too.
  if (result.code == CURLE_PEER_FAILED_VERIFICATION && OnUnverifiedCertificate(server)) {
    link->AllowUnverifiedCertificate();
    result = link->Connect();
  }
  if (!result.Ok()) AfxThrowInternetException(context, net_detail::InternetErrorOf(result), result.detail.c_str());
  ReportStatus(context, INTERNET_STATUS_CONNECTED_TO_SERVER);
  return new CFtpConnection(this, server, std::move(link), context);
}
