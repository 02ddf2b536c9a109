// The snap candidate index: one rectangle per root member holding every
// point the member can offer a snap, and where a point must lie for its
// frame outline to offer one.
#include "view/snapping/SnapCandidateIndex.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/CDoubleRect.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/SnapBoundsArea.h"
#include "objects/shape/CShapeObject.h"

namespace {

const CPlexarView* g_pView = nullptr;
CSnapCandidateIndex* g_pIndex = nullptr;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The points are worked out here exactly as the objects work out the ones
// they answer (the same calls on the same values), so that every answer
// lies in a rectangle, to the last bit.
struct Rectangle {
  double left = kInfinity;
  double right = -kInfinity;
  double top = kInfinity;
  double bottom = -kInfinity;

  bool IsEmpty() const { return left > right; }
  double LongestSide() const { return std::fmax(right - left, bottom - top); }
  void Add(const Rectangle& other) {
    left = std::fmin(left, other.left);
    right = std::fmax(right, other.right);
    top = std::fmin(top, other.top);
    bottom = std::fmax(bottom, other.bottom);
  }
  // Apart by no more than the longer side of either, on both axes.
  bool IsNear(const Rectangle& other) const {
    const double reach = std::fmax(LongestSide(), other.LongestSide());
    const double gapX = std::fmax(other.left - right, left - other.right);
    const double gapY = std::fmax(other.top - bottom, top - other.bottom);
    return gapX <= reach && gapY <= reach;
  }
};

// The rectangles of one member: the points of each object and kind make a
// piece, and pieces near one another share a rectangle. One rectangle for
// all would not do: a topic's group frame may lie far from its parts, and
// a shape with no vertices offers the page origin.
class PointBounds {
 public:
  explicit PointBounds(std::vector<Rectangle>& rectangles) : m_Rectangles(rectangles) { m_Rectangles.clear(); }

  // A point with a coordinate that is not finite is left out: its squared
  // distance from a finite point is infinite or not a number, and passes
  // no finite tolerance.
  void Add(const CDoublePoint& point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;
    m_Piece.Add(Rectangle{point.x, point.x, point.y, point.y});
  }
  // Ends a piece.
  void Flush() {
    if (m_Piece.IsEmpty()) return;
    for (Rectangle& rectangle : m_Rectangles)
      if (rectangle.IsNear(m_Piece)) {
        rectangle.Add(m_Piece);
        m_Piece = Rectangle();
        return;
      }
    m_Rectangles.push_back(m_Piece);
    m_Piece = Rectangle();
  }

 private:
  std::vector<Rectangle>& m_Rectangles;
  Rectangle m_Piece;
};

CDoublePoint PageOf(const CMapObject* object, double x, double y) {
  CDoublePoint page;
  object->LocalToWorld(&page, CDoublePoint(x, y));
  return page;
}

CDoublePoint ShapePointOf(const CMapObject* object, int index) {
  const CShapePoint point = object->m_ShapePoints.GetAt(index);
  return PageOf(object, point.X, point.Y);
}

// What NearestGeometryPoint can answer below object: a shape's vertices
// (or, with none, the page origin its search starts from), a group's
// members'.
void AddVertices(const CMapObject* object, PointBounds& bounds) {
  if (const auto* shape = dynamic_cast<const CShapeObject*>(object)) {
    bool found = false;
    for (int s = 0; s < shape->m_Sections.GetSize(); ++s) {
      const CGeometrySection* section = shape->m_Sections[s];
      for (int r = 0; r < section->GetRowCount(); ++r) {
        const CGeometryRow* row = section->GetRow(r);
        if (row->GetRowType() == RowSplineStart) continue;
        bounds.Add(PageOf(shape, row->X.GetValue(), row->Y.GetValue()));
        found = true;
      }
    }
    if (!found) bounds.Add(CDoublePoint());
    bounds.Flush();
  }
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (const CMapObject* member = object->GetMember(i)) AddVertices(member, bounds);
}

// The frame points SnapPoint offers, and their centre.
void AddFrame(const CMapObject* object, PointBounds& bounds) {
  CDoublePoint frame[8];
  int count = 0;
  for (; count < 8 && count < object->m_ShapePoints.GetSize(); ++count) {
    frame[count] = ShapePointOf(object, count);
    bounds.Add(frame[count]);
  }
  if (count > 6) bounds.Add(CDoublePoint((frame[0].x + frame[6].x) / 2.0, (frame[0].y + frame[2].y) / 2.0));
}

void AddOwnConnectionPoints(const CMapObject* object, PointBounds& bounds) {
  for (int i = 0; i < object->GetConnectionPointCount(); ++i)
    if (const CConnectionPointRow* row = object->GetConnectionPoint(i))
      bounds.Add(PageOf(object, row->X.GetValue(), row->Y.GetValue()));
}

// The edge middles (frame points 1, 3, 5 and 7) and the centre: x of
// point 3, y of point 1.
void AddMiddlesAndCentre(const CMapObject* object, PointBounds& bounds) {
  const int count = object->m_ShapePoints.GetSize();
  for (int i = 1; i < 8 && i < count; i += 2) bounds.Add(ShapePointOf(object, i));
  if (count > 3)
    bounds.Add(PageOf(object, object->m_ShapePoints.GetAt(3).X, object->m_ShapePoints.GetAt(1).Y));
}

// What FindNearestSnapPoint can answer below object: the connection
// points, edge middles and centre of everything there.
void AddSnapPoints(const CMapObject* object, PointBounds& bounds) {
  AddOwnConnectionPoints(object, bounds);
  const int count = object->m_ShapePoints.GetSize();
  for (int i = 1; i < count; i += 2) bounds.Add(ShapePointOf(object, i));
  if (count > 3)
    bounds.Add(PageOf(object, object->m_ShapePoints.GetAt(3).X, object->m_ShapePoints.GetAt(1).Y));
  bounds.Flush();
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (const CMapObject* member = object->GetMember(i)) AddSnapPoints(member, bounds);
}

// The distance is worked out as the snap works out a candidate's. Rounding
// keeps order, so a candidate in the rectangle, at least as far on each
// axis, never comes out nearer.
double SquaredDistanceTo(const CDoublePoint& point, double left, double right, double top, double bottom) {
  double dx = 0.0;
  if (point.x < left)
    dx = left - point.x;
  else if (point.x > right)
    dx = point.x - right;
  double dy = 0.0;
  if (point.y < top)
    dy = top - point.y;
  else if (point.y > bottom)
    dy = point.y - bottom;
  return dx * dx + dy * dy;
}

}  // namespace

bool CSnapCandidateIndex::Offers::operator==(const Offers& other) const {
  return vertices == other.vertices && frame == other.frame && connectionPoints == other.connectionPoints &&
         middlesAndCentre == other.middlesAndCentre && snapPoints == other.snapPoints && outline == other.outline;
}

void CSnapCandidateIndex::Build(CMapObject* root, const Offers& offers) {
  m_pRoot = root;
  m_Offers = offers;
  m_MemberCount = root != nullptr ? root->GetMemberCount() : 0;
  m_Built = true;
  m_Entries.clear();
  m_Entries.reserve(static_cast<size_t>(m_MemberCount) * 2);
  std::vector<Rectangle> rectangles;
  for (int i = 0; i < m_MemberCount; ++i) {
    const CMapObject* member = root->GetMember(i);
    if (member == nullptr) continue;
    PointBounds bounds(rectangles);
    if (offers.vertices) AddVertices(member, bounds);
    if (offers.frame) AddFrame(member, bounds);
    bounds.Flush();
    if (offers.connectionPoints) AddOwnConnectionPoints(member, bounds);
    bounds.Flush();
    if (offers.middlesAndCentre) AddMiddlesAndCentre(member, bounds);
    bounds.Flush();
    if (offers.snapPoints) AddSnapPoints(member, bounds);
    bounds.Flush();
    for (const Rectangle& r : rectangles) m_Entries.push_back(Entry{Area{r.left, r.right, r.top, r.bottom}, i, false});
    if (offers.outline) {
      // A shape's outline is every kind of curve: no bound is kept, and any
      // point may lie in its area. The frame outline of anything else
      // answers only for points in its snap area.
      if (dynamic_cast<const CShapeObject*>(member) != nullptr) {
        m_Entries.push_back(Entry{Area{-kInfinity, kInfinity, -kInfinity, kInfinity}, i, true});
      } else {
        const CDoubleRect area = SnapBoundsArea(*member);
        m_Entries.push_back(Entry{Area{area.left, area.right, area.top, area.bottom}, i, true});
      }
    }
  }
}

bool CSnapCandidateIndex::IsBuiltFor(const CMapObject* root, const Offers& offers) const {
  return m_Built && m_pRoot == root && offers == m_Offers &&
         (root != nullptr ? root->GetMemberCount() : 0) == m_MemberCount;
}

void CSnapCandidateIndex::MembersNear(const CDoublePoint& point, double tolerance2, std::vector<int>& members) const {
  // The entries come in member order, a member's side by side.
  int last = -1;
  for (const Entry& entry : m_Entries) {
    if (entry.member == last) continue;
    const Area& a = entry.area;
    // An area is tested as the object tests it, borders included.
    const bool near = entry.isArea
                          ? a.left <= point.x && point.x <= a.right && a.top <= point.y && point.y <= a.bottom
                          : SquaredDistanceTo(point, a.left, a.right, a.top, a.bottom) <= tolerance2;
    if (!near) continue;
    members.push_back(entry.member);
    last = entry.member;
  }
}

CSnapCandidateIndex* CSnapCandidateIndex::ActiveFor(const CPlexarView* view) {
  return view != nullptr && view == g_pView ? g_pIndex : nullptr;
}

CSnapCandidateScope::CSnapCandidateScope(const CPlexarView& view) : m_pPreviousView(g_pView), m_pPrevious(g_pIndex) {
  g_pView = &view;
  g_pIndex = &m_Index;
}

CSnapCandidateScope::~CSnapCandidateScope() {
  g_pView = m_pPreviousView;
  g_pIndex = m_pPrevious;
}
