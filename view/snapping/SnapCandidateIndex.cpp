// The snap candidate index: for each root member, rectangles holding every
// point it can offer a snap, and where a point must lie for its frame
// outline to offer one.
#include "view/snapping/SnapCandidateIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

#include "core/CDoubleRect.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LocalToOuterPoints.h"
#include "objects/mapobject/SnapBoundsArea.h"
#include "objects/shape/CShapeObject.h"
#include "view/mapview/ObjectReadAhead.h"

namespace {

const CPlexarView* g_pView = nullptr;
CSnapCandidateIndex* g_pIndex = nullptr;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The points are worked out here exactly as the objects work out the ones
// they answer (the same arithmetic on the same values), so that every
// answer lies in a rectangle, to the last bit.
struct Rectangle {
  double left = kInfinity;
  double right = -kInfinity;
  double top = kInfinity;
  double bottom = -kInfinity;

  bool IsEmpty() const { return left > right; }
  double LongestSide() const { return std::max(right - left, bottom - top); }
  void Add(const Rectangle& other) {
    left = std::min(left, other.left);
    right = std::max(right, other.right);
    top = std::min(top, other.top);
    bottom = std::max(bottom, other.bottom);
  }
  // Apart by no more than the longer side of either, on both axes.
  bool IsNear(const Rectangle& other) const {
    const double reach = std::max(LongestSide(), other.LongestSide());
    const double gapX = std::max(other.left - right, left - other.right);
    const double gapY = std::max(other.top - bottom, top - other.bottom);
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
    if (point.x < m_Piece.left) m_Piece.left = point.x;
    if (point.x > m_Piece.right) m_Piece.right = point.x;
    if (point.y < m_Piece.top) m_Piece.top = point.y;
    if (point.y > m_Piece.bottom) m_Piece.bottom = point.y;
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

// An object's points on the page. LocalToWorld works out the object's
// placement again for every point; here it is worked out once, with the
// same arithmetic, and each frame point is taken once.
class ObjectPoints {
 public:
  explicit ObjectPoints(const CMapObject& object)
      : m_Object(object), m_ToPage(object, &object.m_WorldTransform), m_Count(object.m_ShapePoints.GetSize()) {}

  int FrameCount() const { return m_Count; }
  CDoublePoint Page(double x, double y) const { return m_ToPage(CDoublePoint(x, y)); }
  CDoublePoint Frame(int index) {
    if (index >= kKept) return Page(m_Object.m_ShapePoints.GetAt(index).X, m_Object.m_ShapePoints.GetAt(index).Y);
    Take(index);
    return m_Page[index];
  }
  // The centre as the snap points give it: x of point 3, y of point 1.
  CDoublePoint Centre() {
    Take(1);
    Take(3);
    return Page(m_Local[3].X, m_Local[1].Y);
  }

 private:
  static constexpr int kKept = 8;
  void Take(int index) {
    if ((m_Taken & (1U << index)) != 0) return;
    m_Local[index] = m_Object.m_ShapePoints.GetAt(index);
    m_Page[index] = Page(m_Local[index].X, m_Local[index].Y);
    m_Taken |= 1U << index;
  }

  const CMapObject& m_Object;
  const CLocalToOuterPoints m_ToPage;
  const int m_Count;
  unsigned m_Taken = 0;
  CShapePoint m_Local[kKept];
  CDoublePoint m_Page[kKept];
};

const CShapeObject* AsShape(const CMapObject* object) {
  // Most are plain shapes, told apart by their type record alone.
  if (typeid(*object) == typeid(CShapeObject)) return static_cast<const CShapeObject*>(object);
  return dynamic_cast<const CShapeObject*>(object);
}

// Every point an object and everything below it offer, member being the
// root member itself.
void AddObject(const CMapObject* object, bool member, const CSnapCandidateIndex::Offers& offers,
               PointBounds& bounds) {
  const CShapeObject* shape = offers.vertices ? AsShape(object) : nullptr;
  const bool ownPoints = member && (offers.frame || offers.middlesAndCentre || offers.connectionPoints);
  if (shape != nullptr || ownPoints || offers.snapPoints) {
    ObjectPoints points(*object);
    const int count = points.FrameCount();
    // What NearestGeometryPoint answers: a shape's vertices.
    if (shape != nullptr) {
      for (int s = 0; s < shape->m_Sections.GetSize(); ++s) {
        const CGeometrySection* section = shape->m_Sections[s];
        for (int r = 0; r < section->GetRowCount(); ++r) {
          const CGeometryRow* row = section->GetRow(r);
          if (row->GetRowType() == RowSplineStart) continue;
          bounds.Add(points.Page(row->X.GetValue(), row->Y.GetValue()));
        }
      }
      bounds.Flush();
    }
    if (member) {
      // The frame points and their centre, as the snap averages it.
      if (offers.frame) {
        for (int i = 0; i < 8 && i < count; ++i) bounds.Add(points.Frame(i));
        if (count > 6) {
          const CDoublePoint first = points.Frame(0);
          bounds.Add(
              CDoublePoint((first.x + points.Frame(6).x) / 2.0, (first.y + points.Frame(2).y) / 2.0));
        }
      }
      if (offers.middlesAndCentre) {
        for (int i = 1; i < 8 && i < count; i += 2) bounds.Add(points.Frame(i));
        if (count > 3) bounds.Add(points.Centre());
      }
      bounds.Flush();
      if (offers.connectionPoints) {
        for (int i = 0; i < object->GetConnectionPointCount(); ++i)
          if (const CConnectionPointRow* row = object->GetConnectionPoint(i))
            bounds.Add(points.Page(row->X.GetValue(), row->Y.GetValue()));
        bounds.Flush();
      }
    }
    // What FindNearestSnapPoint answers: the connection points, edge
    // middles and centre of everything below the member.
    if (offers.snapPoints) {
      for (int i = 0; i < object->GetConnectionPointCount(); ++i)
        if (const CConnectionPointRow* row = object->GetConnectionPoint(i))
          bounds.Add(points.Page(row->X.GetValue(), row->Y.GetValue()));
      for (int i = 1; i < count; i += 2) bounds.Add(points.Frame(i));
      if (count > 3) bounds.Add(points.Centre());
      bounds.Flush();
    }
  }
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (const CMapObject* below = object->GetMember(i)) AddObject(below, false, offers, bounds);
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
    // Of a page larger than the cache almost every object read here misses.
    object_read_ahead::Before(i, m_MemberCount, [root](int at) { return root->GetMember(at); });
    const CMapObject* member = root->GetMember(i);
    if (member == nullptr) continue;
    PointBounds bounds(rectangles);
    AddObject(member, true, offers, bounds);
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
