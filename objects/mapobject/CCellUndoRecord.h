// The data of undo action 106: one cell of a map object as it was before a
// change, and the one path that puts it back.
#pragma once

#include <memory>

#include "core/CUndoAction.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CCell;
class CMapObject;

class CCellUndoRecord : public CUndoRecord {
 public:
  // The cell's present state. The proportional base names the cell that a
  // proportional cell follows: 0 Width, non-zero Height.
  static std::unique_ptr<CCellUndoRecord> Capture(CMapObject* object, CCell& cell);

  // Cell and object are kept as handles: a record that outlives either
  // reads as none.
  CCell* GetCell() const;
  CMapObject* GetObject() const;

  int m_CellHandle = 0;
  int m_ObjectHandle = 0;
  double m_Value = 0.0;
  CString m_Formula;
  CString m_ValueText;
  // The formula flags masked with 143.
  BYTE m_Kind = 0;
  BYTE m_ProportionalBase = 0;
  // The cell a proportional cell follows, by handle; it decides over the
  // proportional base while it lives, as a text cell may follow the text's
  // own size or a Height the base would take for Width. 0 for none.
  int m_BaseCellHandle = 0;
  // A proportional cell's factor: the value alone gives none on a size
  // gone to 0.
  double m_ScaleFactor = 0.0;
  // 1 when the cell held a glue formula with formula text.
  BYTE m_Glue = 0;
};

// Applies a 106 action to the object its record names and keeps the state
// it replaced in the action, so that applying it again redoes the change.
// False, and nothing changed, when the action is not a 106 or its cell or
// object is gone; false too when the restored formula is not a number.
bool ApplyCellUndoAction(CUndoAction& action);
