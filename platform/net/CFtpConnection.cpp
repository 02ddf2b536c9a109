// The FTP connection's folder and file operations.
#include "platform/net/CFtpConnection.h"

#include <curl/curl.h>

#include "platform/net/CInternetException.h"
#include "platform/net/CInternetFile.h"
#include "platform/net/CInternetSession.h"
#include "platform/net/FtpLink.h"

// Runs folder and file operations on an FTP server over one control link that this object owns.
// The operations that send a command and answer BOOL first pass Ready, turn the caller's name into
// a server path with Resolve, and record the outcome through Succeeded for GetLastError. OpenFile
// throws instead, and keeps the connection busy until the file it returned calls FileClosed. The
// session is a plain pointer and may be null, in which case no status is reported.
CFtpConnection::CFtpConnection(CInternetSession* session, LPCTSTR server, std::unique_ptr<net_detail::FtpLink> link,
                               DWORD_PTR context)
    : m_pSession(session), m_strServer(server), m_link(std::move(link)), m_dwContext(context) {}

// Inside a destructor the virtual call reaches this class's Close, not a derived override.
CFtpConnection::~CFtpConnection() { Close(); }

// A null link marks a closed connection, so a second call, such as the destructor's after an
// explicit Close, does and reports nothing. The link is gone before the closed status goes out.
void CFtpConnection::Close() {
  if (!m_link) return;
  if (m_pSession != nullptr) m_pSession->ReportStatus(m_dwContext, INTERNET_STATUS_CLOSING_CONNECTION);
  m_link->Disconnect();
  m_link.reset();
  if (m_pSession != nullptr) {
    m_pSession->ReportStatus(m_dwContext, INTERNET_STATUS_CONNECTION_CLOSED);
    m_pSession->ReportStatus(m_dwContext, INTERNET_STATUS_HANDLE_CLOSING);
  }
}

BOOL CFtpConnection::Succeeded(bool ok, DWORD error) {
  m_dwLastError = ok ? 0 : error;
  return ok ? TRUE : FALSE;
}

// The link is tested first, so a closed connection reports the handle state even when a file was
// still open on it.
BOOL CFtpConnection::Ready() {
  if (!m_link) return Succeeded(false, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  if (m_bFileOpen) return Succeeded(false, ERROR_FTP_TRANSFER_IN_PROGRESS);
  return TRUE;
}

BOOL CFtpConnection::SetCurrentDirectory(LPCTSTR directory) {
  std::string path;
  if (!Ready() || directory == nullptr) return FALSE;
  if (!m_link->Resolve(directory, &path)) return Succeeded(false, ERROR_INTERNET_INVALID_URL);
  const net_detail::FtpResult result = m_link->Command("CWD " + path);
  // The stored folder changes only after the server accepts, so a refusal leaves the old one
  // current.
  if (result.Ok()) m_link->SetCurrentFolder(path);
  return Succeeded(result.Ok(), net_detail::InternetErrorOf(result));
}

BOOL CFtpConnection::GetCurrentDirectory(CString& directory) const {
  if (!m_link) return FALSE;
  directory = m_link->CurrentFolder().c_str();
  return TRUE;
}

BOOL CFtpConnection::CreateDirectory(LPCTSTR directory) {
  std::string path;
  if (!Ready() || directory == nullptr) return FALSE;
  if (!m_link->Resolve(directory, &path)) return Succeeded(false, ERROR_INTERNET_INVALID_URL);
  const net_detail::FtpResult result = m_link->Command("MKD " + path);
  return Succeeded(result.Ok(), net_detail::InternetErrorOf(result));
}

BOOL CFtpConnection::RemoveDirectory(LPCTSTR directory) {
  std::string path;
  if (!Ready() || directory == nullptr) return FALSE;
  if (!m_link->Resolve(directory, &path)) return Succeeded(false, ERROR_INTERNET_INVALID_URL);
  const net_detail::FtpResult result = m_link->Command("RMD " + path);
  return Succeeded(result.Ok(), net_detail::InternetErrorOf(result));
}

BOOL CFtpConnection::Remove(LPCTSTR fileName) {
  std::string path;
  if (!Ready() || fileName == nullptr) return FALSE;
  if (!m_link->Resolve(fileName, &path)) return Succeeded(false, ERROR_INTERNET_INVALID_URL);
  const net_detail::FtpResult result = m_link->Command("DELE " + path);
  return Succeeded(result.Ok(), net_detail::InternetErrorOf(result));
}

BOOL CFtpConnection::Rename(LPCTSTR existingName, LPCTSTR newName) {
  std::string from;
  std::string to;
  if (!Ready() || existingName == nullptr || newName == nullptr) return FALSE;
  // Both names are resolved before anything is sent, so a bad new name costs no command.
  if (!m_link->Resolve(existingName, &from) || !m_link->Resolve(newName, &to))
    return Succeeded(false, ERROR_INTERNET_INVALID_URL);
  // The protocol wants RNTO directly after RNFR, so both go in one Command call.
  const net_detail::FtpResult result = m_link->Command("RNFR " + from, "RNTO " + to);
  return Succeeded(result.Ok(), net_detail::InternetErrorOf(result));
}

CInternetFile* CFtpConnection::OpenFile(LPCTSTR fileName, DWORD access, DWORD, DWORD_PTR context) {
  std::string path;
  if (!m_link) AfxThrowInternetException(context, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  if (m_bFileOpen) AfxThrowInternetException(context, ERROR_FTP_TRANSFER_IN_PROGRESS);
  const bool write = (access & GENERIC_WRITE) != 0;
  // The root passes Resolve but names a folder, so it is refused along with empty names.
  if (fileName == nullptr || *fileName == 0 || !m_link->Resolve(fileName, &path) || path == "/")
    AfxThrowInternetException(context, ERROR_INTERNET_INVALID_URL);
  const net_detail::FtpResult result = write ? m_link->BeginUpload(path) : m_link->BeginDownload(path);
  if (!result.Ok()) AfxThrowInternetException(context, net_detail::InternetErrorOf(result), result.detail.c_str());
  // Set only once the transfer has begun, so a refused open leaves the connection free for other
  // operations.
  m_bFileOpen = true;
  if (m_pSession != nullptr) m_pSession->ReportStatus(context, INTERNET_STATUS_HANDLE_CREATED);
  // For "/pub/a.txt" the last slash is at 4, so the name is "a.txt".
  const CString name = path.substr(path.rfind('/') + 1).c_str();
  return new CInternetFile(this, fileName, name, write ? TRUE : FALSE, context);
}

void CFtpConnection::FileClosed() { m_bFileOpen = false; }
