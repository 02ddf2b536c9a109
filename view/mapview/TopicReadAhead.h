// Asking the memory early for what the repaint of a selected topic reads:
// the objects of the topic down to its inner group's, their rows that live
// apart, the entry's own control points. Walks over a selection (selecting,
// clearing, readying a drag) on a page larger than the cache otherwise wait
// for one miss after another. Nothing here changes what the program
// computes.
#pragma once

#include <cstddef>
#include <typeinfo>

#include "core/CSlimArray.h"
#include "core/ReadAhead.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"

namespace topic_read_ahead {

// What the walk does to each topic: repaint it (select, clear, ready a
// drag); repaint it with the handle state below it found current, which
// reads of the objects below only their heads; or move it, which also
// places each shape's text and works out where the topic's branch starts.
enum class Walk { Repaint, RepaintCurrent, Move };

// Each stage reads only what the stage before asked for, once it has had
// time to arrive: the object's fields (1), a group's member list and the
// lists of rows that live apart (2), the lists' entries (3), then the
// members' own stages from the first. A walk over entries asks for the
// entry itself one step before (0).
constexpr int kStages = 8;

// A group of more members is no topic; its members are visited one at a
// time by walks that read them ahead themselves.
constexpr int kMostMembers = 8;

inline void Bytes(const void* from, const void* to) {
  // Ends that a new order of the fields turned round ask for nothing rather
  // than for the whole address space.
  if (to <= from) return;
  const auto bytes = static_cast<const char*>(to) - static_cast<const char*>(from);
  read_ahead::ForReadBytes(from, static_cast<std::size_t>(bytes));
}

// Handle state and repaint read the head of the object up to the flips,
// the last of the cells that place its frame on the page. The link and
// the attached topic are read only where there are some, and not asked for.
inline void ObjectFields(const CMapObject* object) { Bytes(object, &object->m_Cells.FlipY + 1); }

// A repaint that takes the handle state as it stands reads the head up to
// the extent, the connection points and the note's side block, which ends
// where the world transform begins.
inline void RepaintFields(const CMapObject* object) { Bytes(object, &object->m_WorldTransform); }

inline const CGroupObject* AsPlainGroup(const CMapObject* object) {
  // Told apart by the identity of its type record alone, which costs less
  // than a cast's search or a comparison of names: only a plain group's
  // members are known here.
  return &typeid(*object) == &typeid(CGroupObject) ? static_cast<const CGroupObject*>(object) : nullptr;
}

// The rows of a list whose rows live apart from the object: stage 2 the
// list, 3 the rows' cells up to the second's value.
template <class Row>
void Rows(const CSlimArray<Row*, Row*>& rows, int stage) {
  const int count = rows.GetSize();
  if (count == 0 || count > kMostMembers) return;
  Row* const* data = rows.GetData();
  if (stage == 2) {
    Bytes(data, data + count);
    return;
  }
  for (int i = 0; i < count; ++i) Bytes(data[i], &data[i]->Y + 1);
}

inline const CShapeObject* AsPlainShape(const CMapObject* object) {
  return &typeid(*object) == &typeid(CShapeObject) ? static_cast<const CShapeObject*>(object) : nullptr;
}

// Stage stage, from 1, of an object below the entry's own.
inline void Below(const CMapObject* object, int stage, Walk walk) {
  if (object == nullptr) return;
  if (stage == 1) {
    if (walk == Walk::RepaintCurrent)
      RepaintFields(object);
    else
      ObjectFields(object);
    return;
  }
  // The repaint adds the connection points to the area.
  if (stage <= 3) Rows(object->m_ConnectionPoints, stage);
  if (walk == Walk::Move && stage <= 3) {
    if (const CShapeObject* shape = AsPlainShape(object)) {
      if (stage == 2)
        read_ahead::ForRead(&shape->m_TextBlock);
      else if (shape->m_TextBlock != nullptr)
        read_ahead::ForWrite(&shape->m_TextBlock->m_Placement);
      return;
    }
  }
  const CGroupObject* group = AsPlainGroup(object);
  if (group == nullptr) return;
  if (stage == 2) {
    read_ahead::ForRead(&group->m_Members);
    return;
  }
  CMapObject* const* members = group->m_Members.GetData();
  const int count = group->m_Members.GetSize();
  if (count == 0 || count > kMostMembers) return;
  if (stage == 3) {
    Bytes(members, members + count);
    return;
  }
  for (int i = 0; i < count; ++i) Below(members[i], stage - 3, walk);
}

inline void Entry(const CMapObject* object, int stage, Walk walk) {
  if (object == nullptr) return;
  // The entry's own object is also asked whether it is hidden and for
  // the handle area of its tool, which takes in its control points; a
  // move works its branch start out from the first of them.
  if (stage == 1) {
    read_ahead::ForRead(&object->m_TreeLevel);
    read_ahead::ForRead(&object->m_ControlRows);
    // Its control points are taken to the page through its own frame.
    if (walk == Walk::RepaintCurrent) ObjectFields(object);
  } else if (stage <= 3) {
    Rows(object->m_ControlRows, stage);
  } else if (stage == 4 && walk == Walk::Move && object->m_ControlRows.GetSize() > 0) {
    const CControlRow* start = object->m_ControlRows.GetData()[0];
    read_ahead::ForRead(start->X.GetCompiledFormula());
    read_ahead::ForRead(start->Y.GetCompiledFormula());
  }
  Below(object, stage, walk);
}

// Before a walk reaches an entry, where at(n) gives the entry n places
// further on (null past the end): stage s for the entry kStages - s
// places on.
template <class At>
void Entries(At at, Walk walk = Walk::Repaint) {
  for (int stage = 1; stage < kStages; ++stage) Entry(at(kStages - stage), stage, walk);
}

}  // namespace topic_read_ahead
