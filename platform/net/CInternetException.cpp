// The Internet classes' exception and its texts.
#include "platform/net/CInternetException.h"

// Carries an Internet error number, the context of the operation that failed and optional detail
// text, and turns them into a message for the user. The other Internet classes raise it through
// AfxThrowInternetException.
IMPLEMENT_DYNAMIC(CInternetException, CException)

CInternetException::CInternetException(DWORD error, DWORD_PTR context, const char* detail)
    : m_dwError(error), m_dwContext(context), m_strDetail(detail != nullptr ? detail : "") {}

BOOL CInternetException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const {
  // Numbers without a case below, such as ERROR_INTERNET_EXTENDED_ERROR, keep this general text,
  // and the detail line then tells more.
  const char* text = "The Internet operation failed.";
  switch (m_dwError) {
    case ERROR_INTERNET_TIMEOUT: text = "The operation timed out."; break;
    case ERROR_INTERNET_NAME_NOT_RESOLVED: text = "The server name could not be resolved."; break;
    case ERROR_INTERNET_LOGIN_FAILURE: text = "The login request was denied."; break;
    case ERROR_INTERNET_OPERATION_CANCELLED: text = "The operation was cancelled."; break;
    case ERROR_INTERNET_CANNOT_CONNECT: text = "A connection with the server could not be established."; break;
    case ERROR_INTERNET_CONNECTION_ABORTED: text = "The connection with the server was terminated."; break;
    case ERROR_INTERNET_INVALID_CA: text = "The server's certificate could not be verified."; break;
    case ERROR_INTERNET_INVALID_URL: text = "The name is not valid on the server."; break;
    case ERROR_FTP_TRANSFER_IN_PROGRESS: text = "A file is still open on this connection."; break;
    default: break;
  }
  CString full = text;
  if (!m_strDetail.IsEmpty()) full += CString("\r\n") + m_strDetail;
  return CopyErrorMessage(full, buffer, maxChars, helpContext);
}

// The exception is thrown by value, so handlers catch it by reference and must not delete it. A
// null detail is stored as an empty string, which leaves the message at one line.
void AfxThrowInternetException(DWORD_PTR context, DWORD error, const char* detail) {
  throw CInternetException(error, context, detail);
}
