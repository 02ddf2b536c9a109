// What the step Undo would take next holds, for tests that check which
// records a command left.
#pragma once

#include <tuple>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/RowUndoRecords.h"

namespace undo_records {

// The control-point records (112) of the step Undo would take next, as
// (target, row, page point).
inline std::vector<std::tuple<CMapObject*, int, CDoublePoint>> ControlRecordsOfLastStep(CUndoList* list) {
  std::vector<std::tuple<CMapObject*, int, CDoublePoint>> found;
  CUndoStep* step = list->GetAt(list->GetPosition());
  for (INT_PTR i = 0; step != nullptr && i < step->GetSize(); ++i) {
    CUndoAction* action = step->GetAt(i);
    auto* record = dynamic_cast<CControlPointUndo*>(action->GetRecord());
    if (action->GetCode() == UndoMoveControlHandle && record != nullptr)
      found.emplace_back(action->GetTarget(), record->index, record->point);
  }
  return found;
}

}  // namespace undo_records
