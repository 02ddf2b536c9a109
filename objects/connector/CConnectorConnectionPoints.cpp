// Connection points glued onto a smart connector's route.
#include <cmath>
#include <memory>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/ShapeGeometryUndo.h"

using topic_formulas::SetUnlessGuarded;

namespace {

// A point closer to the route than this (squared, local units) is glued.
constexpr double kCaptureSquared = 9.0;
// A point this close to a row's point sits on the row.
constexpr double kOnRow = 1e-6;

CDoublePoint RowPoint(const CGeometryRow* row) { return {row->X.GetValue(), row->Y.GetValue()}; }

// Straight-line distance in local units. GlueToRoute needs true lengths for its ratio, whereas its
// search for the nearest segment compares squared distances and needs no root.
double Distance(CDoublePoint a, CDoublePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// Looks for the point of the first section's route nearest to local and ties both cells to it by
// formula, so that they follow the route's rows. Returns 1 when the formulas are in place. On 0
// the cells may already hold the nearest point as plain values, so both callers then write their
// own position over them.
int CConnectorObject::GlueToRoute(CCell* xCell, CCell* yCell, CDoublePoint local) {
  if (xCell == nullptr || yCell == nullptr || m_Sections.GetSize() == 0) return 0;
  const CGeometrySection* section = m_Sections[0];
  int best = 0;
  double bestDistance = 0.0;
  CDoublePoint nearest;
  // Row i and the row before it bound segment i, so the search starts at 1 and a section with a
  // single row yields nothing.
  for (int i = 1; i < section->GetRowCount(); ++i) {
    const CDoublePoint a = RowPoint(section->GetRow(i - 1));
    const CDoublePoint b = RowPoint(section->GetRow(i));
    CDoublePoint q;
    section->GetRow(i)->NearestPointOnSegment(&q, a.x, a.y, b.x, b.y, local.x, local.y);
    const double dx = q.x - local.x;
    const double dy = q.y - local.y;
    const double d = dx * dx + dy * dy;
    // best == 0 means no candidate yet, which works because no segment has number 0. The strict
    // comparison keeps the earlier segment when two are equally near, as at a shared corner.
    if (best == 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
      nearest = q;
    }
  }
  // The limit is squared: 9.0 stands for a distance of 3, and a point exactly 3 away is not glued.
  if (best == 0 || !(bestDistance < kCaptureSquared)) return 0;
  SetUnlessGuarded(*xCell, nearest.x);
  SetUnlessGuarded(*yCell, nearest.y);
  const CDoublePoint start = RowPoint(section->GetRow(best - 1));
  const CDoublePoint end = RowPoint(section->GetRow(best));
  // A segment without length gives no proportion to express, so the caller places the point
  // instead.
  if (start.x == end.x && start.y == end.y) return 0;
  const double d1 = Distance(start, nearest);
  const double d2 = Distance(nearest, end);
  // Row numbers in formulas count from 1: rows best - 1 and best are the
  // formula's rows best and best + 1.
  CString x;
  CString y;
  // Both distances must exceed the tolerance; this also keeps the division by d2 away from zero.
  // With start X 0, end X 40 and the nearest point at 30, d1 is 30, d2 is 10 and the ratio 3, so
  // the formula gives (0 + 3 * 40) / 4 = 30.
  if (d1 > kOnRow && d2 > kOnRow) {
    const double ratio = d1 / d2;
    x.Format("(Geometry1.X%d+%f*Geometry1.X%d)/%f", best, ratio, best + 1, ratio + 1);
    y.Format("(Geometry1.Y%d+%f*Geometry1.Y%d)/%f", best, ratio, best + 1, ratio + 1);
  } else {
    // The point sits on one end of the segment. If it is away from the start it must be at the
    // end, row best + 1 in formula numbering; otherwise it is at the start, row best.
    const int row = d1 > kOnRow ? best + 1 : best;
    x.Format("Geometry1.X%d", row);
    y.Format("Geometry1.Y%d", row);
  }
  xCell->SetFormula(x);
  yCell->SetFormula(y);
  NotifyCellsChanged({xCell, yCell});
  xCell->CompileFormula(this);
  yCell->CompileFormula(this);
  return 1;
}

// Returns the index of the new point. A connector that is not smart leaves the whole job to the
// base class.
int CConnectorObject::AddConnectionPointAt(const CDoublePoint& page) {
  if (m_Smart == 0) return CShapeObject::AddConnectionPointAt(page);
  auto row = std::make_unique<CConnectionPointRow>();
  CDoublePoint local;
  WorldToLocal(&local, page);
  // Off the route, the point keeps its own local position and is tied to the connector's width and
  // height instead of to rows.
  if (GlueToRoute(&row->X, &row->Y, local) == 0) {
    SetUnlessGuarded(row->X, local.x);
    SetUnlessGuarded(row->Y, local.y);
    SetCellProportional(&row->X, &m_Cells.Width);
    SetCellProportional(&row->Y, &m_Cells.Height);
  }
  // The array takes over the row here, and the index it returns is what the undo action needs to
  // remove this same point again.
  const int index = m_ConnectionPoints.Add(row.release());
  CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  if (drawing != nullptr && drawing->GetUndoList()->IsRecording())
    drawing->GetUndoList()->RecordAction(std::make_unique<CUndoAction>(UndoRemoveConnectionPoint, this, index));
  return index;
}

// Moves an existing point by the same rule as AddConnectionPointAt: glued when near the route,
// proportional to the size otherwise. An index without a row changes nothing.
void CConnectorObject::SetConnectionPointAt(const CDoublePoint& page, int index) {
  if (m_Smart == 0) {
    CShapeObject::SetConnectionPointAt(page, index);
    return;
  }
  CConnectionPointRow* row = GetConnectionPoint(index);
  if (row == nullptr) return;
  // Called before the cells change, while the connector still covers its old area.
  InvalidateArea();
  CDoublePoint local;
  WorldToLocal(&local, page);
  if (GlueToRoute(&row->X, &row->Y, local) == 0) {
    SetUnlessGuarded(row->X, local.x);
    SetUnlessGuarded(row->Y, local.y);
    SetCellProportional(&row->X, &m_Cells.Width);
    SetCellProportional(&row->Y, &m_Cells.Height);
  }
  MarkCellChanged(&row->X);
  MarkCellChanged(&row->Y);
  if (m_pPageContext != nullptr) {
    m_pPageContext->CellChanged(&row->X, this);
    m_pPageContext->CellChanged(&row->Y, this);
  }
  m_StateFlags |= PendingUpdate::UpdateConnectors;
  SetGeometryEditMode(-1);
}

// Puts deleted rows back from their records, in two passes: the first checks the whole list
// without changing anything, the second inserts. The list's order matters, since each record's
// indices count the rows restored before it.
CMapObject* CConnectorObject::ReinsertRows(CPtrArray* records) {
  if (m_Is2D != 0) return CShapeObject::ReinsertRows(records);
  InvalidateArea();
  if (records == nullptr || records->GetSize() == 0) return this;
  std::vector<RowDeletionRecord*> list;
  for (INT_PTR i = 0; i < records->GetSize(); ++i)
    list.push_back(static_cast<RowDeletionRecord*>(records->GetAt(i)));
  if (list.front() == nullptr || list.front()->row == nullptr) return this;
  // The first record's row names the section for the whole list.
  const int s = list.front()->row->GetSectionIndex();
  if (s < 0 || s >= m_Sections.GetSize()) return this;
  CGeometrySection* section = m_Sections[s];

  // A list that no longer fits the section is refused whole; its records
  // keep their rows.
  int count = section->GetRowCount();
  for (const RowDeletionRecord* record : list) {
    if (record == nullptr || record->row == nullptr) return this;
    // secondRow goes before row, here and in the insertion below; the check holds only while both
    // loops keep the same order.
    for (const CGeometryRow* row : {record->secondRow, record->row}) {
      if (row == nullptr) continue;
      // An index equal to count appends. Since count grows with each row passed, a section of 3
      // rows accepts indices 3 and then 4, but not 4 first.
      if (row->GetRowIndex() < 0 || row->GetRowIndex() > count) return this;
      ++count;
    }
  }

  for (RowDeletionRecord* record : list) {
    for (CGeometryRow* row : {record->secondRow, record->row}) {
      if (row == nullptr) continue;
      row->SetSection(section);
      row->SetSectionIndex(s);
      section->m_Rows.InsertAt(row->GetRowIndex(), row);
    }
    // The section holds the rows from here on, so the record must give up its ownership.
    record->ownsRows = false;
    // Rows behind the insertion have moved, so all are renumbered before the record's other
    // indices are used.
    for (int r = 0; r < section->GetRowCount(); ++r) section->GetRow(r)->SetRowIndex(r);
    const int rows = section->GetRowCount();
    // An index outside the section, such as a negative one, skips its step; the same goes for the
    // two blocks below.
    if (record->neighbourRow >= 0 && record->neighbourRow < rows) {
      CGeometryRow* neighbour = section->GetRow(record->neighbourRow);
      SetUnlessGuarded(neighbour->X, record->pointA.x);
      SetUnlessGuarded(neighbour->Y, record->pointA.y);
      neighbour->ComputePoints();
      record->row->RebindFormulas();
    }
    if (record->proportionalRow >= 0 && record->proportionalRow < rows) {
      CGeometryRow* row = section->GetRow(record->proportionalRow);
      SetCellProportional(&row->X, &m_Cells.Width);
      SetCellProportional(&row->Y, &m_Cells.Height);
    }
    if (record->closingRow >= 0 && record->closingRow < rows) {
      CGeometryRow* row = section->GetRow(record->closingRow);
      CString x;
      CString y;
      // Ties the closing row to the section's first row, so that the outline's end follows its
      // start. Sections also count from 1 in formulas: s = 0 gives Geometry1.X1.
      x.Format("Geometry%d.X1", s + 1);
      y.Format("Geometry%d.Y1", s + 1);
      row->X.SetFormula(x);
      row->Y.SetFormula(y);
      NotifyCellsChanged({&row->X, &row->Y});
      row->X.CompileFormula(this);
      row->Y.CompileFormula(this);
      // The batch below recalculates what reads the closing row; the row
      // itself takes the first row's point now.
      row->X.ForceEvaluate();
      row->Y.ForceEvaluate();
      if (m_pPageContext != nullptr) {
        m_pPageContext->CellChanged(&row->X, this);
        m_pPageContext->CellChanged(&row->Y, this);
      }
    }
    // Written for each record, so the last one in the list decides the final state.
    SetUnlessGuarded(section->Filled, record->filled);
    section->m_Closed = record->closed;
  }

  if (m_pPageContext == nullptr) return this;
  m_pPageContext->BeginBatchEdit(nullptr);
  RecompileCells();
  RefreshLocalPin();
  // The flags must be set before ApplyPendingUpdates, and both stay inside the batch together with
  // the recompiled cells.
  m_StateFlags |= PendingUpdate::UpdateHandles | PendingUpdate::UpdateGeometry | PendingUpdate::UpdateRowSegments;
  ApplyPendingUpdates();
  m_pPageContext->EndBatchEdit();
  return this;
}
