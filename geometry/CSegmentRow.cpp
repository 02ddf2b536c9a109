// The segment row: operations shared by lines and arcs (handles, editing,
// formulas, line-end cuts) and the dispatch of the curve work on the type.
#include "geometry/CSegmentRow.h"

#include <algorithm>
#include <cmath>

#include "core/CArchiveStream.h"
#include "core/CDrawing.h"
#include "core/COutputDevice.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/NumericHelpers.h"
#include "geometry/ArcSegment.h"
#include "geometry/CGeometrySection.h"
#include "geometry/EllipticalArcSegment.h"
#include "geometry/GeometryOwner.h"
#include "geometry/PagePointMapping.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CGdiObject.h"

// A large map holds tens of thousands of segment rows: beyond the base row
// they carry their four cells and the arc pointer, and no padding.
static_assert(sizeof(CSegmentRow) == sizeof(CGeometryRow) + 4 * sizeof(CDoubleCell) + sizeof(void*));
static_assert(sizeof(CSegmentRow) <= CGeometryRow::kLargestSize);

namespace {

// A NaN coordinate gives a NaN distance, for which both the "inside the radius" and the "outside
// the radius" tests below are false.
double Distance(CDoublePoint a, CDoublePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The angle is in radians from -pi to pi. Two equal points give 0, which is the direction reported
// when a path has no second distinct point.
double AngleOf(CDoublePoint from, CDoublePoint to) { return std::atan2(to.y - from.y, to.x - from.x); }

// Without an owner or a page context the answer is false, so callers that got true may use the
// owner's page context without testing it again.
bool IsPointEditingTool(const CMapObject* owner) {
  const CPageContext* context = owner == nullptr ? nullptr : owner->GetPageContext();
  return context != nullptr && (context->m_Tool == 5 || context->m_Tool == 7);
}

bool IsVertexLocked(const CMapObject* owner) { return owner != nullptr && (owner->m_Protection & LockVertex) != 0; }

// Brings an angle into the range above -pi up to and including pi: 3*pi/2 becomes -pi/2, and -pi
// becomes pi. It moves one turn per step, so it needs a finite angle of modest size.
double NormalizeHalfTurn(double a) {
  while (a <= -GeomPi) a += GeomTwoPi;
  while (a > GeomPi) a -= GeomTwoPi;
  return a;
}

// Auto-scale marks from files become automatic ellipse formulas, keeping
// the independent marks.
void MarkAutoEllipse(CDoubleCell& cell) {
  // The kind byte is read once and rebuilt from three kept bits plus the two new ones; other bits
  // it held are dropped. A cell without the auto-scale mark is left as it is.
  const BYTE kind = cell.GetKind();
  if ((kind & CellAutoScaleMark) == 0) return;
  cell.SetKindByte(static_cast<BYTE>((kind & (CellReferenced | CellGlueMark | CellNoReferences)) | CellFormula |
                                     CellAutoEllipseMark));
}

}  // namespace

CSegmentRow::CSegmentRow() { m_RowType = RowLineTo; }

CSegmentRow::CSegmentRow(CMapObject* owner, int rowIndex, CGeometrySection* section, int sectionIndex, int type)
    : CGeometryRow(owner, rowIndex, section, sectionIndex) {
  // C and D are bound to the owner's size just for the two curve types; in a line row they stay
  // unbound. The flag set here makes ArcValues answer with the new-row curve values until Arc() is
  // first called.
  m_RowType = type;
  m_StartsAsNewRow = true;
  CCell* width = OwnerWidthCell();
  CCell* height = OwnerHeightCell();
  A.SetScaledReference(width, 0.0);
  B.SetScaledReference(height, 0.0);
  if (type == RowArcTo || type == RowEllipseTo) {
    C.SetScaledReference(width, 0.0);
    D.SetScaledReference(height, 0.0);
  }
}

CSegmentRow::~CSegmentRow() = default;

// Read access that never allocates. Rows whose curve values were never written share one of two
// static sets: a quarter-turn sweep with a pass angle of about pi/4 for a row built as new, or the
// default values for others. A reference taken here does not follow a later first call of Arc(),
// because that call moves the row to its own block.
const CSegmentRow::CArcValues& CSegmentRow::ArcValues() const {
  static const CArcValues kRead;
  static const CArcValues kNew = [] {
    CArcValues values;
    values.m_Sweep = GeomHalfPi;
    values.m_PassAngle = 0.785398163375;
    return values;
  }();
  if (m_Arc != nullptr) return *m_Arc;
  return m_StartsAsNewRow ? kNew : kRead;
}

CSegmentRow::CArcValues& CSegmentRow::Arc() {
  // The argument is evaluated while m_Arc is still null, so the new block starts with the same
  // values readers have seen so far. Code that just reads should call ArcValues(), since this call
  // costs memory for the row.
  if (m_Arc == nullptr) m_Arc = std::make_unique<CArcValues>(ArcValues());
  return *m_Arc;
}

void CSegmentRow::MoveToOwner(CMapObject* newOwner) {
  for (CDoubleCell* cell : {&X, &Y, &A, &B, &C, &D}) cell->ClearFormula();
  // The end and control points go from the old owner's local system through world coordinates into
  // the new owner's, so they keep their place on the page. Both conversions must come before
  // m_pOwner changes. C and D are not converted.
  const CDoublePoint end = WorldToLocal(newOwner, LocalToWorld(m_pOwner, CDoublePoint(X.GetValue(), Y.GetValue())));
  const CDoublePoint control =
      WorldToLocal(newOwner, LocalToWorld(m_pOwner, CDoublePoint(A.GetValue(), B.GetValue())));
  X.SetDouble(end.x);
  Y.SetDouble(end.y);
  A.SetDouble(control.x);
  B.SetDouble(control.y);
  m_pOwner = newOwner;
  CCell* width = OwnerWidthCell();
  CCell* height = OwnerHeightCell();
  // The cells are now tied to the new owner's size cells. The factors passed are 0.0 and are not
  // derived from the converted values; UpdateScaleFactors is what refreshes them against the
  // owner's size.
  X.SetScaledReference(width, 0.0);
  A.SetScaledReference(width, 0.0);
  C.SetScaledReference(width, 0.0);
  Y.SetScaledReference(height, 0.0);
  B.SetScaledReference(height, 0.0);
  D.SetScaledReference(height, 0.0);
}

// Adds the object's rotation to the angle in D. A single flip mirrors the shape and so reverses
// the sign of D, while two flips cancel out: with a rotation of 30 degrees and D at 10 degrees the
// result is 40, or 20 with one flip. The row type is not tested, and D is an angle in ellipse rows
// but a coordinate in arc rows.
void CSegmentRow::AdjustAngleForOwner(CMapObject* object) {
  if (object == nullptr) return;
  CShapeCellBlock* cells = object->GetTransformCells();
  const bool oneFlip = (cells->FlipX.GetValue() != 0) != (cells->FlipY.GetValue() != 0);
  double d = oneFlip ? cells->Angle.GetValue() - D.GetValue() : cells->Angle.GetValue() + D.GetValue();
  // Subtracting a turn from an infinite value leaves it infinite, so the loops below would not
  // end; D keeps its old value instead.
  if (!std::isfinite(d)) return;
  // A huge angle from a file must not hold the loops below.
  if (std::fabs(d) > 1.0e6) d = std::fmod(d, GeomTwoPi);
  while (d - GeomTwoPi >= 0.000001) d -= GeomTwoPi;
  while (d <= 0) d += GeomTwoPi;
  // The loops leave d above 0 and at most a hair over a full turn. Anything within 0.000001 of the
  // full turn becomes 0, including an exact 0, which the second loop had just raised to a full
  // turn.
  if (GeomTwoPi - d < 0.000001) d = 0;
  D.SetDouble(d);
}

// Writes the automatic aspect formula into C and the angle formula into D. A formula without the
// automatic mark belongs to the user and is merely flagged as evaluated, and a plain value is
// skipped, so neither is overwritten.
void CSegmentRow::WriteEllipseFormulas() {
  if (m_RowType != RowEllipseTo) return;
  const char* templates[2] = {"_ELLIPSE_ASPECT(%f;%f;%d;%d)", "_ELLIPSE_ANGLE(%f;%f;%d;%d)"};
  CDoubleCell* cells[2] = {&C, &D};
  for (int i = 0; i < 2; ++i) {
    CDoubleCell& cell = *cells[i];
    if (cell.HasKind(CellFormula) && !cell.HasKind(CellAutoEllipseMark)) {
      cell.SetStateBits(CellEvaluated);
      continue;
    }
    if (cell.HasKind(CellPlainValue)) continue;
    CString text;
    // The formula text names section and row counted from 1: section index 0 and row index 2 are
    // written as 1 and 3. The centre is given as fractions of the shape's size, which Offset keeps
    // up to date.
    text.Format(templates[i], Arc().m_CentreFractionX, Arc().m_CentreFractionY, m_SectionIndex + 1, m_RowIndex + 1);
    cell.SetFormula(text);
    // This mark lets the next call recognise the formula as automatic and rewrite it with the
    // current centre fractions. Without it the test above would take the text for the user's own
    // and keep it.
    cell.SetKind(CellAutoEllipseMark);
    cell.CompileFormula(m_pOwner);
  }
}

void CSegmentRow::EmptyHookA() {}

template <class Archive>
void CSegmentRow::SerializeCells(Archive& ar, int version) {
  // The base part comes first, and the row type then decides which cells are in the stream: none
  // of A to D for a line, A and B for an arc, all four for an ellipse. The order of the calls is
  // the stored layout and must stay the same.
  SerializeBase(ar, version);
  if (m_RowType == RowArcTo || m_RowType == RowEllipseTo) {
    A.Serialize(ar);
    B.Serialize(ar);
  }
  if (m_RowType == RowEllipseTo) {
    C.Serialize(ar);
    D.Serialize(ar);
    MarkAutoEllipse(C);
    MarkAutoEllipse(D);
  }
}

void CSegmentRow::Serialize(CArchiveStream& ar, int version) { SerializeCells(ar, version); }

void CSegmentRow::Serialize(CArchive& ar, int version) { SerializeCells(ar, version); }

// A line's control point becomes a scaled reference again, the kind UpdateLineCells looks for
// before it puts the point back on the middle of the line. Curves keep their control point and are
// just rebound.
void CSegmentRow::ResetFormulas() {
  if (m_RowType == RowLineTo) {
    A.SetScaledReference(OwnerWidthCell(), 0.0);
    B.SetScaledReference(OwnerHeightCell(), 0.0);
  }
  RebindFormulas();
}

void CSegmentRow::GetLocalBounds(CDoublePoint* min, CDoublePoint* max) {
  // For a curve min and max are left untouched, so the caller must not rely on them. For a line
  // they are overwritten, not extended, and are in the owner's local units.
  if (m_RowType != RowLineTo) return;
  const CDoublePoint start = GetStartLocal();
  min->x = std::min(X.GetValue(), start.x);
  min->y = std::min(Y.GetValue(), start.y);
  max->x = std::max(X.GetValue(), start.x);
  max->y = std::max(Y.GetValue(), start.y);
}

int CSegmentRow::SetLinePoint(const CDoublePoint* page) {
  if (m_RowType == RowLineTo) {
    const CDoublePoint local = WorldToLocal(m_pOwner, *page);
    SetUnlessUser(X, local.x);
    SetUnlessUser(Y, local.y);
  }
  return 0;
}

double CSegmentRow::LineDirectionFrom(CDoublePoint tip, int step) const {
  // Forward: the first points of rows 1, 2, ...; backward: the last points
  // of the rows before this one down to the Start row.
  CDoublePoint q = tip;
  // With no section there is nothing to walk and the direction is 0. Otherwise rows that lie
  // exactly on the tip are passed over, since a zero-length piece has no direction; if every row
  // visited lies on the tip, q ends equal to it and the angle is 0 as well.
  if (m_pSection == nullptr) return 0.0;
  if (step > 0) {
    // The walk starts at row 1 of the section whatever row this is. With the tip at (0, 0) and
    // rows whose first points are (0, 0) and (3, 3), the first is skipped and the result is pi/4.
    for (int i = 1; i < m_pSection->GetRowCount(); ++i) {
      const CGeometryRowPoints& points = m_pSection->GetRow(i)->GetPoints();
      if (points.GetSize() == 0) continue;
      q = points[0];
      if (q.x != tip.x || q.y != tip.y) break;
    }
  } else {
    for (int i = m_RowIndex - 1; i >= 0; --i) {
      q = m_pSection->GetRow(i)->GetLastPoint();
      if (q.x != tip.x || q.y != tip.y) break;
    }
  }
  return AngleOf(tip, q);
}

void CSegmentRow::GetBeginDirection(double length, CDoublePoint* tip, double* angle, int* cutRow, int* cutIndex,
                                    CDoublePoint* cut, int trim) {
  // A zero length means no line end. Tip and angle are not written in this case, so the caller
  // must not read them; the index -1 says that the path is not cut.
  if (length == 0.0) {
    *cutRow = 1;
    *cutIndex = -1;
    return;
  }
  const CGeometryRow* previous = PreviousRow();
  *tip = previous != nullptr && previous->GetPoints().GetSize() > 0 ? previous->GetPoints()[0] : CDoublePoint();
  // With trim the path is shortened and the angle points at the cut, so the outline follows a
  // curve closely. Without it the path runs to its full end and just the direction is worked out.
  if (trim != 0) {
    FindLineEndCut(*tip, length, +1, angle, cutRow, cutIndex, cut);
    return;
  }
  *cutRow = 1;
  *cutIndex = -1;
  // A curve is aimed at its first flattened point, which approximates the tangent at the tip. A
  // line, or a curve without points, uses the search over the rows, which copes with zero-length
  // pieces.
  if (m_RowType != RowLineTo && m_Points.GetSize() > 0) {
    *angle = AngleOf(*tip, m_Points[0]);
  } else {
    *angle = LineDirectionFrom(*tip, +1);
  }
}

void CSegmentRow::GetEndDirection(double length, CDoublePoint* tip, double* angle, int* cutRow, int* cutIndex,
                                  CDoublePoint* cut, int trim) {
  if (length == 0.0) {
    *cutRow = SectionRowCount() - 1;
    *cutIndex = -1;
    return;
  }
  *tip = GetLastPoint();
  if (trim != 0) {
    FindLineEndCut(*tip, length, -1, angle, cutRow, cutIndex, cut);
    return;
  }
  *cutRow = SectionRowCount() - 1;
  *cutIndex = -1;
  const int n = m_Points.GetSize();
  // The last flattened point is the tip itself, so the direction comes from the one before it. A
  // curve with fewer than two points has none and falls back to the ends of the earlier rows.
  if (m_RowType != RowLineTo && n >= 2) {
    *angle = AngleOf(*tip, m_Points[n - 2]);
  } else {
    *angle = LineDirectionFrom(*tip, -1);
  }
}

void CSegmentRow::FindLineEndCut(CDoublePoint c, double r, int step, double* angle, int* cutRow, int* cutIndex,
                                 CDoublePoint* cut) {
  // Looks for the place where the path leaves the circle of radius r around the tip c, going
  // forward for step +1 and backward for -1. The distance is measured straight from c, not along
  // the path. Row and index tell the drawing where to cut, and the angle runs from the tip to the
  // cut. When this row does not leave the circle, the search may pass to a neighbour with the same
  // c and r.
  const CGeometryRow* previous = PreviousRow();
  const CDoublePoint s = previous != nullptr ? previous->GetLastPoint() : CDoublePoint();
  const int n = m_Points.GetSize();
  if (m_RowType == RowLineTo || n == 0) {
    const CDoublePoint e = n > 0 ? m_Points[n - 1] : s;
    if (step < 0) {
      // The line's end is inside the circle and its start outside, so the crossing lies on this
      // line. From (0, 0) to the tip (10, 0) with r = 3 the cut is at (7, 0) and the angle is pi.
      if (Distance(e, c) < r && Distance(s, c) > r) {
        *cut = CutSegmentWithCircle(s.x, s.y, e.x, e.y, c.x, c.y, r);
        *angle = AngleOf(c, *cut);
        *cutRow = m_RowIndex;
        *cutIndex = 0;
        return;
      }
      *cutRow = SectionRowCount() - 1;
      *cutIndex = -1;
      // No cut is made here; the direction comes from the nearest earlier row end that is at least
      // 3 units from the tip in x or y. The difference is truncated, so 2.9 counts as 2 and is
      // passed over, which keeps tiny steps next to the tip from turning the outline. If no row is
      // that far, the last one looked at is used.
      CDoublePoint q = c;
      for (int i = m_RowIndex - 1; i >= 0 && m_pSection != nullptr; --i) {
        q = m_pSection->GetRow(i)->GetLastPoint();
        if (std::abs(std::trunc(q.x - c.x)) > 2 || std::abs(std::trunc(q.y - c.y)) > 2) break;
      }
      *angle = AngleOf(c, q);
      return;
    }
    // The forward case mirrors the backward one: the start is inside the circle and the end
    // outside.
    if (Distance(e, c) > r && Distance(s, c) < r) {
      *cut = CutSegmentWithCircle(s.x, s.y, e.x, e.y, c.x, c.y, r);
      *angle = AngleOf(c, *cut);
      *cutRow = m_RowIndex;
      *cutIndex = 0;
      return;
    }
    // The line has a length but does not cross the circle from inside to outside, so the path
    // stays uncut and the outline points along the line. A line ending exactly on the tip has no
    // direction and hands the search to the next row.
    if (e.x != c.x || e.y != c.y) {
      *cutRow = 1;
      *cutIndex = -1;
      *angle = AngleOf(c, e);
      return;
    }
    CGeometryRow* next = Neighbour(+1);
    if (next != nullptr) {
      next->FindLineEndCut(c, r, step, angle, cutRow, cutIndex, cut);
      return;
    }
    *cutRow = 1;
    *cutIndex = -1;
    *angle = 0;
    return;
  }
  // A curve: walk its flattened points.
  int k = -1;
  if (step < 0) {
    // A curve flattened to a single point is treated as the straight piece from the previous row's
    // last point s to that point.
    if (n == 1) {
      if (Distance(s, c) > r) {
        *cut = CutSegmentWithCircle(s.x, s.y, m_Points[0].x, m_Points[0].y, c.x, c.y, r);
        k = 0;
      }
    } else if (Distance(m_Points[n - 1], c) > r) {
      *cut = CutSegmentWithCircle(c.x, c.y, m_Points[n - 1].x, m_Points[n - 1].y, c.x, c.y, r);
      k = 0;
    } else {
      // Going back from the tip, the first point outside the circle and its successor enclose the
      // crossing. With points at x = 0, 4, 8 and 10, the tip at 10 and r = 3, the point at 8 is
      // inside and the one at 4 outside: w is 1, the cut is at x = 7 and the index reported is 2,
      // the neighbour on the tip's side.
      for (int w = n - 2; w >= 1; --w) {
        if (Distance(m_Points[w], c) > r) {
          *cut = CutSegmentWithCircle(m_Points[w + 1].x, m_Points[w + 1].y, m_Points[w].x, m_Points[w].y, c.x, c.y, r);
          k = w;
          break;
        }
      }
    }
    if (k >= 0) {
      *angle = AngleOf(c, *cut);
      *cutRow = m_RowIndex;
      *cutIndex = k + 1;
      return;
    }
  } else {
    if (Distance(m_Points[0], c) > r) {
      *cut = CutSegmentWithCircle(c.x, c.y, m_Points[0].x, m_Points[0].y, c.x, c.y, r);
      k = 0;
    } else {
      // With the tip at x = 0, points at 2, 4 and 6 and r = 3, the first point outside is the one
      // at 4: the cut lies at x = 3 between points 0 and 1, and the index reported is 0, again the
      // neighbour on the tip's side.
      for (int w = 1; w < n; ++w) {
        if (Distance(m_Points[w], c) > r) {
          *cut = CutSegmentWithCircle(m_Points[w - 1].x, m_Points[w - 1].y, m_Points[w].x, m_Points[w].y, c.x, c.y, r);
          k = w;
          break;
        }
      }
    }
    if (k >= 0) {
      *angle = AngleOf(c, *cut);
      *cutRow = m_RowIndex;
      *cutIndex = k - 1;
      return;
    }
  }
  CGeometryRow* further = Neighbour(step < 0 ? -1 : +1);
  // The row count bounds the forward walk, and the missing neighbour ends it in either direction.
  // The base class then supplies the answer, apart from the index, which is set to this curve's
  // last point.
  if (m_RowIndex + step >= SectionRowCount() || further == nullptr) {
    CGeometryRow::FindLineEndCut(c, r, step, angle, cutRow, cutIndex, cut);
    *cutIndex = n - 1;
    return;
  }
  further->FindLineEndCut(c, r, step, angle, cutRow, cutIndex, cut);
}

void CSegmentRow::DrawPath(const CDoublePoint* beginCut, int beginIndex, const CDoublePoint* endCut, int endIndex) {
  if (m_RowType == RowLineTo) DrawLinePath(beginCut, beginIndex, endCut, endIndex);
  if (m_RowType == RowArcTo) DrawArcPath(*this, beginCut, beginIndex, endCut, endIndex);
  if (m_RowType == RowEllipseTo) DrawEllipsePath(*this, m_Points, beginCut, beginIndex, endCut, endIndex);
}

int CSegmentRow::CollectDevicePoints(CDevicePointArray* array, const CDoublePoint* page) {
  if (m_RowType == RowArcTo) return CollectArcDevicePoints(*this, array, page);
  if (m_RowType == RowEllipseTo) return CollectEllipseDevicePoints(*this, m_Points, array, page);
  return m_RowType == RowLineTo ? CollectLineDevicePoints(array, page) : 0;
}

int CSegmentRow::GetNearestPoint(CDoublePoint page, CDoublePoint* result) {
  if (m_RowType == RowLineTo) *result = GetNearestLinePoint(page);
  if (m_RowType == RowArcTo) *result = GetNearestArcPoint(*this, page);
  if (m_RowType == RowEllipseTo) *result = GetNearestEllipsePoint(*this, m_Points, page);
  return 1;
}

// A locked shape offers no handles at all. The vertex is tested before the control point, so it
// wins where the two overlap, and it can be hit with any tool, while the other handles need a
// point editing tool. The point p is in local units, as the line handle test compares it directly
// with A and B.
int CSegmentRow::HitTestHandles(CDoublePoint p, CHitResult* hit, int setActive) {
  if (IsVertexLocked(m_pOwner)) return 0;
  if (HitTestVertex(p, hit) != 0) return 1;
  if (!IsPointEditingTool(m_pOwner)) return 0;
  if (m_RowType == RowArcTo) return HitTestArcHandle(*this, p, hit);
  if (m_RowType == RowEllipseTo) return HitTestEllipseHandle(*this, p, hit, setActive);
  return m_RowType == RowLineTo ? HitTestLineHandle(p, hit) : 0;
}

void CSegmentRow::DrawHandles(int mode, int state) {
  CPageContext* context = m_pOwner == nullptr ? nullptr : m_pOwner->GetPageContext();
  const IGeometryOwnerServices& services = GeometryOwnerServices();
  const bool locked = IsVertexLocked(m_pOwner);
  // The active handle is drawn as active even on a locked shape; the lock changes the look of the
  // others.
  auto mark = [&](CDoublePoint local, int column, bool active) {
    const POINT at = LocalToDevice(m_pOwner, local);
    if (active) {
      services.DrawHandleMark(context, at, column, 5);
    } else if (locked) {
      services.DrawFixedHandleMark(context, at);
    } else {
      services.DrawHandleMark(context, at, column, state);
    }
  };
  const bool tool = IsPointEditingTool(m_pOwner);
  const CDoublePoint control(A.GetValue(), B.GetValue());
  if (tool) {
    // The mode packs two choices: a nonzero tens part makes the vertex active and the units digit
    // names another handle, 1 for the control point and 2 or 3 for the ends of an ellipse's axis.
    // Mode 10 thus marks the vertex and mode 2 the first axis end. Lines and arcs have one such
    // handle, so any nonzero digit selects it.
    if (m_RowType == RowLineTo) mark(control, 96, mode % 10 != 0);
    if (m_RowType == RowArcTo) mark(control, 80, mode % 10 != 0);
    if (m_RowType == RowEllipseTo) mark(control, 80, mode % 10 == 1);
  }
  // The context cannot be null in the axis block: axis needs tool, and the tool test is false
  // without a context.
  const bool axis = tool && m_RowType == RowEllipseTo && ArcValues().m_Sweep != 0.0;
  CDoublePoint e1;
  CDoublePoint e2;
  if (axis) {
    const CDoublePoint start = GetStartLocal();
    const CDoublePoint mid((X.GetValue() + start.x) / 2, (Y.GetValue() + start.y) / 2);
    // This inverts the computation in MoveHandleBy, which stores (length / reach) squared plus 1
    // in C. With a reach of 2 from the chord's middle to the control point and C at 5, the length
    // is sqrt(4) * 2 = 4, and dragging a handle to distance 4 gives 5 again.
    double length = std::sqrt(std::fabs(std::fabs(C.GetValue()) - 1)) * Distance(control, mid);
    double limitX = 6400.0;
    double limitY = 6400.0;
    // The limit of 6400 device units is turned into page units, so a very long axis keeps its
    // handles within that distance of the control point at the current zoom.
    limitX = context->DeviceToPageX(&limitX);
    limitY = context->DeviceToPageY(&limitY);
    length = std::min(length, std::min(std::fabs(limitX), std::fabs(limitY)));
    e1 = CDoublePoint(control.x + length * std::cos(D.GetValue()), control.y + length * std::sin(D.GetValue()));
    e2 = CDoublePoint(control.x - length * std::cos(D.GetValue()), control.y - length * std::sin(D.GetValue()));
    mark(e1, 96, mode % 10 == 2);
    mark(e2, 96, mode % 10 == 3);
  }
  mark(CDoublePoint(X.GetValue(), Y.GetValue()), 48, mode / 10 != 0);
  COutputDevice* device = context == nullptr ? nullptr : context->GetOutputDevice();
  if (axis && device != nullptr) {
    CPen pen(PS_SOLID, 1, RGB(150, 150, 150));
    CGdiObject* previous = device->SelectObject(&pen);
    const POINT a = LocalToDevice(m_pOwner, e1);
    const POINT b = LocalToDevice(m_pOwner, e2);
    device->MoveTo(a.x, a.y);
    device->LineTo(b.x, b.y);
    // The pen is a local object, so the device must get its previous pen back before this one is
    // destroyed at the end of the block.
    device->SelectObject(previous);
  }
}

CGeometryRow* CSegmentRow::Clone(CMapObject* newOwner) {
  // The caller owns the new row. It starts as a bare line row without an owner, and CopyFrom gives
  // it its content.
  CSegmentRow* clone = new CSegmentRow();
  clone->CopyFrom(*this, newOwner);
  return clone;
}

void CSegmentRow::ExtendBounds(const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                               int fromCells) {
  if (m_RowType == RowLineTo) ExtendLineBounds(transform, min, max, fromCells);
  if (m_RowType == RowArcTo) ExtendArcBounds(*this, transform, min, max, fromCells);
  if (m_RowType == RowEllipseTo) ExtendEllipseBounds(*this, m_Points, transform, min, max, fromCells);
}

void CSegmentRow::UpdateDependentCells() {
  if (m_RowType == RowLineTo) UpdateLineCells();
  if (m_RowType == RowArcTo) UpdateArcCells(*this);
  if (m_RowType == RowEllipseTo) UpdateEllipseCells(*this);
}

void CSegmentRow::UpdateScaleFactors() {
  CGeometryRow::UpdateScaleFactors();
  RefreshScaleFactor(A, OwnerWidth());
  RefreshScaleFactor(B, OwnerHeight());
  // In an arc C and D are a point that scales with the shape. In an ellipse they are a ratio and
  // an angle, for which a factor of width or height has no meaning.
  if (m_RowType == RowArcTo) {
    RefreshScaleFactor(C, OwnerWidth());
    RefreshScaleFactor(D, OwnerHeight());
  }
}

void CSegmentRow::MoveVertexTo(CDoublePoint page) {
  const CDoublePoint local = WorldToLocal(m_pOwner, page);
  SetUnlessUser(X, local.x);
  SetUnlessUser(Y, local.y);
  CGeometryRow::MoveVertexTo(page);
}

// Handle 0 is the vertex, 1 the control point, 2 and 3 the two ends of an ellipse's axis. For 0
// and 1 the movement is added to the current cell values, so calls accumulate. For 2 and 3 it is
// added to the drag anchor, which is not changed here, so dx and dy must be the whole movement
// since the anchor was set. Cells holding a user formula are meant to keep it, hence
// SetUnlessUser.
void CSegmentRow::MoveHandleBy(double dx, double dy, int handle) {
  if (handle == 0) {
    SetUnlessUser(X, X.GetValue() + dx);
    SetUnlessUser(Y, Y.GetValue() + dy);
    return;
  }
  if (handle == 1) {
    SetUnlessUser(A, A.GetValue() + dx);
    SetUnlessUser(B, B.GetValue() + dy);
    return;
  }
  if (handle != 2 && handle != 3) return;
  const CDoublePoint control(A.GetValue(), B.GetValue());
  const CDoublePoint start = GetStartLocal();
  const CDoublePoint mid((X.GetValue() + start.x) / 2, (Y.GetValue() + start.y) / 2);
  const double reach = Distance(control, mid);
  // A control point on the chord's midpoint gives no axis to measure by.
  if (!(reach > 0.0) || !std::isfinite(D.GetValue())) return;
  // The present angle is the fallback for a handle dropped exactly on the control point, where
  // there is no direction to measure.
  double a = NormalizeAngle(D.GetValue());
  const CDoublePoint q(Arc().m_DragAnchor.x + dx, Arc().m_DragAnchor.y + dy);
  const double ratio = std::pow(Distance(q, control) / reach, 2);
  if (q.x != control.x) {
    a = std::atan2(q.y - control.y, q.x - control.x);
  } else if (q.y != control.y) {
    a = q.y > control.y ? GeomHalfPi : -GeomHalfPi;
  }
  // Handle 3 lies opposite handle 2, so half a turn is added to get the same axis direction.
  // Dragged straight to the left it gives pi, then 2*pi, which is normalised to 0.
  if (handle == 3) a += GeomPi;
  a = NormalizeHalfTurn(a);
  SetUnlessUser(C, ratio + 1);
  SetUnlessUser(D, a);
}

void CSegmentRow::RebindFormulas() {
  CGeometryRow::RebindFormulas();
  RebindCell(A, OwnerWidthCell());
  RebindCell(B, OwnerHeightCell());
  if (m_RowType == RowArcTo) {
    // The handle point of an arc always scales with the shape.
    for (auto [cell, sizeCell] : {std::pair{&C, OwnerWidthCell()}, std::pair{&D, OwnerHeightCell()}}) {
      const double size = sizeCell == nullptr ? 0.0 : sizeCell->GetDouble();
      // The factor is the present value over the size: C at 3 in a shape 12 wide gives 0.25. A
      // zero size or a result that is not finite yields no usable factor, so the formula is
      // dropped.
      if (size != 0.0 && std::isfinite(cell->GetValue() / size)) {
        cell->SetScaledReference(sizeCell, cell->GetValue() / size);
      } else {
        cell->ClearFormula();
      }
    }
  } else {
    RebindCell(C, OwnerWidthCell());
    RebindCell(D, OwnerHeightCell());
  }
}

void CSegmentRow::CollectCells(std::vector<CCell*>& cells) {
  // The order matches the cell numbers of GetCell, 0 for X to 5 for D. C and D are included for
  // lines too.
  for (CCell* cell : {static_cast<CCell*>(&X), static_cast<CCell*>(&Y), static_cast<CCell*>(&A),
                      static_cast<CCell*>(&B), static_cast<CCell*>(&C), static_cast<CCell*>(&D)}) {
    cells.push_back(cell);
  }
}

void CSegmentRow::Offset(const CDoublePoint* offset) {
  MovePointCells(*offset, {{&X, &Y}, {&A, &B}});
  // The cached centre moves with the curve; left behind, the next path
  // would be drawn around the old centre and every fit of the box to the
  // geometry would move the curve again.
  if (m_RowType == RowArcTo || m_RowType == RowEllipseTo) {
    Arc().m_Centre.x += offset->x;
    Arc().m_Centre.y += offset->y;
    CMapObject* owner = GetOwner();
    const double width = owner != nullptr ? owner->GetTransformCells()->Width.GetValue() : 0.0;
    const double height = owner != nullptr ? owner->GetTransformCells()->Height.GetValue() : 0.0;
    // The ellipse formulas are written from these fractions, so they must follow the centre. For a
    // zero width or height no fraction exists and the old one stays.
    if (width != 0.0) Arc().m_CentreFractionX = Arc().m_Centre.x / width;
    if (height != 0.0) Arc().m_CentreFractionY = Arc().m_Centre.y / height;
  }
  // The change is reported last, when the cached centre and its fractions already agree with the
  // moved cells.
  ReportCellsChanged({&X, &Y, &A, &B});
}

void CSegmentRow::ComputePoints() {
  // The points filled here are in page units and serve as a cache for drawing, line-end cuts and
  // bounds, so they must be computed again after the cells change.
  if (m_RowType == RowLineTo) ComputeLinePoints(CPagePointMapping(m_pOwner));
  if (m_RowType == RowArcTo) ComputeArcPoints(*this, m_Points);
  if (m_RowType == RowEllipseTo) ComputeEllipsePoints(*this, m_Points);
}

int CSegmentRow::GetArchiveCode() const { return ArchiveSegmentRow; }

int CSegmentRow::OwnsCell(const CCell* cell) const {
  return (cell == &X || cell == &Y || cell == &A || cell == &B || cell == &C || cell == &D) ? 1 : 0;
}

CCell* CSegmentRow::GetCell(int cellNumber) {
  switch (cellNumber) {
    case 0:
      return &X;
    case 1:
      return &Y;
    case 2:
      return &A;
    case 3:
      return &B;
    case 4:
      return &C;
    case 5:
      return &D;
    default:
      return nullptr;
  }
}

double CSegmentRow::GetSweepAngle() const { return ArcValues().m_Sweep; }

void CSegmentRow::ReverseDirection() {
  if (m_RowType != RowArcTo && m_RowType != RowEllipseTo) return;
  // The old end becomes the new start, so the sweep has to be added before its sign changes: start
  // 0 with sweep pi/2 becomes start pi/2 with sweep -pi/2. This touches the cached curve values
  // and not the cells.
  Arc().m_StartAngle += Arc().m_Sweep;
  Arc().m_Sweep = -Arc().m_Sweep;
  Arc().m_PassAngle = -Arc().m_PassAngle;
}

void CSegmentRow::WriteInsetFormulas(int n) {
  CGeometryRow::WriteInsetFormulas(n);
  CString text;
  const double width = OwnerWidth();
  const double height = OwnerHeight();
  // The point keeps its relative place inside a box inset by the control value on both sides. With
  // width 100 and A at 25 the factor is 0.25; an inset of 10 gives (100 - 20) * 0.25 + 10 = 30. A
  // zero width has no factor and leaves the cell alone. The vertical formula uses the same
  // Controls.X cell, so the inset is equal in both directions.
  if (width != 0.0 && std::isfinite(A.GetValue() / width)) {
    text.Format("=(Width-2*Controls.X%d)*%f+Controls.X%d", n, A.GetValue() / width, n);
    A.SetFormula(text);
  }
  if (height != 0.0 && std::isfinite(B.GetValue() / height)) {
    text.Format("=(Height-2*Controls.X%d)*%f+Controls.X%d", n, B.GetValue() / height, n);
    B.SetFormula(text);
  }
  const bool axisParallel = CompareWithTolerance(D.GetValue(), 0.0, GeomTolerance) == 0 ||
                            CompareWithTolerance(D.GetValue(), GeomHalfPi, GeomTolerance) == 0;
  // The formulas describe an ellipse whose axes run along the box, so a tilted one is left out. C
  // becomes the longer inset side over the shorter and D turns the axis to the longer side: a
  // shape of 100 by 60 with inset 10 gives 80 / 40 = 2 at angle 0, and one of 60 by 100 gives 2 at
  // pi/2.
  if (m_RowType == RowEllipseTo && axisParallel && C.GetValue() >= 1.0) {
    text.Format(
        "=_IF(Width-2*Controls.X%d>=Height-2*Controls.X%d;(Width-2*Controls.X%d)/(Height-2*Controls.X%d);"
        "(Height-2*Controls.X%d)/(Width-2*Controls.X%d))",
        n, n, n, n, n, n);
    C.SetFormula(text);
    text.Format("=_IF(Width-2*Controls.X%d>=Height-2*Controls.X%d;0;_pi()/2)", n, n);
    D.SetFormula(text);
  }
}

void CSegmentRow::CopyFrom(const CGeometryRow& source, CMapObject* newOwner) {
  CGeometryRow::CopyFrom(source, newOwner);
  const auto* segment = dynamic_cast<const CSegmentRow*>(&source);
  // The base part has been copied by now, which is all that a source of another row class can
  // give.
  if (segment == nullptr) return;
  A.CopyFrom(segment->A);
  B.CopyFrom(segment->B);
  C.CopyFrom(segment->C);
  D.CopyFrom(segment->D);
  // Everything but the drag anchor; a source that never had its curve
  // values written gives its starting ones, which need no memory here
  // either while this row's anchor is where it starts.
  const CArcValues& from = segment->ArcValues();
  // Neither row has its own curve block, so copying the flag is enough to make both answer with
  // the same starting values. Once a block exists the flag no longer matters, which is why the
  // other branch does not copy it.
  if (m_Arc == nullptr && segment->m_Arc == nullptr) {
    m_StartsAsNewRow = segment->m_StartsAsNewRow;
  } else {
    CArcValues& to = Arc();
    to.m_Centre = from.m_Centre;
    to.m_Radius = from.m_Radius;
    to.m_SecondValue = from.m_SecondValue;
    to.m_StartAngle = from.m_StartAngle;
    to.m_Sweep = from.m_Sweep;
    to.m_PassAngle = from.m_PassAngle;
    to.m_CentreFractionX = from.m_CentreFractionX;
    to.m_CentreFractionY = from.m_CentreFractionY;
    to.m_HandleValue1 = from.m_HandleValue1;
    to.m_HandleValue2 = from.m_HandleValue2;
  }
}

// ---- Line workers ----

void CSegmentRow::ComputePagePoints(const CPagePointMapping& toPage) {
  // A line uses the mapping the caller has already built. Curves ignore it and take their usual
  // way through ComputePoints.
  if (m_RowType == RowLineTo)
    ComputeLinePoints(toPage);
  else
    ComputePoints();
}

void CSegmentRow::ComputeLinePoints(const CPagePointMapping& toPage) {
  // A line stores one point, its end; its start is the last point of the previous row.
  m_Points.SetSize(1);
  m_Points[0] = toPage(CDoublePoint(X.GetValue(), Y.GetValue()));
}

void CSegmentRow::DrawLinePath(const CDoublePoint* beginCut, int beginIndex, const CDoublePoint* endCut,
                               int endIndex) {
  // A cut at the beginning moves the pen past the piece covered by the line end. Without one,
  // index -1, the line continues from where the previous row left the pen.
  if (beginIndex != -1 && beginCut != nullptr) MoveDeviceTo(*beginCut);
  if (endIndex != -1 && endCut != nullptr) {
    LineDeviceTo(*endCut);
  } else if (m_Points.GetSize() > 0) {
    LineDeviceTo(m_Points[0]);
  }
}

int CSegmentRow::CollectLineDevicePoints(CDevicePointArray* array, const CDoublePoint* page) {
  // The method has two modes: with an array it appends the end point in device units and answers
  // 0; without one it is a hit test and answers whether the line is hit.
  if (array != nullptr) {
    if (m_Points.GetSize() > 0) array->Add(PageToClampedDevice(m_pOwner, m_Points[0]));
    return 0;
  }
  if (page == nullptr) return 0;
  const CDoublePoint start = GetStartLocal();
  const CDoublePoint end(X.GetValue(), Y.GetValue());
  const CPageContext* context = m_pOwner == nullptr ? nullptr : m_pOwner->GetPageContext();
  // The selection box of a rectangle pick, never the area being drawn:
  // between paints that is whatever edits have widened, and a press or a
  // drop would then hit every line crossing it wherever the pointer is.
  const CDoubleRect area = context != nullptr ? context->m_HitRect : CDoubleRect();
  if (area.left == area.right || area.top == area.bottom) {
    return GeometryOwnerServices().HitTestSegment(m_pOwner, WorldToLocal(m_pOwner, *page), end, start);
  }
  CDoubleRect box = area;
  // The pick rectangle can be dragged in any direction, so its edges are put in order before the
  // comparisons.
  if (box.left > box.right) std::swap(box.left, box.right);
  if (box.top > box.bottom) std::swap(box.top, box.bottom);
  const CDoublePoint endPage = LocalToWorld(m_pOwner, end);
  const CDoublePoint startPage = LocalToWorld(m_pOwner, start);
  auto inside = [&](CDoublePoint p) {
    return p.x - box.right <= 1e-8 && p.x - box.left >= -1e-8 && p.y - box.top >= -1e-8 && p.y - box.bottom <= 1e-8;
  };
  // One end inside the box settles it. With both ends outside the line may still cross the box,
  // which the intersection test finds.
  if (inside(endPage) || inside(startPage)) return 1;
  return SegmentIntersectsBox(endPage, startPage, box) ? 1 : 0;
}

int CSegmentRow::HitTestLineHandle(CDoublePoint p, CHitResult* hit) {
  // The tolerance grows as the zoom shrinks, so the handle keeps about the same reach on screen.
  // The comparison is in local units, while the point reported in the hit is in page units.
  const double t = 10.0 * ScalePerZoom(m_pOwner);
  const double a = A.GetValue();
  const double b = B.GetValue();
  if (!(a - t <= p.x && p.x <= a + t && b - t <= p.y && p.y <= b + t)) return 0;
  hit->part = 1;
  hit->kind = 11;
  hit->point = LocalToWorld(m_pOwner, CDoublePoint(a, b));
  return 1;
}

void CSegmentRow::ExtendLineBounds(const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                                   int fromCells) {
  auto extend = [&](CDoublePoint p) {
    min->x = std::min(min->x, p.x);
    max->x = std::max(max->x, p.x);
    min->y = std::min(min->y, p.y);
    max->y = std::max(max->y, p.y);
  };
  // Zero means the cached page points are used, which must have been computed, and the transform
  // is ignored. Otherwise the two ends are read from the cells and go through the transform. In
  // both cases min and max are widened, so the caller has to initialise them.
  if (fromCells == 0) {
    for (int i = 0; i < m_Points.GetSize(); ++i) extend(m_Points[i]);
    return;
  }
  const IGeometryOwnerServices& services = GeometryOwnerServices();
  extend(services.LocalToOuter(m_pOwner, transform, GetStartLocal()));
  extend(services.LocalToOuter(m_pOwner, transform, CDoublePoint(X.GetValue(), Y.GetValue())));
}

void CSegmentRow::UpdateLineCells() {
  const CDoublePoint start = GetStartLocal();
  // The control point follows the middle of the line, x = 6 for ends at 2 and 10, as long as its
  // cell is a scaled reference. A cell of another kind stays put, and the two coordinates are
  // decided separately.
  if (A.HasKind(CellScaledReference)) {
    SetUnlessUser(A, (X.GetValue() + start.x) / 2);
    RefreshScaleFactor(A, OwnerWidth());
  }
  if (B.HasKind(CellScaledReference)) {
    SetUnlessUser(B, (Y.GetValue() + start.y) / 2);
    RefreshScaleFactor(B, OwnerHeight());
  }
}

CDoublePoint CSegmentRow::GetNearestLinePoint(CDoublePoint page) {
  const CDoublePoint local = WorldToLocal(m_pOwner, page);
  const CDoublePoint start = GetStartLocal();
  CDoublePoint q;
  NearestPointOnSegment(&q, X.GetValue(), Y.GetValue(), start.x, start.y, local.x, local.y);
  return LocalToWorld(m_pOwner, q);
}

void CSegmentRow::AddHandleBounds(CDoubleRect* rect, int toolCode) { AddEllipseHandleBounds(*this, rect, toolCode); }

// The leading :: is needed, because the plain name would find this member, which takes no
// argument.
void CSegmentRow::NormalizeArcKind() { ::NormalizeArcKind(*this); }

void CSegmentRow::ComputeEllipseParameters(CDoublePoint* result, CDoublePoint relativeCentre) {
  *result = ::ComputeEllipseParameters(*this, relativeCentre);
}

CDoublePoint CSegmentRow::GetArcControlPoint(int end) const {
  // End 2 lies along the angle in D and any other value gives the opposite end. With the control
  // point at (5, 5), length 4 and angle 0 these are (9, 5) and (1, 5). If the length or the angle
  // is not finite, both ends fall on the control point.
  const double length = EllipseHandleLength(*this);
  const double direction = end == 2 ? 1.0 : -1.0;
  const double angle = D.GetValue();
  const CDoublePoint control(A.GetValue(), B.GetValue());
  if (!std::isfinite(length) || !std::isfinite(angle)) return control;
  return CDoublePoint(control.x + direction * length * std::cos(angle),
                      control.y + direction * length * std::sin(angle));
}
