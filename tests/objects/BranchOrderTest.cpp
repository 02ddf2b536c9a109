// Branch order of children (two sides, four quadrants and the six
// orderings, stable ties), auto-number labels in that order, and the
// arrow-key moves along the tree and across the page.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

// A topic that keeps the labels written to it and the controller they came
// through.
class LabelledTopic : public TestGroup {
 public:
  int SetAutoNumberMark(IMapOperations* ops, const CString& text) override {
    label = text.c_str();
    controller = ops;
    return 1;
  }
  bool RemoveAutoNumberMark(IMapOperations*) override {
    label.clear();
    ++removed;
    return true;
  }
  std::string label;
  IMapOperations* controller = nullptr;
  int removed = 0;
};

// A topic group of the root whose branch runs from start to end and whose
// body covers 60 x 20 to the right of the end (page coordinates: the
// topic's frame is the page's).
LabelledTopic* Branch(TopicPage& page, int id, CDoublePoint start, CDoublePoint end, int type = 3) {
  auto* topic = page.root.Add<LabelledTopic>(id);
  topic->SetElementType(type);
  topic->m_Cells.LocPinX.SetDouble(0);
  topic->m_Cells.LocPinY.SetDouble(0);
  topic->SetWorldTransform(nullptr);
  for (const CDoublePoint& p : {start, end}) {
    auto* row = new CControlRow;
    row->X.SetDouble(p.x);
    row->Y.SetDouble(p.y);
    topic->AddControlRow(row);
  }
  PlaceBox(*topic->Add<TestBox>(), end.x, end.y - 10, 60, 20);
  return topic;
}

std::vector<int> Ids(const CMapObjectArray& list) {
  std::vector<int> ids;
  for (int i = 0; i < list.GetSize(); ++i) ids.push_back(list[i]->GetObjectId());
  return ids;
}

// A central theme at the origin with two children in each quadrant:
// A (left up) 11, 12; B (left down) 21, 22; C (right up) 31, 32; D (right
// down) 41, 42; the first of each pair the higher on the page.
struct Quadrants {
  Quadrants() {
    theme = page.root.Add<TestBox>(1);
    theme->SetElementType(1);
    PlaceBox(*theme, -50, -20, 100, 40);
    const std::map<int, CDoublePoint> ends = {{42, {200, 90}},  {11, {-200, -90}}, {31, {200, -90}}, {22, {-200, 90}},
                                              {12, {-200, -40}}, {41, {200, 40}},  {21, {-200, 40}}, {32, {200, -40}}};
    // Added in a scrambled order.
    for (int id : {42, 11, 31, 22, 12, 41, 21, 32}) theme->AddChildNoUndo(Branch(page, id, {0, 0}, ends.at(id)), false);
  }
  TopicPage page;
  TestBox* theme = nullptr;
};

TEST(BranchOrderArrange, CentralThemeUnderEveryOrdering) {
  struct Case {
    int ordering;
    std::vector<int> ids;
  } cases[] = {
      {0, {31, 32, 41, 42, 22, 21, 12, 11}}, {1, {41, 42, 22, 21, 12, 11, 31, 32}},
      {2, {11, 12, 21, 22, 42, 41, 32, 31}}, {3, {21, 22, 42, 41, 32, 31, 11, 12}},
      {4, {31, 32, 41, 42, 11, 12, 21, 22}}, {5, {11, 12, 21, 22, 31, 32, 41, 42}},
      {7, {31, 32, 41, 42, 22, 21, 12, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ordering);
    Quadrants map;
    map.page.drawing.SetMainTopicOrder(c.ordering);
    const std::vector<int> before = Ids(map.theme->m_Children);
    EXPECT_EQ(before, Ids(map.theme->ArrangeChildren(false)));
    EXPECT_EQ(c.ids, Ids(map.theme->ArrangeChildren(true)));
  }
}

TEST(BranchOrderArrange, SidesTiesAndBorderlineDirections) {
  TopicPage page;
  auto* theme = page.root.Add<TestBox>(1);
  theme->SetElementType(1);
  // Vertical (left), horizontal (down), and two at the same y.
  for (const auto& [id, end] : std::vector<std::pair<int, CDoublePoint>>{
           {5, {0, -100}}, {6, {100, 0}}, {7, {100, 50}}, {8, {150, 50}}, {9, {-100, 0}}}) {
    theme->AddChildNoUndo(Branch(page, id, {0, 0}, end), false);
  }
  // C: none; D: 6, then 7 and 8 in their old order; B: 9; A: 5.
  EXPECT_EQ((std::vector<int>{6, 7, 8, 9, 5}), Ids(theme->ArrangeChildren(true)));

  // A topic on the right: its left side (facing its parent) first.
  auto* topic = Branch(page, 20, {0, 0}, {100, 0});
  for (const auto& [id, end] : std::vector<std::pair<int, CDoublePoint>>{
           {21, {300, 50}}, {22, {50, 80}}, {23, {300, -50}}, {24, {50, -80}}}) {
    topic->AddChildNoUndo(Branch(page, id, {160, 0}, end), false);
  }
  EXPECT_EQ((std::vector<int>{24, 22, 23, 21}), Ids(topic->ArrangeChildren(true)));
  // Turned to the left, its right side comes first.
  topic->GetControlRow(0)->X.SetDouble(200);
  EXPECT_EQ((std::vector<int>{23, 21, 24, 22}), Ids(topic->ArrangeChildren(true)));

  // One child: nothing to do.
  auto* single = Branch(page, 30, {0, 0}, {100, 0});
  single->AddChildNoUndo(Branch(page, 31, {0, 0}, {-100, 0}), false);
  EXPECT_EQ((std::vector<int>{31}), Ids(single->ArrangeChildren(true)));
}

TEST(BranchOrderArrange, ManyTiesKeepTheirOldOrderWithinEachSide) {
  // More children than a small sort handles alone, on three heights per
  // side, added with their heights scrambled: each height keeps the order
  // the children were added in.
  TopicPage page;
  auto* theme = page.root.Add<TestBox>(1);
  theme->SetElementType(1);
  PlaceBox(*theme, -50, -20, 100, 40);
  constexpr int kCount = 60;
  std::map<int, std::vector<int>> byHeight[2];
  for (int i = 0; i < kCount; ++i) {
    const int id = 100 + i;
    const bool right = i % 2 == 0;
    const int height = 30 + 20 * ((i * 7) % 3);
    byHeight[right ? 1 : 0][height].push_back(id);
    theme->AddChildNoUndo(Branch(page, id, {0, 0}, {right ? 200.0 : -200.0, static_cast<double>(height)}), false);
  }
  // Ordering 5: left down (B) before right down (D), each from the top.
  page.drawing.SetMainTopicOrder(5);
  std::vector<int> expected;
  for (const auto& side : byHeight)
    for (const auto& [height, ids] : side) expected.insert(expected.end(), ids.begin(), ids.end());
  EXPECT_EQ(expected, Ids(theme->ArrangeChildren(true)));
  // Sorted once, the order is its own result.
  EXPECT_EQ(expected, Ids(theme->ArrangeChildren(true)));
}

// An end that is not a number (a damaged file) compares false both ways:
// each child goes before the first earlier one that is not at or above it.
TEST(BranchOrderArrange, EndThatIsNotANumberKeepsTheWalksPlaces) {
  TopicPage page;
  auto* theme = page.root.Add<TestBox>(1);
  theme->SetElementType(1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& [id, y] : std::vector<std::pair<int, double>>{{1, 50}, {2, nan}, {3, 30}, {4, 60}})
    theme->AddChildNoUndo(Branch(page, id, {0, 0}, {100, y}), false);
  // 2 goes before 1 (50 <= NaN is false); 3 before 2; 4 stops at 2 too.
  EXPECT_EQ((std::vector<int>{3, 4, 2, 1}), Ids(theme->ArrangeChildren(true)));
}

TEST(BranchOrderNumbering, LabelsInBranchOrderThroughTheController) {
  TopicPage page;
  auto* theme = page.root.Add<TestBox>(1);
  theme->SetElementType(1);
  LabelledTopic* lower = Branch(page, 2, {0, 0}, {100, 100});
  LabelledTopic* upper = Branch(page, 3, {0, 0}, {100, -100});
  theme->AddChildNoUndo(lower, false);
  theme->AddChildNoUndo(upper, false);
  std::vector<LabelledTopic*> subs;
  for (int i = 0; i < 3; ++i) {
    subs.push_back(Branch(page, 10 + i, {160, 100}, {300, 50.0 + 30 * (2 - i)}));
    lower->AddChildNoUndo(subs.back(), false);
  }
  LabelledTopic* upperSub = Branch(page, 20, {160, -100}, {300, -100});
  upper->AddChildNoUndo(upperSub, false);

  // The map operations object is only passed through to the topics here.
  int token = 0;
  auto* ops = reinterpret_cast<IMapOperations*>(&token);
  theme->ApplyAutoNumbering(nullptr, 0, CString());
  EXPECT_EQ("", upper->label);
  theme->ApplyAutoNumbering(ops, 0, CString());
  EXPECT_EQ("1", upper->label);
  EXPECT_EQ("1.1", upperSub->label);
  EXPECT_EQ("2", lower->label);
  EXPECT_EQ("2.3", subs[0]->label);
  EXPECT_EQ("2.2", subs[1]->label);
  EXPECT_EQ("2.1", subs[2]->label);
  EXPECT_EQ(ops, subs[0]->controller);

  theme->RemoveAutoNumbering(ops);
  for (LabelledTopic* topic : {upper, lower, upperSub, subs[0]}) {
    EXPECT_EQ("", topic->label);
    EXPECT_EQ(1, topic->removed);
  }
}

// The tree moves of topics.
class BranchOrderTree : public ::testing::Test {
 protected:
  void SetUp() override {
    theme = page.root.Add<TestBox>(1);
    theme->SetElementType(1);
    PlaceBox(*theme, -50, -20, 100, 40);
    // Three siblings on the right, one on the left.
    right1 = Hang(theme, 2, {50, 0}, {200, -100});
    right2 = Hang(theme, 3, {50, 0}, {200, 0});
    right3 = Hang(theme, 4, {50, 0}, {200, 100});
    left = Hang(theme, 5, {-50, 0}, {-200, -150});
    // Children of right2: two to its right, one behind it.
    child1 = Hang(right2, 6, {260, 0}, {400, 20});
    child2 = Hang(right2, 7, {260, 0}, {400, -20});
    behind = Hang(right2, 8, {260, 0}, {150, -60});
  }
  LabelledTopic* Hang(CMapObject* parent, int id, CDoublePoint start, CDoublePoint end) {
    LabelledTopic* topic = Branch(page, id, start, end);
    parent->AddChildNoUndo(topic, false);
    return topic;
  }
  TopicPage page;
  TestBox* theme = nullptr;
  LabelledTopic *right1 = nullptr, *right2 = nullptr, *right3 = nullptr, *left = nullptr;
  LabelledTopic *child1 = nullptr, *child2 = nullptr, *behind = nullptr;
};

TEST_F(BranchOrderTree, MovesAlongTheTree) {
  struct Case {
    const char* name;
    CMapObject* from;
    int key;
    CMapObject* to;
  } cases[] = {
      {"to the parent", right2, 37, theme},
      {"uppermost child on the right", right2, 39, child2},
      {"a leaf stays", child1, 39, child1},
      {"back to the parent", child1, 37, right2},
      {"up to the nearest sibling", right2, 38, right1},
      {"up wraps to the lowest, left side never", right1, 38, right3},
      {"down wraps to the highest", right3, 40, right1},
      {"down to the nearest sibling", right2, 40, right3},
      {"no sibling on its side and its branch rises: down to the parent", left, 40, theme},
  };
  for (const Case& c : cases) EXPECT_EQ(c.to->GetObjectId(), c.from->FindObjectInDirection(c.key)->GetObjectId()) << c.name;
}

TEST_F(BranchOrderTree, OnlyChildrenBranchesAndVerticalBranches) {
  // The left topic: its branch rises, so Up finds no parent: a child above
  // its end, or itself.
  EXPECT_EQ(left, left->FindObjectInDirection(38));
  LabelledTopic* above = Hang(left, 9, {-260, -150}, {-300, -250});
  EXPECT_EQ(above, left->FindObjectInDirection(38));
  // Left from the left topic: the uppermost child at or left of its end.
  EXPECT_EQ(above, left->FindObjectInDirection(37));
  // Down from it: its branch start lies lower than its end, so the parent.
  EXPECT_EQ(theme, left->FindObjectInDirection(40));
  // A vertical branch: the parent for both sides.
  LabelledTopic* vertical = Hang(right2, 10, {260, 0}, {260, 200});
  EXPECT_EQ(right2, vertical->FindObjectInDirection(37));
  EXPECT_EQ(right2, vertical->FindObjectInDirection(39));
  // Other keys change nothing.
  EXPECT_EQ(vertical, vertical->FindObjectInDirection(41));
}

// A topic from a file with one control row and no members: passed over as
// a child, and answering by the page search itself.
TEST_F(BranchOrderTree, DamagedTopicsAreNeverReadPastTheirRows) {
  auto* damaged = page.root.Add<LabelledTopic>(11);
  damaged->SetElementType(3);
  damaged->AddControlRow(new CControlRow);
  damaged->SetBoundsCorners(CDoublePoint(1000, 1000), CDoublePoint(1010, 1010));
  right2->AddChildNoUndo(damaged, false);
  EXPECT_EQ(child2, right2->FindObjectInDirection(39));
  // The nearest box to its left: child 1's lower right corner.
  EXPECT_EQ(6, damaged->FindObjectInDirection(37)->GetObjectId());
  EXPECT_EQ(8, right2->ArrangeChildren(true)[0]->GetObjectId());
  EXPECT_EQ(damaged, right2->ArrangeChildren(true)[3]);
}

TEST_F(BranchOrderTree, TheCentralThemeLooksAtItsChildren) {
  EXPECT_EQ(right1, theme->FindObjectInDirection(39));
  EXPECT_EQ(left, theme->FindObjectInDirection(37));
  // Up: the nearest branch end above the middle of its top side.
  EXPECT_EQ(right1, theme->FindObjectInDirection(38));
  EXPECT_EQ(right3, theme->FindObjectInDirection(40));
}

TEST(BranchOrderPage, NearestObjectInTheKeysDirection) {
  TopicPage page;
  auto* text = page.root.Add<TestBox>(1);
  PlaceBox(*text, 100, 100, 40, 20);  // left middle (100, 110)
  auto* shape = page.root.Add<TestBox>(2);
  PlaceBox(*shape, 80, 0, 200, 200);
  auto* far = page.root.Add<TestBox>(3);
  PlaceBox(*far, -100, 100, 50, 20);
  // Inside the larger shape: the distance to its left side (20) wins over
  // the box further left.
  EXPECT_EQ(shape, text->FindObjectInDirection(37));
  auto* nearer = page.root.Add<TestBox>(4);
  PlaceBox(*nearer, 60, 130, 30, 10);  // right side at x 90, below the point
  // Distance to its nearest corner: hypot(10, 20) > 20 stays with the shape.
  EXPECT_EQ(shape, text->FindObjectInDirection(37));
  // Down from the text: the shape's bottom (inside, 80) against a box below
  // at distance 30.
  auto* below = page.root.Add<TestBox>(5);
  PlaceBox(*below, 90, 150, 60, 20);
  EXPECT_EQ(below, text->FindObjectInDirection(40));
  // Two at the same distance: the earlier member.
  auto* twin = page.root.Add<TestBox>(6);
  PlaceBox(*twin, 90, 150, 60, 20);
  EXPECT_EQ(below, text->FindObjectInDirection(40));
}

TEST(BranchOrderPage, GuidesMoveOnlyAcrossThemselves) {
  TopicPage page;
  auto* horizontal = page.root.Add<DirectedGuide>(1);
  horizontal->m_Horizontal = 1;
  horizontal->m_Cells.OriginY.SetDouble(100);
  auto* vertical = page.root.Add<DirectedGuide>(2);
  vertical->m_Cells.OriginX.SetDouble(100);
  auto* right = page.root.Add<TestBox>(3);
  PlaceBox(*right, 150, 300, 20, 20);
  auto* otherVertical = page.root.Add<DirectedGuide>(4);
  otherVertical->m_Cells.OriginX.SetDouble(-20);
  auto* above = page.root.Add<TestBox>(5);
  PlaceBox(*above, 500, 20, 20, 20);

  EXPECT_EQ(horizontal, horizontal->FindObjectInDirection(37));
  EXPECT_EQ(horizontal, horizontal->FindObjectInDirection(39));
  EXPECT_EQ(above, horizontal->FindObjectInDirection(38));
  EXPECT_EQ(vertical, vertical->FindObjectInDirection(38));
  // Across a vertical guide: objects level with themselves, and vertical
  // guides; the horizontal guide is never a candidate.
  EXPECT_EQ(right, vertical->FindObjectInDirection(39));
  EXPECT_EQ(otherVertical, vertical->FindObjectInDirection(37));
  // A box moves to a guide on its side.
  EXPECT_EQ(vertical, right->FindObjectInDirection(37));
}

TEST(BranchOrderPage, ASingleObjectAnswersItself) {
  TopicPage page;
  auto* only = page.root.Add<TestBox>(1);
  PlaceBox(*only, 0, 0, 10, 10);
  for (int key : {37, 38, 39, 40}) EXPECT_EQ(only, only->FindObjectInDirection(key));
}

}  // namespace
