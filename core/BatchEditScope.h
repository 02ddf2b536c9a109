// A batch edit of a page context that is closed on every way out of a
// scope, or earlier by End(). An exception that leaves a recalculation has
// closed the edit already, so the destructor swallows a second failure.
#pragma once

#include "core/CPageContext.h"

class CBatchEditScope {
 public:
  explicit CBatchEditScope(CPageContext* context) : m_context(context) { m_context->BeginBatchEdit(nullptr); }
  CBatchEditScope(const CBatchEditScope&) = delete;
  CBatchEditScope& operator=(const CBatchEditScope&) = delete;
  ~CBatchEditScope() {
    if (!m_open) return;
    m_open = false;
    try {
      m_context->EndBatchEdit();
    } catch (...) {
      // Already leaving through another exception.
    }
  }
  void End() {
    m_open = false;
    m_context->EndBatchEdit();
  }

 private:
  CPageContext* m_context;
  bool m_open = true;
};
