// The read-ahead of a paint walk: which fields each kind's paint reads and
// the order in which their pointers lead to one another.
#include "objects/group/CPaintReadAhead.h"

#include <cstddef>
#include <typeinfo>

#include "core/CDoubleRect.h"
#include "core/CPageContext.h"
#include "core/ReadAhead.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CLineEndRecord.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"

namespace {

// Bytes from an object's start that its visibility test reads: the table
// pointer, page context, extents, type word and layer.
constexpr std::size_t kHeadBytes = 192;
// Bytes from the value of the base object's fill cell to the end of the
// shape's first fields (the base's paint fields, then sections, text block
// and ShowText's value).
constexpr std::size_t kTailBytes = 168;
// Bytes from a row's start to the end of what drawing it reads.
constexpr std::size_t kRowHeadBytes = 72;

template <class T>
void PrefetchArray(const T* data, int count) {
  if (count > 0) read_ahead::ForReadBytes(data, sizeof(T) * static_cast<std::size_t>(count));
}

// Only the exact kinds whose paint is known here, told apart by the
// identity of their type records alone (no name comparison): any other
// kind, a test's own for one, is simply not read ahead.
const CShapeObject* AsShape(const CMapObject* object) {
  const std::type_info* type = &typeid(*object);
  return type == &typeid(CShapeObject) || type == &typeid(CConnectorObject) ? static_cast<const CShapeObject*>(object)
                                                                            : nullptr;
}

const CGroupObject* AsGroup(const CMapObject* object) {
  return &typeid(*object) == &typeid(CGroupObject) ? static_cast<const CGroupObject*>(object) : nullptr;
}

// Step 1 the shape's paint fields, 2 its section list and text block, 3
// the sections, 4 their row lists and line ends, 5 the rows, 6 the rows'
// points.
void PrefetchShapeStep(const CShapeObject* shape, int step) {
  if (step == 1) {
    // From the fill cell's value, which follows the cell's base part.
    read_ahead::ForReadBytes(reinterpret_cast<const char*>(&shape->FillForegnd) + sizeof(CCell), kTailBytes);
    return;
  }
  const CGeometrySectionArray& sections = shape->m_Sections;
  if (step == 2) {
    PrefetchArray(sections.GetData(), sections.GetSize());
    read_ahead::ForReadBytes(shape->m_TextBlock, kHeadBytes);
    return;
  }
  if (step > 6) return;
  for (int s = 0; s < sections.GetSize(); ++s) {
    const CGeometrySection* section = sections.GetData()[s];
    if (step == 3) {
      read_ahead::ForReadBytes(section, sizeof(CGeometrySection));
      continue;
    }
    const CGeometryRowArray& rows = section->m_Rows;
    if (step == 4) {
      PrefetchArray(rows.GetData(), rows.GetSize());
      for (const bool begin : {true, false})
        if (const CLineEndRecord* record = section->GetLineEnd(begin))
          read_ahead::ForReadBytes(record, sizeof(CLineEndRecord));
      continue;
    }
    for (int r = 0; r < rows.GetSize(); ++r) {
      const CGeometryRow* row = rows.GetData()[r];
      if (step == 5) {
        read_ahead::ForReadBytes(row, kRowHeadBytes);
      } else {
        const CGeometryRowPoints& points = row->GetPoints();
        PrefetchArray(points.GetData(), points.GetSize());
      }
    }
  }
}

// Step 1 the group's member list, 2 the list's entries, then each member's
// own steps from 0.
void PrefetchGroupStep(const CGroupObject* group, int step);

void PrefetchStep(const CMapObject* object, int step) {
  if (object == nullptr) return;
  if (step == 0) {
    read_ahead::ForReadBytes(object, kHeadBytes);
    return;
  }
  if (const CShapeObject* shape = AsShape(object)) {
    PrefetchShapeStep(shape, step);
  } else if (const CGroupObject* group = AsGroup(object)) {
    PrefetchGroupStep(group, step);
  }
}

void PrefetchGroupStep(const CGroupObject* group, int step) {
  const CMapObjectArray& members = group->m_Members.Items();
  if (step == 1) {
    read_ahead::ForReadBytes(&members, sizeof(members));
  } else if (step == 2) {
    PrefetchArray(members.GetData(), members.GetSize());
  } else {
    for (int i = 0; i < members.GetSize(); ++i) PrefetchStep(members.GetData()[i], step - 3);
  }
}

}  // namespace

CPaintReadAhead::CPaintReadAhead(const CMapObjectArray& members) : m_Members(members) {}

bool CPaintReadAhead::MeetsRepaint(const CMapObject* object) {
  const CPageContext* context = object->GetPageContext();
  if (context == nullptr) return false;
  const CDoubleRect& dirty = context->m_DirtyRect;
  const CDoubleRect* extent = &object->m_ExtentRect;
  if (AsGroup(object) != nullptr) {
    // A group is judged by its members' union, and only while that is
    // known: working it out here would walk the members once more.
    if (!object->m_MembersExtentKnown) return true;
    extent = &object->m_MembersExtent;
  } else if (AsShape(object) == nullptr) {
    return false;
  }
  return !extent->IsApartFrom(dirty);
}

void CPaintReadAhead::Before(int index) {
  const int count = m_Members.GetSize();
  // The member that comes into reach is judged by its head fields; the
  // walk reads them anyway when it gets there.
  const int entering = index + kStepsAhead;
  if (entering < count) {
    const CMapObject* object = m_Members.GetData()[entering];
    m_Meets[entering % kStepsAhead] = object != nullptr && MeetsRepaint(object);
  }
  for (int distance = 1; distance < kStepsAhead; ++distance) {
    const int at = index + distance;
    if (at >= count) break;
    if (m_Meets[at % kStepsAhead]) PrefetchStep(m_Members.GetData()[at], kStepsAhead - distance);
  }
}
