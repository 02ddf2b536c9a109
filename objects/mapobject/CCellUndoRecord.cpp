// Capturing a cell for undo action 106 and applying the action.
#include "objects/mapobject/CCellUndoRecord.h"

#include <utility>

#include "core/CCell.h"
#include "core/CFormulaToken.h"
#include "objects/mapobject/CMapObject.h"

namespace {
constexpr BYTE kRecordedKindBits = 0x8F;

// The cell a scaled reference multiplies, or null.
CCell* ScaledReferenceBase(const CCell& cell) {
  if (!cell.HasKind(CellScaledReference)) return nullptr;
  const CFormulaTokenArray* tokens = cell.GetCompiledFormula();
  const CFormulaToken* token = tokens != nullptr && tokens->GetSize() == 3 ? tokens->GetAt(1) : nullptr;
  return token != nullptr && token->m_kind == TokenCellNumber ? token->m_cell : nullptr;
}

// The factor of a scaled reference, 0 for any other cell.
double ScaledReferenceFactor(const CCell& cell) {
  if (!cell.HasKind(CellScaledReference)) return 0.0;
  const CFormulaTokenArray* tokens = cell.GetCompiledFormula();
  const CFormulaToken* token = tokens != nullptr && tokens->GetSize() == 3 ? tokens->GetAt(2) : nullptr;
  return token != nullptr && token->m_kind == TokenNumber ? token->m_number : 0.0;
}
}  // namespace

std::unique_ptr<CCellUndoRecord> CCellUndoRecord::Capture(CMapObject* object, CCell& cell) {
  auto record = std::make_unique<CCellUndoRecord>();
  record->m_CellHandle = cell.GetHandle();
  record->m_ObjectHandle = object != nullptr ? object->GetHandle() : 0;
  record->m_Value = cell.GetDouble();
  record->m_Formula = cell.GetFormula();
  record->m_ValueText = cell.GetText();
  record->m_Kind = static_cast<BYTE>(cell.GetKind() & kRecordedKindBits);
  // The base a proportional cell follows must travel with it, or a redo
  // would re-base a Height-proportional cell on Width and move it.
  if (object != nullptr && object->GetProportionalBase(&cell) != &object->GetTransformCells()->Width)
    record->m_ProportionalBase = 1;
  if (CCell* base = ScaledReferenceBase(cell)) record->m_BaseCellHandle = base->GetHandle();
  record->m_ScaleFactor = ScaledReferenceFactor(cell);
  record->m_Glue = cell.HasKind(CellGlueMark) && cell.HasKind(CellFormula) ? 1 : 0;
  return record;
}

CCell* CCellUndoRecord::GetCell() const { return CCell::FromHandle(m_CellHandle); }

CMapObject* CCellUndoRecord::GetObject() const { return CMapObject::FromHandle(m_ObjectHandle); }

bool ApplyCellUndoAction(CUndoAction& action) {
  auto* record = dynamic_cast<CCellUndoRecord*>(action.GetRecord());
  if (action.GetCode() != UndoCellFormula || record == nullptr) return false;
  CCell* cell = record->GetCell();
  CMapObject* object = record->GetObject();
  if (cell == nullptr || object == nullptr) return false;
  std::unique_ptr<CCellUndoRecord> replaced = CCellUndoRecord::Capture(object, *cell);
  const int applied = object->ApplyCellUndo(record);
  action.SetRecord(std::move(replaced));
  return applied != 0;
}
