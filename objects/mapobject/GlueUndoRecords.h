// The data of undo actions 113/114 (glue let go when a target or its point
// went) and 18 (an end put back on a point), with objects and cells kept
// as checked handles, and the paths that apply them.
#pragma once

#include <memory>
#include <vector>

#include "core/CDoublePoint.h"
#include "core/CUndoAction.h"
#include "objects/mapobject/CCellUndoRecord.h"

class CCell;
class CMapObject;

constexpr int UndoEndPoint = 18;
constexpr int UndoGlueBegin = 113;
constexpr int UndoGlueEnd = 114;

// Actions 113 (begin) and 114 (end): what the end was glued to.
class CGlueUndoRecord : public CUndoRecord {
 public:
  // Each reads as none once its object or cell is gone.
  CMapObject* GetLine() const;
  CMapObject* GetTarget() const;
  CCell* GetConnectionX() const;
  CCell* GetConnectionY() const;

  int m_LineHandle = 0;
  int m_TargetHandle = 0;
  int m_ConnectionXHandle = 0;
  int m_ConnectionYHandle = 0;
  int m_GlueType = 0;
  // A branch topic's end as the glue left it, formulas and values: gluing
  // ties the end from the values it finds, which in the middle of a
  // replayed step are not yet those the step ends with. No formula where
  // the end held none.
  CString m_BranchEndX;
  CString m_BranchEndY;
  CDoublePoint m_BranchEnd;
  // The target's connection point (from 0) a branch topic's start hung on,
  // -1 when not known: for the same reason the target's own search for its
  // branch point may answer another one, or make a new one.
  int m_BranchPoint = -1;
};

// Action 18: where the end goes, in the owning group's frame, what it is
// glued to there and the formulas of the line's end cells. Both are part of
// the record because putting an end on a point lets go of its glue and
// fits the ends to their shapes, which takes the formulas off, while the
// list records nothing: an end moved by the keys lets go of its target and
// its formulas after the record is made, so the actions that give them
// back are applied before this one, and a record that only dropped them
// would take them away again.
class CEndPointUndoRecord : public CUndoRecord {
 public:
  CEndPointUndoRecord();
  ~CEndPointUndoRecord() override;
  CEndPointUndoRecord(const CEndPointUndoRecord&) = delete;
  CEndPointUndoRecord& operator=(const CEndPointUndoRecord&) = delete;

  CMapObject* GetObject() const;
  // Takes what the line's end (m_End) is glued to now and the formulas its
  // four end cells hold now; an end glued to nothing and cells of plain
  // values leave the record without either.
  void CaptureEndState(CMapObject* line);

  int m_ObjectHandle = 0;
  double m_X = 0.0;
  double m_Y = 0.0;
  // 0 the begin, any other value the end.
  int m_End = 0;
  // The end's glue; a target handle of 0 (or one that is gone) leaves the
  // end unglued.
  CGlueUndoRecord m_Glue;
  // The end cells that held formulas, put back after the end is placed.
  std::vector<std::unique_ptr<CCellUndoRecord>> m_Formulas;
};

// Apply action 113/114 or 18 to the line their record names. False, and
// nothing changed, for another code, a record of the wrong type or a line
// or target that is gone.
bool ApplyGlueUndoAction(CUndoAction& action);
bool ApplyEndPointUndoAction(CUndoAction& action);
