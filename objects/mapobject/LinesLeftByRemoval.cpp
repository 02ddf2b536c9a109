// Lines a removal lets go of: the end each keeps glued turned toward the
// loose one, and a relationship's curve settled on its formulas.
#include "objects/mapobject/LinesLeftByRemoval.h"

#include <memory>
#include <vector>

#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {

constexpr int LinesLeftByRemovalRelationship = 21;

// A relationship glued at both ends has its curve placed by the program,
// which writes the control points (cells A and B of the curve's two rows)
// past their formulas; every open places it again. Left with a loose end
// it is placed no more, and an open recalculates the control points that
// follow its width while the rest keep the values saved: a curve the user
// never saw. The control points take what their formulas give now,
// recorded, so that the curve saved is the curve that opens.
void LinesLeftByRemovalSettleCurve(CMapObject* line, CUndoList* list) {
  if (line->GetElementType() != LinesLeftByRemovalRelationship) return;
  if (line->m_pGluedBegin != nullptr && line->m_pGluedEnd != nullptr) return;
  CPageContext* context = line->GetPageContext();
  const bool recording = list != nullptr && list->IsRecording();
  for (int row = 1; row <= 2; ++row)
    for (int number = 2; number <= 3; ++number) {
      CCell* cell = line->GetGeometryRowCell(0, row, number);
      if (cell == nullptr || !cell->HasKind(CellFormula) || topic_formulas::IsGuarded(*cell)) continue;
      std::unique_ptr<CCellUndoRecord> before = CCellUndoRecord::Capture(line, *cell);
      cell->ForceEvaluate();
      if (cell->GetDouble() == before->m_Value) continue;
      if (context != nullptr) context->CellChanged(cell, line);
      line->MarkCellChanged(cell);
      if (recording) list->RecordAction(std::make_unique<CUndoAction>(UndoCellFormula, line, std::move(before)));
    }
}

}  // namespace

namespace lines_left_by_removal {

void CollectLinesGluedInto(CPageContext* context, CMapObject* object, CMapObjectArray& lines) {
  context->GetConnectorsOf(object, lines);
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i)) CollectLinesGluedInto(context, member, lines);
}

void FitEndsLeftByRemoval(CMapObject* line, CUndoList* list) {
  if (line->m_Is2D != 0) return;
  const bool whole = (line->m_pGluedBegin != nullptr && line->m_ConnectTypeBegin == 1) ||
                     (line->m_pGluedEnd != nullptr && line->m_ConnectTypeEnd == 1);
  if (!whole) {
    LinesLeftByRemovalSettleCurve(line, list);
    return;
  }
  CDoubleCell* ends[] = {&line->LineEnds().BeginX, &line->LineEnds().BeginY, &line->LineEnds().EndX,
                         &line->LineEnds().EndY};
  std::vector<std::unique_ptr<CCellUndoRecord>> before;
  for (CDoubleCell* cell : ends) before.push_back(CCellUndoRecord::Capture(line, *cell));
  line->UpdateGluedEndsInBatch();
  if (list != nullptr && list->IsRecording())
    for (std::size_t i = 0; i < before.size(); ++i)
      if (ends[i]->GetValue() != before[i]->m_Value || ends[i]->GetFormula() != before[i]->m_Formula)
        list->RecordAction(std::make_unique<CUndoAction>(UndoCellFormula, line, std::move(before[i])));
  LinesLeftByRemovalSettleCurve(line, list);
}

}  // namespace lines_left_by_removal
