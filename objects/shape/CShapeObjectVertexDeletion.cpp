// Deleting a vertex row of a shape, trimming a section's end, and the
// records that describe a trim before it happens.
#include <memory>
#include <utility>
#include <vector>

#include "core/CUndoList.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/ShapeGeometryEdits.h"
#include "objects/shape/ShapeGeometryUndo.h"

using topic_formulas::IsGuarded;
using topic_formulas::RecordingUndoList;
using topic_formulas::SetUnlessGuarded;
using namespace shape_geometry_edits;

namespace {

// Takes vertex rows out of a shape's sections and keeps what is needed to put them back.
// DeleteVertex asks VertexDeletionTakesSection whether the whole section must go, settles which
// rows leave, saves the old values in a record, adjusts the neighbours and then detaches the rows.
// The record goes to the caller or to the undo list; with neither, detached rows are deleted.
// TruncateSection cuts a section down to a number of rows, and RecordRowRemovals describes such a
// cut beforehand, while the rows and their points can still be read.
constexpr UINT kGeometryChanged = 0x10;

int IndexOfRow(const CGeometrySection* section, const CGeometryRow* row) {
  for (int i = 0; i < section->GetRowCount(); ++i)
    if (section->GetRow(i) == row) return i;
  return -1;
}

bool ShapeObjectVertexDeletionIsKnot(const CGeometryRow* row) { return row != nullptr && row->GetRowType() == RowSplineKnot; }
bool ShapeObjectVertexDeletionIsSplineStart(const CGeometryRow* row) { return row != nullptr && row->GetRowType() == RowSplineStart; }

CDoublePoint ControlPointOf(CGeometryRow* row, int first) {
  const CCell* x = row->GetCell(first);
  const CCell* y = row->GetCell(first + 1);
  return CDoublePoint(x != nullptr ? x->GetDouble() : 0.0, y != nullptr ? y->GetDouble() : 0.0);
}

// The axes are written separately: a cell that is absent or not a CDoubleCell is skipped silently,
// so one coordinate can change without the other.
void SetControlPoint(CGeometryRow* row, int first, CDoublePoint point) {
  if (auto* x = dynamic_cast<CDoubleCell*>(row->GetCell(first))) SetUnlessGuarded(*x, point.x);
  if (auto* y = dynamic_cast<CDoubleCell*>(row->GetCell(first + 1))) SetUnlessGuarded(*y, point.y);
}

void FillSize(RowDeletionRecord& record, const SavedSize& size) {
  record.width = size.width;
  record.height = size.height;
  record.pin = size.pin;
  record.originOffset = size.originOffset;
  record.originInParent = size.originInParent;
}

}  // namespace

// True for a section of fewer than three rows, or for one of exactly three when the picked row is
// a knot or the spline start before it. A null row, or one not found in its section, gives false,
// so false alone does not mean the row can be deleted.
bool CShapeObject::VertexDeletionTakesSection(const CGeometryRow* row) const {
  const CGeometrySection* section = row != nullptr ? GetSection(row->GetSectionIndex()) : nullptr;
  const int i = section != nullptr ? IndexOfRow(section, row) : -1;
  if (i < 0) return false;
  const int n = section->GetRowCount();
  if (n < 3) return true;
  // A spline's start goes with the knot after it.
  if (ShapeObjectVertexDeletionIsSplineStart(row) && i + 1 < n) row = section->GetRow(i + 1);
  return ShapeObjectVertexDeletionIsKnot(row) && n == 3;
}

// Returns 1 when something was removed, 0 when refused. After a 1 the passed row may be deleted,
// or may still be in the section, because picking the start row removes a neighbour instead.
int CShapeObject::DeleteVertex(CGeometryRow* row, DeletedVertexRows* removed,
                               std::unique_ptr<CUndoRecord>* handOver) {
  if (removed != nullptr) *removed = DeletedVertexRows();
  InvalidateArea();
  if (row == nullptr) return 0;
  const int s = row->GetSectionIndex();
  CGeometrySection* section = GetSection(s);
  if (section == nullptr) return 0;
  int i = IndexOfRow(section, row);
  if (i < 0) return 0;
  const int n = section->GetRowCount();
  const bool onlySection = m_Sections.GetSize() == 1;

  const bool whole = VertexDeletionTakesSection(row);
  if (whole && onlySection) return 0;
  if (!whole && ShapeObjectVertexDeletionIsSplineStart(row) && i + 1 < n) row = section->GetRow(++i);

  CUndoList* list = RecordingUndoList(this);
  if (whole) {
    auto record = std::make_unique<SectionRecord>();
    const SavedSize size = SaveSize(*this);
    record->index = s;
    record->width = size.width;
    record->height = size.height;
    record->pin = size.pin;
    record->originOffset = size.originOffset;
    record->originInParent = size.originInParent;
    OwnedSection out = TakeSectionOut(s);
    // The caller's handOver comes before the undo list, so one deletion is not recorded in both
    // places. release() passes the section to the record, and ownsSection marks that.
    if (handOver != nullptr) {
      record->section = out.release();
      record->ownsSection = true;
      *handOver = std::move(record);
    } else if (list != nullptr) {
      record->section = out.release();
      record->ownsSection = true;
      list->RecordAction(std::make_unique<CUndoAction>(UndoReinsertSection, this, std::move(record)));
    }
    if (removed != nullptr) {
      removed->section = s;
      removed->wholeSection = true;
    }
    return 1;
  }

  // Which row goes: decided before anything changes, so that a refusal
  // leaves the section as it was.
  const bool closed = section->m_Closed != 0;
  // The start row itself stays and takes over another vertex's place, so d can differ from i. With
  // i = 0 and five rows, a closed section loses row 4; an open one loses row 1, or row 2 if row 1
  // is a spline start.
  int d = i;
  if (i == 0) d = closed ? n - 1 : (ShapeObjectVertexDeletionIsSplineStart(section->GetRow(1)) ? 2 : 1);
  CGeometryRow* taken = section->GetRow(d);
  CGeometryRow* second = nullptr;
  // A spline start cannot stand without a knot after it, so when the only knot of a run goes, the
  // spline start before it goes too.
  if (ShapeObjectVertexDeletionIsKnot(taken) && (d == n - 1 || !ShapeObjectVertexDeletionIsKnot(section->GetRow(d + 1))) && d > 0 &&
      ShapeObjectVertexDeletionIsSplineStart(section->GetRow(d - 1))) {
    // Reached when the start row of a three-row spline is picked, which VertexDeletionTakesSection
    // does not catch. Taking both spline rows would leave the start row alone.
    if (n == 3) return 0;
    second = section->GetRow(d - 1);
  }

  auto record = std::make_unique<RowDeletionRecord>();
  FillSize(*record, SaveSize(*this));
  record->closed = section->m_Closed;
  record->filled = section->Filled.GetValue();
  // Holds the picked index i, not the removed index d; the caller learns d through removed->row.
  record->rowIndex = i;
  int tie = -1;
  int update = -1;
  if (i == 0) {
    record->pointA = PointOf(row);
    record->neighbourRow = 0;
    if (!closed && ShapeObjectVertexDeletionIsSplineStart(section->GetRow(1))) {
      CGeometryRow* start = section->GetRow(1);
      SetPoint(row, PointOf(section->GetRow(2)));
      start->UpdateDependentCells();
      record->controlRow = 1;
      record->pointB = ControlPointOf(start, 2);
      // The spline start takes the second control pair (cells 4 and 5) of the knot whose point the
      // start row just took. This has to be read before that knot is detached.
      SetControlPoint(start, 2, ControlPointOf(section->GetRow(2), 4));
    } else if (!closed) {
      SetPoint(row, PointOf(section->GetRow(1)));
    } else if (n > 3) {
      SetPoint(row, PointOf(section->GetRow(n - 2)));
      tie = n - 2;
    }
    update = 1;
  } else if (i == n - 1) {
    update = closed ? n - 2 : 0;
    if (closed && n > 3) {
      CGeometryRow* before = section->GetRow(n - 2);
      const CDoublePoint old = PointOf(before);
      record->pointA = old;
      SetPoint(before, PointOf(row));
      record->neighbourRow = n - 2;
      tie = n - 2;
      if (ShapeObjectVertexDeletionIsKnot(before)) {
        record->controlRow = n - 2;
        const CDoublePoint control = ControlPointOf(before, 2);
        record->pointB = control;
        // The point is read back because a guarded coordinate may not have moved; the control pair
        // then shifts by the real displacement. From (2,1) to (0,0), a control at (1,3) becomes
        // (-1,2).
        const CDoublePoint moved = PointOf(before);
        SetControlPoint(before, 2, CDoublePoint(control.x - old.x + moved.x, control.y - old.y + moved.y));
      }
    }
  } else if (i == 1 && closed && n == 3) {
    CGeometryRow* start = section->GetRow(0);
    record->pointA = PointOf(start);
    record->neighbourRow = 0;
    SetPoint(start, PointOf(row));
    CGeometryRow* closing = section->GetRow(2);
    CString x;
    CString y;
    x.Format("Geometry%d.X1", s + 1);
    y.Format("Geometry%d.Y1", s + 1);
    // Matches formulas that name the first row's point, such as Geometry1.X1 and Geometry1.Y1 for
    // section 0. Such a closing row would follow the start row to its new place, so it gets a
    // formula of its own. Both texts must match exactly.
    if (closing->X.GetFormula() == x && closing->Y.GetFormula() == y) {
      MakePointProportional(*this, closing);
      record->closingRow = 2;
    }
    update = 1;
  } else {
    update = i;
  }
  // Both indexes count rows before the removal. The spline start leaves from below them, so update
  // drops by one, and a tie that pointed at the spline start moves to the row before it.
  if (second != nullptr) {
    if (tie == d - 1) --tie;
    if (update > 0) --update;
  }
  if (tie >= 0) {
    TieToFirstRow(*this, section->GetRow(tie), s);
    record->proportionalRow = tie;
  }

  const int secondIndex = second != nullptr ? d - 1 : -1;
  ReleaseRowCells(s, d);
  if (second != nullptr) ReleaseRowCells(s, secondIndex);
  const int removedCount = second != nullptr ? 2 : 1;
  // Runs before RemoveAt, while r and n still match the old positions. Removing d first then keeps
  // secondIndex valid, as it is the lower of the two.
  for (int r = d + 1; r < n; ++r) section->GetRow(r)->SetRowIndex(section->GetRow(r)->GetRowIndex() - removedCount);
  section->m_Rows.RemoveAt(d);
  if (second != nullptr) {
    section->m_Rows.RemoveAt(secondIndex);
    second->ClearPoints();
  }
  // The remembered row must not outlive its place in the section, since it may be deleted just
  // below.
  if (m_LastRow == taken || (second != nullptr && m_LastRow == second)) m_LastRow = nullptr;

  record->row = taken;
  record->secondRow = second;
  if (handOver != nullptr) {
    record->ownsRows = true;
    *handOver = std::move(record);
  } else if (list != nullptr) {
    record->ownsRows = true;
    list->RecordAction(std::make_unique<CUndoAction>(UndoReinsertRow, this, std::move(record)));
  } else {
    // Nothing else will own them.
    delete taken;
    delete second;
  }

  if (CGeometryRow* follow = section->GetRow(update)) follow->UpdateDependentCells();
  // Values written into cells that follow the size keep their place only
  // with factors taken from them.
  for (int r = 0; r < section->GetRowCount(); ++r) section->GetRow(r)->UpdateScaleFactors();
  // Fewer than three rows cannot enclose an area. The record already holds the earlier closed and
  // filled values, read before this reset.
  if (section->GetRowCount() < 3) {
    SetUnlessGuarded(section->Filled, 0);
    section->m_Closed = 0;
  }
  if (removed != nullptr) {
    removed->section = s;
    removed->row = d;
    removed->secondRow = secondIndex;
  }
  return 1;
}

// count is the number of rows kept, not dropped: side 1 keeps the end of the section, any other
// side its beginning. With count equal to n no row goes, but a closed section is still opened.
int CShapeObject::TruncateSection(int section, int side, int count, int deleteRows,
                                  std::vector<std::unique_ptr<CGeometryRow>>* taken) {
  CGeometrySection* target = GetSection(section);
  if (target == nullptr) return 0;
  const int n = target->GetRowCount();
  // A record applied later may no longer fit: a count outside 1..n is
  // refused before anything changes.
  if (count < 1 || count > n) return 0;
  InvalidateArea();
  if (target->m_Closed != 0) {
    // The closing row gets its own proportional point first, so that it does not follow the start
    // row when that moves below.
    MakePointProportional(*this, target->GetRow(n - 1));
    target->m_Closed = 0;
    SetUnlessGuarded(target->Filled, 0);
  }
  auto drop = [&](int index) {
    ReleaseRowCells(section, index);
    CGeometryRow* row = target->GetRow(index);
    target->m_Rows.RemoveAt(index);
    if (m_LastRow == row) m_LastRow = nullptr;
    if (deleteRows == 0 && taken != nullptr)
      taken->emplace_back(row);
    else
      delete row;
  };
  if (side == 1) {
    const int k = n - count;
    // With six rows and count 4, k is 2: the start row takes row 2's point, then rows 1 and 2 are
    // dropped, leaving old rows 0, 3, 4 and 5. The point must be copied before row 2 goes.
    if (k > 0) SetPoint(target->GetRow(0), PointOf(target->GetRow(k)));
    for (int j = 0; j < k; ++j) drop(1);
    for (int r = 1; r < target->GetRowCount(); ++r) target->GetRow(r)->SetRowIndex(r);
  } else {
    for (int r = n - 1; r >= count; --r) drop(r);
  }
  FitFrameToContent();
  m_StateFlags |= kGeometryChanged;
  return 1;
}

// Adds one record for each row the cut would drop, n - count in all, and changes nothing in the
// section. The array receives raw pointers to new records, whose rows are still in the section.
void CShapeObject::RecordRowRemovals(CPtrArray* out, const EndTrimRecord* cut) {
  if (out == nullptr || cut == nullptr || (cut->side != 1 && cut->side != 2)) return;
  CGeometrySection* section = GetSection(cut->section);
  if (section == nullptr || cut->count < 1) return;
  const int n = section->GetRowCount();
  const SavedSize size = SaveSize(*this);
  int j = cut->side == 1 ? 1 : n - 1;
  RowDeletionRecord* last = nullptr;
  for (int remaining = n; cut->count < remaining; --remaining) {
    auto* record = new RowDeletionRecord;
    record->row = section->GetRow(j);
    FillSize(*record, size);
    record->rowIndex = j;
    if (cut->side == 1) {
      record->pointA = PointOf(section->GetRow(0));
      record->neighbourRow = 0;
      out->Add(record);
      ++j;
    } else {
      // Side 2 walks down from the last row, so inserting at the front leaves the records in
      // rising row order, as on side 1.
      out->InsertAt(0, record);
      --j;
    }
  }
  if (out->GetSize() == 0) return;
  // Only the last record carries the closed and filled state, which belongs to the section as a
  // whole and not to a single row.
  last = static_cast<RowDeletionRecord*>(out->GetAt(out->GetSize() - 1));
  if (section->m_Closed != 0) last->closingRow = n - 1;
  last->filled = section->Filled.GetValue();
  last->closed = section->m_Closed;
}
