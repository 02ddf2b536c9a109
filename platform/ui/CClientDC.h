// DCs of a window's client area and of the whole window, released on destruction.
#pragma once

#include "platform/gdi/CDC.h"
#include "platform/ui/UiTypes.h"

class CWnd;

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

 protected:
  HWND m_hWnd = nullptr;
};

// Windows have no frame of their own here, so this is the client DC.
class CWindowDC : public CClientDC {
 public:
  explicit CWindowDC(CWnd* window) : CClientDC(window) {}
};
