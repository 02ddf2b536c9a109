// The data the map view records when it nudges or turns the selection from
// the keyboard and when it turns the selection: a point, an angle and the
// objects that moved together, with the document's path that applies them.
#pragma once

#include <memory>

#include "core/CDoublePoint.h"
#include "core/CUndoAction.h"
#include "objects/mapobject/StructureUndoRecords.h"

// The codes, as the view records them:
//  11 turn: point the centre (page), angle the turn that undoes it, objects
//     every object turned together;
//  12 text turn: point the text block's centre, angle the turn that undoes it;
//  42 move: point the displacement that undoes it, objects every object
//     moved together;
//  43 text move: point the displacement of the text block that undoes it.
// The base object's own records of 11 and 42 and the text block's of 12
// and 43 have record types of their own; the type tells them apart.
class CSelectionEditUndoRecord : public CUndoRecord {
 public:
  CDoublePoint m_Point;
  double m_Angle = 0.0;
  // Kept by handle: a record that outlives an object names nothing for it.
  CObjectHandleList m_Objects;
};

// Applies an action whose record is a CSelectionEditUndoRecord to its
// target: 0, and nothing changed, for another record, an unknown code or a
// target without the text block the code needs.
int ApplySelectionEditUndo(CUndoAction& action);
// The action that takes an applied one back: the same code, target,
// centre and objects, with the angle or displacement negated. Null for an
// action that ApplySelectionEditUndo does not take.
std::unique_ptr<CUndoAction> MakeSelectionEditReverse(const CUndoAction& action);
