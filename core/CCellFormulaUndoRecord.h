// The data of undo action 106: a cell's formula, value and marks as they
// were before a change, and the operations that record and replay it.
#pragma once

#include <memory>

#include "core/CUndoAction.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CCell;
class CMapObject;
class CUndoList;

constexpr int UndoKindCellFormula = 106;

class CCellFormulaUndoRecord : public CUndoRecord {
 public:
  // What the cell holds now.
  static std::unique_ptr<CCellFormulaUndoRecord> Capture(CCell& cell);

  // The cell is kept as a handle: a cell deleted while the action waits on
  // the undo list reads as none.
  CCell* GetCell() const;

  int m_CellHandle = 0;
  double m_Value = 0.0;
  CString m_Formula;
  // The kind-and-marks byte masked with 0x8F.
  BYTE m_Kind = 0;
  BYTE m_Reserved = 0;
  // 1 when the cell was a glued formula (CellGlueMark with CellFormula).
  BYTE m_GlueFormula = 0;
};

// Records action 106 for the cell of object in list.
void RecordCellFormulaUndo(CUndoList& list, CMapObject* object, CCell& cell);

// Puts the recorded formula, value and marks back into the cell and keeps
// what they replaced in the action, so that applying it again redoes the
// change. False, and nothing changed, when the action is not a 106 or its
// cell is gone.
bool ApplyCellFormulaUndo(CUndoAction& action);
