// Arranging a map: the main branches of a central theme placed on its
// sides in the drawing's arrangement mode and branch order, and the
// children of one topic re-stacked after a structure edit.
#include <algorithm>
#include <vector>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/StructureSupport.h"
#include "mapstructure/CSortOptions.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/IProgressStepper.h"

namespace {

using Extent = CMapOperations::CVerticalExtent;

// The object's own page wins, and the fallback serves both a null object and an object that is on
// no page. The result can still be null, which the helpers below turn into a null drawing or zero
// spacing.
CPageContext* ContextOf(const CMapObject* object, CPageContext* fallback) {
  CPageContext* context = object != nullptr ? object->GetPageContext() : nullptr;
  return context != nullptr ? context : fallback;
}

CDrawing* DrawingOf(const CMapObject* object, CPageContext* fallback) {
  CPageContext* context = ContextOf(object, fallback);
  return context != nullptr ? context->GetDrawing() : nullptr;
}

double SpacingOf(CPageContext* context) { return context != nullptr ? context->GetBranchSpacing() : 0.0; }

// A copy of a child list: reversing or splitting it must not reorder the
// topic's own children, which the outline and the numbering follow.
void ChildrenOf(CMapObject* topic, bool resort, CMapObjectArray& list) {
  const CMapObjectArray& children = topic->ArrangeChildren(resort);
  // Null entries are dropped here, so the stacking code can use each list element without a check
  // of its own.
  for (int i = 0; i < children.GetSize(); ++i)
    if (children[i] != nullptr) list.Add(children[i]);
}

// Reverses one of the layout's own lists in place.
CMapObjectArray& Reversed(CMapObjectArray& list) {
  // The list is changed and also returned, so a call can stand directly as an argument; the
  // caller's list stays reversed afterwards. An empty list gives j = -1 and the loop does not run,
  // and with an odd count the middle entry stays where it is.
  for (int i = 0, j = list.GetSize() - 1; i < j; ++i, --j) {
    CMapObject* swap = list[i];
    list[i] = list[j];
    list[j] = swap;
  }
  return list;
}

Extent SubtreeExtent(CMapObject* topic) {
  double range[2] = {0.0, 0.0};
  bool first = true;
  topic->GetSubtreeExtent(range, first);
  return {range[0], range[1]};
}

}  // namespace

// ---- Working out the places ----

double CMapOperations::MeasureBranches(CMapObject* theme, const CMapObjectArray& list, bool leftSide,
                                       std::vector<CBranchPlace>& places, IProgressStepper* progress, BYTE resort,
                                       const CSortOptions* options, BYTE depth) {
  const int n = list.GetSize();
  if (n == 0) return 0.0;
  // Only the n - 1 gaps between neighbours are counted, and each height is added in the loop.
  // Extra gaps between priority groups are not part of this sum; StackSide adds them itself.
  double total = (n - 1) * SpacingOf(ContextOf(list[0], m_pPageContext));
  places.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    CMapObject* branch = list[i];
    CBranchPlace place;
    // With a depth, the branch's own sub-topics are stacked first and the extent comes from that
    // result; without one, the sub-tree is measured as it stands. This has to come before the
    // branch's point is read, because the callers use the distance between that point and the
    // extent.
    place.extent = depth != 0 ? StackSubtopics(branch, progress, resort, options) : SubtreeExtent(branch);
    // The branch is read while its sub-tree's walk has it at hand: on a
    // map larger than the cache a second pass over the list would fetch
    // every branch again. Laying out the other branches moves none of
    // what is read here, the branch's own place and box.
    place.y = ControlPointOnPage(branch, 1).y;
    place.x = SideAnchorX(theme, branch, leftSide);
    places.push_back(place);
    total += place.extent.Height();
  }
  return total;
}

// Finds the x for the branch's end point on the wanted side. A branch already on that side keeps
// its length, one on the other side is mirrored about its start, and one with no horizontal length
// gets the gap. The result is then pushed clear of the theme's box. For the left side with start
// 0, end 300, gap 200 and the theme's left edge at -150, mirroring gives -300 and the clear place
// is -350, so -350 is returned.
double CMapOperations::SideAnchorX(CMapObject* theme, CMapObject* topic, bool leftSide) {
  const double minimumGap = 200.0 * ScaleOf(ContextOf(topic, m_pPageContext));
  CDoublePoint a = ControlPointOnPage(topic, 1);
  const CDoublePoint start = ControlPointOnPage(topic, 0);
  double left = a.x;
  double right = a.x;
  topic->ExtendTopicBounds(&left, nullptr, &right, nullptr);
  const CControlRow* first = topic->GetControlRow(0);
  const CControlRow* second = topic->GetControlRow(1);
  const bool pointsRight = first != nullptr && second != nullptr && second->X.GetValue() > first->X.GetValue();
  // The gap covers the part of the topic that reaches back from its end point toward the start. At
  // scale 1, a branch pointing right with its end at 300 and its left bound at 50 needs 250, which
  // replaces the minimum of 200.
  const double gap = std::max(minimumGap, pointsRight ? a.x - left : right - a.x);
  if (leftSide) {
    if (a.x > start.x)
      a.x = 2 * start.x - a.x;
    else if (a.x == start.x)
      a.x = start.x - gap;
    return std::min(a.x, theme->GetBoundsCorner1()->x - gap);
  }
  if (a.x < start.x)
    a.x = 2 * start.x - a.x;
  else if (a.x == start.x)
    a.x = start.x + gap;
  return std::max(a.x, theme->GetBoundsCorner2()->x + gap);
}

// ---- Stacking one list of main branches ----

namespace {
// The priority codes of a list when the options group by priority and
// more than one code occurs; empty otherwise.
std::vector<int> GroupCodes(CMapOperations& ops, const CMapObjectArray& list, const CSortOptions* options,
                            int* groups) {
  std::vector<int> codes;
  *groups = 0;
  // Only method 3 yields codes. With other options, or none, the empty result means that no extra
  // gaps are added anywhere.
  if (options == nullptr || options->method != 3) return codes;
  *groups = ops.CountPriorityGroups(list, &codes, nullptr, nullptr, nullptr, nullptr);
  // NewGroup indexes the codes by list position without a bounds check, so a result that does not
  // match the list one to one is discarded as a whole.
  if (static_cast<int>(codes.size()) != list.GetSize()) codes.clear();
  return codes;
}

bool NewGroup(const std::vector<int>& codes, int i, int neighbour) {
  return !codes.empty() && codes[static_cast<size_t>(i)] != codes[static_cast<size_t>(neighbour)];
}
}  // namespace

// Stacks the list downward, centred on the height where its first branch starts. All branches are
// measured before the first one moves, since the top of the stack depends on the total height.
// With start 100, spacing 10 and heights 30 and 50, the total is 90, so the sub-trees cover 55 to
// 85 and 95 to 145.
void CMapOperations::StackSide(CMapObject* theme, const CMapObjectArray& list, bool leftSide,
                               IProgressStepper* progress, BYTE resort, const CSortOptions* options, BYTE depth) {
  const int n = list.GetSize();
  if (n == 0) return;
  const double s = SpacingOf(ContextOf(theme, m_pPageContext));
  std::vector<CBranchPlace> places;
  double total = MeasureBranches(theme, list, leftSide, places, progress, resort, options, depth);
  int groups = 0;
  const std::vector<int> codes = GroupCodes(*this, list, options, &groups);
  // The loop below widens the gap by one spacing wherever the code changes. The total has to
  // contain the same amount, or the stack would hang too low: with spacing 10 and two groups, a
  // total of 90 becomes 100 and the stack starts 5 higher.
  if (!codes.empty() && groups > 1) total += (groups - 1) * s;

  const CDoublePoint start = ControlPointOnPage(list[0], 0);
  double acc = 0.0;
  for (int i = 0; i < n; ++i) {
    CMapObject* branch = list[i];
    if (i > 0 && NewGroup(codes, i, i - 1)) acc += s;
    const CBranchPlace& place = places[static_cast<size_t>(i)];
    // The middle term is the distance from the top of the sub-tree to the branch's end point.
    // Adding it puts the top of the sub-tree, not the end point, at the running position, so a
    // branch with uneven sub-topics still fits its slot.
    const double y = (start.y - total / 2) + (place.y - place.extent.low) + acc;
    acc += s + place.extent.Height();
    BeforeLayoutMove(1);
    PlaceTopic(branch, CDoublePoint(place.x, y));
    if (progress != nullptr) progress->StepIt();
  }
}

// Builds the stack upward from its lower edge, walking the list from the back. The last branch
// ends up nearest the theme, and the list still reads in order from top to bottom. The total from
// MeasureBranches is not needed because nothing is centred.
void CMapOperations::StackAbove(CMapObject* theme, const CMapObjectArray& list, bool leftSide, bool againstBox,
                                IProgressStepper* progress, BYTE resort, const CSortOptions* options, BYTE depth) {
  const int n = list.GetSize();
  // Splitting a short list can leave one part empty, and the lines below read the first element,
  // so an empty list has to leave here.
  if (n == 0) return;
  const double s = SpacingOf(ContextOf(theme, m_pPageContext));
  std::vector<CBranchPlace> places;
  MeasureBranches(theme, list, leftSide, places, progress, resort, options, depth);
  int groups = 0;
  const std::vector<int> codes = GroupCodes(*this, list, options, &groups);

  // Against the box, the stack begins one spacing above the theme's top edge, with that spacing
  // held in acc. Otherwise it begins one spacing above the branch start, which leaves room for a
  // StackBelow list on the same side.
  const double base = againstBox ? theme->GetBoundsCorner1()->y : ControlPointOnPage(list[0], 0).y - s;
  double acc = againstBox ? s : 0.0;
  for (int i = n - 1; i >= 0; --i) {
    CMapObject* branch = list[i];
    // The walk runs backward, so the branch placed just before this one is i + 1, and that is the
    // one to compare with.
    if (i < n - 1 && NewGroup(codes, i, i + 1)) acc += s;
    const CBranchPlace& place = places[static_cast<size_t>(i)];
    // Here the bottom of the sub-tree meets the running position. With the box at 100, spacing 10,
    // an extent of 0 to 30 and the end point at 10, y is 100 - 20 - 10 = 70. The sub-tree then
    // covers 60 to 90, and the next one ends at 50.
    const double y = base - (place.extent.high - place.y) - acc;
    acc += s + place.extent.Height();
    BeforeLayoutMove(1);
    PlaceTopic(branch, CDoublePoint(place.x, y));
    if (progress != nullptr) progress->StepIt();
  }
}

// The counterpart of StackAbove: the list runs downward from its upper edge, so the first branch
// is the one nearest the theme.
void CMapOperations::StackBelow(CMapObject* theme, const CMapObjectArray& list, bool leftSide, bool againstBox,
                                IProgressStepper* progress, BYTE resort, const CSortOptions* options, BYTE depth) {
  const int n = list.GetSize();
  if (n == 0) return;
  const double s = SpacingOf(ContextOf(theme, m_pPageContext));
  std::vector<CBranchPlace> places;
  MeasureBranches(theme, list, leftSide, places, progress, resort, options, depth);
  int groups = 0;
  const std::vector<int> codes = GroupCodes(*this, list, options, &groups);

  const double base = againstBox ? theme->GetBoundsCorner2()->y : ControlPointOnPage(list[0], 0).y + s;
  double acc = againstBox ? s : 0.0;
  for (int i = 0; i < n; ++i) {
    CMapObject* branch = list[i];
    if (i > 0 && NewGroup(codes, i, i - 1)) acc += s;
    const CBranchPlace& place = places[static_cast<size_t>(i)];
    const double y = (place.y - place.extent.low) + base + acc;
    acc += s + place.extent.Height();
    BeforeLayoutMove(1);
    PlaceTopic(branch, CDoublePoint(place.x, y));
    if (progress != nullptr) progress->StepIt();
  }
}

// ---- The five modes ----

void CMapOperations::ArrangeRadial(CMapObject* theme, IProgressStepper* progress, BYTE resort,
                                   const CSortOptions* options, BYTE depth) {
  if (theme == nullptr) return;
  // Every level moves in one batch, recalculated once at the end.
  CLayoutBatchScope batch(*this, theme);
  CMapObjectArray c;
  ChildrenOf(theme, resort != 0, c);
  if (c.GetSize() == 0) return;
  CDrawing* drawing = DrawingOf(theme, m_pPageContext);
  const int order = drawing != nullptr ? drawing->GetMainTopicOrder() : 0;
  constexpr bool L = true;
  constexpr bool R = false;
  CMapObjectArray a;
  CMapObjectArray b;
  // These orders begin at the middle of one side. The first part runs down from there, the second
  // climbs the opposite side, and the third comes down from the top back to the middle. Order 1
  // goes clockwise from the right; order 3 goes counterclockwise from the left.
  if (order == 1 || order == 3) {
    CMapObjectArray c3;
    SplitInThreeLists(c, options, a, b, c3);
    const bool side = order == 1 ? R : L;
    StackBelow(theme, a, side, false, progress, resort, options, depth);
    StackSide(theme, Reversed(b), !side, progress, resort, options, depth);
    StackAbove(theme, c3, side, false, progress, resort, options, depth);
    return;
  }
  SplitInTwoLists(c, options, a, b);
  // Orders 4 and 5 run down both sides, while 2 and the default go around the theme, which is why
  // their second list is reversed. If six children split as 1 2 3 and 4 5 6, the default shows 1 2
  // 3 down the right and 6 5 4 down the left.
  switch (order) {
    case 2:
      StackSide(theme, a, L, progress, resort, options, depth);
      StackSide(theme, Reversed(b), R, progress, resort, options, depth);
      break;
    case 4:
      StackSide(theme, a, R, progress, resort, options, depth);
      StackSide(theme, b, L, progress, resort, options, depth);
      break;
    case 5:
      StackSide(theme, a, L, progress, resort, options, depth);
      StackSide(theme, b, R, progress, resort, options, depth);
      break;
    default:
      StackSide(theme, a, R, progress, resort, options, depth);
      StackSide(theme, Reversed(b), L, progress, resort, options, depth);
      break;
  }
}

void CMapOperations::ArrangeLeft(CMapObject* theme, IProgressStepper* progress, BYTE resort,
                                 const CSortOptions* options, BYTE depth) {
  ArrangeOneSide(theme, true, progress, resort, options, depth);
}

void CMapOperations::ArrangeRight(CMapObject* theme, IProgressStepper* progress, BYTE resort,
                                  const CSortOptions* options, BYTE depth) {
  ArrangeOneSide(theme, false, progress, resort, options, depth);
}

// Left and Right mirror each other: the orders that run down the side in
// the children's order (2 or 0, and the two "down both sides" orders), the
// one that splits them into a lower and an upper half (3 or 1), and the
// others that run up the side.
void CMapOperations::ArrangeOneSide(CMapObject* theme, bool left, IProgressStepper* progress, BYTE resort,
                                    const CSortOptions* options, BYTE depth) {
  if (theme == nullptr) return;
  // Every level moves in one batch, recalculated once at the end.
  CLayoutBatchScope batch(*this, theme);
  CMapObjectArray c;
  ChildrenOf(theme, resort != 0, c);
  if (c.GetSize() == 0) return;
  CDrawing* drawing = DrawingOf(theme, m_pPageContext);
  const int order = drawing != nullptr ? drawing->GetMainTopicOrder() : 0;
  // Order 2 runs down the left and order 0 down the right. On the opposite side the same order
  // runs upward and falls through to the last branch.
  if (order == (left ? 2 : 0) || order == 4 || order == 5) {
    StackSide(theme, c, left, progress, resort, options, depth);
  } else if (order == (left ? 3 : 1)) {
    CMapObjectArray a;
    CMapObjectArray b;
    // The first half goes below the branch start and the second half above it. Children 1 to 4
    // split evenly therefore read 3 4 1 2 from top to bottom.
    SplitInTwoLists(c, options, a, b);
    StackBelow(theme, a, left, false, progress, resort, options, depth);
    StackAbove(theme, b, left, false, progress, resort, options, depth);
  } else {
    StackSide(theme, Reversed(c), left, progress, resort, options, depth);
  }
}

void CMapOperations::ArrangeTop(CMapObject* theme, IProgressStepper* progress, BYTE resort,
                                const CSortOptions* options, BYTE depth) {
  if (theme == nullptr) return;
  // Every level moves in one batch, recalculated once at the end.
  CLayoutBatchScope batch(*this, theme);
  CMapObjectArray c;
  ChildrenOf(theme, resort != 0, c);
  if (c.GetSize() == 0) return;
  CDrawing* drawing = DrawingOf(theme, m_pPageContext);
  CMapObjectArray a;
  CMapObjectArray b;
  SplitInTwoLists(c, options, a, b);
  // Each row: whether A and B are reversed, and the side of A; B goes to
  // the other side.
  struct Row {
    bool reverseA;
    bool reverseB;
    bool leftA;
  };
  // The rows are indexed by the branch order. StackAbove keeps list order from top to bottom, so a
  // reversed list climbs away from the theme. Rows 0 and 1 go clockwise, from the upper right and
  // from the lower left; rows 2 and 3 mirror them. Rows 4 and 5 run down on both sides.
  static constexpr Row kRows[6] = {
      {false, true, false}, {true, false, true}, {false, true, true},
      {true, false, false}, {false, false, false}, {false, false, true},
  };
  const int order = drawing != nullptr ? drawing->GetMainTopicOrder() : 0;
  // An order outside 0 to 5 uses row 0, which also keeps the index inside the table.
  const Row& row = kRows[order >= 0 && order <= 5 ? order : 0];
  StackAbove(theme, row.reverseA ? Reversed(a) : a, row.leftA, true, progress, resort, options, depth);
  StackAbove(theme, row.reverseB ? Reversed(b) : b, !row.leftA, true, progress, resort, options, depth);
}

void CMapOperations::ArrangeBottom(CMapObject* theme, IProgressStepper* progress, BYTE resort,
                                   const CSortOptions* options, BYTE depth) {
  if (theme == nullptr) return;
  // Every level moves in one batch, recalculated once at the end.
  CLayoutBatchScope batch(*this, theme);
  CMapObjectArray c;
  ChildrenOf(theme, resort != 0, c);
  if (c.GetSize() == 0) return;
  CDrawing* drawing = DrawingOf(theme, m_pPageContext);
  CMapObjectArray a;
  CMapObjectArray b;
  SplitInTwoLists(c, options, a, b);
  struct Row {
    bool reverseB;
    bool leftA;
  };
  // A is not reversed in any row, so the first child stays nearest the theme. Orders 0 and 1 give
  // the same layout, as do 2 and 3, and only 4 and 5 let B run downward as well.
  static constexpr Row kRows[6] = {
      {true, false}, {true, false}, {true, true}, {true, true}, {false, false}, {false, true},
  };
  const int order = drawing != nullptr ? drawing->GetMainTopicOrder() : 0;
  const Row& row = kRows[order >= 0 && order <= 5 ? order : 0];
  StackBelow(theme, a, row.leftA, true, progress, resort, options, depth);
  StackBelow(theme, row.reverseB ? Reversed(b) : b, !row.leftA, true, progress, resort, options, depth);
}

// ---- Entry points ----

void CMapOperations::ArrangeSortedTheme(CMapObject* theme, IProgressStepper* progress, CSortOptions options) {
  CDrawing* drawing = DrawingOf(theme, m_pPageContext);
  // The children are taken without another sort, and depth 1 makes each branch stack its
  // sub-topics too. The options are passed by address so that the stacking can separate priority
  // groups.
  switch (drawing != nullptr ? drawing->GetArrangementMode() : 0) {
    case 1: ArrangeLeft(theme, progress, 0, &options, 1); break;
    case 2: ArrangeRight(theme, progress, 0, &options, 1); break;
    case 3: ArrangeTop(theme, progress, 0, &options, 1); break;
    case 4: ArrangeBottom(theme, progress, 0, &options, 1); break;
    default: ArrangeRadial(theme, progress, 0, &options, 1); break;
  }
}

void CMapOperations::ArrangeByMode(CMapObject* theme) {
  CDrawing* drawing = DrawingOf(theme, m_pPageContext);
  // Depth 0 with no options moves only the main branches: sub-trees are measured as they stand,
  // and no group gaps are added.
  switch (drawing != nullptr ? drawing->GetArrangementMode() : 0) {
    case 1: ArrangeLeft(theme, nullptr, 0, nullptr, 0); break;
    case 2: ArrangeRight(theme, nullptr, 0, nullptr, 0); break;
    case 3: ArrangeTop(theme, nullptr, 0, nullptr, 0); break;
    case 4: ArrangeBottom(theme, nullptr, 0, nullptr, 0); break;
    default: ArrangeRadial(theme, nullptr, 0, nullptr, 0); break;
  }
}

void CMapOperations::RelayoutBranches(CMapObjectArray& objects) {
  // Later entries are laid out first. If one of them lies in the sub-tree of an earlier entry, it
  // has been handled by the time the earlier one is measured.
  for (int i = objects.GetSize() - 1; i >= 0; --i) {
    CMapObject* object = objects[i];
    if (object == nullptr) continue;
    if (object->IsBranchTopic())
      RelayoutChildren(object);
    else
      ArrangeByMode(object);
  }
}

void CMapOperations::RelayoutChildren(CMapObject* topic) {
  if (topic == nullptr) return;
  CMapObjectArray c;
  ChildrenOf(topic, false, c);
  const int n = c.GetSize();
  // A single child is left where it is, so it is not centred on the topic again.
  if (n < 2) return;
  CPageContext* context = ContextOf(topic, m_pPageContext);
  const double s = SpacingOf(context);
  const double minimumGap = 200.0 * ScaleOf(context);
  const CDoublePoint p = ControlPointOnPage(topic, 1);
  std::vector<Extent> extents;
  double total = (n - 1) * s;
  for (int i = 0; i < n; ++i) {
    // The extents are taken before the first move, because the top of the stack depends on their
    // sum. Deeper levels are only measured here, not stacked again.
    extents.push_back(SubtreeExtent(c[i]));
    total += extents.back().Height();
  }
  const bool box = IsBoxForm(topic);
  CDoubleRect boxRect;
  if (box) topic->GetBranchGeometry(boxRect);

  double acc = 0.0;
  for (int i = 0; i < n; ++i) {
    CMapObject* child = c[i];
    CDoublePoint a = ControlPointOnPage(child, 1);
    CDoublePoint start = ControlPointOnPage(child, 0);
    const Extent& extent = extents[static_cast<size_t>(i)];
    // The same centring as in StackSide, but around the topic's own end point and without group
    // gaps.
    a.y = (p.y - total / 2) + (a.y - extent.low) + acc;
    acc += extent.Height() + s;
    // The child is only ever pushed outward; one that is already far enough out keeps its x.
    // Unlike in SideAnchorX, the overhang is added to the minimum. With start 100, end 250, left
    // bound 220 and scale 1, the gap is 200 + 30, so the end moves to 330, while an end at 400
    // would stay.
    double gap = minimumGap;
    double left = a.x;
    double right = a.x;
    child->ExtendTopicBounds(&left, nullptr, &right, nullptr);
    if (a.x > start.x) {
      gap += std::max(0.0, a.x - left);
      // For a box form the distance counts from the box's edge instead of the branch start. Only
      // the local copy of the start changes.
      if (box) start.x = boxRect.right;
      if (start.x + gap > a.x) a.x = start.x + gap;
    } else {
      gap += std::max(0.0, right - a.x);
      if (box) start.x = boxRect.left;
      if (start.x - gap < a.x) a.x = start.x - gap;
    }
    // The move records the old place (undo 112) while a step records.
    child->MoveControlPointTo(a, 1, true);
  }
}
