// Editing a connector: smart and direct, dragged ends, glue and the
// pending-update pass.
#include <memory>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CPodArray.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "geometry/CSegmentRow.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CTextBlock.h"

using topic_formulas::SetUnlessGuarded;

namespace {

// Undo 45: the connector was smart; undoing sets it smart again.
constexpr int kUndoMakeDirect = 45;

// Pending-update bits of the connector's own steps.
constexpr UINT kRoutePending = 0x100;
constexpr UINT kAfterRoute = 0x19;
// Contains all bits of kAfterRoute and also kSizeChanged, but not kRoutePending, so marking a new
// size does not by itself ask for a new route.
constexpr UINT kAfterResize = 0x92479;
constexpr UINT kSizeChanged = 0x20;

// Edit modes of an end drag and of vertex drags.
constexpr int kEndDragNew = 9;
constexpr int kEndDrag = 14;

// Rows can lack some of their cells, so null is accepted and counts as not proportional.
bool IsProportional(const CCell* cell) { return cell != nullptr && cell->HasKind(CellScaledReference); }

CUndoList* ConnectorEditingRecordingUndoList(const CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CUndoList* undo = drawing != nullptr ? drawing->GetUndoList() : nullptr;
  return undo != nullptr && undo->IsRecording() ? undo : nullptr;
}

// Visits every cell pair (X, Y), (A, B), (C, D) of every row whose two
// cells both exist and are both proportional to the size, in one fixed order.
template <class Visit>
void ForEachProportionalPair(const CGeometrySectionArray& sections, Visit visit) {
  for (int s = 0; s < sections.GetSize(); ++s) {
    const CGeometrySection* section = sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) {
      CGeometryRow* row = section->GetRow(r);
      // The pairs are cells 0 and 1, 2 and 3, 4 and 5. A pair with only one proportional cell is
      // passed over, since the visitor converts both coordinates as one point.
      for (int pair = 0; pair < 3; ++pair) {
        CCell* first = row->GetCell(2 * pair);
        CCell* second = row->GetCell(2 * pair + 1);
        if (IsProportional(first) && IsProportional(second)) visit(first, second);
      }
    }
  }
}

}  // namespace

void CConnectorObject::FitFrameToContent() {
  if (m_Is2D != 0) {
    CShapeObject::FitFrameToContent();
    return;
  }
  RefreshLocalPin();
  // A smart connector needs only the pin; its outline comes from the routing.
  if (m_Smart != 0) return;
  if (m_pPageContext != nullptr) m_pPageContext->MarkObjectChanged(this);
  m_StateFlags |= kAfterRoute;
}

void CConnectorObject::RecompileCells() { CShapeObject::RecompileCells(); }

void CConnectorObject::OnNotify(int code) { CShapeObject::OnNotify(code); }

void CConnectorObject::DetachAsTemplate() { CShapeObject::DetachAsTemplate(); }

void CConnectorObject::MoveFrameOrigin(const CDoublePoint& minimum, const CDoublePoint& maximum) {
  if (m_Is2D != 0) CShapeObject::MoveFrameOrigin(minimum, maximum);
}

int CConnectorObject::DeletePoints(const CPodArray& points, int kind) {
  // The control rows of a smart connector belong to its route.
  if (kind == 9 && m_Smart != 0) return 0;
  // The connector must be direct before the points go, because a smart one would have its rows
  // rewritten by the next routing.
  if (kind == 0 && points.GetSize() > 0 && m_Is2D == 0) MakeDirect();
  return CShapeObject::DeletePoints(points, kind);
}

void CConnectorObject::RelinkFormulas() {
  CShapeObject::RelinkFormulas();
  // The line formulas are written after the base class has relinked the cells, so they are the
  // ones that remain.
  WriteLineFormulas();
}

void CConnectorObject::RefreshLocalPin() { CShapeObject::RefreshLocalPin(); }

void CConnectorObject::PrepareDrag(void* arg) {
  const int mode = m_GeometryEditMode;
  // Only these three modes turn the connector direct. It happens before the base class prepares
  // the drag, so that the drag starts on rows no routing will rewrite.
  if (m_Is2D == 0 && (mode == 5 || mode == 8 || mode == 11)) MakeDirect();
  CShapeObject::PrepareDrag(arg);
}

void CConnectorObject::DragTo(const CDoublePoint& point, int toggle) {
  const int mode = m_GeometryEditMode;
  if (m_Is2D != 0 || (mode != kEndDragNew && mode != kEndDrag)) {
    CShapeObject::DragTo(point, toggle);
    return;
  }
  // The end cells are kept in the owning group's frame, so the page point is converted before it
  // is stored.
  const CDoublePoint inGroup = m_WorldTransform.MapFromEnclosing(point);
  int flags = 0;
  // Part 0 is the Begin; every other value, including the -1 of no hit, moves the End.
  if (m_HitIndex != 0) {
    SetUnlessGuarded(LineEnds().EndX, inGroup.x);
    SetUnlessGuarded(LineEnds().EndY, inGroup.y);
    // The old kind of connection is dropped before ConnectEnds decides it again for the new
    // position.
    m_ConnectTypeEnd = 0;
    flags = 10;
  } else {
    SetUnlessGuarded(LineEnds().BeginX, inGroup.x);
    SetUnlessGuarded(LineEnds().BeginY, inGroup.y);
    m_ConnectTypeBegin = 0;
    flags = 9;
  }
  ConnectEnds(flags);
  // Only the path is computed while dragging, which is enough for DrawDragFeedback. The rows of
  // the geometry are not written here.
  RouteConnector();
}

int CConnectorObject::FinishDrag(void* reserved) {
  if (m_Is2D != 0 || m_GeometryEditMode != kEndDragNew) return CShapeObject::FinishDrag(reserved);
  ConnectEnds(14);
  // ConnectEnds may have moved the End onto its target, so the page is told about both cells only
  // after that call.
  for (CCell* cell : {static_cast<CCell*>(&LineEnds().EndX), static_cast<CCell*>(&LineEnds().EndY)}) {
    if (m_pPageContext != nullptr) m_pPageContext->CellChanged(cell, this);
    MarkCellChanged(cell);
  }
  if (m_pGluedEnd != nullptr && m_pPageContext != nullptr) m_pPageContext->AddConnection(this, m_pGluedEnd);
  FitFrameToContent();
  m_StateFlags |= PendingUpdate::UpdatePinInGroup;
  // Both ends have just been settled, so the glue requests are withdrawn. Left set, they would
  // make ApplyPendingUpdates remove and decide the connections once more.
  m_StateFlags &= ~(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
  SetGeometryEditMode(-1);
  return 1;
}

int CConnectorObject::MarkCellChanged(CCell* cell) {
  if (m_Is2D != 0 || m_Smart == 0) return CShapeObject::MarkCellChanged(cell);
  const bool rebinding = (m_StateFlags & PendingUpdate::EndsFixed) != 0;
  // A smart connector's rows are rewritten by its routing, so a new size
  // re-binds them only inside a re-binding pass.
  if (cell == &m_Cells.Width) {
    if (rebinding) {
      ReglueBeginCells();
    } else {
      // The qualified call goes straight to CMapObject and bypasses the overrides that would
      // re-bind the rows. The text block is then refreshed directly.
      CMapObject::ReglueBeginCells();
      m_TextBlock->RefreshHorizontal();
    }
  } else if (cell == &m_Cells.Height) {
    if (rebinding) {
      ReglueEndCells();
    } else {
      CMapObject::ReglueEndCells();
      m_TextBlock->RefreshVertical();
    }
  } else {
    return CShapeObject::MarkCellChanged(cell);
  }
  m_StateFlags |= kAfterResize;
  return 1;
}

// One end's glue decided again from where it lies; the page's connection
// entry follows the outcome.
void CConnectorObject::RedecideEndGlue(int end) {
  CMapObject*& target = end == 1 ? m_pGluedBegin : m_pGluedEnd;
  const CLinkCell& link = end == 1 ? LineEnds().ConnectBegin : LineEnds().ConnectEnd;
  const int& kind = end == 1 ? m_ConnectTypeBegin : m_ConnectTypeEnd;
  // The page's entry is removed while target still names the old shape. It is a reference to the
  // member, so ConnectEnds may change it.
  if (target != nullptr && m_pPageContext != nullptr) m_pPageContext->RemoveConnection(this, target, end);
  ConnectEnds(end);
  if (target == nullptr) return;
  // The glue stays if the link cell points somewhere and the kind is 0, or if the kind is 1. In
  // other cases the target is forgotten and no entry is added.
  if ((link.GetLinkedCell() != nullptr && kind == 0) || kind == 1) {
    if (m_pPageContext != nullptr) m_pPageContext->AddConnection(this, target);
  } else {
    target = nullptr;
  }
}

void CConnectorObject::ApplyPendingUpdates() {
  if (m_Is2D != 0) {
    CShapeObject::ApplyPendingUpdates();
    return;
  }
  // The flags are read anew at each question, so a bit raised by an earlier step is seen by a
  // later one in the same pass. The value of rebinding is fixed at the start.
  auto pending = [this](UINT bit) { return (m_StateFlags & bit) != 0; };
  const bool rebinding = pending(PendingUpdate::EndsFixed);
  // During a re-binding pass the glue requests are left set and wait for a later pass.
  if (pending(PendingUpdate::UpdateBeginGlue) && !rebinding) {
    RedecideEndGlue(1);
    m_StateFlags &= ~PendingUpdate::UpdateBeginGlue;
  }
  if (pending(PendingUpdate::UpdateEndGlue) && !rebinding) {
    RedecideEndGlue(2);
    m_StateFlags &= ~PendingUpdate::UpdateEndGlue;
  }
  if (pending(PendingUpdate::UpdateFitEnds)) {
    // The bit is cleared before the call, so a new request raised while fitting is not lost.
    m_StateFlags &= ~PendingUpdate::UpdateFitEnds;
    FitEndsToShapes();
  }
  // Routing comes after the glue and the fitting because the path starts from the ends they
  // settle. The bits raised at the end are for the base class's pass below.
  if (pending(kRoutePending) && !rebinding) {
    SetChildOffset(-m_Cells.LocPinX.GetValue(), -m_Cells.LocPinY.GetValue());
    RouteConnector();
    ApplyRouteToGeometry();
    m_StateFlags |= kAfterRoute;
  }
  if (pending(ConnectorPending::CompileTextOrigin)) {
    NotifyCellsChanged({&m_TextBlock->TextOriginX, &m_TextBlock->TextOriginY});
    m_TextBlock->TextOriginX.CompileFormula(this);
    m_TextBlock->TextOriginY.CompileFormula(this);
    if (m_Smart != 0) {
      MarkGeometryChanged();
    } else if (m_pPageContext != nullptr) {
      m_pPageContext->CellChanged(&m_Cells.Width, this);
      m_pPageContext->CellChanged(&m_Cells.Height, this);
    }
  }
  // The base class runs last, so it also handles the bits raised by the steps above.
  CShapeObject::ApplyPendingUpdates();
}

int CConnectorObject::InsertVertex(int section, int row, const CDoublePoint* pagePoint) {
  if (m_Is2D == 0) MakeDirect();
  return CShapeObject::InsertVertex(section, row, pagePoint);
}

void CConnectorObject::SplitSectionAt(int section, int row, const CDoublePoint* pagePoint) {
  if (m_Is2D == 0) MakeDirect();
  CShapeObject::SplitSectionAt(section, row, pagePoint);
}

void CConnectorObject::MakeDirect() {
  // A direct connector returns at once, so the editing methods can call this without testing
  // first.
  if (m_Smart == 0) return;
  CUndoList* undo = ConnectorEditingRecordingUndoList(m_pPageContext);
  // Recorded first and so undone last: the control rows are back before the connector is set smart
  // again, and SetSmart can place them.
  if (undo != nullptr) undo->RecordAction(std::make_unique<CUndoAction>(kUndoMakeDirect, this, 1));
  std::vector<CCell*> cells;
  for (int i = m_ControlRows.GetSize() - 1; i >= 0; --i) {
    CControlRow* row = m_ControlRows[i];
    cells.insert(cells.end(), {&row->X, &row->Y, &row->XDyn, &row->YDyn});
  }
  // Dependents are told while the cells still exist; after this the rows are handed to the undo
  // list or released.
  NotifyCellsChanged(cells);
  if (undo != nullptr) {
    // The actions own the rows from here on.
    for (int i = m_ControlRows.GetSize() - 1; i >= 0; --i) {
      std::unique_ptr<CControlRow> row(m_ControlRows[i]);
      m_ControlRows[i] = nullptr;
      // Rows 2, 1, 0 are recorded in that order and so come back as 0, 1, 2, each at an index that
      // is valid at that moment.
      undo->RecordAction(std::make_unique<CUndoAction>(
          UndoInsertControlRow, this, std::make_unique<CRowUndo<CControlRow>>(std::move(row), i)));
    }
    m_ControlRows.RemoveAll();
  } else {
    // Nothing keeps the rows to give them back.
    ReleaseControlRows();
  }
  SetSmart(0);
}

void CConnectorObject::SetSmart(int smart) {
  if (smart == m_Smart) return;
  m_Smart = static_cast<BYTE>(smart);
  if (smart != 0 && m_Sections.GetSize() > 0) {
    CGeometrySection* section = m_Sections[0];
    // Row 0 is the Start row and is left alone; of the others only segment rows are turned into
    // straight lines.
    for (int r = 1; r < section->GetRowCount(); ++r)
      if (auto* segment = dynamic_cast<CSegmentRow*>(section->GetRow(r))) segment->SetRowType(RowLineTo);
  }
  // Each proportional pair's point on the parent, kept across the change
  // of transform.
  struct KeptPair {
    CCell* first;
    CCell* second;
    CDoublePoint onParent;
  };
  std::vector<KeptPair> kept;
  // Has to run before the line formulas are written, while LocalToOuter still uses the old
  // transform. Afterwards the old parent positions could no longer be worked out.
  ForEachProportionalPair(m_Sections, [&](CCell* first, CCell* second) {
    CDoublePoint onParent;
    LocalToOuter(&onParent, nullptr, first->GetDouble(), second->GetDouble());
    kept.push_back({first, second, onParent});
  });
  WriteLineFormulas();
  // The new formulas are evaluated now, because the way back to local coordinates below depends on
  // these cells.
  for (CCell* cell : {&m_Cells.Width, &m_Cells.Height, &m_Cells.Angle, &m_Cells.OriginX, &m_Cells.OriginY,
                      &m_Cells.LocPinX, &m_Cells.LocPinY})
    cell->ForceEvaluate();
  SetChildOffset(-m_Cells.LocPinX.GetValue(), -m_Cells.LocPinY.GetValue());
  // Each point keeps its place on the parent and gets new local numbers. If an unrotated frame's
  // origin moves from x = 10 to x = 9, a point at local x = 1 becomes 2 and stays at 11 on the
  // parent.
  for (const KeptPair& pair : kept) {
    CDoublePoint local;
    OuterToLocal(&local, nullptr, pair.onParent.x, pair.onParent.y);
    SetUnlessGuarded(*pair.first, local.x);
    SetUnlessGuarded(*pair.second, local.y);
    SetCellProportional(pair.first, &m_Cells.Width);
    SetCellProportional(pair.second, &m_Cells.Height);
  }
  for (CCell* cell : {&m_Cells.Width, &m_Cells.Height, &m_Cells.OriginX, &m_Cells.OriginY, &m_Cells.Angle})
    MarkCellChanged(cell);
  // MarkCellChanged can raise this bit through kAfterResize. It is cleared because the pairs were
  // already fitted to the new size above.
  m_StateFlags &= ~kSizeChanged;
  // Needs the final size and rows, so it comes last. Only control points that are already active
  // are placed.
  if (smart != 0) PlaceControlPoints();
}
