// Page-range arithmetic of a print run.
#include "platform/ui/framework/CPrintInfo.h"

#include <algorithm>

#include "platform/gdi/GdiFunctions.h"

// Frees the run's printer DC and resolves its page range, where a bound of 0 means the document's
// own first or last page.
CPrintInfo::~CPrintInfo() {
  if (m_hPrinterDC) DeleteDC(m_hPrinterDC);
}

UINT CPrintInfo::GetFromPage() const {
  const UINT from = m_nFromPage ? m_nFromPage : m_nMinPage;
  return std::clamp(from, m_nMinPage, std::max(m_nMinPage, m_nMaxPage));
}

UINT CPrintInfo::GetToPage() const {
  const UINT to = m_nToPage ? m_nToPage : m_nMaxPage;
  return std::clamp(to, m_nMinPage, std::max(m_nMinPage, m_nMaxPage));
}
