// Turning the selection about a centre, and the undo record of a turn.
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "document/SelectionUndoRecords.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kGuideLine = 4;
constexpr int kTurnUndo = 11;

void CollectSelectedObjects(const CSelectionList& selection, CMapObjectArray& objects) {
  for (int i = 0; i < selection.GetSize(); ++i) objects.Add(selection[i]->m_pObject);
}

// Turns the drawing's glue-to-guides switch off for its lifetime, however
// the scope is left: the switch is saved with the document.
class GuideGlueOff {
 public:
  explicit GuideGlueOff(CDrawing* drawing) : m_drawing(drawing) {
    if (m_drawing == nullptr) return;
    m_saved = m_drawing->m_GuideGlue;
    m_drawing->m_GuideGlue = 0;
  }
  ~GuideGlueOff() {
    if (m_drawing != nullptr) m_drawing->m_GuideGlue = m_saved;
  }
  GuideGlueOff(const GuideGlueOff&) = delete;
  GuideGlueOff& operator=(const GuideGlueOff&) = delete;

 private:
  CDrawing* m_drawing;
  int m_saved = 0;
};

}  // namespace

int CPlexarView::RotateSelection(double angle, CDoublePoint centre, CMapObjectArray* objects) {
  m_pPageContext->BeginBatchEdit(nullptr);
  CMapObjectArray selected;
  if (objects == nullptr) {
    CollectSelectedObjects(m_selection, selected);
    objects = &selected;
  }
  for (int i = 0; i < objects->GetSize(); ++i) {
    CMapObject* object = objects->GetAt(i);
    if (object == nullptr || object->IsHidden(3) != 0 || object->IsMovedIndependently(*objects) == 0 ||
        object->IsLocked(1) != 0 || object->GetType() == kGuideLine || object->IsBranchTopic())
      continue;
    object->RotateWithSet(angle, centre, objects);
  }
  if (m_nNudgeState == 2) {
    // A keyboard turn must not snap to guides at every step; the switch
    // comes back even when closing the batch throws.
    GuideGlueOff guideGlueOff(m_pPageContext->GetDrawing());
    m_pPageContext->EndBatchEdit();
  } else {
    m_pPageContext->EndBatchEdit();
  }
  return 1;
}

int CPlexarView::RecordRotateUndo(double angle, CDoublePoint centre, CMapObjectArray* objects) {
  CMapObjectArray selected;
  if (objects == nullptr) {
    CollectSelectedObjects(m_selection, selected);
    objects = &selected;
  }
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) return 1;
  for (int i = 0; i < objects->GetSize(); ++i) {
    CMapObject* object = objects->GetAt(i);
    // What RotateSelection leaves unturned records nothing either: undoing
    // a turn it never made would turn it.
    if (object == nullptr || object->IsLocked(1) != 0 || GetSelectionFocus(object) != object ||
        object->GetType() == kGuideLine || object->IsBranchTopic() || object->IsHidden(3) != 0)
      continue;
    auto record = std::make_unique<CSelectionEditUndoRecord>();
    record->m_Point = centre;
    record->m_Angle = -angle;
    for (int j = 0; j < objects->GetSize(); ++j) record->m_Objects.Add(objects->GetAt(j));
    document->AddUndoAction(std::make_unique<CUndoAction>(kTurnUndo, object, std::move(record)));
  }
  return 1;
}
