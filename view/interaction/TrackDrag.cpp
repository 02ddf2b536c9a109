// One pointer movement of a running drag: the step every drag shares, and
// the drags that carry whole objects (the move of the selection with its
// drop-target search, the text-block move, the guide drag, the hand pan).
// Feedback is XORed onto the window and taken off by drawing it again.

#include <unordered_set>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/ToolsAndDragModes.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/ui/Input.h"
#include "view/interaction/DragDrawing.h"
#include "view/interaction/DropCandidateIndex.h"
#include "view/interaction/MoveTakeBack.h"
#include "view/interaction/XorFeedbackPen.h"
#include "view/mapview/CPlexarView.h"
#include "view/mapview/TopicReadAhead.h"

namespace {

// The text block's own feedback mode.
constexpr int kTextBlockPart = 4;

constexpr UINT kShiftFlag = 4;
constexpr UINT kCtrlFlag = 8;
constexpr int kGuideType = 4;
// Above this many moved objects one common frame replaces the outlines.
constexpr int kMostOutlines = 12;
// Drop kinds of the move drag.
constexpr BYTE kDropWithCtrl = 1;
constexpr BYTE kDropAlways = 2;

bool IsTopic(const CMapObject* object) { return object != nullptr && object->IsBranchTopic(); }
bool IsGuide(const CMapObject* object) { return object->GetType() == kGuideType; }

// A walk over the drag's snapshots, at the i-th of count, asks the memory
// for what the steps ahead will read: the snapshot itself a step before its
// objects, which are found through it.
void ReadAheadSnapshots(const CPtrArray& snapshots, int i, int count, topic_read_ahead::Walk walk) {
  if (i + topic_read_ahead::kStages < count) read_ahead::ForRead(snapshots[i + topic_read_ahead::kStages]);
  topic_read_ahead::Entries([&](int ahead) { return i + ahead < count ? SnapshotObject(snapshots[i + ahead]) : nullptr; },
                            walk);
}

// The world box the common move frame takes for an object: the corners of
// the frame of a plain object, the cached bounds of topics and smart
// connectors, whose outline is not their frame.
CDoubleRect ObjectBox(CMapObject* object) {
  const bool framed = !object->IsSmartConnector() && !IsTopic(object) && object->m_ShapePoints.GetSize() >= 8;
  CDoubleRect box;
  if (framed) {
    for (int i = 0; i < 8; i += 2) {
      const CShapePoint point = object->m_ShapePoints.GetAt(i);
      CDoublePoint world;
      object->LocalToWorld(&world, CDoublePoint(point.X, point.Y));
      drag_drawing::WidenBox(box, i == 0, world, world);
    }
    return box;
  }
  const CDoublePoint& a = *object->GetBoundsCorner1();
  const CDoublePoint& b = *object->GetBoundsCorner2();
  drag_drawing::WidenBox(box, true, a, a);
  drag_drawing::WidenBox(box, false, b, b);
  return box;
}

// Whether a dragged object may be dropped onto the candidate: a topic onto
// a topic or the central theme (without Ctrl, never onto its own subtree
// or its present parent), a plain object onto a topic, and with Ctrl an
// attached object onto a topic.
bool Qualifies(const CMapObject* dragged, const CMapObject* candidate, bool ctrl) {
  const int type = dragged->GetElementType();
  if (IsTopic(dragged)) {
    if (!IsTopic(candidate) && candidate->GetElementType() != 1) return false;
    return ctrl || (!dragged->IsAncestorOf(candidate) && dragged->GetParent() != candidate);
  }
  if (type == 0) return IsTopic(candidate);
  return ctrl && dragged->IsAttached() && IsTopic(candidate);
}

// Whether a member of the root takes a drop at the point: it is under it
// and takes no part in the drag.
bool TakesDrop(CMapObject* object, const CDoublePoint& point) {
  return object != nullptr && object->m_DragPart == -1 && object->HitTestBounds(&point, 3) != nullptr;
}

// The last member of the root that takes a drop at the point, as every
// member answers.
CMapObject* TopmostHit(CGroupObject* root, const CDoublePoint& point) {
  for (int i = (root != nullptr ? root->GetMemberCount() : 0) - 1; i >= 0; --i)
    if (CMapObject* object = root->GetMember(i); TakesDrop(object, point)) return object;
  return nullptr;
}

// The same, asking only the members the index gives.
CMapObject* TopmostHit(const CDropCandidateIndex& index, CGroupObject& root, const CDoublePoint& point) {
  static thread_local std::vector<int> members;
  index.Candidates(point, members);
  for (const int i : members)
    if (CMapObject* object = root.GetMember(i); TakesDrop(object, point)) return object;
  return nullptr;
}

}  // namespace

void CPlexarView::TrackDrag(UINT flags, const CDoublePoint& devicePoint, BOOL tracking) {
  CPageContext* context = m_pPageContext;
  if (context == nullptr) return;
  CDoublePoint page = devicePoint;
  context->DeviceToPagePoint(page);
  m_ptDragCur = page;
  m_ptPointer = page;
  if (m_pRootGroup != nullptr) m_pRootGroup->SetPageContext(context);
  m_nDragFlags = static_cast<int>(flags);
  if (!tracking) {
    UpdateStatusBar();
    return;
  }
  // The page's layout and view updates wait until the drag ends.
  if (CMapPage* current = context->GetCurrentPage()) current->SetSuspended(1);
  if (IsAltKeyDown() != (m_snapOptions[0] != 0)) SnapPoint(m_ptDragCur);
  UpdateStatusBar();
  const CDoublePoint step = TrackDragStep();
  if (step.x == 0.0 && step.y == 0.0) return;

  m_Moved = 1;
  if (m_bHoverFlag1 != 0) {
    // The preview lets go of the device's DC; the caller draws on with it.
    auto* device = dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice());
    CDC* kept = device != nullptr ? device->GetDC() : nullptr;
    DrawHoverFeedback(0);
    if (device != nullptr) device->SetDC(kept);
    m_bHoverFlag1 = 0;
  }

  switch (context->GetDragMode()) {
    case DragMovePending:
      BeginMoveDrag();
      MoveDragStep(step, true);
      break;
    case DragMove:
      MoveDragStep(step, false);
      break;
    case DragTextBlockPending:
      context->SetDragMode(DragTextBlock);
      StartHoverTimer();
      if (m_pDragObjectB != nullptr) {
        m_pDragObjectB->SetDragPart(kTextBlockPart);
        // A shape moves its text block by its edit mode.
        m_pDragObjectB->SetGeometryEditMode(kTextBlockPart);
        m_pDragObjectB->PrepareDrag(nullptr);
      }
      StepDraggedObject(step, false, true);
      break;
    case DragTextBlock:
      if (m_nHoverTimer == 0) StartHoverTimer();
      StepDraggedObject(step, false, false);
      break;
    case DragNewGuide:
      StepDraggedObject(step, true, false);
      break;
    case DragPan:
      PanStep();
      break;
    default:
      TrackCreationOrHandleDrag(step);
      break;
  }
}

void CPlexarView::BeginMoveDrag() {
  FreeConnectorSnapshots();
  if (m_pHitObject != nullptr && FindInSelection(m_pHitObject) == -1) {
    if ((static_cast<UINT>(m_nDragFlags) & kShiftFlag) == 0) ClearSelection(-1);
    AddToSelection(m_pHitObject, 1, 1);
  }
  if (CountSelectedNonGuides(nullptr) > 0) {
    // Leaving the window now hands the objects to a drag out of it.
    ReleaseOwnCapture();
    m_bTrackMouseLeave = 0;
  }
  CMapObjectArray list;
  for (int i = 0; i < m_selection.GetSize(); ++i)
    if (m_selection[i]->m_pObject != nullptr) list.Add(m_selection[i]->m_pObject);
  m_nDragSubMode = 0;
  m_DropTarget = nullptr;
  m_rcTargetFrame.SetRectEmpty();
  m_rcPrevTargetFrame.SetRectEmpty();
  RemoveNestedObjects(list);
  m_nDragCount = 0;
  m_ptMoveApplied = CDoublePoint();
  m_bMoveFeedbackShown = false;

  const bool framed = list.GetSize() > kMostOutlines;
  // Every page object is asked whether it is moved: looking each up in the
  // list would take page size times selection size.
  std::unordered_set<const CMapObject*> moved;
  moved.reserve(static_cast<size_t>(list.GetSize()));
  for (int i = 0; i < list.GetSize(); ++i) moved.insert(list[i]);
  const int count = m_pRootGroup != nullptr ? m_pRootGroup->GetMemberCount() : 0;
  for (int i = 0; i < count; ++i) {
    CMapObject* object = m_pRootGroup->GetMember(i);
    if (object == nullptr || moved.count(object) == 0 || object->IsMovedIndependently(list) == 0) continue;
    m_connectorSnapshots.Add(object->TakeConnectorSnapshot().release());
    if (!framed || IsGuide(object)) continue;
    const CDoubleRect box = ObjectBox(object);
    drag_drawing::WidenBox(m_rcDragBounds, m_nDragCount == 0, CDoublePoint(box.left, box.top),
                           CDoublePoint(box.right, box.bottom));
    ++m_nDragCount;
  }

  m_pPageContext->SetDragMode(DragMove);
  StartHoverTimer();
  const int prepared = m_connectorSnapshots.GetSize();
  for (int i = 0; i < prepared; ++i) {
    // Readying a drag of thousands repaints each of them on a page larger
    // than the cache.
    ReadAheadSnapshots(m_connectorSnapshots, i, prepared, topic_read_ahead::Walk::Repaint);
    CMapObject* object = SnapshotObject(m_connectorSnapshots[i]);
    if (object == nullptr) continue;
    object->SetDragPart(DRAG_MOVE);
    object->PrepareDrag(&list);
    if (m_nDragSubMode == kDropAlways || IsGuide(object)) continue;
    const int type = object->GetElementType();
    if (IsTopic(object) || type == 0)
      m_nDragSubMode = kDropAlways;
    else if (object->IsAttached())
      m_nDragSubMode = kDropWithCtrl;
  }
}

void CPlexarView::MoveDragStep(const CDoublePoint& step, bool first) {
  if (m_nHoverTimer == 0) StartHoverTimer();
  const bool framed = m_nDragCount > kMostOutlines;
  // Nothing is on the screen yet on the first movement, nor while the
  // objects stood at the start; nothing is drawn where they stand there.
  const bool erase = !first && !(m_ptDragPrev == m_ptDragStart);
  const bool draw = !(m_ptDragCur == m_ptDragStart);
  {
    CXorFeedbackPen pen(m_pPageContext);
    const int moved = m_connectorSnapshots.GetSize();
    for (int i = 0; i < moved; ++i) {
      // A drag of thousands moves objects all over a page larger than the
      // cache.
      ReadAheadSnapshots(m_connectorSnapshots, i, moved, topic_read_ahead::Walk::Move);
      CMapObject* object = SnapshotObject(m_connectorSnapshots[i]);
      if (object == nullptr || object->IsHidden(3) != 0) continue;
      if (!framed && erase) object->DrawDragPartFeedback();
      object->DragTo(step, 0);
      if (!framed && draw) object->DrawDragPartFeedback();
    }
    if (framed) {
      if (erase) DrawRubberBand();
      m_rcDragBounds.left += step.x;
      m_rcDragBounds.right += step.x;
      m_rcDragBounds.top += step.y;
      m_rcDragBounds.bottom += step.y;
      if (draw) DrawRubberBand();
    }
  }
  m_bMoveFeedbackShown = draw;
  m_ptMoveApplied = m_ptMoveApplied + step;
  FindDropTarget();
}

void CPlexarView::FindDropTarget() {
  const bool ctrl = (static_cast<UINT>(m_nDragFlags) & kCtrlFlag) != 0;
  if (!((ctrl && m_nDragSubMode == kDropWithCtrl) || m_nDragSubMode == kDropAlways)) return;
  m_DropTarget = nullptr;
  CMapObject* candidate = nullptr;
  if (const CDropCandidateIndex* index = CDropCandidateIndex::For(m_pRootGroup)) {
    candidate = TopmostHit(*index, *m_pRootGroup, m_ptPointer);
    if (CDropCandidateIndex::CheckedAgainstWalk())
      CDropCandidateIndex::NoteCheckedAnswer(candidate == TopmostHit(m_pRootGroup, m_ptPointer));
  } else {
    candidate = TopmostHit(m_pRootGroup, m_ptPointer);
  }
  if (candidate != nullptr) {
    for (int i = 0; i < m_connectorSnapshots.GetSize() && m_DropTarget == nullptr; ++i) {
      const CMapObject* dragged = SnapshotObject(m_connectorSnapshots[i]);
      if (dragged != nullptr && !IsGuide(dragged) && Qualifies(dragged, candidate, ctrl)) m_DropTarget = candidate;
    }
  }
  if (m_DropTarget != nullptr) {
    RECT bounds;
    m_DropTarget->GetDeviceBounds(&bounds);
    m_rcTargetFrame = CRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
  } else {
    m_rcTargetFrame.SetRectEmpty();
  }
}

void CPlexarView::StepDraggedObject(const CDoublePoint& step, bool hideByLevel, bool first) {
  CMapObject* object = m_pDragObjectB;
  if (object == nullptr || (hideByLevel && object->IsHidden(3) != 0)) return;
  CXorFeedbackPen pen(m_pPageContext);
  // A guide shows nothing at its start point; a text block shows its
  // outline there too, and a pointer back on the start has it to take off.
  const bool shown = hideByLevel ? !(m_ptDragPrev == m_ptDragStart) : !first;
  if (shown) object->DrawDragPartFeedback();
  object->DragTo(step, 0);
  if (!hideByLevel || !(m_ptDragCur == m_ptDragStart)) object->DrawDragPartFeedback();
}
