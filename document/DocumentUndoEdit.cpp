// Undo actions that change objects, texts and map-wide values in place.
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"

int CPlexarDoc::ApplyEditAction(CUndoAction* action, BOOL notify) {
  (void)action;
  (void)notify;
  return 0;
}
