/*
 * Gives the exception for unavailable resources its runtime class, its fixed message text and a
 * helper that throws it by value.
 */
#include "platform/base/ResourceException.h"

IMPLEMENT_DYNAMIC(CResourceException, CException)

BOOL CResourceException::GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext) const {
  return CopyErrorMessage("A required resource was not available.", buffer, maxChars, helpContext);
}

void AfxThrowResourceException() { throw CResourceException(); }
