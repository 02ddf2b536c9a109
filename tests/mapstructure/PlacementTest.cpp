// Placing a new topic: the first child's place by parent, mode and order,
// the place among siblings with the room made in the columns and the one
// topic moved across a central theme, the undo records of every move, and
// the same placements at scale 2 on a map drawn twice as large.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "tests/mapstructure/MoveScene.h"
#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

constexpr double kTolerance = 1e-6;

CDoublePoint EndOf(const CMapObject* topic) {
  const CControlRow* end = topic->GetControlRow(1);
  CDoublePoint page;
  topic->LocalToWorld(&page, CDoublePoint(end->X.GetValue(), end->Y.GetValue()));
  return page;
}

// A page at drawing scale k whose every length is k times the one a case
// gives: a central theme with the box (-100, -50)-(100, 50) and topics whose
// branches start at its centre, or a main topic whose sub-topics start at
// its branch end. Topics of element type 3 are 100 x 40 boxes with their
// branch end at the bottom corner next to the parent; the spacing G is 65k.
struct PlacementScene {
  explicit PlacementScene(double scale, int order = 0, int mode = 0) : k(scale) {
    page.drawing.scale.SetDouble(k);
    page.drawing.SetMainTopicOrder(order);
    page.drawing.SetArrangementMode(mode);
    ops.SetPageContext(&page.context);
  }

  CMapObject* MakeTheme() {
    auto* theme = page.root.Add<TestBox>(2);
    theme->SetElementType(1);
    topic_kinds::PlaceBox(*theme, -100 * k, -50 * k, 200 * k, 100 * k);
    parent = theme;
    start = CDoublePoint(0, 0);
    return theme;
  }

  // A main topic whose branch runs from (0, 0) to end; its sub-topics start
  // at its end.
  CMapObject* MakeMainTopic(int type, const CDoubleRect& box, const CDoublePoint& end) {
    TestGroup* topic = PlaceTopic(page.root, type, 2, Scaled(box), Scaled(end));
    parent = topic;
    start = Scaled(end);
    return topic;
  }

  // A child of the parent with its branch end at end, hung by the offset
  // formulas a placed topic has.
  TestGroup* AddChild(const CDoublePoint& end, int type = 3) {
    TestGroup* child = MakeTopic(end, type, nextId++);
    parent->AddChild(child, false, nullptr);
    child->SetControlOffsetFormulas(Scaled(end), parent);
    children.push_back(child);
    return child;
  }

  // The new topic, not yet a child of the parent.
  TestGroup* MakeNewTopic(int type = 3) {
    newTopic = MakeTopic(CDoublePoint(start.x / k, start.y / k), type, 999);
    return newTopic;
  }

  TestGroup* MakeTopic(const CDoublePoint& end, int type, int id) {
    const CDoublePoint e = Scaled(end);
    const bool left = e.x < start.x;
    const double w = 100 * k;
    const double h = 40 * k;
    const bool centred = type >= 12 && type <= 17;
    const double top = centred ? e.y - h / 2 : e.y - h;
    const CDoubleRect box(left ? e.x - w : e.x, left ? e.x : e.x + w, top, top + h);
    TestGroup* topic = PlaceTopic(page.root, type, id, box, e);
    topic->GetControlRow(0)->X.SetDouble(start.x);
    topic->GetControlRow(0)->Y.SetDouble(start.y);
    return topic;
  }

  CDoublePoint Scaled(const CDoublePoint& p) const { return CDoublePoint(p.x * k, p.y * k); }
  CDoubleRect Scaled(const CDoubleRect& r) const {
    return CDoubleRect(r.left * k, r.right * k, r.top * k, r.bottom * k);
  }

  double k;
  TopicPage page;
  CMapOperations ops{nullptr};
  CMapObject* parent = nullptr;
  CDoublePoint start;
  std::vector<TestGroup*> children;
  TestGroup* newTopic = nullptr;
  int nextId = 10;
};

struct Recorded {
  CMapObject* target;
  CDoublePoint point;
};

// The 112 records of the step, oldest first.
std::vector<Recorded> ControlMoves(const CUndoStep& step) {
  std::vector<Recorded> moves;
  for (INT_PTR i = step.GetSize() - 1; i >= 0; --i) {
    const CUndoAction* action = step.GetAt(i);
    if (action->GetCode() != UndoMoveControlHandle) continue;
    const auto* record = static_cast<const CControlPointUndo*>(action->GetRecord());
    EXPECT_EQ(1, record->index);
    moves.push_back({action->GetTarget(), record->point});
  }
  return moves;
}

void ExpectNear(const CDoublePoint& expected, const CDoublePoint& actual, const std::string& what) {
  EXPECT_NEAR(expected.x, actual.x, kTolerance) << what;
  EXPECT_NEAR(expected.y, actual.y, kTolerance) << what;
}

// ---- First positions ----

TEST(PlacementFirst, FirstMainTopicByModeAndOrder) {
  // Per mode the places for orders 0 to 5, at scale 1 around the theme's
  // centre; G is 65, the horizontal gap 200.
  struct Row {
    int mode;
    CDoublePoint places[6];
  } rows[] = {
      {0, {{300, -65}, {300, 65}, {-300, -65}, {-300, 65}, {300, -65}, {-300, -65}}},
      {1, {{-300, 65}, {-300, 65}, {-300, -65}, {-300, 65}, {-300, -65}, {-300, -65}}},
      {2, {{300, -65}, {300, 65}, {300, 65}, {300, 65}, {300, -65}, {300, -65}}},
      {3, {{300, -115}, {-300, -115}, {-300, -115}, {300, -115}, {300, -115}, {-300, -115}}},
      {4, {{300, 115}, {300, 115}, {-300, 115}, {-300, 115}, {300, 115}, {-300, 115}}},
      // Unknown modes act as radial.
      {7, {{300, -65}, {300, 65}, {-300, -65}, {-300, 65}, {300, -65}, {-300, -65}}},
  };
  for (double k : {1.0, 2.0}) {
    for (const Row& row : rows) {
      for (int order = 0; order < 6; ++order) {
        const std::string what = "scale " + std::to_string(k) + " mode " + std::to_string(row.mode) + " order " +
                                 std::to_string(order);
        PlacementScene scene(k, order, row.mode);
        CMapObject* theme = scene.MakeTheme();
        TestGroup* topic = scene.MakeNewTopic();
        scene.ops.PlaceNewTopic(topic, theme, nullptr);
        ExpectNear(scene.Scaled(row.places[order]), EndOf(topic), what);
      }
    }
  }
  // An order outside the six acts as clockwise from top.
  PlacementScene scene(1, 9, 0);
  CMapObject* theme = scene.MakeTheme();
  TestGroup* topic = scene.MakeNewTopic();
  scene.ops.PlaceNewTopic(topic, theme, nullptr);
  ExpectNear({300, -65}, EndOf(topic), "order 9");
}

TEST(PlacementFirst, FirstSubTopicBesideItsParentOnceScaled) {
  struct Case {
    const char* name;
    int parentType;
    CDoubleRect parentBox;
    CDoublePoint parentEnd;  // the parent's branch runs from (0, 0)
    CDoublePoint place;
  } cases[] = {
      // 200 beside the branch start, G above it: at scale 2 G is 130, not
      // 260.
      {"right", 3, {200, 300, -40, 0}, {200, 0}, {400, -65}},
      {"left", 3, {-300, -200, -40, 0}, {-200, 0}, {-400, -65}},
      // Cloud to star forms measure from the side of their box.
      {"box form right", 14, {150, 350, -20, 20}, {250, 0}, {550, -65}},
      {"box form left", 14, {-350, -150, -20, 20}, {-250, 0}, {-550, -65}},
      // A branch straight up counts as pointing right.
      {"vertical", 3, {0, 100, -240, -200}, {0, -200}, {200, -265}},
  };
  for (double k : {1.0, 2.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(k));
      PlacementScene scene(k);
      CMapObject* parent = scene.MakeMainTopic(c.parentType, c.parentBox, c.parentEnd);
      TestGroup* topic = scene.MakeNewTopic(2);
      scene.ops.PlaceNewTopic(topic, parent, nullptr);
      ExpectNear(scene.Scaled(c.place), EndOf(topic), "place");
      // The place follows the parent: written relative to the branch start.
      EXPECT_NE(-1, topic->GetControlRow(1)->Y.GetFormula().Find("Controls.Y1+"));
    }
  }
}

// ---- Among siblings ----

struct Move {
  int child;
  CDoublePoint end;
  bool across;  // moved to the other side, written as formulas
};

struct SiblingCase {
  const char* name;
  int order;
  int mode;
  std::vector<CDoublePoint> children;
  int reference;  // index into children, -1 for none
  CDoublePoint place;
  std::vector<Move> moves;
  // Of the children and the new topic; under a main topic always 2.
  int type = 3;
};

// Runs a case on a theme, or under a main topic when parentType is given,
// at scales 1 and 2.
void RunSiblingCases(const std::vector<SiblingCase>& cases, int parentType = 0,
                     const CDoubleRect& parentBox = CDoubleRect(), const CDoublePoint& parentEnd = CDoublePoint()) {
  for (double k : {1.0, 2.0}) {
    for (const SiblingCase& c : cases) {
      const std::string name = std::string(c.name) + " at scale " + std::to_string(k);
      PlacementScene scene(k, c.order, c.mode);
      CMapObject* parent =
          parentType == 0 ? scene.MakeTheme() : scene.MakeMainTopic(parentType, parentBox, parentEnd);
      const int type = parentType == 0 ? c.type : 2;
      for (const CDoublePoint& end : c.children) scene.AddChild(end, type);
      TestGroup* topic = scene.MakeNewTopic(type);
      CMapObject* reference = c.reference >= 0 ? scene.children[static_cast<std::size_t>(c.reference)] : nullptr;

      CUndoStep* step = scene.page.drawing.GetUndoList()->BeginStep();
      scene.ops.PlaceNewTopic(topic, parent, reference);
      ExpectNear(scene.Scaled(c.place), EndOf(topic), name + ": new topic");

      std::vector<Recorded> expectedRecords;
      for (std::size_t i = 0; i < c.children.size(); ++i) {
        CDoublePoint expected = scene.Scaled(c.children[i]);
        for (const Move& move : c.moves) {
          if (move.child != static_cast<int>(i)) continue;
          expected = scene.Scaled(move.end);
          if (!move.across) expectedRecords.push_back({scene.children[i], scene.Scaled(c.children[i])});
        }
        ExpectNear(expected, EndOf(scene.children[i]), name + ": child " + std::to_string(i));
      }
      // One 112 with the old place for each topic moved in its column; the
      // topic moved across keeps its old formulas in its cell records.
      const std::vector<Recorded> records = ControlMoves(*step);
      ASSERT_EQ(expectedRecords.size(), records.size()) << name;
      for (const Recorded& expected : expectedRecords) {
        bool found = false;
        for (const Recorded& record : records) {
          if (record.target != expected.target) continue;
          found = true;
          ExpectNear(expected.point, record.point, name + ": record");
        }
        EXPECT_TRUE(found) << name;
      }
      scene.page.drawing.GetUndoList()->DiscardStep();
    }
  }
}

TEST(PlacementAmongMainTopics, ColumnsAndOverflowByOrder) {
  // Ends of type-3 topics; G + H = 105, half of it 52.5.
  const std::vector<SiblingCase> cases = {
      // Order 0: two right, one left. After the first right topic the last
      // right one goes to the bottom of the left side and the new topic
      // takes its place; after the last right one the new topic goes there.
      {"0 after first right", 0, 0, {{300, -60}, {300, 45}, {-300, 0}}, 0, {300, 45},
       {{1, {-300, 52.5}, true}, {2, {-300, -52.5}, false}}},
      {"0 after last right", 0, 0, {{300, -60}, {300, 45}, {-300, 0}}, 1, {-300, 52.5},
       {{2, {-300, -52.5}, false}}},
      {"0 one each side", 0, 0, {{300, -60}, {-300, 0}}, 0, {300, 45}, {}},
      // The left column runs up: the new topic goes above the reference.
      {"0 after the left one", 0, 0, {{300, -60}, {300, 45}, {-300, 0}}, 2, {-300, -52.5},
       {{2, {-300, 52.5}, false}}},
      // Mode 2 keeps every topic on the right: room is made between.
      {"0 right mode", 0, 2, {{300, -60}, {300, 45}, {-300, 0}}, 0, {300, -7.5},
       {{0, {300, -112.5}, false}, {1, {300, 97.5}, false}}},
      // Order 2 mirrors order 0.
      {"2 after first left", 2, 0, {{-300, -60}, {-300, 45}, {300, 0}}, 0, {-300, 45},
       {{1, {300, 52.5}, true}, {2, {300, -52.5}, false}}},
      // Order 4: the last right topic goes to the top of the left side.
      {"4 after first right", 4, 0, {{300, -60}, {300, 45}, {-300, 0}}, 0, {300, 45},
       {{1, {-300, -52.5}, true}, {2, {-300, 52.5}, false}}},
      {"4 after the left one", 4, 0, {{300, -60}, {300, 45}, {-300, 0}}, 2, {-300, 52.5},
       {{2, {-300, -52.5}, false}}},
      // Order 4, left fuller: its first topic goes to the bottom right, the
      // rest of the left moves up by the take-out shift.
      {"4 after last left", 4, 0, {{-300, -60}, {-300, 45}, {300, 0}}, 1, {-300, 45},
       {{0, {300, 52.5}, true}, {1, {-300, -60}, false}, {2, {300, -52.5}, false}}},
      {"4 after first left", 4, 0, {{-300, -60}, {-300, 45}, {300, 0}}, 0, {-300, -60},
       {{0, {300, 52.5}, true}, {2, {300, -52.5}, false}}},
      // Order 5 mirrors order 4.
      {"5 after first left", 5, 0, {{-300, -60}, {-300, 45}, {300, 0}}, 0, {-300, 45},
       {{1, {300, -52.5}, true}, {2, {300, 52.5}, false}}},
      // Order 1: the right side splits at the branch start. The lower
      // column's last topic goes to the bottom of the left side.
      {"1 after first lower right", 1, 0, {{300, 20}, {300, 120}, {-300, 0}}, 0, {300, 125},
       {{1, {-300, 52.5}, true}, {2, {-300, -52.5}, false}}},
      // The upper column's first topic goes to the top of the left side.
      {"1 after last upper right", 1, 0, {{300, -160}, {300, -60}, {-300, 0}}, -1, {300, -60},
       {{0, {-300, -52.5}, true}, {1, {300, -165}, false}, {2, {-300, 52.5}, false}}},
      // Left fuller with more above than below on the right: the left
      // column's first topic starts the lower right column.
      {"1 after last left", 1, 0, {{-300, 60}, {-300, -40}, {300, -60}}, 1, {-300, -40},
       {{0, {300, 65}, true}, {1, {-300, 65}, false}}},
      // Order 3 mirrors order 1.
      {"3 after first lower left", 3, 0, {{-300, 20}, {-300, 120}, {300, 0}}, 0, {-300, 125},
       {{1, {300, 52.5}, true}, {2, {300, -52.5}, false}}},
      // Mode 3: topics stay above the theme; the take-out shift is G + H.
      {"0 top mode", 0, 3, {{300, -200}, {300, -100}, {-300, -100}}, 0, {300, -95},
       {{1, {-300, -100}, true}, {2, {-300, -205}, false}}},
      // Box forms have half their height above the branch end.
      {"0 after first right, box forms", 0, 0, {{300, -60}, {300, 45}, {-300, 0}}, 0, {300, 45},
       {{1, {-300, 52.5}, true}, {2, {-300, -52.5}, false}}, 14},
      {"0 right mode, box forms", 0, 2, {{300, -60}, {300, 45}, {-300, 0}}, 0, {300, -7.5},
       {{0, {300, -112.5}, false}, {1, {300, 97.5}, false}}, 14},
      // Mode 4: a last entry needs no room below; an up column makes it.
      {"0 bottom mode right", 0, 4, {{300, 150}, {-300, 150}}, 0, {300, 255}, {}},
      {"0 bottom mode left", 0, 4, {{300, 150}, {-300, 150}}, 1, {-300, 150}, {{1, {-300, 255}, false}}},
      // Between two close entries mode 4 pushes the lower ones down, mode 3
      // the upper ones up, in down and up columns alike.
      {"0 bottom mode between, down", 0, 4, {{300, 120}, {300, 225}, {-300, 120}, {-300, 225}}, 0, {300, 225},
       {{1, {300, 330}, false}}},
      {"0 bottom mode between, up", 0, 4, {{300, 120}, {300, 225}, {-300, 120}, {-300, 225}}, 3, {-300, 225},
       {{3, {-300, 330}, false}}},
      {"0 top mode between, down", 0, 3, {{300, -225}, {300, -120}, {-300, -225}, {-300, -120}}, 0, {300, -225},
       {{0, {300, -330}, false}}},
      {"0 top mode between, up", 0, 3, {{300, -225}, {300, -120}, {-300, -225}, {-300, -120}}, 3, {-300, -225},
       {{2, {-300, -330}, false}}},
      // A reference whose branch runs straight down counts as right and is
      // the right column's last entry: the new topic goes after it, not
      // above the theme before the first right topic.
      {"vertical reference", 0, 0, {{300, -60}, {0, 120}, {-300, 60}, {-300, -40}}, 1, {0, 172.5},
       {{0, {300, -112.5}, false}, {1, {0, 67.5}, false}}},
  };
  RunSiblingCases(cases);
}

TEST(PlacementAmongSubTopics, RoomAboveBelowOrAroundTheBranchStart) {
  // The parent's branch ends at (200, 0), where its sub-topics start.
  const std::vector<SiblingCase> cases = {
      // A column entirely above: nothing moves, the new topic goes G plus
      // its height below the last end.
      {"above, after last", 0, 0, {{400, -170}, {400, -65}}, 1, {400, 40}, {}},
      {"above, after first", 0, 0, {{400, -170}, {400, -65}}, 0, {400, -65}, {{1, {400, 40}, false}}},
      // Entirely below: the reference and those before it move up.
      {"below, after first", 0, 0, {{400, 60}, {400, 165}}, 0, {400, 60}, {{0, {400, -45}, false}}},
      {"below, after last", 0, 0, {{400, 60}, {400, 165}}, -1, {400, 165},
       {{0, {400, -45}, false}, {1, {400, 60}, false}}},
      // Straddling: both halves move apart by half the room.
      {"straddling", 0, 0, {{400, -20}, {400, 85}}, 0, {400, 32.5},
       {{0, {400, -72.5}, false}, {1, {400, 137.5}, false}}},
  };
  RunSiblingCases(cases, 3, CDoubleRect(100, 200, -40, 0), CDoublePoint(200, 0));
}

// ---- Undo ----

TEST(PlacementUndo, SiblingsComeBackWithTheTopicMovedAcross) {
  // Two topics right of the theme and one left: adding after the first
  // right one moves the last right one across and the left one aside.
  move_scene::Scene s;
  CMapObject* theme = s.AddTheme(2);
  CGroupObject* first = s.AddTopic(3, {400, 0}, theme);
  CGroupObject* second = s.AddTopic(4, {400, 100}, theme);
  CGroupObject* left = s.AddTopic(5, {-300, 50}, theme);
  CGroupObject* topic = s.AddTopic(6, {100, 50}, nullptr);
  const std::vector<CGroupObject*> siblings = {first, second, left};
  std::vector<CDoublePoint> before;
  for (CGroupObject* sibling : siblings) before.push_back(move_scene::Place(sibling));

  s.document->BeginUndoStep();
  s.context.BeginBatchEdit(nullptr);
  s.operations.SetPageContext(&s.context);
  s.operations.PlaceNewTopic(topic, theme, first);
  s.operations.SetPageContext(nullptr);
  s.context.EndBatchEdit();
  s.document->EndUndoStep();
  ASSERT_LT(move_scene::Place(second).x, 100);
  EXPECT_NE(before[2].y, move_scene::Place(left).y);

  s.UndoStep();
  for (std::size_t i = 0; i < siblings.size(); ++i) ExpectNear(before[i], move_scene::Place(siblings[i]), "sibling");
  // The topic moved back follows the theme by formulas again.
  EXPECT_NE(-1, second->GetControlRow(1)->X.GetFormula().Find("Controls.X1+"));
}

// ---- Column operations on their own ----

TEST(PlacementColumns, PendingShiftMovesEveryEntryOnlyWhenNotZero) {
  for (double shift : {0.0, 20.0}) {
    SCOPED_TRACE(shift);
    PlacementScene scene(1);
    CMapObject* theme = scene.MakeTheme();
    TestGroup* a = scene.AddChild({300, -200});
    TestGroup* b = scene.AddChild({300, 100});
    TestGroup* topic = scene.MakeNewTopic();
    CMapObjectArray column;
    column.Add(a);
    column.Add(b);
    CUndoStep* step = scene.page.drawing.GetUndoList()->BeginStep();
    CDoublePoint position(300, -200);
    EXPECT_TRUE(scene.ops.InsertIntoColumnDown(topic, theme, column, 0, shift, position, -1));
    // Room is left between the two: the new topic's top G below a's box.
    EXPECT_DOUBLE_EQ(-200 + shift + 65 + 40, position.y);
    EXPECT_DOUBLE_EQ(300, position.x);
    EXPECT_DOUBLE_EQ(-200 + shift, EndOf(a).y);
    EXPECT_DOUBLE_EQ(100 + shift, EndOf(b).y);
    EXPECT_EQ(shift == 0 ? 0u : 2u, ControlMoves(*step).size());
    scene.page.drawing.GetUndoList()->DiscardStep();
  }
}

TEST(PlacementColumns, EmptyColumnsChangeNothing) {
  PlacementScene scene(1);
  CMapObject* theme = scene.MakeTheme();
  TestGroup* topic = scene.MakeNewTopic();
  CMapObjectArray empty;
  CDoublePoint position(7, 8);
  EXPECT_FALSE(scene.ops.InsertIntoColumnDown(topic, theme, empty, -1, 5, position, -1));
  EXPECT_FALSE(scene.ops.InsertIntoColumnUp(topic, theme, empty, -1, 5, position, -1));
  EXPECT_FALSE(scene.ops.MakeRoomInSubBranches(topic, empty, -1, position));
  ExpectNear({7, 8}, position, "untouched");
  // Placing at an end of an empty column starts the side instead; in the
  // top arrangement that is above the theme.
  scene.page.drawing.SetArrangementMode(3);
  scene.ops.PlaceBeforeFirstUp(topic, theme, empty, true, 0, position, -1);
  ExpectNear({-300, -115}, position, "left first");
  scene.ops.PlaceAfterLastDown(topic, theme, empty, false, 0, position, -1);
  ExpectNear({300, -115}, position, "right first");
}

TEST(PlacementColumns, TakeOutShiftByMode) {
  struct Row {
    int mode;
    double up;
    double down;
  } rows[] = {
      {3, 0, 105}, {4, -105, 0}, {0, -52.5, 52.5}, {1, -52.5, 52.5},
      // -1 is the drawing's mode, here 4.
      {-1, -105, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    PlacementScene scene(1, 0, 4);
    scene.MakeTheme();
    TestGroup* a = scene.AddChild({300, -60});
    TestGroup* b = scene.AddChild({300, 45});
    CMapObjectArray column;
    column.Add(a);
    column.Add(b);
    EXPECT_DOUBLE_EQ(row.up, scene.ops.TakeOutShiftUp(column, 0, row.mode));
    ASSERT_EQ(1, column.GetSize());
    EXPECT_EQ(b, column[0]);
    EXPECT_DOUBLE_EQ(row.down, scene.ops.TakeOutShiftDown(column, 0, row.mode));
    EXPECT_EQ(0, column.GetSize());
    // The topics taken out stay where they were.
    EXPECT_DOUBLE_EQ(-60, EndOf(a).y);
  }
}

// ---- Every order, mode and size ----

// Ends of 1, 2, 3 and 5 main topics spread on both sides, as a map laid
// out by hand would have them.
const std::vector<std::vector<CDoublePoint>> kThemes = {
    {{300, -60}},
    {{300, -60}, {-300, 0}},
    {{300, -60}, {300, 45}, {-300, 0}},
    {{300, -150}, {300, -45}, {300, 60}, {-300, 80}, {-300, -25}},
};

struct Outcome {
  CDoublePoint place;
  std::vector<CDoublePoint> ends;
  std::vector<int> rightBefore;
  std::vector<int> rightAfter;
  // The side of the reference named by the case (null: none named).
  int referenceRight = -1;
  size_t records = 0;
  size_t movedInColumn = 0;
};

Outcome PlaceOnTheme(double k, int order, int mode, const std::vector<CDoublePoint>& ends, int reference) {
  PlacementScene scene(k, order, mode);
  CMapObject* theme = scene.MakeTheme();
  for (const CDoublePoint& end : ends) scene.AddChild(end);
  TestGroup* topic = scene.MakeNewTopic();
  CMapObject* r = reference >= 0 ? scene.children[static_cast<std::size_t>(reference)] : nullptr;
  Outcome outcome;
  for (TestGroup* child : scene.children) outcome.rightBefore.push_back(EndOf(child).x >= 0);
  if (reference >= 0) outcome.referenceRight = outcome.rightBefore[static_cast<std::size_t>(reference)];
  CUndoStep* step = scene.page.drawing.GetUndoList()->BeginStep();
  scene.ops.PlaceNewTopic(topic, theme, r);
  outcome.place = EndOf(topic);
  const std::vector<Recorded> records = ControlMoves(*step);
  outcome.records = records.size();
  for (std::size_t i = 0; i < scene.children.size(); ++i) {
    const CDoublePoint end = EndOf(scene.children[i]);
    outcome.ends.push_back(end);
    outcome.rightAfter.push_back(end.x >= 0);
    const CDoublePoint before = scene.Scaled(ends[i]);
    // A topic that stayed on its side and moved was moved in its column,
    // once, and its record holds where it was.
    if (outcome.rightAfter.back() == outcome.rightBefore[i] && std::fabs(end.y - before.y) > kTolerance) {
      ++outcome.movedInColumn;
      int found = 0;
      for (const Recorded& record : records) {
        if (record.target != scene.children[i]) continue;
        ++found;
        EXPECT_NEAR(before.y, record.point.y, kTolerance);
        EXPECT_NEAR(before.x, record.point.x, kTolerance);
      }
      EXPECT_EQ(1, found);
    }
  }
  scene.page.drawing.GetUndoList()->DiscardStep();
  return outcome;
}

TEST(PlacementMatrix, EveryOrderModeAndSize) {
  for (int order = 0; order < 6; ++order) {
    for (int mode = 0; mode < 5; ++mode) {
      for (const auto& ends : kThemes) {
        for (int reference = -1; reference < static_cast<int>(ends.size()); ++reference) {
          const std::string what = "order " + std::to_string(order) + " mode " + std::to_string(mode) + " topics " +
                                   std::to_string(ends.size()) + " reference " + std::to_string(reference);
          SCOPED_TRACE(what);
          const Outcome one = PlaceOnTheme(1, order, mode, ends, reference);
          const Outcome two = PlaceOnTheme(2, order, mode, ends, reference);
          // Scale 2 on a map twice as large is the same map twice as large:
          // the spacing is scaled once.
          ExpectNear(CDoublePoint(one.place.x * 2, one.place.y * 2), two.place, "new topic at scale 2");
          for (std::size_t i = 0; i < ends.size(); ++i)
            ExpectNear(CDoublePoint(one.ends[i].x * 2, one.ends[i].y * 2), two.ends[i], "child at scale 2");
          // Only moves within a column are recorded as control moves.
          EXPECT_EQ(one.movedInColumn, one.records);

          int rightAfter = one.place.x >= 0 ? 1 : 0;
          for (std::size_t i = 0; i < ends.size(); ++i) {
            rightAfter += one.rightAfter[i];
            // The right arrangement never sends a topic left, the left one
            // never right.
            if (mode == 2 && one.rightBefore[i]) EXPECT_TRUE(one.rightAfter[i]) << i;
            if (mode == 1 && !one.rightBefore[i]) EXPECT_FALSE(one.rightAfter[i]) << i;
          }
          if (mode == 2 && one.referenceRight == 1) EXPECT_GE(one.place.x, 0);
          if (mode == 1 && one.referenceRight == 0) EXPECT_LT(one.place.x, 0);
          // With one column a side, balanced sides stay balanced (the
          // first two topics may share a side).
          const int total = static_cast<int>(ends.size()) + 1;
          if ((mode == 0 || mode >= 3) && order != 1 && order != 3 && total >= 3)
            EXPECT_LE(std::abs(2 * rightAfter - total), 1) << "right " << rightAfter << " of " << total;
        }
      }
    }
  }
}

}  // namespace
