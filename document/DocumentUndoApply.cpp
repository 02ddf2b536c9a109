// The one entry that performs an undo action on the document: the codes that
// move pages and objects in and out of their lists go one way, every other
// edit the other.
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/StructureUndoRecords.h"

bool IsStructuralUndoCode(int code) {
  switch (code) {
    case 2:
    case 3:
    case 5:
    case 6:
    case 47:
    case 48:
    case 49:
    case 50:
    case 138:
    case UndoChildOrder:
      return true;
    default:
      return false;
  }
}

int CPlexarDoc::ApplyUndoAction(CUndoAction* action, BOOL notify) {
  if (action == nullptr) return 0;
  const int code = action->GetCode();
  if (code < 2 || code > UndoChildOrder) return 0;
  if (IsStructuralUndoCode(code)) return ApplyStructureAction(action, notify);
  return ApplyEditAction(action, notify);
}
