// Placing a new topic: where its branch ends among its siblings, the room
// made for it in the columns of a side, and under a central theme the one
// topic moved across to keep the two sides balanced.
#include <algorithm>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/ElementTypes.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/StructureSupport.h"
#include "objects/mapobject/CMapObject.h"

namespace {

// The drawing's settings that placement reads, from one page context.
struct Layout {
  double G = 0.0;  // the branch spacing, already multiplied by the scale
  double s = 1.0;
  int mode = 0;
  int order = 0;
};

// The controller's page context, or the object's own when a caller runs a
// placement step outside an operation.
Layout LayoutOf(CPageContext* context, const CMapObject* object) {
  if (context == nullptr && object != nullptr) context = object->GetPageContext();
  Layout layout;
  if (context == nullptr) return layout;
  layout.G = context->GetBranchSpacing();
  if (CDrawing* drawing = context->GetDrawing()) {
    if (CDoubleCell* scale = drawing->GetScaleCell()) layout.s = scale->GetValue();
    layout.mode = drawing->GetArrangementMode();
    layout.order = drawing->GetMainTopicOrder();
  }
  // An order outside the six known ones behaves as clockwise from top.
  if (layout.order < 0 || layout.order > 5) layout.order = 0;
  return layout;
}

int ResolveMode(int mode, const Layout& layout) { return mode == -1 ? layout.mode : mode; }

CDoublePoint StartOf(const CMapObject* topic) { return ControlPointOnPage(topic, 0); }
CDoublePoint EndOf(const CMapObject* topic) { return ControlPointOnPage(topic, 1); }

// The one side test of placement: a branch whose end lies straight above
// or below its start counts as pointing right, for the reference sibling
// and for the columns alike, so a topic is always in its own side's column.
bool PointsRight(const CMapObject* topic) { return EndOf(topic).x >= StartOf(topic).x; }

bool HasBranchEnds(const CMapObject* object) { return object != nullptr && object->GetControlRowCount() >= 2; }

CDoubleRect ExtentOf(CMapObject* topic) {
  CDoubleRect box;
  topic->GetBranchGeometry(box);
  return box;
}

// A topic's extent height and the parts of it above and below its branch
// end.
struct Span {
  double H = 0.0;
  double above = 0.0;
  double below = 0.0;
};
Span SpanOf(CMapObject* topic) {
  Span span;
  span.H = topic->SplitTopicHeight(&span.below, &span.above);
  return span;
}

int IndexIn(const CMapObjectArray& column, const CMapObject* topic) {
  for (int i = 0; i < column.GetSize(); ++i)
    if (column[i] == topic) return i;
  return -1;
}

// An entry moved by nothing is left alone, so that a pending shift of 0
// moves no topic and leaves no undo action.
void MoveEntry(CMapObject* entry, double dy) {
  if (dy != 0.0) entry->MoveControlPoint(0.0, dy, 1);
}
// Moves entries first..last (inclusive; none when last < first).
void MoveEntries(const CMapObjectArray& column, int first, int last, double dy) {
  for (int i = std::max(first, 0); i <= last && i < column.GetSize(); ++i) MoveEntry(column[i], dy);
}

// Where room must be made in a column and where the topic goes when none
// is needed; the column direction decides which edges are compared.
struct Room {
  bool needed = false;
  double y = 0.0;
};

enum class Direction { Down, Up };

// Whether the arrangement mode leaves this side open to a topic moved
// across from the other one.
bool SideTakesOverflow(bool left, const Layout& layout) { return left ? layout.mode != 1 : layout.mode != 2; }

}  // namespace

// ---- The entry point ----

void CMapOperations::PlaceNewTopic(CMapObject* topic, CMapObject* parent, CMapObject* sibling) {
  if (!HasBranchEnds(topic) || parent == nullptr) return;
  const CMapObjectArray& children = parent->ArrangeChildren(false);
  bool hasSiblings = false;
  for (int i = 0; i < children.GetSize() && !hasSiblings; ++i)
    hasSiblings = children[i] != topic && HasBranchEnds(children[i]);
  const CDoublePoint position =
      hasSiblings ? GetTopicPositionAmongSiblings(topic, parent, sibling) : GetFirstTopicPosition(topic, parent);
  topic->SetControlOffsetFormulas(position, parent);
}

// ---- First positions ----

CDoublePoint CMapOperations::GetFirstTopicPosition(CMapObject* topic, CMapObject* parent) {
  const Layout layout = LayoutOf(m_pPageContext, topic);
  const double G = layout.G;
  const double gap = 200.0 * layout.s;
  const CDoublePoint A = StartOf(topic);
  CDoublePoint position = A;

  // G is the scaled spacing already; scaling it once more would put a
  // first child at scale 2 four spacings away.
  if (element_type::IsBranchTopic(parent->GetElementType())) {
    position.y = A.y - G;
    const bool left = HasBranchEnds(parent) && !PointsRight(parent);
    double from = A.x;
    const int type = parent->GetElementType();
    if (type >= 13 && type <= 16 && parent->IsIntactTopic()) {
      const CDoubleRect box = ExtentOf(parent);
      from = left ? box.left : box.right;
    }
    position.x = left ? from - gap : from + gap;
    return position;
  }

  const CDoublePoint low = *parent->GetBoundsCorner1();
  const CDoublePoint high = *parent->GetBoundsCorner2();
  const int order = layout.order;
  switch (layout.mode) {
    case 1: GetFirstLeftPosition(parent, A, position, -1); break;
    case 2: GetFirstRightPosition(parent, A, position, -1); break;
    case 3:
      position.x = order == 1 || order == 2 || order == 5 ? low.x - gap : high.x + gap;
      position.y = low.y - G;
      break;
    case 4:
      position.x = order == 2 || order == 3 || order == 5 ? low.x - gap : high.x + gap;
      position.y = high.y + G;
      break;
    default: {
      const bool left = order == 2 || order == 3 || order == 5;
      const bool below = order == 1 || order == 3;
      position.x = left ? low.x - gap : high.x + gap;
      position.y = below ? A.y + G : A.y - G;
      break;
    }
  }
  return position;
}

void CMapOperations::GetFirstLeftPosition(CMapObject* parent, const CDoublePoint& anchor, CDoublePoint& position,
                                          int mode) {
  const Layout layout = LayoutOf(m_pPageContext, parent);
  const int order = layout.order;
  position.x = parent->GetBoundsCorner1()->x - 200.0 * layout.s;
  switch (ResolveMode(mode, layout)) {
    case 3: position.y = parent->GetBoundsCorner1()->y - layout.G; break;
    case 4: position.y = parent->GetBoundsCorner2()->y + layout.G; break;
    default: position.y = order == 2 || order == 4 || order == 5 ? anchor.y - layout.G : anchor.y + layout.G; break;
  }
}

void CMapOperations::GetFirstRightPosition(CMapObject* parent, const CDoublePoint& anchor, CDoublePoint& position,
                                           int mode) {
  const Layout layout = LayoutOf(m_pPageContext, parent);
  const int order = layout.order;
  position.x = parent->GetBoundsCorner2()->x + 200.0 * layout.s;
  switch (ResolveMode(mode, layout)) {
    case 3: position.y = parent->GetBoundsCorner1()->y - layout.G; break;
    case 4: position.y = parent->GetBoundsCorner2()->y + layout.G; break;
    default: position.y = order == 0 || order == 4 || order == 5 ? anchor.y - layout.G : anchor.y + layout.G; break;
  }
}

// ---- Among siblings ----

namespace {

// The sides of a central theme as columns, and the overflow rules that
// move one topic across when the reference's side is the fuller one.
class MainBranchPlacer {
 public:
  MainBranchPlacer(CMapOperations& ops, CMapObject* topic, CMapObject* parent, CMapObject* reference,
                   const Layout& layout, CDoublePoint& position)
      : m_ops(ops), m_N(topic), m_P(parent), m_R(reference), m_layout(layout), m_position(position) {}

  void Place(const std::vector<CMapObject*>& children) {
    if (m_layout.order == 1 || m_layout.order == 3)
      PlaceWithSplitSide(children);
    else
      PlaceInTwoColumns(children);
  }

 private:
  void Insert(Direction direction, CMapObject* topic, const CMapObjectArray& column, int index, double shift,
              CDoublePoint& position, int mode) {
    if (direction == Direction::Down)
      m_ops.InsertIntoColumnDown(topic, m_P, column, index, shift, position, mode);
    else
      m_ops.InsertIntoColumnUp(topic, m_P, column, index, shift, position, mode);
  }
  void BeforeFirst(Direction direction, CMapObject* topic, const CMapObjectArray& column, bool left, double shift,
                   CDoublePoint& position, int mode) {
    if (direction == Direction::Down)
      m_ops.PlaceBeforeFirstDown(topic, m_P, column, left, shift, position, mode);
    else
      m_ops.PlaceBeforeFirstUp(topic, m_P, column, left, shift, position, mode);
  }
  void AfterLast(Direction direction, CMapObject* topic, const CMapObjectArray& column, bool left, double shift,
                 CDoublePoint& position, int mode) {
    if (direction == Direction::Down)
      m_ops.PlaceAfterLastDown(topic, m_P, column, left, shift, position, mode);
    else
      m_ops.PlaceAfterLastUp(topic, m_P, column, left, shift, position, mode);
  }
  // The moved topic's new place is written at once, relative to its
  // branch start, so that it follows the theme afterwards.
  void WriteMoved(CMapObject* moved, const CDoublePoint& position) { moved->SetControlOffsetFormulas(position, m_P); }

  // Orders 0, 2, 4 and 5: one column a side. The children order runs
  // through the first side's column and then the second's; the overflow
  // passes the first side's last entry to the head of the second side, or
  // the second side's first entry to the tail of the first side.
  void PlaceInTwoColumns(const std::vector<CMapObject*>& children) {
    struct Shape {
      bool rightFirst;
      Direction right;
      Direction left;
    };
    static constexpr Shape kShapes[6] = {
        {true, Direction::Down, Direction::Up},     // 0 clockwise from top
        {true, Direction::Down, Direction::Up},     // (1 has a split side)
        {false, Direction::Up, Direction::Down},    // 2 anticlockwise from top
        {true, Direction::Down, Direction::Up},     // (3 has a split side)
        {true, Direction::Down, Direction::Down},   // 4 down both sides, right first
        {false, Direction::Down, Direction::Down},  // 5 down both sides, left first
    };
    const Shape& shape = kShapes[m_layout.order];
    CMapObjectArray right;
    CMapObjectArray left;
    for (CMapObject* child : children) (PointsRight(child) ? right : left).Add(child);

    const bool ownLeft = !PointsRight(m_R);
    CMapObjectArray& own = ownLeft ? left : right;
    CMapObjectArray& other = ownLeft ? right : left;
    const Direction ownDirection = ownLeft ? shape.left : shape.right;
    const Direction otherDirection = ownLeft ? shape.right : shape.left;
    const bool overflow =
        SideTakesOverflow(ownLeft, m_layout) && own.GetSize() > std::max(1, static_cast<int>(other.GetSize()));
    if (!overflow) {
      Insert(ownDirection, m_N, own, IndexIn(own, m_R), 0.0, m_position, -1);
      return;
    }

    const int last = own.GetSize() - 1;
    if (ownLeft != shape.rightFirst) {
      // The reference is on the first side: its last entry goes across.
      if (own[last] == m_R) {
        BeforeFirst(otherDirection, m_N, other, !ownLeft, 0.0, m_position, -1);
        return;
      }
      CMapObject* moved = own[last];
      const double shift = m_ops.TakeOutShiftDown(own, last, -1);
      CDoublePoint movedPosition = EndOf(moved);
      BeforeFirst(otherDirection, moved, other, !ownLeft, 0.0, movedPosition, -1);
      WriteMoved(moved, movedPosition);
      Insert(ownDirection, m_N, own, IndexIn(own, m_R), shift, m_position, -1);
      return;
    }
    // The reference is on the second side: its first entry goes across.
    CMapObject* moved = own[0];
    const double shift =
        ownDirection == Direction::Down ? m_ops.TakeOutShiftUp(own, 0, -1) : m_ops.TakeOutShiftDown(own, 0, -1);
    CDoublePoint movedPosition = EndOf(moved);
    AfterLast(otherDirection, moved, other, !ownLeft, 0.0, movedPosition, -1);
    WriteMoved(moved, movedPosition);
    if (moved == m_R)
      BeforeFirst(ownDirection, m_N, own, ownLeft, shift, m_position, -1);
    else
      Insert(ownDirection, m_N, own, IndexIn(own, m_R), shift, m_position, -1);
  }

  // Orders 1 and 3: one side is split into an upper and a lower column,
  // both running down (modes 3 and 4), the other side is one column running
  // up. Order 1 splits the right side, order 3 the left.
  void PlaceWithSplitSide(const std::vector<CMapObject*>& children) {
    const bool splitLeft = m_layout.order == 3;
    const bool singleLeft = !splitLeft;
    CMapObjectArray upper;
    CMapObjectArray lower;
    CMapObjectArray single;
    for (CMapObject* child : children) {
      const bool childLeft = !PointsRight(child);
      if (childLeft != splitLeft)
        single.Add(child);
      else if (EndOf(child).y < StartOf(child).y)
        upper.Add(child);
      else
        lower.Add(child);
    }
    const int splitTotal = upper.GetSize() + lower.GetSize();
    const bool onSplitSide = !PointsRight(m_R) == splitLeft;

    if (onSplitSide && IndexIn(lower, m_R) >= 0) {
      const bool overflow = SideTakesOverflow(splitLeft, m_layout) && lower.GetSize() >= upper.GetSize() &&
                            splitTotal > std::max(1, static_cast<int>(single.GetSize()));
      if (!overflow) {
        Insert(Direction::Down, m_N, lower, IndexIn(lower, m_R), 0.0, m_position, 4);
        return;
      }
      const int last = lower.GetSize() - 1;
      if (lower[last] == m_R) {
        m_ops.PlaceBeforeFirstUp(m_N, m_P, single, singleLeft, 0.0, m_position, -1);
        return;
      }
      CMapObject* moved = lower[last];
      const double shift = m_ops.TakeOutShiftDown(lower, last, 4);
      CDoublePoint movedPosition = EndOf(moved);
      m_ops.PlaceBeforeFirstUp(moved, m_P, single, singleLeft, 0.0, movedPosition, -1);
      WriteMoved(moved, movedPosition);
      Insert(Direction::Down, m_N, lower, IndexIn(lower, m_R), shift, m_position, 4);
      return;
    }

    if (onSplitSide) {
      const bool overflow = SideTakesOverflow(splitLeft, m_layout) && upper.GetSize() >= lower.GetSize() &&
                            splitTotal > std::max(1, static_cast<int>(single.GetSize()));
      if (!overflow) {
        Insert(Direction::Down, m_N, upper, IndexIn(upper, m_R), 0.0, m_position, 3);
        return;
      }
      CMapObject* moved = upper[0];
      const double shift = m_ops.TakeOutShiftUp(upper, 0, 3);
      CDoublePoint movedPosition = EndOf(moved);
      m_ops.PlaceAfterLastUp(moved, m_P, single, singleLeft, 0.0, movedPosition, -1);
      WriteMoved(moved, movedPosition);
      if (moved == m_R)
        m_ops.PlaceBeforeFirstDown(m_N, m_P, upper, splitLeft, shift, m_position, 3);
      else
        Insert(Direction::Down, m_N, upper, IndexIn(upper, m_R), shift, m_position, 3);
      return;
    }

    const bool overflow =
        SideTakesOverflow(singleLeft, m_layout) && single.GetSize() > std::max(1, splitTotal);
    if (!overflow) {
      Insert(Direction::Up, m_N, single, IndexIn(single, m_R), 0.0, m_position, -1);
      return;
    }
    if (upper.GetSize() <= lower.GetSize()) {
      const int last = single.GetSize() - 1;
      if (single[last] == m_R) {
        m_ops.PlaceBeforeFirstDown(m_N, m_P, upper, splitLeft, 0.0, m_position, 3);
        return;
      }
      CMapObject* moved = single[last];
      const double shift = m_ops.TakeOutShiftUp(single, last, -1);
      CDoublePoint movedPosition = EndOf(moved);
      m_ops.PlaceBeforeFirstDown(moved, m_P, upper, splitLeft, 0.0, movedPosition, 3);
      WriteMoved(moved, movedPosition);
      Insert(Direction::Up, m_N, single, IndexIn(single, m_R), shift, m_position, -1);
      return;
    }
    CMapObject* moved = single[0];
    const double shift = m_ops.TakeOutShiftDown(single, 0, -1);
    CDoublePoint movedPosition = EndOf(moved);
    m_ops.PlaceAfterLastDown(moved, m_P, lower, splitLeft, 0.0, movedPosition, 4);
    WriteMoved(moved, movedPosition);
    if (moved == m_R)
      m_ops.PlaceBeforeFirstUp(m_N, m_P, single, singleLeft, shift, m_position, -1);
    else
      Insert(Direction::Up, m_N, single, IndexIn(single, m_R), shift, m_position, -1);
  }

  CMapOperations& m_ops;
  CMapObject* m_N;
  CMapObject* m_P;
  CMapObject* m_R;
  const Layout& m_layout;
  CDoublePoint& m_position;
};

}  // namespace

CDoublePoint CMapOperations::GetTopicPositionAmongSiblings(CMapObject* topic, CMapObject* parent,
                                                           CMapObject* reference) {
  // The columns keep the children order; a child without both control rows
  // (damaged in a file) has no branch end to place by.
  std::vector<CMapObject*> children;
  const CMapObjectArray& arranged = parent->ArrangeChildren(true);
  for (int i = 0; i < arranged.GetSize(); ++i)
    if (arranged[i] != topic && HasBranchEnds(arranged[i])) children.push_back(arranged[i]);
  if (children.empty()) return GetFirstTopicPosition(topic, parent);
  if (std::find(children.begin(), children.end(), reference) == children.end()) reference = children.back();

  CDoublePoint position = EndOf(reference);
  if (element_type::IsBranchTopic(parent->GetElementType())) {
    CMapObjectArray right;
    CMapObjectArray left;
    for (CMapObject* child : children) (PointsRight(child) ? right : left).Add(child);
    const CMapObjectArray& column = PointsRight(reference) ? right : left;
    MakeRoomInSubBranches(topic, column, IndexIn(column, reference), position);
    return position;
  }
  const Layout layout = LayoutOf(m_pPageContext, topic);
  MainBranchPlacer(*this, topic, parent, reference, layout, position).Place(children);
  return position;
}

// ---- Columns ----

bool CMapOperations::MakeRoomInSubBranches(CMapObject* topic, const CMapObjectArray& column, int index,
                                           CDoublePoint& position) {
  if (column.GetSize() == 0) return false;
  const Layout layout = LayoutOf(m_pPageContext, topic);
  const double G = layout.G;
  const Span n = SpanOf(topic);
  const CDoublePoint A = StartOf(topic);
  if (index < -1 || index >= column.GetSize()) index = column.GetSize() - 1;

  CDoubleRect U;
  for (int i = 0; i < column.GetSize(); ++i) {
    CDoubleRect box = ExtentOf(column[i]);
    column[i]->ExtendTopicBounds(&box.left, &box.top, &box.right, &box.bottom);
    if (i == 0) {
      U = box;
      continue;
    }
    U.left = std::min(U.left, box.left);
    U.top = std::min(U.top, box.top);
    U.right = std::max(U.right, box.right);
    U.bottom = std::max(U.bottom, box.bottom);
  }
  CDoubleRect r;
  if (index == -1) {
    position = EndOf(column[0]);
    r = ExtentOf(column[0]);
  }

  const int last = column.GetSize() - 1;
  if (U.top >= A.y) {
    // The whole column lies at or below the branch start: room above.
    if (index == -1) position.y = r.top - G - n.below;
    MoveEntries(column, 0, index, -(G + n.H));
  } else if (U.bottom <= A.y) {
    // The whole column lies above: room below.
    MoveEntries(column, index + 1, last, G + n.H);
    if (index != -1) position.y += G + n.above;
  } else {
    MoveEntries(column, 0, index, -(G + n.H) / 2);
    MoveEntries(column, index + 1, last, (G + n.H) / 2);
    position.y = index == -1 ? r.top - (G + n.H) / 2 : position.y + (G + n.H) / 2;
  }
  return true;
}

bool CMapOperations::InsertIntoColumnDown(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column,
                                          int index, double shift, CDoublePoint& position, int mode) {
  if (column.GetSize() == 0) return false;
  const Layout layout = LayoutOf(m_pPageContext, topic);
  mode = ResolveMode(mode, layout);
  const double G = layout.G;
  const double d = shift;
  const Span n = SpanOf(topic);
  const double H = n.H;
  const int last = column.GetSize() - 1;
  if (index < -1 || index > last) index = last;
  const CDoubleRect r = ExtentOf(column[index == -1 ? 0 : index]);
  const double Ptop = parent->GetBoundsCorner1()->y;
  const double Pbottom = parent->GetBoundsCorner2()->y;

  Room room;
  if (index == -1) {
    room.needed = mode == 3 ? false : mode == 4 ? r.top + d - G - H <= Pbottom : r.top + d - G <= Ptop;
    room.y = r.top + d - G - n.below;
  } else if (index == last) {
    room.needed = mode == 3 ? r.bottom + d + G + H >= Ptop : mode == 4 ? false : r.bottom + d + G + H >= Pbottom;
    room.y = r.bottom + d + G + n.above;
  } else {
    const CDoubleRect r2 = ExtentOf(column[index + 1]);
    room.needed = r.bottom + d + 2 * G + H >= r2.top;
    room.y = r.bottom + d + G + n.above;
  }

  if (!room.needed) {
    MoveEntries(column, 0, last, d);
    position.y = room.y;
    return true;
  }
  switch (mode) {
    case 3:
      MoveEntries(column, 0, index, d - G - H);
      MoveEntries(column, index + 1, last, d);
      position.y = r.bottom + d - H + n.above;
      break;
    case 4:
      MoveEntries(column, 0, index, d);
      MoveEntries(column, index + 1, last, G + H + d);
      position.y = index == -1 ? r.top + d + n.above : r.bottom + d + G + n.above;
      break;
    default:
      MoveEntries(column, 0, index, d - (G + H) / 2);
      MoveEntries(column, index + 1, last, d + (G + H) / 2);
      position.y = index == -1 ? r.top + d + (H - G) / 2 - n.below : r.bottom + d + (G - H) / 2 + n.above;
      break;
  }
  return true;
}

bool CMapOperations::InsertIntoColumnUp(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column,
                                        int index, double shift, CDoublePoint& position, int mode) {
  if (column.GetSize() == 0) return false;
  const Layout layout = LayoutOf(m_pPageContext, topic);
  mode = ResolveMode(mode, layout);
  const double G = layout.G;
  const double d = shift;
  const Span n = SpanOf(topic);
  const double H = n.H;
  const int last = column.GetSize() - 1;
  if (index < -1 || index > last) index = last;
  const CDoubleRect r = ExtentOf(column[index == -1 ? 0 : index]);
  const double Ptop = parent->GetBoundsCorner1()->y;
  const double Pbottom = parent->GetBoundsCorner2()->y;

  // The column runs up: entry index + 1 lies above entry index.
  Room room;
  if (index == -1) {
    room.needed = mode == 3 ? r.bottom + d + G + H >= Ptop : mode == 4 ? false : r.bottom + d + G + H >= Pbottom;
    room.y = r.bottom + d + G + n.above;
  } else if (index == last) {
    room.needed = mode == 3 ? false : mode == 4 ? r.top + d - G - H <= Pbottom : r.top + d - G <= Ptop;
    room.y = r.top + d - G - n.below;
  } else {
    const CDoubleRect r2 = ExtentOf(column[index + 1]);
    room.needed = r.top + d - 2 * G - H <= r2.bottom;
    room.y = r.top + d - G - n.below;
  }

  if (!room.needed) {
    MoveEntries(column, 0, last, d);
    position.y = room.y;
    return true;
  }
  switch (mode) {
    case 3:
      MoveEntries(column, 0, index, d);
      MoveEntries(column, index + 1, last, d - G - H);
      position.y = index == -1 ? r.bottom + d - n.below : r.top + d - G - n.below;
      break;
    case 4:
      MoveEntries(column, 0, index, G + H + d);
      MoveEntries(column, index + 1, last, d);
      position.y = r.top + d + H - n.below;
      break;
    default:
      MoveEntries(column, 0, index, d + (G + H) / 2);
      MoveEntries(column, index + 1, last, d - (G + H) / 2);
      position.y = index == -1 ? r.bottom + d + (G - H) / 2 + n.above : r.top + d + (H - G) / 2 - n.below;
      break;
  }
  return true;
}

// ---- Placing at either end of a column ----

namespace {
enum class End { First, Last };

void PlaceAtEnd(CMapOperations& ops, End end, Direction direction, CMapObject* topic, CMapObject* parent,
                const CMapObjectArray& column, bool leftSide, double shift, CDoublePoint& position, int mode) {
  if (column.GetSize() == 0) {
    if (leftSide)
      ops.GetFirstLeftPosition(parent, StartOf(topic), position, -1);
    else
      ops.GetFirstRightPosition(parent, StartOf(topic), position, -1);
    return;
  }
  const int index = end == End::Last ? column.GetSize() - 1 : -1;
  position = EndOf(column[end == End::Last ? index : 0]);
  if (direction == Direction::Down)
    ops.InsertIntoColumnDown(topic, parent, column, index, shift, position, mode);
  else
    ops.InsertIntoColumnUp(topic, parent, column, index, shift, position, mode);
}
}  // namespace

void CMapOperations::PlaceAfterLastDown(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column,
                                        bool leftSide, double shift, CDoublePoint& position, int mode) {
  PlaceAtEnd(*this, End::Last, Direction::Down, topic, parent, column, leftSide, shift, position, mode);
}

void CMapOperations::PlaceBeforeFirstUp(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column,
                                        bool leftSide, double shift, CDoublePoint& position, int mode) {
  PlaceAtEnd(*this, End::First, Direction::Up, topic, parent, column, leftSide, shift, position, mode);
}

void CMapOperations::PlaceBeforeFirstDown(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column,
                                          bool leftSide, double shift, CDoublePoint& position, int mode) {
  PlaceAtEnd(*this, End::First, Direction::Down, topic, parent, column, leftSide, shift, position, mode);
}

void CMapOperations::PlaceAfterLastUp(CMapObject* topic, CMapObject* parent, const CMapObjectArray& column,
                                      bool leftSide, double shift, CDoublePoint& position, int mode) {
  PlaceAtEnd(*this, End::Last, Direction::Up, topic, parent, column, leftSide, shift, position, mode);
}

// ---- Taking an entry out ----

double CMapOperations::TakeOutShiftUp(CMapObjectArray& column, int index, int mode) {
  if (index < 0 || index >= column.GetSize()) return 0.0;
  const Layout layout = LayoutOf(m_pPageContext, column[index]);
  const double H = SpanOf(column[index]).H;
  column.RemoveAt(index);
  switch (ResolveMode(mode, layout)) {
    case 3: return 0.0;
    case 4: return -(H + layout.G);
    default: return -(layout.G + H) / 2;
  }
}

double CMapOperations::TakeOutShiftDown(CMapObjectArray& column, int index, int mode) {
  if (index < 0 || index >= column.GetSize()) return 0.0;
  const Layout layout = LayoutOf(m_pPageContext, column[index]);
  const double H = SpanOf(column[index]).H;
  column.RemoveAt(index);
  switch (ResolveMode(mode, layout)) {
    case 3: return layout.G + H;
    case 4: return 0.0;
    default: return (layout.G + H) / 2;
  }
}

BYTE CMapOperations::PlaceTopics(const CDoublePoint& point, CMapObjectArray& topics) {
  if (topics.GetSize() == 0) return 0;
  // The topics themselves stand where the caller put them, moved by point.
  // Their sub-trees' branches already follow them through the glue of each
  // branch start, but the frames of the sub-topics stayed behind: each
  // frame takes the same step, so that every sub-topic keeps its place
  // relative to its moved root. A sub-topic that is itself in the list,
  // or below two moved topics, was moved once and takes no second step.
  std::vector<CMapObject*> followers;
  std::vector<CMapObject*> pending;
  auto listed = [&topics](const CMapObject* object) {
    for (int i = 0; i < topics.GetSize(); ++i)
      if (topics[i] == object) return true;
    return false;
  };
  for (int i = 0; i < topics.GetSize(); ++i) {
    CMapObject* root = topics[i];
    if (root == nullptr || (!root->IsBranchTopic() && root->GetElementType() != element_type::CentralTheme)) continue;
    for (int c = 0; c < root->m_Children.GetSize(); ++c) pending.push_back(root->m_Children[c]);
  }
  while (!pending.empty()) {
    CMapObject* topic = pending.back();
    pending.pop_back();
    if (topic == nullptr || listed(topic) ||
        std::find(followers.begin(), followers.end(), topic) != followers.end())
      continue;
    followers.push_back(topic);
    for (int c = 0; c < topic->m_Children.GetSize(); ++c) pending.push_back(topic->m_Children[c]);
  }
  if (point.x == 0.0 && point.y == 0.0) return 1;
  for (CMapObject* topic : followers) topic->MoveBy(point.x, point.y);
  return 1;
}
