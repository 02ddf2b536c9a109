// The spline knot row: span sampling, automatic tangents, mirrored control
// handles, hit tests, drawing, bounds, line-end cuts and formula upkeep.
#include "geometry/CSplineKnotRow.h"

#include <cmath>
#include <utility>

#include "core/CArchiveStream.h"
#include "core/COutputDevice.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/NumericHelpers.h"
#include "geometry/CGeometrySection.h"
#include "geometry/GeometryOwner.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CGdiObject.h"

// Turns a knot's cells into a cubic curve and keeps a sampled copy of it for drawing and hit
// testing. The first two control points come from the preceding row and the last two from the
// row's own cells, so a change to one knot can also bend the span after it. UpdateSplineTangents
// marks the samples stale, and DrawPath draws nothing until ComputePoints has filled m_Points
// again in page coordinates. Editing goes through a shared edit state whose active handle number
// (0 vertex, 1 for A/B, 2 for C/D) decides which cells move and which side is mirrored.
static_assert(sizeof(CSplineKnotRow) <= CGeometryRow::kLargestSize);

namespace {

// Remembers one owner and one handle at a time: setting a handle for a second owner drops the
// first, which then reads as 0, the vertex. The owner pointer is only compared here, so holding it
// does not keep the object alive.
class DefaultSplineEditState : public ISplineEditState {
 public:
  int GetActiveHandle(const CMapObject* owner) const override { return owner == m_pOwner ? m_Handle : 0; }
  void SetActiveHandle(const CMapObject* owner, int handle) override {
    m_pOwner = owner;
    m_Handle = handle;
  }
  const CGeometryRow* GetActiveRow(const CMapObject*) const override { return nullptr; }
  // The page context's hit rectangle; the active row and handle stay with
  // the shape kind that edits them.
  CDoubleRect GetHitRect(const CMapObject* owner) const override {
    CPageContext* context = owner != nullptr ? owner->GetPageContext() : nullptr;
    return context != nullptr ? context->m_HitRect : CDoubleRect();
  }

 private:
  const CMapObject* m_pOwner = nullptr;
  int m_Handle = 0;
};

DefaultSplineEditState g_DefaultEditState;
ISplineEditState* g_pEditState = &g_DefaultEditState;

// A cell value that is not a number would spread into every sample.
CDoublePoint FinitePoint(double x, double y) {
  return CDoublePoint(std::isfinite(x) ? x : 0.0, std::isfinite(y) ? y : 0.0);
}

// A missing cell gives the origin, and a coordinate that is not finite becomes 0 on its own: (NaN,
// 3) gives (0, 3).
CDoublePoint CellPoint(const CCell* x, const CCell* y) {
  if (x == nullptr || y == nullptr) return CDoublePoint();
  return FinitePoint(x->GetDouble(), y->GetDouble());
}

double SquaredDistance(CDoublePoint a, CDoublePoint b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

bool InBox(CDoublePoint handle, double unit, CDoublePoint q) {
  return IsPointInBox(handle.x - 10.0 * unit, handle.y - 10.0 * unit, handle.x + 10.0 * unit,
                      handle.y + 10.0 * unit, q.x, q.y);
}

// The two limits are tested independently, so a caller can seed min above max and have a single
// point set both.
void ExtendMinMax(CDoublePoint p, CDoublePoint* min, CDoublePoint* max) {
  if (p.x < min->x) min->x = p.x;
  if (p.x > max->x) max->x = p.x;
  if (p.y < min->y) min->y = p.y;
  if (p.y > max->y) max->y = p.y;
}

}  // namespace

ISplineEditState& SplineEditState() { return *g_pEditState; }

// The state is borrowed, not owned, so it must outlive its use here. Passing null brings back the
// default, which keeps g_pEditState from being null, and the returned pointer lets a caller
// restore what was set before.
ISplineEditState* SetSplineEditState(ISplineEditState* state) {
  ISplineEditState* previous = g_pEditState;
  g_pEditState = state != nullptr ? state : &g_DefaultEditState;
  return previous;
}

// Works in place: the result lands in points[0] and the entries before the last are overwritten,
// so callers pass a copy. The array must hold degree + 1 points. The factor 0.03125 is 1/32, so a
// and b must add up to 32 for each step to be a true weighted mean.
void BezierDeCasteljau(CDoublePoint* points, double a, double b, unsigned short degree) {
  if (points == nullptr || degree > 3) return;
  for (int level = degree; level >= 1; --level) {
    for (int j = 0; j < level; ++j) {
      points[j].x = (a * points[j].x + b * points[j + 1].x) * 0.03125;
      points[j].y = (a * points[j].y + b * points[j + 1].y) * 0.03125;
    }
  }
}

// Writes 34 entries: the start point at index 0, then the curve at k/32 for k from 0 to 32 at
// index k + 1. Index 0 and index 1 are therefore the same point, and index 33 is control[3]. At k
// = 16 the weights are 1/8, 3/8, 3/8 and 1/8, stored at index 17.
int SampleBezierSpan(CGeometryRowPoints* out, const CDoublePoint control[4]) {
  out->SetSize(SplineSpanPoints);
  (*out)[0] = control[0];
  for (int k = 0; k <= 32; ++k) {
    CDoublePoint scratch[4] = {control[0], control[1], control[2], control[3]};
    BezierDeCasteljau(scratch, 32 - k, k, 3);
    (*out)[k + 1] = scratch[0];
  }
  return 1;
}

// False for a null owner or one without a page context, so a caller that gets true may use both
// without testing them again.
bool IsSplineHandleTool(const CMapObject* owner) {
  const CPageContext* context = owner == nullptr ? nullptr : owner->GetPageContext();
  if (context == nullptr) return false;
  const int tool = context->m_Tool;
  return tool == 5 || tool == 6 || tool == 7 || tool == 9 || tool == 14;
}

bool IsSplineVertexLocked(const CMapObject* owner) {
  return owner != nullptr && (owner->m_Protection & LockVertex) != 0;
}

// Writes the cell as its present share of the size left between two insets. With Width 4, a cell
// value of 1 and control 2 the text is "=(Width-2*Controls.X2)*0.250000+Controls.X2": an inset of
// 0 gives 1 again and an inset of 0.5 gives 1.25. Both directions take the inset from Controls.X.
void WriteSplineInsetFormula(CDoubleCell& cell, int control, double size, bool width) {
  // A size of 0 has no proportion to write; the cell keeps its formula.
  if (size == 0.0 || !std::isfinite(cell.GetValue() / size)) return;
  CString text;
  text.Format(width ? "=(Width-2*Controls.X%d)*%f+Controls.X%d" : "=(Height-2*Controls.X%d)*%f+Controls.X%d",
              control, cell.GetValue() / size, control);
  cell.SetFormula(text);
}

void DrawSplineControlLine(const CMapObject* owner, CDoublePoint fromLocal, CDoublePoint toLocal) {
  CPageContext* context = owner == nullptr ? nullptr : owner->GetPageContext();
  COutputDevice* device = context == nullptr ? nullptr : context->GetOutputDevice();
  if (device == nullptr) return;
  CPen pen(PS_SOLID, 1, RGB(150, 150, 150));
  CGdiObject* previous = device->SelectObject(&pen);
  const POINT a = LocalToDevice(owner, fromLocal);
  const POINT b = LocalToDevice(owner, toLocal);
  device->MoveTo(a.x, a.y);
  device->LineTo(b.x, b.y);
  // The previous object has to be selected back before the local pen is destroyed, because GDI
  // must not lose a pen that is still selected.
  device->SelectObject(previous);
}

void ExtendSplineHandleBox(CDoubleRect* rect, CDoublePoint page) {
  // The arguments are both x limits followed by both y limits, not two corner points.
  const CDoubleRect box(page.x - 1.0, page.x + 1.0, page.y - 1.0, page.y + 1.0);
  // A null rectangle is replaced instead of merged, so its own edges do not stretch the result.
  if (rect->IsNull()) {
    *rect = box;
    return;
  }
  if (box.left < rect->left) rect->left = box.left;
  if (box.right > rect->right) rect->right = box.right;
  if (box.top < rect->top) rect->top = box.top;
  if (box.bottom > rect->bottom) rect->bottom = box.bottom;
}

CSplineKnotRow::CSplineKnotRow() {
  m_RowType = RowSplineKnot;
  m_Points.SetSize(SplineSpanPoints);
}

// The x cells A and C are tied to the owner's width and the y cells B and D to its height; the
// other methods keep this pairing. The point buffer is sized here but filled only by
// ComputePoints.
CSplineKnotRow::CSplineKnotRow(CMapObject* owner, int rowIndex, CGeometrySection* section, int sectionIndex)
    : CGeometryRow(owner, rowIndex, section, sectionIndex) {
  m_RowType = RowSplineKnot;
  m_Points.SetSize(SplineSpanPoints);
  A.SetScaledReference(OwnerWidthCell(), 0.0);
  B.SetScaledReference(OwnerHeightCell(), 0.0);
  C.SetScaledReference(OwnerWidthCell(), 0.0);
  D.SetScaledReference(OwnerHeightCell(), 0.0);
}

CSplineKnotRow::~CSplineKnotRow() = default;

// Builds the four control points in the owner's local coordinates. The end and the incoming handle
// are this row's X/Y and A/B; the start and the outgoing handle belong to the row before.
void CSplineKnotRow::GetLocalSpan(CDoublePoint control[4]) const {
  control[3] = CellPoint(&X, &Y);
  control[2] = CellPoint(&A, &B);
  const CGeometryRow* previous = PreviousRow();
  if (previous == nullptr) {
    // Without a previous row the curve starts and ends at this row's own end point, with only A/B
    // able to pull it away.
    control[0] = control[1] = control[3];
    return;
  }
  // GetCell is not const, hence the cast; the cells are only read.
  CGeometryRow* row = const_cast<CGeometryRow*>(previous);
  if (previous->GetRowType() == RowSplineStart) {
    // After a spline start the span begins at the end point of the row before that start, and the
    // start row supplies the first handle through cells 2 and 3. If nothing comes before it, its
    // own X/Y serves as the beginning.
    const CGeometryRow* before = Neighbour(-2);
    control[0] = before != nullptr ? CellPoint(&before->X, &before->Y) : CellPoint(&previous->X, &previous->Y);
    control[1] = CellPoint(row->GetCell(2), row->GetCell(3));
    return;
  }
  control[0] = CellPoint(&previous->X, &previous->Y);
  // After a row that carries no outgoing control point the span leaves
  // that row's end point, so the outline stays joined.
  const bool knot = previous->GetRowType() == RowSplineKnot && previous->GetArchiveCode() == ArchiveSplineKnotRow;
  control[1] = knot ? CellPoint(row->GetCell(4), row->GetCell(5)) : control[0];
}

// C/D shape only the span that follows, so they are offered for hits and drawn as a handle only
// when this is true.
bool CSplineKnotRow::NextIsKnot() const {
  const CGeometryRow* next = Neighbour(+1);
  return next != nullptr && next->GetRowType() == RowSplineKnot;
}

// Keeps the points in place in world coordinates while the owner changes. The conversion needs the
// old owner, so m_pOwner is replaced only after all three points are converted, and the width and
// height references are set after that so that they name the new owner's cells. The array
// alternates x and y, which the steps of two rely on.
void CSplineKnotRow::MoveToOwner(CMapObject* newOwner) {
  CDoubleCell* cells[] = {&X, &Y, &A, &B, &C, &D};
  for (CDoubleCell* cell : cells) cell->ClearFormula();
  for (int i = 0; i < 6; i += 2) {
    const CDoublePoint local =
        WorldToLocal(newOwner, LocalToWorld(m_pOwner, CDoublePoint(cells[i]->GetValue(), cells[i + 1]->GetValue())));
    SetUnlessUser(*cells[i], local.x);
    SetUnlessUser(*cells[i + 1], local.y);
  }
  m_pOwner = newOwner;
  for (int i = 0; i < 6; i += 2) {
    cells[i]->SetScaledReference(OwnerWidthCell(), 0.0);
    cells[i + 1]->SetScaledReference(OwnerHeightCell(), 0.0);
  }
}

void CSplineKnotRow::EmptyHookA() {}

// Both archive types share this body, so they keep the same order: base data, then A, B, C, D.
// Changing the order would make stored rows read back into the wrong cells.
template <class Archive>
void CSplineKnotRow::SerializeCells(Archive& ar, int version) {
  SerializeBase(ar, version);
  A.Serialize(ar);
  B.Serialize(ar);
  C.Serialize(ar);
  D.Serialize(ar);
}

void CSplineKnotRow::Serialize(CArchiveStream& ar, int version) { SerializeCells(ar, version); }

void CSplineKnotRow::Serialize(CArchive& ar, int version) { SerializeCells(ar, version); }

// A length of 0 sets the cut row and index but leaves tip and angle as the caller had them.
// Otherwise the tip is the last point, and a nonzero trim hands over to the search for a cut.
void CSplineKnotRow::GetEndDirection(double length, CDoublePoint* tip, double* angle, int* cutRow, int* cutIndex,
                                     CDoublePoint* cut, int trim) {
  const int lastIndex = SectionRowCount() - 1;
  if (length == 0.0) {
    *cutRow = lastIndex;
    *cutIndex = -1;
    return;
  }
  *tip = GetLastPoint();
  if (trim != 0) {
    FindLineEndCut(*tip, length, -1, angle, cutRow, cutIndex, cut);
    return;
  }
  *cutRow = lastIndex;
  *cutIndex = -1;
  const int count = m_Points.GetSize();
  // The angle points from the tip back into the curve, toward the sample two places before the end
  // (index 31 of 34). With fewer than three points it is left unchanged.
  if (count >= 3) {
    const CDoublePoint toward = m_Points[count - 3];
    *angle = std::atan2(toward.y - tip->y, toward.x - tip->x);
  }
}

// Walks the samples away from the line end until one lies outside the circle, then cuts the
// segment between it and its neighbour nearer the end. If the whole span lies within the radius,
// the search passes to the next row in that direction.
void CSplineKnotRow::FindLineEndCut(CDoublePoint centre, double radius, int step, double* angle, int* cutRow,
                                    int* cutIndex, CDoublePoint* cut) {
  const int count = m_Points.GetSize();
  const int direction = step < 0 ? -1 : 1;
  // A backward search starts one before the last sample and a forward one at index 1; index 0 is
  // not tested since it repeats index 1.
  const int first = direction < 0 ? count - 2 : 1;
  for (int j = first; j >= 1 && j <= count - 1; j += direction) {
    const CDoublePoint p = m_Points[j];
    if (!(std::hypot(p.x - centre.x, p.y - centre.y) > radius)) continue;
    const CDoublePoint near = m_Points[j - direction];
    *cut = CutSegmentWithCircle(near.x, near.y, p.x, p.y, centre.x, centre.y, radius);
    *angle = std::atan2(cut->y - centre.y, cut->x - centre.x);
    *cutRow = m_RowIndex;
    *cutIndex = j - direction;
    return;
  }
  CGeometryRow* further = Neighbour(direction);
  if (further != nullptr) {
    further->FindLineEndCut(centre, radius, step, angle, cutRow, cutIndex, cut);
    return;
  }
  CGeometryRow::FindLineEndCut(centre, radius, step, angle, cutRow, cutIndex, cut);
  *cutIndex = count - 1;
}

// Sets automatic handles from the neighbouring end points and makes C/D the mirror image of A/B
// about the vertex. The samples are marked stale first, even when the method returns early, so
// ComputePoints must follow before the row is drawn.
void CSplineKnotRow::UpdateSplineTangents() {
  m_PointsComputed = 0;
  const CGeometryRow* previous = PreviousRow();
  if (previous == nullptr) return;
  const double x = X.GetValue();
  const double y = Y.GetValue();
  const CDoublePoint pv(previous->X.GetValue(), previous->Y.GetValue());
  const CGeometryRow* next = Neighbour(+1);
  if (next != nullptr) {
    const CDoublePoint nx(next->X.GetValue(), next->Y.GetValue());
    // The handle runs parallel to the line from the next point to the previous one, at 0.4 of the
    // shorter distance to either. With previous (0, 0), knot (4, 3) and next (8, 0) both distances
    // are 5 and the length is 2, so A/B is about (2, 3) and C/D about (6, 3).
    const float angle = static_cast<float>(std::atan2(pv.y - nx.y, pv.x - nx.x));
    const double toPrevious = (x - pv.x) * (x - pv.x) + (y - pv.y) * (y - pv.y);
    const double toNext = (x - nx.x) * (x - nx.x) + (y - nx.y) * (y - nx.y);
    const double shorter = toPrevious < toNext ? toPrevious : toNext;
    const float length = 0.4f * static_cast<float>(std::sqrt(shorter));
    SetUnlessUser(A, x + std::cos(angle) * length);
    SetUnlessUser(B, y + std::sin(angle) * length);
  } else {
    // The last knot has no next point, so its handle aims at the previous knot's outgoing handle,
    // at half the chord length. Other previous row types leave the cells alone.
    if (previous->GetRowType() != RowSplineKnot) return;
    CGeometryRow* knot = const_cast<CGeometryRow*>(previous);
    const CCell* pc = knot->GetCell(4);
    const CCell* pd = knot->GetCell(5);
    if (pc == nullptr || pd == nullptr) return;
    // A handle lying exactly on this end point gives no direction to aim along.
    if (pc->GetDouble() == x && pd->GetDouble() == y) return;
    const float angle = static_cast<float>(std::atan2(pd->GetDouble() - y, pc->GetDouble() - x));
    const double length = 0.5 * std::hypot(x - pv.x, y - pv.y);
    SetUnlessUser(A, x + std::cos(angle) * length);
    SetUnlessUser(B, y + std::sin(angle) * length);
  }
  SetUnlessUser(C, 2.0 * x - A.GetValue());
  SetUnlessUser(D, 2.0 * y - B.GetValue());
}

void CSplineKnotRow::DrawPath(const CDoublePoint* beginCut, int beginIndex, const CDoublePoint* endCut,
                              int endIndex) {
  if (m_PointsComputed == 0) return;
  const int mode = m_pOwner == nullptr ? -1 : m_pOwner->GetGeometryEditMode();
  if ((mode == 5 || mode == 11) && SplineEditState().GetActiveRow(m_pOwner) == this) {
    // Drawing the control lines moves the device position, so it is put back to the start of the
    // span before the curve is drawn.
    if (IsSplineHandleTool(m_pOwner) || m_pOwner->GetElementType() == 21) DrawControlLines();
    const CGeometryRow* previous = PreviousRow();
    // The curve after a spline start begins at the row before it, as in GetLocalSpan.
    if (previous != nullptr && previous->GetRowType() == RowSplineStart && Neighbour(-2) != nullptr) {
      previous = Neighbour(-2);
    }
    if (previous != nullptr) MoveDeviceTo(LocalToWorld(m_pOwner, CellPoint(&previous->X, &previous->Y)));
  }
  // When the begin cut lies beyond the end cut, nothing of the span is left to draw.
  if (endIndex != -1 && beginIndex > endIndex) return;
  const int count = m_Points.GetSize();
  int index = 0;
  if (beginIndex != -1) {
    if (beginCut != nullptr) MoveDeviceTo(*beginCut);
    index = beginIndex + 1;
  }
  // An index of -1 means that end is not cut. With begin index 4 and end index 30, drawing moves
  // to the begin cut, visits samples 5 to 29 and finishes with a line to the end cut.
  const int stop = endIndex == -1 || endIndex > count ? count : endIndex;
  for (; index < stop; ++index) LineDeviceTo(m_Points[index]);
  if (endIndex != -1 && endCut != nullptr) LineDeviceTo(*endCut);
}

// Does one of two jobs: with an array it appends the samples as device points and returns 0;
// without one it tests the curve against the hit rectangle or the page point and returns 1 on a
// hit.
int CSplineKnotRow::CollectDevicePoints(CDevicePointArray* array, const CDoublePoint* page) {
  const int count = m_Points.GetSize();
  if (array != nullptr) {
    for (int i = 0; i < count; ++i) array->Add(PageToClampedDevice(m_pOwner, m_Points[i]));
    return 0;
  }
  if (page == nullptr) return 0;
  CDoubleRect box = SplineEditState().GetHitRect(m_pOwner);
  // A rectangle without width or height holds no area to test, so the page point is tested against
  // each segment instead.
  if (box.left == box.right || box.top == box.bottom) {
    for (int j = 0; j + 1 < count; ++j) {
      if (GeometryOwnerServices().HitTestSegment(m_pOwner, *page, m_Points[j], m_Points[j + 1]) != 0) return 1;
    }
    return 0;
  }
  // The edges may come in reversed, and the comparisons below need left and top to be the smaller
  // values.
  if (box.left > box.right) std::swap(box.left, box.right);
  if (box.top > box.bottom) std::swap(box.top, box.bottom);
  auto inside = [&box](CDoublePoint p) {
    return p.x >= box.left - 1e-8 && p.x <= box.right + 1e-8 && p.y >= box.top - 1e-8 && p.y <= box.bottom + 1e-8;
  };
  for (int j = 0; j + 1 < count; ++j) {
    if (inside(m_Points[j]) || inside(m_Points[j + 1]) || SegmentIntersectsBox(m_Points[j], m_Points[j + 1], box)) {
      return 1;
    }
  }
  return 0;
}

// Returns the closest of the samples, not the exact closest point on the curve. Distances are
// compared in local coordinates, and of two equally near samples the earlier one wins.
int CSplineKnotRow::GetNearestPoint(CDoublePoint page, CDoublePoint* result) {
  const CDoublePoint q = WorldToLocal(m_pOwner, page);
  CDoublePoint control[4];
  GetLocalSpan(control);
  CGeometryRowPoints samples;
  SampleBezierSpan(&samples, control);
  int best = 0;
  for (int i = 1; i < samples.GetSize(); ++i) {
    if (SquaredDistance(samples[i], q) < SquaredDistance(samples[best], q)) best = i;
  }
  *result = LocalToWorld(m_pOwner, samples[best]);
  return 1;
}

// The point p is compared in local coordinates, while the hit reports its position in world
// coordinates. A locked vertex makes none of the three handles available.
int CSplineKnotRow::HitTestHandles(CDoublePoint p, CHitResult* hit, int setActive) {
  if (!IsSplineHandleTool(m_pOwner) || IsSplineVertexLocked(m_pOwner)) return 0;
  const double unit = ScalePerZoom(m_pOwner);
  struct Handle {
    CDoublePoint at;
    int part;
    int kind;
  };
  // The order settles overlaps: A/B is tested before the vertex, so a handle lying on its vertex
  // can still be grabbed, and C/D comes last. The part numbers are those MoveVertexTo uses to
  // choose the cells.
  const Handle handles[] = {{CellPoint(&A, &B), 1, 11}, {CellPoint(&X, &Y), 0, 5}, {CellPoint(&C, &D), 2, 11}};
  for (const Handle& handle : handles) {
    if (handle.part == 2 && !NextIsKnot()) continue;
    if (!InBox(handle.at, unit, p)) continue;
    hit->part = handle.part;
    hit->kind = handle.kind;
    hit->point = LocalToWorld(m_pOwner, handle.at);
    if (setActive != 0) SplineEditState().SetActiveHandle(m_pOwner, handle.part);
    return 1;
  }
  return 0;
}

// Draws one line from C/D to A/B, which passes through the vertex when the handles are mirrored;
// with no knot after this row it starts at the vertex. A result of 0 tells DrawHandles that there
// is no device to draw on.
int CSplineKnotRow::DrawControlLines() {
  CPageContext* context = m_pOwner == nullptr ? nullptr : m_pOwner->GetPageContext();
  if (context == nullptr || context->GetOutputDevice() == nullptr) return 0;
  const CDoublePoint from = NextIsKnot() ? CellPoint(&C, &D) : CellPoint(&X, &Y);
  DrawSplineControlLine(m_pOwner, from, CellPoint(&A, &B));
  return 1;
}

void CSplineKnotRow::DrawHandles(int mode, int state) {
  if (!IsSplineHandleTool(m_pOwner)) return;
  if (DrawControlLines() == 0) return;
  CPageContext* context = m_pOwner->GetPageContext();
  const IGeometryOwnerServices& services = GeometryOwnerServices();
  const bool locked = IsSplineVertexLocked(m_pOwner);
  auto mark = [&](CDoublePoint local, int column, bool selected) {
    const POINT at = LocalToDevice(m_pOwner, local);
    if (locked) {
      services.DrawFixedHandleMark(context, at);
    } else {
      services.DrawHandleMark(context, at, column, selected ? 5 : state);
    }
  };
  // A nonzero tens part of mode selects the vertex and the units digit selects a handle: 10 marks
  // the vertex alone, 12 marks the vertex and C/D.
  mark(CellPoint(&X, &Y), 48, mode / 10 != 0);
  mark(CellPoint(&A, &B), 96, mode % 10 == 1);
  if (NextIsKnot()) mark(CellPoint(&C, &D), 96, mode % 10 == 2);
  MoveDeviceToVertex();
}

CGeometryRow* CSplineKnotRow::Clone(CMapObject* newOwner) { return CopyOrNone(*this, newOwner); }

void CSplineKnotRow::CopyFrom(const CGeometryRow& source, CMapObject* newOwner) {
  CGeometryRow::CopyFrom(source, newOwner);
  const auto* knot = dynamic_cast<const CSplineKnotRow*>(&source);
  // A source of another row kind supplies only the base data, and the four handle cells keep their
  // values.
  if (knot == nullptr) return;
  A.CopyFrom(knot->A);
  B.CopyFrom(knot->B);
  C.CopyFrom(knot->C);
  D.CopyFrom(knot->D);
}

// Finding the bounds can change cells, because the mirrored handle is brought up to date first.
// With fromCells set, fresh local samples go through the transform; otherwise the stored page
// samples are used as they stand. The bounds are those of the samples, not of the exact curve.
void CSplineKnotRow::ExtendBounds(const CPointTransform& transform, CDoublePoint* min, CDoublePoint* max,
                                  int fromCells) {
  UpdateDependentCells();
  if (fromCells != 0) {
    CGeometryRowPoints samples;
    ComputeLocalPoints(&samples);
    for (int i = 0; i < samples.GetSize(); ++i) {
      ExtendMinMax(GeometryOwnerServices().LocalToOuter(m_pOwner, transform, samples[i]), min, max);
    }
    return;
  }
  for (int i = 0; i < m_Points.GetSize(); ++i) ExtendMinMax(m_Points[i], min, max);
}

void CSplineKnotRow::AddHandleBounds(CDoubleRect* rect, int) {
  ExtendSplineHandleBox(rect, LocalToWorld(m_pOwner, CellPoint(&A, &B)));
  ExtendSplineHandleBox(rect, LocalToWorld(m_pOwner, CellPoint(&C, &D)));
}

// Mirrors the active handle to the other side of the vertex: with X = 10 and A = 7, C becomes 13.
// Mode 5 leaves the two handles independent, mode 6 takes A/B as the leading one whatever is
// active, and an active vertex changes nothing.
void CSplineKnotRow::UpdateDependentCells() {
  const int mode = m_pOwner == nullptr ? -1 : m_pOwner->GetGeometryEditMode();
  if (mode == 5) return;
  const double x = X.GetValue();
  const double y = Y.GetValue();
  const int handle = mode == 6 ? 1 : SplineEditState().GetActiveHandle(m_pOwner);
  if (handle == 1) {
    SetUnlessUser(C, 2.0 * x - A.GetValue());
    SetUnlessUser(D, 2.0 * y - B.GetValue());
    if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&C, OwnerWidthCell());
    if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&D, OwnerHeightCell());
  } else if (handle == 2) {
    SetUnlessUser(A, 2.0 * x - C.GetValue());
    SetUnlessUser(B, 2.0 * y - D.GetValue());
    if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&A, OwnerWidthCell());
    if (m_pOwner != nullptr) m_pOwner->SetCellProportional(&B, OwnerHeightCell());
  }
}

void CSplineKnotRow::UpdateScaleFactors() {
  // Mirroring comes first so that the scale factors are refreshed from the final handle values.
  UpdateDependentCells();
  CGeometryRow::UpdateScaleFactors();
  RefreshScaleFactor(A, OwnerWidth());
  RefreshScaleFactor(B, OwnerHeight());
  RefreshScaleFactor(C, OwnerWidth());
  RefreshScaleFactor(D, OwnerHeight());
}

void CSplineKnotRow::MoveVertexTo(CDoublePoint page) {
  const CDoublePoint q = WorldToLocal(m_pOwner, page);
  const int handle = SplineEditState().GetActiveHandle(m_pOwner);
  if (handle == 2) {
    SetUnlessUser(C, q.x);
    SetUnlessUser(D, q.y);
  } else if (handle == 0) {
    // The shift is measured before X and Y are written; afterwards it would be zero and the
    // handles would stay behind.
    const double dx = q.x - X.GetValue();
    const double dy = q.y - Y.GetValue();
    SetUnlessUser(A, A.GetValue() + dx);
    SetUnlessUser(B, B.GetValue() + dy);
    SetUnlessUser(C, C.GetValue() + dx);
    SetUnlessUser(D, D.GetValue() + dy);
    SetUnlessUser(X, q.x);
    SetUnlessUser(Y, q.y);
  } else {
    SetUnlessUser(A, q.x);
    SetUnlessUser(B, q.y);
  }
  UpdateDependentCells();
  const int count = SectionRowCount();
  // In mode 8 the knot before the last takes its tangent from the last row, so it is worked out
  // again, followed by the row before it. Five rows refresh rows 3 and 2; three rows refresh only
  // row 1, since row 0 is left out.
  if (m_pOwner != nullptr && m_pOwner->GetGeometryEditMode() == 8 && count - 1 >= 2) {
    CGeometryRow* beforeLast = m_pSection->GetRow(count - 2);
    if (beforeLast->GetRowType() == RowSplineKnot) {
      // Tangents come before points, because this call clears the computed flag that ComputePoints
      // sets.
      beforeLast->UpdateSplineTangents();
      beforeLast->ComputePoints();
      if (count - 1 >= 3) {
        CGeometryRow* earlier = m_pSection->GetRow(count - 3);
        earlier->UpdateSplineTangents();
        earlier->ComputePoints();
      }
    }
  }
  CGeometryRow::MoveVertexTo(page);
}

void CSplineKnotRow::MoveHandleBy(double dx, double dy, int handle) {
  if (handle == 0) {
    // Each axis is decided separately: when X has a user formula, A and C do not take the shift
    // either, so the handles are not moved without their vertex. The same holds for Y with B and
    // D.
    const bool userX = X.HasState(CellUserFormula);
    const bool userY = Y.HasState(CellUserFormula);
    SetUnlessUser(X, X.GetValue() + dx);
    if (!userX) {
      SetUnlessUser(C, C.GetValue() + dx);
      SetUnlessUser(A, A.GetValue() + dx);
    }
    SetUnlessUser(Y, Y.GetValue() + dy);
    if (!userY) {
      SetUnlessUser(D, D.GetValue() + dy);
      SetUnlessUser(B, B.GetValue() + dy);
    }
  } else if (handle == 1) {
    SetUnlessUser(A, A.GetValue() + dx);
    SetUnlessUser(B, B.GetValue() + dy);
  } else if (handle == 2) {
    SetUnlessUser(C, C.GetValue() + dx);
    SetUnlessUser(D, D.GetValue() + dy);
  }
}

void CSplineKnotRow::RebindFormulas() {
  CGeometryRow::RebindFormulas();
  RebindCell(A, OwnerWidthCell());
  RebindCell(B, OwnerHeightCell());
  RebindCell(C, OwnerWidthCell());
  RebindCell(D, OwnerHeightCell());
}

void CSplineKnotRow::CollectCells(std::vector<CCell*>& cells) {
  CGeometryRow::CollectCells(cells);
  cells.insert(cells.end(), {&A, &B, &C, &D});
}

void CSplineKnotRow::OffsetCells(const CDoublePoint* offset) {
  MovePointCells(*offset, {{&X, &Y}, {&A, &B}, {&C, &D}});
}

void CSplineKnotRow::Offset(const CDoublePoint* offset) {
  OffsetCells(offset);
  ReportCellsChanged({&X, &Y, &A, &B, &C, &D});
}

// The four control points are converted to page coordinates before sampling, then checked again
// because the conversion itself can yield a value that is not finite.
void CSplineKnotRow::ComputePoints() {
  m_PointsComputed = 1;
  CDoublePoint control[4];
  GetLocalSpan(control);
  for (CDoublePoint& p : control) {
    const CDoublePoint page = LocalToWorld(m_pOwner, p);
    p = FinitePoint(page.x, page.y);
  }
  SampleBezierSpan(&m_Points, control);
}

// Samples into the caller's buffer without touching m_Points or the computed flag.
int CSplineKnotRow::ComputeLocalPoints(CGeometryRowPoints* out) {
  CDoublePoint control[4];
  GetLocalSpan(control);
  return SampleBezierSpan(out, control);
}

int CSplineKnotRow::GetArchiveCode() const { return ArchiveSplineKnotRow; }

int CSplineKnotRow::OwnsCell(const CCell* cell) const {
  return (cell == &A || cell == &B || cell == &C || cell == &D) ? 1 : CGeometryRow::OwnsCell(cell);
}

// Neighbouring rows read handles by these numbers: GetLocalSpan and UpdateSplineTangents ask the
// previous knot for 4 and 5, its outgoing handle, so the numbering must stay the same.
CCell* CSplineKnotRow::GetCell(int cellNumber) {
  switch (cellNumber) {
    case 2: return &A;
    case 3: return &B;
    case 4: return &C;
    case 5: return &D;
    default: return CGeometryRow::GetCell(cellNumber);
  }
}

// Finds the two inner control points of a cubic that runs from sample first to sample last and
// passes through two samples about a third and two thirds along. At least four samples are needed;
// a smaller or invalid range returns 0 and leaves a and b unwritten.
int CSplineKnotRow::FitSplineControls(int first, int last, double* a, double* b) {
  const int n = last - first;
  if (n <= 2 || first < 0 || last >= m_Points.GetSize() || a == nullptr || b == nullptr) return 0;
  const int i1 = static_cast<int>(n / 3 < 1 ? 1 : n / 3);
  const int i2 = 2 * n / 3;
  // The samples are taken as evenly spaced in the curve parameter. A range of 1 to 33 gives n = 32
  // with picks 10 and 21, and it avoids the repeated start point at index 0.
  const double t1 = static_cast<double>(i1) / n;
  const double t2 = static_cast<double>(i2) / n;
  const CDoublePoint e0 = m_Points[first];
  const CDoublePoint e3 = m_Points[last];
  const CDoublePoint q1 = m_Points[first + i1];
  const CDoublePoint q2 = m_Points[first + i2];
  const double u1 = 1.0 - t1;
  const double u2 = 1.0 - t2;
  // Taking away the end points' share leaves two linear equations in a and b for each axis.
  const double hx = q1.x - u1 * u1 * u1 * e0.x - t1 * t1 * t1 * e3.x;
  const double hy = q1.y - u1 * u1 * u1 * e0.y - t1 * t1 * t1 * e3.y;
  const double ix = q2.x - u2 * u2 * u2 * e0.x - t2 * t2 * t2 * e3.x;
  const double iy = q2.y - u2 * u2 * u2 * e0.y - t2 * t2 * t2 * e3.y;
  const double common = 3.0 * t1 * t2 * u1 * u2;
  // The divisor is nonzero because 0 < t1 < t2 < 1 once n is at least 3. For x values 0, 1, 2, 3
  // the remainders are 8/9 and 10/9, which gives a = 1 and b = 2.
  a[0] = (u2 * t2 * t2 * hx - u1 * t1 * t1 * ix) / (common * (t2 - t1));
  a[1] = (u2 * t2 * t2 * hy - u1 * t1 * t1 * iy) / (common * (t2 - t1));
  b[0] = (t2 * u2 * u2 * hx - t1 * u1 * u1 * ix) / (common * (t1 - t2));
  b[1] = (t2 * u2 * u2 * hy - t1 * u1 * u1 * iy) / (common * (t1 - t2));
  return 1;
}

void CSplineKnotRow::WriteInsetFormulas(int control) {
  CGeometryRow::WriteInsetFormulas(control);
  WriteSplineInsetFormula(A, control, OwnerWidth(), true);
  WriteSplineInsetFormula(B, control, OwnerHeight(), false);
  WriteSplineInsetFormula(C, control, OwnerWidth(), true);
  WriteSplineInsetFormula(D, control, OwnerHeight(), false);
}
