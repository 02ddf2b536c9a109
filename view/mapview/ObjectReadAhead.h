// Asking the memory early for the parts of objects a walk will visit. A
// walk over many objects of a page larger than the cache misses on almost
// every read: an object, its list of parts, each part, a part's own parts,
// each found through the one before. Each stage asks for what the next one
// reads, for an entry kDistance places further on per stage, so that the
// misses of several entries wait together instead of one after another.
// Only plain groups and shapes, told apart by their type records alone, are
// looked into. Nothing here changes what the program computes.
#pragma once

#include <typeinfo>

#include "core/ReadAhead.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/HandleStateScope.h"
#include "objects/shape/CShapeObject.h"

namespace object_read_ahead {

constexpr int kDistance = 4;
constexpr int kStages = 3;

inline void Parts(const CMapObject* object, int stage) {
  if (typeid(*object) == typeid(CGroupObject)) {
    const auto* group = static_cast<const CGroupObject*>(object);
    if (stage == 0) {
      read_ahead::ForRead(&group->m_Members);
      return;
    }
    CMapObject* const* parts = group->m_Members.GetData();
    const int count = group->m_Members.GetSize();
    // A group of many members is no topic; its parts are not asked for.
    if (count > 8) return;
    for (int i = 0; i < count; ++i) {
      if (stage == 1) {
        ReadAheadForRepaint(*parts[i]);
        read_ahead::ForRead(parts[i]);
      } else {
        Parts(parts[i], 0);
      }
    }
    return;
  }
  if (stage == 0 && typeid(*object) == typeid(CShapeObject)) {
    const auto* shape = static_cast<const CShapeObject*>(object);
    if (shape->m_Sections.GetSize() > 0) read_ahead::ForRead(shape->m_Sections.GetData());
  }
}

// Stage stage of the read-ahead of one entry.
inline void Entry(const CMapObject* object, int stage) {
  if (object == nullptr) return;
  if (stage == 0) ReadAheadForRepaint(*object);
  Parts(object, stage);
}

// Before a walk visits entry index of count, where at(i) gives entry i.
template <class At>
void Before(int index, int count, At at) {
  for (int stage = 0; stage < kStages; ++stage) {
    const int ahead = index + (kStages - stage) * kDistance;
    if (ahead < count) Entry(at(ahead), stage);
  }
}

}  // namespace object_read_ahead
