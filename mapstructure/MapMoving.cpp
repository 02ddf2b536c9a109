// Moving topics, each with its subtree, under another parent: one topic
// inside a running operation, or a dropped list of them as one step.
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/StructureSupport.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "resources/resource.h"

namespace {

std::unique_ptr<CUndoAction> ControlPointAction(CMapObject* topic, int row) {
  return std::make_unique<CUndoAction>(UndoMoveControlHandle, topic,
                                       topic->ControlPointUndoOf(ControlPointOnPage(topic, row), row));
}

}  // namespace

CMapObject* CMapOperations::MoveTopicToParent(CMapObject* topic, CMapObject* after, CMapObject* newParent) {
  if (topic == nullptr || newParent == nullptr || topic->GetParent() == newParent) return topic;
  // A topic hung under itself or its own subtree would close a ring of glue.
  if (topic == newParent || topic->IsAncestorOf(newParent) || topic->GetControlRowCount() < 2) return topic;
  CUndoList* undo = m_pDocument->m_Drawing.GetUndoList();
  const bool recording = undo->IsRecording() && undo->GetOpenStep() != nullptr;
  CPageContext* context = m_pPageContext != nullptr ? m_pPageContext : topic->GetPageContext();
  if (context == nullptr) return topic;

  context->BeginBatchEdit(nullptr);
  const int branchPoint = newParent->GetBranchConnectionPoint();
  if (branchPoint < 0) {
    context->EndBatchEdit();
    return topic;
  }
  CMapObject* oldParent = topic->GetParent();
  if (recording) {
    // Undo hangs the topic back as the last child of its old parent: both
    // parents' orders, applied after everything else, come back whole.
    if (oldParent != nullptr) m_pDocument->AddUndoAction(MakeChildOrderAction(oldParent));
    m_pDocument->AddUndoAction(MakeChildOrderAction(newParent));
  }
  CControlRow* start = topic->GetControlRow(0);
  CControlRow* end = topic->GetControlRow(1);
  if (recording) {
    // Undo moves the branch's points back through the control handle,
    // which leaves the cells following the topic's size; these records,
    // applied after it, give the cells back as they were (a free topic's
    // plain points among them).
    for (CCell* cell : {&start->X, &start->Y, &end->X, &end->Y})
      m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoCellFormula, topic, CCellUndoRecord::Capture(topic, *cell)));
  }
  topic->ClearCellFormula(&start->X, 1);
  topic->ClearCellFormula(&start->Y, 1);
  if (recording) {
    if (oldParent == nullptr) m_pDocument->AddUndoAction(ControlPointAction(topic, 0));
    m_pDocument->AddUndoAction(ControlPointAction(topic, 1));
    // The branch start's move above leaves the glue's formulas out of what
    // its undo captures for the redo. These, applied first, capture them
    // while they still hold.
    if (oldParent == nullptr) {
      for (CCell* cell : {&start->X, &start->Y})
        m_pDocument->AddUndoAction(
            std::make_unique<CUndoAction>(UndoCellFormula, topic, CCellUndoRecord::Capture(topic, *cell)));
    }
  }
  // The branch start goes onto the new parent's branch point and stays
  // glued there, so that it follows the parent as every branch does.
  topic->GlueControlToConnectionPoint(newParent, branchPoint, start);
  topic->NotifyCellsChanged({&end->Y, &end->X});
  topic->PlaceBranch(newParent);
  context->CellChanged(&start->X, topic);
  context->CellChanged(&start->Y, topic);
  topic->SetStateFlags(PendingUpdate::UpdateControls);
  context->EndBatchEdit();

  topic = AdaptBranchFormToParent(topic, newParent);
  newParent->AddChild(topic, false, after);
  topic->UpdateLevels();
  return topic;
}

bool CMapOperations::MoveBranches(CMoveRequest request) {
  CMapObject* target = request.target;
  if (request.count < 1 || request.topics == nullptr || target == nullptr) return false;
  for (int i = 0; i < request.count; ++i) {
    CMapObject* topic = request.topics[i];
    if (topic == nullptr) continue;
    if (topic == target || topic->IsAncestorOf(target)) return false;
  }
  CMapObject* newParent = target;
  CMapObject* reference = target;
  if (request.asChild == 0 && element_type::IsBranchTopic(target->GetElementType())) {
    newParent = target->GetParent();
    if (newParent == nullptr) return false;
  }
  if (!BeginOperation(&target, 1, true)) return false;

  // Backwards, each going right after the reference, so that they end up in
  // the list's order.
  int moved = 0;
  for (int i = request.count - 1; i >= 0; --i) {
    CMapObject* topic = request.topics[i];
    if (topic == nullptr || !element_type::IsBranchTopic(topic->GetElementType())) continue;
    bool travelsWithAncestor = false;
    for (int j = 0; j < i && !travelsWithAncestor; ++j)
      travelsWithAncestor = request.topics[j] != nullptr && request.topics[j]->IsAncestorOf(topic);
    if (travelsWithAncestor) continue;
    const bool changesParent = topic->GetParent() != newParent;
    CMapObject* now = MoveTopicToParent(topic, reference, newParent);
    if (now != topic) request.topics[i] = now;
    if (changesParent && now->GetParent() == newParent) ++moved;
  }
  if (moved > 0) {
    CMapObjectArray relayout;
    relayout.Add(newParent);
    RelayoutBranches(relayout);
    m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_MOVE_BRANCHES));
  }
  EndOperation(1, 0, 1);
  return true;
}
