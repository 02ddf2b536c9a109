// Taking an object id on the page, and untying an object from its page so
// that it can be kept as the template of a library item.
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "objects/mapobject/CMapObject.h"

namespace {
void MapObjectIdsSetUnlessGuarded(CCell& cell, double value) {
  if (!cell.HasState(CellUserFormula)) cell.SetDouble(value);
}
}  // namespace

void CMapObject::AssignObjectId() {
  CMapPage* page = m_pPageContext != nullptr ? m_pPageContext->GetCurrentPage() : nullptr;
  const int id = page != nullptr ? page->NewObjectId() : 0;
  // The formula compiler rewrites the copied "ObjID" references by these
  // pairs, in the order the copies were numbered.
  if (CObjectIdCopyTable* table = m_pPageContext != nullptr ? m_pPageContext->GetCopyTableForWriting() : nullptr)
    table->Add(m_ObjectId, id);
  m_ObjectId = id;
  if (page != nullptr && id != 0) page->NoteObjectId(id, this);
}

void CMapObject::SetObjectId(int id) {
  m_ObjectId = id;
  CMapPage* page = m_pPageContext != nullptr ? m_pPageContext->GetCurrentPage() : nullptr;
  if (page != nullptr) page->NoteObjectId(id, this);
}

void CMapObject::DetachAsTemplate() {
  if (m_Is2D == 0) {
    m_pGluedBegin = nullptr;
    m_pGluedEnd = nullptr;
    CLineEndCells& ends = LineEnds();
    ends.ConnectBegin.SetLinkedCell(nullptr);
    ends.ConnectBeginY.SetLinkedCell(nullptr);
    ends.ConnectEnd.SetLinkedCell(nullptr);
    ends.ConnectEndY.SetLinkedCell(nullptr);
    const double mx = (ends.BeginX.GetValue() + ends.EndX.GetValue()) / 2;
    const double my = (ends.BeginY.GetValue() + ends.EndY.GetValue()) / 2;
    MapObjectIdsSetUnlessGuarded(ends.BeginX, ends.BeginX.GetValue() - mx);
    MapObjectIdsSetUnlessGuarded(ends.EndX, ends.EndX.GetValue() - mx);
    MapObjectIdsSetUnlessGuarded(ends.BeginY, ends.BeginY.GetValue() - my);
    MapObjectIdsSetUnlessGuarded(ends.EndY, ends.EndY.GetValue() - my);
  }
  m_pGroup = nullptr;
  AssignPageContext(nullptr);
  SetWorldTransform(nullptr);
  SetDragPart(-1);
  MapObjectIdsSetUnlessGuarded(m_Cells.OriginX, 0.0);
  MapObjectIdsSetUnlessGuarded(m_Cells.OriginY, 0.0);
}
