// The spline start row: opens a chain of spline spans at the previous
// row's end point and holds the first control point of the first span.
#include "geometry/CSplineStartRow.h"

#include <cmath>

#include "core/CArchiveStream.h"
#include "core/COutputDevice.h"
#include "core/CPageContext.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/GeometryOwner.h"
#include "objects/mapobject/CMapObject.h"

// Joins a spline chain to the row before it: X and Y copy the previous row's end, while A and B
// hold a control point in the owner's local coordinates. The row has no curve of its own; its
// single cached page point is the start, and recomputation and the search for a line end cut pass
// on to the neighbouring row. After the previous row moves, UpdateDependentCells has to run before
// ComputePoints, because the first brings X and Y up to date and the second maps them to the page.
static_assert(sizeof(CSplineStartRow) <= CGeometryRow::kLargestSize);

CSplineStartRow::CSplineStartRow() {
  m_RowType = RowSplineStart;
  m_Points.SetSize(1);
}

CSplineStartRow::CSplineStartRow(CMapObject* owner, int rowIndex, CGeometrySection* section, int sectionIndex)
    : CGeometryRow(owner, rowIndex, section, sectionIndex) {
  m_RowType = RowSplineStart;
  m_Points.SetSize(1);
  // A is tied to the owner's width and B to its height, the same pairing that RebindFormulas and
  // UpdateScaleFactors use.
  A.SetScaledReference(OwnerWidthCell(), 0.0);
  B.SetScaledReference(OwnerHeightCell(), 0.0);
}

CSplineStartRow::~CSplineStartRow() = default;

// Reads the previous row's cells directly, so the answer holds even before UpdateDependentCells
// has copied them into X and Y. The row's own cells serve only when there is no previous row.
CDoublePoint CSplineStartRow::ChainStart() const {
  const CGeometryRow* previous = PreviousRow();
  return previous != nullptr ? CDoublePoint(previous->X.GetValue(), previous->Y.GetValue())
                             : CDoublePoint(X.GetValue(), Y.GetValue());
}

void CSplineStartRow::MoveToOwner(CMapObject* newOwner) {
  CDoubleCell* cells[] = {&X, &Y, &A, &B};
  for (CDoubleCell* cell : cells) cell->ClearFormula();
  for (int i = 0; i < 4; i += 2) {
    // i steps over the pairs X/Y and A/B. m_pOwner must still be the old owner here, since each
    // point goes from the old local frame to world and from there into the new one.
    const CDoublePoint local =
        WorldToLocal(newOwner, LocalToWorld(m_pOwner, CDoublePoint(cells[i]->GetValue(), cells[i + 1]->GetValue())));
    SetUnlessUser(*cells[i], local.x);
    SetUnlessUser(*cells[i + 1], local.y);
  }
  m_pOwner = newOwner;
  // Binding waits until m_pOwner is the new owner; with a null owner no cell is bound.
  if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&X, OwnerWidthCell());
  if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&A, OwnerWidthCell());
  if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&Y, OwnerHeightCell());
  if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&B, OwnerHeightCell());
}

void CSplineStartRow::EmptyHookA() {}

template <class Archive>
void CSplineStartRow::SerializeCells(Archive& ar, int version) {
  // Base, A, B is the stored order, shared by both archive kinds. Changing it would break the
  // reading of data already written.
  SerializeBase(ar, version);
  A.Serialize(ar);
  B.Serialize(ar);
}

void CSplineStartRow::Serialize(CArchiveStream& ar, int version) { SerializeCells(ar, version); }

void CSplineStartRow::Serialize(CArchive& ar, int version) { SerializeCells(ar, version); }

void CSplineStartRow::GetBeginDirection(double length, CDoublePoint* tip, double* angle, int* cutRow,
                                        int* cutIndex, CDoublePoint* cut, int trim) {
  // With a length of zero nothing is trimmed: tip, angle and cut keep the caller's values.
  if (length == 0.0) {
    *cutRow = 1;
    *cutIndex = -1;
    return;
  }
  const CGeometryRow* previous = PreviousRow();
  CGeometryRow* next = Neighbour(+1);
  if (previous != nullptr && previous->GetPoints().GetSize() > 0) *tip = previous->GetPoints()[0];
  if (trim != 0 && next != nullptr) {
    // The search runs forward from the next row, with the tip as centre and length as radius.
    next->FindLineEndCut(*tip, length, +1, angle, cutRow, cutIndex, cut);
    return;
  }
  *cutRow = 1;
  *cutIndex = -1;
  // If the next row is a knot, its points are the repeated start, t = 0, t = 1/32 and so on, so
  // index 2 is the first sample past the start and gives the direction in which the curve leaves.
  if (next != nullptr && next->GetPoints().GetSize() > 2) {
    const CDoublePoint toward = next->GetPoints()[2];
    *angle = std::atan2(toward.y - tip->y, toward.x - tip->x);
  }
}

void CSplineStartRow::FindLineEndCut(CDoublePoint centre, double radius, int step, double* angle, int* cutRow,
                                     int* cutIndex, CDoublePoint* cut) {
  const int direction = step < 0 ? -1 : 1;
  // Going back stops short of row 0: at row 1 a negative step gives 1 - 1 = 0 and the search ends
  // here, while a forward step gives 2 and goes on. A step of 0 counts as forward.
  if (m_RowIndex + direction != 0) {
    CGeometryRow* further = Neighbour(direction);
    if (further != nullptr) {
      further->FindLineEndCut(centre, radius, step, angle, cutRow, cutIndex, cut);
      return;
    }
  }
  // The whole path lies inside the circle: the cut falls on the centre.
  const CGeometryRow* previous = PreviousRow();
  if (previous != nullptr && previous->GetPoints().GetSize() > 0) {
    const CDoublePoint p = previous->GetPoints()[0];
    *angle = std::atan2(p.y - centre.y, p.x - centre.x);
  }
  *cutRow = m_RowIndex;
  *cutIndex = 0;
  *cut = centre;
}

// Aims the control point from the previous row's end toward the next row's cells 2 and 3, so those
// should be up to date first. If a neighbour or cell is missing, A and B stay as they are.
void CSplineStartRow::UpdateSplineTangents() {
  const CGeometryRow* previous = PreviousRow();
  CGeometryRow* next = Neighbour(+1);
  if (previous == nullptr || next == nullptr) return;
  const CCell* nextA = next->GetCell(2);
  const CCell* nextB = next->GetCell(3);
  if (nextA == nullptr || nextB == nullptr) return;
  const double px = previous->X.GetValue();
  const double py = previous->Y.GetValue();
  const double angle = std::atan2(nextB->GetDouble() - py, nextA->GetDouble() - px);
  // Half the straight distance to the next row's X/Y sets the reach. From (0, 0), with the next
  // row at (6, 8) and its cells 2 and 3 at (4, 0), the angle is 0 and the length 10 / 2 = 5, so
  // the new point is (5, 0).
  const double length = std::hypot(px - next->X.GetValue(), py - next->Y.GetValue()) / 2.0;
  SetUnlessUser(A, px + std::cos(angle) * length);
  SetUnlessUser(B, py + std::sin(angle) * length);
}

void CSplineStartRow::DrawPath(const CDoublePoint*, int, const CDoublePoint*, int) {
  const int mode = m_pOwner == nullptr ? -1 : m_pOwner->GetGeometryEditMode();
  const bool active = SplineEditState().GetActiveRow(m_pOwner) == this;
  if ((mode == 8 || mode == 5 || mode == 11) && active) {
    DrawControlLines();
    // Drawing the control lines can leave the pen elsewhere, so it is put back at the chain start
    // before the next row draws.
    MoveDeviceTo(LocalToWorld(m_pOwner, ChainStart()));
  }
  CGeometryRow* next = Neighbour(+1);
  // Mode 8 draws the first knot whether or not this row is active. In modes 5 and 11 an active row
  // shows just its control lines and an inactive one just the knot.
  const bool drawFirstKnot = mode == 8 || ((mode == 5 || mode == 11) && !active);
  if (drawFirstKnot && next != nullptr) next->DrawPath(nullptr, -1, nullptr, -1);
}

int CSplineStartRow::HitTestHandles(CDoublePoint p, CHitResult* hit, int) {
  if (!IsSplineHandleTool(m_pOwner) || IsSplineVertexLocked(m_pOwner)) return 0;
  // p is compared with A and B directly, so it has to be in local coordinates. At a scale of 0.5
  // the box reaches 10 * 0.5 = 5 units to each side, edges included.
  const double unit = 10.0 * ScalePerZoom(m_pOwner);
  const double x = A.GetValue();
  const double y = B.GetValue();
  if (!(p.x >= x - unit && p.x <= x + unit && p.y >= y - unit && p.y <= y + unit)) return 0;
  // Part 1 matches the handle number that MoveHandleBy takes for A/B.
  hit->part = 1;
  hit->kind = 11;
  hit->point = LocalToWorld(m_pOwner, CDoublePoint(x, y));
  return 1;
}

int CSplineStartRow::DrawControlLines() {
  CPageContext* context = m_pOwner == nullptr ? nullptr : m_pOwner->GetPageContext();
  if (context == nullptr || context->GetOutputDevice() == nullptr) return 0;
  DrawSplineControlLine(m_pOwner, ChainStart(), CDoublePoint(A.GetValue(), B.GetValue()));
  return 1;
}

void CSplineStartRow::DrawHandles(int mode, int state) {
  if (!IsSplineHandleTool(m_pOwner)) return;
  DrawControlLines();
  CPageContext* context = m_pOwner->GetPageContext();
  const IGeometryOwnerServices& services = GeometryOwnerServices();
  const POINT at = LocalToDevice(m_pOwner, CDoublePoint(A.GetValue(), B.GetValue()));
  // The units digit of mode decides first: 11 % 10 = 1 draws state 5 even on a locked vertex,
  // while 10 % 10 = 0 goes on to the lock test and the given state.
  if (mode % 10 != 0) {
    services.DrawHandleMark(context, at, 96, 5);
  } else if (IsSplineVertexLocked(m_pOwner)) {
    services.DrawFixedHandleMark(context, at);
  } else {
    services.DrawHandleMark(context, at, 96, state);
  }
  COutputDevice* device = context == nullptr ? nullptr : context->GetOutputDevice();
  if (device == nullptr) return;
  const POINT start = LocalToDevice(m_pOwner, ChainStart());
  device->MoveTo(start.x, start.y);
}

CGeometryRow* CSplineStartRow::Clone(CMapObject* newOwner) { return CopyOrNone(*this, newOwner); }

void CSplineStartRow::CopyFrom(const CGeometryRow& source, CMapObject* newOwner) {
  CGeometryRow::CopyFrom(source, newOwner);
  // A source of another row type hands over only what the base class copies; A and B then keep
  // their values.
  const auto* start = dynamic_cast<const CSplineStartRow*>(&source);
  if (start == nullptr) return;
  A.CopyFrom(start->A);
  B.CopyFrom(start->B);
}

void CSplineStartRow::ExtendBounds(const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                                   int fromCells) {
  if (fromCells != 0) return;
  const CDoublePoint p =
      GeometryOwnerServices().LocalToOuter(m_pOwner, transform, CDoublePoint(X.GetValue(), Y.GetValue()));
  if (p.x < min->x) min->x = p.x;
  if (p.x > max->x) max->x = p.x;
  if (p.y < min->y) min->y = p.y;
  if (p.y > max->y) max->y = p.y;
}

void CSplineStartRow::AddHandleBounds(CDoubleRect* rect, int) {
  ExtendSplineHandleBox(rect, LocalToWorld(m_pOwner, CDoublePoint(A.GetValue(), B.GetValue())));
}

void CSplineStartRow::UpdateDependentCells() {
  const CGeometryRow* previous = PreviousRow();
  if (previous == nullptr) return;
  const double px = previous->X.GetValue();
  const double py = previous->Y.GetValue();
  if (m_pOwner != nullptr && m_pOwner->GetGeometryEditMode() != -1) {
    // These shifts need the old X and Y, so they must come before X and Y are overwritten below.
    // With X = 2, A = 3 and the previous row now at 5, A becomes 3 + 5 - 2 = 6 and X then becomes
    // 5.
    SetUnlessUser(A, A.GetValue() + px - X.GetValue());
    SetUnlessUser(B, B.GetValue() + py - Y.GetValue());
    if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&A, OwnerWidthCell());
    if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&B, OwnerHeightCell());
  }
  SetUnlessUser(X, px);
  SetUnlessUser(Y, py);
  const CPageContext* context = m_pOwner == nullptr ? nullptr : m_pOwner->GetPageContext();
  // X and Y take the new values in either case, but are tied to the owner's size only while the
  // context has a current page.
  if (context != nullptr && context->GetCurrentPage() != nullptr) {
    if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&X, OwnerWidthCell());
    if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&Y, OwnerHeightCell());
  }
}

void CSplineStartRow::UpdateScaleFactors() {
  CGeometryRow::UpdateScaleFactors();
  // A and B can shift in this call, so their factors are refreshed after it.
  UpdateDependentCells();
  RefreshScaleFactor(A, OwnerWidth());
  RefreshScaleFactor(B, OwnerHeight());
}

void CSplineStartRow::MoveVertexTo(CDoublePoint page) {
  const CDoublePoint q = WorldToLocal(m_pOwner, page);
  // A non-zero active handle means the control point is being dragged; 0 means the vertex.
  if (SplineEditState().GetActiveHandle(m_pOwner) != 0) {
    SetUnlessUser(A, q.x);
    SetUnlessUser(B, q.y);
  } else {
    SetUnlessUser(X, q.x);
    SetUnlessUser(Y, q.y);
  }
  CGeometryRow::MoveVertexTo(page);
}

void CSplineStartRow::MoveHandleBy(double dx, double dy, int handle) {
  if (handle == 0) {
    SetUnlessUser(X, X.GetValue() + dx);
    SetUnlessUser(Y, Y.GetValue() + dy);
  } else if (handle == 1) {
    SetUnlessUser(A, A.GetValue() + dx);
    SetUnlessUser(B, B.GetValue() + dy);
  }
  UpdateDependentCells();
  // This also reaches the next row, whose span bends with A and B.
  ComputePoints();
}

void CSplineStartRow::RebindFormulas() {
  CGeometryRow::RebindFormulas();
  RebindCell(A, OwnerWidthCell());
  RebindCell(B, OwnerHeightCell());
}

void CSplineStartRow::CollectCells(std::vector<CCell*>& cells) {
  CGeometryRow::CollectCells(cells);
  cells.push_back(&A);
  cells.push_back(&B);
}

void CSplineStartRow::Offset(const CDoublePoint* offset) {
  MovePointCells(*offset, {{&X, &Y}, {&A, &B}});
  ReportCellsChanged({&X, &Y, &A, &B});
}

void CSplineStartRow::ComputePoints() {
  m_Points.SetSize(1);
  const CDoublePoint page = LocalToWorld(m_pOwner, CDoublePoint(X.GetValue(), Y.GetValue()));
  // Each coordinate is tested by itself: a page point of (NaN, 4) is stored as (0, 4), which keeps
  // non-finite numbers out of the cache.
  m_Points[0] = CDoublePoint(std::isfinite(page.x) ? page.x : 0.0, std::isfinite(page.y) ? page.y : 0.0);
  CGeometryRow* next = Neighbour(+1);
  if (next != nullptr) next->ComputePoints();
}

int CSplineStartRow::GetArchiveCode() const { return ArchiveSplineStartRow; }

int CSplineStartRow::OwnsCell(const CCell* cell) const {
  return (cell == &A || cell == &B) ? 1 : CGeometryRow::OwnsCell(cell);
}

CCell* CSplineStartRow::GetCell(int cellNumber) {
  // UpdateSplineTangents asks its next row for these same numbers, so they must not be renumbered
  // on one side alone.
  if (cellNumber == 2) return &A;
  if (cellNumber == 3) return &B;
  return CGeometryRow::GetCell(cellNumber);
}

// The first span belongs to the next row, so this row has no segment to test. The four methods
// report no crossing and leave their output arguments untouched.
int CSplineStartRow::FindCrossingForward(const CGeometrySection*, CDoublePoint*, int*) { return -1; }
int CSplineStartRow::IntersectSegmentForward(const CDoublePoint*, const CDoublePoint*, CDoublePoint*, int*) {
  return 0;
}
int CSplineStartRow::FindCrossingBackward(const CGeometrySection*, CDoublePoint*, int*) { return -1; }
int CSplineStartRow::IntersectSegmentBackward(const CDoublePoint*, const CDoublePoint*, CDoublePoint*, int*) {
  return 0;
}

void CSplineStartRow::WriteInsetFormulas(int control) {
  CGeometryRow::WriteInsetFormulas(control);
  WriteSplineInsetFormula(A, control, OwnerWidth(), true);
  WriteSplineInsetFormula(B, control, OwnerHeight(), false);
}
