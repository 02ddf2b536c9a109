// Arranging a map: the horizontal place of a main branch, the modes and
// branch orders that put the main branches on the theme's sides, the
// re-stacking of one topic's children, and undo of a whole arrangement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "mapstructure/CScaledProgress.h"
#include "mapstructure/CSortOptions.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "tests/support/FakeSymbolTable.h"
#include "tests/mapstructure/ArrangeScene.h"
#include "tests/support/SmallStack.h"

namespace {

using ArrangementScene = arrange_scene::Scene;
using arrange_scene::TestGroup;
// Places come out of evaluated formulas and coordinate transforms, so they are compared within a
// tolerance and not for equality.
constexpr double kTolerance = 1e-6;
constexpr double S = ArrangementScene::kSpacing;

TEST(SideAnchorX, MirrorsAboutTheBranchStartAndKeepsTheGapFromTheTheme) {
  struct Case {
    const char* name;
    bool leftSide;
    double placeX;
    double scale;
    double expected;
  };
  // The theme's box runs from -100 to 100; branches start at its centre.
  const Case cases[] = {
      {"right side, far enough", false, 400, 1, 400},
      {"right side, too near", false, 150, 1, 300},
      {"right side, pointing left, mirrored", false, -400, 1, 400},
      {"right side, mirrored but too near", false, -150, 1, 300},
      {"right side, on the start", false, 0, 1, 300},
      {"left side, pointing right, mirrored", true, 400, 1, -400},
      {"left side, too near", true, -150, 1, -300},
      {"left side, on the start", true, 0, 1, -300},
      {"scale 2 doubles the gap", false, 150, 2, 500},
  };
  // The nearest allowed place is the theme's edge plus 200 times the scale: 100 + 200 = 300, or
  // 100 + 400 = 500 at scale 2. A place on the wrong side is mirrored first and then held to that
  // limit, so -150 on the right becomes 150 and ends at 300.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ArrangementScene scene;
    scene.Drawing().GetScaleCell()->SetDouble(test.scale);
    CMapObject* theme = scene.Theme();
    TestGroup* topic = scene.Topic(theme, {test.placeX, 40});
    // The expected values mirror about x = 0, so they hold only if the branch really starts at the
    // theme's centre.
    ASSERT_NEAR(ArrangementScene::Start(topic).x, 0, kTolerance);
    EXPECT_NEAR(scene.ops.SideAnchorX(theme, topic, test.leftSide), test.expected, kTolerance);
  }
}

// A theme with n main branches, each with two sub-topics, their places
// scattered so that every layout has to move them.
struct Themed {
  // Mode and order go into the drawing because ArrangeByMode is given just the theme. The branches
  // are added in index order, so an index in branches is also the child number under the theme.
  explicit Themed(int n, int mode, int order) {
    scene.Drawing().SetArrangementMode(mode);
    scene.Drawing().SetMainTopicOrder(order);
    theme = scene.Theme();
    for (int i = 0; i < n; ++i) {
      // Even branches start on the right and odd ones on the left, so with two or more branches a
      // one-sided mode has to bring some across.
      const double side = i % 2 == 0 ? 1 : -1;
      // Places run (150, 300), (-187, 210), (224, 120) and so on, with figures 30, 40 and 50 high;
      // unequal heights expose a stacking that spaces places instead of extents.
      TestGroup* branch = scene.Topic(theme, {side * (150 + 37 * i), 300.0 - 90 * i}, 3, 100, 30 + 10 * i);
      branches.push_back(branch);
      // The two sub-topics lie 500 * i below and above y = 0, so those of branch 0 share one place
      // until a layout separates them.
      scene.Topic(branch, {side * 900, 500.0 * i}, 2, 80, 20);
      scene.Topic(branch, {side * 900, -500.0 * i}, 2, 80, 20);
    }
  }
  // Main branches on one side, top to bottom.
  std::vector<int> Column(bool left) {
    // The theme is centred on x = 0, so the sign of a branch's place tells its side. The result
    // holds child numbers, which the tests compare with an expected sequence.
    std::vector<int> column;
    for (int i = 0; i < static_cast<int>(branches.size()); ++i)
      if ((ArrangementScene::Place(branches[i]).x < 0) == left) column.push_back(i);
    std::sort(column.begin(), column.end(),
              [&](int a, int b) { return ArrangementScene::Place(branches[a]).y < ArrangementScene::Place(branches[b]).y; });
    return column;
  }
  // Neighbouring extents of a column lie exactly one spacing apart, and
  // every branch keeps the minimum gap from the theme's box.
  void ExpectPacked(const std::vector<int>& column, bool left) {
    // Holds for scale 1 and the default theme box: its half width of 100 plus the gap of 200 puts
    // every place at least 300 from the centre.
    for (size_t k = 0; k < column.size(); ++k) {
      const CDoublePoint place = ArrangementScene::Place(branches[column[k]]);
      if (left)
        EXPECT_LE(place.x, -100 - 200 + kTolerance);
      else
        EXPECT_GE(place.x, 100 + 200 - kTolerance);
      if (k == 0) continue;
      // Measured between whole sub-trees, so it also fails when a branch was stacked before its
      // own children had their final places.
      EXPECT_NEAR(ArrangementScene::Extent(branches[column[k]]).low - ArrangementScene::Extent(branches[column[k - 1]]).high, S,
                  kTolerance)
          << "between branches " << column[k - 1] << " and " << column[k];
    }
  }
  double ColumnMiddle(const std::vector<int>& column) {
    // The middle of the column's full extent, from the top of the first sub-tree to the bottom of
    // the last, not the mean of the places. The column must not be empty, as front and back are
    // read.
    return (ArrangementScene::Extent(branches[column.front()]).low + ArrangementScene::Extent(branches[column.back()]).high) / 2;
  }

  // Owns the map that theme and branches point into, so those pointers are good just as long as
  // this scene lives.
  ArrangementScene scene;
  CMapObject* theme = nullptr;
  std::vector<TestGroup*> branches;
};

std::vector<int> Sequence(int n, bool reversed) {
  // For n = 3 this gives 0, 1, 2, or 2, 1, 0 when reversed.
  std::vector<int> sequence;
  for (int i = 0; i < n; ++i) sequence.push_back(reversed ? n - 1 - i : i);
  return sequence;
}

TEST(ArrangeOneSide, ModeAndOrderDecideTheSideAndTheSequence) {
  struct Case {
    int mode;
    int order;
    bool left;
    bool reversed;  // top to bottom, last child first
  };
  // Mode 1 puts all branches on the left and mode 2 on the right. Order 3 in mode 1 and order 1 in
  // mode 2 are left out because they split the column around the branch start; the table of
  // EveryModeAndOrderPutsTheBranchesWhereItsTableSays covers them. Order 9 lies outside 0 to 5 and
  // stacks the last child first in both modes, unlike order 0, which does so in mode 1 alone.
  const Case cases[] = {
      {1, 0, true, true},   {1, 1, true, true},   {1, 2, true, false},  {1, 4, true, false},
      {1, 5, true, false},  {1, 9, true, true},   {2, 0, false, false}, {2, 2, false, true},
      {2, 3, false, true},  {2, 4, false, false}, {2, 5, false, false}, {2, 9, false, true},
  };
  for (int n : {1, 2, 5, 7}) {
    for (const Case& test : cases) {
      SCOPED_TRACE("mode " + std::to_string(test.mode) + " order " + std::to_string(test.order) + ", " +
                   std::to_string(n) + " branches");
      Themed map(n, test.mode, test.order);
      ASSERT_TRUE(map.scene.InStep(map.theme, [&] { map.scene.ops.ArrangeByMode(map.theme); }));
      // Checks the opposite side first, since a branch left behind there would merely be missing
      // from the column below.
      EXPECT_TRUE(map.Column(!test.left).empty());
      const std::vector<int> column = map.Column(test.left);
      EXPECT_EQ(column, Sequence(n, test.reversed));
      map.ExpectPacked(column, test.left);
      // The column is centred on the branch start's y.
      EXPECT_NEAR(map.ColumnMiddle(column), 0, kTolerance);
    }
  }
}

TEST(ArrangeOneSide, DepthLaysOutEveryLevelAndStepsOncePerTopic) {
  Themed map(3, 2, 0);
  arrange_scene::Progress progress;
  ASSERT_TRUE(map.scene.InStep(map.theme, [&] { map.scene.ops.ArrangeRight(map.theme, &progress, 0, nullptr, 1); }));
  // Three branches with two sub-topics each make 3 + 6 = 9 topics, and each counts once.
  EXPECT_EQ(progress.steps, 9);
  for (TestGroup* branch : map.branches) {
    const CMapObjectArray& children = branch->ArrangeChildren(false);
    ASSERT_EQ(children.GetSize(), 2);
    EXPECT_NEAR(ArrangementScene::Extent(children[1]).low - ArrangementScene::Extent(children[0]).high, S, kTolerance);
  }
  // The branches are checked by their sub-tree extents, so they must be packed around the children
  // as those were stacked, not around their scattered first places.
  map.ExpectPacked(map.Column(false), false);
}

// One arrangement moves its levels in shared batches, recalculated at
// their end; the formulas of moved levels nested in each other are then
// evaluated one level deeper per level, so a batch must hold only a few
// levels of a long chain for the stack to last.
TEST(ArrangeOneSide, AGluedChainFarDeeperThanABatchArrangesOnASmallStack) {
  ArrangementScene scene;
  scene.Drawing().SetArrangementMode(1);
  CMapObject* theme = scene.Theme();
  constexpr int kLevels = 300;
  std::vector<TestGroup*> chain;
  CMapObject* parent = theme;
  for (int i = 0; i < kLevels; ++i) {
    // Each place is just 50 further right than its parent's, closer than the minimum gap of 200
    // lets it stay.
    chain.push_back(scene.Topic(parent, {50.0 * (i + 1), 40}));
    parent = chain.back();
  }
  arrange_scene::Progress progress;
  bool stepped = false;
  // The result is carried out in stepped and asserted afterwards, because an ASSERT inside the
  // lambda would leave the lambda and not the test.
  small_stack::Run([&] {
    stepped = scene.InStep(theme, [&] { scene.ops.ArrangeLeft(theme, &progress, 0, nullptr, 1); });
  });
  ASSERT_TRUE(stepped);
  EXPECT_EQ(progress.steps, kLevels);
  // Every level followed the moves above it: each stands at least the
  // minimum gap away from its branch start, where its moved parent is.
  for (int i = 1; i < kLevels; ++i) {
    SCOPED_TRACE(i);
    // The absolute distance is taken because a level may hang to either side of its start. Level 0
    // is not checked, as its gap is measured from the theme's edge and not from its start.
    EXPECT_GE(std::abs(ArrangementScene::Place(chain[i]).x - ArrangementScene::Start(chain[i]).x), 200 - kTolerance);
  }
}

TEST(ArrangeOneSide, ScaleTwoDoublesTheSpacingAndTheGap) {
  Themed map(3, 2, 0);
  map.scene.Drawing().GetScaleCell()->SetDouble(2.0);
  ASSERT_TRUE(map.scene.InStep(map.theme, [&] { map.scene.ops.ArrangeByMode(map.theme); }));
  const std::vector<int> column = map.Column(false);
  ASSERT_EQ(column.size(), 3u);
  for (size_t k = 0; k < column.size(); ++k) {
    // ExpectPacked assumes scale 1, so the limits are written out: the gap becomes 400 and the
    // place at least 500, with 2 * 65 = 130 between neighbours.
    EXPECT_GE(ArrangementScene::Place(map.branches[column[k]]).x, 100 + 400 - kTolerance);
    if (k > 0)
      EXPECT_NEAR(ArrangementScene::Extent(map.branches[column[k]]).low - ArrangementScene::Extent(map.branches[column[k - 1]]).high,
                  2 * S, kTolerance);
  }
}

TEST(ArrangeOneSide, AllMovesUndoInOneStep) {
  Themed map(5, 1, 0);
  std::vector<CDoublePoint> before;
  // Branch 0 starts on the right and branch 3 on the left, so one crosses over and the other stays
  // on its side. Each branch is stored ahead of its children, and the check after Undo walks the
  // same order with k.
  for (CMapObject* object : {map.branches[0], map.branches[3]}) {
    before.push_back(ArrangementScene::Place(object));
    const CMapObjectArray& children = object->ArrangeChildren(false);
    for (int i = 0; i < children.GetSize(); ++i) before.push_back(ArrangementScene::Place(children[i]));
  }
  ASSERT_TRUE(map.scene.InStep(map.theme, [&] { map.scene.ops.ArrangeLeft(map.theme, nullptr, 0, nullptr, 1); }));
  // Branch 0 began at x = 150 and must now be on the left; otherwise the comparison after Undo
  // would prove nothing.
  ASSERT_NE(ArrangementScene::Place(map.branches[0]).x, before[0].x);
  // The moves of all levels have to share one step, or the single Undo below would restore just
  // part of the map.
  EXPECT_EQ(map.scene.Drawing().GetUndoList()->GetSize(), 1);
  map.scene.document->Undo();
  size_t k = 0;
  for (CMapObject* object : {map.branches[0], map.branches[3]}) {
    EXPECT_NEAR(ArrangementScene::Place(object).x, before[k].x, kTolerance);
    EXPECT_NEAR(ArrangementScene::Place(object).y, before[k].y, kTolerance);
    ++k;
    const CMapObjectArray& children = object->ArrangeChildren(false);
    for (int i = 0; i < children.GetSize(); ++i, ++k) {
      EXPECT_NEAR(ArrangementScene::Place(children[i]).x, before[k].x, kTolerance);
      EXPECT_NEAR(ArrangementScene::Place(children[i]).y, before[k].y, kTolerance);
    }
  }
}

// Arranging an arranged map again moves only what left its place: the
// others keep their places without records, and the undo of the second
// arrangement gives back just the topic that had moved.
TEST(ArrangeOneSide, ASecondArrangementRecordsOnlyTheTopicsItMoves) {
  Themed map(5, 1, 0);
  ASSERT_TRUE(map.scene.InStep(map.theme, [&] { map.scene.ops.ArrangeLeft(map.theme, nullptr, 0, nullptr, 1); }));
  // Each branch is followed by its two children, 15 topics in all, and arranged holds their places
  // under the same indices.
  std::vector<CMapObject*> topics;
  for (CMapObject* branch : map.branches) {
    topics.push_back(branch);
    const CMapObjectArray& children = branch->ArrangeChildren(false);
    for (int i = 0; i < children.GetSize(); ++i) topics.push_back(children[i]);
  }
  std::vector<CDoublePoint> arranged;
  for (CMapObject* topic : topics) arranged.push_back(ArrangementScene::Place(topic));
  // One sub-topic dragged down, out of its column.
  CMapObject* strayed = map.branches[2]->ArrangeChildren(false)[0];
  const CDoublePoint away(ArrangementScene::Place(strayed).x, ArrangementScene::Place(strayed).y + 500);
  // The drag is an operation of its own, so undoing the later arrangement must stop at the dragged
  // place and not go back before it.
  ASSERT_TRUE(map.scene.InStep(map.theme, [&] { strayed->MoveControlPointTo(away, 1, true); }));

  ASSERT_TRUE(map.scene.InStep(map.theme, [&] { map.scene.ops.ArrangeLeft(map.theme, nullptr, 0, nullptr, 1); }));
  for (size_t k = 0; k < topics.size(); ++k) {
    EXPECT_NEAR(ArrangementScene::Place(topics[k]).x, arranged[k].x, kTolerance) << "topic " << k;
    EXPECT_NEAR(ArrangementScene::Place(topics[k]).y, arranged[k].y, kTolerance) << "topic " << k;
  }
  CUndoList* undo = map.scene.Drawing().GetUndoList();
  // One step each for the first arrangement, the drag and the second arrangement.
  ASSERT_EQ(undo->GetSize(), 3);
  const CUndoStep* step = undo->GetAt(undo->GetSize() - 1);
  std::vector<CMapObject*> moved;
  // Collects the target of every control point move in the last step. Comparing with a list of
  // exactly one topic also fails if the strayed topic was recorded twice.
  for (INT_PTR i = 0; i < step->GetSize(); ++i)
    if (step->GetAt(i)->GetCode() == UndoMoveControlHandle) moved.push_back(step->GetAt(i)->GetTarget());
  EXPECT_EQ(moved, std::vector<CMapObject*>{strayed});

  map.scene.document->Undo();
  // The strayed topic returns to where it was dragged, while the others, which had no record,
  // still stand at their arranged places.
  for (size_t k = 0; k < topics.size(); ++k) {
    const CDoublePoint expected = topics[k] == strayed ? away : arranged[k];
    EXPECT_NEAR(ArrangementScene::Place(topics[k]).x, expected.x, kTolerance) << "topic " << k;
    EXPECT_NEAR(ArrangementScene::Place(topics[k]).y, expected.y, kTolerance) << "topic " << k;
  }
}

TEST(ArrangeOneSide, ReversingForTheLayoutKeepsTheChildOrder) {
  // Mode 1 with order 0 stacks the last child on top, so the layout works through the children
  // backwards. That reversal must not stay behind in the theme's child list, since later layouts
  // and the child numbers depend on it.
  Themed map(4, 1, 0);
  ASSERT_TRUE(map.scene.InStep(map.theme, [&] { map.scene.ops.ArrangeByMode(map.theme); }));
  const CMapObjectArray& children = map.theme->ArrangeChildren(false);
  ASSERT_EQ(children.GetSize(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(children[i], map.branches[static_cast<size_t>(i)]);
}

// Last to first: a topic's children are re-stacked, a theme is arranged in
// the drawing's mode without re-sorting.
TEST(RelayoutBranches, TopicsRestackTheirChildrenAndThemesFollowTheMode) {
  // Mode 1 with order 2 puts all branches on the left with the first child on top, hence the
  // unreversed sequence expected below.
  Themed map(3, 1, 2);
  CMapObjectArray objects;
  objects.Add(map.theme);
  // Added after the theme and so handled before it: branch 1 has its final extent by the time the
  // theme stacks its branches.
  objects.Add(map.branches[1]);
  ASSERT_TRUE(map.scene.InStep(map.theme, [&] { map.scene.ops.RelayoutBranches(objects); }));
  EXPECT_TRUE(map.Column(false).empty());
  EXPECT_EQ(map.Column(true), Sequence(3, false));
  map.ExpectPacked(map.Column(true), true);
  const CMapObjectArray& children = map.branches[1]->ArrangeChildren(false);
  ASSERT_EQ(children.GetSize(), 2);
  EXPECT_NEAR(ArrangementScene::Extent(children[1]).low - ArrangementScene::Extent(children[0]).high, S, kTolerance);
  // The children are centred on their parent's place even though the theme's layout moved that
  // parent after they were stacked.
  EXPECT_NEAR((ArrangementScene::Extent(children[0]).low + ArrangementScene::Extent(children[1]).high) / 2,
              ArrangementScene::Place(map.branches[1]).y, kTolerance);
}

TEST(RelayoutChildren, RestacksTheChildrenAroundThePlace) {
  ArrangementScene scene;
  CMapObject* theme = scene.Theme();
  TestGroup* topic = scene.Topic(theme, {400, 30});
  // An only child has no neighbour to be spaced from, so the first relayout must leave it at (560,
  // 700), far below its parent and nearer than the gap.
  TestGroup* lone = scene.Topic(topic, {560, 700}, 2);
  CMapObjectArray objects;
  objects.Add(topic);
  ASSERT_TRUE(scene.InStep(topic, [&] { scene.ops.RelayoutBranches(objects); }));
  EXPECT_NEAR(ArrangementScene::Place(lone).x, 560, kTolerance);
  EXPECT_NEAR(ArrangementScene::Place(lone).y, 700, kTolerance);

  // The new children lie above the first one, yet the stack follows the child order and not the
  // old heights: lone stays on top, then second, then third.
  TestGroup* second = scene.Topic(topic, {900, -400}, 2, 80, 60);
  TestGroup* third = scene.Topic(topic, {450, 100}, 2, 80, 20);
  ASSERT_TRUE(scene.InStep(topic, [&] { scene.ops.RelayoutBranches(objects); }));
  // The topic's place is at 400 and its figure is 100 wide, so the children start at its far side,
  // x = 500. Their places therefore become 700 for lone, 900 for second and 300 for third, which
  // hung left of the start at 450.
  const double startX = ArrangementScene::Start(lone).x;
  // 40 + 60 + 20 + 130 = 250, so the stack around the topic's y of 30 begins at 30 - 125 = -95.
  const double total = 40 + 60 + 20 + 2 * S;
  EXPECT_NEAR(ArrangementScene::Extent(lone).low, 30 - total / 2, kTolerance);
  EXPECT_NEAR(ArrangementScene::Extent(second).low - ArrangementScene::Extent(lone).high, S, kTolerance);
  EXPECT_NEAR(ArrangementScene::Extent(third).low - ArrangementScene::Extent(second).high, S, kTolerance);
  // Too near: pushed out to the gap; farther out: kept; hanging to the
  // left: the gap on that side.
  EXPECT_NEAR(ArrangementScene::Place(lone).x, startX + 200, kTolerance);
  EXPECT_NEAR(ArrangementScene::Place(second).x, 900, kTolerance);
  EXPECT_NEAR(ArrangementScene::Place(third).x, startX - 200, kTolerance);
}

// Five main branches 0..4 unless a row says otherwise: two lists are
// {0, 1, 2} and {3, 4}; three lists {0, 1}, {2, 3} and {4}. Of seven, three
// lists are {0, 1}, {2, 3, 4, 5} and {6}; of two, two lists {0} and {1}.
TEST(ArrangeModes, EveryModeAndOrderPutsTheBranchesWhereItsTableSays) {
  // How a column lies: centred on the branch start, stacked against the
  // theme's top or bottom edge, or stacked above and below the start.
  enum Kind { Centred, OnTop, Underneath, Split };
  // The sequence lists child numbers from top to bottom, in the form Column returns them.
  struct Column {
    std::vector<int> sequence;
    Kind kind;
  };
  struct Case {
    int mode;
    int order;
    Column right;
    Column left;
    int n = 5;
  };
  // Mode 7 lies outside 0 to 4 and must come out like mode 0. Order 9 must come out like order 0
  // in modes 0, 3 and 4, in contrast to mode 2.
  const Case cases[] = {
      {0, 1, {{6, 0, 1}, Split}, {{5, 4, 3, 2}, Centred}, 7},
      {3, 0, {{0, 1, 2, 3}, OnTop}, {{6, 5, 4}, OnTop}, 7},
      {0, 0, {{0}, Centred}, {{1}, Centred}, 2},
      {4, 5, {{1}, Underneath}, {{0}, Underneath}, 2},
      {0, 0, {{0, 1, 2}, Centred}, {{4, 3}, Centred}},
      {0, 1, {{4, 0, 1}, Split}, {{3, 2}, Centred}},
      {0, 2, {{4, 3}, Centred}, {{0, 1, 2}, Centred}},
      {0, 3, {{3, 2}, Centred}, {{4, 0, 1}, Split}},
      {0, 4, {{0, 1, 2}, Centred}, {{3, 4}, Centred}},
      {0, 5, {{3, 4}, Centred}, {{0, 1, 2}, Centred}},
      {0, 9, {{0, 1, 2}, Centred}, {{4, 3}, Centred}},
      {7, 0, {{0, 1, 2}, Centred}, {{4, 3}, Centred}},
      {1, 3, {{}, Centred}, {{3, 4, 0, 1, 2}, Split}},
      {2, 1, {{3, 4, 0, 1, 2}, Split}, {{}, Centred}},
      {3, 0, {{0, 1, 2}, OnTop}, {{4, 3}, OnTop}},
      {3, 1, {{3, 4}, OnTop}, {{2, 1, 0}, OnTop}},
      {3, 2, {{4, 3}, OnTop}, {{0, 1, 2}, OnTop}},
      {3, 3, {{2, 1, 0}, OnTop}, {{3, 4}, OnTop}},
      {3, 4, {{0, 1, 2}, OnTop}, {{3, 4}, OnTop}},
      {3, 5, {{3, 4}, OnTop}, {{0, 1, 2}, OnTop}},
      {3, 9, {{0, 1, 2}, OnTop}, {{4, 3}, OnTop}},
      {4, 0, {{0, 1, 2}, Underneath}, {{4, 3}, Underneath}},
      {4, 1, {{0, 1, 2}, Underneath}, {{4, 3}, Underneath}},
      {4, 2, {{4, 3}, Underneath}, {{0, 1, 2}, Underneath}},
      {4, 3, {{4, 3}, Underneath}, {{0, 1, 2}, Underneath}},
      {4, 4, {{0, 1, 2}, Underneath}, {{3, 4}, Underneath}},
      {4, 5, {{3, 4}, Underneath}, {{0, 1, 2}, Underneath}},
      {4, 9, {{0, 1, 2}, Underneath}, {{4, 3}, Underneath}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE("mode " + std::to_string(test.mode) + " order " + std::to_string(test.order) + ", " +
                 std::to_string(test.n) + " branches");
    Themed map(test.n, test.mode, test.order);
    ASSERT_TRUE(map.scene.InStep(map.theme, [&] { map.scene.ops.ArrangeByMode(map.theme); }));
    for (bool left : {false, true}) {
      SCOPED_TRACE(left ? "left" : "right");
      const Column& expected = left ? test.left : test.right;
      const std::vector<int> column = map.Column(left);
      EXPECT_EQ(column, expected.sequence);
      // A split column leaves more than one spacing around the branch start, so the packing check
      // does not fit it; SplitColumnsLeaveTheBranchStartFree measures that case. An empty or
      // unexpected column is skipped because front and back need an element and further failures
      // would add nothing.
      if (column != expected.sequence || column.empty() || expected.kind == Split) continue;
      map.ExpectPacked(column, left);
      const double top = ArrangementScene::Extent(map.branches[static_cast<size_t>(column.front())]).low;
      const double bottom = ArrangementScene::Extent(map.branches[static_cast<size_t>(column.back())]).high;
      if (expected.kind == Centred) EXPECT_NEAR((top + bottom) / 2, 0, kTolerance);
      // The theme's box reaches from y = -50 to 50, so a column on top ends at -50 - 65 = -115 and
      // one underneath begins at 115.
      if (expected.kind == OnTop) EXPECT_NEAR(bottom, -50 - S, kTolerance);
      if (expected.kind == Underneath) EXPECT_NEAR(top, 50 + S, kTolerance);
    }
  }
}

// Stacked above and below the branch start: the two parts keep one
// spacing from it on either side.
TEST(ArrangeModes, SplitColumnsLeaveTheBranchStartFree) {
  // The column is 3, 4, 0, 1, 2 with the first list below the start and the second above it.
  // Branch 4 is thus the lowest of the upper part and branch 0 the highest of the lower part, and
  // their extents end at -65 and 65.
  Themed map(5, 2, 1);
  ASSERT_TRUE(map.scene.InStep(map.theme, [&] { map.scene.ops.ArrangeByMode(map.theme); }));
  EXPECT_NEAR(ArrangementScene::Extent(map.branches[4]).high, -S, kTolerance);
  EXPECT_NEAR(ArrangementScene::Extent(map.branches[0]).low, S, kTolerance);
}

TEST(ArrangeModes, OneChildInRadialEndsCentredRightOfTheTheme) {
  Themed map(1, 0, 0);
  ASSERT_TRUE(map.scene.InStep(map.theme, [&] { map.scene.ops.ArrangeByMode(map.theme); }));
  const auto extent = ArrangementScene::Extent(map.branches[0]);
  // The whole sub-tree is centred on the start, so the middle of the extent is compared and not
  // the place.
  EXPECT_NEAR((extent.low + extent.high) / 2, ArrangementScene::Start(map.branches[0]).y, kTolerance);
  EXPECT_GE(ArrangementScene::Place(map.branches[0]).x, 100 + 200 - kTolerance);
}

// One picture per mode, for a person to look at; the test itself checks
// that the branches of one side never overlap.
TEST(ArrangeModes, PicturePerMode) {
  // Indexed by the mode number, so the names must stay in the order of modes 0 to 4.
  const char* names[] = {"radial", "left", "right", "top", "bottom"};
  for (int mode = 0; mode < 5; ++mode) {
    SCOPED_TRACE(names[mode]);
    Themed map(8, mode, 0);
    arrange_scene::Progress progress;
    ASSERT_TRUE(map.scene.InStep(map.theme, [&] {
      map.scene.ops.ArrangeSortedTheme(map.theme, &progress, CSortOptions{});
    }));
    // Eight branches with two sub-topics each: every one of the 24 topics steps the progress once.
    EXPECT_EQ(progress.steps, 8 * 3);
    for (bool left : {false, true}) {
      const std::vector<int> column = map.Column(left);
      // Just the absence of overlap is required, as modes 3 and 4 and split columns place their
      // parts differently. Columns with fewer than two branches pass without a comparison.
      for (size_t k = 1; k < column.size(); ++k)
        EXPECT_GE(ArrangementScene::Extent(map.branches[static_cast<size_t>(column[k])]).low,
                  ArrangementScene::Extent(map.branches[static_cast<size_t>(column[k - 1])]).high);
    }
    // Fails when the file cannot be written, so the test needs a writable temporary folder.
    EXPECT_TRUE(map.scene.SavePicture(std::string("arrange-") + names[mode]));
  }
}
TEST(PriorityGroups, OneMoreSpacingBetweenGroupsInEveryStacking) {
  enum Kind { Side, Above, Below };
  for (Kind kind : {Side, Above, Below}) {
    SCOPED_TRACE(kind);
    FakeSymbolTable symbols;
    Themed map(3, 2, 0);
    // The first symbol is entered with other values than the two alike ones, which makes branch 0
    // one group and branches 1 and 2 another.
    const int codes[] = {symbols.Enter(10, 1), symbols.Enter(9, 2), symbols.Enter(9, 2)};
    CMapObjectArray list;
    for (int i = 0; i < 3; ++i) {
      // The cast holds because these branches are of type 3, whose only member is the Figure; the
      // box types 12 to 17 put three figures in the group.
      static_cast<arrange_scene::Figure*>(map.branches[static_cast<size_t>(i)]->GetMember(0))->ShowSymbol(codes[i]);
      list.Add(map.branches[static_cast<size_t>(i)]);
    }
    CSortOptions options;
    options.method = 3;
    // The three stacking methods are called directly with the same list, so the extra spacing is
    // checked in each of them and not just in the one the drawing's mode would pick.
    ASSERT_TRUE(map.scene.InStep(map.theme, [&] {
      if (kind == Side) map.scene.ops.StackSide(map.theme, list, false, nullptr, 0, &options, 0);
      if (kind == Above) map.scene.ops.StackAbove(map.theme, list, false, true, nullptr, 0, &options, 0);
      if (kind == Below) map.scene.ops.StackBelow(map.theme, list, false, true, nullptr, 0, &options, 0);
    }));
    // The border between the groups lies between branches 0 and 1 and measures 2 * 65 = 130;
    // branches 1 and 2 share a group and stay 65 apart.
    EXPECT_NEAR(ArrangementScene::Extent(map.branches[1]).low - ArrangementScene::Extent(map.branches[0]).high, 2 * S, kTolerance);
    EXPECT_NEAR(ArrangementScene::Extent(map.branches[2]).low - ArrangementScene::Extent(map.branches[1]).high, S, kTolerance);
    // The extra spacing has to be counted in the column's height as well, or the column would sit
    // off the branch start.
    if (kind == Side) EXPECT_NEAR(map.ColumnMiddle({0, 1, 2}), 0, kTolerance);
  }
}

// A bar told a range past 16 bits wraps; the scaled window keeps the range
// within it and still ends full after the last step.
TEST(ScaledProgress, RangeStaysWithinTheBarAndEndsFull) {
  struct Window : IProgressStepper {
    void SetRange(int lower, int upper) override { range = upper - lower; }
    void StepIt() override { ++steps; }
    // Starts at -1, so a range that was not announced cannot pass for the expected 0.
    int range = -1;
    int steps = 0;
  };
  struct Case {
    long long steps;
    int range;
  };
  // 65535 is the largest 16-bit range and is passed on as it is; 200001 steps are scaled down to
  // it, about three steps for each step of the bar. With 0 steps the range is 0 and no step may
  // reach the window.
  for (const Case test : {Case{0, 0}, Case{10, 10}, Case{65535, 65535}, Case{200001, 65535}}) {
    SCOPED_TRACE(test.steps);
    Window window;
    CScaledProgress progress(&window, test.steps);
    EXPECT_EQ(window.range, test.range);
    for (long long i = 0; i < test.steps / 2; ++i) progress.StepIt();
    // Halfway through 200001 steps, 100000 of them give 100000 * 65535 / 200001, about 32767,
    // which is half the range; the tolerance of 1 allows for rounding.
    EXPECT_NEAR(window.steps, test.range / 2, 1);
    // Runs three steps past the announced number; the window must end exactly at its range and
    // take none of the surplus.
    for (long long i = test.steps / 2; i < test.steps + 3; ++i) progress.StepIt();
    EXPECT_EQ(window.steps, test.range);
  }
}

}  // namespace
