// The exception classes that the system's code throws and catches, with
// their causes, error texts and throw helpers.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Exceptions are thrown by value and caught by reference:
//
//   try { file.Open(...); } catch (CFileException& e) { ... e.m_cause ... }
//
// so the object is owned by the C++ runtime and can be neither leaked nor
// deleted twice. Delete() does nothing; it is kept so that handlers written
// in the framework's shape ("report, then e.Delete()") read naturally.
class CException : public CObject {
  DECLARE_DYNAMIC(CException)

 public:
  CException() = default;
  // The CObject base carries no state, so a copy default-constructs it.
  CException(const CException&) : CObject() {}

  void Delete() {}

  // Copies a short English description into buffer (always terminated,
  // truncated to maxChars - 1 characters) and sets *helpContext to 0.
  // Returns FALSE and leaves buffer empty when there is no description.
  virtual BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const;

  // The description as a string; empty when there is none.
  CString GetErrorMessageText() const;

 protected:
  // Copies text into the caller's buffer as GetErrorMessage promises.
  static BOOL CopyErrorMessage(const char* text, char* buffer, UINT maxChars, UINT* helpContext);
};

class CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)

 public:
  CMemoryException() = default;
  BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const override;
};

class CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)

 public:
  CNotSupportedException() = default;
  BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const override;
};

// Thrown after the user has already been told what went wrong (or chose to
// stop), so it carries no description of its own.
class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)

 public:
  CUserException() = default;
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)

 public:
  enum {
    none = 0,
    generic = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr);

  BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const override;

  // The operating system here reports errno values, so both map errno to a
  // cause; values without a closer cause give generic, 0 gives none.
  static int OsErrorToException(LONG osError);
  static int ErrnoToException(int errnoValue);

  // Throw the CFileException for an errno value; a value of 0 means no
  // error and throws nothing.
  static void ThrowOsError(LONG osError, const char* fileName = nullptr);
  static void ThrowErrno(int errnoValue, const char* fileName = nullptr);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)

 public:
  enum {
    none = 0,
    generic = 1,
    readOnly = 2,
    endOfFile = 3,
    writeOnly = 4,
    badIndex = 5,
    badClass = 6,
    badSchema = 7,
  };

  explicit CArchiveException(int cause = none, const char* fileName = nullptr);

  BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const override;

  int m_cause;
  CString m_strFileName;
};

class COleException : public CException {
  DECLARE_DYNAMIC(COleException)

 public:
  explicit COleException(SCODE sc = S_OK) : m_sc(sc) {}

  BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const override;

  // The status code that stands for an exception when it has to cross an
  // interface boundary: an OLE exception's own code, E_OUTOFMEMORY,
  // E_NOTIMPL, or E_UNEXPECTED for anything else.
  static SCODE Process(const CException* e);

  SCODE m_sc;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* fileName = nullptr);
[[noreturn]] void AfxThrowOleException(SCODE sc);
