// The side points a line glued as a whole leaves its targets from: the
// overlap classes of connectors with and without glued neighbours, corridor
// blocking, the side toward a point, page directions, and relationships.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "core/GeometryHelpers.h"

#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

struct Box {
  double left, top, width, height;
};

TestBox* AddBox(TestGroup& group, const Box& b) {
  auto* box = group.Add<TestBox>();
  PlaceBox(*box, b.left, b.top, b.width, b.height);
  return box;
}

// A line glued as a whole at both ends, registered with the page.
TestLine* Join(KindsPage& page, CMapObject* begin, CMapObject* end) {
  auto* line = page.root.Add<TestLine>();
  line->m_pGluedBegin = begin;
  line->m_pGluedEnd = end;
  line->m_ConnectTypeBegin = 1;
  line->m_ConnectTypeEnd = 1;
  page.context.AddConnection(line, begin);
  page.context.AddConnection(line, end);
  return line;
}

struct SidesCase {
  const char* name;
  int overlapClass;
  Box begin;
  Box end;
  std::vector<Box> beginNeighbours;
  std::vector<Box> endNeighbours;
  int beginIndex;
  int endIndex;
};

// A picture turned into one of its mirror images: mirrored across the y
// axis, then across the x axis, then its axes swapped. Side points follow:
// 1 and 5 trade places in x, 3 and 7 in y, and swapping the axes turns
// left into top and bottom into right.
struct Symmetry {
  bool mirrorX;
  bool mirrorY;
  bool swapAxes;
};

Box Apply(const Symmetry& t, Box b) {
  if (t.mirrorX) b.left = -(b.left + b.width);
  if (t.mirrorY) b.top = -(b.top + b.height);
  if (t.swapAxes) b = Box{b.top, b.left, b.height, b.width};
  return b;
}

int Apply(const Symmetry& t, int index) {
  auto swap = [&index](int a, int b) { index = index == a ? b : index == b ? a : index; };
  if (t.mirrorX) swap(1, 5);
  if (t.mirrorY) swap(3, 7);
  if (t.swapAxes) {
    swap(1, 7);
    swap(3, 5);
  }
  return index;
}

std::vector<Box> Apply(const Symmetry& t, const std::vector<Box>& boxes) {
  std::vector<Box> out;
  for (const Box& b : boxes) out.push_back(Apply(t, b));
  return out;
}

CDoubleRect RectOf(const Box& b) { return CDoubleRect(b.left, b.left + b.width, b.top, b.top + b.height); }

// Runs the case under each symmetry and answers the overlap classes met.
std::set<int> RunSides(const SidesCase& c, std::initializer_list<Symmetry> symmetries) {
  std::set<int> classes;
  for (const Symmetry& t : symmetries) {
    SCOPED_TRACE(testing::Message() << c.name << " x" << t.mirrorX << " y" << t.mirrorY << " t" << t.swapAxes);
    KindsPage page;
    const Box beginBox = Apply(t, c.begin);
    const Box endBox = Apply(t, c.end);
    TestBox* begin = AddBox(page.root, beginBox);
    TestBox* end = AddBox(page.root, endBox);
    TestLine* line = Join(page, begin, end);
    for (const Box& b : Apply(t, c.beginNeighbours)) Join(page, begin, AddBox(page.root, b));
    for (const Box& b : Apply(t, c.endNeighbours)) Join(page, AddBox(page.root, b), end);
    const int overlapClass = ClassifyBoxOverlap(RectOf(beginBox), RectOf(endBox), 0.00001);
    if (&t == symmetries.begin()) {
      EXPECT_EQ(c.overlapClass, overlapClass);
    }
    classes.insert(overlapClass);
    int beginIndex = 0;
    int endIndex = 0;
    line->ChooseConnectorSides(&beginIndex, &endIndex);
    EXPECT_EQ(Apply(t, c.beginIndex), beginIndex);
    EXPECT_EQ(Apply(t, c.endIndex), endIndex);
  }
  return classes;
}

constexpr Symmetry Identity{false, false, false};
// Every mirror image of the picture.
constexpr std::initializer_list<Symmetry> AllEight = {
    Identity, {true, false, false}, {false, true, false}, {true, true, false},
    {false, false, true}, {true, false, true}, {false, true, true}, {true, true, true}};
// The images that keep which target the corner routines take as the one
// reached past (a mirror across the y axis would hand that role over).
constexpr std::initializer_list<Symmetry> KeepingRoles = {
    Identity, {false, true, false}, {false, false, true}, {false, true, true}};
// The images that keep horizontal and vertical apart, for count ties.
constexpr std::initializer_list<Symmetry> KeepingAxes = {
    Identity, {true, false, false}, {false, true, false}, {true, true, false}};

// Side points: 1 left, 3 bottom, 5 right, 7 top middle. In the sketches B
// is the begin target, E the end target, n a glued neighbour, and dots the
// corridor the neighbour blocks. Each picture also runs mirrored and turned,
// which covers every overlap class the chooser tells apart.
TEST(ConnectorSidesScenarios, EveryOverlapClass) {
  const Box far{1000, 1000, 10, 10};
  std::set<int> covered;
  auto run = [&covered](const SidesCase& c, std::initializer_list<Symmetry> symmetries) {
    const std::set<int> met = RunSides(c, symmetries);
    covered.insert(met.begin(), met.end());
  };

  //   BBBB
  //   BBEEEE      overlapping boxes: the nearest pair, whatever is glued
  //     EEEE      around them
  run({"overlap", 0, {0, 0, 100, 40}, {50, 20, 100, 40}, {far, far}, {}, 3, 1}, {Identity});

  //  EEEE      BBBB
  //  EEEE      BBBB     class 2 (E left, within B's height) with nobody
  //            BBBB     else glued: the nearest pair
  run({"class 2 alone", 2, {300, 100, 100, 40}, {100, 100, 100, 10}, {}, {}, 1, 5}, AllEight);
  //  EEEE  n   BBBB
  //  EEEE ...  BBBB     B leaves left; its point lies below E, so E leaves
  //            BBBB     right unless n blocks that way, then from its
  //                     bottom; a neighbour that only touches blocks too
  run({"class 2 blocked", 2, {300, 100, 100, 40}, {100, 100, 100, 10}, {}, {{230, 106, 10, 2}}, 1, 3}, AllEight);
  run({"class 2 touching", 2, {300, 100, 100, 40}, {100, 100, 100, 10}, {}, {{230, 100, 10, 6}}, 1, 3}, AllEight);
  run({"class 2 just apart", 2, {300, 100, 100, 40}, {100, 100, 100, 10}, {}, {{230, 100, 10, 5.9}}, 1, 5},
      AllEight);

  //  EEEE
  //  EEEE      BBBB     class 7 (E left, taller than B): E leaves right;
  //  EEEE   n  BBBB     B's left point lies above E's, so B turns to its
  //  EEEE      BBBB     bottom when n blocks its way from the left
  //  EEEE
  run({"class 7 free", 7, {300, 100, 100, 40}, {100, 50, 100, 200}, {far}, {}, 1, 5}, AllEight);
  run({"class 7 blocked", 7, {300, 100, 100, 40}, {100, 50, 100, 200}, {{250, 122, 10, 8}}, {}, 3, 5}, AllEight);

  //  EEEE
  //  EEEE                 class 1 (E left and above); two more partners
  //                       of B lie wholly to its left and none above: B
  //  n         BBBB       leaves left, E right
  //            BBBB
  //  n
  run({"class 1, left partners", 1, {300, 300, 100, 40}, {100, 100, 100, 40}, {{0, 310, 50, 20}, {0, 400, 50, 20}},
       {}, 1, 5},
      AllEight);
  //  EEEE
  //  EEEE n               as above, with a partner in the corridor from E's
  //       .               right point to B's left point but not in the one
  //  n    .    BBBB       from its bottom point: E leaves from its bottom
  //            BBBB
  run({"class 1, right way blocked", 1, {300, 300, 100, 40}, {100, 100, 100, 40},
       {{0, 310, 50, 20}, {0, 400, 50, 20}, {210, 122, 10, 8}}, {}, 1, 3},
      AllEight);
  //  n
  //     EEEE              one partner both left and above: the counts tie,
  //     EEEE              so B takes the vertical side (top) and E faces
  //            BBBB       it from its bottom
  //            BBBB
  run({"class 1, tie", 1, {300, 300, 100, 40}, {100, 100, 100, 40}, {{0, 0, 50, 50}}, {}, 7, 3}, KeepingAxes);
  //  BBBB
  //  BBBB                 class 16 (E right and below): more partners lie
  //       n               beyond E's left side than beyond B's, so E
  //       .     EEEE      decides and leaves left; one of them blocks the
  //  n    .     EEEE      corridor from B's right point, so B leaves from
  //  n                    its bottom
  run({"class 16, end decides", 16, {100, 100, 100, 40}, {300, 300, 100, 40}, {},
       {{0, 320, 20, 20}, {0, 400, 20, 20}, {210, 122, 10, 8}}, 3, 1},
      AllEight);

  //  EEEE
  //  EEEE      BBBB       class 3 (E left, reaching above B's top): E
  //  EEEE   n  BBBB       leaves right; B leaves left unless a partner
  //            BBBB       blocks that way, then from its top
  run({"class 3 free", 3, {300, 100, 100, 40}, {100, 60, 100, 60}, {far}, {}, 1, 5}, KeepingRoles);
  run({"class 3 blocked", 3, {300, 100, 100, 40}, {100, 60, 100, 60}, {{250, 105, 10, 10}}, {}, 7, 5}, KeepingRoles);
  //  EEEE
  //  EEEE   n             E lies wholly above B's left point: B keeps its
  //  EEEE      BBBB       left side while it has at least as many partners
  //            BBBB       beyond it as E has beyond its right, and E turns
  //                       to its bottom past n; with two more partners of
  //                       E on its right, E keeps its right side instead
  run({"class 3, begin keeps", 3, {300, 100, 100, 40}, {100, 40, 100, 70}, {{250, 80, 10, 10}}, {}, 1, 3},
      KeepingRoles);
  run({"class 3, end keeps", 3, {300, 100, 100, 40}, {100, 40, 100, 70}, {{250, 80, 10, 10}},
       {{600, 0, 10, 10}, {600, 300, 10, 10}}, 1, 5},
      KeepingRoles);
  // Class 48: the class 3 picture with the targets' roles swapped.
  run({"class 48 free", 48, {100, 60, 100, 60}, {300, 100, 100, 40}, {}, {far}, 5, 1}, KeepingRoles);
  run({"class 48 blocked", 48, {100, 60, 100, 60}, {300, 100, 100, 40}, {}, {{250, 105, 10, 10}}, 5, 7},
      KeepingRoles);
  //            n
  //  BBBB      .          class 48 with B wholly above E's left point: the
  //  BBBB   n  . EEEE     partners beyond the facing sides tie at two each
  //  BBBB        EEEE     until the begin counts once more; so B keeps its
  //  m                    right side and E turns away from n to its left
  run({"class 48, the begin counts once more", 48, {100, 40, 100, 70}, {300, 100, 100, 40}, {{250, 80, 10, 10}},
       {{0, 500, 10, 10}}, 5, 1},
      KeepingRoles);
  //            EEEE
  //            EEEE       class 129 (E above, reaching past B's left): E's
  //               BBBB    bottom point lies over B, so B leaves its top and
  //               BBBB    E its bottom
  run({"class 129", 129, {150, 300, 100, 40}, {100, 100, 100, 40}, {far}, {}, 7, 3}, {Identity});

  const std::set<int> classes = {2, 32, 128, 8, 7, 112, 193, 28, 1, 4, 16, 64, 3, 6, 129, 192, 48, 96, 24, 12};
  for (int c : classes) EXPECT_EQ(1u, covered.count(c)) << "class " << c;
}

TEST(ConnectorSides, MissingTargetAnswersNone) {
  KindsPage page;
  TestBox* begin = AddBox(page.root, {0, 0, 10, 10});
  TestLine* line = Join(page, begin, nullptr);
  int b = 0;
  int e = 0;
  line->ChooseConnectorSides(&b, &e);
  EXPECT_EQ(-1, b);
  EXPECT_EQ(-1, e);
}

TEST(ConnectorSides, SideTowardAPoint) {
  KindsPage page;
  // A wide flat target: side points 1 (100, 105), 3 (600, 110), 5 (1100,
  // 105), 7 (600, 100).
  TestBox* target = AddBox(page.root, {100, 100, 1000, 10});
  TestBox* other = AddBox(page.root, {0, 500, 10, 10});
  const struct {
    const char* name;
    CDoublePoint at;
    CMapObject* other;
    int index;
  } cases[] = {
      {"straight below, the left point nearer", {101, 200}, other, 3},
      {"straight above", {1090, 0}, other, 7},
      {"right, within the widened height", {1200, 111.5}, other, 5},
      {"inside the widened box", {600, 104}, other, 7},
      {"diagonal", {50, 50}, other, 1},
      {"no other target", {101, 200}, nullptr, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.index, target->ChooseSideToward(c.at, c.other)) << c.name;
}

TEST(ConnectorSides, RotatedTargetsAnswerPageDirections) {
  KindsPage page;
  TestBox* box = AddBox(page.root, {200, 200, 100, 40});
  box->m_Cells.Angle.SetDouble(std::acos(-1.0) / 2);
  const struct {
    int side;
    bool (*further)(CDoublePoint, CDoublePoint);
  } cases[] = {
      {1, [](CDoublePoint a, CDoublePoint b) { return a.x < b.x; }},
      {2, [](CDoublePoint a, CDoublePoint b) { return a.x > b.x; }},
      {4, [](CDoublePoint a, CDoublePoint b) { return a.y < b.y; }},
      {8, [](CDoublePoint a, CDoublePoint b) { return a.y > b.y; }},
  };
  std::vector<int> answers;
  for (const auto& c : cases) {
    const int index = box->GetSidePoint(c.side);
    answers.push_back(index);
    const CDoublePoint chosen = box->GetHandlePoint(index, nullptr);
    for (int other : {1, 3, 5, 7})
      EXPECT_FALSE(c.further(box->GetHandlePoint(other, nullptr), chosen)) << c.side << " vs " << other;
  }
  // A quarter turn: no side answers its unturned point.
  EXPECT_NE((std::vector<int>{1, 5, 7, 3}), answers);
}

TEST(ConnectorSides, BranchTopicsUseTheirBoxAndFixedNumbers) {
  KindsPage page;
  TestGroup* topic = PlaceTopic(page.root, 3, 1, CDoubleRect(100, 200, 50, 90), {80, 70});
  EXPECT_EQ(1, topic->GetSidePoint(1));
  EXPECT_EQ(5, topic->GetSidePoint(2));
  EXPECT_EQ(7, topic->GetSidePoint(4));
  EXPECT_EQ(3, topic->GetSidePoint(8));
  EXPECT_EQ(7, topic->GetSidePoint(0));
  const CDoubleRect box = topic->GetSideBox();
  EXPECT_DOUBLE_EQ(80, box.left);
  EXPECT_DOUBLE_EQ(200, box.right);
  EXPECT_DOUBLE_EQ(50, box.top);
  EXPECT_DOUBLE_EQ(90, box.bottom);
  EXPECT_EQ(1, topic->NearestSidePoint({0, 70}));
}

// ---- Relationships ----

// A topic whose control rows say where it lies against its parent.
TestGroup* Topic(KindsPage& page, int id, const CDoubleRect& box, bool left, bool up) {
  TestGroup* topic = PlaceTopic(page.root, 3, id, box, {left ? box.left : box.right, (box.top + box.bottom) / 2});
  CControlRow* first = topic->GetControlRow(0);
  first->X.SetDouble(left ? box.left + 100 : box.right - 100);
  first->Y.SetDouble(up ? topic->GetControlRow(1)->Y.GetValue() : topic->GetControlRow(1)->Y.GetValue() - 50);
  return topic;
}

void ExpectRelationship(CMapObject* begin, CMapObject* end, int beginIndex, int endIndex, const char* name) {
  SCOPED_TRACE(name);
  auto* line = static_cast<TestGroup*>(begin->GetOwningGroup())->Add<TestLine>();
  line->SetElementType(21);
  line->m_pGluedBegin = begin;
  line->m_pGluedEnd = end;
  int b = -1;
  int e = -1;
  line->ChooseRelationshipSides(&b, &e);
  EXPECT_EQ(beginIndex, b);
  EXPECT_EQ(endIndex, e);
}

TEST(RelationshipSides, BetweenTopics) {
  {
    KindsPage page;
    ExpectRelationship(Topic(page, 1, {100, 200, 50, 90}, true, true), Topic(page, 2, {100, 200, 150, 190}, true, false),
                       1, 1, "both left of their parents");
  }
  {
    KindsPage page;
    ExpectRelationship(Topic(page, 1, {500, 600, 50, 90}, false, true), Topic(page, 2, {100, 200, 150, 190}, true, true),
                       3, 7, "right one wholly above the left one");
  }
  {
    KindsPage page;
    ExpectRelationship(Topic(page, 1, {500, 600, 50, 90}, false, false), Topic(page, 2, {100, 200, 60, 100}, true, true),
                       3, 3, "overlapping heights, the begin going down");
  }
  {
    KindsPage page;
    ExpectRelationship(Topic(page, 1, {500, 600, 50, 90}, false, true), Topic(page, 2, {100, 200, 60, 100}, true, false),
                       7, 7, "overlapping heights, the begin going up");
  }
}

TEST(RelationshipSides, BetweenShapesAndFromATopic) {
  const struct {
    const char* name;
    Box begin;
    Box end;
    bool theme;
    Box themeBox;
    int beginIndex;
    int endIndex;
  } cases[] = {
      {"side by side, the theme below both", {100, 100, 100, 40}, {300, 100, 100, 60}, true, {150, 400, 200, 50}, 7, 7},
      {"side by side, the theme above both", {100, 100, 100, 40}, {300, 100, 100, 60}, true, {150, 0, 200, 50}, 3, 3},
      {"no theme, tops level", {100, 100, 100, 40}, {300, 100, 100, 60}, false, {}, 7, 7},
      {"no theme, bottoms level", {100, 100, 100, 40}, {300, 80, 100, 60}, false, {}, 3, 3},
      {"above each other, the theme right of both", {100, 100, 100, 40}, {120, 300, 100, 40}, true, {500, 200, 50, 50},
       1, 1},
      {"overlapping: nearest pair", {100, 100, 100, 40}, {150, 120, 100, 40}, false, {}, 3, 1},
      {"diagonal, end above", {300, 300, 100, 40}, {100, 100, 100, 40}, false, {}, 7, 3},
      {"diagonal, end below", {100, 100, 100, 40}, {300, 300, 100, 40}, false, {}, 3, 7},
  };
  for (const auto& c : cases) {
    KindsPage page;
    TestBox* begin = AddBox(page.root, c.begin);
    TestBox* end = AddBox(page.root, c.end);
    if (c.theme) AddBox(page.root, c.themeBox)->SetElementType(1);
    ExpectRelationship(begin, end, c.beginIndex, c.endIndex, c.name);
  }
  {
    // A topic going left whose tree's root lies right of the other object.
    KindsPage page;
    TestGroup* topic = Topic(page, 1, {300, 400, 100, 140}, true, true);
    TestBox* shape = AddBox(page.root, {100, 300, 100, 40});
    ExpectRelationship(shape, topic, 1, 1, "shape to a left-going topic");
  }
  {
    // Not a relationship, or not glued at both ends: nothing is chosen.
    KindsPage page;
    TestBox* begin = AddBox(page.root, {0, 0, 10, 10});
    auto* line = page.root.Add<TestLine>();
    line->m_pGluedBegin = begin;
    line->SetElementType(21);
    int b = 42;
    int e = 42;
    line->ChooseRelationshipSides(&b, &e);
    line->m_pGluedEnd = begin;
    line->SetElementType(0);
    line->ChooseRelationshipSides(&b, &e);
    EXPECT_EQ(42, b);
    EXPECT_EQ(42, e);
  }
}

}  // namespace
