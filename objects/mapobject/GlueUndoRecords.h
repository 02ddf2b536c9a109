// The data of undo actions 113/114 (glue let go when a target or its point
// went) and 18 (an end put back on a point), with objects and cells kept
// as checked handles, and the paths that apply them.
#pragma once

#include "core/CDoublePoint.h"
#include "core/CUndoAction.h"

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
};

// Action 18: where the end goes, in the owning group's frame.
class CEndPointUndoRecord : public CUndoRecord {
 public:
  CMapObject* GetObject() const;

  int m_ObjectHandle = 0;
  double m_X = 0.0;
  double m_Y = 0.0;
  // 0 the begin, any other value the end.
  int m_End = 0;
};

// Apply action 113/114 or 18 to the line their record names. False, and
// nothing changed, for another code, a record of the wrong type or a line
// or target that is gone.
bool ApplyGlueUndoAction(CUndoAction& action);
bool ApplyEndPointUndoAction(CUndoAction& action);
