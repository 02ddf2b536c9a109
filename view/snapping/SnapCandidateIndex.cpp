// The snap candidate index: for each root member, rectangles holding every
// point it can offer a snap, and where a point must lie for its frame
// outline to offer one, in a tree of rectangles that a snap walks nearest
// first.
#include "view/snapping/SnapCandidateIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

#include "core/CDoubleRect.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/PageEditStamp.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LocalToOuterPoints.h"
#include "objects/mapobject/SnapBoundsArea.h"
#include "objects/shape/CShapeObject.h"
#include "view/snapping/TopicSnapBox.h"
#include "view/mapview/ObjectReadAhead.h"

namespace {

const CPlexarView* g_pView = nullptr;
CSnapCandidateIndex* g_pIndex = nullptr;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kGuideLine = 4;

// The index kept from one snap to the next. Snaps come from the view under
// the pointer, one at a time; views of one page share it.
CSnapCandidateIndex& KeptIndex() {
  static CSnapCandidateIndex kept;
  return kept;
}

// As SnapPoint leaves an object out: the drag part of a move, resize, turn
// or line-end drag, or the geometry mode of a vertex or text-block drag.
bool TakesPartInDrag(const CMapObject* object) {
  return object->m_DragPart != -1 || object->GetGeometryEditMode() != -1;
}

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

  // Something below the member moves with a drag, where no bound holds.
  void AskAlways() { m_AskAlways = true; }
  bool AskedAlways() const { return m_AskAlways; }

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
  bool m_AskAlways = false;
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
// root member itself; topicBox is the member's box where it is a topic.
void AddObject(const CMapObject* object, bool member, const CSnapCandidateIndex::Offers& offers,
               PointBounds& bounds, const CDoubleRect* topicBox = nullptr) {
  if (!member && TakesPartInDrag(object)) {
    bounds.AskAlways();
    return;
  }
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
    if (member && topicBox != nullptr) {
      // A topic's handles, middles and centre all lie on or in its box.
      if (offers.frame || offers.middlesAndCentre) {
        bounds.Add(CDoublePoint(topicBox->left, topicBox->top));
        bounds.Add(CDoublePoint(topicBox->right, topicBox->bottom));
      }
      bounds.Flush();
    } else if (member) {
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
    }
    if (member) {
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
      // An object's frame may lie far from its connection points.
      bounds.Flush();
      for (int i = 1; i < count; i += 2) bounds.Add(points.Frame(i));
      if (count > 3) bounds.Add(points.Centre());
      bounds.Flush();
    }
  }
  for (int i = 0; i < object->GetMemberCount() && !bounds.AskedAlways(); ++i)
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

bool IsFinite(double left, double right, double top, double bottom) {
  return std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom);
}

double DrawingScaleOf(const CPageContext* context) {
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CDoubleCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  return scale != nullptr ? scale->GetValue() : 1.0;
}

// Entries to a leaf of a tree.
constexpr int kLeafEntries = 4;

// Where the point the frame outline answers (CMapObject's
// FindNearestOutlinePoint) may lie, edge by edge; false where no bound is
// known. It is an edge's end or a point the segment test let pass on the
// edge's line: in the object's own frame, an edge of constant x or y keeps
// the point on its line, within the test's tolerance of the edge's ends
// (or, by the rounding of the squares it compares, a hair past them). An
// edge that is not so answers a point within its length or the tolerance
// of an end. Each piece is carried to the page and widened by far more
// than rounding could move a point of it.
bool OutlineBounds(const CMapObject& object, std::vector<Rectangle>& pieces) {
  pieces.clear();
  const CShapePointArray& points = object.m_ShapePoints;
  // Fewer points answer nothing.
  if (points.GetSize() < 8) return true;
  const CPageContext* context = object.GetPageContext();
  const int weight = object.m_LineWeight <= 1 ? 1 : object.m_LineWeight;
  const double scalePerZoom = context != nullptr ? context->GetScalePerZoom() : 1.0;
  const double tolerance = std::fabs(10.0 * scalePerZoom + (weight / 2) * DrawingScaleOf(context));
  for (int i = 0; i < 8; i += 2) {
    const CShapePoint a = points.GetAt(i);
    const CShapePoint b = points.GetAt((i + 2) % 8);
    // Edges 0-2 and 4-6 keep x, the others y.
    const bool xConstant = i == 0 || i == 4;
    const double length = std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y));
    const double size = std::max({std::fabs(a.X), std::fabs(a.Y), std::fabs(b.X), std::fabs(b.Y)});
    const bool onLine = xConstant ? a.X == b.X : a.Y == b.Y;
    const double reach =
        (onLine ? tolerance : std::max(length, tolerance)) * 1.000001 + 1e-6 * length + 1e-9 * (size + 1.0);
    double low[2] = {std::min(a.X, b.X) - reach, std::min(a.Y, b.Y) - reach};
    double high[2] = {std::max(a.X, b.X) + reach, std::max(a.Y, b.Y) + reach};
    if (onLine) {
      const int across = xConstant ? 0 : 1;
      low[across] = xConstant ? a.X : a.Y;
      high[across] = low[across];
    }
    if (!std::isfinite(reach) || !IsFinite(low[0], high[0], low[1], high[1])) return false;
    Rectangle page;
    for (const double x : {low[0], high[0]})
      for (const double y : {low[1], high[1]}) {
        CDoublePoint at;
        object.LocalToWorld(&at, CDoublePoint(x, y));
        page.left = std::min(page.left, at.x);
        page.right = std::max(page.right, at.x);
        page.top = std::min(page.top, at.y);
        page.bottom = std::max(page.bottom, at.y);
      }
    if (!IsFinite(page.left, page.right, page.top, page.bottom)) return false;
    const double pad = 1e-9 * (std::max({std::fabs(page.left), std::fabs(page.right), std::fabs(page.top),
                                         std::fabs(page.bottom)}) +
                               page.LongestSide() + 1.0);
    page.left -= pad;
    page.right += pad;
    page.top -= pad;
    page.bottom += pad;
    pieces.push_back(page);
  }
  return true;
}

}  // namespace

bool CSnapCandidateIndex::Offers::operator==(const Offers& other) const {
  return vertices == other.vertices && frame == other.frame && connectionPoints == other.connectionPoints &&
         middlesAndCentre == other.middlesAndCentre && snapPoints == other.snapPoints && outline == other.outline &&
         snapSettings == other.snapSettings;
}

void CSnapCandidateIndex::Build(CMapObject* root, const Offers& offers) {
  m_pRoot = root;
  m_Offers = offers;
  m_MemberCount = root != nullptr ? root->GetMemberCount() : 0;
  m_Built = true;
  m_Stamp = CPageEditStamp::Current();
  m_Points.entries.clear();
  m_Points.entries.reserve(static_cast<size_t>(m_MemberCount) * 2);
  m_Filters.clear();
  m_Unbounded.clear();
  std::vector<Rectangle> rectangles;
  std::vector<Rectangle> outline;
  for (int i = 0; i < m_MemberCount; ++i) {
    // Of a page larger than the cache almost every object read here misses.
    object_read_ahead::Before(i, m_MemberCount, [root](int at) { return root->GetMember(at); });
    CMapObject* member = root->GetMember(i);
    // What the snap never asks: guides, and what takes part in a drag.
    if (member == nullptr || TakesPartInDrag(member) || member->GetType() == kGuideLine) continue;
    CDoubleRect box;
    const bool topic =
        (offers.frame || offers.middlesAndCentre || offers.outline) && topic_snap::BoxOf(*member, box);
    PointBounds bounds(rectangles);
    AddObject(member, true, offers, bounds, topic ? &box : nullptr);
    outline.clear();
    // A shape's outline is every kind of curve: no bound is kept. A
    // topic's outline is its box.
    const bool shape = dynamic_cast<const CShapeObject*>(member) != nullptr;
    if (topic && offers.outline && !bounds.AskedAlways()) {
      if (IsFinite(box.left, box.right, box.top, box.bottom))
        outline.push_back(Rectangle{box.left, box.right, box.top, box.bottom});
    } else if (bounds.AskedAlways() || (offers.outline && (shape || !OutlineBounds(*member, outline)))) {
      m_Unbounded.push_back(i);
      continue;
    }
    for (const Rectangle& r : rectangles)
      m_Points.entries.push_back(Entry{Area{r.left, r.right, r.top, r.bottom}, i, -1});
    if (offers.outline && !outline.empty()) {
      // The frame outline answers only for points in its snap area.
      const CDoubleRect area = SnapBoundsArea(*member);
      const int filter = static_cast<int>(m_Filters.size());
      for (const Rectangle& r : outline)
        m_Points.entries.push_back(Entry{Area{r.left, r.right, r.top, r.bottom}, i, filter});
      m_Filters.push_back(Area{area.left, area.right, area.top, area.bottom});
    }
  }
  m_Points.Build();
  m_Given.assign(static_cast<size_t>(m_MemberCount), 0);
  m_Query = 0;
}

void CSnapCandidateIndex::Tree::Build() {
  nodes.clear();
  if (entries.empty()) return;
  nodes.reserve(entries.size() / 2 + 1);
  BuildNode(0, static_cast<int>(entries.size()));
}

int CSnapCandidateIndex::Tree::BuildNode(int first, int count) {
  const int at = static_cast<int>(nodes.size());
  Node node{entries[static_cast<size_t>(first)].area, entries[static_cast<size_t>(first)].member, first, count, -1};
  double lowX = kInfinity;
  double highX = -kInfinity;
  double lowY = kInfinity;
  double highY = -kInfinity;
  for (int e = first; e < first + count; ++e) {
    const Entry& entry = entries[static_cast<size_t>(e)];
    node.box.left = std::min(node.box.left, entry.area.left);
    node.box.right = std::max(node.box.right, entry.area.right);
    node.box.top = std::min(node.box.top, entry.area.top);
    node.box.bottom = std::max(node.box.bottom, entry.area.bottom);
    node.minMember = std::min(node.minMember, entry.member);
    const double x = entry.area.left / 2 + entry.area.right / 2;
    const double y = entry.area.top / 2 + entry.area.bottom / 2;
    lowX = std::min(lowX, x);
    highX = std::max(highX, x);
    lowY = std::min(lowY, y);
    highY = std::max(highY, y);
  }
  nodes.push_back(node);
  if (count <= kLeafEntries) return at;
  // Halves across the longer spread of the middles.
  const bool acrossX = highX - lowX >= highY - lowY;
  const int half = count / 2;
  auto begin = entries.begin() + first;
  std::nth_element(begin, begin + half, begin + count, [acrossX](const Entry& a, const Entry& b) {
    return acrossX ? a.area.left / 2 + a.area.right / 2 < b.area.left / 2 + b.area.right / 2
                   : a.area.top / 2 + a.area.bottom / 2 < b.area.top / 2 + b.area.bottom / 2;
  });
  nodes[static_cast<size_t>(at)].count = 0;
  BuildNode(first, half);
  const int second = BuildNode(first + half, count - half);
  nodes[static_cast<size_t>(at)].second = second;
  return at;
}

bool CSnapCandidateIndex::IsBuiltFor(const CMapObject* root, const Offers& offers) const {
  return m_Built && m_pRoot == root && offers == m_Offers &&
         (root != nullptr ? root->GetMemberCount() : 0) == m_MemberCount;
}

CSnapCandidateIndex::Nearest::Nearest(const CSnapCandidateIndex& index, const CDoublePoint& point, double reach)
    : m_Index(index), m_Point(point), m_Reach(reach) {
  if (++index.m_Query == 0) {
    std::fill(index.m_Given.begin(), index.m_Given.end(), 0);
    index.m_Query = 1;
  }
  for (const int member : index.m_Unbounded) Push(Item{0.0, member, -1});
  if (!index.m_Points.nodes.empty()) Open(-1);
}

bool CSnapCandidateIndex::Nearest::After(const Item& a, const Item& b) {
  return a.bound > b.bound || (a.bound == b.bound && a.member > b.member);
}

void CSnapCandidateIndex::Nearest::Push(const Item& item) {
  m_Heap.push_back(item);
  std::push_heap(m_Heap.begin(), m_Heap.end(), After);
}

void CSnapCandidateIndex::Nearest::Open(int at) {
  // -1 opens the root. A node's bound is no greater than that of any
  // rectangle below it: its sides lie outside theirs, and rounding keeps
  // the order of the differences and of their squares.
  const std::vector<Node>& nodes = m_Index.m_Points.nodes;
  auto bound = [this](const Area& a) { return SquaredDistanceTo(m_Point, a.left, a.right, a.top, a.bottom); };
  if (at < 0) {
    const Node& root = nodes.front();
    const double d = bound(root.box);
    if (d <= m_Reach) Push(Item{d, root.minMember, 0});
    return;
  }
  const Node& node = nodes[static_cast<size_t>(at)];
  if (node.count == 0) {
    for (const int child : {at + 1, node.second}) {
      const Node& below = nodes[static_cast<size_t>(child)];
      const double d = bound(below.box);
      if (d <= m_Reach) Push(Item{d, below.minMember, child});
    }
    return;
  }
  for (int e = node.first; e < node.first + node.count; ++e) {
    const Entry& entry = m_Index.m_Points.entries[static_cast<size_t>(e)];
    if (entry.filter >= 0) {
      // An area is tested as the object tests it, borders included.
      const Area& a = m_Index.m_Filters[static_cast<size_t>(entry.filter)];
      if (!(a.left <= m_Point.x && m_Point.x <= a.right && a.top <= m_Point.y && m_Point.y <= a.bottom)) continue;
    }
    const double d = bound(entry.area);
    if (d <= m_Reach) Push(Item{d, entry.member, -1});
  }
}

bool CSnapCandidateIndex::Nearest::Next(int& member, double& bound) {
  while (!m_Heap.empty()) {
    std::pop_heap(m_Heap.begin(), m_Heap.end(), After);
    const Item item = m_Heap.back();
    m_Heap.pop_back();
    if (item.node >= 0) {
      Open(item.node);
      continue;
    }
    // A member with several rectangles comes first with its least bound.
    std::uint32_t& given = m_Index.m_Given[static_cast<size_t>(item.member)];
    if (given == m_Index.m_Query) continue;
    given = m_Index.m_Query;
    member = item.member;
    bound = item.bound;
    return true;
  }
  return false;
}

const CSnapCandidateIndex* CSnapCandidateIndex::For(const CPlexarView* view, CMapObject* root, const Offers& offers,
                                                    bool dragging) {
  CSnapCandidateIndex* run = view != nullptr && view == g_pView ? g_pIndex : nullptr;
  if (CPageEditStamp::AnyBatchOpen()) {
    // Inside an open batch cells are written before the batch reports
    // them: only the snaps of one run, with no edit between them, share
    // an index.
    if (run == nullptr) return nullptr;
    if (!run->IsBuiltFor(root, offers)) run->Build(root, offers);
    return run;
  }
  // A lone snap outside a drag costs a walk, where a build would cost more.
  if (run == nullptr && !dragging && !CheckedAgainstWalk()) return nullptr;
  CSnapCandidateIndex& kept = KeptIndex();
  if (!kept.IsBuiltFor(root, offers) || kept.m_Stamp != CPageEditStamp::Current()) kept.Build(root, offers);
  return &kept;
}


CSnapCandidateScope::CSnapCandidateScope(const CPlexarView& view) : m_pPreviousView(g_pView), m_pPrevious(g_pIndex) {
  g_pView = &view;
  g_pIndex = &m_Index;
}

CSnapCandidateScope::~CSnapCandidateScope() {
  g_pView = m_pPreviousView;
  g_pIndex = m_pPrevious;
}
