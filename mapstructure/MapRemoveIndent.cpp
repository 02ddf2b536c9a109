// Removing topics with their subtrees, swapping topics with a neighbouring
// sibling, and moving topics one level up or down the tree, each as one
// undoable step.
#include <memory>
#include <unordered_set>

#include "core/BatchEditScope.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LinesLeftByRemoval.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "resources/resource.h"

namespace {

bool MapRemoveIndentIsTopic(const CMapObject* object) {
  return object != nullptr && element_type::IsBranchTopic(object->GetElementType());
}

int MapRemoveIndentIndexIn(const CMapObjectArray& list, const CMapObject* object) {
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] == object) return i;
  return -1;
}

bool MapRemoveIndentContains(const CMapObjectArray& list, const CMapObject* object) { return MapRemoveIndentIndexIn(list, object) >= 0; }

void AddOnce(CMapObjectArray& list, CMapObject* object) {
  if (!MapRemoveIndentContains(list, object)) list.Add(object);
}

// The place of a topic: its second control point on the page.
CDoublePoint PlaceOf(const CMapObject* topic) {
  const CControlRow* row = topic->GetControlRow(1);
  CDoublePoint page;
  topic->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
  return page;
}

bool HasPlace(const CMapObject* topic) { return topic->GetControlRowCount() >= 2; }

// Move Up (up) and Move Down: each topic takes its neighbour's place and the
// neighbour takes the topic's, unless the neighbour stays where it is in
// this call; a block of selected siblings thus moves as one.
void SwapWithNeighbour(CMapOperations& operations, CMapObject** objects, int count, bool up) {
  if (!operations.BeginOperation(objects, count, true)) return;
  CPlexarDoc* document = operations.GetDocument();
  CMapObjectArray fixed;
  CMapObjectArray recorded;
  CMapObjectArray reordered;
  bool movedAny = false;
  for (int n = 0; n < count; ++n) {
    CMapObject* topic = objects[up ? n : count - 1 - n];
    CMapObject* parent = MapRemoveIndentIsTopic(topic) ? topic->GetParent() : nullptr;
    if (parent == nullptr || !HasPlace(topic)) {
      if (topic != nullptr) fixed.Add(topic);
      continue;
    }
    CMapObjectArray& children = parent->ArrangeChildren(false);
    const int i = MapRemoveIndentIndexIn(children, topic);
    const int j = up ? i - 1 : i + 1;
    if (i < 0 || j < 0 || j >= children.GetSize()) {
      fixed.Add(topic);
      continue;
    }
    CMapObject* neighbour = children[j];
    if (neighbour == nullptr || MapRemoveIndentContains(fixed, neighbour) || !HasPlace(neighbour)) {
      fixed.Add(topic);
      continue;
    }
    // The order first, so that Undo puts it back last, after the places.
    if (!MapRemoveIndentContains(reordered, parent)) {
      document->AddUndoAction(MakeChildOrderAction(parent));
      reordered.Add(parent);
    }
    const CDoublePoint p = PlaceOf(topic);
    const CDoublePoint q = PlaceOf(neighbour);
    // Only the first place of each topic in this call: Undo applies the
    // newest first, so the oldest record wins.
    for (CMapObject* each : {topic, neighbour}) {
      if (MapRemoveIndentContains(recorded, each)) continue;
      document->AddUndoAction(
          std::make_unique<CUndoAction>(UndoMoveControlHandle, each, each->ControlPointUndoOf(PlaceOf(each), 1)));
      recorded.Add(each);
    }
    CPageContext* context =
        operations.GetPageContext() != nullptr ? operations.GetPageContext() : topic->GetPageContext();
    if (context != nullptr) context->BeginBatchEdit(nullptr);
    topic->MoveControlPointTo(q, 1, false);
    neighbour->MoveControlPointTo(p, 1, false);
    children[j] = topic;
    children[i] = neighbour;
    if (context != nullptr) context->EndBatchEdit();
    movedAny = true;
  }
  if (movedAny)
    document->AddUndoAction(std::make_unique<CUndoAction>(
        UndoKindStepName, nullptr, up ? IDS_UNDO_MOVE_BRANCHES_UP : IDS_UNDO_MOVE_BRANCHES_DOWN));
  operations.EndOperation(1, 0, 1);
}

}  // namespace

void CMapOperations::RemoveTopics(CMapObject** objects, int count) {
  if (!BeginOperation(objects, count, true)) return;
  std::unordered_set<CMapObject*> leaving;
  for (int i = 0; i < count; ++i) {
    CMapObject* object = objects[i];
    if (!MapRemoveIndentIsTopic(object) || !leaving.insert(object).second) continue;
    CMapObjectArray descendants;
    object->CollectDescendants(descendants);
    for (int k = 0; k < descendants.GetSize(); ++k) leaving.insert(descendants[k]);
  }
  // Each topic after its ancestors, whatever the selection's order: Undo,
  // which applies the newest first, then brings each parent back before its
  // children, and they find it to hang on again.
  CMapObjectArray removal;
  std::unordered_set<CMapObject*> roots;
  for (int i = 0; i < count; ++i) {
    CMapObject* object = objects[i];
    if (!MapRemoveIndentIsTopic(object) || leaving.count(object->GetParent()) != 0 || !roots.insert(object).second) continue;
    removal.Add(object);
    object->CollectDescendants(removal);
  }
  // The topics that come back are appended to their parents' children:
  // the parents' orders, recorded first, are put back after them.
  CMapObjectArray parents;
  for (int i = 0; i < removal.GetSize(); ++i) {
    CMapObject* parent = removal[i]->GetParent();
    if (parent != nullptr && leaving.count(parent) == 0 && !MapRemoveIndentContains(parents, parent)) parents.Add(parent);
  }
  if (removal.GetSize() > 0) {
    CUndoList* undo = m_pDocument->m_Drawing.GetUndoList();
    if (undo->IsRecording() && undo->GetOpenStep() != nullptr)
      for (int i = 0; i < parents.GetSize(); ++i) m_pDocument->AddUndoAction(MakeChildOrderAction(parents[i]));
  }
  // The lines glued to the topics, gathered before the topics let them go.
  CMapObjectArray lines;
  if (m_pPageContext != nullptr)
    for (int i = 0; i < removal.GetSize(); ++i) {
      CMapObjectArray glued;
      lines_left_by_removal::CollectLinesGluedInto(m_pPageContext, removal[i], glued);
      for (int k = 0; k < glued.GetSize(); ++k) AddOnce(lines, glued[k]);
    }
  for (int i = removal.GetSize() - 1; i >= 0; --i) DetachTopic(removal[i], 1);
  // A relationship that lost one of its topics turns the end it keeps
  // toward the loose one, as Delete does and the next open puts it; one
  // that lost both keeps its ends where they lay. The ends are reported in
  // a batch of their own: outside one they would wait for the next batch,
  // whose beginning forgets them, and the line's width and pin would keep
  // the place the end left.
  if (lines.GetSize() > 0) {
    CBatchEditScope batch(m_pPageContext);
    for (int i = 0; i < lines.GetSize(); ++i)
      if (lines[i]->GetPageContext() == m_pPageContext && lines[i]->GetOwningGroup() != nullptr)
        lines_left_by_removal::FitEndsLeftByRemoval(lines[i], m_pDocument->m_Drawing.GetUndoList());
    batch.End();
  }
  // No cell changes after the topics went (the page's last topic removed),
  // so no batch end gathers the groups they left: the page does it now.
  if (removal.GetSize() > 0 && m_pPageContext != nullptr)
    if (CMapPage* page = m_pPageContext->GetCurrentPage(); page != nullptr && page->GetBatchDepth() == 0) {
      page->SetPendingLayout(page->GetRootGroup());
      page->ApplyPendingUpdates();
    }
  EndOperation(1, 0, 1);
}

void CMapOperations::MoveTopicUp(CMapObject** objects, int count) { SwapWithNeighbour(*this, objects, count, true); }

void CMapOperations::MoveTopicDown(CMapObject** objects, int count) { SwapWithNeighbour(*this, objects, count, false); }

void CMapOperations::OutdentTopics(CMapObject** objects, int count) {
  if (!BeginOperation(objects, count, true)) return;
  CMapObjectArray visited;
  CMapObjectArray relayout;
  for (int k = 0; k < count; ++k) {
    CMapObject* topic = objects[k];
    if (topic == nullptr) continue;
    visited.Add(topic);
    CMapObject* parent = MapRemoveIndentIsTopic(topic) ? topic->GetParent() : nullptr;
    if (!MapRemoveIndentIsTopic(parent) || MapRemoveIndentContains(visited, parent)) continue;
    CMapObject* grandparent = parent->GetParent();
    if (grandparent == nullptr) continue;
    CMapObject* now = MoveTopicToParent(topic, parent, grandparent);
    visited.Add(now);
    objects[k] = now;
    AddOnce(relayout, grandparent);
  }
  if (relayout.GetSize() > 0) {
    RelayoutBranches(relayout);
    m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_OUTDENT_BRANCHES));
  }
  EndOperation(1, 0, 1);
}

void CMapOperations::IndentTopics(CMapObject** objects, int count) {
  if (!BeginOperation(objects, count, true)) return;
  CMapObjectArray fixed;
  CMapObjectArray relayout;
  for (int k = 0; k < count; ++k) {
    CMapObject* topic = objects[k];
    CMapObject* parent = MapRemoveIndentIsTopic(topic) ? topic->GetParent() : nullptr;
    if (parent == nullptr) continue;
    const CMapObjectArray& children = parent->ArrangeChildren(false);
    const int i = MapRemoveIndentIndexIn(children, topic);
    if (i < 1) {
      fixed.Add(topic);
      continue;
    }
    CMapObject* previous = children[i - 1];
    if (previous == nullptr || MapRemoveIndentContains(fixed, previous)) {
      fixed.Add(topic);
      continue;
    }
    objects[k] = MoveTopicToParent(topic, nullptr, previous);
    AddOnce(relayout, previous);
  }
  if (relayout.GetSize() > 0) {
    RelayoutBranches(relayout);
    m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_INDENT_BRANCHES));
  }
  EndOperation(1, 0, 1);
}
