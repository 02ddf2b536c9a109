// The exception the Internet classes throw, with the error numbers the
// system's code compares against.
#pragma once

#include "platform/base/Exceptions.h"
#include "platform/base/WinTypes.h"

// The numbers of the failures a caller can tell apart.
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_LOGIN_FAILURE = 12015;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_FTP_TRANSFER_IN_PROGRESS = 12110;

class CInternetException : public CException {
  DECLARE_DYNAMIC(CInternetException)
 public:
  explicit CInternetException(DWORD error, DWORD_PTR context = 0, const char* detail = nullptr);
  CInternetException(const CInternetException& other) = default;
  // The detail is the server's or the transport's own words; it never holds
  // a password, since none is ever part of a command or address we build.
  BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const override;

  DWORD m_dwError;
  DWORD_PTR m_dwContext;
  CString m_strDetail;
};

[[noreturn]] void AfxThrowInternetException(DWORD_PTR context, DWORD error, const char* detail = nullptr);
