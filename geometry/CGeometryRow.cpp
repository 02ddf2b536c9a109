// The base behaviour of the row interface and the shared row algorithms:
// scale factors, rebinding, device points, nearest points, crossings and
// the circle cut that line ends use.
#include "geometry/CGeometryRow.h"

#include <cmath>

#include "core/CArchiveStream.h"
#include "core/CFormulaToken.h"
#include "core/COutputDevice.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/NumericHelpers.h"
#include "geometry/CGeometrySection.h"
#include "geometry/GeometryOwner.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArchive.h"

namespace {

// Left squared because comparing two distances gives the same answer on their squares; a caller
// that needs the length takes the root itself.
double SquaredDistance(CDoublePoint a, CDoublePoint b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The tolerance applies to each axis separately, so the points may differ by up to that much in x
// and in y at once.
bool SamePoint(CDoublePoint a, CDoublePoint b) {
  return CompareWithTolerance(a.x, b.x, GeomTolerance) == 0 && CompareWithTolerance(a.y, b.y, GeomTolerance) == 0;
}

// The factor a scaled reference takes at a size: the one it holds when
// that already gives its value, else one that gives it. A row attached
// again (a redone deletion, an undone cut) re-takes its factors while its
// values are the ones its factors gave; the quotient can lie one unit in
// the last place away and the next size would then give another value than
// the row that stayed.
double GeometryRowScaleFactorAt(const CCell& cell, double size) {
  // The held factor is looked at first: when it gives the value, the
  // quotient, which costs a division and its checks, is not needed.
  const CFormulaTokenArray* tokens = cell.GetCompiledFormula();
  if (cell.HasKind(CellScaledReference) && tokens != nullptr && tokens->GetSize() != 0) {
    // The factor is the third of the three tokens (the first of a lone
    // one); a formula the user wrote there may hold a cell in that place.
    const CFormulaToken* held = tokens->GetAt(tokens->GetSize() == 3 ? 2 : 0);
    // The product is compared exactly, not within a tolerance, because a factor that is merely
    // close would give another value at the next recalculation. With a size of 400, a held 0.25
    // and a value of 100, the product is 100 and 0.25 is returned untouched.
    if (held != nullptr && held->m_kind == TokenNumber && size * held->m_number == cell.GetDouble())
      return held->m_number;
  }
  return ScaleFactorGiving(cell.GetDouble(), size);
}

}  // namespace

// Cuts the infinite line through the two ends with the circle and takes the candidate nearer the
// middle of the segment. For (0,0) to (10,0) and a circle of radius 2 about (0,0), the candidates
// are (-2,0) and (2,0); the middle is (5,0), so (2,0) is returned.
CDoublePoint CutSegmentWithCircle(double x1, double y1, double x2, double y2, double cx, double cy, double r) {
  const CDoublePoint p1(x1, y1);
  const CDoublePoint p2(x2, y2);
  const CDoublePoint c(cx, cy);
  const CDoublePoint mid((x1 + x2) / 2, (y1 + y2) / 2);
  const double d = std::sqrt(SquaredDistance(p1, p2));
  // Ends this close together give no usable direction, and the divisions by d below would blow up.
  if (d < 0.0000001) return mid;
  const double ux = (x2 - x1) / d;
  const double uy = (y2 - y1) / d;
  // The signed length from the first end to the foot of the perpendicular from the centre. It may
  // be negative or exceed d, since the foot belongs to the line and not only to the segment.
  const double along = (cx - x1) * ux + (cy - y1) * uy;
  const CDoublePoint foot(x1 + ux * along, y1 + uy * along);
  const double h = std::sqrt(SquaredDistance(c, foot));
  // With the centre on the line, the direction to the foot is undefined;
  // the line's normal puts both candidates on the line, where they belong.
  const double phi = h > 0.0 ? std::atan2(foot.y - cy, foot.x - cx) : std::atan2(uy, ux) + GeomHalfPi;
  double cosine = r != 0.0 ? h / r : 1.0;
  // Written as a negation so that a NaN is caught too and acos gets a valid argument. A line that
  // misses the circle also lands here: with h = 3 and r = 2 the quotient 1.5 becomes 1, the angle
  // a is 0 and both candidates coincide.
  if (!(cosine <= 1.0)) cosine = 1.0;
  if (cosine < -1.0) cosine = -1.0;
  const double a = std::acos(cosine);
  const CDoublePoint q1(cx + r * std::cos(phi + a), cy + r * std::sin(phi + a));
  const CDoublePoint q2(cx + r * std::cos(phi - a), cy + r * std::sin(phi - a));
  const double m1 = SquaredDistance(q1, mid);
  const double m2 = SquaredDistance(q2, mid);
  if (m1 == m2) {
    const bool p2Nearer = SquaredDistance(p1, c) >= SquaredDistance(p2, c);
    const CDoublePoint n = p2Nearer ? p2 : p1;
    const CDoublePoint f = p2Nearer ? p1 : p2;
    const double k = (r - std::sqrt(SquaredDistance(n, c))) / d;
    return CDoublePoint(n.x + (f.x - n.x) * k, n.y + (f.y - n.y) * k);
  }
  return m1 < m2 ? q1 : q2;
}

CGeometryRow::CGeometryRow() = default;

// X follows the owner's width and Y its height, both starting with a factor of 0. The owner is set
// in the initializer list because OwnerWidthCell and OwnerHeightCell read it in the body.
CGeometryRow::CGeometryRow(CMapObject* owner, int rowIndex, CGeometrySection* section, int sectionIndex)
    : m_pOwner(owner), m_pSection(section), m_SectionIndex(sectionIndex), m_RowIndex(rowIndex) {
  X.SetScaledReference(OwnerWidthCell(), 0.0);
  Y.SetScaledReference(OwnerHeightCell(), 0.0);
}

CGeometryRow::~CGeometryRow() { m_Points.RemoveAll(); }

// Empty bodies like these are the defaults of the interface: a row kind that does not override one
// simply does nothing at that step.
void CGeometryRow::MoveToOwner(CMapObject*) {}
void CGeometryRow::AdjustAngleForOwner(CMapObject*) {}
void CGeometryRow::WriteEllipseFormulas() {}
void CGeometryRow::EmptyHookA() {}

// One body serves both archive types, so the order of the fields cannot drift apart between them.
// The cells come first, X before Y, and that order is the stored layout.
template <class Archive>
void CGeometryRow::SerializeBase(Archive& ar, int version) {
  X.Serialize(ar);
  Y.Serialize(ar);
  // Older data carries two index words after the cells. They must be read even if the caller sets
  // the indexes anew, or whatever follows in the stream would be read from the wrong place. Saving
  // does not write them.
  if (ar.IsLoading() && version < RowIndexWordsGoneVersion) ar >> m_SectionIndex >> m_RowIndex;
}

// The template is defined in this source file, so both instantiations are named here for callers
// elsewhere to link against.
template void CGeometryRow::SerializeBase(CArchiveStream& ar, int version);
template void CGeometryRow::SerializeBase(CArchive& ar, int version);

void CGeometryRow::Serialize(CArchiveStream& ar, int version) { SerializeBase(ar, version); }

void CGeometryRow::Serialize(CArchive& ar, int version) { SerializeBase(ar, version); }

void CGeometryRow::ClearPoints() { m_Points.RemoveAll(); }
void CGeometryRow::ResetFormulas() { RebindFormulas(); }
void CGeometryRow::GetLocalBounds(CDoublePoint*, CDoublePoint*) {}

// Cell numbers count from 1 here but from 0 in GetCell, so 2 addresses Y. A number outside 1 to 6,
// or one this row has no cell for, is ignored.
void CGeometryRow::SetCellScale(int cellNumber, double factor) {
  if (cellNumber < 1 || cellNumber > 6) return;
  CCell* cell = GetCell(cellNumber - 1);
  if (cell != nullptr) cell->SetScaleFactor(factor);
}

int CGeometryRow::SetLinePoint(const CDoublePoint*) { return 0; }
void CGeometryRow::GetBeginDirection(double, CDoublePoint*, double*, int*, int*, CDoublePoint*, int) {}
void CGeometryRow::GetEndDirection(double, CDoublePoint*, double*, int*, int*, CDoublePoint*, int) {}

// The default does not cut anything: the line end stays at the row's last point, index 0 of this
// row, and the angle is the direction from the centre to that point, or GeomHalfPi when the two
// share an x.
void CGeometryRow::FindLineEndCut(CDoublePoint centre, double, int, double* angle, int* cutRow, int* cutIndex,
                                  CDoublePoint* cut) {
  *cutRow = m_RowIndex;
  *cutIndex = 0;
  const CDoublePoint p = GetLastPoint();
  *cut = p;
  *angle = p.x != centre.x ? std::atan2(p.y - centre.y, p.x - centre.x) : GeomHalfPi;
}

void CGeometryRow::UpdateSplineTangents() {}
void CGeometryRow::SetSectionIndex(int index) { m_SectionIndex = index; }
void CGeometryRow::DrawPath(const CDoublePoint*, int, const CDoublePoint*, int) {}
int CGeometryRow::CollectDevicePoints(CDevicePointArray*, const CDoublePoint*) { return 0; }
int CGeometryRow::GetNearestPoint(CDoublePoint, CDoublePoint*) { return 0; }
int CGeometryRow::HitTestHandles(CDoublePoint, CHitResult*, int) { return 0; }
void CGeometryRow::DrawHandles(int, int) {}
int CGeometryRow::DrawControlLines() { return 0; }

// Drops a perpendicular from the point onto the line and keeps its foot when that lies between the
// ends; otherwise the nearer end is the answer, the first one on a tie.
void CGeometryRow::NearestPointOnSegment(CDoublePoint* result, double x1, double y1, double x2, double y2, double x,
                                         double y) {
  const CDoublePoint q(x, y);
  const CDoublePoint p1(x1, y1);
  const CDoublePoint p2(x2, y2);
  CDoublePoint foot;
  // Vertical and horizontal segments are handled apart because the general case divides by y2 - y1
  // and by m, which is 0 when x1 equals x2.
  if (CompareWithTolerance(x1, x2, GeomTolerance) == 0) {
    foot = CDoublePoint(x1, y);
  } else if (CompareWithTolerance(y1, y2, GeomTolerance) == 0) {
    foot = CDoublePoint(x, y1);
  } else {
    // m is the slope of the perpendicular and c its intercept through the point; the foot is where
    // it meets the segment's line of slope -1/m. For (0,0) to (4,4) and the point (4,0), m is -1
    // and c is 4, so foot.x is -4 / -2 = 2 and foot.y is 2.
    const double m = -(x2 - x1) / (y2 - y1);
    const double c = y - x * m;
    foot.x = (x1 / m + y1 - c) / (1 / m + m);
    foot.y = m * foot.x + c;
  }
  const double length = SquaredDistance(p1, p2);
  // A foot on the line lies between the ends exactly when it is no farther from either end than
  // the ends are from each other. A foot on an end counts as inside.
  if (!(SquaredDistance(foot, p2) > length) && !(SquaredDistance(p1, foot) > length)) {
    *result = foot;
    return;
  }
  *result = SquaredDistance(p1, q) > SquaredDistance(p2, q) ? p2 : p1;
}

// Takes over the type, the indexes and the two cells, but not the flattened points, so
// ComputePoints must run before the copy's points are used.
void CGeometryRow::CopyFrom(const CGeometryRow& source, CMapObject* newOwner) {
  m_pOwner = newOwner;
  m_RowType = source.m_RowType;
  m_SectionIndex = source.m_SectionIndex;
  // The owner's section list is the shape's; whoever places the copy sets
  // the section (CloneInto, CGeometrySection::CopyTo).
  m_pSection = nullptr;
  m_RowIndex = source.m_RowIndex;
  X.CopyFrom(source.X);
  Y.CopyFrom(source.Y);
}

// The placement is written after Clone because CopyFrom leaves the section null and carries the
// source's indexes. The base Clone returns null, so callers must expect a null result.
CGeometryRow* CGeometryRow::CloneInto(CMapObject* owner, CGeometrySection* section, int sectionIndex,
                                      int rowIndex) {
  CGeometryRow* clone = Clone(owner);
  if (clone != nullptr) {
    clone->m_RowIndex = rowIndex;
    clone->m_pSection = section;
    clone->m_SectionIndex = sectionIndex;
  }
  return clone;
}

CGeometryRow* CGeometryRow::Clone(CMapObject*) { return nullptr; }
void CGeometryRow::ExtendBounds(const CPointTransform&, CDoublePoint*, CDoublePoint*, int) {}
void CGeometryRow::AddHandleBounds(CDoubleRect*, int) {}
void CGeometryRow::UpdateDependentCells() {}

void CGeometryRow::UpdateScaleFactors() {
  RefreshScaleFactor(X, OwnerWidth());
  RefreshScaleFactor(Y, OwnerHeight());
}

void CGeometryRow::NormalizeArcKind() {}
void CGeometryRow::ComputeEllipseParameters(CDoublePoint* result, CDoublePoint) { *result = CDoublePoint(0, 0); }

// The position is not used here; the default only brings derived data up to date. Dependent cells
// go first because the points are computed after them. In edit mode 5 the next row is refreshed as
// well, since it starts where this one ends.
void CGeometryRow::MoveVertexTo(CDoublePoint) {
  UpdateDependentCells();
  ComputePoints();
  if (m_pOwner != nullptr && m_pOwner->GetGeometryEditMode() == 5) {
    CGeometryRow* next = Neighbour(+1);
    if (next != nullptr) {
      next->UpdateDependentCells();
      next->ComputePoints();
    }
  }
}

void CGeometryRow::MoveHandleBy(double, double, int) {}
void CGeometryRow::EmptyHookB() {}

void CGeometryRow::RebindFormulas() {
  RebindCell(X, OwnerWidthCell());
  RebindCell(Y, OwnerHeightCell());
}

void CGeometryRow::CollectCells(std::vector<CCell*>& cells) {
  cells.push_back(&X);
  cells.push_back(&Y);
}

// A coordinate with a user formula stays where it is, yet both cells are reported as changed.
void CGeometryRow::Offset(const CDoublePoint* offset) {
  MovePointCells(*offset, {{&X, &Y}});
  ReportCellsChanged({&X, &Y});
}

void CGeometryRow::ComputePoints() {}
void CGeometryRow::ComputePagePoints(const CPagePointMapping&) { ComputePoints(); }
int CGeometryRow::GetArchiveCode() const { return 0; }
int CGeometryRow::OwnsCell(const CCell* cell) const { return (cell == &X || cell == &Y) ? 1 : 0; }

CCell* CGeometryRow::GetCell(int cellNumber) {
  if (cellNumber == 0) return &X;
  if (cellNumber == 1) return &Y;
  return nullptr;
}

// The last device point is carried from row to row by the caller, so a joint shared by two rows,
// or several points falling on one pixel, is added once. It is read before it is written and must
// hold a value before the first call.
void CGeometryRow::AddDevicePoints(CDevicePointArray* array, POINT* last, const CDoublePoint* origin,
                                   const CDoublePoint* scale) {
  for (int i = 0; i < m_Points.GetSize(); ++i) {
    const CDoublePoint& p = m_Points[i];
    const POINT device{ClampDeviceCoordinate((p.x - origin->x) * scale->x),
                       ClampDeviceCoordinate((p.y - origin->y) * scale->y)};
    if (device.x == last->x && device.y == last->y) continue;
    array->Add(device);
    *last = device;
  }
}

double CGeometryRow::GetSweepAngle() const { return 0.0; }

// Walks this row's segments from start to end and asks the rows of the other section in ascending
// order. Returns the index of the other row, or -1; pair[0] is the segment in this row and pair[1]
// the one in the other row, which IntersectSegmentForward fills in.
int CGeometryRow::FindCrossingForward(const CGeometrySection* other, CDoublePoint* crossing, int pair[2]) {
  if (other == nullptr) return -1;
  // The first segment runs from the end of the previous row to this row's first point, so the
  // joint between rows is tested too.
  CDoublePoint before = PreviousRow() != nullptr ? PreviousRow()->GetLastPoint() : CDoublePoint();
  for (int i = 0; i < m_Points.GetSize(); ++i) {
    const CDoublePoint p = m_Points[i];
    for (int j = 0; j < other->GetRowCount(); ++j) {
      if (other->GetRow(j)->IntersectSegmentForward(&before, &p, crossing, pair) == 1) {
        pair[0] = i;
        return j;
      }
    }
    before = p;
  }
  return -1;
}

// Returns 1 at the first of this row's segments that meets a-b. On 0 neither the crossing nor the
// pair has been touched.
int CGeometryRow::IntersectSegmentForward(const CDoublePoint* a, const CDoublePoint* b, CDoublePoint* crossing,
                                          int pair[2]) {
  CDoublePoint before = PreviousRow() != nullptr ? PreviousRow()->GetLastPoint() : CDoublePoint();
  for (int i = 0; i < m_Points.GetSize(); ++i) {
    CDoublePoint found;
    if (IntersectSegments(before, m_Points[i], *a, *b, found)) {
      *crossing = found;
      pair[1] = i;
      return 1;
    }
    before = m_Points[i];
  }
  return 0;
}

// The mirror of FindCrossingForward: segments and rows are both taken from the last to the first.
// The crossing is input as well as output, so it must hold a value before the call.
int CGeometryRow::FindCrossingBackward(const CGeometrySection* other, CDoublePoint* crossing, int pair[2]) {
  if (other == nullptr) return -1;
  const CDoublePoint first = PreviousRow() != nullptr ? PreviousRow()->GetLastPoint() : CDoublePoint();
  for (int i = m_Points.GetSize() - 1; i >= 0; --i) {
    const CDoublePoint a = i > 0 ? m_Points[i - 1] : first;
    const CDoublePoint b = m_Points[i];
    for (int j = other->GetRowCount() - 1; j >= 0; --j) {
      if (other->GetRow(j)->IntersectSegmentBackward(&a, &b, crossing, pair) == 1) {
        pair[0] = i;
        return j;
      }
    }
  }
  return -1;
}

int CGeometryRow::IntersectSegmentBackward(const CDoublePoint* a, const CDoublePoint* b, CDoublePoint* crossing,
                                           int pair[2]) {
  const CDoublePoint first = PreviousRow() != nullptr ? PreviousRow()->GetLastPoint() : CDoublePoint();
  for (int i = m_Points.GetSize() - 1; i >= 0; --i) {
    const CDoublePoint start = i > 0 ? m_Points[i - 1] : first;
    CDoublePoint found;
    // A crossing equal to the one passed in is skipped. A caller that hands over the point found
    // by the forward search therefore gets a different one or none.
    if (IntersectSegments(start, m_Points[i], *a, *b, found) && !SamePoint(found, *crossing)) {
      *crossing = found;
      pair[1] = i;
      return 1;
    }
  }
  return 0;
}

void CGeometryRow::ReverseDirection() {}
int CGeometryRow::FitSplineControls(int, int, double*, double*) { return 0; }

// Keeps the cell's present proportion but applies it to the size less an inset on both sides. For
// X = 100, a width of 400 and control 1 the text is =(Width-2*Controls.X1)*0.250000+Controls.X1. A
// proportion of 0 gives the inset itself, and 1 gives the width less the inset.
void CGeometryRow::WriteInsetFormulas(int control) {
  CString text;
  const double width = OwnerWidth();
  const double height = OwnerHeight();
  // A factor on a size of 0 has no finite value; such a cell keeps its
  // formula rather than taking "inf" or "nan" into its text.
  if (width != 0.0 && std::isfinite(X.GetValue() / width)) {
    text.Format("=(Width-2*Controls.X%d)*%f+Controls.X%d", control, X.GetValue() / width, control);
    X.SetFormula(text);
  }
  if (height != 0.0 && std::isfinite(Y.GetValue() / height)) {
    // Y takes its inset from the control's X as well, so one control sets the same distance
    // horizontally and vertically.
    text.Format("=(Height-2*Controls.X%d)*%f+Controls.X%d", control, Y.GetValue() / height, control);
    Y.SetFormula(text);
  }
}

// A row without points ends where the row before it ended, so the search goes back until a row has
// points; with none left the result is a default point.
CDoublePoint CGeometryRow::GetLastPoint() const {
  if (m_Points.GetSize() > 0) return m_Points[m_Points.GetSize() - 1];
  const CGeometryRow* previous = PreviousRow();
  return previous != nullptr ? previous->GetLastPoint() : CDoublePoint();
}

// Reads the cells, not the flattened points, so it is usable before ComputePoints has run. A row
// with no predecessor starts at its own vertex.
CDoublePoint CGeometryRow::GetStartLocal() const {
  const CGeometryRow* previous = PreviousRow();
  if (previous == nullptr) return CDoublePoint(X.GetValue(), Y.GetValue());
  return CDoublePoint(previous->X.GetValue(), previous->Y.GetValue());
}

void CGeometryRow::MoveDeviceToVertex() {
  CPageContext* context = m_pOwner == nullptr ? nullptr : m_pOwner->GetPageContext();
  COutputDevice* device = context == nullptr ? nullptr : context->GetOutputDevice();
  if (device == nullptr) return;
  const POINT p = LocalToDevice(m_pOwner, CDoublePoint(X.GetValue(), Y.GetValue()));
  device->MoveTo(p.x, p.y);
}

// Relies on m_RowIndex matching the row's place in the section. Both ends are checked, so row 0
// with an offset of -1 gives null rather than wrapping round.
CGeometryRow* CGeometryRow::Neighbour(int offset) const {
  if (m_pSection == nullptr) return nullptr;
  const int index = m_RowIndex + offset;
  if (index < 0 || index >= m_pSection->GetRowCount()) return nullptr;
  return m_pSection->GetRow(index);
}

int CGeometryRow::SectionRowCount() const { return m_pSection == nullptr ? 0 : m_pSection->GetRowCount(); }

// A row without an owner reports a size of 0, which RefreshScaleFactor, RebindCell and
// WriteInsetFormulas take as no usable size.
double CGeometryRow::OwnerWidth() const {
  return m_pOwner == nullptr ? 0.0 : m_pOwner->GetTransformCells()->Width.GetValue();
}

double CGeometryRow::OwnerHeight() const {
  return m_pOwner == nullptr ? 0.0 : m_pOwner->GetTransformCells()->Height.GetValue();
}

CCell* CGeometryRow::OwnerWidthCell() const {
  return m_pOwner == nullptr ? nullptr : &m_pOwner->GetTransformCells()->Width;
}

CCell* CGeometryRow::OwnerHeightCell() const {
  return m_pOwner == nullptr ? nullptr : &m_pOwner->GetTransformCells()->Height;
}

void CGeometryRow::RefreshScaleFactor(CCell& cell, double size) {
  if (!cell.HasKind(CellScaledReference)) return;
  // On a size of 0 the value says nothing about the proportion: the factor
  // stays, so the outline comes back when the size does.
  if (size == 0.0) return;
  const double factor = GeometryRowScaleFactorAt(cell, size);
  // A factor that is not finite is dropped and the cell keeps the one it had.
  if (!std::isfinite(factor)) return;
  cell.SetScaleFactor(factor);
  // A value no factor gives (-201 on a width of 400) takes the one its
  // product gives: the file keeps the value alone, and the next open,
  // which recalculates the row with the size, must find what was saved.
  const CFormulaTokenArray* tokens = cell.GetCompiledFormula();
  const CFormulaToken* held = tokens != nullptr && tokens->GetSize() == 3 ? tokens->GetAt(2) : nullptr;
  // The value is replaced only once the third token is seen to hold exactly this factor, so a
  // formula of another shape keeps its value.
  if (held != nullptr && held->m_kind == TokenNumber && held->m_number == factor) cell.SetDouble(size * factor);
}

void CGeometryRow::RebindCell(CDoubleCell& cell, CCell* sizeCell) {
  if (cell.HasKind(CellScaledReference)) {
    const double size = sizeCell == nullptr ? 0.0 : sizeCell->GetDouble();
    if (size != 0.0 && std::isfinite(cell.GetValue() / size)) {
      cell.SetScaledReference(sizeCell, GeometryRowScaleFactorAt(cell, size));
    } else {
      // No finite factor can express the value on this size, so the reference is dropped.
      cell.ClearFormula();
    }
  } else if (cell.HasKind(CellFormula)) {
    // Names in the formula are resolved against the new owner; a formula that does not compile
    // there is cleared.
    if (!cell.CompileFormula(m_pOwner)) cell.ClearFormula();
  }
}

void CGeometryRow::SetUnlessUser(CDoubleCell& cell, double value) {
  if (!cell.HasState(CellUserFormula)) cell.SetDouble(value);
}

// Each coordinate is guarded on its own, so a point whose X has a user formula still moves in Y.
void CGeometryRow::MovePointCells(const CDoublePoint& offset,
                                  std::initializer_list<std::pair<CDoubleCell*, CDoubleCell*>> points) {
  for (const auto& [x, y] : points) {
    SetUnlessUser(*x, x->GetValue() + offset.x);
    SetUnlessUser(*y, y->GetValue() + offset.y);
  }
}

void CGeometryRow::ReportCellsChanged(std::initializer_list<CCell*> cells) const {
  CPageContext* context = m_pOwner == nullptr ? nullptr : m_pOwner->GetPageContext();
  if (context == nullptr) return;
  for (CCell* cell : cells) context->CellChanged(cell, m_pOwner);
}

// The point is already in page coordinates, so the page context converts it, unlike
// MoveDeviceToVertex, which starts from the owner's local coordinates.
void CGeometryRow::MoveDeviceTo(CDoublePoint page) const {
  CPageContext* context = m_pOwner == nullptr ? nullptr : m_pOwner->GetPageContext();
  COutputDevice* device = context == nullptr ? nullptr : context->GetOutputDevice();
  if (device == nullptr) return;
  const POINT p = context->PageToDevicePoint(page);
  device->MoveTo(p.x, p.y);
}

// Draws from the device's current position, so a MoveDeviceTo or an earlier line must have set it.
void CGeometryRow::LineDeviceTo(CDoublePoint page) const {
  CPageContext* context = m_pOwner == nullptr ? nullptr : m_pOwner->GetPageContext();
  COutputDevice* device = context == nullptr ? nullptr : context->GetOutputDevice();
  if (device == nullptr) return;
  const POINT p = context->PageToDevicePoint(page);
  device->LineTo(p.x, p.y);
}

// The point is compared with the cells and so must be in local coordinates, while the hit reports
// the vertex in world coordinates. The box reaches 10 units times ScalePerZoom to each side, and
// the hit is written only when the point lies inside it.
int CGeometryRow::HitTestVertex(CDoublePoint p, CHitResult* hit) const {
  const double t = 10.0 * ScalePerZoom(m_pOwner);
  const double x = X.GetValue();
  const double y = Y.GetValue();
  if (!IsPointInBox(x - t, y - t, x + t, y + t, p.x, p.y)) return 0;
  hit->part = 0;
  hit->kind = 5;
  hit->point = LocalToWorld(m_pOwner, CDoublePoint(x, y));
  return 1;
}
