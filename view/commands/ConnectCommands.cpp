// Smart Connect and Direct Connect: the first selected object is joined to
// every other one by a line whose two ends are glued to the objects, so
// that it follows them when they move. The worker also serves the commands
// that connect objects they have just made.
#include <memory>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "platform/ui/CCmdUI.h"
#include "view/mapview/CPlexarView.h"

using topic_formulas::SetUnlessGuarded;

namespace {

constexpr int kGuideLine = 4;
// Applying them lets go of a line's begin and end glue.
constexpr int kConnectCommandsUndoUnglueBegin = 115;
constexpr int kConnectCommandsUndoUnglueEnd = 116;

// Guides, routed connectors and branch topics are neither joined nor
// joined to: topics have branches of their own.
bool TakesConnections(const CMapObject* object) {
  return object->GetType() != kGuideLine && !object->IsSmartConnector() && !object->IsBranchTopic();
}

// Where a line meets the object: the middle of its box, on the page.
CDoublePoint AnchorOf(const CMapObject* object) {
  CDoublePoint page;
  object->LocalToWorld(&page, CDoublePoint(object->m_Cells.Width.GetValue() / 2, object->m_Cells.Height.GetValue() / 2));
  return page;
}

// The end's glue to the whole of target, announced to the page so that the
// batch moves the end onto the target's side.
void GlueEnd(CPageContext* context, CMapObject* line, CMapObject* target, bool begin) {
  (begin ? line->m_pGluedBegin : line->m_pGluedEnd) = target;
  (begin ? line->m_ConnectTypeBegin : line->m_ConnectTypeEnd) = 1;
  for (CCell* cell : {static_cast<CCell*>(begin ? &line->LineEnds().BeginX : &line->LineEnds().EndX),
                      static_cast<CCell*>(begin ? &line->LineEnds().BeginY : &line->LineEnds().EndY)}) {
    context->CellChanged(cell, line);
    line->MarkCellChanged(cell);
  }
  context->AddConnection(line, target);
}

}  // namespace

void CPlexarView::ConnectObjects(const CMapObjectArray& objects, BOOL direct, BOOL recordUndo) {
  CPlexarDoc* document = GetDocument();
  if (document == nullptr || m_pRootGroup == nullptr || m_pPageContext == nullptr || objects.GetSize() == 0) return;
  CMapObject* first = objects[0];
  if (first == nullptr) return;
  CGroupObject* root = m_pRootGroup;
  CPageContext* context = m_pPageContext;
  const int layer = document->m_Drawing.GetCurrentLayer();

  context->BeginBatchEdit(nullptr);
  const CDoublePoint begin = AnchorOf(first);
  std::vector<CMapObject*> lines;
  for (int i = 1; i < objects.GetSize(); ++i) {
    CMapObject* other = objects[i];
    if (other == nullptr || other == first || !TakesConnections(other)) continue;
    const CDoublePoint end = AnchorOf(other);
    CMapObject* line = nullptr;
    if (direct != FALSE) {
      line = new CShapeObject(root, begin, end);
    } else {
      auto* connector = new CConnectorObject(root, begin);
      CDoublePoint local;
      root->WorldToLocal(&local, end);
      SetUnlessGuarded(connector->LineEnds().EndX, local.x);
      SetUnlessGuarded(connector->LineEnds().EndY, local.y);
      line = connector;
    }
    root->AddChild(line);
    line->SetGroup(root);
    line->SetPageContext(context);
    lines.push_back(line);
    if (recordUndo != FALSE) {
      auto record = std::make_unique<CGroupUndoRecord>();
      record->m_GroupHandle = root->GetHandle();
      document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, line, std::move(record)));
    }
    line->SetLayer(layer, false, false);
    GlueEnd(context, line, first, true);
    GlueEnd(context, line, other, false);
    line->m_HitIndex = -1;
    line->SetStateFlags(PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup);
  }
  for (CMapObject* line : lines) {
    line->PlaceGluedEnds();
    line->RouteConnector();
    if (recordUndo != FALSE) {
      document->AddUndoAction(std::make_unique<CUndoAction>(kConnectCommandsUndoUnglueBegin, line, 0));
      document->AddUndoAction(std::make_unique<CUndoAction>(kConnectCommandsUndoUnglueEnd, line, 0));
    }
  }
  context->EndBatchEdit();
}

namespace {

void ConnectSelection(CPlexarView& view, BOOL direct) {
  CMapObjectArray list;
  CSelectionList& selection = *view.GetSelection();
  for (int i = 0; i < selection.GetSize(); ++i) {
    CMapObject* object = selection[i]->m_pObject;
    if (object != nullptr && TakesConnections(object)) list.Add(object);
  }
  if (list.GetSize() == 0) return;
  CPlexarDoc* document = view.GetDocument();
  CPageContext* context = view.GetPageContext();
  CMapPage* page = context->GetCurrentPage();
  view.BeginWaitCursor();
  if (page != nullptr) context->SetPendingLayout(view.m_pRootGroup);
  document->BeginUndoStep();
  view.ConnectObjects(list, direct, TRUE);
  document->EndUndoStep();
  if (page != nullptr) page->ApplyPendingUpdates();
  document->UpdateAllScrollBars();
  document->RedrawAllViews(FALSE, FALSE);
  view.EndWaitCursor();
}

}  // namespace

void CPlexarView::OnSmartConnect() { ConnectSelection(*this, FALSE); }

void CPlexarView::OnDirectConnect() { ConnectSelection(*this, TRUE); }

void CPlexarView::OnUpdateConnect(CCmdUI* cmdUI) {
  int count = 0;
  for (int i = 0; i < m_selection.GetSize() && count < 2; ++i) {
    const CMapObject* object = m_selection[i]->m_pObject;
    if (object != nullptr && TakesConnections(object)) ++count;
  }
  cmdUI->Enable(count > 1 ? TRUE : FALSE);
}
