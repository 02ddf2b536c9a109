// Taking objects out of a page, kept for undo or destroyed, and freeing the
// objects attached to a topic from it.
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/MemberSearch.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"

namespace {

// Whether an undo step is open and recording: the only time an action may
// be recorded or an object handed to one.
bool IsRecordingStep(CPlexarDoc* document) {
  CUndoList* list = document->m_Drawing.GetUndoList();
  return list->IsRecording() && list->GetOpenStep() != nullptr;
}

}  // namespace

void CMapOperations::DetachTopic(CMapObject* object, int keepForUndo) {
  if (object == nullptr) return;
  CMapObject* group = object->GetOwningGroup();
  const int index = group != nullptr ? FindMemberIndex(group, object) : -1;
  // Only a member can be taken out: an object that no group lists belongs to
  // whoever holds it, and destroying it here would free it under them.
  if (index < 0) return;
  if (m_pPageContext != nullptr) object->SetPageContext(m_pPageContext);
  const bool keep = keepForUndo != 0 && IsRecordingStep(m_pDocument);

  m_pDocument->CloseViewsOfObject(object);
  m_pDocument->CloseCollectedViews();
  group->RemoveMember(index);
  object->InvalidateArea();
  m_pDocument->RemoveFromSelections(object);
  object->DetachFromPage(false);
  DetachAttachments(object);

  if (!keep) {
    object->ReleaseObjectId();
    DestroyRemovedObject(object, group);
    return;
  }
  // The id stays taken while the step holds the object: a topic made in the
  // meantime would otherwise take it, and the formulas that name the object
  // by "ObjID" would find that topic once Undo brings the object back.
  auto record = std::make_unique<CReinsertUndoRecord>();
  record->m_Index = index;
  record->m_GroupHandle = group->GetHandle();
  record->m_KeepsIds = true;
  m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoReinsertObject, object, std::move(record)));
}

void CMapOperations::DetachAttachments(CMapObject* object) {
  if (object == nullptr) return;
  if (element_type::IsBranchTopic(object->GetElementType())) {
    // Each detachment takes its object out of the list.
    while (object->m_pAttachedObjects != nullptr && object->m_pAttachedObjects->GetSize() > 0) {
      CMapObjectArray& list = *object->m_pAttachedObjects;
      const int before = list.GetSize();
      DetachAttachment(list[before - 1]);
      // An entry that does not name its owner back leaves the list itself.
      if (object->m_pAttachedObjects != nullptr && object->m_pAttachedObjects->GetSize() == before)
        object->RemoveAttached((*object->m_pAttachedObjects)[before - 1]);
    }
  } else if (object->IsAttached()) {
    DetachAttachment(object);
  }
}

void CMapOperations::DetachAttachment(CMapObject* object) {
  if (object == nullptr) return;
  object->InvalidateArea();
  CMapObject* owner = object->m_pAttachedTo;
  if (owner != nullptr && IsRecordingStep(m_pDocument)) {
    auto record = std::make_unique<CTopicUndoRecord>();
    record->m_TopicHandle = owner->GetHandle();
    m_pDocument->AddUndoAction(std::make_unique<CUndoAction>(UndoAttachToTopic, object, std::move(record)));
  }
  object->SetAttachedTo(nullptr, false);
  if (object->Is2D() != 0) {
    CShapeCellBlock& cells = *object->GetTransformCells();
    object->ClearCellFormula(&cells.OriginX, 1);
    object->ClearCellFormula(&cells.OriginY, 1);
    return;
  }
  // A line end glued to another object keeps that glue.
  if (object->m_pGluedBegin == nullptr) {
    object->ClearCellFormula(&object->LineEnds().BeginX, 1);
    object->ClearCellFormula(&object->LineEnds().BeginY, 1);
  }
  if (object->m_pGluedEnd == nullptr) {
    object->ClearCellFormula(&object->LineEnds().EndX, 1);
    object->ClearCellFormula(&object->LineEnds().EndY, 1);
  }
}
