// Recording and replaying the formula, value and marks of one cell.
#include "core/CCellFormulaUndoRecord.h"

#include <utility>

#include "core/CCell.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "objects/mapobject/CMapObject.h"

namespace {
// Bits 0x70 lie outside this mask. A replay takes them from the live cell, apart from the glue
// mark, which m_GlueFormula carries.
constexpr BYTE kRecordedKindBits = 0x8F;
}  // namespace

std::unique_ptr<CCellFormulaUndoRecord> CCellFormulaUndoRecord::Capture(CCell& cell) {
  auto record = std::make_unique<CCellFormulaUndoRecord>();
  record->m_CellHandle = cell.GetHandle();
  record->m_Value = cell.GetDouble();
  record->m_Formula = cell.GetFormula();
  record->m_Kind = static_cast<BYTE>(cell.GetKind() & kRecordedKindBits);
  // The glue mark counts only together with a formula; a marked cell without one is recorded as 0
  // and loses the mark on replay.
  record->m_GlueFormula = cell.HasKind(CellGlueMark) && cell.HasKind(CellFormula) ? 1 : 0;
  return record;
}

CCell* CCellFormulaUndoRecord::GetCell() const { return CCell::FromHandle(m_CellHandle); }

void RecordCellFormulaUndo(CUndoList& list, CMapObject* object, CCell& cell) {
  list.RecordAction(std::make_unique<CUndoAction>(UndoKindCellFormula, object, CCellFormulaUndoRecord::Capture(cell)));
}

bool ApplyCellFormulaUndo(CUndoAction& action) {
  // The cast gives null for a missing record as well as for one of another type, so both end in
  // the return below before anything is touched.
  auto* record = dynamic_cast<CCellFormulaUndoRecord*>(action.GetRecord());
  if (action.GetCode() != UndoKindCellFormula || record == nullptr) return false;
  CCell* cell = record->GetCell();
  if (cell == nullptr) return false;
  CMapObject* object = action.GetTarget();
  // Taken before the first change, since the steps below overwrite the formula, kind and value
  // that the opposite replay will need.
  std::unique_ptr<CCellFormulaUndoRecord> replaced = CCellFormulaUndoRecord::Capture(*cell);

  // Runs while the cell still has its old formula, ahead of the calls that free and replace it.
  if (object != nullptr) object->UnregisterCellReferences(cell);
  cell->FreeCompiledFormula();
  cell->ClearStateBits(CellUserFormula);
  cell->SetFormulaText(record->m_Formula);
  const BYTE kept = static_cast<BYTE>(cell->GetKind() & ~(kRecordedKindBits | CellGlueMark));
  cell->SetKindByte(static_cast<BYTE>(kept | record->m_Kind | (record->m_GlueFormula != 0 ? CellGlueMark : 0)));
  // A scaled reference lives only in its tokens, which the record cannot
  // rebuild; it comes back as the value it had.
  if (cell->HasKind(CellScaledReference) || (cell->HasKind(CellFormula) && !cell->CompileFormula(object)))
    cell->ClearFormula();
  // Set after compiling or clearing the formula, so that the recorded number has the last word;
  // only then is the cell marked valid.
  cell->SetDouble(record->m_Value);
  cell->SetStateBits(CellValid);

  if (object != nullptr) {
    object->OnCellChanged(cell);
    if (CPageContext* context = object->GetPageContext()) context->CellChanged(cell, object);
  }
  // Comes last because the action owns the record that was read up to here; record must not be
  // used after this.
  action.SetRecord(std::move(replaced));
  return true;
}
