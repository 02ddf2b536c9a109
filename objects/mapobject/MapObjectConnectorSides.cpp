// Choosing the side points a line glued as a whole leaves its targets from:
// connectors look at where the targets lie and at what else is glued to
// them; relationships follow their topics' branches.
#include <algorithm>
#include <cmath>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/GeometryHelpers.h"
#include "core/NumericHelpers.h"
#include "objects/mapobject/CMapObject.h"

namespace {
// Single bits, so a horizontal and a vertical side can be combined, as DirectionFlags does.
// Functions that take one side compare for equality: WhollyBeyond answers false for a mix such as
// 5, and GetSidePoint falls back to a fixed handle.
constexpr int SideLeft = 1;
constexpr int SideRight = 2;
constexpr int SideTop = 4;
constexpr int SideBottom = 8;
// Handle indices, not side codes. On an intact topic they are left, bottom, right and top in this
// order; on other objects the position has to be measured.
constexpr int SidePoints[] = {1, 3, 5, 7};

// Falls back to 1.0 when the context, the drawing or its scale cell is missing, so margins and
// tolerances built on it keep a usable size.
double DrawingScaleOf(const CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

CDoublePoint PointOf(CMapObject* object, int index) { return object->GetHandlePoint(index, nullptr); }

// Left squared because callers only compare distances with each other; the root would not change
// the order.
double MapObjectConnectorSidesSquaredDistance(const CDoublePoint& a, const CDoublePoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

bool Empty(const CDoubleRect& box) { return box.IsNull(); }

// Overlapping or touching, both boxes non-empty.
bool Meets(const CDoubleRect& a, const CDoubleRect& b) {
  // Closed comparisons: a box ending at x = 100 meets one starting at x = 100. Page y grows
  // downward, so top is the smaller value.
  return !Empty(a) && !Empty(b) && a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Whether box lies wholly beyond the named side of reference (exact).
bool WhollyBeyond(const CDoubleRect& box, const CDoubleRect& reference, int side) {
  // Strict on each side, so a box that just touches the reference edge is not beyond it.
  switch (side) {
    case SideLeft:
      return box.right < reference.left;
    case SideRight:
      return box.left > reference.right;
    case SideTop:
      return box.bottom < reference.top;
    case SideBottom:
      return box.top > reference.bottom;
    default:
      return false;
  }
}

// Measures how crowded one side of a target is. Null entries are skipped, but the line's own
// targets are not, unlike in ChooseFreeSide: if the list holds the opposite target, it counts too.
int CountBeyond(const CMapObjectArray& list, const CDoubleRect& reference, int side) {
  int count = 0;
  for (int i = 0; i < list.GetSize(); ++i)
    if (list[i] != nullptr && WhollyBeyond(list[i]->GetSideBox(), reference, side)) ++count;
  return count;
}

// The rectangle between two points, pulled in by shrink on all four sides so that boxes merely
// touching the end points do not count as in the way. Points closer than twice shrink give crossed
// edges: x = 10 and 11 with shrink 1 give left 11 and right 10, which only a box reaching from 10
// or less to 11 or more can meet. The constructor takes left, right, top, bottom.
CDoubleRect Spanned(const CDoublePoint& a, const CDoublePoint& b, double shrink) {
  return CDoubleRect(std::fmin(a.x, b.x) + shrink, std::fmax(a.x, b.x) - shrink, std::fmin(a.y, b.y) + shrink,
                     std::fmax(a.y, b.y) - shrink);
}

// The codes and edge tests of one corner class, A the target facing B.
struct CornerClass {
  // Each target has a side facing the other and an escape side to turn to when the straight way is
  // blocked. All four are single side codes, not handle indices.
  int facingA;
  int facingB;
  int escapeB;
  int escapeA;
  // Whether B's facing point lies within A's extent.
  bool (*withinA)(const CDoublePoint& pointB, const CDoubleRect& boxA, double tolerance);
  // Whether A's facing point lies beyond B's extent.
  bool (*beyondB)(const CDoubleRect& boxB, const CDoublePoint& pointA, double tolerance);
};

// B lies to the left of A and higher. Only one edge of A needs testing, as B cannot reach past A's
// bottom in this class. With A's top at 100, a B point at y = 80 is not within A, one at y = 120
// is.
const CornerClass LeftHigh{
    SideLeft, SideRight, SideBottom, SideTop,
    [](const CDoublePoint& pb, const CDoubleRect& a, double t) { return CompareWithTolerance(pb.y, a.top, t) >= 0; },
    [](const CDoubleRect& b, const CDoublePoint& pa, double t) { return CompareWithTolerance(b.bottom, pa.y, t) < 0; }};
// The mirror of LeftHigh about a horizontal axis: B lies left and lower, so the tests use A's
// bottom and B's top, and the escape sides swap.
const CornerClass LeftLow{
    SideLeft, SideRight, SideTop, SideBottom,
    [](const CDoublePoint& pb, const CDoubleRect& a, double t) { return CompareWithTolerance(pb.y, a.bottom, t) <= 0; },
    [](const CDoubleRect& b, const CDoublePoint& pa, double t) { return CompareWithTolerance(b.top, pa.y, t) > 0; }};
// B lies above A and further left. The facing sides are now vertical, so the tests compare x
// instead of y.
const CornerClass AboveLeft{
    SideTop, SideBottom, SideRight, SideLeft,
    [](const CDoublePoint& pb, const CDoubleRect& a, double t) { return CompareWithTolerance(pb.x, a.left, t) >= 0; },
    [](const CDoubleRect& b, const CDoublePoint& pa, double t) { return CompareWithTolerance(b.right, pa.x, t) < 0; }};
// B lies above A and further right; the tests use A's right and B's left edge.
const CornerClass AboveRight{
    SideTop, SideBottom, SideLeft, SideRight,
    [](const CDoublePoint& pb, const CDoubleRect& a, double t) { return CompareWithTolerance(pb.x, a.right, t) <= 0; },
    [](const CDoubleRect& b, const CDoublePoint& pa, double t) { return CompareWithTolerance(b.left, pa.x, t) > 0; }};

// The last member of the group with the central theme's element type.
CMapObject* CentralThemeOf(const CMapObject* group) {
  // Stays null for a null group or one without such a member, and the caller has to handle that.
  CMapObject* theme = nullptr;
  for (int i = 0; group != nullptr && i < group->GetMemberCount(); ++i) {
    CMapObject* member = group->GetMember(i);
    if (member != nullptr && member->GetElementType() == 1) theme = member;
  }
  return theme;
}

// Left or right of the parent (1 or 2), above or level (4) or below (8).
int DirectionFlags(CMapObject* topic) {
  // Row 0 serves as the parent's end and row 1 as the topic's. Row 0 at (100, 50) and row 1 at
  // (40, 50) give left plus top, 1 | 4 = 5. Equal x counts as right, equal y as top. A missing row
  // gives 0, which matches no direction test in the callers.
  const CControlRow* first = topic->GetControlRow(0);
  const CControlRow* second = topic->GetControlRow(1);
  if (first == nullptr || second == nullptr) return 0;
  const int horizontal = first->X.GetValue() > second->X.GetValue() ? SideLeft : SideRight;
  return horizontal | (first->Y.GetValue() >= second->Y.GetValue() ? SideTop : SideBottom);
}

// Settles one target on its facing side and lets the other pick between facing and escape side.
// The results are handle indices. It must be given the line itself, since the tie-break reads the
// line's glued begin.
void ChooseCornerSides(CMapObject* line, const CornerClass& k, CMapObject* a, CMapObject* b,
                       const CMapObjectArray& listA, const CMapObjectArray& listB, const CDoubleRect& boxA,
                       const CDoubleRect& boxB, int* indexA, int* indexB, double t) {
  // The facing side comes first in the argument order because ChooseFreeSide prefers its first
  // candidate.
  auto freeSideOfB = [&] { return line->ChooseFreeSide(b, listB, a, listA, k.facingB, k.escapeB, k.facingA); };
  const CDoublePoint pointB = PointOf(b, b->GetSidePoint(k.facingB));
  // B's facing point is level with A, so A can face it directly. B turns aside only if A's own
  // point lies past B's extent and the direct way is blocked.
  if (k.withinA(pointB, boxA, t)) {
    *indexA = a->GetSidePoint(k.facingA);
    const CDoublePoint pointA = PointOf(a, *indexA);
    *indexB = k.beyondB(boxB, pointA, t) ? freeSideOfB() : b->GetSidePoint(k.facingB);
    return;
  }
  // B's point misses A's extent, so neither target is the obvious one to hold its facing side.
  const CDoublePoint pointA = PointOf(a, a->GetSidePoint(k.facingA));
  if (k.beyondB(boxB, pointA, t)) {
    const int i = CountBeyond(listA, boxA, k.facingA);
    // The extra 1 makes a tie go to the line's begin whichever role it plays. With two neighbours
    // on each side, i >= j is 2 >= 2 when A is the begin and A keeps its side; when B is the begin
    // it is 2 >= 3, so B keeps its side instead.
    const int j = CountBeyond(listB, boxB, k.facingB) + (b == line->m_pGluedBegin ? 1 : 0);
    if (i >= j) {
      *indexA = a->GetSidePoint(k.facingA);
      *indexB = freeSideOfB();
      return;
    }
  }
  *indexB = b->GetSidePoint(k.facingB);
  *indexA = line->ChooseFreeSide(a, listA, b, listB, k.facingA, k.escapeA, k.facingB);
}
}  // namespace

// Turns a side code into the index of the handle on that side. An intact topic has a fixed layout;
// for other objects the handles are compared by page position.
int CMapObject::GetSidePoint(int side) {
  if (IsIntactTopic()) {
    switch (side) {
      case SideLeft:
        return 1;
      case SideRight:
        return 5;
      case SideBottom:
        return 3;
      default:
        return 7;
    }
  }
  // A zero or combined code has no single extreme to look for, so handle 1 is returned.
  if (side != SideLeft && side != SideRight && side != SideTop && side != SideBottom) return 1;
  int best = 1;
  CDoublePoint bestPoint = PointOf(this, 1);
  for (int index : {3, 5, 7}) {
    const CDoublePoint p = PointOf(this, index);
    // Strict comparisons, so on a tie the lower index stays.
    const bool further = (side == SideLeft && p.x < bestPoint.x) || (side == SideRight && p.x > bestPoint.x) ||
                         (side == SideTop && p.y < bestPoint.y) || (side == SideBottom && p.y > bestPoint.y);
    if (further) {
      best = index;
      bestPoint = p;
    }
  }
  return best;
}

// The box used for all overlap and neighbour tests. For an intact topic it comes from the branch
// geometry rather than from the four handles, so a point from GetSidePoint need not lie on its
// edge.
CDoubleRect CMapObject::GetSideBox() {
  CDoubleRect box;
  if (IsIntactTopic()) {
    GetBranchGeometry(box);
    return box;
  }
  // Starts as a zero-size box at handle 1, not at the origin, so that the origin is not drawn into
  // the bounds.
  const CDoublePoint first = PointOf(this, 1);
  box = CDoubleRect(first.x, first.x, first.y, first.y);
  for (int index : {3, 5, 7}) {
    const CDoublePoint p = PointOf(this, index);
    box.left = std::fmin(box.left, p.x);
    box.right = std::fmax(box.right, p.x);
    box.top = std::fmin(box.top, p.y);
    box.bottom = std::fmax(box.bottom, p.y);
  }
  return box;
}

// Compares the four side handles by distance; on a tie the lower index wins.
int CMapObject::NearestSidePoint(const CDoublePoint& page) {
  int best = 1;
  double bestDistance = MapObjectConnectorSidesSquaredDistance(PointOf(this, 1), page);
  for (int index : {3, 5, 7}) {
    const double d = MapObjectConnectorSidesSquaredDistance(PointOf(this, index), page);
    if (d < bestDistance) {
      best = index;
      bestDistance = d;
    }
  }
  return best;
}

// Tries all 16 pairs and keeps the first of equal ones. With a target missing, the outputs stay as
// the caller set them.
void CMapObject::NearestSidePair(int* beginIndex, int* endIndex) {
  if (m_pGluedBegin == nullptr || m_pGluedEnd == nullptr) return;
  // Marks that there is no best distance yet, so the first pair is accepted whatever its length.
  bool first = true;
  double bestDistance = 0.0;
  for (int i : SidePoints) {
    const CDoublePoint pb = PointOf(m_pGluedBegin, i);
    for (int j : SidePoints) {
      const double d = MapObjectConnectorSidesSquaredDistance(pb, PointOf(m_pGluedEnd, j));
      if (first || d < bestDistance) {
        first = false;
        bestDistance = d;
        *beginIndex = i;
        *endIndex = j;
      }
    }
  }
}

// Picks a side for a page point. The other object is only tested for null: without one, the
// nearest handle is taken.
int CMapObject::ChooseSideToward(const CDoublePoint& page, CMapObject* other) {
  if (other == nullptr) return NearestSidePoint(page);
  // The box grows by this margin so that a point just outside an edge still counts as inside,
  // where the nearest handle describes it better than a side does.
  const double margin = 2.0 * DrawingScaleOf(m_pPageContext);
  CDoubleRect box = GetSideBox();
  box.left -= margin;
  box.right += margin;
  box.top -= margin;
  box.bottom += margin;
  const bool inside = page.x - box.left >= -1e-8 && page.x - box.right <= 1e-8 && page.y - box.top >= -1e-8 &&
                      page.y - box.bottom <= 1e-8;
  if (inside) return NearestSidePoint(page);
  // Straight above or below the box the side is clear. At scale 1, a box of 0..100 by 0..50 grows
  // to -2..102 by -2..52: the point (50, 80) gets the bottom side, while (120, 80) is off a
  // corner, misses both bands and falls through to the nearest handle.
  if (box.left < page.x && page.x < box.right) {
    if (page.y > box.bottom) return GetSidePoint(SideBottom);
    if (page.y < box.top) return GetSidePoint(SideTop);
  }
  if (box.top < page.y && page.y < box.bottom) {
    if (page.x > box.right) return GetSidePoint(SideRight);
    if (page.x < box.left) return GetSidePoint(SideLeft);
  }
  return NearestSidePoint(page);
}

// Chooses between sides a and b of the target for a line arriving at side c of the other object,
// by looking for neighbours in the way. Side a is the preferred one; the result is a handle index
// of the target.
int CMapObject::ChooseFreeSide(CMapObject* target, const CMapObjectArray& targetNeighbours, CMapObject* other,
                               const CMapObjectArray& otherNeighbours, int a, int b, int c) {
  const double shrink = DrawingScaleOf(m_pPageContext);
  const CDoublePoint pa = PointOf(target, target->GetSidePoint(a));
  const CDoublePoint pb = PointOf(target, target->GetSidePoint(b));
  const CDoublePoint pc = PointOf(other, other->GetSidePoint(c));
  const CDoubleRect corridorA = Spanned(pa, pc, shrink);
  const CDoubleRect corridorB = Spanned(pb, pc, shrink);
  auto blocks = [&](const CMapObjectArray& list, const CDoubleRect& corridor) {
    for (int i = 0; i < list.GetSize(); ++i) {
      CMapObject* neighbour = list[i];
      // The line's own two targets touch or overlap the corridors by nature and would block every
      // choice.
      if (neighbour == nullptr || neighbour == target || neighbour == other) continue;
      if (Meets(neighbour->GetSideBox(), corridor)) return true;
    }
    return false;
  };
  // The order sets the priority. The target's neighbours are judged before the other object's, and
  // b's corridor before a's, so a wins when both are blocked by the same list and when nothing is
  // blocked. If the target's neighbours block only a, the result is b even when the other object's
  // neighbours stand in b's way.
  int side = a;
  if (blocks(targetNeighbours, corridorB))
    side = a;
  else if (blocks(targetNeighbours, corridorA))
    side = b;
  else if (blocks(otherNeighbours, corridorB))
    side = a;
  else if (blocks(otherNeighbours, corridorA))
    side = b;
  return target->GetSidePoint(side);
}

// Expects b to the left of a and higher, with neighbours, boxes and outputs in the same a, b
// order. Call it on the line, whose begin decides ties.
void CMapObject::ChooseSidesLeftHigh(CMapObject* a, CMapObject* b, const CMapObjectArray& neighboursA,
                                     const CMapObjectArray& neighboursB, const CDoubleRect& boxA,
                                     const CDoubleRect& boxB, int* indexA, int* indexB, double tolerance) {
  ChooseCornerSides(this, LeftHigh, a, b, neighboursA, neighboursB, boxA, boxB, indexA, indexB, tolerance);
}

// As ChooseSidesLeftHigh, for b to the left of a and lower.
void CMapObject::ChooseSidesLeftLow(CMapObject* a, CMapObject* b, const CMapObjectArray& neighboursA,
                                    const CMapObjectArray& neighboursB, const CDoubleRect& boxA,
                                    const CDoubleRect& boxB, int* indexA, int* indexB, double tolerance) {
  ChooseCornerSides(this, LeftLow, a, b, neighboursA, neighboursB, boxA, boxB, indexA, indexB, tolerance);
}

// For b above a and further left; the direct connection runs from a's top to b's bottom.
void CMapObject::ChooseSidesAboveLeft(CMapObject* a, CMapObject* b, const CMapObjectArray& neighboursA,
                                      const CMapObjectArray& neighboursB, const CDoubleRect& boxA,
                                      const CDoubleRect& boxB, int* indexA, int* indexB, double tolerance) {
  ChooseCornerSides(this, AboveLeft, a, b, neighboursA, neighboursB, boxA, boxB, indexA, indexB, tolerance);
}

// For b above a and further right.
void CMapObject::ChooseSidesAboveRight(CMapObject* a, CMapObject* b, const CMapObjectArray& neighboursA,
                                       const CMapObjectArray& neighboursB, const CDoubleRect& boxA,
                                       const CDoubleRect& boxB, int* indexA, int* indexB, double tolerance) {
  ChooseCornerSides(this, AboveRight, a, b, neighboursA, neighboursB, boxA, boxB, indexA, indexB, tolerance);
}

// Returns handle indices for both ends, or -1 for both if a target is missing. Simple situations
// take the nearest pair; otherwise the relative position of the two boxes selects one of the
// strategies below, and neighbours decide the details.
void CMapObject::ChooseConnectorSides(int* beginIndex, int* endIndex) {
  *beginIndex = -1;
  *endIndex = -1;
  CMapObject* begin = m_pGluedBegin;
  CMapObject* end = m_pGluedEnd;
  if (begin == nullptr || end == nullptr) return;
  const CDoubleRect beginBox = begin->GetSideBox();
  const CDoubleRect endBox = end->GetSideBox();
  // Overlapping or touching boxes have no clear facing sides.
  if (Meets(beginBox, endBox)) {
    NearestSidePair(beginIndex, endIndex);
    return;
  }
  CMapObjectArray ofBegin;
  CMapObjectArray ofEnd;
  // Without a page context both lists stay empty, which leads to the nearest pair below.
  if (m_pPageContext != nullptr) m_pPageContext->CollectGluedNeighbours(begin, ofBegin, end, ofEnd);
  if (ofBegin.GetSize() < 2 && ofEnd.GetSize() < 2) {
    NearestSidePair(beginIndex, endIndex);
    return;
  }
  // Scaled with the drawing, so that the same relative rounding error is tolerated at any scale.
  const double t = DrawingScaleOf(m_pPageContext) * 0.00001;
  auto freeOfEnd = [&](int a, int b, int c) { return ChooseFreeSide(end, ofEnd, begin, ofBegin, a, b, c); };
  auto freeOfBegin = [&](int a, int b, int c) { return ChooseFreeSide(begin, ofBegin, end, ofEnd, a, b, c); };
  auto beyond = [t](double a, double b) { return CompareWithTolerance(a, b, t) > 0; };
  auto shortOf = [t](double a, double b) { return CompareWithTolerance(a, b, t) < 0; };

  // The begin takes the side facing the end; the end turns aside when the
  // begin's point lies past its box, else faces back.
  auto beginFaces = [&](int beginSide, int endSide, bool vertical) {
    *beginIndex = begin->GetSidePoint(beginSide);
    // The side is given up only when the chosen point misses the end's box. If begin leaves from
    // its left at y = 150 and the end's box stops at 120, the end chooses between its facing side
    // and its bottom, the side nearer to that point.
    const CDoublePoint pb = PointOf(begin, *beginIndex);
    if (!vertical) {
      if (beyond(pb.y, endBox.bottom))
        *endIndex = freeOfEnd(endSide, SideBottom, beginSide);
      else if (shortOf(pb.y, endBox.top))
        *endIndex = freeOfEnd(endSide, SideTop, beginSide);
      else
        *endIndex = end->GetSidePoint(endSide);
    } else {
      // With top and bottom as facing sides the offset is sideways, so x is tested against left
      // and right.
      if (beyond(pb.x, endBox.right))
        *endIndex = freeOfEnd(endSide, SideRight, beginSide);
      else if (shortOf(pb.x, endBox.left))
        *endIndex = freeOfEnd(endSide, SideLeft, beginSide);
      else
        *endIndex = end->GetSidePoint(endSide);
    }
  };
  // The same with roles exchanged: the end keeps its facing side and the begin turns aside if the
  // end's point misses its box.
  auto endFaces = [&](int endSide, int beginSide, bool vertical) {
    *endIndex = end->GetSidePoint(endSide);
    const CDoublePoint pe = PointOf(end, *endIndex);
    if (!vertical) {
      if (beyond(pe.y, beginBox.bottom))
        *beginIndex = freeOfBegin(beginSide, SideBottom, endSide);
      else if (shortOf(pe.y, beginBox.top))
        *beginIndex = freeOfBegin(beginSide, SideTop, endSide);
      else
        *beginIndex = begin->GetSidePoint(beginSide);
    } else {
      if (beyond(pe.x, beginBox.right))
        *beginIndex = freeOfBegin(beginSide, SideRight, endSide);
      else if (shortOf(pe.x, beginBox.left))
        *beginIndex = freeOfBegin(beginSide, SideLeft, endSide);
      else
        *beginIndex = begin->GetSidePoint(beginSide);
    }
  };
  // For boxes apart in both directions. Each end has a horizontal and a vertical candidate; hb
  // pairs with he and vb with ve as opposite sides.
  auto diagonal = [&](int hb, int vb, int he, int ve) {
    const int kb = CountBeyond(ofBegin, beginBox, hb);
    const int mb = CountBeyond(ofBegin, beginBox, vb);
    const int le = CountBeyond(ofEnd, endBox, he);
    const int ne = CountBeyond(ofEnd, endBox, ve);
    // No side has two neighbours beyond it, so there is no shared direction to follow.
    if (std::max(std::max(kb, mb), std::max(le, ne)) < 2) {
      NearestSidePair(beginIndex, endIndex);
    } else if (std::max(kb, mb) >= std::max(le, ne)) {
      if (kb > mb) {
        *beginIndex = begin->GetSidePoint(hb);
        *endIndex = freeOfEnd(he, ve, hb);
      } else {
        *beginIndex = begin->GetSidePoint(vb);
        *endIndex = freeOfEnd(ve, he, vb);
      }
    } else if (le > ne) {
      *endIndex = end->GetSidePoint(he);
      *beginIndex = freeOfBegin(hb, vb, he);
    } else {
      *endIndex = end->GetSidePoint(ve);
      *beginIndex = freeOfBegin(vb, hb, ve);
    }
  };
  // When the end plays A, the lists, boxes and output pointers must all swap together, or the
  // indices would land on the wrong ends.
  auto corner = [&](const CornerClass& k, bool beginIsA) {
    if (beginIsA)
      ChooseCornerSides(this, k, begin, end, ofBegin, ofEnd, beginBox, endBox, beginIndex, endIndex, t);
    else
      ChooseCornerSides(this, k, end, begin, ofEnd, ofBegin, endBox, beginBox, endIndex, beginIndex, t);
  };

  // The codes combine like bits: 3 is 1 + 2 and is handled as left and high. Codes 2, 8, 32 and
  // 128 let the begin hold its side, the three-bit codes let the end do so.
  switch (ClassifyBoxOverlap(beginBox, endBox, t)) {
    case 2:
      return beginFaces(SideLeft, SideRight, false);
    case 32:
      return beginFaces(SideRight, SideLeft, false);
    case 128:
      return beginFaces(SideTop, SideBottom, true);
    case 8:
      return beginFaces(SideBottom, SideTop, true);
    case 7:
      return endFaces(SideRight, SideLeft, false);
    case 112:
      return endFaces(SideLeft, SideRight, false);
    case 193:
      return endFaces(SideBottom, SideTop, true);
    case 28:
      return endFaces(SideTop, SideBottom, true);
    // Single corner codes: the end lies diagonally off the begin, at upper left for 1, lower left
    // for 4, lower right for 16 and upper right for 64.
    case 1:
      return diagonal(SideLeft, SideTop, SideRight, SideBottom);
    case 4:
      return diagonal(SideLeft, SideBottom, SideRight, SideTop);
    case 16:
      return diagonal(SideRight, SideBottom, SideLeft, SideTop);
    case 64:
      return diagonal(SideRight, SideTop, SideLeft, SideBottom);
    // Two-bit codes, a side plus a corner. Each corner class serves two codes, once with the begin
    // as A and once with the end.
    case 3:
      return corner(LeftHigh, true);
    case 48:
      return corner(LeftHigh, false);
    case 6:
      return corner(LeftLow, true);
    case 96:
      return corner(LeftLow, false);
    case 129:
      return corner(AboveLeft, true);
    case 24:
      return corner(AboveLeft, false);
    case 192:
      return corner(AboveRight, true);
    case 12:
      return corner(AboveRight, false);
    default:
      return NearestSidePair(beginIndex, endIndex);
  }
}

// Works for a topic at either end, as the caller swaps the arguments. It delivers side codes,
// which the caller still has to turn into handles.
void CMapObject::ChooseSidesTopicToObject(CMapObject* topic, const CDoubleRect& topicBox, int flags,
                                          const CDoubleRect& otherBox, int* topicSide, int* otherSide) {
  CMapObject* root = topic != nullptr ? topic->GetRoot() : nullptr;
  const CDoubleRect rootBox = root != nullptr ? root->GetSideBox() : CDoubleRect();
  auto both = [&](int side) { *topicSide = *otherSide = side; };
  // A topic on the left branch shares the left side with the other object if that object reaches
  // at least as far left as the root. With the root's left at 300 and the other's at 100, both
  // take the left. The next test mirrors this for the right.
  if ((flags & SideLeft) != 0 && rootBox.left >= otherBox.left) {
    both(SideLeft);
  } else if ((flags & SideRight) != 0 && rootBox.right <= otherBox.right) {
    both(SideRight);
  } else if (otherBox.top >= topicBox.bottom) {
    *topicSide = SideBottom;
    *otherSide = SideTop;
  } else if (otherBox.bottom <= topicBox.top) {
    *topicSide = SideTop;
    *otherSide = SideBottom;
  } else {
    // The boxes share some height, so no side faces the other; both follow the topic's direction.
    // Flags of 0 give the top.
    both((flags & SideBottom) != 0 ? SideBottom : SideTop);
  }
}

// Works in side codes and converts them to handle indices at the end.
void CMapObject::ChooseRelationshipSides(int* beginIndex, int* endIndex) {
  CMapObject* begin = m_pGluedBegin;
  CMapObject* end = m_pGluedEnd;
  // Leaves the outputs untouched, unlike ChooseConnectorSides, which sets them to -1 first.
  if (GetElementType() != 21 || begin == nullptr || end == nullptr) return;
  const CDoubleRect b = begin->GetSideBox();
  const CDoubleRect e = end->GetSideBox();
  const bool beginIsTopic = begin->IsIntactTopic();
  const bool endIsTopic = end->IsIntactTopic();
  const int fb = beginIsTopic ? DirectionFlags(begin) : 0;
  const int fe = endIsTopic ? DirectionFlags(end) : 0;
  int beginSide = SideBottom;
  int endSide = SideTop;
  auto both = [&](int side) { beginSide = endSide = side; };
  if (beginIsTopic && endIsTopic) {
    // Topics branching the same way are joined on that outer side, whatever their heights.
    if ((fb & SideLeft) != 0 && (fe & SideLeft) != 0) {
      both(SideLeft);
    } else if ((fb & SideRight) != 0 && (fe & SideRight) != 0) {
      both(SideRight);
    } else if (b.top > e.bottom) {
      beginSide = SideTop;
      endSide = SideBottom;
    } else if (b.bottom < e.top) {
      beginSide = SideBottom;
      endSide = SideTop;
    } else {
      // Opposite directions at overlapping heights: the begin's direction decides for both ends.
      both((fb & SideBottom) != 0 ? SideBottom : SideTop);
    }
  } else if (beginIsTopic) {
    ChooseSidesTopicToObject(begin, b, fb, e, &beginSide, &endSide);
  } else if (endIsTopic) {
    ChooseSidesTopicToObject(end, e, fe, b, &endSide, &beginSide);
  } else {
    // The theme is looked up in the line's own group, so an ungrouped line has none.
    CMapObject* theme = CentralThemeOf(m_pGroup);
    const bool hasTheme = theme != nullptr;
    const CDoubleRect c = hasTheme ? theme->GetSideBox() : CDoubleRect();
    const int v = ClassifyBoxOverlap(b, e, DrawingScaleOf(m_pPageContext) * 0.00001);
    // Boxes beside each other join top to top or bottom to bottom, away from the theme if there is
    // one. Otherwise the better aligned edges win: heights 0..100 and 0..60 differ by 40 at the
    // bottom and 0 at the top, so both take the top. Boxes above each other do the same with left
    // and right.
    switch (v) {
      case 0:
        // Returns at once because these are already handle indices; the conversion below would
        // overwrite them.
        NearestSidePair(beginIndex, endIndex);
        return;
      case 2: case 32: case 7: case 112: case 3: case 6: case 48: case 96:
        // Without a central theme there is no box to keep away from; an
        // all-zero stand-in would pull every relationship toward y = 0.
        if (hasTheme && (c.top > b.bottom || c.top > e.bottom))
          both(SideTop);
        else if (hasTheme && (c.bottom < b.top || c.bottom < e.top))
          both(SideBottom);
        else
          both(std::fabs(b.bottom - e.bottom) >= std::fabs(b.top - e.top) ? SideTop : SideBottom);
        break;
      case 128: case 8: case 193: case 28: case 129: case 192: case 24: case 12:
        if (hasTheme && (c.left > b.right || c.left > e.right))
          both(SideLeft);
        else if (hasTheme && (c.right < b.left || c.right < e.left))
          both(SideRight);
        else
          both(std::fabs(b.right - e.right) >= std::fabs(b.left - e.left) ? SideLeft : SideRight);
        break;
      // The end lies diagonally above the begin, so the line goes from top to bottom; the default
      // covers the diagonals below.
      case 1:
      case 64:
        beginSide = SideTop;
        endSide = SideBottom;
        break;
      default:
        beginSide = SideBottom;
        endSide = SideTop;
        break;
    }
  }
  *beginIndex = begin->GetSidePoint(beginSide);
  *endIndex = end->GetSidePoint(endSide);
}
