// The GDI output device: forwards drawing to its device context.
#include "core/CGdiOutputDevice.h"

#include "platform/gdi/CDC.h"

void CGdiOutputDevice::MoveTo(int x, int y) {
  if (m_pDC != nullptr) m_pDC->MoveTo(x, y);
}

void CGdiOutputDevice::LineTo(int x, int y) {
  if (m_pDC != nullptr) m_pDC->LineTo(x, y);
}
