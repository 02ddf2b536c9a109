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

// While a printed layout is computed, the printer's DC is the program's
// measuring DC, so that texts wrapped for paper are measured with the
// printer's fonts and resolution. A scope publishes it and withdraws it
// when it ends (the one published before comes back), also when measuring
// throws.
class CPublishedMeasuringDC {
 public:
  explicit CPublishedMeasuringDC(CDC* dc) : m_pPrevious(Slot()) { Slot() = dc; }
  ~CPublishedMeasuringDC() { Slot() = m_pPrevious; }
  CPublishedMeasuringDC(const CPublishedMeasuringDC&) = delete;
  CPublishedMeasuringDC& operator=(const CPublishedMeasuringDC&) = delete;

  // The DC published now; null while none is.
  static CDC* Get() { return Slot(); }

 private:
  static CDC*& Slot() {
    static CDC* published = nullptr;
    return published;
  }
  CDC* m_pPrevious;
};
