// Growing the section being drawn by one row at a page point, at its front
// when the drawing cursor stands on the start row, else at its end.
#include "objects/shape/CShapeObject.h"

#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using topic_formulas::SetUnlessGuarded;

namespace {

// Adds one row to the section chosen by m_CurrentSection, after turning the page point into local
// coordinates. The cursor m_LastRow decides where: on row 0 the new row goes in close behind the
// start row and the rows after it are renumbered, elsewhere it is appended and becomes the cursor.
// Coordinates reach the cells through SetUnlessGuarded, and a cell the row lacks is skipped.
// Dependent cells and points are worked out last, once the cells hold their final values.
void SetCells(CGeometryRow* row, int first, double x, double y) {
  if (CCell* cell = row->GetCell(first)) SetUnlessGuarded(*cell, x);
  if (CCell* cell = row->GetCell(first + 1)) SetUnlessGuarded(*cell, y);
}

void SetSecondAuxiliary(CSegmentRow* row, double x, double y) {
  row->Arc().m_HandleValue1 = x;
  row->Arc().m_HandleValue2 = y;
}

}  // namespace

// Returns the new row, or null when the request does not fit. All the refusals come before the
// first change, so a null result leaves the section and the cursor as they were.
CGeometryRow* CShapeObject::AddRowAtPoint(const CDoublePoint* pagePoint, int rowType, const CDoublePoint* bowPoint) {
  if (pagePoint == nullptr || rowType < RowLineTo || rowType > RowSplineStart) return nullptr;
  if (rowType == RowArcTo && bowPoint == nullptr) return nullptr;
  CGeometrySection* section = GetSection(m_CurrentSection);
  if (section == nullptr || m_LastRow == nullptr) return nullptr;
  const int n = section->GetRowCount();
  const int lastIndex = m_LastRow->GetRowIndex();
  // The cursor may be left over from a clear, an undo or a finished chain.
  if (lastIndex < 0 || lastIndex >= n || section->GetRow(lastIndex) != m_LastRow) return nullptr;
  // A knot goes after the spline start that opens the path.
  if (lastIndex == 0 && rowType == RowSplineKnot && n < 2) return nullptr;

  CDoublePoint p;
  WorldToLocal(&p, *pagePoint);
  CDoublePoint bow;
  if (bowPoint != nullptr) WorldToLocal(&bow, *bowPoint);
  const int s = m_CurrentSection;
  CGeometryRow* row = nullptr;

  if (lastIndex == 0) {
    CGeometryRow* start = section->GetRow(0);
    // A knot goes to index 2, behind the spline start in row 1; the other types go to index 1.
    const int from = rowType == RowSplineKnot ? 2 : 1;
    // Runs before InsertAt, while slots and indexes still agree. With n = 4 and from = 1, rows 1,
    // 2 and 3 become 2, 3 and 4, which frees index 1.
    for (int i = from; i < n; ++i) section->GetRow(i)->SetRowIndex(i + 1);
    if (rowType == RowLineTo || rowType == RowEllipseTo || rowType == RowArcTo) {
      auto* segment = new CSegmentRow(this, 1, section, s, rowType);
      segment->ComputePoints();
      section->m_Rows.InsertAt(1, segment);
      row = segment;
      // With nothing but a start row, the point ends a first segment and the cursor moves there,
      // so the next call appends.
      if (n == 1) {
        SetCells(segment, 0, p.x, p.y);
        m_LastRow = segment;
        SetSecondAuxiliary(segment, 0.0, 0.0);
      } else {
        // The segment takes over the old start before the start row moves, so this order matters.
        // With a start at (0, 0) and a point at (3, 4), row 1 gets (0, 0) and row 0 gets (3, 4).
        // The cursor stays on row 0, so the next call grows the front again.
        SetCells(segment, 0, start->X.GetValue(), start->Y.GetValue());
        SetCells(start, 0, p.x, p.y);
        SetSecondAuxiliary(segment, 0.0, rowType == RowArcTo ? 0.0 : 1.0);
      }
      if (rowType == RowArcTo) {
        SetCells(segment, 4, bow.x, bow.y);
        SetSecondAuxiliary(segment, 0.0, 0.0);
      } else {
        SetCells(segment, 4, 0.0, 0.0);
        segment->Arc().m_HandleValue1 = 0.0;
      }
    } else if (rowType == RowSplineKnot) {
      auto* knot = new CSplineKnotRow(this, 2, section, s);
      section->m_Rows.InsertAt(2, knot);
      row = knot;
      SetCells(knot, 0, p.x, p.y);
      SetCells(knot, 2, p.x, p.y);
      SetCells(section->GetRow(1), 2, p.x, p.y);
      m_HitIndex = 0;
      // Three rows mean the knot is also the last row, so later calls append.
      if (section->GetRowCount() == 3) m_LastRow = knot;
    } else {
      auto* splineStart = new CSplineStartRow(this, 1, section, s);
      section->m_Rows.InsertAt(1, splineStart);
      row = splineStart;
      SetCells(splineStart, 0, start->X.GetValue(), start->Y.GetValue());
      SetCells(splineStart, 2, splineStart->X.GetValue(), splineStart->Y.GetValue());
      m_HitIndex = 0;
    }
  } else {
    // Not necessarily m_LastRow: a cursor on a middle row still appends at the end.
    const CGeometryRow* previous = section->GetRow(n - 1);
    if (rowType == RowSplineKnot) {
      auto* knot = new CSplineKnotRow(this, n, section, s);
      SetCells(knot, 0, p.x, p.y);
      SetCells(knot, 2, previous->X.GetValue(), previous->Y.GetValue());
      SetCells(knot, 4, p.x, p.y);
      row = knot;
      m_HitIndex = 0;
    } else if (rowType == RowSplineStart) {
      auto* splineStart = new CSplineStartRow(this, n, section, s);
      SetCells(splineStart, 0, p.x, p.y);
      SetCells(splineStart, 2, p.x, p.y);
      row = splineStart;
      m_HitIndex = 0;
    } else {
      auto* segment = new CSegmentRow(this, n, section, s, rowType);
      segment->ComputePoints();
      SetCells(segment, 0, p.x, p.y);
      SetCells(segment, 4, 0.0, 0.0);
      if (rowType == RowArcTo) SetCells(segment, 4, bow.x, bow.y);
      SetSecondAuxiliary(segment, 0.0, 0.0);
      row = segment;
      m_HitIndex = n;
    }
    section->AddRow(row);
    m_LastRow = row;
  }
  row->UpdateDependentCells();
  row->ComputePoints();
  return row;
}
