// The data of undo actions 11 (turn), 13 (size and place) and 42 (move):
// the values they carry and the object as a checked handle, with the one
// path that applies them.
#pragma once

#include <memory>

#include "core/CDoublePoint.h"
#include "core/CUndoAction.h"

class CMapObject;

class CTransformUndoRecord : public CUndoRecord {
 public:
  // A record that outlives its object reads as none.
  CMapObject* GetObject() const;

  int m_ObjectHandle = 0;
};

// Action 13: the values SetTransformValues puts back.
class CResizeUndoRecord : public CTransformUndoRecord {
 public:
  double m_OriginX = 0.0;
  double m_OriginY = 0.0;
  double m_Width = 0.0;
  double m_Height = 0.0;
  CDoublePoint m_LocalOffset;
};

// The object's size, pin and local offset as they are now.
std::unique_ptr<CResizeUndoRecord> CaptureResize(CMapObject* object);

// Action 11: the pin's place and the turn that undoes the edit.
class CRotateUndoRecord : public CTransformUndoRecord {
 public:
  double m_OriginX = 0.0;
  double m_OriginY = 0.0;
  double m_Turn = 0.0;
};

// Action 42: the offset that undoes the move. The reverse of an applied
// record also carries the place the pin left: a drag moves the pin by many
// small steps, and the start plus their sum is not always the double the
// drag ended on, so a redo puts each moved axis back on that place exactly
// instead of adding the offset again.
class CMoveUndoRecord : public CTransformUndoRecord {
 public:
  // Where the pin stood when the reverse was made: (x, y).
  void SetPlace(double x, double y) {
    m_HasPlace = true;
    m_X = x;
    m_Y = y;
  }

  double m_Dx = 0.0;
  double m_Dy = 0.0;
  bool m_HasPlace = false;
  double m_X = 0.0;
  double m_Y = 0.0;
};

// Applies action 11, 13 or 42 to the object its record names and leaves in
// the action the record that reverses it, so that applying it again redoes
// the edit. False, and nothing changed, for another code, a record of the
// wrong type or an object that is gone.
bool ApplyTransformUndoAction(CUndoAction& action);
