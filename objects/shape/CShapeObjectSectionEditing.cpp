// Building and rearranging a shape's geometry sections: copying another
// shape's sections, joining and merging paths, adding and deleting sections
// and rows, moving row handles and refreshing size-proportional cells.
#include "objects/shape/CShapeObject.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/CPageContext.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CStartRow.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CTextBlock.h"

using topic_formulas::Format1;
using topic_formulas::IsGuarded;
using topic_formulas::SetUnlessGuarded;
using topic_formulas::WriteFormula;

namespace {

// Ends closer than this (in local units) are taken for one point.
constexpr double kJoinDistance = 2.0;

// The test is the straight distance between the two rows' end points and is strict, so ends
// exactly 2 units apart do not meet. Ends (0,0) and (1.5,1.5) are 2.12 apart and stay separate.
bool EndsMeet(const CGeometryRow* a, const CGeometryRow* b) {
  return std::hypot(a->X.GetValue() - b->X.GetValue(), a->Y.GetValue() - b->Y.GetValue()) < kJoinDistance;
}

// The two axes are tested separately, so a row with one guarded cell moves along the other axis
// alone.
void SetPoint(CGeometryRow* row, double x, double y) {
  SetUnlessGuarded(row->X, x);
  SetUnlessGuarded(row->Y, y);
}

// The rows of a reversed path: every row ends where it began, the start
// row takes the old last point and goes first, and a spline start stays
// ahead of the knots that now follow it.
std::vector<CGeometryRow*> ReversedRows(const CGeometrySection* section) {
  // The section needs at least one row, as row 0 and the last saved point are read without a test.
  // The rows are changed in place, so call this only once the join is certain.
  const int count = section->GetRowCount();
  // The ends are saved up front because the start row needs the old last point, which the first
  // pass of the next loop overwrites.
  std::vector<CDoublePoint> points;
  for (int i = 0; i < count; ++i) {
    const CGeometryRow* row = section->GetRow(i);
    points.emplace_back(row->X.GetValue(), row->Y.GetValue());
  }
  // With ends A, B, C, row 2 takes B, row 1 takes A and the start takes C. Put out as start, row
  // 2, row 1, the path reads C, B, A.
  for (int i = count - 1; i >= 1; --i) SetPoint(section->GetRow(i), points[i - 1].x, points[i - 1].y);
  CGeometryRow* start = section->GetRow(0);
  SetPoint(start, points[count - 1].x, points[count - 1].y);

  std::vector<CGeometryRow*> out{start};
  // Indexed by the old row number; it keeps a spline start from being put out twice when several
  // knots share it.
  std::vector<bool> placed(static_cast<std::size_t>(count), false);
  for (int i = count - 1; i >= 1; --i) {
    CGeometryRow* row = section->GetRow(i);
    // Walking backward, the knots of a spline come before its start and have already put it out.
    // It is added here only if no knot claimed it.
    if (row->GetRowType() == RowSplineStart) {
      if (!placed[i]) out.push_back(row);
      placed[i] = true;
      continue;
    }
    if (row->GetRowType() == RowSplineKnot) {
      // Steps back over the run of knots to the spline start that opens it. For start, spline
      // start 1, knot 2, knot 3, the output order is 0, 1, 3, 2.
      int k = i - 1;
      while (k >= 1 && section->GetRow(k)->GetRowType() == RowSplineKnot) --k;
      if (k >= 1 && section->GetRow(k)->GetRowType() == RowSplineStart && !placed[k]) {
        out.push_back(section->GetRow(k));
        placed[k] = true;
      }
    }
    out.push_back(row);
    placed[i] = true;
  }
  return out;
}

}  // namespace

// Destroys the row but leaves its pointer in the section's list, so the caller must take it out or
// clear the list.
void CShapeObject::DeleteRowWithCells(CGeometryRow* row) {
  if (row == nullptr) return;
  std::vector<CCell*> cells;
  row->CollectCells(cells);
  // Notifying and unregistering come before the delete, as the collected pointers lead into the
  // row itself. m_LastRow is cleared for the same reason: it would dangle.
  NotifyCellsChanged(cells);
  if (m_pPageContext != nullptr) m_pPageContext->UnregisterCells(cells, this, true);
  if (m_LastRow == row) m_LastRow = nullptr;
  delete row;
}

// The rows may already belong to this section: RemoveAll drops the pointers and leaves the rows
// alive. A former row missing from the new list is then held by nobody, and the caller has to
// delete it.
void CShapeObject::SetSectionRows(CGeometrySection* section, int sectionIndex, const std::vector<CGeometryRow*>& rows) {
  section->m_Rows.RemoveAll();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    CGeometryRow* row = rows[i];
    row->SetSection(section);
    row->SetSectionIndex(sectionIndex);
    row->SetRowIndex(static_cast<int>(i));
    section->AddRow(row);
  }
}

// Stops at the first section that cannot be copied in full and returns 0; the sections copied
// before it stay. A source without sections gives 1.
int CShapeObject::AppendSectionsOf(CShapeObject* source) {
  if (source == nullptr) return 0;
  SetGroup(source->GetOwningGroup());
  // The count is taken before copying, so sections added during the loop are not copied again if
  // source is this shape.
  const int sourceCount = source->m_Sections.GetSize();
  for (int s = 0; s < sourceCount; ++s) {
    if (AppendSectionCopy(source, s, true) == 0) return 0;
  }
  return 1;
}

// Unlike AppendSectionsOf, this leaves the rows' angles unadjusted and does not report a failed
// copy.
void CShapeObject::AppendSectionOf(CShapeObject* source, int index) {
  if (source == nullptr || index < 0 || index >= source->m_Sections.GetSize()) return;
  AppendSectionCopy(source, index, false);
}

// The section joins the shape before its rows are cloned. If a clone fails after two or more rows,
// the shortened path stays although the result is 0, so a caller that gets 0 may still find a new
// section.
int CShapeObject::AppendSectionCopy(CShapeObject* source, int index, bool takeAngle) {
  const CGeometrySection* from = source->m_Sections[index];
  const int n = m_Sections.GetSize();
  auto owned = std::make_unique<CGeometrySection>(this);
  CGeometrySection* section = owned.get();
  if (!IsGuarded(section->Filled)) section->Filled.SetValue(from->Filled.GetValue());
  section->m_Closed = from->m_Closed;
  m_Sections.Add(owned.release());
  const int rowCount = from->GetRowCount();
  for (int r = 0; r < rowCount; ++r) {
    CGeometryRow* clone = from->GetRow(r)->Clone(this);
    if (clone == nullptr) {
      // A path of fewer than two rows would break every reader of it.
      if (section->GetRowCount() < 2) {
        for (int i = section->GetRowCount() - 1; i >= 0; --i) DeleteRowWithCells(section->GetRow(i));
        section->m_Rows.RemoveAll();
        m_Sections.RemoveAt(n);
        delete section;
      }
      return 0;
    }
    // The owner is set before the formulas are rebound, so that rebinding already sees this shape
    // as the row's owner.
    clone->SetOwner(this);
    clone->RebindFormulas();
    if (takeAngle) clone->AdjustAngleForOwner(source);
    clone->SetSectionIndex(n);
    clone->SetSection(section);
    clone->SetRowIndex(section->GetRowCount());
    section->AddRow(clone);
  }
  // The closing formulas name a section by its number, which may differ here. A source's first
  // section appended as this shape's third must refer to Geometry3, not Geometry1.
  if (section->m_Closed != 0 && section->GetRowCount() > 0) WriteClosingFormulas(section, n);
  return 1;
}

// Ties the last row to the first point of its section. Formulas count sections from 1, so index 0
// gives Geometry1.X1, the text IsSectionClosed looks for. Guards are not tested here, and the
// section must have a row.
void CShapeObject::WriteClosingFormulas(CGeometrySection* section, int index) {
  CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
  WriteFormula(this, last->X, Format1("Geometry%d.X1", index + 1));
  WriteFormula(this, last->Y, Format1("Geometry%d.Y1", index + 1));
}

// Tries four pairings of ends for two open sections and moves the rows of the second into the
// first. Used-up sections leave a null slot until the loops end, so p and q keep their meaning.
// The result tells of joins alone: closing a path in the last pass does not set it.
int CShapeObject::JoinTouchingSections() {
  int joined = 0;
  const int count = m_Sections.GetSize();
  for (int p = 0; p < count; ++p) {
    CGeometrySection* first = m_Sections[p];
    if (first == nullptr || first->m_Closed != 0) continue;
    for (int q = p + 1; q < count; ++q) {
      CGeometrySection* second = m_Sections[q];
      if (second == nullptr || second->m_Closed != 0) continue;
      if (first->GetRowCount() < 2 || second->GetRowCount() < 2) continue;
      const int pn = first->GetRowCount() - 1;
      const int qn = second->GetRowCount() - 1;
      CGeometryRow* p0 = first->GetRow(0);
      CGeometryRow* pLast = first->GetRow(pn);
      CGeometryRow* q0 = second->GetRow(0);
      CGeometryRow* qLast = second->GetRow(qn);
      std::vector<CGeometryRow*> rows;
      CGeometryRow* dropped = nullptr;
      // The plain case needs no reversal. First (0,0), (10,0) and second (11,0), (20,0) give
      // (0,0), (10,0), (20,0); the second's start row is superfluous and is dropped.
      if (EndsMeet(pLast, q0)) {
        for (int i = 0; i <= pn; ++i) rows.push_back(first->GetRow(i));
        for (int i = 1; i <= qn; ++i) rows.push_back(second->GetRow(i));
        dropped = q0;
      } else if (EndsMeet(p0, qLast)) {
        for (int i = 0; i <= qn; ++i) rows.push_back(second->GetRow(i));
        for (int i = 1; i <= pn; ++i) rows.push_back(first->GetRow(i));
        dropped = p0;
      } else if (EndsMeet(p0, q0)) {
        // Reversed, the second path ends at its old start, where the first path's row 1 can take
        // over.
        rows = ReversedRows(second);
        for (int i = 1; i <= pn; ++i) rows.push_back(first->GetRow(i));
        dropped = p0;
      } else if (EndsMeet(pLast, qLast)) {
        // The reversed start row now holds the old last point, which the first path has already
        // reached, so it is the row to drop.
        std::vector<CGeometryRow*> reversed = ReversedRows(second);
        for (int i = 0; i <= pn; ++i) rows.push_back(first->GetRow(i));
        rows.insert(rows.end(), reversed.begin() + 1, reversed.end());
        dropped = reversed.front();
      } else {
        continue;
      }
      // The second section must let go of its rows here; otherwise DeleteSectionObject below would
      // destroy rows that now belong to the first.
      second->m_Rows.RemoveAll();
      SetSectionRows(first, p, rows);
      DeleteRowWithCells(dropped);
      // A spline start inside the path has to sit on the end of the row before it, which may have
      // changed through the new order or the dropped row.
      for (CGeometryRow* row : rows) {
        if (row->GetRowType() != RowSplineStart || row->GetRowIndex() == 0) continue;
        const CGeometryRow* before = first->GetRow(row->GetRowIndex() - 1);
        SetPoint(row, before->X.GetValue(), before->Y.GetValue());
      }
      // The tangents wait for a loop of their own, so that they are worked out after the spline
      // starts have been moved.
      for (CGeometryRow* row : rows) {
        if (row->GetRowType() != RowSplineStart) continue;
        row->UpdateSplineTangents();
        if (CGeometryRow* next = first->GetRow(row->GetRowIndex() + 1)) next->UpdateSplineTangents();
      }
      // Reversed rows hold new values; their factors must keep them.
      for (CGeometryRow* row : rows) row->UpdateScaleFactors();
      DeleteSectionObject(second);
      m_Sections[q] = nullptr;
      joined = 1;
    }
  }
  // Going down from the end, a removal shifts only slots already visited. The renumbering after it
  // gives the rows their final section numbers, on which the closing formulas below depend.
  for (int i = m_Sections.GetSize() - 1; i >= 0; --i)
    if (m_Sections[i] == nullptr) m_Sections.RemoveAt(i);
  RenumberSections(0);
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    const int rows = section->GetRowCount();
    // Two rows whose ends meet are no area; they stay an open path.
    if (section->m_Closed != 0 || rows < 3) continue;
    // For (0,0), (10,0), (1,1) the ends are 1.41 apart, so the path is closed and its last point
    // then follows the first.
    CGeometryRow* start = section->GetRow(0);
    CGeometryRow* last = section->GetRow(rows - 1);
    if (!EndsMeet(start, last)) continue;
    // The closing formulas would replace the user's own.
    if (IsGuarded(last->X) || IsGuarded(last->Y)) continue;
    if (!IsGuarded(section->Filled)) section->Filled.SetValue(1);
    section->m_Closed = 1;
    ClearCellFormula(&last->X, 1);
    ClearCellFormula(&last->Y, 1);
    WriteClosingFormulas(section, s);
  }
  return joined;
}

// Puts the first section's rows behind the second's, without its start row, and keeps the result
// in the first object. Second A, B and first C, D give A, B, D. The distance between the ends is
// not tested.
void CShapeObject::MergeSections(CGeometrySection* first, CGeometrySection* second) {
  int firstIndex = -1;
  int secondIndex = -1;
  for (int i = 0; i < m_Sections.GetSize(); ++i) {
    if (m_Sections[i] == first) firstIndex = i;
    if (m_Sections[i] == second) secondIndex = i;
  }
  if (firstIndex < 0 || secondIndex < 0 || firstIndex == secondIndex || first->GetRowCount() == 0) return;
  std::vector<CGeometryRow*> rows;
  for (int i = 0; i < second->GetRowCount(); ++i) rows.push_back(second->GetRow(i));
  for (int i = 1; i < first->GetRowCount(); ++i) rows.push_back(first->GetRow(i));
  CGeometryRow* start = first->GetRow(0);
  second->m_Rows.RemoveAll();
  SetSectionRows(first, firstIndex, rows);
  DeleteRowWithCells(start);
  m_Sections.RemoveAt(secondIndex);
  DeleteSectionObject(second);
  // Removing the second may move the first down by one, so numbering restarts at the lower index:
  // with first at 3 and second at 1, it restarts at 1.
  RenumberSections(secondIndex < firstIndex ? secondIndex : firstIndex);
}

// Does not touch m_Sections; the caller clears or removes the slot. The section's own Visible and
// Filled cells are unregistered before the delete, just as the rows' cells are.
void CShapeObject::DeleteSectionObject(CGeometrySection* section) {
  for (int r = section->GetRowCount() - 1; r >= 0; --r) DeleteRowWithCells(section->GetRow(r));
  section->m_Rows.RemoveAll();
  std::vector<CCell*> cells{&section->Visible, &section->Filled};
  NotifyCellsChanged(cells);
  if (m_pPageContext != nullptr) m_pPageContext->UnregisterCells(cells, this, true);
  delete section;
}

void CShapeObject::DeleteSection(int index) {
  if (index < 0 || index >= m_Sections.GetSize()) return;
  CGeometrySection* section = m_Sections[index];
  // The slot goes first, so that notifications sent during the deletion meet a shape without this
  // section. Those behind it have moved down and are renumbered.
  m_Sections.RemoveAt(index);
  DeleteSectionObject(section);
  RenumberSections(index);
}

void CShapeObject::DeleteAllSections() {
  // Deleting from the end leaves no later section to renumber.
  for (int i = m_Sections.GetSize() - 1; i >= 0; --i) DeleteSection(i);
}

// Adds an open, unfilled path of a start row and one line and returns its index. Ownership passes
// from the local pointers to the section, and then to the shape, as each is released.
int CShapeObject::AddSection() {
  const int index = m_Sections.GetSize();
  auto section = std::make_unique<CGeometrySection>(this);
  auto start = std::make_unique<CStartRow>(this, 0, section.get(), index);
  auto line = std::make_unique<CSegmentRow>(this, 1, section.get(), index, RowLineTo);
  line->Arc().m_Radius = 0.0;
  line->Arc().m_Sweep = 3.1415926535 / 2;
  // The pass angle is half the sweep, here 1.5708 / 2 = 0.7854, so the two have to change
  // together.
  line->Arc().m_PassAngle = line->Arc().m_Sweep / 2;
  section->AddRow(start.release());
  section->AddRow(line.release());
  section->GetRow(0)->ComputePoints();
  section->GetRow(1)->ComputePoints();
  if (!IsGuarded(section->Filled)) section->Filled.SetValue(0);
  section->m_Closed = 0;
  m_Sections.Add(section.release());
  return index;
}

// The new row ends where the path's last free row ends and so has no length until moved. In a
// closed path it goes in before the closing row, which must stay last to keep its tie to the first
// point.
int CShapeObject::AppendRowToSection(int index) {
  CGeometrySection* section = GetSection(index);
  if (section == nullptr || section->GetRowCount() == 0) return -1;
  const int count = section->GetRowCount();
  CGeometryRow* last = section->GetRow(count - 1);
  // With four rows in a closed path, the new row copies the end of row 2 and becomes row 3. The
  // closing row becomes 4, and 4 is returned.
  const bool closed = section->m_Closed != 0 && count >= 2;
  const CGeometryRow* source = closed ? section->GetRow(count - 2) : last;
  const bool knot = last->GetRowType() == RowSplineKnot;
  CGeometryRow* row = knot ? static_cast<CGeometryRow*>(new CSplineKnotRow(this, count, section, index))
                           : new CSegmentRow(this, count, section, index, RowLineTo);
  SetPoint(row, source->X.GetValue(), source->Y.GetValue());
  if (closed) {
    section->m_Rows.InsertAt(count - 1, row);
    row->SetRowIndex(count - 1);
    last->SetRowIndex(count);
  } else {
    section->AddRow(row);
  }
  if (knot) {
    // The tangents are set before the cells are made proportional, so that the scaling starts from
    // their final values.
    row->UpdateSplineTangents();
    ExpressProportional(row, {0, 1, 2, 3, 4, 5});
  } else {
    SetUnlessGuarded(*row->GetCell(2), row->X.GetValue());
    SetUnlessGuarded(*row->GetCell(3), row->Y.GetValue());
    ExpressProportional(row, {0, 1, 2, 3});
    auto* segment = static_cast<CSegmentRow*>(row);
    segment->Arc().m_Radius = 0.0;
    segment->Arc().m_Sweep = 1.57079632675;
    segment->Arc().m_PassAngle = segment->Arc().m_Sweep / 2;
  }
  row->ComputePoints();
  return section->GetRowCount() - 1;
}

// Even cell numbers are horizontal and scale with Width, odd ones are vertical and scale with
// Height; cell 3 follows Height. Cells the row lacks are skipped.
void CShapeObject::ExpressProportional(CGeometryRow* row, std::initializer_list<int> cellNumbers) {
  for (const int number : cellNumbers) {
    CCell* cell = row->GetCell(number);
    if (cell != nullptr) SetCellProportional(cell, number % 2 == 0 ? &m_Cells.Width : &m_Cells.Height);
  }
}

void CShapeObject::MoveRowHandle(double dx, double dy, int section, int row, int handle) {
  CGeometryRow* r = GetGeometryRow(section, row);
  if (r != nullptr) r->MoveHandleBy(dx, dy, handle);
}

// Takes the row before the section, the reverse of MoveRowHandle; as both are plain ints, a swap
// would compile unnoticed.
void CShapeObject::OffsetRowPoint(double dx, double dy, int row, int section) {
  CGeometryRow* r = GetGeometryRow(section, row);
  if (r == nullptr) return;
  // Both sums are formed before SetPoint writes, so a change of X cannot feed into the Y used
  // here.
  SetPoint(r, r->X.GetValue() + dx, r->Y.GetValue() + dy);
}

// Steps by two, so 0 visits the horizontal cells 0, 2, 4 and 1 visits the vertical cells 1, 3, 5.
// With a page context, cells it does not call untouched are left alone and re-evaluated ones are
// reported; without one, the scaled references are simply evaluated.
void CShapeObject::ReglueRowCells(int firstCell) {
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) {
      for (int number = firstCell; number <= 5; number += 2) {
        CCell* cell = section->GetRow(r)->GetCell(number);
        if (cell == nullptr || !cell->HasKind(CellScaledReference)) continue;
        if (m_pPageContext != nullptr && !m_pPageContext->IsCellUntouched(cell, this)) continue;
        cell->ForceEvaluate();
        if (m_pPageContext != nullptr) m_pPageContext->CellChanged(cell, this);
      }
    }
  }
}

void CShapeObject::ReglueBeginCells() {
  CMapObject::ReglueBeginCells();
  ReglueRowCells(0);
  m_TextBlock->RefreshHorizontal();
}

void CShapeObject::ReglueEndCells() {
  CMapObject::ReglueEndCells();
  ReglueRowCells(1);
  m_TextBlock->RefreshVertical();
}
