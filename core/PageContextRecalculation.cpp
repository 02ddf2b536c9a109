// Recalculating inside an open batch edit, for operations that need the
// values their own changes produce before they go on.
#include <exception>

#include "core/CMapPage.h"
#include "core/CPageContext.h"

void CPageContext::RecalculateOpenBatch() {
  SetCurrent(this);
  const bool open = !m_BatchFrames.empty();
  const std::vector<CMapPage*> pages = open ? m_BatchFrames.back().pages : BatchPages();
  std::exception_ptr failure;
  for (CMapPage* page : pages) {
    try {
      page->EndBatch();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    // The page's batch belongs to the frame that is still open.
    if (open) page->BeginBatch();
  }
  if (failure) std::rethrow_exception(failure);
}
