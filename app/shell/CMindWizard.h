// The new-map assistant, which builds a topic tree page by page for a new
// document. Its pages are not built yet: it ends at once as if cancelled,
// unless a test script answers for it.
#pragma once

#include "platform/base/WinTypes.h"

class CDocument;
class CTopicTree;
class CWnd;

class CMindWizard {
 public:
  // The result of a run that ended with the Finish button.
  static constexpr INT_PTR kFinished = 12325;

  CMindWizard(CWnd* parent, int startPage, CDocument* document);
  ~CMindWizard();
  CMindWizard(const CMindWizard&) = delete;
  CMindWizard& operator=(const CMindWizard&) = delete;

  INT_PTR DoModal();
  // The tree the assistant built, handed to the caller, who deletes it;
  // null when it built none.
  CTopicTree* TakeTopicTree();

 private:
  CTopicTree* m_pTree = nullptr;
};
