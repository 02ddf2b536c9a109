// Snapping the objects, text blocks and dropped objects a drag moves.
#include <algorithm>
#include <cmath>

#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/shape/CTextBlock.h"
#include "view/mapview/CPlexarView.h"
#include "view/snapping/SnapCandidateIndex.h"

namespace {

constexpr int kGuideLine = 4;
constexpr int kShiftKey = 4;
// Above this many objects a drag snaps by the corners of its rectangle.
constexpr int kMostObjectsSnappedOneByOne = 12;
// A line's segment markers: the begin or the end held in place.
constexpr int kBeginHeld = -2;
constexpr int kEndHeld = -3;

// The candidates of one group: only snaps of the required kind or
// stronger count; a stronger one starts the group afresh, and among equals
// the shortest correction wins, the earlier on a tie.
struct SnapGroup {
  int required = 1;
  bool found = false;
  double length = 0.0;
  CDoublePoint correction;
};

CDoublePoint PageOf(const CMapObject* object, double x, double y) {
  CDoublePoint page;
  object->LocalToWorld(&page, CDoublePoint(x, y));
  return page;
}

// A moved object's record names it by handle: an object deleted since the
// drag began gives null.
CMapObject* ObjectOfSnapshot(void* record) {
  const auto* snapshot = static_cast<const CConnectorSnapshot*>(record);
  return snapshot != nullptr ? CMapObject::FromHandle(snapshot->object) : nullptr;
}

bool SnapsInForce(const int* snapOptions) { return IsAltKeyDown() != (snapOptions[0] != 0); }

// What the three operations share: trying points where they would land,
// the two phases of points, and the frame points of an object.
class CDragSnapper {
 public:
  // The snaps of one step see the page as it stands: no edit comes
  // between them, and they share one index of the candidates.
  CDragSnapper(CPlexarView& view, const CDoublePoint& movement)
      : m_view(view), m_movement(movement), m_candidates(view) {}

  // Tries the point at the place the raw movement takes it.
  void Try(SnapGroup& group, const CDoublePoint& point) {
    const CDoublePoint landed(point.x + m_movement.x, point.y + m_movement.y);
    CDoublePoint snapped = landed;
    const int kind = m_view.SnapPoint(snapped);
    if (kind == 0 || kind < group.required) return;
    if (kind > group.required) {
      group.required = kind;
      group.found = false;
    }
    const CDoublePoint correction(snapped.x - landed.x, snapped.y - landed.y);
    const double length = std::sqrt(correction.x * correction.x + correction.y * correction.y);
    if (!group.found || length < group.length) {
      group.found = true;
      group.length = length;
      group.correction = correction;
    }
  }

  // The corners of the drag rectangle, in the order the move tries them.
  void TryRectangleCorners(SnapGroup& group, const CDoubleRect& rect) {
    Try(group, CDoublePoint(rect.left, rect.top));
    Try(group, CDoublePoint(rect.left, rect.bottom));
    Try(group, CDoublePoint(rect.right, rect.bottom));
    Try(group, CDoublePoint(rect.right, rect.top));
  }

  void TryFramePoint(SnapGroup& group, CMapObject* object, int index) {
    if (index >= object->m_ShapePoints.GetSize()) return;
    const CShapePoint point = object->m_ShapePoints.GetAt(index);
    Try(group, PageOf(object, point.X, point.Y));
  }
  void TryCorners(SnapGroup& group, CMapObject* object) {
    for (int i = 0; i < 8; i += 2) TryFramePoint(group, object, i);
  }
  // Edge middles, then the centre: x of point 3, y of point 1.
  void TryMiddlesAndCentre(SnapGroup& group, CMapObject* object) {
    for (int i = 1; i < 8; i += 2) TryFramePoint(group, object, i);
    if (object->m_ShapePoints.GetSize() > 3)
      Try(group, PageOf(object, object->m_ShapePoints.GetAt(3).X, object->m_ShapePoints.GetAt(1).Y));
  }
  // A line's ends are kept in the coordinates of the group that holds it:
  // the page's root.
  void TryLineEnd(SnapGroup& group, double x, double y) {
    CDoublePoint page(x, y);
    if (m_view.m_pRootGroup != nullptr) m_view.m_pRootGroup->LocalToWorld(&page, CDoublePoint(x, y));
    Try(group, page);
  }

  // A second point wins only where no first point snapped, or with a
  // strictly stronger snap.
  static CDoublePoint Choose(const SnapGroup& first, const SnapGroup& second) {
    return !first.found || first.required < second.required ? second.correction : first.correction;
  }

 private:
  CPlexarView& m_view;
  CDoublePoint m_movement;
  CSnapCandidateScope m_candidates;
};

}  // namespace

CDoublePoint CPlexarView::SnapMovedObjects() {
  const CDoublePoint start = m_ptDragStart;
  m_ptDragCur = m_ptPointer;
  CDoublePoint movement(m_ptDragCur.x + m_ptNudgeOffset.x - start.x, m_ptDragCur.y + m_ptNudgeOffset.y - start.y);

  if (SnapsInForce(m_snapOptions)) {
    CDragSnapper snapper(*this, movement);
    CDoublePoint correction;
    if (m_nDragCount > kMostObjectsSnappedOneByOne) {
      SnapGroup corners;
      snapper.TryRectangleCorners(corners, m_rcDragBounds);
      correction = corners.correction;
    } else {
      SnapGroup first;
      SnapGroup second;
      for (int i = 0; i < m_connectorSnapshots.GetSize(); ++i) {
        CMapObject* object = ObjectOfSnapshot(m_connectorSnapshots[i]);
        if (object == nullptr) continue;
        const bool topic = object->IsBranchTopic();
        const bool guide = object->GetType() == kGuideLine;
        if (topic) {
          // A topic hung on a parent keeps its first control point there.
          for (int row = object->GetParent() == nullptr ? 0 : 1; row < 2; ++row) {
            const CControlRow* control = object->GetControlRow(row);
            if (control != nullptr)
              snapper.Try(first, PageOf(object, control->X.GetValue(), control->Y.GetValue()));
          }
        } else if (guide) {
          snapper.TryFramePoint(first, object, 0);
        } else if (object->Is2D() != 0) {
          snapper.TryCorners(first, object);
        } else {
          const int marker = object->GetHitIndex();
          if (marker != kBeginHeld)
            snapper.TryLineEnd(first, object->PeekLineEnds().BeginX.GetValue(),
                               object->PeekLineEnds().BeginY.GetValue());
          if (marker != kEndHeld)
            snapper.TryLineEnd(first, object->PeekLineEnds().EndX.GetValue(), object->PeekLineEnds().EndY.GetValue());
        }
        if (!topic && !guide && !object->IsSmartConnector()) snapper.TryMiddlesAndCentre(second, object);
      }
      correction = CDragSnapper::Choose(first, second);
    }
    movement = movement + correction;
    m_ptDragCur = m_ptDragCur + correction;
  }

  if ((m_nDragFlags & kShiftKey) != 0) {
    // The move keeps to its dominant axis from the start; what snapping
    // corrected across it is dropped.
    const double dx = m_ptDragCur.x - start.x;
    const double dy = m_ptDragCur.y - start.y;
    if (std::fabs(dy) > std::fabs(dx)) {
      movement = CDoublePoint(m_ptNudgeOffset.x, dy + m_ptNudgeOffset.y);
      m_ptNudgeOffset = CDoublePoint(0.0, -dy);
    } else {
      movement = CDoublePoint(dx + m_ptNudgeOffset.x, m_ptNudgeOffset.y);
      m_ptNudgeOffset = CDoublePoint(-dx, 0.0);
    }
  } else {
    m_ptNudgeOffset = start - m_ptDragCur;
  }
  return movement;
}

CDoublePoint CPlexarView::SnapMovedTextBlock() {
  const CDoublePoint start = m_ptDragStart;
  m_ptDragCur = m_ptPointer;
  CDoublePoint movement(m_ptDragCur.x + m_ptNudgeOffset.x - start.x, m_ptDragCur.y + m_ptNudgeOffset.y - start.y);

  auto* block = m_pHitObject != nullptr ? dynamic_cast<CTextBlock*>(m_pHitObject->GetTextBlock(0)) : nullptr;
  if (block != nullptr && SnapsInForce(m_snapOptions)) {
    CDragSnapper snapper(*this, movement);
    SnapGroup group;
    const CShapePointArray& handles = block->m_Handles;
    auto tryHandle = [&](int index) {
      if (index >= handles.GetSize()) return;
      const CShapePoint point = handles.GetAt(index);
      CDoublePoint page;
      block->TextToLocal(&page, point.X, point.Y);
      snapper.Try(group, page);
    };
    for (int i = 0; i < 8; i += 2) tryHandle(i);
    if (group.found) ++group.required;
    for (int i = 1; i < 8; i += 2) tryHandle(i);
    if (handles.GetSize() > 3) {
      CDoublePoint page;
      block->TextToLocal(&page, handles.GetAt(3).X, handles.GetAt(1).Y);
      snapper.Try(group, page);
    }
    movement = movement + group.correction;
    m_ptDragCur = m_ptDragCur + group.correction;
  }

  m_ptNudgeOffset = start - m_ptDragCur;
  return movement;
}

CDoublePoint CPlexarView::SnapDraggedBounds() {
  m_ptDragCur = m_ptPointer;
  CDoublePoint movement = m_ptDragCur - m_ptDragPrev;

  if (SnapsInForce(m_snapOptions)) {
    CDragSnapper snapper(*this, movement);
    CDoublePoint correction;
    if (m_nDragCount > kMostObjectsSnappedOneByOne) {
      SnapGroup corners;
      snapper.TryRectangleCorners(corners, m_rcDragBounds);
      correction = corners.correction;
    } else {
      SnapGroup first;
      SnapGroup second;
      for (int i = 0; i < m_dropObjects.GetSize(); ++i) {
        CMapObject* object = m_dropObjects[i];
        if (object == nullptr) continue;
        if (object->Is2D() != 0) {
          snapper.TryCorners(first, object);
        } else {
          snapper.TryLineEnd(first, object->PeekLineEnds().BeginX.GetValue(), object->PeekLineEnds().BeginY.GetValue());
          snapper.TryLineEnd(first, object->PeekLineEnds().EndX.GetValue(), object->PeekLineEnds().EndY.GetValue());
        }
        if (!object->IsSmartConnector()) snapper.TryMiddlesAndCentre(second, object);
      }
      correction = CDragSnapper::Choose(first, second);
    }
    movement = movement + correction;
    m_ptDragCur = m_ptDragCur + correction;
  }
  return movement;
}

void CPlexarView::GetMovedSelectionBounds(CDoublePoint& lowest, CDoublePoint& highest) {
  if (m_selection.GetSize() == 0) return;
  CMapObjectArray objects;
  for (int i = 0; i < m_selection.GetSize(); ++i) objects.Add(m_selection[i]->m_pObject);
  bool first = true;
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* object = objects[i];
    if (object == nullptr || object->GetType() == kGuideLine || object->IsMovedIndependently(objects) == 0) continue;
    const CDoublePoint low = *object->GetBoundsCorner1();
    const CDoublePoint high = *object->GetBoundsCorner2();
    if (first) {
      lowest = low;
      highest = high;
      first = false;
      continue;
    }
    lowest = CDoublePoint(std::min(lowest.x, low.x), std::min(lowest.y, low.y));
    highest = CDoublePoint(std::max(highest.x, high.x), std::max(highest.y, high.y));
  }
}
