// Stacking the sub-tree below a topic: the column around the topic's
// middle, the lone child above it, the horizontal push-out, every level
// first, and trees too deep for a recursive walk.
#include <gtest/gtest.h>


#include <memory>
#include <vector>

#include "mapstructure/CSortOptions.h"
#include "mapstructure/CTopicTree.h"
#include "tests/mapstructure/ArrangeScene.h"
#include "tests/support/FakeSymbolTable.h"
#include "tests/support/SmallStack.h"

namespace {

using StackingScene = arrange_scene::Scene;
using arrange_scene::TestGroup;
constexpr double kTolerance = 1e-6;
constexpr double b = StackingScene::kSpacing;

double Middle(const CDoubleRect& box) { return (box.top + box.bottom) / 2; }

TEST(StackSubtopics, TopicWithoutChildrenAnswersItsOwnBoxAndMovesNothing) {
  StackingScene scene;
  CMapObject* theme = scene.Theme();
  TestGroup* topic = scene.Topic(theme, {400, 30});
  const auto extent = scene.ops.StackSubtopics(topic, nullptr, 0, nullptr);
  EXPECT_NEAR(extent.low, 10, kTolerance);
  EXPECT_NEAR(extent.high, 50, kTolerance);
  EXPECT_NEAR(StackingScene::Place(topic).x, 400, kTolerance);
  EXPECT_NEAR(StackingScene::Place(topic).y, 30, kTolerance);
}

TEST(StackSubtopics, LoneChildSitsOneSpacingAboveTheMiddle) {
  StackingScene scene;
  CMapObject* theme = scene.Theme();
  TestGroup* topic = scene.Topic(theme, {400, 30});
  TestGroup* child = scene.Topic(topic, {900, 300}, 2, 80, 40);
  const double m = Middle(StackingScene::Box(topic));
  const auto extent = scene.ops.StackSubtopics(topic, nullptr, 0, nullptr);
  // Its extent starts at m - b - 20 and its place keeps its x, already
  // farther out than the minimum gap.
  EXPECT_NEAR(StackingScene::Extent(child).low, m - b - 20, kTolerance);
  EXPECT_NEAR(StackingScene::Place(child).x, 900, kTolerance);
  EXPECT_NEAR(extent.low, m - b - 20, kTolerance);
  EXPECT_NEAR(extent.high, std::max(m - b + 20, StackingScene::Box(topic).bottom), kTolerance);
}

TEST(StackSubtopics, ChildrenFillTheColumnInOrderWithOneSpacingBetween) {
  StackingScene scene;
  CMapObject* theme = scene.Theme();
  TestGroup* topic = scene.Topic(theme, {400, 30});
  // Given in the opposite order of their places: the column follows the
  // child order, not the places, without reordering.
  TestGroup* first = scene.Topic(topic, {800, 500}, 2, 80, 40);
  TestGroup* second = scene.Topic(topic, {800, -500}, 2, 80, 60);
  const double m = Middle(StackingScene::Box(topic));
  const double H = 40 + 60 + b;
  const auto extent = scene.ops.StackSubtopics(topic, nullptr, 0, nullptr);
  EXPECT_NEAR(StackingScene::Extent(first).low, m - H / 2, kTolerance);
  EXPECT_NEAR(StackingScene::Extent(first).high, m - H / 2 + 40, kTolerance);
  EXPECT_NEAR(StackingScene::Extent(second).low, m - H / 2 + 40 + b, kTolerance);
  EXPECT_NEAR(StackingScene::Extent(second).high, m + H / 2, kTolerance);
  EXPECT_NEAR(extent.low, m - H / 2, kTolerance);
  EXPECT_NEAR(extent.high, m + H / 2, kTolerance);
}

TEST(StackSubtopics, ChildrenCloserThanTheMinimumGapArePushedOut) {
  struct Case {
    const char* name;
    double parentX;  // the parent's place; left of the theme it points left
    double childDx;  // the child's place from its branch start
    double scale;
    double expectedDx;
  };
  const Case cases[] = {
      {"right, too close", 400, 50, 1, 200},
      {"right, farther out", 400, 350, 1, 350},
      {"left, too close", -400, -50, 1, -200},
      {"left, farther out", -400, -350, 1, -350},
      {"scale 2 doubles the gap", 400, 300, 2, 400},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StackingScene scene;
    scene.Drawing().GetScaleCell()->SetDouble(test.scale);
    CMapObject* theme = scene.Theme();
    TestGroup* topic = scene.Topic(theme, {test.parentX, 30});
    TestGroup* first = scene.Topic(topic, {0, 0}, 2);
    TestGroup* second = scene.Topic(topic, {0, 200}, 2);
    const double startX = StackingScene::Start(first).x;
    for (TestGroup* child : {first, second}) {
      CDoublePoint place = StackingScene::Place(child);
      place.x = startX + test.childDx;
      child->MoveControlPointTo(place, 1, true);
    }
    scene.ops.StackSubtopics(topic, nullptr, 0, nullptr);
    EXPECT_NEAR(StackingScene::Place(first).x - startX, test.expectedDx, kTolerance);
    EXPECT_NEAR(StackingScene::Place(second).x - startX, test.expectedDx, kTolerance);
  }
}

TEST(StackSubtopics, BoxFormsMeasureTheGapFromTheirBoxEdge) {
  StackingScene scene;
  CMapObject* theme = scene.Theme();
  // A box form hangs its children from its place, inside its box.
  TestGroup* topic = scene.Topic(theme, {400, 30}, 13, 120, 60);
  TestGroup* child = scene.Topic(topic, {450, 30}, 2);
  ASSERT_NEAR(StackingScene::Start(child).x, 400, kTolerance);
  scene.ops.StackSubtopics(topic, nullptr, 0, nullptr);
  EXPECT_NEAR(StackingScene::Place(child).x, 460 + 200, kTolerance);
}

TEST(StackSubtopics, EveryLevelIsLaidOutAndStepsTheProgressOncePerTopic) {
  StackingScene scene;
  CMapObject* theme = scene.Theme();
  TestGroup* topic = scene.Topic(theme, {400, 30});
  TestGroup* child = scene.Topic(topic, {800, 400}, 2, 80, 40);
  TestGroup* grandchildA = scene.Topic(child, {1200, 900}, 2, 80, 40);
  TestGroup* grandchildB = scene.Topic(child, {1200, -900}, 2, 80, 40);
  arrange_scene::Progress progress;
  const auto extent = scene.ops.StackSubtopics(topic, &progress, 0, nullptr);
  EXPECT_EQ(progress.steps, 3);
  // The grandchildren's column, b apart, centred on the child's middle;
  // the child's own box lies inside it.
  const double m = Middle(StackingScene::Box(child));
  EXPECT_NEAR(StackingScene::Extent(grandchildA).low, m - (80 + b) / 2, kTolerance);
  EXPECT_NEAR(StackingScene::Extent(grandchildB).low - StackingScene::Extent(grandchildA).high, b, kTolerance);
  // The whole sub-tree of the lone child sits b above the topic's middle.
  const double h = (80 + b) / 2;
  EXPECT_NEAR(StackingScene::Extent(child).low, Middle(StackingScene::Box(topic)) - b - h, kTolerance);
  EXPECT_NEAR(extent.low, StackingScene::Extent(child).low, kTolerance);
}

// A damaged file can make a topic the child of its own child: the walks
// over the sub-tree take each topic once and end.
TEST(StackSubtopics, ARingOfParentsIsWalkedOnce) {
  StackingScene scene;
  CMapObject* theme = scene.Theme();
  TestGroup* topic = scene.Topic(theme, {400, 30});
  TestGroup* child = scene.Topic(topic, {800, 400}, 2, 80, 40);
  TestGroup* grandchild = scene.Topic(child, {1200, 400}, 2, 80, 40);
  grandchild->m_Children.Add(topic);
  arrange_scene::Progress progress;
  scene.ops.StackSubtopics(topic, &progress, 0, nullptr);
  EXPECT_EQ(progress.steps, 3);
  // The tree grows from the topic's central theme: it and the three topics.
  const std::unique_ptr<CTopicTree> tree(CMapOperations::BuildTopicTree(topic));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetRoot()->CountNodes(), 4);
}

TEST(StackSubtopics, PriorityGroupsGetOneMoreSpacingBetweenThem) {
  FakeSymbolTable symbols;
  const int priority1 = symbols.Enter(10, 1);
  const int priority2 = symbols.Enter(9, 2);
  StackingScene scene;
  CMapObject* theme = scene.Theme();
  TestGroup* topic = scene.Topic(theme, {400, 30});
  std::vector<TestGroup*> children;
  for (int code : {priority1, priority1, priority2}) {
    children.push_back(scene.Topic(topic, {800, 100.0 * children.size()}, 2, 80, 40));
    static_cast<arrange_scene::Figure*>(children.back()->GetMember(0))->ShowSymbol(code);
  }
  ASSERT_EQ(children[2]->GetPrioritySymbol(), 2);
  CSortOptions options;
  options.method = 3;
  options.allLevels = 1;
  const auto extent = scene.ops.StackSubtopics(topic, nullptr, 0, &options);
  EXPECT_NEAR(StackingScene::Extent(children[1]).low - StackingScene::Extent(children[0]).high, b, kTolerance);
  EXPECT_NEAR(StackingScene::Extent(children[2]).low - StackingScene::Extent(children[1]).high, 2 * b, kTolerance);
  EXPECT_NEAR(extent.high - extent.low, 3 * 40 + 3 * b, kTolerance);
  // Sorting the main branches only leaves the levels below ungrouped.
  options.allLevels = 0;
  scene.ops.StackSubtopics(topic, nullptr, 0, &options);
  EXPECT_NEAR(StackingScene::Extent(children[2]).low - StackingScene::Extent(children[1]).high, b, kTolerance);
}

TEST(StackSubtopics, DeepTreeDoesNotExhaustTheStack) {
  StackingScene scene;
  CMapObject* theme = scene.Theme();
  TestGroup* topic = scene.Topic(theme, {400, 30});
  // Linked without glue, so that each move stays local and the test is
  // about the walk alone.
  constexpr int kDepth = 600;
  CMapObject* parent = topic;
  for (int i = 0; i < kDepth; ++i) {
    auto* next = scene.AddToRoot(new arrange_scene::TopicGroup);
    next->SetElementType(2);
    next->SetWorldTransform(nullptr);
    next->AddControlRow(new CControlRow);
    next->AddControlRow(new CControlRow);
    next->Adopt(new arrange_scene::Figure(10, 10, false));
    parent->AddChildNoUndo(next, false);
    parent = next;
  }
  arrange_scene::Progress progress;
  small_stack::Run([&] { scene.ops.StackSubtopics(topic, &progress, 0, nullptr); });
  EXPECT_EQ(progress.steps, kDepth);
}

}  // namespace
