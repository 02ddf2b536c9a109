// Carrying out the updates that changed cells recorded in the state flags,
// the object's cell inventory, and leaving the page's bookkeeping.
#include <vector>

#include "core/CPageContext.h"
#include "core/CReferenceRegistry.h"
#include "objects/mapobject/CMapObject.h"

namespace {
bool IsProportional(const CCell& cell) { return cell.HasKind(CellScaledReference); }

// Re-decides one end's glue from where it lies and keeps the page's
// connection entry in step with the outcome.
void RedecideGlue(CMapObject* line, CMapObject*& target, const CLinkCell& link, const int& type, int end) {
  CPageContext* context = line->GetPageContext();
  if (target != nullptr && context != nullptr) context->RemoveConnection(line, target, end);
  line->ConnectEnds(end);
  if (target == nullptr) return;
  if ((link.GetLinkedCell() != nullptr && type == 0) || type == 1) {
    if (context != nullptr) context->AddConnection(line, target);
  } else {
    target = nullptr;
  }
}
}  // namespace

void CMapObject::ApplyPendingUpdates() {
  namespace P = PendingUpdate;
  // A group's pass runs its members' updates, and the drain calls each
  // member again at its own place in the batch's list: that call mostly
  // finds nothing to do, and should cost no more than the test of the bits.
  if (m_StateFlags == 0) return;
  // Each step may record work for a later one, so the flags are read
  // again before every step.
  auto pending = [this](UINT bit) { return (m_StateFlags & bit) != 0; };
  if (pending(P::UpdateBeginGlue) && !pending(P::EndsFixed))
    RedecideGlue(this, m_pGluedBegin, LineEnds().ConnectBegin, m_ConnectTypeBegin, 1);
  if (pending(P::UpdateEndGlue) && !pending(P::EndsFixed))
    RedecideGlue(this, m_pGluedEnd, LineEnds().ConnectEnd, m_ConnectTypeEnd, 2);
  if (pending(P::UpdateFitEnds)) FitEndsToShapes();
  if (pending(P::UpdateControls)) {
    for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
      CControlRow& row = *m_ControlRows[i];
      if (IsProportional(row.X)) SetCellProportional(&row.X, &m_Cells.Width);
      if (IsProportional(row.Y)) SetCellProportional(&row.Y, &m_Cells.Height);
    }
    if (IsBranchTopic()) OnControlsChanged();
  }
  if (pending(P::UpdateConnectionPoints)) {
    for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i) {
      CConnectionPointRow& row = *m_ConnectionPoints[i];
      if (IsProportional(row.X)) SetCellProportional(&row.X, &m_Cells.Width);
      if (IsProportional(row.Y)) SetCellProportional(&row.Y, &m_Cells.Height);
    }
  }
  // The area is repainted before anything moves and again after all of
  // it. When no step between the two is pending once the first has run,
  // none runs (a step only runs on its bit, and only a step that ran could
  // ask for another), so the second would add again the very rectangles
  // the first added: extents and handle state worked out from the same
  // bounds, cells and frames, and unions with rectangles already in the
  // dirty area, which leave it as it is. A moved topic whose frame follows
  // its place is such a case, thousands of times in a batch.
  // A first repaint left out (a group above added the area) is never the
  // second: that one runs.
  bool areaCurrent = false;
  if (pending(P::UpdateArea) && InvalidateAreaBeforeUpdates())
    areaCurrent = (m_StateFlags & P::StepsBetweenRepaints) == 0;
  if (pending(P::UpdatePinPlacement)) PlacePin();
  if (pending(P::UpdateSizeInGroup)) MakeSizeRelativeToGroup();
  if (pending(P::UpdatePinInGroup)) MakePositionRelativeToGroup();
  if (pending(P::UpdateShapePoints)) UpdateHandlePoints();
  // Handing the frame down depends only on the object's cells and frame,
  // which nothing changes between the two steps: once is enough, and a
  // moved topic asks for both.
  bool frameHandedDown = false;
  if (pending(P::UpdateChildOffset)) {
    SetChildOffset(-m_Cells.LocPinX.GetValue(), -m_Cells.LocPinY.GetValue());
    SetWorldTransform(&m_WorldTransform);
    frameHandedDown = true;
  }
  if (pending(P::UpdateTransform) && !frameHandedDown) SetWorldTransform(&m_WorldTransform);
  if (pending(P::UpdateRelationshipPath)) UpdateRelationshipPath();
  if (pending(P::UpdateRowSegments) && GetType() != 1) UpdateRowSegments();
  if (pending(P::UpdateGeometry)) {
    UpdateGeometryAndShadow();
    if (m_pPageContext != nullptr) m_pPageContext->SetPendingLayout(this);
  } else if (pending(P::UpdateShadow)) {
    ComputeShadowRect();
    if (m_pPageContext != nullptr) m_pPageContext->SetPendingLayout(this);
  }
  if (pending(P::UpdateGuideGlue)) {
    m_ShapePoints.ClearGuideMarks();
    GlueToGuides();
  }
  if (pending(P::UpdateConnectors)) InvalidateConnectors();
  if (pending(P::UpdateHandles) && !areaCurrent) InvalidateArea();
  if (pending(P::UpdateFollowTarget)) FollowAttachTarget();
  m_StateFlags = 0;
}

void CMapObject::CollectCells(std::vector<CCell*>& cells) {
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
    CControlRow& row = *m_ControlRows[i];
    cells.insert(cells.end(), {&row.X, &row.Y, &row.XDyn, &row.YDyn, &row.XBehaviour, &row.YBehaviour});
  }
  for (int i = 0; i < m_ConnectionPoints.GetSize(); ++i)
    cells.insert(cells.end(), {&m_ConnectionPoints[i]->X, &m_ConnectionPoints[i]->Y});
  for (int i = 0; i < PeekExtras().m_Variables.GetSize(); ++i)
    cells.insert(cells.end(), {&PeekExtras().m_Variables[i]->X, &PeekExtras().m_Variables[i]->Y});
  CShapeCellBlock& t = m_Cells;
  cells.insert(cells.end(),
               {&t.Width, &t.Height, &t.OriginX, &t.OriginY, &t.LocPinX, &t.LocPinY, &t.Angle, &t.FlipX, &t.FlipY});
  // Line ends not made yet are cells no formula reads and no registry holds.
  if (HasLineEnds()) {
    CLineEndCells& ends = LineEnds();
    cells.insert(cells.end(), {&ends.BeginX, &ends.BeginY, &ends.EndX, &ends.EndY});
  }
}

void CMapObject::DetachFromPage(bool invalidateDependents) {
  CPageContext* context = CPageContext::IsLive(m_pPageContext) ? m_pPageContext : nullptr;
  if (context != nullptr) {
    context->RemoveConnectionsTo(this);
    if (m_pGluedBegin != nullptr) context->RemoveConnection(this, m_pGluedBegin, 1);
    if (m_pGluedEnd != nullptr) context->RemoveConnection(this, m_pGluedEnd, 2);
  }
  m_pGluedBegin = nullptr;
  m_pGluedEnd = nullptr;
  DetachFromTree();
  if (context == nullptr) return;
  std::vector<CCell*> cells;
  CollectCells(cells);
  NotifyCellsChanged(cells);
  context->UnregisterCells(cells, this, invalidateDependents);
  // Whatever the steps above left naming the object goes too: a batch
  // under way, re-routing and entries its kind's cells hold.
  context->RemoveFocusMember(this);
  if (CReferenceRegistry* registry = context->LiveRegistryOf(this)) registry->ForgetObject(this);
}
