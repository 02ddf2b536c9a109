// The ends of the drags that carry whole objects or glue line ends: the
// move of the selection (a copy when Ctrl is held at the release), the drag
// of a line end and the drawing of a relationship between two topics.
#include <memory>
#include <new>
#include <utility>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/BatchEditScope.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/PlacedPointLocator.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "platform/base/Exceptions.h"
#include "resources/resource.h"
#include "view/interaction/MoveTakeBack.h"
#include "view/interaction/XorFeedbackPen.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Finishes drags that move, copy or connect objects. Each end resumes the page, takes the XOR
// feedback off, changes the objects inside a batch edit and adds the records that undo the change.
// A move either places the dragged objects or, with Ctrl, takes the move back and builds copies at
// the same offset, then hands the result to the topic drop. Line ends and new relationships record
// their glue after the batch, when the ends have been placed. The snapshots, point moves and
// m_DragPart left by the tracking are the input, so they must outlive these steps.
constexpr int kCtrlFlag = 8;
// Up to 12 objects show their own outlines; from 13 on a single frame stands for them all. Drawing
// and erasing must use the same limit.
constexpr int kMoveDragEndMostOutlines = 12;
// Undo codes of glue a line has at its begin and at its end.
constexpr int kUndoBeginGlued = 115;
constexpr int kUndoEndGlued = 116;
constexpr int kAttachedType = 24;

// Switches the undo list's recording off for the scope and puts the former
// state back on every way out, exceptions included.
class RecordingOff {
 public:
  // The former state is read in the initializer list, before the body switches recording off. A
  // nested scope therefore restores off, not on.
  explicit RecordingOff(CUndoList* list) : m_list(list), m_was(list->IsRecording()) { m_list->SetRecording(FALSE); }
  // A copy would put the state back a second time, possibly after someone else had changed it.
  RecordingOff(const RecordingOff&) = delete;
  RecordingOff& operator=(const RecordingOff&) = delete;
  ~RecordingOff() { m_list->SetRecording(m_was); }

 private:
  CUndoList* m_list;
  BOOL m_was;
};

// Both failures give null, so the copy loop skips that object and goes on with the others. A
// caught CException must be released with Delete.
CMapObject* CloneOrNull(const CMapObject* source) {
  try {
    return source->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

// Only lines have glued ends; a 2D object returns at once. An end without glue gets no record.
void RecordGlue(CPlexarDoc* document, CMapObject* line) {
  if (line->m_Is2D != 0) return;
  if (line->m_pGluedBegin != nullptr)
    document->AddUndoAction(std::make_unique<CUndoAction>(kUndoBeginGlued, line));
  if (line->m_pGluedEnd != nullptr) document->AddUndoAction(std::make_unique<CUndoAction>(kUndoEndGlued, line));
}

// What takes a moved object back by the applied offset: the pin of a box
// (formulas cleared by the drag come back through their own records), both
// ends of a line where its snapshot had them. A box's locked or guarded
// axis never moved with the drag, so its undo leaves that axis alone.
void RecordMoveBack(CPlexarDoc* document, CMapObject* object, const CConnectorSnapshot& snapshot,
                    const CDoublePoint& applied) {
  if (object->m_Is2D != 0) {
    auto record = std::make_unique<CMoveUndoRecord>();
    record->m_ObjectHandle = object->GetHandle();
    // With an applied offset of (30, 12) a free box records (-30, -12), and one that cannot move
    // in x records (0, -12).
    record->m_Dx = object->CanMoveX() ? -applied.x : 0.0;
    record->m_Dy = object->CanMoveY() ? -applied.y : 0.0;
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoMoveBy, object, std::move(record)));
    return;
  }
  // A line stores absolute positions from the snapshot, not an offset, with 0 for its begin and 1
  // for its end.
  for (int end = 0; end < 2; ++end) {
    auto record = std::make_unique<CEndPointUndoRecord>();
    record->m_ObjectHandle = object->GetHandle();
    record->m_X = end == 0 ? snapshot.beginX.value : snapshot.endX.value;
    record->m_Y = end == 0 ? snapshot.beginY.value : snapshot.endY.value;
    record->m_End = end;
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoEndPoint, object, std::move(record)));
  }
}

}  // namespace

BOOL CPlexarView::FinishMoveDrag(const CDoublePoint&, int* redraw) {
  CPageContext* context = m_pPageContext;
  if (CMapPage* page = context->GetCurrentPage()) page->SetSuspended(0);
  context->SetPendingLayout(m_pRootGroup);
  CMapObjectArray dropped;
  {
    // The pen spans the placing too, because PlaceMovedObjects erases the single outlines object
    // by object.
    CXorFeedbackPen pen(context);
    const bool framed = m_nDragCount > kMoveDragEndMostOutlines;
    if (framed && m_bMoveFeedbackShown) DrawRubberBand();
    if ((m_nDragFlags & kCtrlFlag) != 0)
      CopyMovedObjects(dropped);
    else
      PlaceMovedObjects(dropped);
  }
  // Cleared only now, since EraseMoveOutline still asks it while the objects are placed.
  m_bMoveFeedbackShown = false;
  // The list holds the moved objects or, after a Ctrl release, their copies, so the drop treats
  // both alike.
  if (m_DropTarget != nullptr) DropOntoTopic(dropped);
  FreeConnectorSnapshots();
  if (redraw != nullptr) *redraw = 1;
  return TRUE;
}

void CPlexarView::EraseMoveOutline(CMapObject* object) {
  // XOR drawing erases only what is there. Drawing an outline that was never shown, or that the
  // common frame replaced, would leave it on the window.
  if (m_nDragCount <= kMoveDragEndMostOutlines && m_bMoveFeedbackShown && object->IsHidden(3) == 0)
    object->DrawDragPartFeedback();
}

void CPlexarView::PlaceMovedObjects(CMapObjectArray& moved) {
  CPlexarDoc* document = GetDocument();
  const bool recording = document->m_Drawing.GetUndoList()->IsRecording() != FALSE;
  CBatchEditScope batch(m_pPageContext);
  for (int i = 0; i < m_connectorSnapshots.GetSize(); ++i) {
    const auto* snapshot = static_cast<const CConnectorSnapshot*>(m_connectorSnapshots[i]);
    CMapObject* object = SnapshotObject(m_connectorSnapshots[i]);
    if (object == nullptr) continue;
    // Objects dragged along in another way, such as by one end, get no move record and are not
    // reported as moved, but their outline and drag are still finished.
    if (object->m_DragPart == DRAG_MOVE) {
      moved.Add(object);
      // The steps changed plain values without a record: the step gets one.
      if (recording && object->IsHidden(3) == 0) RecordMoveBack(document, object, *snapshot, m_ptMoveApplied);
    }
    EraseMoveOutline(object);
    object->FinishDrag(nullptr);
  }
  PlaceTopicTree(m_ptMoveApplied, moved);
  batch.End();
}

void CPlexarView::CopyMovedObjects(CMapObjectArray& copies) {
  CPlexarDoc* document = GetDocument();
  CPageContext* context = m_pPageContext;
  // The move is taken back outside undo: the step only ever held the move.
  document->CancelUndoStep();
  TakeMoveBack(*this);
  if (m_pRootGroup == nullptr) return;

  CMapObjectArray sources;
  // Sources are gathered before the selection is cleared, in member order rather than selection
  // order, so the copies keep the same order among themselves.
  for (int i = 0; i < m_pRootGroup->GetMemberCount(); ++i) {
    CMapObject* member = m_pRootGroup->GetMember(i);
    if (member != nullptr && FindInSelection(member) != -1) sources.Add(member);
  }
  document->BeginUndoStep();
  ClearSelection(-1);
  CMapObjectArray origins;
  // The copies' control points where the move put them, set again once
  // the glue has placed the lines' ends.
  CPointMoveArray controls;
  {
    CBatchEditScope batch(context);
    // The copy table is open from the first clone until all copies have been moved.
    context->BeginCopyTable();
    const CPointTransform frame = m_pRootGroup->GetLocalFrame();
    const int layer = context->GetDrawing() != nullptr ? context->GetDrawing()->GetCurrentLayer() : 0;
    auto* root = dynamic_cast<CGroupObject*>(m_pRootGroup);
    for (int i = 0; i < sources.GetSize(); ++i) {
      CMapObject* copy = CloneOrNull(sources[i]);
      if (copy == nullptr) continue;
      copy->SetPageContext(context);
      copy->AssignObjectId();
      copy->SetLayer(layer, false, true);
      copy->SetGroup(m_pRootGroup);
      copy->SetWorldTransform(&frame);
      // Both ways append the copy at the end; a plain group object uses its own AddChild for it.
      if (root != nullptr)
        root->AddChild(copy);
      else
        m_pRootGroup->InsertMember(m_pRootGroup->GetMemberCount(), copy);
      // Copies and origins grow together, so one index finds a copy and its source in both. A
      // failed clone is in neither.
      copies.Add(copy);
      origins.Add(sources[i]);
    }
    // One record names all the copies, so a single undo action removes them together.
    auto record = std::make_unique<CObjectSetUndoRecord>();
    for (int i = 0; i < copies.GetSize(); ++i) record->m_Objects.Add(copies[i]);
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObjects, m_pRootGroup, std::move(record)));
    PlacedPointLocator::BindEach(copies, context);
    for (int i = 0; i < copies.GetSize(); ++i) {
      CMapObject* copy = copies[i];
      // A copy whose attachment has no counterpart becomes an ordinary element instead of keeping
      // a type that needs an owner.
      if (copy->GetElementType() == kAttachedType && copy->m_pAttachedTo == nullptr) copy->SetElementType(0);
      AddToSelection(copy, 1, 1);
      // Protection is lifted just for the move, so that a locked object's copy can still reach the
      // drop place, and put back right after.
      const int protection = copy->m_Protection;
      copy->m_Protection = 0;
      copy->MoveWithSet(m_ptMoveApplied, &copies);
      copy->m_Protection = protection;
      for (int row = 0; row < copy->GetControlRowCount(); ++row) {
        const CControlRow* control = copy->GetControlRow(row);
        // The first value is the copy's index in copies, not a selection index;
        // MoveConnectorPoints gets the same array to look it up.
        controls.Add(CPointMove{i, row, control->X.GetValue(), control->Y.GetValue()});
      }
      RecordGlue(document, copy);
    }
    context->EndCopyTable();
    batch.End();
  }
  MoveConnectorPoints(controls, copies);
  // A copied topic hangs where its source hangs.
  for (int i = 0; i < copies.GetSize(); ++i) {
    CMapObject* copy = copies[i];
    CMapObject* parent = origins[i]->GetParent();
    // A copy that already has a parent is left alone. Otherwise it is glued to the source's
    // parent, if that is a branch topic or of element type 1.
    if (copy->IsBranchTopic() && copy->GetParent() == nullptr && parent != nullptr &&
        (parent->IsBranchTopic() || parent->GetElementType() == 1))
      copy->GlueToConnectionPoint(parent, true);
  }
}

BOOL CPlexarView::FinishLineEndDrag() {
  CPageContext* context = m_pPageContext;
  CPlexarDoc* document = GetDocument();
  if (CMapPage* page = context->GetCurrentPage()) page->SetSuspended(0);
  context->SetPendingLayout(m_pRootGroup);
  CMapObjectArray lines;
  {
    // The dragged ends' lines as the tracking showed them last.
    CXorFeedbackPen pen(context);
    for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
      // The lookup may give null, so the entry and its object are checked again in both passes.
      const CSelectionEntry* entry = m_selection.GetEntry(m_pointMoves[i].entry);
      if (entry != nullptr && entry->m_pObject != nullptr && entry->m_pObject->m_DragPart == HIT_END_POINT)
        entry->m_pObject->DrawDragPartFeedback();
    }
  }
  {
    CBatchEditScope batch(context);
    for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
      const CPointMove& move = m_pointMoves[i];
      const CSelectionEntry* entry = m_selection.GetEntry(move.entry);
      CMapObject* line = entry != nullptr ? entry->m_pObject : nullptr;
      if (line == nullptr) continue;
      // Where the end stood when the drag began, in the line's own frame.
      const CDoublePoint page(m_ptDragStart.x + move.x, m_ptDragStart.y + move.y);
      CDoublePoint local = page;
      if (CMapObject* group = line->GetOwningGroup()) group->WorldToLocal(&local, page);
      auto record = std::make_unique<CEndPointUndoRecord>();
      record->m_ObjectHandle = line->GetHandle();
      record->m_X = local.x;
      record->m_Y = local.y;
      // Point 0 is the begin; any other value is taken as the end.
      record->m_End = move.point == 0 ? 0 : 1;
      document->AddUndoAction(std::make_unique<CUndoAction>(UndoEndPoint, line, std::move(record)));
      line->SetDragPart(HIT_END_POINT);
      // The index also tells the glue loop below which end was dragged, so it is reset only there.
      line->m_HitIndex = move.point == 0 ? 0 : 1;
      line->FinishDrag(nullptr);
      // The end drag's edit mode would keep the line's handles hidden.
      line->SetGeometryEditMode(-1);
      lines.Add(line);
    }
    batch.End();
  }
  ClearTargetFrame();
  // Runs after the batch has ended and looks at the glue the dragged end has now. Only that end
  // gets a record; the other was not touched.
  for (int i = 0; i < lines.GetSize(); ++i) {
    CMapObject* line = lines[i];
    const bool end = line->m_HitIndex != 0;
    if (end && line->m_pGluedEnd != nullptr)
      document->AddUndoAction(std::make_unique<CUndoAction>(kUndoEndGlued, line));
    else if (!end && line->m_pGluedBegin != nullptr)
      document->AddUndoAction(std::make_unique<CUndoAction>(kUndoBeginGlued, line));
    line->m_HitIndex = -1;
  }
  if (m_nHitPart3 != -1 && m_pDragObjectB != nullptr) ClearSelectedPointsOf(m_pDragObjectB);
  return TRUE;
}

BOOL CPlexarView::FinishRelationshipDrag() {
  CPageContext* context = m_pPageContext;
  CPlexarDoc* document = GetDocument();
  CMapObject* line = m_pDragObjectB;
  // Cleared first, because the line may be deleted below and the member must not keep pointing at
  // it.
  m_pDragObjectB = nullptr;
  if (CMapPage* page = context->GetCurrentPage()) page->SetSuspended(0);
  if (line != nullptr) {
    if (line->m_DragPart == DRAG_NEW_LINE) {
      // The line as the tracking showed it last.
      CXorFeedbackPen pen(context);
      line->DrawDragPartFeedback();
    }
    {
      CBatchEditScope batch(context);
      // Index 1 selects the line's end, which follows the pointer; its begin stays at the topic
      // where the drag started.
      line->m_HitIndex = 1;
      line->DragTo(m_ptDragCur, 0);
      line->FinishDrag(nullptr);
      line->SetGeometryEditMode(-1);
      line->m_GlueIndexEnd = -1;
      batch.End();
    }
    ClearTargetFrame();
    // A relationship is kept only when both ends found a topic. With either end free the line is
    // discarded and no record is added.
    if (line->m_pGluedBegin != nullptr && line->m_pGluedEnd != nullptr) {
      // A line that has no group yet joins the root, so that it belongs to the page like the other
      // objects.
      if (line->GetOwningGroup() == nullptr && m_pRootGroup != nullptr) {
        line->SetGroup(m_pRootGroup);
        if (auto* root = dynamic_cast<CGroupObject*>(m_pRootGroup)) root->AddChild(line);
      }
      auto record = std::make_unique<CGroupUndoRecord>();
      record->m_GroupHandle = m_pRootGroup != nullptr ? m_pRootGroup->GetHandle() : 0;
      document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, line, std::move(record)));
      RecordGlue(document, line);
      document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_INSERT_RELATIONSHIP));
      ClearSelection(-1);
      AddToSelection(line, 1, 1);
    } else {
      DiscardRelationship(line);
    }
  }
  // The former tool returns whether or not a line was made, so the relationship tool serves for
  // one drag.
  context->m_Tool = m_PreviousTool;
  return TRUE;
}

// Takes ownership: the line is deleted on return, so the caller must not use it afterwards.
void CPlexarView::DiscardRelationship(CMapObject* line) {
  std::unique_ptr<CMapObject> owned(line);
  RecordingOff off(GetDocument()->m_Drawing.GetUndoList());
  if (CMapObject* group = line->GetOwningGroup()) {
    const int index = line->GetIndexInGroup();
    // A negative index means the line is not among the group's members, and there is nothing to
    // remove.
    if (index >= 0) group->RemoveMember(index);
  }
  line->DetachFromPage(false);
  line->ReleaseObjectId();
}

// Emptying the current frame before the draw leaves only the old one to take off; the old
// rectangle is forgotten last. Without a GDI output device the draw gets a null DC.
void CPlexarView::ClearTargetFrame() {
  m_rcTargetFrame.SetRectEmpty();
  auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  DrawTargetFrame(device != nullptr ? device->GetDC() : nullptr);
  m_rcPrevTargetFrame.SetRectEmpty();
}
