// The paint cycle's DC.
#include "platform/ui/CPaintDC.h"

#include "platform/ui/CWnd.h"

// Brackets a paint cycle; Detach drops the handle from CDC before EndPaint ends it.
CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) {
  if (HDC dc = ::BeginPaint(m_hWnd, &m_ps)) Attach(dc);
}

CPaintDC::~CPaintDC() {
  Detach();
  if (m_ps.hdc) ::EndPaint(m_hWnd, &m_ps);
}
