// Cutting a shape's closed outline along the sections of another shape:
// stretches of paths between crossing points, the two pieces of one cut,
// and the new shapes made of the pieces.
#include <cmath>
#include <memory>
#include <new>

#include "core/CDoublePoint.h"
#include "core/NumericHelpers.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CSplineStartRow.h"
#include "geometry/GeometryOwner.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CArray.h"

using topic_formulas::IsGuarded;

namespace {

constexpr double PointTolerance = 0.0001;

// The tolerance applies to each axis by itself, not to the distance between the points.
bool Coincide(const CDoublePoint& a, const CDoublePoint& b) {
  return CompareWithTolerance(a.x, b.x, PointTolerance) == 0 && CompareWithTolerance(a.y, b.y, PointTolerance) == 0;
}

// Null answers false, so these tests can be asked of a neighbour or a last row that does not
// exist.
bool IsKnot(const CGeometryRow* row) { return row != nullptr && row->GetRowType() == RowSplineKnot; }
bool IsSplineStart(const CGeometryRow* row) { return row != nullptr && row->GetRowType() == RowSplineStart; }

// Takes a pointer, so that cells a row type lacks can be passed straight from GetCell and are
// skipped.
void SetUnlessGuarded(CCell* cell, double value) {
  if (cell != nullptr && !IsGuarded(*cell)) cell->SetDouble(value);
}

// The point held by cells first and first + 1 (0 X, 2 A, 4 C); a row that
// lacks them answers its vertex.
CDoublePoint CellPair(CGeometryRow* row, int first) {
  CCell* x = row->GetCell(first);
  CCell* y = row->GetCell(first + 1);
  if (x == nullptr || y == nullptr) return CDoublePoint(row->X.GetValue(), row->Y.GetValue());
  return CDoublePoint(x->GetDouble(), y->GetDouble());
}

void SetCellPair(CGeometryRow* row, int first, const CDoublePoint& p) {
  SetUnlessGuarded(row->GetCell(first), p.x);
  SetUnlessGuarded(row->GetCell(first + 1), p.y);
}

// A knot's outgoing control point mirrors its incoming one through its end.
void MirrorKnot(CGeometryRow* knot) {
  // With its end at (10,0) and an incoming control point at (8,3), the outgoing one becomes
  // (12,-3). Call this after the end and the incoming point have their final values.
  const CDoublePoint a = CellPair(knot, 2);
  SetCellPair(knot, 4, CDoublePoint(2.0 * knot->X.GetValue() - a.x, 2.0 * knot->Y.GetValue() - a.y));
}

// Path point i of a row, held inside the computed points; a row without
// points answers where it ends.
CDoublePoint PathPoint(const CGeometryRow* row, int i) {
  const CGeometryRowPoints& points = row->GetPoints();
  if (points.GetSize() == 0) return row->GetLastPoint();
  if (i < 0) i = 0;
  if (i >= points.GetSize()) i = points.GetSize() - 1;
  return points[i];
}

// A row without points gives 0, which PathPoint then answers with the row's end.
int LastPathPoint(const CGeometryRow* row) {
  const int count = row->GetPoints().GetSize();
  return count > 0 ? count - 1 : 0;
}

// A crossing's path index held inside the row's path, so that no index
// handed in walks a loop of lines past the row's points.
int PathIndex(const CGeometryRow* row, int k) {
  if (k < 0) return 0;
  return k > LastPathPoint(row) ? LastPathPoint(row) : k;
}

// Appends rows to one target section of the shape, numbering them with
// the caller's row counter. Rows copied from another shape's section are
// carried through page coordinates into this shape's frame, so that a
// cutter under another transform gives undistorted pieces.
class StretchWriter {
 public:
  // Nothing is owned here. The counter belongs to the caller, so several writers can fill one
  // target in turn and the numbering runs on.
  StretchWriter(CShapeObject* shape, CGeometrySection* target, int* counter, int sectionIndex)
      : m_Shape(shape), m_Target(target), m_Counter(counter), m_SectionIndex(sectionIndex) {}

  // Null until this writer has appended something, even if the target already holds rows.
  CGeometryRow* Last() const { return m_Last; }

  CDoublePoint Local(const CDoublePoint& page) const { return WorldToLocal(m_Shape, page); }

  // A point of a source row's cells in this shape's frame.
  CDoublePoint SourcePoint(CGeometryRow* row, int first) const {
    // Points of rows owned by this shape are returned as they stand; others go through page
    // coordinates.
    const CDoublePoint p = CellPair(row, first);
    const CMapObject* owner = row->GetOwner();
    if (owner == nullptr || owner == m_Shape) return p;
    return Local(LocalToWorld(owner, p));
  }

  CGeometryRow* Clone(CGeometryRow* source) {
    CGeometryRow* clone = source->CloneInto(m_Shape, m_Target, m_SectionIndex, *m_Counter);
    // A missing clone throws rather than leaving a gap in the outline; SplitSectionAlong catches
    // it and deletes the rows of both pieces.
    if (clone == nullptr) throw std::bad_alloc();
    const CMapObject* from = source->GetOwner();
    if (from != nullptr && from != m_Shape) IntoThisFrame(clone, from);
    return Add(clone);
  }

  // A clone that runs backward ends where the source row began.
  CGeometryRow* CloneEndingAtPrevious(CGeometryRow* source, CGeometryRow* previous) {
    // A row stores its end, not its beginning. To run it backward, its end is replaced by that of
    // the row before it in the source.
    CGeometryRow* clone = Clone(source);
    if (previous != nullptr) SetCellPair(clone, 0, SourcePoint(previous, 0));
    return clone;
  }

  // Expects page coordinates, as PathPoint gives them, and converts them itself. The line begins
  // wherever the target's previous row ends.
  void LineTo(const CDoublePoint& page) {
    auto row = std::make_unique<CSegmentRow>(m_Shape, *m_Counter, m_Target, m_SectionIndex, RowLineTo);
    CGeometryRow* line = Add(row.release());
    SetCellPair(line, 0, Local(page));
    line->UpdateDependentCells();
  }

  // A spline start at the end of the row appended last.
  CGeometryRow* SplineStart() {
    const CGeometryRow* before = m_Last;
    // A new writer on a target that is already begun has no last row of its own, so the target's
    // last row supplies the position.
    if (before == nullptr && m_Target->GetRowCount() > 0) before = m_Target->GetRow(m_Target->GetRowCount() - 1);
    auto row = std::make_unique<CSplineStartRow>(m_Shape, *m_Counter, m_Target, m_SectionIndex);
    CGeometryRow* start = Add(row.release());
    if (before != nullptr) SetCellPair(start, 0, CDoublePoint(before->X.GetValue(), before->Y.GetValue()));
    return start;
  }

 private:
  // Clones, lines and spline starts are added here, which keeps row index, counter and last row in
  // step.
  CGeometryRow* Add(CGeometryRow* row) {
    row->SetRowIndex(*m_Counter);
    m_Target->AddRow(row);
    ++*m_Counter;
    m_Last = row;
    return row;
  }

  void IntoThisFrame(CGeometryRow* clone, const CMapObject* from) const {
    auto convert = [&](int first) {
      const CDoublePoint page = LocalToWorld(from, CellPair(clone, first));
      SetCellPair(clone, first, Local(page));
    };
    const int type = clone->GetRowType();
    // An elliptical arc's axis angle turns with the frame.
    double axis = 0.0;
    const bool ellipse = type == RowEllipseTo && clone->GetCell(5) != nullptr;
    if (ellipse) {
      const double d = clone->GetCell(5)->GetDouble();
      const CDoublePoint a = CellPair(clone, 2);
      // The axis angle is carried over as two points one unit apart along the axis. If the frames
      // differ by a quarter turn, angle 0 gives the offset (0,1) and atan2 returns 1.5708. This
      // must come before convert(2), which overwrites the point it starts from.
      const CDoublePoint p0 = Local(LocalToWorld(from, a));
      const CDoublePoint p1 = Local(LocalToWorld(from, CDoublePoint(a.x + std::cos(d), a.y + std::sin(d))));
      axis = std::atan2(p1.y - p0.y, p1.x - p0.x);
    }
    convert(0);
    if (clone->GetCell(2) != nullptr) convert(2);
    // Cells 4 and 5 are converted for knots alone, where they hold the outgoing control point.
    if (type == RowSplineKnot) convert(4);
    if (ellipse) SetUnlessGuarded(clone->GetCell(5), axis);
  }

  CShapeObject* m_Shape;
  CGeometrySection* m_Target;
  int* m_Counter;
  int m_SectionIndex;
  CGeometryRow* m_Last = nullptr;
};

// Fits a Bezier to path points from..to of a knot; the control points come
// back in the shape's frame.
bool Fit(StretchWriter& out, CGeometryRow* knot, int from, int to, CDoublePoint* c1, CDoublePoint* c2) {
  double a[2] = {0.0, 0.0};
  double b[2] = {0.0, 0.0};
  // On failure c1 and c2 are left as they were, and the callers draw the stretch as straight lines
  // between path points instead.
  if (knot->FitSplineControls(from, to, a, b) == 0) return false;
  *c1 = out.Local(CDoublePoint(a[0], a[1]));
  *c2 = out.Local(CDoublePoint(b[0], b[1]));
  return true;
}

// What follows the crossing pf (path index kf) on row, walked forward.
// plainEdit: a row other than a knot is brought up to date after its clone.
void AppendFollowing(StretchWriter& out, CGeometryRow* row, const CDoublePoint& pf, int kf, bool plainEdit) {
  // A row other than a knot can be cloned whole: its end stays the same, and its beginning becomes
  // the crossing because the target already ends there.
  if (!IsKnot(row)) {
    CGeometryRow* clone = out.Clone(row);
    if (plainEdit) clone->UpdateDependentCells();
    return;
  }
  kf = PathIndex(row, kf);
  // The crossing may lie between two path points; a short line then leads to point kf, where the
  // fit begins.
  if (!Coincide(pf, PathPoint(row, kf))) out.LineTo(PathPoint(row, kf));
  const int last = LastPathPoint(row);
  CDoublePoint c1;
  CDoublePoint c2;
  if (!Fit(out, row, kf, last, &c1, &c2)) {
    // With kf 3 and last 6, this draws lines to points 4, 5 and 6.
    for (int i = kf + 1; i <= last; ++i) out.LineTo(PathPoint(row, i));
    return;
  }
  CGeometryRow* start = out.SplineStart();
  CGeometryRow* clone = out.Clone(row);
  // The first control point of a curve is kept in the spline start and the second in the knot. The
  // knot's own end needs no change, as the stretch runs to the end of the row.
  SetCellPair(start, 2, c1);
  SetCellPair(clone, 2, c2);
  MirrorKnot(clone);
}

// The spline start before the first whole row after row from: its control
// point continues the one that row from leaves with.
void SplineStartBefore(StretchWriter& out, CGeometryRow* from) {
  CGeometryRow* start = out.SplineStart();
  // A knot leaves with the point in cells 4 and 5, a spline start with the one in cells 2 and 3.
  SetCellPair(start, 2, out.SourcePoint(from, IsKnot(from) ? 4 : 2));
}

// What leads up to the crossing pt (path index kt) on row t of source,
// walked forward; sameRow when the stretch also began on row t at pf, kf.
void AppendLeading(StretchWriter& out, CGeometrySection* source, int t, const CDoublePoint& pt, int kt, bool sameRow,
                   const CDoublePoint& pf, int kf) {
  CGeometryRow* row = source->GetRow(t);
  const CDoublePoint ptLocal = out.Local(pt);
  // Here the beginning stays and the end moves to the crossing, so the dependent cells are updated
  // after the end is set.
  if (!IsKnot(row)) {
    CGeometryRow* clone = out.Clone(row);
    SetCellPair(clone, 0, ptLocal);
    clone->UpdateDependentCells();
    return;
  }
  kt = PathIndex(row, kt);
  kf = PathIndex(row, kf);
  int ks = 0;
  if (sameRow) {
    ks = kf;
    if (!Coincide(pf, PathPoint(row, kf))) out.LineTo(PathPoint(row, kf));
  }
  // ke is the last path point not beyond the crossing. For kt 5 it is 5 if the crossing lies on
  // that point, otherwise 4, and the final line covers the rest.
  const int ke = Coincide(pt, PathPoint(row, kt)) ? kt : kt - 1;
  CDoublePoint c1;
  CDoublePoint c2;
  if (!Fit(out, row, ks, ke, &c1, &c2)) {
    for (int i = ks + 1; i <= ke; ++i) out.LineTo(PathPoint(row, i));
  } else {
    CGeometryRow* start = out.Last();
    // A spline start just cloned from the source is reused if this is the first knot after it. In
    // the other cases the refitted knot needs a start of its own.
    if (sameRow || IsKnot(source->GetRow(t - 1)) || !IsSplineStart(start)) start = out.SplineStart();
    CGeometryRow* clone = out.Clone(row);
    SetCellPair(start, 2, c1);
    SetCellPair(clone, 2, c2);
    // The curve now stops at point ke, not at the source row's end. This has to be set before
    // MirrorKnot, which mirrors through the end.
    SetCellPair(clone, 0, out.Local(PathPoint(row, ke)));
    MirrorKnot(clone);
  }
  if (ke < kt) out.LineTo(pt);
}

// Clones of rows first..last of source, with a spline start before a knot
// that follows the row before first.
void AppendWholeRows(StretchWriter& out, CGeometrySection* source, int first, int last) {
  // An empty range, such as first 3 and last 2, appends nothing. Only the first row can need an
  // extra spline start, since later knots follow rows cloned in this same loop.
  for (int j = first; j <= last; ++j) {
    CGeometryRow* row = source->GetRow(j);
    if (j == first && IsKnot(row) && j > 0) SplineStartBefore(out, source->GetRow(j - 1));
    out.Clone(row);
  }
}

void DeletePiece(CGeometrySection* piece) {
  piece->DeleteRows();
  delete piece;
}

void DeletePieces(CPtrArray& pieces) {
  // The array holds untyped pointers, so whatever is put into it must be a CGeometrySection that
  // the list owns.
  for (int i = 0; i < pieces.GetSize(); ++i) DeletePiece(static_cast<CGeometrySection*>(pieces[i]));
  pieces.RemoveAll();
}

// Numbers the rows of a finished piece and computes them.
void SettlePiece(CGeometrySection* piece, int sectionIndex) {
  // The numbers given while writing are replaced by the final ones before the cells and points are
  // computed, going along the path from its start.
  for (int r = 0; r < piece->GetRowCount(); ++r) {
    CGeometryRow* row = piece->GetRow(r);
    row->SetSectionIndex(sectionIndex);
    row->SetSection(piece);
    row->SetRowIndex(r);
    row->UpdateDependentCells();
    row->ComputePoints();
  }
}

}  // namespace

// ---- Stretches ----

CGeometryRow* CShapeObject::AppendStretchForward(CGeometrySection* source, int from, int to, const int* fromPair,
                                                 const int* toPair, const CDoublePoint* fromPoint,
                                                 const CDoublePoint* toPoint, CGeometrySection* target, int* rowCounter,
                                                 int sectionIndex) {
  // Invalid arguments return null before anything is appended. Both indexes must lie in the
  // source, with from not after to.
  if (source == nullptr || target == nullptr || rowCounter == nullptr || fromPair == nullptr || toPair == nullptr ||
      fromPoint == nullptr || toPoint == nullptr || from < 0 || to < from || to >= source->GetRowCount())
    return nullptr;
  StretchWriter out(this, target, rowCounter, sectionIndex);
  const int kf = fromPair[0];
  // For rows 2 to 5 this writes the rest of row 2, rows 3 and 4 whole, and the part of row 5 up to
  // the crossing. If both crossings lie on one row, AppendLeading alone writes the stretch between
  // them.
  if (from != to) {
    AppendFollowing(out, source->GetRow(from), *fromPoint, kf, false);
    for (int j = from + 1; j < to; ++j) {
      CGeometryRow* row = source->GetRow(j);
      // The rest of row from has been written anew, so a knot after it needs its own spline start
      // to carry the curve on.
      if (j == from + 1 && IsKnot(row)) SplineStartBefore(out, source->GetRow(from));
      out.Clone(row);
    }
  }
  AppendLeading(out, source, to, *toPoint, toPair[0], from == to, *fromPoint, kf);
  return out.Last();
}

CGeometryRow* CShapeObject::AppendStretchBackward(CGeometrySection* source, int from, int to, const int* fromPair,
                                                  const int* toPair, const CDoublePoint* fromPoint,
                                                  const CDoublePoint* toPoint, CGeometrySection* target,
                                                  int* rowCounter, int sectionIndex) {
  // Walking backward needs to at 1 or above, as row to - 1 is read and row 0 is merely the start
  // point.
  if (source == nullptr || target == nullptr || rowCounter == nullptr || fromPair == nullptr || toPair == nullptr ||
      fromPoint == nullptr || toPoint == nullptr || to < 1 || from < to || from >= source->GetRowCount())
    return nullptr;
  StretchWriter out(this, target, rowCounter, sectionIndex);
  const CDoublePoint& pf = *fromPoint;
  const int kf = fromPair[0];
  if (from != to) {
    CGeometryRow* row = source->GetRow(from);
    CGeometryRow* before = source->GetRow(from - 1);
    if (IsKnot(row)) {
      int k = PathIndex(row, kf);
      if (!Coincide(pf, PathPoint(row, k))) {
        k = k - 1;
        out.LineTo(PathPoint(row, k));
      }
      CDoublePoint c1;
      CDoublePoint c2;
      // The fit runs forward from point 0 to k while the piece runs the other way. That is why c2
      // goes to the spline start and c1 to the knot below.
      if (!Fit(out, row, 0, k, &c1, &c2)) {
        for (int i = k - 1; i >= 0; --i) out.LineTo(PathPoint(row, i));
      } else {
        CGeometryRow* start = out.SplineStart();
        SetCellPair(start, 0, out.Local(pf));
        CGeometryRow* clone = out.CloneEndingAtPrevious(row, before);
        SetCellPair(start, 2, c2);
        SetCellPair(clone, 2, c1);
        MirrorKnot(clone);
      }
    } else {
      CGeometryRow* clone = out.CloneEndingAtPrevious(row, before);
      // The end has been replaced by the previous row's end, and reversing the direction makes the
      // row fit its new course.
      clone->ReverseDirection();
      clone->UpdateDependentCells();
    }
    // The whole rows between the crossings, last one first; rows from and to are cut and handled
    // outside the loop.
    for (int j = from - 1; j > to; --j) {
      CGeometryRow* current = source->GetRow(j);
      CGeometryRow* previous = source->GetRow(j - 1);
      if (IsKnot(current)) {
        CGeometryRow* next = source->GetRow(j + 1);
        // A new spline start is needed at the first whole row or where the row after this one was
        // not part of a spline. In reverse, the knot's incoming control point is the one the curve
        // leaves with.
        if (j == from - 1 || !(IsKnot(next) || IsSplineStart(next))) {
          CGeometryRow* start = out.SplineStart();
          SetCellPair(start, 2, out.SourcePoint(current, 2));
        }
        CGeometryRow* clone = out.CloneEndingAtPrevious(current, previous);
        if (IsKnot(previous)) {
          // The reversed curve ends at the previous knot, so that knot's two control points change
          // places: its outgoing one leads in and its incoming one leads out.
          SetCellPair(clone, 2, out.SourcePoint(previous, 4));
          SetCellPair(clone, 4, out.SourcePoint(previous, 2));
        } else {
          // A spline start has one control point, which leads into the reversed knot; the outgoing
          // one is made by mirroring.
          SetCellPair(clone, 2, out.SourcePoint(previous, 2));
          MirrorKnot(clone);
        }
      } else if (IsSplineStart(current)) {
        // In reverse, a spline start is useful only if more knots follow, that is, if the row
        // before it in the source is a knot. Otherwise it is left out.
        if (IsKnot(previous)) {
          CGeometryRow* clone = out.Clone(current);
          SetCellPair(clone, 2, out.SourcePoint(previous, 2));
        }
      } else {
        out.CloneEndingAtPrevious(current, previous)->ReverseDirection();
      }
    }
  }
  CGeometryRow* row = source->GetRow(to);
  const CDoublePoint& pt = *toPoint;
  const int kt = PathIndex(row, toPair[0]);
  if (!IsKnot(row)) {
    CGeometryRow* clone = out.Clone(row);
    SetCellPair(clone, 0, out.Local(pt));
    clone->ReverseDirection();
    clone->UpdateDependentCells();
    return out.Last();
  }
  // The stretch on the last row begins at the row's end, or at the first crossing when both lie on
  // this row.
  int ke = LastPathPoint(row);
  if (from == to) {
    ke = PathIndex(row, kf);
    if (!Coincide(pf, PathPoint(row, ke))) {
      ke = ke - 1;
      out.LineTo(PathPoint(row, ke));
    }
  }
  const int ks = kt;
  CDoublePoint c1;
  CDoublePoint c2;
  if (!Fit(out, row, ks, ke, &c1, &c2)) {
    // With ke 6 and ks 3, lines go to points 5, 4 and 3.
    for (int i = ke - 1; i >= ks; --i) out.LineTo(PathPoint(row, i));
  } else {
    CGeometryRow* start = out.Last();
    // The loop above may have just written a spline start for this knot; it is reused unless the
    // stretch lies on one row.
    if (from == to || !IsSplineStart(start)) start = out.SplineStart();
    CGeometryRow* clone = out.Clone(row);
    SetCellPair(start, 2, c2);
    SetCellPair(clone, 2, c1);
    SetCellPair(clone, 0, out.Local(PathPoint(row, ks)));
    MirrorKnot(clone);
  }
  // Point kt lies at or after the crossing, so walking backward may leave a short gap, which this
  // line closes.
  if (!Coincide(pt, PathPoint(row, kt))) out.LineTo(pt);
  return out.Last();
}

// ---- One cut ----

void CShapeObject::BuildSplitSections(CGeometrySection* s, int i1, int i2, CGeometrySection* c, int j1, int j2,
                                      const CDoublePoint* p1, const CDoublePoint* p2, const int* q1, const int* q2,
                                      CGeometrySection* a, CGeometrySection* b) {
  // The mode is set before the arguments are tested, so it is also set on an early return.
  // SplitSectionAlong puts it back on both its normal and its exception path.
  SetGeometryEditMode(16);
  if (s == nullptr || c == nullptr || a == nullptr || b == nullptr || p1 == nullptr || p2 == nullptr || q1 == nullptr ||
      q2 == nullptr)
    return;
  const int rows = s->GetRowCount();
  // The caller passes the crossings in the order they have along s. Row 0 has no segment to cross,
  // hence the lower limit of 1.
  if (i1 < 1 || i2 < i1 || i2 >= rows) return;
  // In each pair, entry 1 is the path index on s and entry 0 the one on c.
  const int k1 = q1[1];
  const int k2 = q2[1];
  const CDoublePoint p1Local = ::WorldToLocal(this, *p1);
  const CDoublePoint p2Local = ::WorldToLocal(this, *p2);
  auto endsAt = [](const CGeometryRow* row, const CDoublePoint& p) {
    return row != nullptr && Coincide(CDoublePoint(row->X.GetValue(), row->Y.GetValue()), p);
  };

  // Piece a follows s to p1, the cut from p1 to p2, then s to its end. For rows 0 to 4 with
  // crossings on 1 and 3, that is row 0, part of 1, the cut, the rest of 3, and row 4.
  int countA = 0;
  StretchWriter outA(this, a, &countA, 0);
  for (int r = 0; r < i1; ++r) outA.Clone(s->GetRow(r));
  // If the row before already ends at p1, a part of row i1 would have no length and is left out.
  if (!endsAt(s->GetRow(i1 - 1), p1Local)) AppendLeading(outA, s, i1, *p1, k1, false, *p1, k1);
  // The cut is walked backward if p2 lies on an earlier row of c, or earlier on the same row.
  if (j2 < j1 || (j2 == j1 && q2[0] < q1[0]))
    AppendStretchBackward(c, j1, j2, q1, q2, p1, p2, a, &countA, 0);
  else
    AppendStretchForward(c, j1, j2, q1, q2, p1, p2, a, &countA, 0);
  // If the cut already ends at the end of row i2, nothing of that row is left to add.
  const CGeometryRow* lastA = a->GetRowCount() > 0 ? a->GetRow(a->GetRowCount() - 1) : nullptr;
  if (lastA == nullptr || !Coincide(CDoublePoint(s->GetRow(i2)->X.GetValue(), s->GetRow(i2)->Y.GetValue()),
                                    CDoublePoint(lastA->X.GetValue(), lastA->Y.GetValue())))
    AppendFollowing(outA, s->GetRow(i2), *p2, k2, true);
  AppendWholeRows(outA, s, i2 + 1, rows - 1);

  // Piece b is the part in between: s from p1 to p2, then the cut back from p2 to p1. In the same
  // example that is the rest of row 1, row 2, part of row 3, and the cut.
  int countB = 0;
  StretchWriter outB(this, b, &countB, 1);
  // The clone of the start row is moved to p1, so that b begins at the crossing.
  SetCellPair(outB.Clone(s->GetRow(0)), 0, p1Local);
  if (i1 != i2) {
    if (!endsAt(s->GetRow(i1), p1Local)) AppendFollowing(outB, s->GetRow(i1), *p1, k1, true);
    AppendWholeRows(outB, s, i1 + 1, i2 - 1);
  }
  // When both crossings lie on one row, the stretch must begin at p1 and not at the row's
  // beginning, which is what the sameRow argument tells AppendLeading.
  if (!endsAt(b->GetRow(b->GetRowCount() - 1), p2Local)) AppendLeading(outB, s, i2, *p2, k2, i1 == i2, *p1, k1);
  if (j1 < j2 || (j1 == j2 && q1[0] < q2[0]))
    AppendStretchBackward(c, j2, j1, q2, q1, p2, p1, b, &countB, 1);
  else
    AppendStretchForward(c, j2, j1, q2, q1, p2, p1, b, &countB, 1);
}

BOOL CShapeObject::SplitSectionAlong(CGeometrySection* cuttingPath, CGeometrySection* piece, CPtrArray* results) {
  // On FALSE nothing is added to results. On TRUE the two new sections belong to that list, and
  // piece itself is left for the caller to keep or delete.
  if (cuttingPath == nullptr || piece == nullptr || results == nullptr) return FALSE;
  CDoublePoint p1;
  int pair1[2] = {0, 0};
  int k1 = -1;
  int i1 = -1;
  // The search stops at the first row of the cutting path that crosses the piece. k1 is then the
  // row of the piece and i1 the row of the cutting path.
  for (int r = 0; r < cuttingPath->GetRowCount() && k1 == -1; ++r) {
    k1 = cuttingPath->GetRow(r)->FindCrossingForward(piece, &p1, pair1);
    i1 = r;
  }
  if (k1 == -1) return FALSE;
  // The backward search counts only crossings other than the point it is
  // given, so it starts from the first crossing: a path that touches the
  // piece once does not cut it.
  CDoublePoint p2 = p1;
  int pair2[2] = {0, 0};
  int k2 = -1;
  int i2 = -1;
  for (int r = cuttingPath->GetRowCount() - 1; r >= 0 && k2 == -1; --r) {
    k2 = cuttingPath->GetRow(r)->FindCrossingBackward(piece, &p2, pair2);
    i2 = r;
  }
  if (k2 == -1) return FALSE;

  auto a = std::make_unique<CGeometrySection>(this);
  auto b = std::make_unique<CGeometrySection>(this);
  try {
    // BuildSplitSections needs the crossings ordered along the piece, by row and then by path
    // index. With k1 4 and k2 2, the crossings change places together with their cutting rows and
    // index pairs.
    if (k1 < k2 || (k1 == k2 && pair1[1] <= pair2[1]))
      BuildSplitSections(piece, k1, k2, cuttingPath, i1, i2, &p1, &p2, pair1, pair2, a.get(), b.get());
    else
      BuildSplitSections(piece, k2, k1, cuttingPath, i2, i1, &p2, &p1, pair2, pair1, a.get(), b.get());
  } catch (...) {
    SetGeometryEditMode(-1);
    a->DeleteRows();
    b->DeleteRows();
    throw;
  }
  SetGeometryEditMode(-1);
  // Crossings that describe no cut leave a piece without a segment.
  if (a->GetRowCount() < 2 || b->GetRowCount() < 2) {
    a->DeleteRows();
    b->DeleteRows();
    return FALSE;
  }
  // Each piece is released only after the list holds it, so a failing Add leaves it with its local
  // owner. Settling comes last, when both belong to results and the caller's cleanup can reach
  // them.
  results->Add(a.get());
  CGeometrySection* first = a.release();
  results->Add(b.get());
  CGeometrySection* second = b.release();
  SettlePiece(first, 0);
  SettlePiece(second, 1);
  return TRUE;
}

BOOL CShapeObject::SplitRemainingSections(CGeometrySection* cuttingPath, CPtrArray* work, CPtrArray* results) {
  if (work == nullptr || results == nullptr) return FALSE;
  BOOL split = FALSE;
  CPtrArray superseded;
  // Uncut pieces move on to results unchanged; for cut ones, results gets the two halves. Three
  // pieces of which one is cut give four results.
  for (int i = 0; i < work->GetSize(); ++i) {
    auto* piece = static_cast<CGeometrySection*>((*work)[i]);
    if (SplitSectionAlong(cuttingPath, piece, results)) {
      superseded.Add(piece);
      split = TRUE;
    } else {
      results->Add(piece);
    }
  }
  // Afterwards work holds just the pieces that were replaced, which the caller has to delete.
  work->RemoveAll();
  work->Append(superseded);
  return split;
}

// ---- New shapes ----

BOOL CShapeObject::SplitBySection(CShapeObject* other, CPtrArray* newShapes) {
  CShapeObject* cutter = other;
  // Only the first section of this shape is cut, and it must be closed. On these early returns
  // newShapes is unchanged.
  if (cutter == nullptr || newShapes == nullptr || m_Sections.GetSize() == 0 || !IsSectionClosed(m_Sections[0]))
    return FALSE;
  CPtrArray results;
  CPtrArray work;
  try {
    int next = 0;
    bool split = false;
    // Cutter sections that do not divide the outline are passed over until one does. The original
    // section is not put on either list, so it is not deleted with the pieces.
    while (!split && next < cutter->m_Sections.GetSize())
      split = SplitSectionAlong(cutter->m_Sections[next++], m_Sections[0], &results) != FALSE;
    if (!split) return FALSE;
    for (; next < cutter->m_Sections.GetSize(); ++next) {
      // Frees the pieces replaced in the round before, then makes the current results the input of
      // the next round. The call after the loop frees those of the last round.
      DeletePieces(work);
      work.Append(results);
      results.RemoveAll();
      SplitRemainingSections(cutter->m_Sections[next], &work, &results);
    }
    DeletePieces(work);

    while (results.GetSize() > 0) {
      auto* piece = static_cast<CGeometrySection*>(results[0]);
      auto shape = std::make_unique<CShapeObject>();
      shape->CopyPropertiesFrom(this);
      // The section, its cells and its line-end records must belong to
      // the new shape; the piece's rows move into a section made for it.
      auto section = std::make_unique<CGeometrySection>(shape.get());
      section->Visible.CopyFrom(piece->Visible);
      section->Filled.CopyFrom(piece->Filled);
      section->m_Closed = piece->m_Closed;
      // The rows are taken over by the new section and the piece's list is emptied, so that
      // deleting the piece does not touch them.
      section->m_Rows.Append(piece->m_Rows);
      piece->m_Rows.RemoveAll();
      CGeometrySection* owned = section.get();
      shape->m_Sections.Add(section.release());
      // The piece leaves results before it is deleted, so the cleanup after an exception cannot
      // delete it a second time.
      results.RemoveAt(0);
      delete piece;
      // Each piece becomes the single section made here, so its rows get section index 0, even
      // those written as the second piece with index 1.
      for (int r = 0; r < owned->GetRowCount(); ++r) {
        CGeometryRow* row = owned->GetRow(r);
        row->SetSectionIndex(0);
        row->SetSection(owned);
        row->SetRowIndex(r);
        row->SetOwner(shape.get());
      }
      const int count = owned->GetRowCount();
      if (count > 0) {
        CGeometryRow* first = owned->GetRow(0);
        CGeometryRow* last = owned->GetRow(count - 1);
        // The path is closed and filled only if its ends coincide. The formulas name Geometry1 to
        // match section index 0, and a guarded Filled cell keeps its value while the path still
        // counts as closed.
        if (Coincide(CDoublePoint(first->X.GetValue(), first->Y.GetValue()),
                     CDoublePoint(last->X.GetValue(), last->Y.GetValue()))) {
          last->X.SetFormula("Geometry1.X1");
          last->Y.SetFormula("Geometry1.Y1");
          if (!IsGuarded(owned->Filled)) owned->Filled.SetValue(1);
          owned->m_Closed = 1;
        }
      }
      newShapes->Add(shape.release());
    }
  } catch (...) {
    // Frees the pieces still on the two lists. Shapes already added to newShapes stay there for
    // the caller.
    SetGeometryEditMode(-1);
    DeletePieces(work);
    DeletePieces(results);
    throw;
  }
  return TRUE;
}
