// Reading and writing a remote file in the caller's blocks.
#include "platform/net/CInternetFile.h"

#include "platform/net/CFtpConnection.h"
#include "platform/net/CInternetException.h"
#include "platform/net/CInternetSession.h"
#include "platform/net/FtpLink.h"

// Moves a remote file's bytes between the caller's blocks and the transfer its connection has
// begun. The file works through the connection's link and holds only a plain pointer to the
// connection, which must outlive it. Close finishes the transfer and frees the connection for its
// next operation.
CInternetFile::CInternetFile(CFtpConnection* connection, LPCTSTR path, LPCTSTR name, BOOL write, DWORD_PTR context)
    : m_pConnection(connection), m_strPath(path), m_strName(name), m_bWrite(write), m_dwContext(context) {}

// An exception leaving a destructor would end the program, so a failed finish is dropped here; a
// caller who needs to know that an upload arrived calls Close first.
CInternetFile::~CInternetFile() {
  try {
    Close();
  } catch (const CInternetException&) {
  }
}

UINT CInternetFile::Read(void* buffer, UINT count) {
  if (!m_bOpen || m_bWrite || m_pConnection->Link() == nullptr)
    AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  net_detail::FtpResult result;
  const size_t read = m_pConnection->Link()->Pull(static_cast<char*>(buffer), count, &result);
  if (!result.Ok()) AfxThrowInternetException(m_dwContext, net_detail::InternetErrorOf(result), result.detail.c_str());
  return static_cast<UINT>(read);
}

void CInternetFile::Write(const void* buffer, UINT count) {
  if (!m_bOpen || !m_bWrite || m_pConnection->Link() == nullptr)
    AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  // The state check comes first, so even an empty write throws on a closed file.
  if (count == 0) return;
  const net_detail::FtpResult result = m_pConnection->Link()->Push(static_cast<const char*>(buffer), count);
  if (!result.Ok()) AfxThrowInternetException(m_dwContext, net_detail::InternetErrorOf(result), result.detail.c_str());
}

void CInternetFile::Close() {
  if (!m_bOpen) return;
  // Cleared before anything can throw, so the destructor does not finish a failed transfer twice.
  m_bOpen = false;
  net_detail::FtpResult result;
  if (m_pConnection->Link() != nullptr) result = m_pConnection->Link()->Finish();
  // The connection is released before the throw below, so a failed finish does not leave it busy.
  m_pConnection->FileClosed();
  if (CInternetSession* session = m_pConnection->GetSession()) {
    session->ReportStatus(m_dwContext, INTERNET_STATUS_HANDLE_CLOSING);
    if (result.Ok()) session->ReportStatus(m_dwContext, INTERNET_STATUS_REQUEST_COMPLETE);
  }
  if (!result.Ok()) AfxThrowInternetException(m_dwContext, net_detail::InternetErrorOf(result), result.detail.c_str());
}
