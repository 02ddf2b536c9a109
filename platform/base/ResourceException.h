// Thrown when a system resource (a window class, a GDI object) cannot be had.
#pragma once

#include "platform/base/Exceptions.h"

class CResourceException : public CException {
  DECLARE_DYNAMIC(CResourceException)

 public:
  CResourceException() = default;
  BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* helpContext = nullptr) const override;
};

[[noreturn]] void AfxThrowResourceException();
