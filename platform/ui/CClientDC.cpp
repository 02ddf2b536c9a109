// Client-area DCs.
#include "platform/ui/CClientDC.h"

#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/CWnd.h"

// Holds a window's DC for the object's lifetime; without a window nothing is attached or later
// released.
CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) {
  if (HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr) Attach(dc);
}

CClientDC::~CClientDC() {
  if (HDC dc = Detach()) ::ReleaseDC(m_hWnd, dc);
}
