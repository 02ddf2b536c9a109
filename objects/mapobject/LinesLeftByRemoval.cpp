// Turning the ends a line keeps glued toward the end a removal left loose.
#include "objects/mapobject/LinesLeftByRemoval.h"

#include <memory>
#include <vector>

#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "objects/mapobject/CCellUndoRecord.h"

namespace lines_left_by_removal {

void CollectLinesGluedInto(CPageContext* context, CMapObject* object, CMapObjectArray& lines) {
  context->GetConnectorsOf(object, lines);
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i)) CollectLinesGluedInto(context, member, lines);
}

void FitEndsLeftByRemoval(CMapObject* line, CUndoList* list) {
  const bool whole = (line->m_pGluedBegin != nullptr && line->m_ConnectTypeBegin == 1) ||
                     (line->m_pGluedEnd != nullptr && line->m_ConnectTypeEnd == 1);
  if (!whole || line->m_Is2D != 0) return;
  CDoubleCell* ends[] = {&line->BeginX, &line->BeginY, &line->EndX, &line->EndY};
  std::vector<std::unique_ptr<CCellUndoRecord>> before;
  for (CDoubleCell* cell : ends) before.push_back(CCellUndoRecord::Capture(line, *cell));
  line->UpdateGluedEndsInBatch();
  if (list == nullptr || !list->IsRecording()) return;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (ends[i]->GetValue() != before[i]->m_Value || ends[i]->GetFormula() != before[i]->m_Formula)
      list->RecordAction(std::make_unique<CUndoAction>(UndoCellFormula, line, std::move(before[i])));
}

}  // namespace lines_left_by_removal
