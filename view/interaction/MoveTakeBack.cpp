// Taking a move drag back by exactly the offset its steps applied.
#include "view/interaction/MoveTakeBack.h"

#include "core/BatchEditScope.h"
#include "core/CPageContext.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/CMapObject.h"
#include "view/mapview/CPlexarView.h"

// Reverses a move by walking the view's snapshots, each of which serves twice: its handle finds
// the live object, and its recorded values are put back once that object has been dragged. A null
// entry or a handle that finds nothing gives null, and the loop skips it.
CMapObject* SnapshotObject(void* record) {
  const auto* snapshot = static_cast<const CConnectorSnapshot*>(record);
  return snapshot != nullptr ? CMapObject::FromHandle(snapshot->object) : nullptr;
}

void TakeMoveBack(CPlexarView& view) {
  CPageContext* context = view.GetPageContext();
  CBatchEditScope batch(context);
  // An applied offset of (12, -5) gives back (-12, 5).
  const CDoublePoint back(-view.m_ptMoveApplied.x, -view.m_ptMoveApplied.y);
  for (int i = 0; i < view.m_connectorSnapshots.GetSize(); ++i) {
    const auto* snapshot = static_cast<const CConnectorSnapshot*>(view.m_connectorSnapshots[i]);
    CMapObject* object = SnapshotObject(view.m_connectorSnapshots[i]);
    if (object == nullptr) continue;
    object->SetPageContext(context);
    view.EraseMoveOutline(object);
    // Objects that fail this test are not shifted, yet their drag still ends and their snapshot is
    // still restored.
    if (object->m_DragPart == DRAG_MOVE && object->IsHidden(3) == 0) object->DragTo(back, 0);
    object->FinishDrag(nullptr);
    object->RestoreConnectorSnapshot(*snapshot);
    if (object->m_Is2D == 0) object->PlaceGluedEnds();
  }
  batch.End();
}
