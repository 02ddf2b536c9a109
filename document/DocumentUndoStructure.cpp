// Undo actions that move pages and objects in and out of their lists.
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"

int CPlexarDoc::ApplyStructureAction(CUndoAction* action, BOOL notify) {
  (void)action;
  (void)notify;
  return 0;
}
