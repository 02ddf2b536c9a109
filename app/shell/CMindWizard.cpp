// The new-map assistant, answering as cancelled.
#include "app/shell/CMindWizard.h"

#include "mapstructure/CTopicTree.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/DialogApi.h"

CMindWizard::CMindWizard(CWnd* /*parent*/, int /*startPage*/, CDocument* /*document*/) {}

CMindWizard::~CMindWizard() { delete m_pTree; }

INT_PTR CMindWizard::DoModal() {
  UiTestDriver::Answer answer;
  // A scripted entry counts only when its answer is callable; an empty one falls through to
  // IDCANCEL.
  if (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::ModalDialog, &answer) && answer)
    return answer(nullptr, "CMindWizard");
  return IDCANCEL;
}

CTopicTree* CMindWizard::TakeTopicTree() {
  // The member is cleared before returning, so the destructor cannot delete a tree the caller
  // owns.
  CTopicTree* tree = m_pTree;
  m_pTree = nullptr;
  return tree;
}
