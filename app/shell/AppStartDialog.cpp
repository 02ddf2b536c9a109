// The start dialog as the shell's New command runs it.
#include <memory>

#include "app/controls/CStartDialog.h"
#include "app/shell/CPlexarApp.h"

CPlexarApp::CStartDialogOutcome RunStartDialog(CWnd* parent) {
  auto dialog = std::make_unique<CStartDialog>(parent);
  CPlexarApp::CStartDialogOutcome outcome;
  outcome.end = dialog->DoModal();
  outcome.result = dialog->m_result;
  outcome.showAtStart = dialog->m_showAtStart;
  return outcome;
}
