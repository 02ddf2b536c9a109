// Undo codes and data records of the section rows, control behaviours and
// control-point moves, and of the topic role a glue gives an object.
#pragma once

#include <memory>

#include "core/CDoublePoint.h"
#include "core/CUndoAction.h"
#include "objects/mapobject/MapObjectRows.h"

constexpr int UndoInsertConnectionPoint = 28;
constexpr int UndoRemoveConnectionPoint = 29;
constexpr int UndoInsertControlRow = 30;
constexpr int UndoRemoveControlRow = 31;
constexpr int UndoInsertVariableRow = 32;
constexpr int UndoRemoveVariableRow = 33;
constexpr int UndoInsertActionRow = 34;
constexpr int UndoRemoveActionRow = 35;
constexpr int UndoControlXBehaviour = 108;
constexpr int UndoControlYBehaviour = 109;
constexpr int UndoControlRowFlag = 110;
constexpr int UndoControlComment = 111;
constexpr int UndoMoveControlHandle = 112;
constexpr int UndoBecomeCentralTheme = 134;

// 108 and 109: the row and the behaviour it had.
struct CControlBehaviourUndo : CUndoRecord {
  CControlBehaviourUndo(int rowIndex, int behaviour) : index(rowIndex), value(behaviour) {}
  int index;
  int value;
};

// 112: the page point the row goes back to, and for a branch topic's
// place the offset formulas it goes back to (empty when none was written).
struct CControlPointUndo : CUndoRecord {
  CControlPointUndo(const CDoublePoint& pagePoint, int rowIndex) : point(pagePoint), index(rowIndex) {}
  CDoublePoint point;
  int index;
  CString formulaX;
  CString formulaY;
};

// 28, 30, 32, 34: a removed row, owned until it is put back.
template <class Row>
struct CRowUndo : CUndoRecord {
  CRowUndo(std::unique_ptr<Row> removed, int rowIndex) : row(std::move(removed)), index(rowIndex) {}
  void ReleaseAppliedObjects() override { (void)row.release(); }
  std::unique_ptr<Row> row;
  int index;
};
