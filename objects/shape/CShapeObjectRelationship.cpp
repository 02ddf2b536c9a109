// A relationship's curve bows out symmetrically: each control point stands
// half the length of the line away from its end, on the side away from the
// topic glued there.
#include <cmath>

#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "core/GeometryHelpers.h"
#include "core/NumericHelpers.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "geometry/GeometryOwner.h"
#include "objects/mapobject/GroupFrame.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CShapeObject.h"

namespace {

constexpr int RelationshipElementType = 21;

// The control point for end p of the line p-q, at distance h from p on the
// perpendicular through p, on the side away from box.
CDoublePoint ControlPointFor(const CDoublePoint& pb, const CDoublePoint& pe, const CDoublePoint& p,
                             const CDoublePoint& q, double h, const CDoubleRect& box) {
  CDoublePoint l;
  CDoublePoint m;
  if (CompareWithTolerance(pb.x, pe.x, 0.0001) == 0) {
    l = CDoublePoint(pb.x - h, p.y);
    m = CDoublePoint(pb.x + h, p.y);
  } else if (CompareWithTolerance(pb.y, pe.y, 0.0001) == 0) {
    l = CDoublePoint(p.x, pb.y - h);
    m = CDoublePoint(p.x, pb.y + h);
  } else {
    const double s = -(pb.x - pe.x) / (pb.y - pe.y);
    const double c = p.y - s * p.x;
    const double u = p.x - (c - p.y) * s;
    const double d = u * u - (p.x * p.x + (c - p.y) * (c - p.y) - h * h) * (s * s + 1.0);
    if (d < 0.0) return p;
    l.x = (u + std::sqrt(d)) / (s * s + 1.0);
    m.x = (u - std::sqrt(d)) / (s * s + 1.0);
    l.y = s * l.x + c;
    m.y = s * m.x + c;
  }
  return PickPointByMirror(l, m, p, q, box);
}

}  // namespace

void CShapeObject::UpdateRelationshipPath() {
  if (GetElementType() != RelationshipElementType || m_pGluedBegin == nullptr || m_pGluedEnd == nullptr) return;
  if (m_Sections.GetSize() != 1 || m_Sections[0]->GetRowCount() != 3) return;
  CGeometryRow* start = m_Sections[0]->GetRow(1);
  CGeometryRow* knot = m_Sections[0]->GetRow(2);
  if (start->GetRowType() != RowSplineStart || knot->GetRowType() != RowSplineKnot) return;
  CCell* startA = start->GetCell(2);
  CCell* startB = start->GetCell(3);
  CCell* knotA = knot->GetCell(2);
  CCell* knotB = knot->GetCell(3);
  if (startA == nullptr || startB == nullptr || knotA == nullptr || knotB == nullptr) return;

  const CDoublePoint pb =
      GroupToPage(GetOwningGroup(), CDoublePoint(PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue()));
  const CDoublePoint pe =
      GroupToPage(GetOwningGroup(), CDoublePoint(PeekLineEnds().EndX.GetValue(), PeekLineEnds().EndY.GetValue()));
  const CDoubleRect beginBox = m_pGluedBegin->GetSideBox();
  const CDoubleRect endBox = m_pGluedEnd->GetSideBox();
  const double h = std::hypot(pe.x - pb.x, pe.y - pb.y) / 2.0;
  if (h < topic_formulas::DrawingScale(this) * 0.001) return;

  const CDoublePoint c1 = ::WorldToLocal(this, ControlPointFor(pb, pe, pb, pe, h, beginBox));
  const CDoublePoint c2 = ::WorldToLocal(this, ControlPointFor(pb, pe, pe, pb, h, endBox));
  // The curve is the program's own: its control points are written even
  // where a formula guards them.
  startA->SetDouble(c1.x);
  startB->SetDouble(c1.y);
  knotA->SetDouble(c2.x);
  knotB->SetDouble(c2.y);
  SetStateFlags(PendingUpdate::UpdateRowSegments | PendingUpdate::UpdateGeometry);
}
