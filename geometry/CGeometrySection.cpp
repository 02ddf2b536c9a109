// A geometry section: its rows, the path computation with the cuts for the
// line ends, stroking and filling its outline, copying and archiving it.
#include "geometry/CGeometrySection.h"

#include "core/CArchiveStream.h"
#include "platform/base/CArchive.h"
#include "core/CDrawing.h"
#include "core/COutputDevice.h"
#include "core/CPageContext.h"
#include "geometry/CLineEndRecord.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "geometry/CStartRow.h"
#include "geometry/GeometryOwner.h"
#include "geometry/PagePointMapping.h"
#include "objects/mapobject/CMapObject.h"

// Holds the rows of one outline path, computes their points and the cuts for the line ends, then
// draws the path or archives it. ComputePath has to run before DrawOutline, because it refreshes
// the row points and stores the cut rows and indices that DrawOutline strokes between;
// DrawFillPath uses the same points but ignores the cuts. ComputePath also hands tip, angle, type,
// size and weight to the two line-end records, which do their own drawing. Rows are held as bare
// pointers, so CopyTo and the reading code call DeleteRows themselves when they give up part-way.
CGeometrySection::CGeometrySection(CMapObject* owner) : m_pOwner(owner) {
  if (!Visible.HasState(CellUserFormula)) Visible.SetValue(1);
  if (!Filled.HasState(CellUserFormula)) Filled.SetValue(0);
}

// Defaulted here and not in the header, because the unique_ptr members need the full
// CLineEndRecord type to delete it.
CGeometrySection::~CGeometrySection() = default;

// A record that already exists is returned for type 0 too, so ComputePath can overwrite its former
// type and the old arrowhead stops being drawn.
CLineEndRecord* CGeometrySection::LineEndFor(bool begin, int type) {
  std::unique_ptr<CLineEndRecord>& record = begin ? m_pBeginLineEnd : m_pEndLineEnd;
  if (record == nullptr && type != 0) record = std::make_unique<CLineEndRecord>(m_pOwner);
  return record.get();
}

bool CGeometrySection::LineEndsHit(const CDoublePoint& pagePoint) const {
  return (m_pBeginLineEnd != nullptr && m_pBeginLineEnd->HitTest(pagePoint) != 0) ||
         (m_pEndLineEnd != nullptr && m_pEndLineEnd->HitTest(pagePoint) != 0);
}

void CGeometrySection::DeleteRows() {
  for (int i = 0; i < m_Rows.GetSize(); ++i) delete m_Rows[i];
  m_Rows.RemoveAll();
}

CGeometrySection* CGeometrySection::CopyTo(CMapObject* shape,
                                           CSlimArray<CGeometrySection*, CGeometrySection*>& shapeSections,
                                           int* newIndex) const {
  auto copy = std::make_unique<CGeometrySection>(shape);
  if (!copy->Filled.HasState(CellUserFormula)) copy->Filled.SetValue(Filled.GetValue());
  copy->m_Closed = m_Closed;
  // The list's size before the append is the copy's index: with two sections present the copy gets
  // index 2, and its formulas below name it Geometry3, as names count from 1.
  const int index = shapeSections.GetSize();
  for (int i = 0; i < m_Rows.GetSize(); ++i) {
    CGeometryRow* clone = m_Rows[i]->Clone(shape);
    if (clone == nullptr) {
      // The section's destructor does not delete rows, so the clones made so far must go before
      // the unique_ptr drops the copy.
      copy->DeleteRows();
      return nullptr;
    }
    clone->MoveToOwner(shape);
    clone->SetSectionIndex(index);
    clone->SetSection(copy.get());
    copy->AddRow(clone);
  }
  // In a closed section the last row's X and Y become formulas on the first row's cells, so that
  // moving the start moves the end with it.
  if (m_Closed != 0 && copy->GetRowCount() > 0) {
    CGeometryRow* last = copy->GetRow(copy->GetRowCount() - 1);
    CString text;
    text.Format("Geometry%d.X1", index + 1);
    last->X.SetFormula(text);
    last->X.CompileFormula(shape);
    text.Format("Geometry%d.Y1", index + 1);
    last->Y.SetFormula(text);
    last->Y.CompileFormula(shape);
  }
  shapeSections.Add(copy.get());
  *newIndex = index;
  return copy.release();
}

void CGeometrySection::ComputePath() {
  const int count = m_Rows.GetSize();
  // The owner's frame is read once for the whole section; a row that
  // belongs to another owner maps through its own.
  const CPagePointMapping toPage(m_pOwner);
  for (int i = 0; i < count; ++i) {
    CGeometryRow* row = m_Rows[i];
    if (row->GetOwner() == m_pOwner)
      row->ComputePagePoints(toPage);
    else
      row->ComputePoints();
  }
  // Filled, hidden, ownerless or very short sections get no cuts: the range spans all rows, and
  // index -1 at both ends means nothing is cut off.
  if (Filled.GetValue() != 0 || Visible.GetValue() == 0 || count < 2 || m_pOwner == nullptr) {
    m_BeginCutRow = 0;
    m_BeginCutIndex = -1;
    m_EndCutRow = count - 1;
    m_EndCutIndex = -1;
    return;
  }
  const CPageContext* context = m_pOwner->GetPageContext();
  const CDrawing* drawing = context == nullptr ? nullptr : context->GetDrawing();
  const double scale = drawing == nullptr ? 1.0 : drawing->GetScale();
  const int beginType = m_pOwner->m_LineBegin;
  const int endType = m_pOwner->m_LineEnd;
  const int sizeCode = m_pOwner->m_LineEndSize;

  CDoublePoint tip;
  double angle = 0.0;
  // The cut search needs the points of the rows, hence the loop above. The length is the
  // arrowhead's nominal length in drawing scale: type 3 at size code 3 gives 40 * 1.5 = 60 at
  // scale 1.
  m_Rows[1]->GetBeginDirection(GetLineEndSize(beginType, sizeCode) * scale, &tip, &angle, &m_BeginCutRow,
                               &m_BeginCutIndex, &m_BeginCut, LineEndShortensPath(beginType));
  if (CLineEndRecord* record = LineEndFor(true, beginType)) {
    record->m_SizeCode = sizeCode;
    record->m_Type = beginType;
    record->m_Tip = tip;
    record->m_Angle = angle;
    record->m_LineWeight = m_pOwner->m_LineWeight;
  }

  // Cleared so that the begin's tip and angle cannot carry over into the end's record.
  tip = CDoublePoint();
  angle = 0.0;
  m_Rows[count - 1]->GetEndDirection(GetLineEndSize(endType, sizeCode) * scale, &tip, &angle, &m_EndCutRow,
                                     &m_EndCutIndex, &m_EndCut, LineEndShortensPath(endType));
  if (CLineEndRecord* record = LineEndFor(false, endType)) {
    record->m_SizeCode = sizeCode;
    record->m_Type = endType;
    record->m_Tip = tip;
    record->m_Angle = angle;
    record->m_LineWeight = m_pOwner->m_LineWeight;
  }
}

void CGeometrySection::DrawOutline() {
  const int count = m_Rows.GetSize();
  if (count == 0) return;
  m_Rows[0]->DrawPath(nullptr, -1, nullptr, -1);
  // Cuts that have passed each other leave no line between the arrowheads, so nothing after row 0
  // is stroked.
  if (m_EndCutRow < m_BeginCutRow) return;
  // Cut rows come from the path computation; a stale one must not reach
  // past the rows there are now.
  if (m_BeginCutRow < 0 || m_EndCutRow >= count) return;
  // When both cuts fall in one row, a single call must carry both; two calls would each draw to an
  // uncut end.
  if (m_BeginCutRow == m_EndCutRow) {
    m_Rows[m_BeginCutRow]->DrawPath(&m_BeginCut, m_BeginCutIndex, &m_EndCut, m_EndCutIndex);
    return;
  }
  m_Rows[m_BeginCutRow]->DrawPath(&m_BeginCut, m_BeginCutIndex, nullptr, -1);
  // With cut rows 1 and 4, row 1 runs from its cut, rows 2 and 3 are drawn whole and row 4 stops
  // at its cut.
  for (int i = m_BeginCutRow + 1; i < m_EndCutRow; ++i) m_Rows[i]->DrawPath(nullptr, -1, nullptr, -1);
  m_Rows[m_EndCutRow]->DrawPath(nullptr, -1, &m_EndCut, m_EndCutIndex);
}

void CGeometrySection::DrawFillPath() {
  const int count = m_Rows.GetSize();
  CPageContext* context = m_pOwner == nullptr ? nullptr : m_pOwner->GetPageContext();
  COutputDevice* device = context == nullptr ? nullptr : context->GetOutputDevice();
  if (device == nullptr || count == 0) return;
  device->BeginPath();
  for (int i = 0; i < count; ++i) m_Rows[i]->DrawPath(nullptr, -1, nullptr, -1);
  const CGeometryRowPoints& first = m_Rows[0]->GetPoints();
  if (first.GetSize() > 0) {
    // The ends are compared in device units, so a gap that rounds to the same pixel needs no
    // closing line.
    const POINT a = context->PageToDevicePoint(first[0]);
    const POINT b = context->PageToDevicePoint(m_Rows[count - 1]->GetLastPoint());
    if (a.x != b.x || a.y != b.y) device->LineTo(a.x, a.y);
  }
  device->EndPath();
}

CGeometrySection::ReadResult CGeometrySection::Serialize(CArchiveStream& ar, int version, int sectionIndex) {
  return SerializeRows(ar, version, sectionIndex, true);
}

CGeometrySection::ReadResult CGeometrySection::Serialize(CArchive& ar, int version, int sectionIndex) {
  return SerializeRows(ar, version, sectionIndex, false);
}

template <class Archive>
CGeometrySection::ReadResult CGeometrySection::SerializeRows(Archive& ar, int version, int sectionIndex, bool native) {
  // Version 13 of the native form takes the single byte, version 14 the two cells; the framework
  // form uses cells at any version. Writing and reading share this flag and must keep the same
  // field order.
  const bool cells = !native || version >= SectionCellsVersion;
  if (ar.IsStoring()) {
    if (cells) {
      Visible.Serialize(ar);
      Filled.Serialize(ar);
    } else {
      ar << static_cast<BYTE>(Filled.GetValue() != 0 ? 1 : 0);
    }
    ar << m_Rows.GetSize();
    for (int i = 0; i < m_Rows.GetSize(); ++i) {
      ar << m_Rows[i]->GetRowType() << m_Rows[i]->GetArchiveCode();
      m_Rows[i]->Serialize(ar, version);
    }
    return ReadResult::Kept;
  }
  if (cells) {
    Visible.Serialize(ar);
    Filled.Serialize(ar);
  } else {
    BYTE filled = 0;
    ar >> filled;
    if (!Filled.HasState(CellUserFormula)) Filled.SetValue(filled != 0 ? 1 : 0);
  }
  int count = 0;
  ar >> count;
  // Checked before DeleteRows and Reserve, so a bad count neither removes the present rows nor
  // asks for a huge allocation.
  if (count < 0 || count > MaxSectionRows) return ReadResult::Unreadable;
  DeleteRows();
  m_Rows.Reserve(count);
  // A section cut short by the end of the data keeps none of its rows.
  try {
    for (int i = 0; i < count; ++i) {
      int type = 0;
      int code = 0;
      ar >> type >> code;
      std::unique_ptr<CGeometryRow> row;
      // Code and type must agree: the code picks the class, and the type has to be one that class
      // stands for.
      if (code == ArchiveStartRow && type == RowStart) {
        row = std::make_unique<CStartRow>();
      } else if (code == ArchiveSegmentRow && type >= RowLineTo && type <= RowEllipseTo) {
        row = std::make_unique<CSegmentRow>();
      } else if (code == ArchiveSplineKnotRow && (type == RowSplineKnot || type == RowSplineKnotAlt)) {
        row = std::make_unique<CSplineKnotRow>();
      } else if (code == ArchiveSplineStartRow && type == RowSplineStart && i > 0) {
        // A spline start opens its chain at the row before it.
        row = std::make_unique<CSplineStartRow>();
      } else {
        // Unknown codes leave the bytes after them unplaceable, so the
        // section is given up.
        DeleteRows();
        return ReadResult::Unreadable;
      }
      row->SetRowType(type);
      row->Serialize(ar, version);
      // Set after the row's data is read, so its place in this list decides its indices whatever
      // the data held.
      row->SetOwner(m_pOwner);
      row->SetSection(this);
      row->SetSectionIndex(sectionIndex);
      row->SetRowIndex(i);
      // Until this point the unique_ptr frees the row if reading it throws; from here DeleteRows
      // does.
      m_Rows.Add(row.release());
    }
  } catch (...) {
    DeleteRows();
    throw;
  }
  // The short section's rows are read all the same, so the record after
  // them stays in step.
  if (native && count < 2) {
    DeleteRows();
    return ReadResult::Dropped;
  }
  return ReadResult::Kept;
}
