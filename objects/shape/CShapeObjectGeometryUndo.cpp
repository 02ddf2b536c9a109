// The shape's undo primitives for geometry edits and the ownership of the
// rows and sections their records keep.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/ShapeGeometryEdits.h"
#include "objects/shape/ShapeGeometryUndo.h"

using topic_formulas::IsGuarded;
using topic_formulas::RecordingUndoList;
using topic_formulas::SetUnlessGuarded;

namespace {

// Pending-update bits of a geometry put back and of a size restored.
constexpr UINT kRowsBack = 0x09 | 0x10;
// Cleared when rows or a section go back in, in the same assignment that sets kRowsBack.
constexpr UINT kAfterRecalc = 0x20;
constexpr UINT kSectionRemoved = 0x04000000;
constexpr UINT kSizeRestored = 0x4C0 | 0x8C000 | 0x10000;
// The second computed value of an arc that cannot bow.
constexpr double kStraightArc = -1.0;

// ReinsertRows asks this twice, before and after the rows go in, while ReinsertSection asks once
// and keeps the answer for both of its steps.
bool MayRecomputeSize(CShapeObject& shape) { return shape.IsLocked(11) == 0 && shape.Is2D() != 0; }

}  // namespace

namespace shape_geometry_edits {

CDoublePoint PointOf(const CGeometryRow* row) { return CDoublePoint(row->X.GetValue(), row->Y.GetValue()); }

void SetPoint(CGeometryRow* row, CDoublePoint point) {
  SetUnlessGuarded(row->X, point.x);
  SetUnlessGuarded(row->Y, point.y);
}

// The section index counts from 0 but the formula names count from 1, so section 0 is tied to
// Geometry1.X1 and Geometry1.Y1. Each cell is handled on its own: a guarded X stays as it is while
// Y is still tied. A formula that does not compile is taken off again, so no broken reference
// stays in the cell.
void TieToFirstRow(CShapeObject& shape, CGeometryRow* row, int sectionIndex) {
  CString text;
  CDoubleCell* cells[2] = {&row->X, &row->Y};
  const char* formats[2] = {"Geometry%d.X1", "Geometry%d.Y1"};
  for (int i = 0; i < 2; ++i) {
    CDoubleCell& cell = *cells[i];
    if (IsGuarded(cell)) continue;
    shape.ClearCellFormula(&cell, 1);
    text.Format(formats[i], sectionIndex + 1);
    cell.SetFormula(text);
    if (!cell.CompileFormula(&shape)) cell.ClearFormula();
  }
}

// X is scaled against the width and Y against the height, so the point keeps its relative place
// when the shape is resized.
void MakePointProportional(CShapeObject& shape, CGeometryRow* row) {
  shape.SetCellProportional(&row->X, &shape.m_Cells.Width);
  shape.SetCellProportional(&row->Y, &shape.m_Cells.Height);
}

// Must run before the edit it is meant to undo, because it reads the live cells. The position of
// local (0, 0) is saved in outer coordinates, since an edit can move the local origin; the
// reinsertion methods map it back to find out how far it went.
SavedSize SaveSize(const CShapeObject& shape) {
  SavedSize saved;
  saved.width = shape.m_Cells.Width.GetValue();
  saved.height = shape.m_Cells.Height.GetValue();
  saved.pin = CDoublePoint(shape.m_Cells.OriginX.GetValue(), shape.m_Cells.OriginY.GetValue());
  saved.originOffset = shape.m_LocalOffset;
  const CPointTransform identity;
  shape.LocalToOuter(&saved.originInParent, &identity, 0.0, 0.0);
  return saved;
}

}  // namespace shape_geometry_edits

using namespace shape_geometry_edits;

// ---- Records ----

RowDeletionRecord::~RowDeletionRecord() {
  // The link is cut even when the rows are not owned, otherwise the RowReference would later write
  // through a dead pointer.
  if (reversed != nullptr) reversed->reverse = nullptr;
  if (!ownsRows) return;
  delete row;
  delete secondRow;
}

// Moves the rows and their ownership and copies the plain values. Rows already owned here are
// freed first. The other record is left with null rows and no ownership, so its destructor frees
// nothing. The link to a RowReference is not carried over on either side.
void RowDeletionRecord::TakeFrom(RowDeletionRecord& other) {
  if (ownsRows) {
    delete row;
    delete secondRow;
  }
  row = std::exchange(other.row, nullptr);
  secondRow = std::exchange(other.secondRow, nullptr);
  ownsRows = std::exchange(other.ownsRows, false);
  width = other.width;
  height = other.height;
  pin = other.pin;
  originOffset = other.originOffset;
  originInParent = other.originInParent;
  pointA = other.pointA;
  pointB = other.pointB;
  neighbourRow = other.neighbourRow;
  proportionalRow = other.proportionalRow;
  closingRow = other.closingRow;
  controlRow = other.controlRow;
  closed = other.closed;
  filled = other.filled;
  rowIndex = other.rowIndex;
}

// Counterpart of the record destructors: whichever end of a link dies first clears the pointer
// held by the other.
RowReference::~RowReference() {
  if (reverse != nullptr) reverse->reversed = nullptr;
  if (sectionReverse != nullptr) sectionReverse->reversed = nullptr;
}

// Keeps the link one to one by detaching the old partner of each side before joining them. This
// side must be detached first: when the same pair is linked again, that clears record->reversed,
// and the later check then does not wipe the pointer just stored. Passing null only unlinks.
void RowReference::LinkReverse(RowDeletionRecord* record) {
  if (reverse != nullptr) reverse->reversed = nullptr;
  reverse = record;
  if (record != nullptr) {
    if (record->reversed != nullptr) record->reversed->reverse = nullptr;
    record->reversed = this;
  }
}

// Follows the same steps as the overload for rows but uses its own pointer, so one reference can
// be linked to a row record and a section record at once.
void RowReference::LinkReverse(SectionRecord* record) {
  if (sectionReverse != nullptr) sectionReverse->reversed = nullptr;
  sectionReverse = record;
  if (record != nullptr) {
    if (record->reversed != nullptr) record->reversed->sectionReverse = nullptr;
    record->reversed = this;
  }
}

// The rows are deleted explicitly before the section, in the same order as in the SectionRecord
// destructor.
void SectionDeleter::operator()(CGeometrySection* section) const {
  if (section == nullptr) return;
  section->DeleteRows();
  delete section;
}

// After ReinsertSection the flag is false and the section belongs to the shape, so only the link
// is cut here.
SectionRecord::~SectionRecord() {
  if (reversed != nullptr) reversed->sectionReverse = nullptr;
  if (!ownsSection || section == nullptr) return;
  section->DeleteRows();
  delete section;
}

// Ownership moves into the record, and a row still held when the record goes is freed with it.
VertexRowRecord::VertexRowRecord(std::unique_ptr<CGeometryRow> removed) : row(std::move(removed)) {}

VertexRowRecord::~VertexRowRecord() = default;

// Records hold plain pointers until this call matches them against the rows taken out. With a
// record naming rows A and B and only A and C taken, B is not found, so the record stays without
// ownership and A stays in the list. Rows that no record claims also remain there for the caller.
void AdoptTakenRows(std::vector<std::unique_ptr<RowDeletionRecord>>& records,
                    std::vector<std::unique_ptr<CGeometryRow>>& taken) {
  for (auto& record : records) {
    auto owned = [&](CGeometryRow* row) {
      // A missing second row counts as found, so a record with a single row can still qualify.
      if (row == nullptr) return true;
      for (auto& candidate : taken)
        if (candidate.get() == row) return true;
      return false;
    };
    // A record takes its rows only when all of them were taken out, so
    // that no row ends up owned twice or half.
    if (record == nullptr || record->ownsRows || record->row == nullptr) continue;
    if (!owned(record->row) || !owned(record->secondRow)) continue;
    for (auto& candidate : taken) {
      // The released slot stays as null until the erase at the end, which keeps the loops valid. A
      // later record that names the same row no longer finds it and so cannot own it too.
      if (candidate.get() == record->row || candidate.get() == record->secondRow) static_cast<void>(candidate.release());
    }
    record->ownsRows = true;
  }
  taken.erase(std::remove(taken.begin(), taken.end(), nullptr), taken.end());
}

// ---- Row type and control offsets ----

void CShapeObject::SetRowType(const RowTypeRecord* r) {
  // Only the type changes here. The control cells keep their current values, which is why
  // FlattenDegenerateArcs records a control offset beside the type.
  if (r == nullptr) return;
  CGeometryRow* row = GetGeometryRow(r->section, r->row);
  if (row == nullptr) return;
  row->SetRowType(r->type);
  row->ComputePoints();
}

// Works with differences, not absolute values, so the control point keeps its offset from wherever
// the cells stand now. A guarded cell is skipped without stopping the other one.
void CShapeObject::OffsetRowControl(const RowControlRecord* r) {
  if (r == nullptr) return;
  CGeometryRow* row = GetGeometryRow(r->section, r->row);
  if (row == nullptr) return;
  if (auto* a = dynamic_cast<CDoubleCell*>(row->GetCell(2)); a != nullptr && !IsGuarded(*a))
    a->SetDouble(a->GetValue() + r->dx);
  if (auto* b = dynamic_cast<CDoubleCell*>(row->GetCell(3)); b != nullptr && !IsGuarded(*b))
    b->SetDouble(b->GetValue() + r->dy);
  row->UpdateScaleFactors();
  row->ComputePoints();
}

// ---- Rows and sections put back ----

CMapObject* CShapeObject::ReinsertRows(CPtrArray* records) {
  // The shape is returned on every path, so the result does not tell whether the rows went in.
  // After a refusal the records still own their rows; after success ownsRows is false.
  if (records == nullptr || records->GetSize() == 0) return this;
  // A list that no longer fits the shape (or whose rows are not its own to
  // give) is refused whole, before anything changes.
  auto* first = static_cast<RowDeletionRecord*>(records->GetAt(0));
  if (first == nullptr || first->row == nullptr) return this;
  const int s = first->row->GetSectionIndex();
  CGeometrySection* section = GetSection(s);
  if (section == nullptr) return this;
  int size = section->GetRowCount();
  int count = 0;
  int smallest = size;
  for (INT_PTR k = 0; k < records->GetSize(); ++k) {
    auto* record = static_cast<RowDeletionRecord*>(records->GetAt(k));
    if (record == nullptr || record->row == nullptr || !record->ownsRows) return this;
    // The second row comes before the row itself, here and in the insertion loop, so the check
    // goes through the same sequence of positions as the real insertion.
    for (CGeometryRow* row : {record->secondRow, record->row}) {
      if (row == nullptr) continue;
      // The limit grows with each accepted row. In a section of 3 rows, indices 3 and then 4 pass,
      // since the size is 4 by the second check; 4 followed by 3 is refused, because position 4
      // does not exist yet.
      if (row->GetSectionIndex() != s || row->GetRowIndex() < 0 || row->GetRowIndex() > size) return this;
      smallest = std::min(smallest, row->GetRowIndex());
      ++size;
      ++count;
    }
  }

  InvalidateArea();
  if (m_pPageContext != nullptr) m_pPageContext->MarkObjectChanged(this);
  if (MayRecomputeSize(*this)) {
    CDoublePoint local;
    const CPointTransform identity;
    // Finds where the saved origin lies in today's local coordinates. If it is at (2, 1), the
    // present geometry is shifted by (-2, -1) to make that point the origin again. This has to
    // come before the insertion, because the returning rows already hold coordinates measured from
    // the old origin.
    OuterToLocal(&local, &identity, first->originInParent.x, first->originInParent.y);
    OffsetGeometry(-local.x, -local.y);
  }
  // Makes room in the stored indices before the rows go in; afterwards the loop would also raise
  // the returning ones. When rows 2 and 3 return to a section of 4, the present rows 2 and 3
  // become 4 and 5.
  for (int r = smallest; r < section->GetRowCount(); ++r) {
    CGeometryRow* row = section->GetRow(r);
    row->SetRowIndex(row->GetRowIndex() + count);
  }

  for (INT_PTR k = 0; k < records->GetSize(); ++k) {
    auto* record = static_cast<RowDeletionRecord*>(records->GetAt(k));
    for (CGeometryRow* row : {record->secondRow, record->row}) {
      if (row == nullptr) continue;
      row->SetSection(section);
      row->SetOwner(this);
      section->m_Rows.InsertAt(row->GetRowIndex(), row);
    }
    // From here the section holds the rows, and the record must not free them. Its pointer is
    // still used below.
    record->ownsRows = false;
    const int n = section->GetRowCount();
    // The row numbers in a record are positions after its own rows went in, and a negative one
    // means that there is nothing to put back.
    if (record->neighbourRow >= 0 && record->neighbourRow < n) {
      CGeometryRow* neighbour = section->GetRow(record->neighbourRow);
      SetPoint(neighbour, record->pointA);
      neighbour->ComputePoints();
      record->row->RebindFormulas();
    }
    if (record->controlRow >= 0 && record->controlRow < n) {
      CGeometryRow* control = section->GetRow(record->controlRow);
      auto* a = dynamic_cast<CDoubleCell*>(control->GetCell(2));
      auto* b = dynamic_cast<CDoubleCell*>(control->GetCell(3));
      if (a != nullptr) SetUnlessGuarded(*a, record->pointB.x);
      if (b != nullptr) SetUnlessGuarded(*b, record->pointB.y);
      if (control->GetRowType() == RowSplineKnot) {
        // The knot's second control point mirrors its first through it.
        auto* c = dynamic_cast<CDoubleCell*>(control->GetCell(4));
        auto* d = dynamic_cast<CDoubleCell*>(control->GetCell(5));
        // With the knot at X 5 and pointB.x 3, this cell becomes 2 * 5 - 3 = 7.
        if (c != nullptr) SetUnlessGuarded(*c, 2 * control->X.GetValue() - record->pointB.x);
        if (d != nullptr) SetUnlessGuarded(*d, 2 * control->Y.GetValue() - record->pointB.y);
      }
      control->ComputePoints();
      control->RebindFormulas();
    }
    // Comes before the tie to the first row, which clears a cell's formula first, so a row named
    // for both ends up tied.
    if (record->proportionalRow >= 0 && record->proportionalRow < n)
      MakePointProportional(*this, section->GetRow(record->proportionalRow));
    if (record->closingRow >= 0 && record->closingRow < n) TieToFirstRow(*this, section->GetRow(record->closingRow), s);
    // Every record writes both flags, so after a longer list the values of the last record stand.
    if (!IsGuarded(section->Filled)) section->Filled.SetValue(record->filled);
    section->m_Closed = record->closed;
  }

  // Segments whose ends came back re-derive their dependent cells now, as
  // the pass after the batch would, so that the factors taken from the
  // values below are the final ones.
  for (int r = 0; r < section->GetRowCount(); ++r) section->GetRow(r)->UpdateDependentCells();
  RefreshLocalPin();
  RecompileCells();
  if (MayRecomputeSize(*this)) {
    // Size, pin and offset come from the first record alone, the same one whose origin drove the
    // shift above.
    RestoreSavedSize(first->width, first->height, first->pin, first->originOffset);
    // The cells that follow the size take their factors from the size
    // they belong to again.
    RefreshLocalPin();
  }
  m_StateFlags = (m_StateFlags | kRowsBack) & ~kAfterRecalc;
  return this;
}

// Refuses a record that has no section, does not own it or has an index out of range, before
// anything changes. As with ReinsertRows, the return value is the same either way and ownsSection
// tells the outcome.
CMapObject* CShapeObject::ReinsertSection(SectionRecord* r) {
  if (r == nullptr || r->section == nullptr || !r->ownsSection) return this;
  // An index equal to the number of sections is allowed and puts the section at the end.
  if (r->index < 0 || r->index > m_Sections.GetSize()) return this;
  if (m_pPageContext != nullptr) m_pPageContext->MarkObjectChanged(this);
  // Kept in a variable so that the origin shift and the size restore happen together or not at
  // all, whatever the insertion in between changes.
  const bool resize = MayRecomputeSize(*this);
  if (resize) {
    CDoublePoint local;
    const CPointTransform identity;
    OuterToLocal(&local, &identity, r->originInParent.x, r->originInParent.y);
    OffsetGeometry(-local.x, -local.y);
  }
  CGeometrySection* section = r->section;
  for (int i = 0; i < section->GetRowCount(); ++i) {
    section->GetRow(i)->SetSection(section);
    section->GetRow(i)->SetOwner(this);
  }
  m_Sections.InsertAt(r->index, section);
  r->ownsSection = false;
  // The current section keeps pointing at the same section: with 2 current and an insertion at 1,
  // it becomes 3. The value -1 is below every accepted index and stays.
  if (m_CurrentSection >= r->index) ++m_CurrentSection;
  RenumberSections(r->index);
  // Its cells left the page's registry when it was taken out.
  RecompileCells();
  if (resize) RestoreSavedSize(r->width, r->height, r->pin, r->originOffset);
  RefreshLocalPin();
  m_StateFlags = (m_StateFlags | kRowsBack) & ~kAfterRecalc;
  return this;
}

// Detaches the section and hands its ownership to the caller, or returns null when there is none
// at this index. It neither sets kSectionRemoved nor marks the object changed; RemoveSection adds
// both.
OwnedSection CShapeObject::TakeSectionOut(int index) {
  CGeometrySection* section = GetSection(index);
  if (section == nullptr) return nullptr;
  // Last row first: a closing row lets go of the first row before the
  // first row's release would turn its formulas into plain values.
  for (int r = section->GetRowCount() - 1; r >= 0; --r) ReleaseRowCells(index, r);
  std::vector<CCell*> cells = {&section->Visible, &section->Filled};
  // The cells are announced as changed while they are still registered, and leave the registry
  // only after that.
  NotifyCellsChanged(cells);
  if (m_pPageContext != nullptr) m_pPageContext->UnregisterCells(cells, this, true);
  m_Sections.RemoveAt(index);
  RenumberSections(index);
  // Taking out section 1 while 3 is current gives 2; taking out the current section itself leaves
  // -1.
  if (m_CurrentSection == index)
    m_CurrentSection = -1;
  else if (m_CurrentSection > index)
    --m_CurrentSection;
  // The caller may delete the section, and its rows with it, so a remembered row from it must not
  // survive.
  if (m_LastRow != nullptr && m_LastRow->GetSection() == section) m_LastRow = nullptr;
  return OwnedSection(section);
}

OwnedSection CShapeObject::RemoveSection(int index) {
  OwnedSection section = TakeSectionOut(index);
  if (section == nullptr) return nullptr;
  m_StateFlags |= kSectionRemoved;
  if (m_pPageContext != nullptr) m_pPageContext->MarkObjectChanged(this);
  return section;
}

// ---- The last vertex of a figure being drawn ----

std::unique_ptr<CGeometryRow> CShapeObject::RemoveLastVertex(int sectionIndex) {
  CGeometrySection* section = GetSection(sectionIndex);
  if (section == nullptr) return nullptr;
  const int n = section->GetRowCount();
  // The Start row stays: a section never loses its first row here.
  const int index = section->m_Closed != 0 ? n - 2 : n - 1;
  // In a closed section the last row is the closing one, so with 5 rows the vertex removed is row
  // 3, and in an open section row 4. A closed section of 2 rows gives 0 and an empty open one -1,
  // and both are refused.
  if (index < 1) return nullptr;
  // Takes indices, so it must run while the row is still in its place.
  ReleaseRowCells(sectionIndex, index);
  CGeometryRow* row = section->GetRow(index);
  section->m_Rows.RemoveAt(index);
  // The closing row moved down one position, so its stored index has to follow: of 5 rows it was 4
  // and is now 3.
  if (section->m_Closed != 0) section->GetRow(section->GetRowCount() - 1)->SetRowIndex(section->GetRowCount() - 1);
  if (m_LastRow == row) m_LastRow = nullptr;
  UpdateGeometry();
  return std::unique_ptr<CGeometryRow>(row);
}

// The pointer is taken by reference and emptied only once the row is accepted. When the section is
// missing or empty, the caller still owns the row.
void CShapeObject::AppendVertexRow(std::unique_ptr<CGeometryRow>& row) {
  if (row == nullptr) return;
  CGeometrySection* section = GetSection(row->GetSectionIndex());
  if (section == nullptr || section->GetRowCount() == 0) return;
  CGeometryRow* added = row.release();
  added->SetSection(section);
  added->SetOwner(this);
  const int n = section->GetRowCount();
  if (section->m_Closed != 0) {
    // Keeps the vertex after the first row and before the closing one. With 4 rows, a stored index
    // of 6 becomes 3 and the closing row moves to 4.
    const int index = std::clamp(added->GetRowIndex(), 1, n - 1);
    added->SetRowIndex(index);
    section->m_Rows.InsertAt(index, added);
    section->GetRow(section->GetRowCount() - 1)->SetRowIndex(index + 1);
  } else {
    // In an open section the stored index is ignored and the row goes to the end.
    added->SetRowIndex(n);
    section->AddRow(added);
  }
  added->RebindFormulas();
  UpdateGeometry();
}

// ---- Arcs that cannot bow ----

void CShapeObject::FlattenDegenerateArcs() {
  // Turns arcs into lines when the sweep is 0, the second value is exactly -1, or both ends
  // coincide. The inner loop starts at row 1 because each arc begins at the point of the row
  // before it.
  for (int s = 0; s < m_Sections.GetSize(); ++s) {
    CGeometrySection* section = m_Sections[s];
    for (int r = 1; r < section->GetRowCount(); ++r) {
      auto* row = dynamic_cast<CSegmentRow*>(section->GetRow(r));
      if (row == nullptr || (row->GetRowType() != RowArcTo && row->GetRowType() != RowEllipseTo)) continue;
      const CGeometryRow* previous = section->GetRow(r - 1);
      const CDoublePoint start = PointOf(previous);
      const CDoublePoint end = PointOf(row);
      if (!(row->ArcValues().m_Sweep == 0.0 || row->ArcValues().m_SecondValue == kStraightArc || (end.x == start.x && end.y == start.y)))
        continue;
      const CDoublePoint middle((end.x + start.x) / 2, (end.y + start.y) / 2);
      // Both records are made before the row changes, while it still has its arc type and control
      // point. For a chord from X 2 to X 8 the middle is 5; with A at 7 the recorded offset is 2,
      // and adding it to 5 gives 7 again.
      if (CUndoList* list = RecordingUndoList(this)) {
        list->RecordAction(std::make_unique<CUndoAction>(
            UndoRowControl, this,
            std::make_unique<RowControlRecord>(s, r, row->A.GetValue() - middle.x, row->B.GetValue() - middle.y)));
        list->RecordAction(
            std::make_unique<CUndoAction>(UndoRowType, this, std::make_unique<RowTypeRecord>(s, r, row->GetRowType())));
      }
      row->SetRowType(RowLineTo);
      // A line keeps its control point at the middle of its chord; the
      // offset recorded above takes it back to the arc's.
      SetUnlessGuarded(row->A, middle.x);
      SetUnlessGuarded(row->B, middle.y);
      row->UpdateScaleFactors();
      row->ComputePoints();
    }
  }
}

// ---- Size and placement back to saved values ----

void CShapeObject::RestoreSavedSize(double width, double height, CDoublePoint pin, CDoublePoint originOffset) {
  // Formulas are dropped from all four cells before the first number is written. A cell that is
  // guarded when its number is due keeps its own value.
  ClearCellFormula(&m_Cells.Width, 1);
  ClearCellFormula(&m_Cells.Height, 1);
  ClearCellFormula(&m_Cells.OriginX, 1);
  ClearCellFormula(&m_Cells.OriginY, 1);
  SetUnlessGuarded(m_Cells.Width, width);
  SetUnlessGuarded(m_Cells.Height, height);
  SetUnlessGuarded(m_Cells.OriginX, pin.x);
  SetUnlessGuarded(m_Cells.OriginY, pin.y);
  SetChildOffset(originOffset.x, originOffset.y);
  SetWorldTransform(&m_WorldTransform);

  // Comes last, when size, pin, offset and transform already have their restored values.
  FollowFrameChange(kSizeRestored);
}
