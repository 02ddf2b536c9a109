// Stacking the sub-tree below one topic as a column: every level first,
// then the children one above the other around the topic's middle.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/CBatchPointerSet.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/KeptWalkTables.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/StructureSupport.h"
#include "mapstructure/CSortOptions.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/IProgressStepper.h"

namespace {

using Extent = CMapOperations::CVerticalExtent;

// The most levels of topics one batch moves: see CLayoutBatchScope.
constexpr int kLevelsPerBatch = 16;

CPageContext* ContextOf(const CMapObject* object, CPageContext* fallback) {
  CPageContext* context = object->GetPageContext();
  return context != nullptr ? context : fallback;
}

// The topic's box: its branch geometry, or for an object that is no
// intact topic (a central theme) its page bounds.
CDoubleRect BoxOf(CMapObject* topic) {
  CDoubleRect box(topic->GetBoundsCorner1()->x, topic->GetBoundsCorner2()->x, topic->GetBoundsCorner1()->y,
                  topic->GetBoundsCorner2()->y);
  topic->GetBranchGeometry(box);
  return box;
}

// One topic of the walk: its children in layout order and what the column
// needs of them while they are laid out one by one.
struct Frame {
  CMapObject* topic = nullptr;
  CDoubleRect box;
  Extent own;
  CMapObjectArray children;
  std::vector<Extent> extents;
  std::vector<int> codes;
  bool grouping = false;
  double total = 0.0;

  // Ready for another topic, keeping the lists' room.
  void Reset() {
    topic = nullptr;
    children.RemoveAll();
    extents.clear();
    codes.clear();
    grouping = false;
    total = 0.0;
  }
};

}  // namespace

// ---- The layout batch ----

CMapOperations::CLayoutBatchScope::CLayoutBatchScope(CMapOperations& operations, CMapObject* theme)
    : m_Operations(operations) {
  if (m_Operations.m_LayoutUnderWay) return;
  m_Owner = true;
  m_Operations.m_LayoutUnderWay = true;
  m_Operations.m_pLayoutContext = theme != nullptr ? ContextOf(theme, operations.m_pPageContext) : nullptr;
  m_Operations.m_LayoutBatchOpen = false;
}

CMapOperations::CLayoutBatchScope::~CLayoutBatchScope() noexcept(false) {
  if (!m_Owner) return;
  CPageContext* context = m_Operations.m_pLayoutContext;
  const bool open = m_Operations.m_LayoutBatchOpen;
  m_Operations.m_LayoutUnderWay = false;
  m_Operations.m_pLayoutContext = nullptr;
  m_Operations.m_LayoutBatchOpen = false;
  if (open && context != nullptr) context->EndBatchEdit();
}

void CMapOperations::BeforeLayoutMove(int level) {
  if (!m_LayoutUnderWay || m_pLayoutContext == nullptr) return;
  if (m_LayoutBatchOpen) {
    const int shallowest = std::min(m_LayoutShallowest, level);
    const int deepest = std::max(m_LayoutDeepest, level);
    if (deepest - shallowest < kLevelsPerBatch) {
      m_LayoutShallowest = shallowest;
      m_LayoutDeepest = deepest;
      return;
    }
    m_LayoutBatchOpen = false;
    m_pLayoutContext->EndBatchEdit();
  }
  m_pLayoutContext->BeginBatchEdit(nullptr);
  m_LayoutBatchOpen = true;
  m_LayoutShallowest = level;
  m_LayoutDeepest = level;
}

void CMapOperations::PlaceTopic(CMapObject* topic, const CDoublePoint& place) {
  // Laying out a map again after a small change finds most topics where
  // they belong: their moves would only record and recalculate values as
  // they are.
  if (topic->ControlPointMoveChanges(place, 1)) topic->MoveControlPointTo(place, 1, true);
}

// ---- Stacking ----

CMapOperations::CVerticalExtent CMapOperations::StackSubtopics(CMapObject* topic, IProgressStepper* progress,
                                                               BYTE reorder, const CSortOptions* options) {
  if (topic == nullptr) return {};
  CPageContext* context = ContextOf(topic, m_pPageContext);
  const double b = context != nullptr ? context->GetBranchSpacing() : 0.0;
  const double minimumGap = 200.0 * ScaleOf(context);
  const bool byPriority = options != nullptr && options->method == 3 && options->allLevels != 0;

  // An arrangement walks every main branch on its own, thousands on a flat
  // map: the tables are kept from one walk to the next, so that a walk
  // allocates nothing once its depth has been met. A walk calls nothing
  // that walks again, but one that did would get tables of its own.
  struct Tables {
    // A ring of parents in a damaged file must not loop: each topic is
    // laid out once, a second visit answers its own box.
    CBatchPointerSet<const CMapObject> seen;
    std::vector<std::unique_ptr<Frame>> stack;
    // Frames whose topic is laid out wait here for the next one.
    std::vector<std::unique_ptr<Frame>> spare;
    void Release() {
      seen.Clear();
      for (auto& frame : stack) spare.push_back(std::move(frame));
      stack.clear();
    }
  };
  CKeptWalkTables<Tables> tables;
  CBatchPointerSet<const CMapObject>& seen = tables->seen;
  std::vector<std::unique_ptr<Frame>>& stack = tables->stack;
  std::vector<std::unique_ptr<Frame>>& spare = tables->spare;
  // The walk reads only topics that nothing moved yet (a topic's own box
  // and its children's handles before they move), so the moves need not
  // be recalculated one by one: they share the arrangement's batch, or
  // the walk's own when it is called alone. The topic is at level 1, as a
  // main branch is.
  CLayoutBatchScope batch(*this, topic);

  auto open = [&](CMapObject* object) {
    std::unique_ptr<Frame> made;
    if (spare.empty()) {
      made = std::make_unique<Frame>();
    } else {
      made = std::move(spare.back());
      spare.pop_back();
      made->Reset();
    }
    Frame& frame = *made;
    frame.topic = object;
    frame.box = BoxOf(object);
    frame.own = {frame.box.top, frame.box.bottom};
    object->ExtendTopicBounds(nullptr, &frame.own.low, nullptr, &frame.own.high);
    if (seen.Insert(object)) {
      const CMapObjectArray& children = object->ArrangeChildren(reorder != 0);
      for (int i = 0; i < children.GetSize(); ++i)
        if (children[i] != nullptr) frame.children.Add(children[i]);
    }
    const int n = frame.children.GetSize();
    if (n > 0) {
      frame.total = b * (n - 1);
      if (byPriority) {
        const int groups = CountPriorityGroups(frame.children, &frame.codes, nullptr, nullptr, nullptr, nullptr);
        frame.grouping = static_cast<int>(frame.codes.size()) == n;
        if (frame.grouping && groups > 1) frame.total += b * (groups - 1);
      }
    }
    stack.push_back(std::move(made));
  };

  // Places the children of a frame whose sub-trees are all laid out and
  // answers the frame's extent.
  auto close = [&](Frame& frame, int level) -> Extent {
    const int n = frame.children.GetSize();
    if (n == 0) return frame.own;
    double m = (frame.box.top + frame.box.bottom) / 2;
    const double h = frame.total / 2;
    if (n == 1) m -= b;
    const bool box = IsBoxForm(frame.topic);
    double offset = 0.0;
    for (int k = 0; k < n; ++k) {
      CMapObject* child = frame.children[k];
      const Extent& extent = frame.extents[static_cast<size_t>(k)];
      CDoublePoint a = ControlPointOnPage(child, 1);
      const CDoublePoint start = ControlPointOnPage(child, 0);
      if (frame.grouping && k > 0 && frame.codes[static_cast<size_t>(k)] != frame.codes[static_cast<size_t>(k - 1)])
        offset += b;
      const double y = a.y - extent.low + (m - h) + offset;
      offset += extent.Height() + b;

      double gap = minimumGap;
      double left = a.x;
      double right = a.x;
      child->ExtendTopicBounds(&left, nullptr, &right, nullptr);
      if (a.x > start.x) {
        gap += std::max(0.0, a.x - left);
        const double reference = box ? frame.box.right : start.x;
        if (a.x < reference + gap) a.x = reference + gap;
      } else {
        gap += std::max(0.0, right - a.x);
        const double reference = box ? frame.box.left : start.x;
        if (a.x > reference - gap) a.x = reference - gap;
      }
      // The move records the old place (undo 112). Its batch edit nests in
      // the layout batch, which places the moved sub-trees together, so a
      // move need not drag the whole sub-tree below it along on its own,
      // which down a long chain cost a walk of the chain per level.
      BeforeLayoutMove(level + 1);
      PlaceTopic(child, CDoublePoint(a.x, y));
      if (progress != nullptr) progress->StepIt();
    }
    return {std::min(m - h, frame.own.low), std::max(m + h, frame.own.high)};
  };

  open(topic);
  Extent result;
  while (!stack.empty()) {
    Frame& frame = *stack.back();
    const size_t done = frame.extents.size();
    if (done < static_cast<size_t>(frame.children.GetSize())) {
      open(frame.children[static_cast<int>(done)]);
      continue;
    }
    const Extent extent = close(frame, static_cast<int>(stack.size()));
    spare.push_back(std::move(stack.back()));
    stack.pop_back();
    if (stack.empty()) {
      result = extent;
    } else {
      stack.back()->extents.push_back(extent);
      stack.back()->total += extent.Height();
    }
  }
  return result;
}
