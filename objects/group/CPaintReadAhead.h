// CPaintReadAhead: asks the memory ahead for what the paint of the coming
// members of a walk reads, so that a large page's objects arrive while the
// members before them draw instead of one cache miss after another.
#pragma once

#include "objects/mapobject/CMapObject.h"

// Kept by one walk over one member list. Each member that comes within
// reach is judged once by its head fields: one whose extent meets the
// repainted area is read ahead in steps, the farthest its own fields,
// nearer ones what those fields point to, each step following only
// pointers that the step before brought in a member earlier. One that lies apart costs nothing more, so a repaint of part of
// a large page stays a bounds test per member. Changes nothing, and reads
// only what the paint of those members reads anyway; should the list
// change during the walk, only what is read ahead differs.
class CPaintReadAhead {
 public:
  // A group's members' own fields come three steps after the group's, and
  // the deepest step of a shape (its rows' points) six after its own: the
  // walk looks as many members ahead as a topic group of shapes needs.
  static constexpr int kStepsAhead = 10;

  explicit CPaintReadAhead(const CMapObjectArray& members);
  CPaintReadAhead(const CPaintReadAhead&) = delete;
  CPaintReadAhead& operator=(const CPaintReadAhead&) = delete;

  // Called before members[index] draws, for every index in order.
  void Before(int index);

 private:
  static bool MeetsRepaint(const CMapObject* object);

  const CMapObjectArray& m_Members;
  // Whether each member within reach meets the repainted area, by index
  // modulo the reach.
  bool m_Meets[kStepsAhead] = {};
};
