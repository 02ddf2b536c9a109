// The start dialog as the shell's New command runs it.
#include "app/shell/CPlexarApp.h"

CPlexarApp::CStartDialogOutcome RunStartDialog(CWnd*) {
  // Cancel, as the dialog ends it: result 1, and the dialog stays on.
  CPlexarApp::CStartDialogOutcome outcome;
  outcome.end = IDCANCEL;
  outcome.result = 1;
  outcome.showAtStart = 1;
  return outcome;
}
