// The points selected inside selected objects: vertices, single handles,
// connection points and control points, kept in their selection entries.
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Beyond this many entries the handle drawing shows frames instead of
// handles unless points are edited (the selection list's threshold).
constexpr int kHandleThreshold = 25;

// Kinds of which any number of points may be selected in one object.
bool IsMultiPointKind(int kind) { return kind == 0 || kind == 8; }

// Bit of the mouse message's key state that says Shift was held.
constexpr int kShiftFlag = 4;

int FindRecord(const CPodArray& points, const CSelectedPoint& record) {
  for (int i = 0; i < points.GetSize(); ++i)
    if (points.GetAt(i) == record) return i;
  return -1;
}

void EmptyPoints(CSelectionEntry* entry) {
  entry->m_points.RemoveAll();
  entry->m_nPointKind = -1;
}

// The control row a record names still carries a handle that moves: it
// exists, shows its handle and neither behaviour fixes it beyond 4.
bool IsLiveControlPoint(CMapObject* object, int row) {
  const CControlRow* control = object->GetControlRow(row);
  return control != nullptr && control->m_HandleShown != 0 && control->XBehaviour.GetValue() <= 4 &&
         control->YBehaviour.GetValue() <= 4;
}

// The points of an object live in the first entry whose object it is; an
// entry found only through its focus member does not hold them.
CSelectionEntry* PointEntryOf(CSelectionList& list, const CMapObject* object) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i]->m_pObject == object) return list[i];
  return nullptr;
}

}  // namespace

int CPlexarView::IsPointSelected(int a, int b, int c, CMapObject* object, int kind) {
  const CSelectionEntry* entry = PointEntryOf(m_selection, object);
  if (entry == nullptr || entry->m_nPointKind != kind) return 0;
  return FindRecord(entry->m_points, CSelectedPoint{a, b, c}) >= 0 ? 1 : 0;
}

void CPlexarView::SelectPoint(int a, int b, int c, CMapObject* object, int kind) {
  CSelectionEntry* entry = PointEntryOf(m_selection, object);
  if (entry == nullptr) return;
  if (entry->m_nPointKind != kind) {
    entry->m_nPointKind = kind;
    entry->m_points.RemoveAll();
  }
  entry->m_points.Add(CSelectedPoint{a, b, c});
  m_bPointEdit = 1;
}

void CPlexarView::ClickPoint(int a, int b, int c, CMapObject* object, int kind) {
  if (!IsMultiPointKind(kind)) return;
  CSelectionEntry* entry = PointEntryOf(m_selection, object);
  if (entry == nullptr) return;
  const CSelectedPoint record{a, b, c};
  const bool shift = (m_nDragFlags & kShiftFlag) != 0;
  if (shift && entry->m_nPointKind == kind) {
    const int index = FindRecord(entry->m_points, record);
    if (index >= 0) {
      entry->m_points.RemoveAt(index);
      if (entry->m_points.GetSize() == 0) {
        entry->m_nPointKind = -1;
        EndPointEditCheck();
      }
      return;
    }
  }
  if (!shift) {
    for (int i = 0; i < m_selection.GetSize(); ++i) EmptyPoints(m_selection[i]);
  }
  if (entry->m_nPointKind != kind) {
    entry->m_nPointKind = kind;
    entry->m_points.RemoveAll();
  }
  entry->m_points.Add(record);
  m_bPointEdit = 1;
}

void CPlexarView::SelectPointOnDrag(int a, int b, int c, CMapObject* object, int kind) {
  CSelectionEntry* entry = PointEntryOf(m_selection, object);
  if (entry == nullptr) return;
  const CSelectedPoint record{a, b, c};
  if (entry->m_nPointKind == kind && FindRecord(entry->m_points, record) >= 0) {
    // A drag of points already selected moves all of them.
    m_nHitPart1 = m_nHitPart2 = m_nHitPart3 = -1;
    return;
  }
  if (!IsMultiPointKind(kind) || (m_nDragFlags & kShiftFlag) == 0) {
    for (int i = 0; i < m_selection.GetSize(); ++i) EmptyPoints(m_selection[i]);
  }
  if (entry->m_nPointKind != kind) {
    entry->m_nPointKind = kind;
    entry->m_points.RemoveAll();
  }
  // A single handle is held alone.
  if (kind >= 1 && kind <= 7) entry->m_points.RemoveAll();
  entry->m_points.Add(record);
  if (IsMultiPointKind(kind)) m_nHitPart1 = m_nHitPart2 = m_nHitPart3 = -1;
  m_bPointEdit = 1;
}

int CPlexarView::DeselectPoint(int a, int b, int c, CMapObject* object, int kind) {
  CSelectionEntry* entry = PointEntryOf(m_selection, object);
  if (entry == nullptr || entry->m_nPointKind != kind) return 0;
  const int index = FindRecord(entry->m_points, CSelectedPoint{a, b, c});
  if (index < 0) return 0;
  entry->m_points.RemoveAt(index);
  if (entry->m_points.GetSize() == 0) entry->m_nPointKind = -1;
  EndPointEditCheck();
  return 1;
}

void CPlexarView::ClearPointSelection() {
  const bool manyEntries = m_selection.GetSize() > kHandleThreshold;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CSelectionEntry* entry = m_selection[i];
    EmptyPoints(entry);
    // Without edited points so many objects show frames, not handles.
    if (manyEntries) InvalidateHandles(entry->m_pFocus);
  }
  m_bPointEdit = 0;
}

int CPlexarView::ClearSelectedPointsOf(CMapObject* object) {
  CSelectionEntry* entry = PointEntryOf(m_selection, object);
  if (entry == nullptr) return 0;
  EmptyPoints(entry);
  EndPointEditCheck();
  return 1;
}

void CPlexarView::EndPointEditCheck() {
  m_bPointEdit = 0;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    if (m_selection[i]->m_nPointKind != -1) {
      m_bPointEdit = 1;
      return;
    }
  }
  if (m_selection.GetSize() > kHandleThreshold) {
    for (int i = 0; i < m_selection.GetSize(); ++i) InvalidateHandles(m_selection[i]->m_pFocus);
  }
}

void CPlexarView::ValidatePointSelection(CMapObject* object) {
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CSelectionEntry* entry = m_selection[i];
    if (object != nullptr && entry->m_pObject != object) continue;
    const int kind = entry->m_nPointKind;
    CMapObject* owner = entry->m_pObject;
    CPodArray& points = entry->m_points;
    if (kind != -1 && owner != nullptr) {
      // The object answers for the handle the first record names: a single
      // handle's record says which one, and the many-point kinds ask the
      // object as a whole.
      if (points.GetSize() == 0 || !owner->CanMovePoint(kind, points.GetAt(0).Index)) {
        EmptyPoints(entry);
      } else if (kind == 0 || kind == 9) {
        for (int r = points.GetSize() - 1; r >= 0; --r) {
          const CSelectedPoint& record = points.GetAt(r);
          const bool live = kind == 0 ? owner->GetSectionVisible(record.Section) != 0
                                      : IsLiveControlPoint(owner, record.Index);
          if (!live) points.RemoveAt(r);
        }
        if (points.GetSize() == 0) entry->m_nPointKind = -1;
      }
    }
    if (object != nullptr) break;
  }
  EndPointEditCheck();
}
