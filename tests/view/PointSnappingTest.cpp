// Snapping one page point: the grid, ruler subdivisions, guides and the
// points of objects, with the tolerance and the rules that rank them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "core/BatchEditScope.h"
#include "core/CMapPage.h"
#include "tests/view/PointSnappingSupport.h"
#include "view/snapping/SnapCandidateIndex.h"

namespace {

using namespace snapping_support;

// The page every case searches: the 100-unit grid, a horizontal guide at
// y 210 and a vertical one at x 610 (crossing 10 units off the grid node
// (600, 200)), a box of 200 by 100 at (1012, 1030), and a 400-unit group
// at (2000, 2000) holding a 100-unit box at (130, 140) of its frame.
class PointSnapping : public SnapFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because it opens the view and binds m_root and m_context, which
    // every helper called below uses.
    SnapFixture::SetUp();
    AddGuide(true, 210);
    AddGuide(false, 610);
    m_box = AddBox(m_root, 1012, 1030, 200, 100);
    m_group = AddGroup(2000, 2000, 400, 400);
    m_member = AddBox(m_group, 130, 140, 100, 100);
  }

  CShapeObject* m_box = nullptr;
  CGroupObject* m_group = nullptr;
  CShapeObject* m_member = nullptr;
};

struct SnapCase {
  const char* name;
  CDoublePoint point;
  // The value SnapPoint must return: 0 when nothing is in reach, 1 in the rows where one line, a
  // cell centre or ruler subdivisions decide, 3 where a node, a crossing, an object's point or an
  // outline does. It does not tell whether the point moved: (300, 400) already lies on a node,
  // stays put and still gives 3.
  int kind;
  // Compared exactly, with no margin, so a snap has to land on the target's very coordinates.
  CDoublePoint snapped;
  // Switches changed from the view's defaults: (index, value).
  std::vector<std::pair<int, int>> switches = {};
  // Spacings are in pixels, so their size on the page depends on the zoom: 40 pixels are 100 page
  // units at zoom 1 and 50 at zoom 2. A 0 in either direction turns off the other snaps too, not
  // just the grid.
  double spacingX = 40.0;
  double spacingY = 40.0;
  int unit = UnitMillimeters;
  double zoom = 1.0;
  int dragMode = 0;
  // Marks m_box as part of the drag, which takes it out of the targets.
  bool boxDragged = false;
  // Makes m_member a focus member of the context; without that the boxes inside a group offer no
  // points.
  bool memberPicked = false;
};

TEST_F(PointSnapping, PointsSnapToTheBestTargetWithinTolerance) {
  // Checks the premise of the two member rows: the group's corner at 2000 plus the box's offsets
  // of 130 and 140 must give (2130, 2140) on the page. If the placing changes, this fails instead
  // of a puzzling snap result.
  CDoublePoint member;
  m_member->LocalToWorld(&member, CDoublePoint(0, 0));
  ASSERT_DOUBLE_EQ(member.x, 2130);
  ASSERT_DOUBLE_EQ(member.y, 2140);

  // Large enough to show that the nearest node is still found exactly, while a double can still
  // hold the offsets of 4 and 3 units added to it.
  const double far = 1e12;
  const SnapCase cases[] = {
      {"grid spacing x of 0 turns every snap off", {605, 205}, 0, {605, 205}, {{kSnapHandles, 1}}, 0.0},
      {"grid spacing y of 0 turns every snap off", {605, 205}, 0, {605, 205}, {{kSnapHandles, 1}}, 40.0, 0.0},
      {"a point on a grid node stays", {300, 400}, 3, {300, 400}},
      {"the cell centre beyond tolerance is rejected", {130, 170}, 0, {130, 170}},
      {"the cell centre within tolerance", {146, 153}, 1, {150, 150}},
      {"a grid line", {105, 150}, 1, {100, 150}},
      {"negative points search toward more negative nodes", {-104, -193}, 3, {-100, -200}},
      {"ruler subdivisions with the grid off", {23, 37}, 1, {20, 40}, {{kSnapGrid, 0}, {kSnapSubdivisions, 1}}},
      {"ruler subdivisions unused with the grid on", {23, 37}, 0, {23, 37}, {{kSnapSubdivisions, 1}}},
      {"yards subdivide in eighths", {23, 37}, 1, {25, 37.5}, {{kSnapGrid, 0}, {kSnapSubdivisions, 1}}, 40.0,
       40.0, UnitYards},
      {"a guide crossing beats an equally distant grid node", {605, 205}, 3, {610, 210}},
      {"a guide crossing a grid line", {697, 214}, 3, {700, 210}},
      {"a single guide line", {350, 214}, 1, {350, 210}},
      {"an object point beats a nearer grid line", {1005, 1032}, 3, {1012, 1030}, {{kSnapHandles, 1}}},
      {"a dragged object is not a target", {1005, 1032}, 1, {1000, 1032}, {{kSnapHandles, 1}}, 40.0, 40.0,
       UnitMillimeters, 1.0, 0, true},
      {"the outline of a shape", {1150, 1036}, 3, {1150, 1030}, {{kSnapGeometry, 1}}},
      {"edge middles while a connector is drawn", {1016, 1083}, 3, {1012, 1080}, {}, 40.0, 40.0, UnitMillimeters,
       1.0, 15},
      {"no edge middles otherwise", {1016, 1083}, 0, {1016, 1083}},
      {"the corner of a member picked in its group", {2134, 2137}, 3, {2130, 2140}, {{kSnapHandles, 1}}, 40.0, 40.0,
       UnitMillimeters, 1.0, 0, false, true},
      {"members not picked are not searched", {2134, 2137}, 0, {2134, 2137}, {{kSnapHandles, 1}}},
      {"tolerance and grid at zoom 1", {107, 100}, 3, {100, 100}},
      {"tolerance and grid shrink at zoom 2", {107, 100}, 1, {107, 100}, {}, 40.0, 40.0, UnitMillimeters, 2.0},
      {"a point far off the page", {far + 4, -far - 3}, 3, {far, -far}},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the row's own values, since it rewrites the snap switches, the spacings and
    // the drag mode that they change.
    ResetView();
    for (const auto& [index, value] : c.switches) m_view->m_snapOptions[index] = value;
    m_view->m_gridSpacing[0] = c.spacingX;
    m_view->m_gridSpacing[1] = c.spacingY;
    // The unit, the zoom, the box's drag part and the focus members are not touched by ResetView.
    // They are set again for every row, so that nothing leaks from the row before.
    m_document->m_Drawing.SetMeasureUnit(c.unit);
    m_context->SetZoom(c.zoom);
    m_context->UpdateScale();
    m_context->SetDragMode(c.dragMode);
    m_box->SetDragPart(c.boxDragged ? DRAG_MOVE : -1);
    m_context->ClearFocusMembers();
    if (c.memberPicked) m_context->AddFocusMember(m_member);

    // SnapPoint moves the point it is given, so each row hands it a copy.
    CDoublePoint point = c.point;
    EXPECT_EQ(m_view->SnapPoint(point), c.kind);
    EXPECT_EQ(point.x, c.snapped.x);
    EXPECT_EQ(point.y, c.snapped.y);
  }
}

// One coordinate that is not finite rejects the whole point, even where the other alone would
// snap: 205 is 5 units from the guide at 210, and 0 lies on a grid line.
TEST_F(PointSnapping, PointsThatAreNotFiniteStayUnsnapped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (CDoublePoint given : {CDoublePoint(nan, 205), CDoublePoint(605, nan), CDoublePoint(inf, 0),
                             CDoublePoint(0, -inf)}) {
    CDoublePoint point = given;
    EXPECT_EQ(m_view->SnapPoint(point), 0);
    // A NaN never equals itself, so an unchanged NaN has to be recognised by isnan.
    EXPECT_TRUE(point.x == given.x || (std::isnan(point.x) && std::isnan(given.x)));
    EXPECT_TRUE(point.y == given.y || (std::isnan(point.y) && std::isnan(given.y)));
  }
}

// Alt flips the switch for as long as it is held: snapping happens when exactly one of the two is
// on. The point (105, 150) is 5 units from the grid line x 100, so a snap shows as a move to (100,
// 150).
TEST_F(PointSnapping, AltInvertsTheSnapSwitchForTheCurrentDragPoint) {
  struct AltCase {
    int snapOn;
    bool alt;
    CDoublePoint expected;
  };
  const AltCase cases[] = {
      {1, false, {100, 150}},
      {1, true, {105, 150}},
      {0, false, {105, 150}},
      {0, true, {100, 150}},
  };
  for (const AltCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "snap " << c.snapOn << " alt " << c.alt);
    m_view->m_snapOptions[kSnapOn] = c.snapOn;
    m_view->m_ptDragCur = CDoublePoint(105, 150);
    // The key has to be down while the snap runs, and goes up again before the next row, which
    // would otherwise start with the switch inverted.
    if (c.alt) HoldAlt();
    m_view->SnapCurrentDragPoint();
    if (c.alt) ReleaseAlt();
    EXPECT_EQ(m_view->m_ptDragCur, c.expected);
  }
}

// Stricter than comparing with ==, which takes 0.0 and -0.0 as equal.
bool SameBits(const CDoublePoint& a, const CDoublePoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A drag step's snaps ask the candidate index for the members near each
// point; they must land where the walk of every member lands, bit for bit,
// whatever edits and undos came before the step.
TEST_F(SnapFixture, IndexedSnapsLandWhereTheWalkOfEveryMemberLands) {
  // A fixed seed makes a failing run repeatable with the same build. The language leaves the order
  // in which call arguments are evaluated open, so another compiler may lay out a different page.
  std::mt19937 random(4711);
  auto uniform = [&random](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
  // Both ends of the distribution are included, hence count - 1. The count must be at least 1, so
  // callers check for empty lists first.
  auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };

  std::vector<CMapObject*> objects;
  for (int i = 0; i < 40; ++i) {
    // Every seventh box has no width, so that its left and right frame points coincide and tie for
    // the nearest.
    const double w = i % 7 == 0 ? 0.0 : uniform(5, 300);
    objects.push_back(AddBox(m_root, uniform(-500, 3000), uniform(-500, 3000), w, uniform(0, 200)));
  }
  for (int i = 0; i < 8; ++i) {
    CGroupObject* group = AddGroup(uniform(0, 2500), uniform(0, 2500), uniform(50, 600), uniform(50, 600));
    // Groups hold one, two or three boxes in turn, and these may stick out of the group's own
    // frame. Only the group goes into the list, so its members move with it and are not edited by
    // themselves.
    for (int m = 0; m < 1 + i % 3; ++m) AddBox(group, uniform(-100, 400), uniform(-100, 400), uniform(1, 200), uniform(1, 200));
    objects.push_back(group);
  }
  for (int i = 0; i < 6; ++i)
    objects.push_back(AddLine(CDoublePoint(uniform(0, 3000), uniform(0, 3000)), CDoublePoint(uniform(0, 3000), uniform(0, 3000)),
                              CDoublePoint(uniform(0, 3000), uniform(0, 3000))));
  // Shapes with no vertices offer none.
  for (int i = 0; i < 3; ++i) {
    CShapeObject* bare = AddBox(m_root, uniform(1000, 3000), uniform(1000, 3000), 40, 40);
    // Removes the only geometry section.
    bare->DeleteSection(0);
    objects.push_back(bare);
  }
  AddGuide(true, 1210);

  struct Setting {
    const char* name;
    std::vector<std::pair<int, int>> switches;
    int dragMode;
    // Goes into the drawing's m_Command33231 as it is.
    int allPoints;
  };
  // Where a setting turns the grid off, kSnapGrid has to be the first entry of its switches: the
  // count of object snaps below looks only at that entry.
  const Setting settings[] = {
      {"every object snap, a connector drawn", {{kSnapGrid, 0}, {kSnapGeometry, 1}, {kSnapHandles, 1}, {kSnapVertices, 1}}, 15, 1},
      {"vertices and handles over the grid", {{kSnapHandles, 1}, {kSnapVertices, 1}}, 0, 0},
      {"connection points only", {{kSnapGrid, 0}, {kSnapGuides, 0}}, 0, 1},
      {"outlines only", {{kSnapGrid, 0}, {kSnapConnections, 0}, {kSnapGeometry, 1}}, 0, 0},
  };
  CUndoList* undo = m_document->m_Drawing.GetUndoList();
  int objectSnaps = 0;
  for (int round = 0; round < 12; ++round) {
    for (int edit = 0; edit < 6; ++edit) {
      CMapObject* object = objects[static_cast<size_t>(pick(static_cast<int>(objects.size())))];
      // The batch lies inside the undo step and is ended by hand. Its destructor would run only at
      // the end of the loop body, after CommitStep, and anything it still changed would then fall
      // outside the step.
      undo->BeginStep();
      // As a command edits: in a batch.
      CBatchEditScope batch(m_context);
      switch (pick(3)) {
        case 0:
          object->MoveByUndoable(uniform(-400, 400), uniform(-400, 400));
          break;
        case 1:
          object->TurnBy(uniform(-3.2, 3.2));
          break;
        default:
          // Connection points may lie well outside the shape.
          object->AddConnectionPointAt(CDoublePoint(uniform(-500, 3500), uniform(-500, 3500)));
          break;
      }
      batch.End();
      undo->CommitStep();
    }
    // Every third round also takes a step back, so four of the twelve rounds compare after an undo
    // rather than after a plain edit.
    if (round % 3 == 2) m_view->OnEditUndo();

    for (const Setting& setting : settings) {
      SCOPED_TRACE(testing::Message() << "round " << round << ": " << setting.name);
      // The defaults go in first and the setting's switches over them. m_Command33231 is not among
      // the things reset, so each setting writes it.
      ResetView();
      for (const auto& [index, value] : setting.switches) m_view->m_snapOptions[index] = value;
      m_context->SetDragMode(setting.dragMode);
      m_document->m_Drawing.m_Command33231 = setting.allPoints;

      // Points anywhere, and points a little off the objects' frame points
      // and connection points.
      std::vector<CDoublePoint> points;
      for (int i = 0; i < 30; ++i) points.emplace_back(uniform(-600, 3600), uniform(-600, 3600));
      // Adds a page point up to 12 units off in each direction from a point of the object's own
      // frame. With a reach of 10 units, some of these fall within it and others just outside.
      auto near = [&](const CMapObject* object, double x, double y) {
        CDoublePoint page;
        object->LocalToWorld(&page, CDoublePoint(x, y));
        points.emplace_back(page.x + uniform(-12, 12), page.y + uniform(-12, 12));
      };
      for (int i = 0; i < 60; ++i) {
        CMapObject* object = objects[static_cast<size_t>(pick(static_cast<int>(objects.size())))];
        // A range of no entries cannot be picked from, so objects without frame points are passed
        // over; the same holds for connection points below.
        if (object->m_ShapePoints.GetSize() > 0) {
          const CShapePoint frame = object->m_ShapePoints.GetAt(pick(object->m_ShapePoints.GetSize()));
          near(object, frame.X, frame.Y);
        }
        if (object->GetConnectionPointCount() > 0) {
          const CConnectionPointRow* row = object->GetConnectionPoint(pick(object->GetConnectionPointCount()));
          near(object, row->X.GetValue(), row->Y.GetValue());
        }
      }
      // The answers of the walk are taken first, before the scope exists, because inside the scope
      // the same call asks the index. Both start from the same unsnapped points.
      std::vector<CDoublePoint> walked = points;
      std::vector<int> walkedKinds;
      for (CDoublePoint& point : walked) walkedKinds.push_back(m_view->SnapPoint(point));
      // Lives to the end of this setting's pass, so the switches and the objects do not change
      // while it is in use.
      CSnapCandidateScope scope(*m_view);
      for (size_t i = 0; i < points.size(); ++i) {
        CDoublePoint indexed = points[i];
        EXPECT_EQ(m_view->SnapPoint(indexed), walkedKinds[i]) << points[i].x << ", " << points[i].y;
        EXPECT_TRUE(SameBits(indexed, walked[i])) << points[i].x << ", " << points[i].y;
        // With the grid off, a 3 cannot come from a grid node, so it is counted as a snap to an
        // object. The setting that keeps the grid on is left out of the count.
        if (walkedKinds[i] == 3 && setting.switches[0].first == kSnapGrid) ++objectSnaps;
      }
    }
  }
  // The comparison means something only where objects were snapped to.
  EXPECT_GT(objectSnaps, 200);
}

// The index a drag keeps from one pointer move to the next answers as the
// walk of every member, bit for bit, whatever came between the moves:
// commands, undo and redo, layers shown and hidden, another page shown,
// and the unbatched steps of a drag on what takes part in it, at the root
// or inside a group.
TEST_F(SnapFixture, AKeptIndexAnswersAsTheWalkAfterEveryEditBetweenDragSteps) {
  std::mt19937 random(2606);
  auto uniform = [&random](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };

  std::vector<CMapObject*> objects;
  std::vector<CShapeObject*> nested;
  // Used for the first thirty boxes and again as the add command. The layers 0 to 2 are the ones
  // the layer step switches.
  auto addBox = [&] {
    CShapeObject* box = AddBox(m_root, uniform(-500, 3000), uniform(-500, 3000), uniform(5, 300), uniform(0, 200));
    box->SetLayer(pick(3), false, false);
    objects.push_back(box);
  };
  for (int i = 0; i < 30; ++i) addBox();
  for (int i = 0; i < 6; ++i) {
    CGroupObject* group = AddGroup(uniform(0, 2500), uniform(0, 2500), uniform(50, 600), uniform(50, 600));
    // Boxes inside groups are listed apart from the root's objects, because they are moved only by
    // the drag steps inside a group.
    for (int m = 0; m < 2; ++m)
      nested.push_back(AddBox(group, uniform(-100, 400), uniform(-100, 400), uniform(1, 200), uniform(1, 200)));
    objects.push_back(group);
  }
  for (int i = 0; i < 4; ++i)
    objects.push_back(AddLine(CDoublePoint(uniform(0, 3000), uniform(0, 3000)),
                              CDoublePoint(uniform(0, 3000), uniform(0, 3000)),
                              CDoublePoint(uniform(0, 3000), uniform(0, 3000))));
  AddGuide(true, 1210);
  // Another page, with a box where this page has none.
  CDrawing& drawing = m_document->m_Drawing;
  auto* other = new CMapPage;
  auto* otherRoot = new CGroupObject;
  other->SetRootGroup(otherRoot);
  other->SetDocument(m_document);
  other->SetPageId(drawing.TakeNextPageId());
  // Read before AddPage, so the value is the number of pages that were there before this one.
  other->SetPageValue(drawing.GetPageCount());
  drawing.AddPage(other);
  otherRoot->SetPageContext(m_context);
  const CPointTransform identity;
  // Given before the box is added, since placing a member goes through its group's frame. SetUp
  // does the same for the first page's root.
  otherRoot->SetWorldTransform(&identity);
  AddBox(otherRoot, 3300, 3300, 100, 100);

  // Set once for the whole test, as no step in the loop calls ResetView.
  m_view->m_snapOptions[kSnapGrid] = 0;
  for (const int option : {kSnapGeometry, kSnapHandles, kSnapVertices, kSnapConnections})
    m_view->m_snapOptions[option] = 1;
  drawing.m_ShowConnectionPoints = 1;
  drawing.m_Command33231 = 1;
  constexpr int kConnectorDrawn = 15;
  m_context->SetDragMode(kConnectorDrawn);

  // The checking switch and its counters are shared by the whole program. Restoring them in a
  // destructor also covers the assertion in the loop, which leaves the test at once, so later
  // tests do not inherit the checking or the counts.
  struct Checked {
    Checked() {
      CSnapCandidateIndex::ResetCheckCounts();
      CSnapCandidateIndex::SetCheckedAgainstWalk(true);
    }
    ~Checked() {
      CSnapCandidateIndex::SetCheckedAgainstWalk(false);
      CSnapCandidateIndex::ResetCheckCounts();
    }
  } checked;
  CUndoList* undo = drawing.GetUndoList();
  auto command = [&](auto edit) {
    undo->BeginStep();
    CBatchEditScope batch(m_context);
    edit();
    batch.End();
    undo->CommitStep();
  };
  // What a drag step does to what it moves: no batch, no undo.
  auto dragStep = [&](CMapObject* object) {
    object->SetDragPart(DRAG_MOVE);
    object->MoveByOffset(uniform(-300, 300), uniform(-300, 300));
  };
  std::vector<CMapObject*> dragged;
  int objectSnaps = 0;
  // Indexed by kind to name the last edit in a failure message, so the order must follow the case
  // labels, and the count must match the 13 that kind is picked from.
  const char* const kinds[] = {"move",          "turn",       "resize",    "connection point", "add",
                               "delete",        "undo",       "redo",      "layer",            "other page",
                               "drag at root",  "drag inside", "drag ends"};
  for (int step = 0; step < 120; ++step) {
    CMapObject* object = objects[static_cast<size_t>(pick(static_cast<int>(objects.size())))];
    const int kind = pick(13);
    switch (kind) {
      case 0: command([&] { object->MoveByUndoable(uniform(-400, 400), uniform(-400, 400)); }); break;
      case 1: command([&] { object->TurnBy(uniform(-3.2, 3.2)); }); break;
      case 2:
        command([&] {
          // The cell is written directly, so the context has to be told of the change afterwards,
          // when the new width can already be read.
          object->m_Cells.Width.SetDouble(uniform(1, 400));
          m_context->CellChanged(&object->m_Cells.Width, object);
        });
        break;
      case 3:
        command([&] { object->AddConnectionPointAt(CDoublePoint(uniform(-500, 3500), uniform(-500, 3500))); });
        break;
      case 4: command(addBox); break;
      case 5:
        // An object in the drag is not deleted, because the dragged list still points to it. The
        // size limit keeps the list from running empty: with 20 objects one more delete leaves 19,
        // and further ones are skipped until boxes are added.
        if (object->m_DragPart != -1 || objects.size() < 20) break;
        // The delete command works on the selection, so the object must be the only one in it.
        m_view->ClearSelection(-1);
        m_view->AddToSelection(object, 1, 1);
        m_view->OnEditDelete();
        m_view->ClearSelection(-1);
        // Taken off the list so that later steps do not pick it, even if an undo brings it back to
        // the page.
        objects.erase(std::find(objects.begin(), objects.end(), object));
        break;
      case 6: m_view->OnEditUndo(); break;
      case 7: m_view->OnEditRedo(); break;
      case 8: drawing.SetLayerVisible(pick(3), static_cast<BYTE>(drawing.IsLayerVisible(0) == 0 ? 1 : 0)); break;
      // Lasts for this step's snaps only; the end of the loop body shows the first page again. The
      // kept index thus meets a change of page twice, once each way.
      case 9: m_view->m_pRootGroup = otherRoot; break;
      case 10:
      case 11: {
        // A new part of the drag, or the next step of one.
        CMapObject* moved = kind == 10 ? object : nested[static_cast<size_t>(pick(static_cast<int>(nested.size())))];
        // About half the time an object already in the drag moves again, as in a drag of several
        // steps. The test for an empty list comes first, so the inner pick always has something to
        // choose from.
        if (!dragged.empty() && pick(2) == 0)
          moved = dragged[static_cast<size_t>(pick(static_cast<int>(dragged.size())))];
        dragStep(moved);
        // An object moved several times is listed several times, which does no harm: ending the
        // drag just sets its drag part to -1 again.
        dragged.push_back(moved);
        break;
      }
      default:
        // The drag ends as a move's does: the moved objects settle in a
        // batch and leave the drag.
        command([&] {
          for (CMapObject* moved : dragged) moved->SetDragPart(-1);
        });
        dragged.clear();
        break;
    }
    // The steps of a drag: lone snaps, and runs of them.
    for (int run = 0; run < 2; ++run) {
      std::vector<CDoublePoint> points;
      for (int i = 0; i < 10; ++i) points.emplace_back(uniform(-600, 3600), uniform(-600, 3600));
      for (int i = 0; i < 35; ++i) {
        // Ten of the 35 points are aimed at boxes inside groups, the others at objects of the
        // root.
        CMapObject* near = i < 10 ? nested[static_cast<size_t>(pick(static_cast<int>(nested.size())))]
                                  : objects[static_cast<size_t>(pick(static_cast<int>(objects.size())))];
        if (near->m_ShapePoints.GetSize() == 0) continue;
        const CShapePoint frame = near->m_ShapePoints.GetAt(pick(near->m_ShapePoints.GetSize()));
        CDoublePoint page;
        near->LocalToWorld(&page, CDoublePoint(frame.X, frame.Y));
        points.emplace_back(page.x + uniform(-12, 12), page.y + uniform(-12, 12));
      }
      // Beside a corner of each box inside a group, which may be moving.
      for (CShapeObject* member : nested) {
        CDoublePoint corner;
        member->LocalToWorld(&corner, CDoublePoint(member->m_ShapePoints.GetAt(0).X, member->m_ShapePoints.GetAt(0).Y));
        points.emplace_back(corner.x + uniform(-3, 3), corner.y + uniform(-3, 3));
      }
      // Optional, so that the scope can be left out of the first run and still ends with the
      // second, before the next edit.
      std::optional<CSnapCandidateScope> scope;
      if (run == 1) scope.emplace(*m_view);
      for (CDoublePoint point : points)
        if (m_view->SnapPoint(point) == 3) ++objectSnaps;
    }
    // Stops at the first mismatch, while the message still names the edit that came before it. The
    // counter is never reset inside the loop, so every later step would fail as well.
    ASSERT_EQ(CSnapCandidateIndex::MismatchedAnswers(), 0) << "step " << step << " after " << kinds[kind];
    m_view->m_pRootGroup = m_root;
  }
  // The loop may end in the middle of a drag, so the marks still set are taken off here.
  for (CMapObject* moved : dragged) moved->SetDragPart(-1);
  // Guards against a run in which the index was hardly asked, where no mismatches would prove
  // nothing.
  EXPECT_GT(CSnapCandidateIndex::CheckedAnswers(), 3000);
  // The comparison means something only where objects were snapped to.
  EXPECT_GT(objectSnaps, 500);
}

// The index asks only the members whose points can lie within reach.
TEST_F(SnapFixture, CandidateIndexLeavesOutMembersOutOfReach) {
  CShapeObject* near = AddBox(m_root, 100, 100, 50, 50);
  AddBox(m_root, 2000, 2000, 50, 50);
  CGroupObject* group = AddGroup(900, 900, 100, 100);
  AddBox(group, 10, 10, 20, 20);
  CShapeObject* bare = AddBox(m_root, 3000, 3000, 40, 40);
  bare->DeleteSection(0);
  ASSERT_NE(near, nullptr);

  CSnapCandidateIndex index;
  CSnapCandidateIndex::Offers offers;
  offers.vertices = true;
  offers.frame = true;
  // Members are numbered in the order they were added to the root: the near box is 0, the far one
  // 1, the group 2 and the bare shape 3. The box inside the group has no number of its own.
  index.Build(m_root, offers);
  struct Case {
    CDoublePoint point;
    std::vector<int> members;
  };
  // The reach is 100 units around each point. (1000, 1000) is the group's own far corner and finds
  // 2; (500, 500) is more than 490 units from every box and finds none. (3, -4) is 5 units from
  // the page origin but about 142 from the near box's corner, so an answer there could only come
  // from an origin wrongly taken as a vertex.
  const Case cases[] = {
      {{95, 95}, {0}},
      {{125, 160}, {0}},
      {{500, 500}, {}},
      {{1000, 1000}, {2}},
      {{2045, 2060}, {1}},
      // The bare shape has no vertex, and the page origin stands for none.
      {{3, -4}, {}},
  };
  for (const Case& c : cases) {
    std::vector<int> found;
    // Next hands out one member per call until none is left. A member appears once even when
    // several of its points are in reach, as for (95, 95), where the box's corner and the middle
    // of its top edge both are.
    CSnapCandidateIndex::Nearest nearest(index, c.point, 100.0);
    int member = 0;
    double bound = 0.0;
    while (nearest.Next(member, bound)) found.push_back(member);
    EXPECT_EQ(found, c.members) << c.point.x << ", " << c.point.y;
  }
}

}  // namespace
