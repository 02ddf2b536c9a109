// Editing a section at a point picked on its outline: a new vertex that
// divides the segment under it, or a cut that splits the path there.
#include "objects/shape/CShapeObject.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/NumericHelpers.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "geometry/CStartRow.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using topic_formulas::DrawingScale;
using topic_formulas::IsGuarded;
using topic_formulas::RecordingUndoList;
using topic_formulas::SetUnlessGuarded;

namespace {

// Divides a section at a point picked on its outline. Both entry points turn the page point into a
// local one with PickedOutlinePoint, build new rows that end or start there, share out arc or
// spline data, and then refit the frame and work off pending updates. InsertVertex puts one row in
// front of the picked segment. SplitSectionAt works on an appended copy while the original section
// goes to the undo list; a closed section is handed to MergeSections once its two pieces are
// finished.
bool IsEditableSegment(const CGeometryRow* row) {
  const int type = row->GetRowType();
  return type >= RowLineTo && type <= RowSplineKnot;
}

bool SamePoint(const CGeometryRow* row, const CDoublePoint& p, double tolerance) {
  return CompareWithTolerance(row->X.GetValue(), p.x, tolerance) == 0 &&
         CompareWithTolerance(row->Y.GetValue(), p.y, tolerance) == 0;
}

void SetPoint(CGeometryRow* row, const CDoublePoint& p) {
  SetUnlessGuarded(row->X, p.x);
  SetUnlessGuarded(row->Y, p.y);
}

// The arc data a divided arc hands to its new first half.
void TakeArcHalf(CSegmentRow* half, const CSegmentRow* whole, bool elliptical) {
  // The original arc is only read here, so the caller must refresh the dependent cells of both
  // rows afterwards. The two angles cross over: the half's m_PassAngle comes from the whole's
  // m_Sweep, and its m_Sweep from the whole's m_PassAngle.
  half->Arc().m_Centre = whole->ArcValues().m_Centre;
  half->Arc().m_Radius = whole->ArcValues().m_Radius;
  half->Arc().m_SecondValue = whole->ArcValues().m_SecondValue;
  SetUnlessGuarded(half->C, whole->C.GetValue());
  SetUnlessGuarded(half->D, whole->D.GetValue());
  half->Arc().m_PassAngle = whole->ArcValues().m_Sweep;
  if (elliptical) {
    half->Arc().m_CentreFractionX = whole->ArcValues().m_CentreFractionX;
    half->Arc().m_CentreFractionY = whole->ArcValues().m_CentreFractionY;
  } else {
    half->Arc().m_HandleValue1 = whole->ArcValues().m_CentreFractionX;
    half->Arc().m_HandleValue2 = whole->ArcValues().m_CentreFractionY;
  }
  half->Arc().m_Sweep = whole->ArcValues().m_PassAngle;
}

// Sets the owning section as well as the index, because rows moved from another section still
// carry their old owner.
void Renumber(CGeometrySection* section, int sectionIndex) {
  for (int i = 0; i < section->GetRowCount(); ++i) {
    CGeometryRow* row = section->GetRow(i);
    row->SetRowIndex(i);
    row->SetSection(section);
    row->SetSectionIndex(sectionIndex);
  }
}

void Refresh(CGeometryRow* row) {
  if (row == nullptr) return;
  row->UpdateDependentCells();
  row->UpdateSplineTangents();
}

}  // namespace

CDoublePoint CShapeObject::PickedOutlinePoint(const CDoublePoint& page) {
  // Starting from the page point means the pick itself is used if the search leaves onOutline
  // unchanged.
  CDoublePoint onOutline = page;
  FindNearestOutlinePoint(page, onOutline);
  CDoublePoint local;
  WorldToLocal(&local, onOutline);
  return local;
}

void CShapeObject::WorkOffPendingUpdates() {
  if (m_pPageContext == nullptr) {
    ApplyPendingUpdates();
    return;
  }
  m_pPageContext->BeginBatchEdit(nullptr);
  ApplyPendingUpdates();
  m_pPageContext->EndBatchEdit();
}

// The row at index i ends its segment, so the new row goes in at i and ends at the pick, while the
// old row keeps its end. Dividing (0,0)-(4,0) at (1,0) gives a new row ending at (1,0), followed
// by the old one ending at (4,0). Row 0 has no segment before it and is refused.
int CShapeObject::InsertVertex(int section, int row, const CDoublePoint* pagePoint) {
  CGeometrySection* s = GetSection(section);
  CGeometryRow* old = s != nullptr ? s->GetRow(row) : nullptr;
  if (old == nullptr || pagePoint == nullptr || row < 1 || !IsEditableSegment(old)) return 0;
  const CDoublePoint p = PickedOutlinePoint(*pagePoint);
  const double tolerance = DrawingScale(this) * 0.001;
  // A pick on the segment's own end would only double that vertex. All refusals come before the
  // edit mode is set, so none leaves it switched.
  if (SamePoint(old, p, tolerance)) return 0;
  InvalidateArea();

  SetGeometryEditMode(16);
  const CGeometryRow* previous = s->GetRow(row - 1);
  int kind = old->GetRowType();
  // A pick on the previous vertex makes the new piece practically without length, so it becomes a
  // line and takes no arc data.
  if (kind != RowSplineKnot && SamePoint(previous, p, tolerance)) kind = RowLineTo;

  CGeometryRow* added = nullptr;
  if (kind == RowSplineKnot) {
    added = new CSplineKnotRow(this, row, s, section);
  } else {
    added = new CSegmentRow(this, row, s, section, kind);
    added->ComputePoints();
  }
  s->m_Rows.InsertAt(row, added);
  for (int i = row + 1; i < s->GetRowCount(); ++i) s->GetRow(i)->SetRowIndex(i);
  SetPoint(added, p);

  if (kind == RowSplineKnot) {
    CGeometryRow* before = s->GetRow(row - 1);
    // The tangents of all three rows are brought up to date before ExpressProportional is applied
    // to their control cells. The row before may be a spline start, for which only cells 2 and 3
    // are treated.
    added->UpdateSplineTangents();
    old->UpdateSplineTangents();
    before->UpdateSplineTangents();
    ExpressProportional(added, {2, 3, 4, 5});
    ExpressProportional(old, {2, 3, 4, 5});
    ExpressProportional(before, {2, 3});
    if (before->GetRowType() == RowSplineKnot) ExpressProportional(before, {4, 5});
    m_HitIndex = 0;
    added->UpdateDependentCells();
  } else {
    auto* segment = static_cast<CSegmentRow*>(added);
    if (kind == RowLineTo) {
      SetUnlessGuarded(segment->A, 0.0);
      SetUnlessGuarded(segment->B, 0.0);
    } else {
      TakeArcHalf(segment, static_cast<const CSegmentRow*>(old), kind == RowEllipseTo);
    }
    old->UpdateDependentCells();
    added->UpdateDependentCells();
  }
  m_LastRow = added;
  ExpressProportional(added, {0, 1});

  SetGeometryEditMode(-1);
  FitFrameToContent();
  WorkOffPendingUpdates();
  // The area was also invalidated before the edit, so both the old and the new outline are
  // covered.
  InvalidateArea();
  return 1;
}

void CShapeObject::SplitSectionAt(int section, int row, const CDoublePoint* pagePoint) {
  CGeometrySection* cut = GetSection(section);
  CGeometryRow* at = cut != nullptr ? cut->GetRow(row) : nullptr;
  if (at == nullptr || pagePoint == nullptr || row < 1 || !IsEditableSegment(at)) return;
  const int type = at->GetRowType();
  InvalidateArea();
  const CDoublePoint p = PickedOutlinePoint(*pagePoint);

  // The copy keeps every cell's formula; only the closing pair takes the
  // copy's own number.
  const int before = m_Sections.GetSize();
  if (AppendSectionCopy(this, section, false) == 0) {
    // A failed copy may already have appended its section, so it is removed again before giving
    // up.
    if (m_Sections.GetSize() > before) DeleteSection(before);
    return;
  }
  int c = before;
  CGeometrySection* first = m_Sections[c];
  // After this call neither cut nor at may be used: without a recording undo list their rows are
  // deleted. The type and point were read earlier for that reason. The original lies before the
  // copy, so the copy's index drops by one: with three sections, a copy at 3 moves to 2.
  TakeOutSectionForUndo(section);
  --c;

  const bool reopens = first->m_Closed != 0;
  if (reopens) {
    if (!IsGuarded(first->Filled)) first->Filled.SetValue(0);
    first->m_Closed = 0;
    CGeometryRow* last = first->GetRow(first->GetRowCount() - 1);
    // The last row needs a point of its own, as the first row will no longer be where the path
    // closes.
    ExpressProportional(last, {0, 1});
  }
  auto owned = std::make_unique<CGeometrySection>(this);
  CGeometrySection* second = owned.get();
  if (!IsGuarded(second->Filled)) second->Filled.SetValue(0);
  second->m_Closed = 0;
  m_Sections.Add(owned.release());
  const int n = m_Sections.GetSize() - 1;
  // An open section ends as two pieces, both recorded here. A closed one is recorded once, after
  // the merge.
  if (!reopens) {
    RecordSectionAdded(c);
    RecordSectionAdded(n);
  }

  std::vector<CGeometryRow*> moved;
  for (int i = row; i < first->GetRowCount(); ++i) moved.push_back(first->GetRow(i));
  // Shrinking the array drops only pointers; the rows live on in moved. With row = 2 of five, the
  // first piece keeps rows 0 and 1, and the second gets the other three.
  first->m_Rows.SetSize(row);
  for (CGeometryRow* r : moved) second->AddRow(r);
  Renumber(second, n);

  SetGeometryEditMode(16);
  auto* newStart = new CStartRow(this, 0, second, n);
  SetPoint(newStart, p);
  ExpressProportional(newStart, {0, 1});
  if (type == RowSplineKnot) {
    auto* splineStart = new CSplineStartRow(this, 1, second, n);
    SetPoint(splineStart, p);
    ExpressProportional(splineStart, {0, 1});
    // Two inserts at the front in reverse order give start row, spline start, then the picked
    // knot, which is why that knot is row 2 below.
    second->m_Rows.InsertAt(0, splineStart);
    second->m_Rows.InsertAt(0, newStart);
    auto* knot = new CSplineKnotRow(this, row, first, c);
    SetPoint(knot, p);
    first->AddRow(knot);
    ExpressProportional(knot, {0, 1, 2, 3, 4, 5});
    ExpressProportional(second->GetRow(2), {2, 3, 4, 5});
    CGeometryRow* before = first->GetRow(row - 1);
    ExpressProportional(before, {2, 3});
    if (before->GetRowType() == RowSplineKnot) ExpressProportional(before, {4, 5});
    m_HitIndex = 0;
  } else {
    second->m_Rows.InsertAt(0, newStart);
    auto* end = new CSegmentRow(this, row, first, c, type);
    end->ComputePoints();
    SetPoint(end, p);
    if (type == RowLineTo) {
      SetUnlessGuarded(end->A, 0.0);
      SetUnlessGuarded(end->B, 0.0);
    } else {
      // Row 1 of the second piece is the picked arc, now behind the new start row.
      TakeArcHalf(end, static_cast<const CSegmentRow*>(second->GetRow(1)), type == RowEllipseTo);
    }
    first->AddRow(end);
    ExpressProportional(end, {0, 1});
  }

  Renumber(first, c);
  const int firstCount = first->GetRowCount();
  Refresh(first->GetRow(firstCount - 1));
  if (type == RowSplineKnot) Refresh(first->GetRow(firstCount - 2));
  // The rows put in front shifted the moved ones, so their numbers are set again before the cells
  // are refreshed.
  Renumber(second, n);
  Refresh(second->GetRow(0));
  Refresh(second->GetRow(1));
  if (type == RowSplineKnot) Refresh(second->GetRow(2));

  SetGeometryEditMode(-1);
  FitFrameToContent();
  WorkOffPendingUpdates();

  if (reopens) {
    MergeSections(first, second);
    if (m_pPageContext != nullptr) m_pPageContext->BeginBatchEdit(nullptr);
    SetGeometryEditMode(-1);
    UpdateRowSegments();
    FitFrameToContent();
    m_StateFlags |= PendingUpdate::UpdateRowSegments;
    m_LastRow = nullptr;
    if (m_pPageContext != nullptr) m_pPageContext->EndBatchEdit();
    RecordSectionAdded(c);
  }
  InvalidateArea();
}

// Cells are released, announced and unregistered while the section still sits at its index,
// because ReleaseRowCells finds rows by that index. Only then is it removed and the later sections
// renumbered.
void CShapeObject::TakeOutSectionForUndo(int index) {
  CGeometrySection* section = GetSection(index);
  if (section == nullptr) return;
  for (int r = 0; r < section->GetRowCount(); ++r) ReleaseRowCells(index, r);
  NotifyCellChanged(&section->Visible);
  NotifyCellChanged(&section->Filled);
  if (m_pPageContext != nullptr) {
    m_pPageContext->UnregisterCell(&section->Visible, this, true);
    m_pPageContext->UnregisterCell(&section->Filled, this, true);
  }
  if (m_LastRow != nullptr && m_LastRow->GetSection() == section) m_LastRow = nullptr;
  std::unique_ptr<CGeometrySection> owned(section);
  m_Sections.RemoveAt(index);
  RenumberSections(index);
  CUndoList* list = RecordingUndoList(this);
  if (list == nullptr) {
    // Nothing keeps the section for undo.
    owned->DeleteRows();
    return;
  }
  auto record = std::make_unique<SectionRecord>();
  record->index = index;
  // The size is read before the callers refit the frame, so undo gets the measures that belong to
  // the old section.
  record->width = m_Cells.Width.GetValue();
  record->height = m_Cells.Height.GetValue();
  record->pin = CDoublePoint(m_Cells.OriginX.GetValue(), m_Cells.OriginY.GetValue());
  record->originOffset = m_LocalOffset;
  const CPointTransform identity;
  LocalToOuter(&record->originInParent, &identity, 0.0, 0.0);
  record->section = owned.release();
  record->ownsSection = true;
  list->RecordAction(std::make_unique<CUndoAction>(UndoReinsertSection, this, std::move(record)));
}

// The action carries only the index, so undo relies on the section still being at that position
// when it runs. Without a recording list nothing happens.
void CShapeObject::RecordSectionAdded(int index) {
  if (CUndoList* list = RecordingUndoList(this))
    list->RecordAction(std::make_unique<CUndoAction>(UndoRemoveSection, this, index));
}
