// Routing of a smart connector: the search over the grid the builders lay,
// the clearance test, fixed segments and the rows the path is written to.
#include "objects/connector/CConnectorObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "geometry/CGeometryRow.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/TopicFormulaSupport.h"

using topic_formulas::DrawingScale;
using topic_formulas::Record;
using topic_formulas::RecordingUndoList;
using topic_formulas::SetUnlessGuarded;

namespace {

// Slack of the clearance test, in page units: a segment within half a unit of a box's side counts
// as lying on it.
constexpr double kTolerance = 0.5;
constexpr double kInsideSlack = 1e-8;
// Levels 0 to 4 are expanded, so the target is reached at level 5 at the latest. That is a route
// of five segments, as many as the line rows a new connector gets.
constexpr int kDeepestLevel = 5;
constexpr int kUndoFixedSegments = 46;

// A path length as a whole number of units. Coordinates from a document
// may be huge or not numbers at all; such a length is the longest there is
// rather than an undefined conversion.
int TruncateCost(double length) {
  // Written as a negated comparison so that a length that is not a number, for which every
  // comparison is false, also ends up here.
  if (!(length < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  if (length <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(length);
}

// A null box contains nothing, so an end without an obstacle never blocks. The border counts as
// inside.
bool LiesInBox(const CDoublePoint& p, const CDoubleRect* box) {
  return box != nullptr && p.x >= box->left - kInsideSlack && p.x <= box->right + kInsideSlack &&
         p.y >= box->top - kInsideSlack && p.y <= box->bottom + kInsideSlack;
}

// A box seen from a segment: "across" is the axis the segment stands on
// (x for a vertical segment), "along" the axis it runs on.
struct AxisBox {
  double acrossLo;
  double acrossHi;
  double alongLo;
  double alongHi;
};

// For a box from x 100 to 300 and y 50 to 150, a vertical segment sees across 100 to 300 and along
// 50 to 150; a horizontal one sees the two swapped.
AxisBox Orient(const CDoubleRect& box, int vertical) {
  if (vertical != 0) return {box.left, box.right, box.top, box.bottom};
  return {box.top, box.bottom, box.left, box.right};
}

// Touching counts as overlap, within the tolerance: against a box ending at 150, a span starting
// at 150.4 overlaps and one starting at 150.6 does not.
bool OverlapsAlong(const AxisBox& box, double lo, double hi) {
  return hi >= box.alongLo - kTolerance && lo <= box.alongHi + kTolerance;
}

void SetPoint(CGeometryRow* row, const CDoublePoint& p) {
  SetUnlessGuarded(row->X, p.x);
  SetUnlessGuarded(row->Y, p.y);
}

// A control point in the middle of the segment between rows a and b; its
// behaviour lets it slide across the segment only.
void PlaceOnSegment(CControlRow& control, const CGeometryRow* a, const CGeometryRow* b) {
  const double ax = a->X.GetValue();
  const double ay = a->Y.GetValue();
  const double bx = b->X.GetValue();
  const double by = b->Y.GetValue();
  SetUnlessGuarded(control.X, (ax + bx) / 2);
  SetUnlessGuarded(control.Y, (ay + by) / 2);
  // Read back from the cell instead of reusing the computed middle, so that the pair agrees even
  // when a guarded X kept its old value.
  SetUnlessGuarded(control.XDyn, control.X.GetValue());
  SetUnlessGuarded(control.YDyn, control.Y.GetValue());
  // A behaviour of 1 holds the coordinate that runs along the segment. For rows at (0, 50) and
  // (200, 50) the control sits at (100, 50) with XBehaviour 1 and YBehaviour 0, so only its y can
  // be dragged.
  SetUnlessGuarded(control.XBehaviour, ax != bx ? 1 : 0);
  SetUnlessGuarded(control.YBehaviour, ay != by ? 1 : 0);
}

}  // namespace

// Leaves the route in m_RoutePath, in page coordinates; the rows are not touched until
// ApplyRouteToGeometry writes it there. The graph is rebuilt from nothing on every call.
void CConnectorObject::RouteConnector() {
  if (m_Smart == 0 || m_Is2D != 0) return;
  ClearRoute();
  // Has to come before GetObstacleRect, which reads the m_RouteBegin and m_RouteEnd set here when
  // the glued object is itself a smart connector.
  const int code = PrepareRoute();
  CDoubleRect begin;
  CDoubleRect end;
  if (m_pGluedBegin != nullptr) GetObstacleRect(m_pGluedBegin, &begin);
  if (m_pGluedEnd != nullptr) GetObstacleRect(m_pGluedEnd, &end);
  // The code, not the glue pointers, decides which boxes obstruct: a glued end may still count as
  // free. A single box is passed as the first one, whichever end it belongs to.
  switch (code) {
    case 0: SearchRoute(nullptr, nullptr); break;
    case 1: SearchRoute(&begin, nullptr); break;
    case 2: SearchRoute(&begin, &end); break;
    case -1: SearchRoute(&end, nullptr); break;
    default: break;
  }
  BuildRoutePath();
  // BuildRoutePath starts at the target even when the search never reached it, so a path of one
  // node means no route was found and an empty one means there was no graph.
  if (m_RoutePath.GetSize() <= 1) {
    // No way around the boxes: the route ignores them rather than vanish.
    ClearRoute();
    // The grid is laid afresh because the failed search left levels and costs in its nodes, which
    // would steer the second search.
    PrepareRoute();
    SearchRoute(nullptr, nullptr);
    BuildRoutePath();
  }
  // Comes last because it shifts the corners of a finished path; the search itself knows nothing
  // of fixed segments.
  ApplyFixedSegments();
}

int CConnectorObject::PrepareRoute() {
  // The ends are in the owning group's frame; the graph is laid on the
  // page, where the glued objects' boxes are.
  m_RouteBegin =
      m_WorldTransform.MapToEnclosing(CDoublePoint(PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue()));
  m_RouteEnd =
      m_WorldTransform.MapToEnclosing(CDoublePoint(PeekLineEnds().EndX.GetValue(), PeekLineEnds().EndY.GetValue()));
  CMapObject* begin = m_pGluedBegin;
  CMapObject* end = m_pGluedEnd;
  if (begin == nullptr && end == nullptr) return RouteFreeEnds();
  // Two ends glued to the same object have just one box to avoid, so they fall through to the
  // one-ended builder with the begin as the glued end.
  if (begin != nullptr && end != nullptr && begin != end) return RouteBothEndsGlued();
  if (begin != nullptr) return RouteOneEndGlued(begin, m_RouteBegin, m_RouteEnd, 1);
  return RouteOneEndGlued(end, m_RouteEnd, m_RouteBegin, 0);
}

int CConnectorObject::GetObstacleRect(CMapObject* object, CDoubleRect* out) {
  if (object == nullptr || out == nullptr) return 1;
  if (object->GetType() == 5 && object->IsSmartConnector()) {
    auto* other = static_cast<CConnectorObject*>(object);
    // Picks the end whose glue is being asked about. When both ends are glued to this object, the
    // begin is used.
    const CDoublePoint page = object == m_pGluedBegin ? m_RouteBegin : m_RouteEnd;
    CDoublePoint t;
    other->WorldToLocal(&t, page);
    const CGeometrySection* section = other->GetSection(0);
    for (int i = 1; section != nullptr && i < section->GetRowCount(); ++i) {
      const CGeometryRow* from = section->GetRow(i - 1);
      const CGeometryRow* to = section->GetRow(i);
      const CDoublePoint prev(from->X.GetValue(), from->Y.GetValue());
      const CDoublePoint cur(to->X.GetValue(), to->Y.GetValue());
      // A point lying exactly on a segment's first row is not matched with that segment, so a bend
      // shared by two segments counts with the one that ends there.
      if (t.x == prev.x && t.y == prev.y) continue;
      CDoublePoint a;
      CDoublePoint b;
      other->LocalToWorld(&a, prev);
      other->LocalToWorld(&b, cur);
      if (other->HitTestSegment(&page, &a, &b) == FALSE) continue;
      *out = CDoubleRect(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
      // The box of a single segment has no thickness: a vertical one gives left equal to right. If
      // no segment is hit, the code below takes the whole frame of the other connector instead.
      return 1;
    }
  }
  const CShapeCellBlock* cells = object->GetTransformCells();
  const double w = cells->Width.GetValue();
  const double h = cells->Height.GetValue();
  // All four corners are needed because a turned object can have any of them outermost: a square
  // of 100 turned by 45 degrees needs a box about 141 wide.
  const CDoublePoint corners[] = {{0, 0}, {w, h}, {0, h}, {w, 0}};
  bool first = true;
  for (const CDoublePoint& corner : corners) {
    CDoublePoint p;
    object->LocalToWorld(&p, corner);
    // The first corner starts the box off; merging it into the initial rectangle would let that
    // rectangle's own values count as extents.
    if (first) {
      *out = CDoubleRect(p.x, p.x, p.y, p.y);
      first = false;
      continue;
    }
    out->left = std::min(out->left, p.x);
    out->right = std::max(out->right, p.x);
    out->top = std::min(out->top, p.y);
    out->bottom = std::max(out->bottom, p.y);
  }
  return 1;
}

// Node 0 is the start and node 1 the target. A level is one straight run, so stopping at the first
// level that reaches the target gives the route with the fewest segments; length only decides
// between routes of equal count.
void CConnectorObject::SearchRoute(const CDoubleRect* first, const CDoubleRect* second) {
  // A builder lays no nodes when an end is not finite, and then there is no target to look at.
  if (m_RouteNodes.GetSize() < 2) return;
  for (int level = 0; level < kDeepestLevel; ++level) {
    ExpandRouteLevel(level, first, second);
    if (m_RouteNodes[1]->level != -1) return;
  }
}

void CConnectorObject::ExpandRouteLevel(int level, const CDoubleRect* first, const CDoubleRect* second) {
  // Nodes reached during this pass get level + 1, so they wait for the next pass even when they
  // stand later in the list.
  for (int i = 0; i < m_RouteNodes.GetSize(); ++i)
    if (m_RouteNodes[i]->level == level) ExpandRouteNode(m_RouteNodes[i], first, second);
}

void CConnectorObject::ExpandRouteNode(CRouteNode* n, const CDoubleRect* first, const CDoubleRect* second) {
  if (n == nullptr || n->level >= kDeepestLevel) return;
  for (int i = 0; i < m_RouteNodes.GetSize(); ++i) {
    CRouteNode* m = m_RouteNodes[i];
    // Exact equality is enough because nodes on one track take their coordinate from the same
    // line. Requiring a level above n's keeps levels growing along the previous links, so they
    // cannot form a loop, and it also rules out n itself.
    if (m->x == n->x && (m->level == -1 || m->level > n->level) && IsSegmentFree(n, m, 1, first, second) != 0) {
      const double length = std::fabs(m->y - n->y) + n->cost;
      // The cheaper way wins and a tie keeps the earlier link. From n at y 50 with cost 100 to m
      // at y 250 the length is 300: an m of cost 350 is linked to n, one of cost 300 stays as it
      // was.
      if (m->cost == -1 || m->cost > length) {
        m->level = n->level + 1;
        m->previous = n;
        m->cost = TruncateCost(length);
        m->direction = m->y > n->y ? 2 : 0;
      }
    }
    if (m->y == n->y && (m->level == -1 || m->level > n->level) && IsSegmentFree(n, m, 0, first, second) != 0) {
      const double length = std::fabs(m->x - n->x) + n->cost;
      if (m->cost == -1 || m->cost > length) {
        m->direction = m->x > n->x ? 3 : 1;
        m->level = n->level + 1;
        m->cost = TruncateCost(length);
        m->previous = n;
      }
    }
  }
}

int CConnectorObject::IsSegmentFree(const CDoublePoint& a, const CDoublePoint& b, int vertical,
                                    const CDoubleRect* first, const CDoubleRect* second) {
  const double c = vertical != 0 ? a.x : a.y;
  const double lo = vertical != 0 ? std::min(a.y, b.y) : std::min(a.x, b.x);
  const double hi = vertical != 0 ? std::max(a.y, b.y) : std::max(a.x, b.x);
  // The clearance to keep outside the boxes. It is applied only when there are two of them.
  const double gap = 50.0 * DrawingScale(this);

  // A segment that merely enters or leaves a box passes, since a route has to get away from its
  // glue point. With a box from x 100 to 300 and y 50 to 150, a vertical segment at x 200 is
  // blocked from y 0 to 200 but free from y 100 to 200; at x 100, on the side, the latter is
  // blocked too.
  for (const CDoubleRect* rect : {first, second}) {
    if (rect == nullptr) continue;
    const AxisBox box = Orient(*rect, vertical);
    // A box with no extent along the segment, such as another connector's segment crossing it at a
    // right angle, does not block here.
    if (box.alongHi == box.alongLo) continue;
    if (c < box.acrossLo - kTolerance || c > box.acrossHi + kTolerance) continue;
    // Through the whole box.
    if (hi >= box.alongHi - kTolerance && lo <= box.alongLo + kTolerance) return 0;
    // Along one of its sides.
    if (OverlapsAlong(box, lo, hi) &&
        (std::fabs(c - box.acrossLo) <= kTolerance || std::fabs(c - box.acrossHi) <= kTolerance))
      return 0;
  }

  if (first != nullptr && second != nullptr) {
    const AxisBox one = Orient(*first, vertical);
    const AxisBox two = Orient(*second, vertical);
    // The segment lies before both boxes. With a gap of 50 and a box starting at 100, a segment at
    // 60 that runs past the box is too close, while one at 50 passes.
    if (c <= one.acrossLo + kTolerance && c <= two.acrossLo + kTolerance) {
      if (gap > one.acrossLo - c && OverlapsAlong(one, lo, hi)) return 0;
      if (gap > two.acrossLo - c && OverlapsAlong(two, lo, hi)) return 0;
    }
    // Not beyond the far side of both boxes, so no clearance is asked for here. Boxes may stand
    // closer together than the gap, and demanding it between them would close that way.
    if (one.acrossHi - kTolerance > c) return 1;
    if (two.acrossHi - kTolerance > c) return 1;
    if (gap > c - one.acrossHi && OverlapsAlong(one, lo, hi)) return 0;
    if (gap > c - two.acrossHi && OverlapsAlong(two, lo, hi)) return 0;
  }
  return 1;
}

int CConnectorObject::IsSegmentFree(const CRouteNode* a, const CRouteNode* b, int vertical,
                                    const CDoubleRect* first, const CDoubleRect* second) {
  return IsSegmentFree(CDoublePoint(a->x, a->y), CDoublePoint(b->x, b->y), vertical, first, second);
}

// Follows the previous links back from the target and inserts each node at the front, so the path
// reads from start to target.
void CConnectorObject::BuildRoutePath() {
  m_RoutePath.RemoveAll();
  if (m_RouteNodes.GetSize() < 2) return;
  // Levels grow along the links, so a path has at most one node per node
  // of the grid; the bound only guards against a damaged graph.
  CRouteNode* node = m_RouteNodes[1];
  for (int steps = 0; node != nullptr && steps <= m_RouteNodes.GetSize(); ++steps) {
    m_RoutePath.InsertAt(0, node);
    node = node->previous;
  }
}

int CConnectorObject::ApplyFixedSegments() {
  const int count = m_RoutePath.GetSize();
  const int n = count - 2;
  // With fewer than three nodes the path has no bend, so there is no middle segment to hold in
  // place.
  if (count < 3) return DropFixedSegments();

  // Each box is made smaller by one scaled unit per side. At scale 1 a segment lying exactly on
  // the real edge is then one unit outside, beyond the half-unit tolerance.
  const double shrink = DrawingScale(this);
  CDoubleRect beginBox;
  CDoubleRect endBox;
  const CDoubleRect* b = nullptr;
  const CDoubleRect* e = nullptr;
  for (int end = 0; end < 2; ++end) {
    CMapObject* object = end == 0 ? m_pGluedBegin : m_pGluedEnd;
    if (object == nullptr) continue;
    CDoubleRect& box = end == 0 ? beginBox : endBox;
    GetObstacleRect(object, &box);
    box = CDoubleRect(box.left + shrink, box.right - shrink, box.top + shrink, box.bottom - shrink);
    (end == 0 ? b : e) = &box;
  }

  // During a drag a segment that does not fit is left where the search put it but keeps its mode,
  // so it can take hold again as the drag goes on.
  const bool dragging = GetGeometryEditMode() != -1;
  // Undo gives back every mode as it was before this pass, also when only
  // some of them are freed.
  const int codeBefore = GetRouteStyleCode();
  int dropped = 0;
  // Segments are counted from the end of the route. Neighbours share a corner, q of segment 3
  // being p of segment 2, so each test sees the corners as the earlier moves left them.
  for (int k = 3; k >= 1; --k) {
    CFixedSegment& segment = m_FixedSegments[k - 1];
    if (segment.mode == 0) continue;
    // Segment k needs k + 1 bends. With four bends the path has nodes 0 to 5, and segment 3 runs
    // from node 1 to node 2, segment 1 from node 3 to node 4.
    const int needed = k == 3 ? 4 : k == 2 ? 3 : 2;
    if (n < needed) return DropFixedSegmentsSince(codeBefore);
    CRouteNode* p = m_RoutePath[n - k];
    CRouteNode* q = m_RoutePath[n - k + 1];
    CRouteNode* after = m_RoutePath[n - k + 2];
    const CDoublePoint oldP(p->x, p->y);
    CDoublePoint before = k == 1 ? oldP : CDoublePoint(m_RoutePath[n - k - 1]->x, m_RoutePath[n - k - 1]->y);
    // Fixed points are stored in the parent's coordinates and the path is on the page, so they
    // take the same conversion as the ends in PrepareRoute.
    const CDoublePoint f = m_WorldTransform.MapToEnclosing(segment.point);

    const int vertical = p->y != q->y ? 1 : 0;
    // A route that now runs the other way at this place cannot honour the fixed coordinate; all
    // three segments are freed, not just this one.
    if (segment.mode != (vertical != 0 ? 1 : 2)) return DropFixedSegmentsSince(codeBefore);
    // Only the coordinate across the segment changes, which keeps the neighbours parallel to the
    // axes. A vertical segment from (200, 100) to (200, 300) fixed at x 260 becomes (260, 100) to
    // (260, 300).
    const CDoublePoint movedP = vertical != 0 ? CDoublePoint(f.x, p->y) : CDoublePoint(p->x, f.y);
    const CDoublePoint movedQ = vertical != 0 ? CDoublePoint(f.x, q->y) : CDoublePoint(q->x, f.y);
    const int across = vertical != 0 ? 0 : 1;
    const bool stands = IsSegmentFree(movedP, movedQ, vertical, b, e) != 0 &&
                        IsSegmentFree(movedP, before, across, b, e) != 0 &&
                        IsSegmentFree(CDoublePoint(after->x, after->y), movedQ, across, b, e) != 0 &&
                        !LiesInBox(movedP, b) && !LiesInBox(movedQ, b) && !LiesInBox(movedP, e) &&
                        !LiesInBox(movedQ, e);
    if (stands) {
      // The path borrows the graph's nodes, so this moves them in the graph as well; no search may
      // follow on the same graph.
      p->x = movedP.x;
      p->y = movedP.y;
      q->x = movedQ.x;
      q->y = movedQ.y;
    } else if (!dragging) {
      dropped += segment.mode * (k == 1 ? 100 : k == 2 ? 10 : 1);
      segment.mode = 0;
    }
  }
  // The whole pass gives one undo record; dropped only tells whether any segment was freed.
  if (dropped != 0 && !dragging) RecordFixedSegmentUndo(codeBefore);
  return 1;
}

// The code is read as the argument, before the helper sets the modes to 0.
int CConnectorObject::DropFixedSegments() { return DropFixedSegmentsSince(GetRouteStyleCode()); }

int CConnectorObject::DropFixedSegmentsSince(int codeBefore) {
  if (GetGeometryEditMode() != -1) return 0;
  RecordFixedSegmentUndo(codeBefore);
  for (CFixedSegment& segment : m_FixedSegments) segment.mode = 0;
  return 0;
}

void CConnectorObject::RecordFixedSegmentUndo(int code) {
  if (RecordingUndoList(this) == nullptr) return;
  Record(this, std::make_unique<CUndoAction>(kUndoFixedSegments, this, code));
}

// Uses the path up: its end nodes are removed here, so the route has to be laid again before
// another call.
void CConnectorObject::ApplyRouteToGeometry() {
  if (m_Smart == 0 || m_Is2D != 0) return;
  CGeometrySection* section = GetSection(0);
  if (section == nullptr || section->GetRowCount() < 2) return;
  const int last = section->GetRowCount() - 1;

  CDoublePoint end;
  CDoublePoint begin;
  // The outer rows take the ends straight from their cells, so they are right even when no path
  // was found.
  OuterToLocal(&end, nullptr, PeekLineEnds().EndX.GetValue(), PeekLineEnds().EndY.GetValue());
  OuterToLocal(&begin, nullptr, PeekLineEnds().BeginX.GetValue(), PeekLineEnds().BeginY.GetValue());
  SetPoint(section->GetRow(last), end);
  SetPoint(section->GetRow(0), begin);

  // Without a path from start to target the rows still join the ends.
  if (m_RoutePath.GetSize() >= 2) {
    // Start and target already stand in the first and last rows; what is left of the path is its
    // bends.
    m_RoutePath.RemoveAt(0);
    m_RoutePath.RemoveAt(m_RoutePath.GetSize() - 1);
  } else {
    m_RoutePath.RemoveAll();
  }
  // A section of fewer rows than the route needs takes the bends nearest
  // the end; the rows stay inside the section.
  const int n = std::min(m_RoutePath.GetSize(), last - 1);
  // Four bends in a section whose last row is 3 have two inner rows to go to, so n is 2 and the
  // first two bends are skipped.
  const int skip = m_RoutePath.GetSize() - n;
  for (int i = 0; i < n; ++i) {
    const CRouteNode* node = m_RoutePath[skip + i];
    CDoublePoint local;
    WorldToLocal(&local, CDoublePoint(node->x, node->y));
    // Bends are packed against the end. With last 5 and two bends they go to rows 3 and 4, and the
    // loop below puts rows 1 and 2 on the begin as segments of no length.
    SetPoint(section->GetRow(last - n + i), local);
  }
  for (int i = 1; i <= last - n - 1; ++i) SetPoint(section->GetRow(i), begin);
  m_SegmentCount = static_cast<BYTE>(n + 1);

  // The rows are tied to the frame's size only after all of them have their new positions.
  for (int i = 0; i <= last; ++i) {
    CGeometryRow* row = section->GetRow(i);
    SetCellProportional(&row->X, &m_Cells.Width);
    SetCellProportional(&row->Y, &m_Cells.Height);
  }
  MarkGeometryChanged();

  // Control k sits on the segment ending at row last - k; the first and
  // the last segment of a route carry none.
  for (int k = 1; k <= 3 && k <= m_ControlRows.GetSize(); ++k) {
    CControlRow& control = *m_ControlRows[k - 1];
    const int j = last - k;
    // A route of one bend still gets control 1 placed, though inactive. With last 5 and four
    // bends, control 1 lies between rows 4 and 3 and control 3 between rows 2 and 1; a straight
    // route places none.
    if (n >= 1 && k <= std::max(1, n - 1) && j - 1 >= 0)
      PlaceOnSegment(control, section->GetRow(j), section->GetRow(j - 1));
    // n bends leave n - 1 middle segments, and just that many controls are active.
    control.m_RowFlag = n >= 2 && k <= n - 1 ? 1 : 0;
  }
  for (int i = 0; i < m_ControlRows.GetSize(); ++i) {
    SetCellProportional(&m_ControlRows[i]->X, &m_Cells.Width);
    SetCellProportional(&m_ControlRows[i]->Y, &m_Cells.Height);
  }
  if (m_pPageContext != nullptr) m_pPageContext->SetPendingViewUpdate(1);
}

void CConnectorObject::AddRouteNode(const CDoublePoint* p) {
  if (p == nullptr) return;
  // A crossing that falls on an existing node adds nothing, so each place on the grid has one
  // level and one cost.
  for (int i = 0; i < m_RouteNodes.GetSize(); ++i)
    if (m_RouteNodes[i]->x == p->x && m_RouteNodes[i]->y == p->y) return;
  auto node = std::make_unique<CRouteNode>();
  node->x = p->x;
  node->y = p->y;
  // Released only after Add has returned, so the node is still freed if the array fails to grow.
  m_RouteNodes.Add(node.get());
  node.release();
}

// CutSpan and AddCrossingNode compare against the first end as the smaller one, so lines have to
// pass through here before them. Both coordinates are swapped, which keeps the end points
// themselves.
void CConnectorObject::NormaliseRouteLines() {
  for (int i = 0; i < m_HorizontalLines.GetSize(); ++i) {
    CRouteLine& line = m_HorizontalLines[i];
    if (line.x1 > line.x2) {
      std::swap(line.x1, line.x2);
      std::swap(line.y1, line.y2);
    }
  }
  for (int i = 0; i < m_VerticalLines.GetSize(); ++i) {
    CRouteLine& line = m_VerticalLines[i];
    if (line.y1 > line.y2) {
      std::swap(line.x1, line.x2);
      std::swap(line.y1, line.y2);
    }
  }
}

namespace {

// Cuts the span [lo, hi] at position c (on the other axis) by the box's
// span [boxLo, boxHi] when c lies strictly inside the box's other span.
int CutSpan(double c, double& lo, double& hi, double crossLo, double crossHi, double boxLo, double boxHi,
            double& secondLo, double& secondHi) {
  // A line on the box's edge or just touching it stays whole. For a box from x 100 to 300 and y 50
  // to 150, a horizontal line at y 100 from 0 to 400 becomes 0 to 100 and 300 to 400, one from 200
  // to 400 becomes 300 to 400, and one at y 50 is not cut.
  if (c <= crossLo || c >= crossHi || hi <= boxLo || lo >= boxHi) return 1;
  const bool before = lo < boxLo;
  const bool beyond = hi > boxHi;
  if (before && beyond) {
    // The far piece has to be taken before hi is overwritten with the box's near side.
    secondLo = boxHi;
    secondHi = hi;
    hi = boxLo;
    return 2;
  }
  if (before) {
    hi = boxLo;
    return 1;
  }
  if (beyond) {
    lo = boxHi;
    return 1;
  }
  // The box covers the whole span, which stays unchanged; the caller has to discard the line by
  // this answer.
  return 0;
}

}  // namespace

int CConnectorObject::CutHorizontalLine(CRouteLine* line, const CDoubleRect* box, CRouteLine* second) {
  if (line == nullptr || box == nullptr) return 1;
  double secondLo = 0.0;
  double secondHi = 0.0;
  const int pieces = CutSpan(line->y1, line->x1, line->x2, box->top, box->bottom, box->left, box->right, secondLo,
                             secondHi);
  // With a null second the far piece is lost, though line is still shortened and the answer is
  // still 2.
  if (pieces == 2 && second != nullptr) *second = CRouteLine{secondLo, line->y1, secondHi, line->y1};
  return pieces;
}

// The same cut with the axes exchanged: the line's x is tested against left and right, and its y
// span is cut by top and bottom.
int CConnectorObject::CutVerticalLine(CRouteLine* line, const CDoubleRect* box, CRouteLine* second) {
  if (line == nullptr || box == nullptr) return 1;
  double secondLo = 0.0;
  double secondHi = 0.0;
  const int pieces = CutSpan(line->x1, line->y1, line->y2, box->left, box->right, box->top, box->bottom, secondLo,
                             secondHi);
  if (pieces == 2 && second != nullptr) *second = CRouteLine{line->x1, secondLo, line->x1, secondHi};
  return pieces;
}

void CConnectorObject::AddCrossingNode(const CRouteLine* horizontal, double x, double y1, double y2) {
  if (horizontal == nullptr) return;
  const double y = horizontal->y1;
  // The limits are inclusive, so lines that only meet at their ends still cross. The node takes
  // the exact coordinates of both lines, which ExpandRouteNode relies on when it compares for
  // equality.
  if (x >= horizontal->x1 && x <= horizontal->x2 && y >= y1 && y <= y2) {
    const CDoublePoint p(x, y);
    AddRouteNode(&p);
  }
}
