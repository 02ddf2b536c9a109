// The DC of a paint cycle: BeginPaint on construction, EndPaint on destruction.
#pragma once

#include "platform/gdi/CDC.h"
#include "platform/ui/UiTypes.h"

class CWnd;

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;

  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd = nullptr;
};
