// The Start row: the first vertex of a section, the current point its
// path is drawn from and the first point of its polygon.
#include "geometry/CStartRow.h"

#include "core/CArchiveStream.h"
#include "core/CPageContext.h"
#include "geometry/CGeometrySection.h"
#include "geometry/GeometryOwner.h"
#include "geometry/PagePointMapping.h"
#include "objects/mapobject/CMapObject.h"

// Gives a section its first vertex, held in X/Y as local coordinates and cached in m_Points as one
// page point. Drawing and the polygon methods read that cache, so ComputePoints must run after X
// or Y changes. Moving the vertex can reach other rows too: MoveVertexTo refreshes the second row,
// and in a closed section the last row may be evaluated again.
static_assert(sizeof(CStartRow) <= CGeometryRow::kLargestSize);

CStartRow::CStartRow() {
  m_RowType = RowStart;
  m_Points.SetSize(1);
}

// The row index argument is ignored, because a start row is row 0 of its section.
CStartRow::CStartRow(CMapObject* owner, int, CGeometrySection* section, int sectionIndex)
    : CGeometryRow(owner, 0, section, sectionIndex) {
  m_RowType = RowStart;
  m_Points.SetSize(1);
}

CStartRow::~CStartRow() = default;

void CStartRow::MoveToOwner(CMapObject* newOwner) {
  X.ClearFormula();
  Y.ClearFormula();
  // The mapping still needs the old owner, so m_pOwner changes only after the new local point is
  // worked out.
  const CDoublePoint local =
      WorldToLocal(newOwner, LocalToWorld(m_pOwner, CDoublePoint(X.GetValue(), Y.GetValue())));
  X.SetDouble(local.x);
  Y.SetDouble(local.y);
  m_pOwner = newOwner;
  X.SetScaledReference(OwnerWidthCell(), 0.0);
  Y.SetScaledReference(OwnerHeightCell(), 0.0);
}

void CStartRow::EmptyHookA() {}

void CStartRow::Serialize(CArchiveStream& ar, int version) { CGeometryRow::Serialize(ar, version); }

void CStartRow::Serialize(CArchive& ar, int version) { CGeometryRow::Serialize(ar, version); }

void CStartRow::DrawPath(const CDoublePoint*, int, const CDoublePoint*, int) {
  if (m_Points.GetSize() > 0) MoveDeviceTo(m_Points[0]);
}

int CStartRow::CollectDevicePoints(CDevicePointArray* array, const CDoublePoint*) {
  if (array == nullptr || m_Points.GetSize() == 0) return 0;
  // The result is 0 with or without a point added, so it cannot be read as a count.
  array->Add(PageToClampedDevice(m_pOwner, m_Points[0]));
  return 0;
}

int CStartRow::HitTestHandles(CDoublePoint p, CHitResult* hit, int) {
  if (m_pOwner != nullptr && (m_pOwner->m_Protection & LockVertex) != 0) return 0;
  return HitTestVertex(p, hit);
}

void CStartRow::DrawHandles(int mode, int state) {
  CPageContext* context = m_pOwner == nullptr ? nullptr : m_pOwner->GetPageContext();
  const POINT at = LocalToDevice(m_pOwner, CDoublePoint(X.GetValue(), Y.GetValue()));
  const IGeometryOwnerServices& services = GeometryOwnerServices();
  // The lock outranks mode and state. Otherwise the tens of mode decide: 12 / 10 = 1 draws state
  // 5, while 7 / 10 = 0 draws the given state.
  if (m_pOwner != nullptr && (m_pOwner->m_Protection & LockVertex) != 0) {
    services.DrawFixedHandleMark(context, at);
  } else {
    services.DrawHandleMark(context, at, 48, mode / 10 != 0 ? 5 : state);
  }
}

CGeometryRow* CStartRow::Clone(CMapObject* newOwner) {
  CStartRow* clone = new CStartRow();
  clone->CopyFrom(*this, newOwner);
  return clone;
}

void CStartRow::ExtendBounds(const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                             int fromCells) {
  CDoublePoint p;
  // With fromCells the live cells go through transform. Without it the cached page point is used
  // as it stands, and if there is none, min and max stay untouched.
  if (fromCells != 0) {
    p = GeometryOwnerServices().LocalToOuter(m_pOwner, transform, CDoublePoint(X.GetValue(), Y.GetValue()));
  } else if (m_Points.GetSize() > 0) {
    p = m_Points[0];
  } else {
    return;
  }
  // The box is only ever widened, so min and max must hold usable starting values.
  if (p.x < min->x) min->x = p.x;
  if (p.x > max->x) max->x = p.x;
  if (p.y < min->y) min->y = p.y;
  if (p.y > max->y) max->y = p.y;
}

void CStartRow::MoveVertexTo(CDoublePoint page) {
  const CDoublePoint local = WorldToLocal(m_pOwner, page);
  SetUnlessUser(X, local.x);
  SetUnlessUser(Y, local.y);
  UpdateDependentCells();
  ComputePoints();
  CGeometryRow* second = Neighbour(+1);
  if (second != nullptr) {
    // The second row first takes over the moved start, then computes its points from it.
    second->UpdateDependentCells();
    second->ComputePoints();
  }
  const int rows = SectionRowCount();
  // In mode 8 a spline start in second place has the rows at index 2 and 3 re-aimed, provided they
  // are knots. With three rows only index 2 is touched, and this path returns before the
  // closed-section step.
  if (m_pOwner != nullptr && m_pOwner->GetGeometryEditMode() == 8 && second != nullptr &&
      second->GetRowType() == RowSplineStart) {
    if (rows >= 3) {
      CGeometryRow* third = m_pSection->GetRow(2);
      if (third->GetRowType() != RowSplineKnot) return;
      third->UpdateSplineTangents();
      third->ComputePoints();
    }
    if (rows >= 4) {
      CGeometryRow* fourth = m_pSection->GetRow(3);
      if (fourth->GetRowType() == RowSplineKnot) {
        fourth->UpdateSplineTangents();
        fourth->ComputePoints();
      }
    }
    return;
  }
  if (m_pSection != nullptr && m_pSection->m_Closed != 0 && rows > 0) {
    CGeometryRow* last = m_pSection->GetRow(rows - 1);
    // X and Y are evaluated again only now that the start has moved; the last row's dependent
    // cells and points build on them and so come after.
    last->X.ForceEvaluate();
    last->Y.ForceEvaluate();
    last->UpdateDependentCells();
    last->ComputePoints();
  }
}

void CStartRow::MoveHandleBy(double dx, double dy, int handle) {
  if (handle != 0) return;
  SetUnlessUser(X, X.GetValue() + dx);
  SetUnlessUser(Y, Y.GetValue() + dy);
  const int rows = SectionRowCount();
  if (m_pSection == nullptr || m_pSection->m_Closed == 0 || rows == 0) return;
  CGeometryRow* last = m_pSection->GetRow(rows - 1);
  // The old position must be read before the evaluation, since the handles move by the difference.
  // If X goes from 4 to 6, moveX is 2, and handles 1 and 2 of a closing knot both shift by 2 to
  // keep their place relative to it.
  const double oldX = last->X.GetValue();
  const double oldY = last->Y.GetValue();
  last->X.ForceEvaluate();
  last->Y.ForceEvaluate();
  if (last->GetArchiveCode() == ArchiveSplineKnotRow) {
    const double moveX = last->X.GetValue() - oldX;
    const double moveY = last->Y.GetValue() - oldY;
    last->MoveHandleBy(moveX, moveY, 1);
    last->MoveHandleBy(moveX, moveY, 2);
  }
}

void CStartRow::RebindFormulas() { CGeometryRow::RebindFormulas(); }

void CStartRow::ComputePoints() { ComputePagePoints(CPagePointMapping(m_pOwner)); }

// The mapping comes in as an argument, so one built for the owner can be used again; ComputePoints
// builds its own.
void CStartRow::ComputePagePoints(const CPagePointMapping& toPage) {
  m_Points.SetSize(1);
  m_Points[0] = toPage(CDoublePoint(X.GetValue(), Y.GetValue()));
}

int CStartRow::GetArchiveCode() const { return ArchiveStartRow; }

void CStartRow::AddDevicePoints(CDevicePointArray* array, POINT* last, const CDoublePoint* origin,
                                const CDoublePoint* scale) {
  if (m_Points.GetSize() == 0) return;
  const CDoublePoint& p = m_Points[0];
  // With p.x = 5, origin->x = 1 and scale->x = 10, the device x is (5 - 1) * 10 = 40 before
  // clamping. The same point goes to last and to array, so the two agree.
  const POINT device{ClampDeviceCoordinate((p.x - origin->x) * scale->x),
                     ClampDeviceCoordinate((p.y - origin->y) * scale->y)};
  *last = device;
  array->Add(device);
}

// No segment leads into the first vertex, so these four find nothing and write no output.
int CStartRow::FindCrossingForward(const CGeometrySection*, CDoublePoint*, int*) { return -1; }
int CStartRow::IntersectSegmentForward(const CDoublePoint*, const CDoublePoint*, CDoublePoint*, int*) { return 0; }
int CStartRow::FindCrossingBackward(const CGeometrySection*, CDoublePoint*, int*) { return -1; }
int CStartRow::IntersectSegmentBackward(const CDoublePoint*, const CDoublePoint*, CDoublePoint*, int*) { return 0; }

void CStartRow::CopyFrom(const CGeometryRow& source, CMapObject* newOwner) {
  CGeometryRow::CopyFrom(source, newOwner);
}

// Moves X and Y as one pair and, unlike Offset in the spline start row, makes no
// ReportCellsChanged call.
void CStartRow::OffsetCells(const CDoublePoint* offset) { MovePointCells(*offset, {{&X, &Y}}); }
