// Exception classes: run-time classes, descriptions and errno mapping.
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

// The second name must repeat the C++ base class: IsKindOf follows this chain, and
// COleException::Process chooses its status code by it.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(COleException, CException)

BOOL CException::CopyErrorMessage(const char* text, char* buffer, UINT maxChars, UINT* helpContext) {
  // Cleared before the early returns, so the caller reads 0 even when no text is copied.
  if (helpContext) *helpContext = 0;
  if (buffer == nullptr || maxChars == 0) return FALSE;
  if (text == nullptr || *text == '\0') {
    buffer[0] = '\0';
    return FALSE;
  }
  // The test for maxChars == 0 above keeps this subtraction from wrapping round to a huge limit.
  // With maxChars 8, at most 7 characters are copied and the terminator takes the eighth place; a
  // shortened text still returns TRUE.
  const std::size_t length = std::min<std::size_t>(std::strlen(text), maxChars - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
  return TRUE;
}

BOOL CException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const {
  // A null text takes CopyErrorMessage's path for a missing description: empty buffer, FALSE.
  // CUserException has no override and so ends up here.
  return CopyErrorMessage(nullptr, buffer, maxChars, helpContext);
}

CString CException::GetErrorMessageText() const {
  char buffer[512];
  // The call is virtual, so the text comes from the derived class, cut to 511 characters by the
  // size of the buffer.
  if (!GetErrorMessage(buffer, sizeof buffer)) return CString();
  return CString(buffer);
}

BOOL CMemoryException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const {
  return CopyErrorMessage("There is not enough memory to complete the operation.", buffer, maxChars, helpContext);
}

BOOL CNotSupportedException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const {
  return CopyErrorMessage("The operation is not supported.", buffer, maxChars, helpContext);
}

CFileException::CFileException(int cause, LONG osError, const char* fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

BOOL CFileException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const {
  // Indexed by m_cause, so the order must follow the enum in the header: cause 13, diskFull, picks
  // "The disk is full." A new cause needs its text at the same position.
  static const char* const texts[] = {
      "No error occurred.",
      "An unspecified error occurred while accessing the file.",
      "The file could not be found.",
      "The path is invalid.",
      "Too many files are open.",
      "Access to the file was denied.",
      "The file is invalid.",
      "The current folder cannot be removed.",
      "The folder is full.",
      "The position in the file could not be set.",
      "A hardware error occurred while accessing the file.",
      "The file is in use by another process.",
      "A locked region of the file could not be accessed.",
      "The disk is full.",
      "The end of the file was reached unexpectedly.",
  };
  // m_cause is a public int that can hold a number outside the enum; -1 or 15 gets the generic
  // text instead of reading past the table.
  const bool known = m_cause >= 0 && m_cause < static_cast<int>(std::size(texts));
  return CopyErrorMessage(known ? texts[m_cause] : texts[generic], buffer, maxChars, helpContext);
}

int CFileException::OsErrorToException(LONG osError) { return ErrnoToException(static_cast<int>(osError)); }

// Many errno values share one cause: EACCES and EROFS both become accessDenied. The throw helpers
// therefore store the original number in m_lOsError as well, which keeps the difference for the
// handler.
int CFileException::ErrnoToException(int errnoValue) {
  switch (errnoValue) {
    case 0:
      return none;
    case ENOENT:
    case ENXIO:
      return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return badPath;
    case EMFILE:
    case ENFILE:
      return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
      return accessDenied;
    case EBADF:
      return invalidFile;
    case EMLINK:
      return directoryFull;
    case ESPIPE:
    case EOVERFLOW:
      return badSeek;
    case EIO:
      return hardIO;
    case EBUSY:
    case ETXTBSY:
      return sharingViolation;
    case EAGAIN:
    case ENOLCK:
    case EDEADLK:
      return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return diskFull;
    default:
      return generic;
  }
}

void CFileException::ThrowOsError(LONG osError, const char* fileName) {
  // The guard is needed because AfxThrowFileException throws whatever the cause, even none. With
  // it a caller can pass on an error number without testing it first.
  if (osError != 0) AfxThrowFileException(OsErrorToException(osError), osError, fileName);
}

void CFileException::ThrowErrno(int errnoValue, const char* fileName) {
  if (errnoValue != 0) AfxThrowFileException(ErrnoToException(errnoValue), errnoValue, fileName);
}

CArchiveException::CArchiveException(int cause, const char* fileName) : m_cause(cause), m_strFileName(fileName) {}

BOOL CArchiveException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const {
  static const char* const texts[] = {
      "No error occurred.",
      "An unspecified error occurred while reading or writing the file.",
      "The file is open for reading only and cannot be written.",
      "The end of the file was reached unexpectedly.",
      "The file is open for writing only and cannot be read.",
      "The file has an invalid format.",
      "The file contains an object of an unexpected type.",
      "The file contains an object of an unsupported version.",
  };
  // The numbers belong to this class's own enum and must not be mixed with CFileException's: 3 is
  // endOfFile here but badPath there. Numbers outside the table again fall back to generic.
  const bool known = m_cause >= 0 && m_cause < static_cast<int>(std::size(texts));
  return CopyErrorMessage(known ? texts[m_cause] : texts[generic], buffer, maxChars, helpContext);
}

BOOL COleException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const {
  char text[64];
  // The cast prints a negative status as its 32-bit pattern, always eight digits, such as
  // 0x8000FFFF for E_UNEXPECTED. The finished text has 43 characters, so it fits the buffer.
  std::snprintf(text, sizeof text, "An OLE operation failed (error 0x%08X).", static_cast<unsigned>(m_sc));
  return CopyErrorMessage(text, buffer, maxChars, helpContext);
}

SCODE COleException::Process(const CException* e) {
  if (e == nullptr) return E_UNEXPECTED;
  // The static_cast relies on the IsKindOf test before it. The three classes tested here are
  // siblings, so their order does not affect the result. A CFileException matches none of them,
  // and its cause is lost in E_UNEXPECTED.
  if (e->IsKindOf(RUNTIME_CLASS(COleException))) return static_cast<const COleException*>(e)->m_sc;
  if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) return E_OUTOFMEMORY;
  if (e->IsKindOf(RUNTIME_CLASS(CNotSupportedException))) return E_NOTIMPL;
  return E_UNEXPECTED;
}

void AfxThrowMemoryException() { throw CMemoryException(); }
void AfxThrowNotSupportedException() { throw CNotSupportedException(); }
void AfxThrowUserException() { throw CUserException(); }
void AfxThrowFileException(int cause, LONG osError, const char* fileName) {
  throw CFileException(cause, osError, fileName);
}
void AfxThrowArchiveException(int cause, const char* fileName) { throw CArchiveException(cause, fileName); }
void AfxThrowOleException(SCODE sc) { throw COleException(sc); }
