// CMeasuringDC: the screen's measuring DC (96 dpi unless a test sets
// another resolution) for the length of a scope, given back when the scope
// ends, also when measuring throws.
#pragma once

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"

class CMeasuringDC {
 public:
  CMeasuringDC() : m_hDC(::GetDC(nullptr)) {
    if (m_hDC != nullptr) m_DC.Attach(m_hDC);
  }
  ~CMeasuringDC() {
    if (m_hDC == nullptr) return;
    m_DC.Detach();
    ::ReleaseDC(nullptr, m_hDC);
  }
  CMeasuringDC(const CMeasuringDC&) = delete;
  CMeasuringDC& operator=(const CMeasuringDC&) = delete;

  // Null when the screen could not give a DC.
  CDC* GetDC() { return m_hDC != nullptr ? &m_DC : nullptr; }

 private:
  HDC m_hDC;
  CDC m_DC;
};
