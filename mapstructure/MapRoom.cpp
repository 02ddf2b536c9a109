// Room for a topic that came or grew: the sub-trees beside it, and beside
// each of its ancestors up to the central theme, are pushed apart until
// none overlaps its neighbour in its column.
#include <algorithm>
#include <vector>

#include "core/CPageContext.h"
#include "core/ElementTypes.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/StructureSupport.h"
#include "objects/mapobject/CMapObject.h"

namespace {

// A sibling of the column, its anchor's height and its sub-tree's span.
struct Entry {
  CMapObject* topic;
  double anchorY;
  double top;
  double bottom;
};

bool MapRoomHasBranchEnds(const CMapObject* object) { return object != nullptr && object->GetControlRowCount() >= 2; }

bool MapRoomPointsRight(const CMapObject* topic) {
  return ControlPointOnPage(topic, 1).x >= ControlPointOnPage(topic, 0).x;
}

Entry EntryOf(CMapObject* topic) {
  double range[2] = {0.0, 0.0};
  bool first = true;
  topic->GetSubtreeExtent(range, first);
  return {topic, ControlPointOnPage(topic, 1).y, range[0], range[1]};
}

// Moves an entry's place, and with it its whole sub-tree, by dy.
void Shift(Entry& entry, double dy) {
  entry.topic->MoveControlPoint(0.0, dy, 1);
  entry.top += dy;
  entry.bottom += dy;
}

// A branch ends the minimum gap beyond the edge on its side, and the parts
// of it that reach back from its end (the box of a box form) keep that gap
// too, as arranging the map puts it.
void MapRoomClearOfEdges(CMapObject* topic, double left, double right, double gap) {
  if (topic == nullptr || !topic->IsBranchTopic() || !MapRoomHasBranchEnds(topic)) return;
  const double x = ControlPointOnPage(topic, 1).x;
  double low = x;
  double high = x;
  topic->ExtendTopicBounds(&low, nullptr, &high, nullptr);
  const double dx = MapRoomPointsRight(topic) ? std::max(0.0, right + gap + (x - low) - x)
                                              : std::min(0.0, left - gap - (high - x) - x);
  if (dx != 0.0) topic->MoveControlPoint(dx, 0.0, 1);
}

// The children of a box form (cloud, rectangle, round, star) start at the
// box's centre, under the box: each one's branch must end beyond the box's
// edge on its side by the minimum gap and what its own parts reach back,
// as arranging the map puts it, or its text lies on the box.
void MapRoomClearChildrenOfBox(CMapObject* topic, CPageContext* context) {
  if (!IsBoxForm(topic) || !topic->IsIntactTopic()) return;
  CDoubleRect box;
  topic->GetBranchGeometry(box);
  const double minimumGap = 200.0 * ScaleOf(context);
  BatchEdit edit(context);
  const CMapObjectArray& children = topic->m_Children;
  for (int i = 0; i < children.GetSize(); ++i) MapRoomClearOfEdges(children[i], box.left, box.right, minimumGap);
}

}  // namespace

void CMapOperations::MakeRoomAround(CMapObject* topic) {
  CPageContext* context = m_pPageContext != nullptr ? m_pPageContext : (topic != nullptr ? topic->GetPageContext() : nullptr);
  if (context == nullptr) return;
  const double gap = context->GetBranchSpacing();
  // A sub-tree is measured through its topics' transforms, so one already
  // spaced can come out a few billionths of a unit too close. Such a push
  // is invisible at any zoom, yet it moves the whole sub-tree and every
  // sub-tree below it: on each edit of a topic's text, thousands of
  // topics would be recalculated, recorded and redrawn for nothing.
  const double tolerance = 1e-4 * ScaleOf(context);
  // A box that grew pushes its own children out first, so that their
  // sub-trees are measured where they end up.
  if (topic != nullptr) MapRoomClearChildrenOfBox(topic, context);
  // A tree read from a file may hold a ring: each level once.
  std::vector<const CMapObject*> visited;
  for (CMapObject* pivot = topic; pivot != nullptr && pivot->IsBranchTopic() && MapRoomHasBranchEnds(pivot);) {
    if (std::find(visited.begin(), visited.end(), pivot) != visited.end()) break;
    visited.push_back(pivot);
    CMapObject* parent = pivot->GetParent();
    if (parent == nullptr) break;
    // A topic that came under a box form keeps clear of the box with its
    // siblings before the column is spaced; a box form that grew keeps
    // clear of its central theme.
    MapRoomClearChildrenOfBox(parent, context);
    if (IsBoxForm(pivot) && !parent->IsBranchTopic()) {
      BatchEdit edit(context);
      MapRoomClearOfEdges(pivot, parent->GetBoundsCorner1()->x, parent->GetBoundsCorner2()->x, 200.0 * ScaleOf(context));
    }

    // The pivot's column: its siblings on its side, top to bottom.
    const bool right = MapRoomPointsRight(pivot);
    std::vector<Entry> column;
    const CMapObjectArray& children = parent->m_Children;
    for (int i = 0; i < children.GetSize(); ++i) {
      CMapObject* child = children[i];
      if (child != nullptr && MapRoomHasBranchEnds(child) && MapRoomPointsRight(child) == right) column.push_back(EntryOf(child));
    }
    std::stable_sort(column.begin(), column.end(),
                     [](const Entry& a, const Entry& b) { return a.anchorY < b.anchorY; });
    const auto at = std::find_if(column.begin(), column.end(), [pivot](const Entry& e) { return e.topic == pivot; });
    if (at == column.end()) break;
    const size_t index = static_cast<size_t>(at - column.begin());

    // The pivot stays where it is: what lies below it goes down, what lies
    // above it goes up, each only as far as it must to keep the spacing.
    {
      BatchEdit edit(context);
      double limit = column[index].bottom;
      for (size_t i = index + 1; i < column.size(); ++i) {
        const double need = limit + gap - column[i].top;
        if (need > tolerance) Shift(column[i], need);
        limit = column[i].bottom;
      }
      limit = column[index].top;
      for (size_t i = index; i-- > 0;) {
        const double need = column[i].bottom + gap - limit;
        if (need > tolerance) Shift(column[i], -need);
        limit = column[i].top;
      }
    }
    pivot = parent;
  }
}

void CMapOperations::ClearBranchesOfTheme(CMapObject* theme) {
  if (theme == nullptr) return;
  CPageContext* context = m_pPageContext != nullptr ? m_pPageContext : theme->GetPageContext();
  if (context == nullptr) return;
  const double gap = 200.0 * ScaleOf(context);
  const double left = theme->GetBoundsCorner1()->x;
  const double right = theme->GetBoundsCorner2()->x;
  BatchEdit edit(context);
  for (int i = 0; i < theme->m_Children.GetSize(); ++i) MapRoomClearOfEdges(theme->m_Children[i], left, right, gap);
}
