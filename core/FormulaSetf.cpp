// _SETF: the formula function with a side effect, which shape actions use
// to give another cell a value or a formula as one undoable step.
#include <memory>
#include <utility>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/FormulaFunctionSupport.h"
#include "core/FormulaFunctions.h"
#include "core/CUndoList.h"
#include "objects/mapobject/CCellUndoRecord.h"

namespace {

bool g_shapeActionUndo = false;

// Names come from formula texts, which come from files: no cell name is
// anywhere near this long, and a longer one is not looked up at all.
constexpr int kMaxCellNameLength = 1024;

// A formula given by _SETF may itself call _SETF when it is evaluated; a
// chain of them deeper than this changes nothing further instead of
// recursing without end.
constexpr int kMaxSetfDepth = 16;
int g_setfDepth = 0;

class DepthGuard {
 public:
  DepthGuard() { ++g_setfDepth; }
  ~DepthGuard() { --g_setfDepth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

// The engine's collected references go back in place however setf ends.
class CollectedReferencesGuard {
 public:
  explicit CollectedReferencesGuard(CFormulaEngine& engine)
      : m_engine(engine), m_saved(engine.TakeCollectedReferences()) {}
  ~CollectedReferencesGuard() { m_engine.RestoreCollectedReferences(std::move(m_saved)); }
  CollectedReferencesGuard(const CollectedReferencesGuard&) = delete;
  CollectedReferencesGuard& operator=(const CollectedReferencesGuard&) = delete;

 private:
  CFormulaEngine& m_engine;
  std::vector<CFormulaEngine::CollectedReference> m_saved;
};

// Records the cell's present state when a shape action is being recorded.
void RecordUndo(CMapObject* object, CCell& cell) {
  if (!IsShapeActionUndo()) return;
  CPageContext* context = CPageContext::GetCurrent();
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  if (drawing == nullptr || !drawing->GetUndoList()->IsRecording()) return;
  drawing->GetUndoList()->RecordAction(
      std::make_unique<CUndoAction>(UndoCellFormula, object, CCellUndoRecord::Capture(object, cell)));
}

void SetNumberValue(CMapObject* object, CCell& cell, double value, int updateKind) {
  // A value the cell cannot hold (an overflowed result, say) would be
  // stored changed or not at all; the cell keeps what it has.
  if (!cell.CanHold(value)) return;
  RecordUndo(object, cell);
  cell.ClearStateBits(CellUserFormula);
  if (!cell.HasKind(CellPlainValue)) {
    object->NotifyCellChanged(&cell);
    cell.ClearFormula();
  }
  cell.SetDouble(value);
  object->ResetCellFormulaByKind(&cell, updateKind);
}

// Whether the text compiles for the object, tried on a copy of the cell so
// that a failing text leaves the cell as it is.
bool CompilesFor(CMapObject* object, const CCell& cell, const CString& text) {
  std::unique_ptr<CCell> trial(cell.Clone());
  if (!trial) return false;
  trial->SetFormula(text);
  const bool compiled = trial->CompileFormula(object);
  object->NotifyCellChanged(trial.get());
  return compiled;
}

void SetFormulaValue(CMapObject* object, CCell& cell, const CString& text) {
  if (!CompilesFor(object, cell, text)) return;
  const bool evaluationOk = CFormulaEngine::IsEvaluationOk();
  const bool shapeActionUndo = IsShapeActionUndo();
  CFormulaEngine::SetEvaluationOk(true);
  RecordUndo(object, cell);
  cell.ClearStateBits(CellUserFormula);
  object->NotifyCellChanged(&cell);
  cell.SetFormula(text);
  if (!cell.CompileFormula(object)) cell.ClearFormula();
  cell.ForceEvaluate();
  CFormulaEngine::SetEvaluationOk(evaluationOk);
  SetShapeActionUndo(shapeActionUndo);
}

}  // namespace

void SetShapeActionUndo(bool on) { g_shapeActionUndo = on; }
bool IsShapeActionUndo() { return g_shapeActionUndo; }

namespace formula_functions {

bool Setf(Engine& engine, Value& result, int& readPosition, const CFormulaToken& call,
          const CFormulaTokenArray& array) {
  CCell* ownCell = nullptr;
  CMapObject* object = nullptr;
  if (!ReadCell(engine, array, ownCell) || !ReadObject(engine, array, object)) return false;
  readPosition = engine.GetTokenPosition();
  CollectedReferencesGuard references(engine);

  Value args[2];
  if (!Arguments(engine, call, args)) return false;
  SetNumber(result, 0.0);
  if (args[0].IsNumber() || args[0].GetText().GetLength() > kMaxCellNameLength || g_setfDepth >= kMaxSetfDepth)
    return true;
  int updateKind = -1;
  CCell* cell = engine.LookupCell(args[0].GetText(), object, updateKind);
  if (cell == nullptr || object == nullptr) return true;
  // Replacing or clearing a formula that an evaluation under way is walking
  // (this one, or one that led here through nested cells) would free the
  // tokens under the evaluator's feet.
  if (cell == ownCell || engine.IsEvaluating(cell->GetCompiledFormula())) return true;

  {
    DepthGuard depth;
    if (args[1].IsNumber())
      SetNumberValue(object, *cell, args[1].m_number, updateKind);
    else
      SetFormulaValue(object, *cell, args[1].GetText());
  }

  if (CPageContext* context = object->GetPageContext()) {
    context->ForgetChangedCell(cell, object);
    object->MarkCellChanged(cell);
    context->CellChanged(cell, object);
  } else {
    object->MarkCellChanged(cell);
  }
  if (!ownCell->HasKind(CellFormula)) ownCell->SetKind(CellFormula);
  return true;
}

}  // namespace formula_functions
