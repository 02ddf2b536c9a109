// The three calls of a drag: the resize frame's handles, a line's thickness,
// what preparing frees and releases, a new line's begin, what finishing
// writes back and owes.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

constexpr double kMapObjectDragPi = std::numbers::pi;
// The shift is on an unsigned 1, so n may run from 0 to 31; the state flags tested below go up to
// bit 28.
constexpr UINT Bit(int n) { return 1u << n; }

// Here x and y place the pin, which sits in the middle of the box, so (0, 0, 40, 20) covers
// -20..20 by -10..10. The cells are written first because the three calls at the end work from the
// finished values.
TestBox* MapObjectDragPlaceBox(TestGroup& group, int id, double x, double y, double w, double h) {
  auto* box = group.Add<TestBox>(id);
  box->m_Cells.Width.SetDouble(w);
  box->m_Cells.Height.SetDouble(h);
  box->m_Cells.LocPinX.SetDouble(w / 2);
  box->m_Cells.LocPinY.SetDouble(h / 2);
  box->m_Cells.OriginX.SetDouble(x);
  box->m_Cells.OriginY.SetDouble(y);
  box->ResetChildOffset();
  box->UpdateHandlePoints();
  box->UpdateGeometry();
  return box;
}

// Writes the four end cells and nothing else. A test that needs a thickness or a pin on the line
// sets Width, Height and LocPin itself.
TestLine* PlaceLine(TestGroup& group, int id, CDoublePoint begin, CDoublePoint end) {
  auto* line = group.Add<TestLine>(id);
  line->LineEnds().BeginX.SetDouble(begin.x);
  line->LineEnds().BeginY.SetDouble(begin.y);
  line->LineEnds().EndX.SetDouble(end.x);
  line->LineEnds().EndY.SetDouble(end.y);
  return line;
}

// ASSERT_TRUE returns from this helper only, so a formula that fails to compile marks the test as
// failed but the calling test runs on.
void GiveFormula(CMapObject* object, CCell& cell, const char* text) {
  cell.SetFormula(text);
  ASSERT_TRUE(cell.CompileFormula(object));
}

bool HasFormula(const CCell& cell) { return cell.HasKind(CellFormula); }

// Counts the records that match both code and value. A null step gives 0, because the loop
// condition tests the pointer before it asks for the size.
int CountCodes(const CUndoStep* step, int code, int value) {
  int count = 0;
  for (INT_PTR i = 0; step != nullptr && i < step->GetSize(); ++i)
    if (step->GetAt(i)->GetCode() == code && step->GetAt(i)->GetValue() == value) ++count;
  return count;
}

// ---- Resize frame ----

TEST(DragResizeFrame, EightHandlesWithToggleAndLockAspect) {
  struct Case {
    // Even numbers 0 to 6 are corners, odd numbers 1 to 7 are sides. Numbers outside 0..7, here 8
    // and -1, leave the frame at 100 × 50.
    int handle;
    // Toggle works in opposite ways: it frees the aspect at a corner but couples the sides at a
    // side handle. Handle 5 drawn to x = 150 gives 150 × 50 without it and 150 × 75 with it.
    // LockAspect couples them even when toggle is 0.
    int toggle;
    int locks;
    double angle;
    // For the turned case the pointer is turned too: frame point (150, 25) rotated by pi/2 is page
    // point (-25, 150), so the result matches the unturned handle 5.
    CDoublePoint page;
    double width, height;
    // The side or corner opposite the handle stays put. Handle 0 pulled past the far corner (100,
    // 50) stops at size 1 × 1, so the origin is (99, 49). A coupled side grows evenly both ways:
    // 25 more height moves the origin to y = -12.5.
    CDoublePoint origin;
  };
  // A 100 × 50 box whose frame origin is the page origin; scale 1.
  const Case cases[] = {
      {4, 0, 0, 0, {150, 100}, 200, 100, {0, 0}},
      {4, 1, 0, 0, {150, 100}, 150, 100, {0, 0}},
      {5, 0, 0, 0, {150, 25}, 150, 50, {0, 0}},
      {5, 1, 0, 0, {150, 25}, 150, 75, {0, -12.5}},
      {5, 0, LockAspect, 0, {150, 25}, 150, 75, {0, -12.5}},
      {5, 1, LockHeight, 0, {150, 25}, 150, 50, {0, 0}},
      {0, 1, 0, 0, {300, 300}, 1, 1, {99, 49}},
      {0, 0, 0, 0, {-100, -50}, 200, 100, {-100, -50}},
      {1, 0, 0, 0, {-50, 25}, 150, 50, {-50, 0}},
      {2, 0, 0, 0, {-100, 100}, 200, 100, {-100, 0}},
      {3, 0, 0, 0, {50, 100}, 100, 100, {0, 0}},
      {3, 1, 0, 0, {50, 100}, 200, 100, {-50, 0}},
      {6, 1, 0, 0, {200, -50}, 200, 100, {0, -50}},
      {7, 0, 0, 0, {50, -50}, 100, 100, {0, -50}},
      {7, 1, 0, 0, {50, -50}, 200, 100, {-50, -50}},
      {4, 0, LockAspect | LockWidth, 0, {150, 100}, 100, 50, {0, 0}},
      {8, 0, 0, 0, {150, 100}, 100, 50, {0, 0}},
      {-1, 0, 0, 0, {150, 100}, 100, 50, {0, 0}},
      // Turned by pi/2, handle 5 still moves the frame's own right side.
      {5, 0, 0, kMapObjectDragPi / 2, {-25, 150}, 150, 50, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "handle " << c.handle << " toggle " << c.toggle << " locks " << c.locks);
    KindsPage page;
    TestBox* box = MapObjectDragPlaceBox(page.root, 1, 0, 0, 100, 50);
    // The helper put the pin in the middle. At zero the frame starts at the page origin, and the
    // angle turns the frame about that same point.
    box->m_Cells.LocPinX.SetDouble(0);
    box->m_Cells.LocPinY.SetDouble(0);
    box->m_Cells.Angle.SetDouble(c.angle);
    // Repeated because the helper made this call while the pin was still in the middle.
    box->ResetChildOffset();
    box->m_Protection = c.locks;
    // Part and handle index have to be in place before PrepareDrag, which sets up the drag
    // according to them.
    box->SetDragPart(HIT_RESIZE_HANDLE);
    box->m_HitIndex = c.handle;
    box->PrepareDrag(nullptr);
    box->DragTo(c.page, c.toggle);
    // Results are read from the drag frame, not from the cells, since FinishDrag, which writes the
    // frame back, is not called here.
    EXPECT_NEAR(box->PeekExtras().m_DragFrameWidth, c.width, 1e-9);
    EXPECT_NEAR(box->PeekExtras().m_DragFrameHeight, c.height, 1e-9);
    EXPECT_NEAR(box->PeekExtras().m_DragFrameOrigin.x, c.origin.x, 1e-9);
    EXPECT_NEAR(box->PeekExtras().m_DragFrameOrigin.y, c.origin.y, 1e-9);
  }
}

// With r = pin / 20, the height is the distance from pin to pointer divided by the share of the
// thickness on that side, and the origin is -r times the height. Pin 10, handle 3, pointer 30:
// distance 20 over 0.5 gives 40, origin -20. A pin on the dragged edge leaves no share, so the
// height stays 20; a pointer beyond the pin gives the minimum of 1.
TEST(DragResizeFrame, LineThicknessKeepsThePinInItsRelativePlace) {
  struct Case {
    double pin;
    int handle;
    double frameY;  // the pointer in the frame's own y
    double height;
    double originY;  // of the frame, in the group's frame
  };
  // A line 20 thick whose frame starts at y = -pin.
  const Case cases[] = {
      {0, 3, 30, 30, 0},      {0, 7, -10, 20, 0},    {20, 3, 30, 20, -20},  {20, 7, -10, 30, -30},
      {10, 3, 30, 40, -20},   {10, 7, -10, 40, -20}, {10, 3, 5, 1, -0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pin " << c.pin << " handle " << c.handle << " to " << c.frameY);
    KindsPage page;
    TestLine* line = PlaceLine(page.root, 1, {0, 0}, {100, 0});
    line->m_Cells.Width.SetDouble(100);
    line->m_Cells.Height.SetDouble(20);
    line->m_Cells.LocPinY.SetDouble(c.pin);
    line->ResetChildOffset();
    line->SetDragPart(HIT_RESIZE_HANDLE);
    line->m_HitIndex = c.handle;
    line->PrepareDrag(nullptr);
    // The next step relies on this start: a y in the frame becomes a y in the group by subtracting
    // the pin. If it did not hold, the expected heights would mean nothing, hence the fatal check.
    ASSERT_NEAR(line->PeekExtras().m_DragFrameOrigin.y, -c.pin, 1e-9);
    line->DragTo(CDoublePoint(50, c.frameY - c.pin), 0);
    EXPECT_NEAR(line->PeekExtras().m_DragFrameHeight, c.height, 1e-9);
    EXPECT_NEAR(line->PeekExtras().m_DragFrameOrigin.y, c.originY, 1e-9);
  }
}

// ---- Preparing ----

// Boxes A and B with a line from A to B glued at both ends as a whole;
// all four end cells hold formulas, and the undo list records.
class DragPrepare : public ::testing::Test {
 protected:
  // The line runs from A's right edge at x = 20 to B's left edge at x = 180, and the formulas
  // yield those same numbers. The undo step is begun last so that it holds only what a test itself
  // causes.
  void SetUp() override {
    a = MapObjectDragPlaceBox(page.root, 1, 0, 0, 40, 20);
    b = MapObjectDragPlaceBox(page.root, 2, 200, 0, 40, 20);
    line = PlaceLine(page.root, 3, {20, 0}, {180, 0});
    GiveFormula(line, line->LineEnds().BeginX, "10+10");
    GiveFormula(line, line->LineEnds().BeginY, "0+0");
    GiveFormula(line, line->LineEnds().EndX, "170+10");
    GiveFormula(line, line->LineEnds().EndY, "0+0");
    Glue(true, a, 1);
    Glue(false, b, 1);
    step = page.drawing.GetUndoList()->BeginStep();
  }
  void TearDown() override { page.drawing.GetUndoList()->DiscardStep(); }
  // A glue lives in two places, the line's own pointer and type and the page context's list of
  // connections. Both are set here, because the tests check them separately.
  void Glue(bool begin, CMapObject* target, int type) {
    (begin ? line->m_pGluedBegin : line->m_pGluedEnd) = target;
    (begin ? line->m_ConnectTypeBegin : line->m_ConnectTypeEnd) = type;
    page.context.AddConnection(line, target);
  }
  // The connection is removed while the target is still known; the reference then clears the
  // line's own pointer. The last argument of RemoveConnection tells the ends apart, 1 for begin
  // and 2 for end.
  void Unglue(bool begin) {
    CMapObject*& target = begin ? line->m_pGluedBegin : line->m_pGluedEnd;
    page.context.RemoveConnection(line, target, begin ? 1 : 2);
    target = nullptr;
    (begin ? line->m_ConnectTypeBegin : line->m_ConnectTypeEnd) = 0;
  }
  // Asks the page context instead of the line, so a connection left behind after the line's
  // pointer was cleared still shows up.
  int ConnectorsOf(CMapObject* target) {
    CMapObjectArray connectors;
    page.context.GetConnectorsOf(target, connectors);
    return connectors.GetSize();
  }
  static void Fill(CMapObjectArray& list, std::initializer_list<CMapObject*> objects) {
    list.RemoveAll();
    for (CMapObject* object : objects) list.Add(object);
  }

  KindsPage page;
  TestBox* a = nullptr;
  TestBox* b = nullptr;
  TestLine* line = nullptr;
  CUndoStep* step = nullptr;
};

// The line itself is not in the list. One selected target is enough: with A alone the line is
// still taken out of the drag, its part set to -1, and nothing is freed, released or recorded,
// although B stays where it is.
TEST_F(DragPrepare, LineCarriedByItsSelectedEndsFollowsThem) {
  for (auto selected : {std::initializer_list<CMapObject*>{a, b}, std::initializer_list<CMapObject*>{a}}) {
    CMapObjectArray list;
    Fill(list, selected);
    for (int part : {HIT_ROTATE_HANDLE, DRAG_MOVE}) {
      line->SetDragPart(part);
      line->PrepareDrag(&list);
      EXPECT_EQ(line->m_DragPart, -1);
      EXPECT_TRUE(HasFormula(line->LineEnds().BeginX) && HasFormula(line->LineEnds().EndY));
      EXPECT_EQ(line->m_pGluedBegin, a);
      EXPECT_EQ(step->GetSize(), 0);
    }
  }
}

TEST_F(DragPrepare, RotatingALineGluedAtItsBeginReleasesItOnlyWhenItsTargetStays) {
  Unglue(false);
  for (int type : {1, 0}) {
    SCOPED_TRACE(type);
    // Glue always leaves type 1 here, so the second pass overrides it with 0. That pass must add
    // no record, which is why the count below is still 1 after both.
    line->m_ConnectTypeBegin = type;
    CMapObjectArray others;
    Fill(others, {b});
    line->SetDragPart(HIT_ROTATE_HANDLE);
    line->PrepareDrag(&others);
    EXPECT_FALSE(HasFormula(line->LineEnds().BeginX) || HasFormula(line->LineEnds().EndX));
    EXPECT_EQ(line->m_pGluedBegin, nullptr);
    EXPECT_EQ(line->m_ConnectTypeBegin, 0);
    EXPECT_EQ(ConnectorsOf(a), 0);
    EXPECT_EQ(CountCodes(step, UndoToggleConnectType, 0), 1);  // recorded once, for type 1
    // Preparing released the begin. Gluing it again serves the next pass and also the case after
    // the loop, where A is dragged along.
    Glue(true, a, 1);
  }
  CMapObjectArray withTarget;
  Fill(withTarget, {a});
  // The loop has already freed this cell. Without a new formula the check that preparing frees it
  // would pass for no reason.
  GiveFormula(line, line->LineEnds().EndX, "170+10");
  line->SetDragPart(HIT_ROTATE_HANDLE);
  line->PrepareDrag(&withTarget);
  EXPECT_FALSE(HasFormula(line->LineEnds().EndX));
  EXPECT_EQ(line->m_pGluedBegin, a);
  EXPECT_EQ(CountCodes(step, UndoToggleConnectType, 0), 1);
}

// The glued begin keeps its formulas and its target, while the free end loses its own. The hit
// index then tells whether the target comes along: -1 if it is in the list, -2 if it is not.
TEST_F(DragPrepare, MovingAHalfGluedLineKeepsTheGluedEnd) {
  Unglue(false);
  CMapObjectArray alone;
  CMapObjectArray withTarget;
  Fill(alone, {line});
  Fill(withTarget, {a, line});
  struct Case {
    CMapObjectArray* list;
    int hitIndex;
  };
  // No list at all is taken as an empty one.
  for (Case c : {Case{&alone, -2}, Case{&withTarget, -1}, Case{nullptr, -2}}) {
    GiveFormula(line, line->LineEnds().EndX, "170+10");
    // Starting from 0 makes sure that the -1 or -2 checked below was written by this PrepareDrag
    // and not left by the previous pass.
    line->m_HitIndex = 0;
    line->SetDragPart(DRAG_MOVE);
    line->PrepareDrag(c.list);
    EXPECT_EQ(line->m_HitIndex, c.hitIndex);
    EXPECT_FALSE(HasFormula(line->LineEnds().EndX) || HasFormula(line->LineEnds().EndY));
    EXPECT_TRUE(HasFormula(line->LineEnds().BeginX) && HasFormula(line->LineEnds().BeginY));
    EXPECT_EQ(line->m_pGluedBegin, a);
  }
}

// With both ends glued and neither target in the list, no end can hold the line, so both are
// released. This contrasts with the half-glued line above, which keeps its glue in the same
// situation.
TEST_F(DragPrepare, MovingALineAloneTearsBothEnds) {
  CMapObjectArray alone;
  Fill(alone, {line});
  line->SetDragPart(DRAG_MOVE);
  line->PrepareDrag(&alone);
  EXPECT_FALSE(HasFormula(line->LineEnds().BeginX) || HasFormula(line->LineEnds().BeginY) ||
               HasFormula(line->LineEnds().EndX) || HasFormula(line->LineEnds().EndY));
  EXPECT_EQ(line->m_pGluedBegin, nullptr);
  EXPECT_EQ(line->m_pGluedEnd, nullptr);
  EXPECT_EQ(ConnectorsOf(a) + ConnectorsOf(b), 0);
  // The record's value names the end, 0 for the begin and 1 for the end, so each release is
  // recorded once.
  EXPECT_EQ(CountCodes(step, UndoToggleConnectType, 0), 1);
  EXPECT_EQ(CountCodes(step, UndoToggleConnectType, 1), 1);
  // SetUp gave formulas to four cells, and each one freed must leave its own undo record.
  int formulas = 0;
  for (INT_PTR i = 0; i < step->GetSize(); ++i) formulas += step->GetAt(i)->GetCode() == UndoCellFormula ? 1 : 0;
  EXPECT_EQ(formulas, 4);
}

TEST_F(DragPrepare, DraggingALineEndReleasesItWithoutAGlueTypeRecord) {
  // For an end-point drag the hit index selects the end: 0 is the begin, 1 is the end. The other
  // end keeps its formula and its glue.
  line->m_HitIndex = 0;
  line->SetDragPart(HIT_END_POINT);
  line->PrepareDrag(nullptr);
  EXPECT_FALSE(HasFormula(line->LineEnds().BeginX));
  EXPECT_TRUE(HasFormula(line->LineEnds().EndX));
  EXPECT_EQ(line->m_pGluedBegin, nullptr);
  EXPECT_EQ(line->m_ConnectTypeBegin, 0);
  EXPECT_EQ(line->m_pGluedEnd, b);
  EXPECT_EQ(ConnectorsOf(a), 0);
  EXPECT_EQ(CountCodes(step, UndoToggleConnectType, 0), 0);
}

TEST_F(DragPrepare, DraggedLineEndIsGluedAgainWhereItLies) {
  line->m_HitIndex = 1;
  line->SetDragPart(HIT_END_POINT);
  line->PrepareDrag(nullptr);
  ASSERT_EQ(line->m_pGluedEnd, nullptr);
  line->DragTo(CDoublePoint(3, 2), 0);  // near A's centre: A as a whole
  EXPECT_EQ(line->m_pGluedEnd, a);
  EXPECT_EQ(line->m_ConnectTypeEnd, 1);
  // A guarded end keeps its value while the pointer moves on.
  const double kept = line->PeekLineEnds().EndX.GetValue();
  // The next pointer position, (200, 0), is B's centre, so an unguarded end would have a reason to
  // move there.
  line->LineEnds().EndX.SetStateBits(CellUserFormula);
  line->DragTo(CDoublePoint(200, 0), 0);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().EndX.GetValue(), kept);
  line->LineEnds().EndX.ClearStateBits(CellUserFormula);
  // This point is far from both boxes, so the glue that the drag itself made has to be dropped
  // again.
  line->DragTo(CDoublePoint(500, 500), 0);
  EXPECT_EQ(line->m_pGluedEnd, nullptr);
  line->FinishDrag(nullptr);
  EXPECT_EQ(ConnectorsOf(a), 1);  // the begin's only
}

// The scale is the minimum size, 1 in the tests above and 2 here. A width of 0 is raised to 2 as
// early as PrepareDrag, while the height of 20 is above the limit and stays.
TEST_F(DragPrepare, AResizeFrameIsNeverNarrowerThanTheScale) {
  page.drawing.scale.SetDouble(2);
  a->m_Cells.Width.SetDouble(0);
  a->SetDragPart(HIT_RESIZE_HANDLE);
  a->PrepareDrag(nullptr);
  EXPECT_EQ(a->PeekExtras().m_DragFrameWidth, 2);
  EXPECT_EQ(a->PeekExtras().m_DragFrameHeight, 20);
}

// ---- A new line's begin ----

TEST(DragNewLine, BeginGluesToAPointTheWholeShapeOrTheTopmost) {
  KindsPage page;
  // The box covers 80..120 by 90..110, so the connection point lies in the middle of its right
  // edge. The first case begins at (121, 103), just outside the box, and still snaps to it.
  TestBox* pointBox = MapObjectDragPlaceBox(page.root, 1, 100, 100, 40, 20);
  pointBox->AddConnectionPointAt(CDoublePoint(120, 100));
  TestBox* lower = MapObjectDragPlaceBox(page.root, 2, 300, 300, 40, 20);
  // Added after the other box at the same place, which makes it the topmost.
  TestBox* upper = MapObjectDragPlaceBox(page.root, 3, 300, 300, 40, 20);
  struct Case {
    CDoublePoint begin;
    CMapObject* target;
    int type;
    CDoublePoint placed;
  };
  const Case cases[] = {
      {{121, 103}, pointBox, 0, {120, 100}},  // snapped onto the connection point
      {{101, 99}, pointBox, 1, {101, 99}},    // on the centre: the whole shape
      {{302, 301}, upper, 1, {302, 301}},     // the topmost of two
      {{600, 600}, nullptr, 0, {600, 600}},
  };
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(id);
    // Begin and end coincide, as for a line not yet drawn out. Ids start at 10 to stay clear of
    // the boxes' 1 to 3.
    TestLine* line = PlaceLine(page.root, id++, c.begin, c.begin);
    line->SetDragPart(DRAG_NEW_LINE);
    line->PrepareDrag(nullptr);
    EXPECT_EQ(line->m_pGluedBegin, c.target);
    EXPECT_EQ(line->m_ConnectTypeBegin, c.type);
    // Index 1 is the end, so the pointer goes on to drag that end while the begin stays placed.
    EXPECT_EQ(line->m_HitIndex, 1);
    // A begin glued to the whole shape goes where fitting the ends puts it.
    if (c.type == 0) {
      EXPECT_NEAR(line->PeekLineEnds().BeginX.GetValue(), c.placed.x, 1e-9);
      EXPECT_NEAR(line->PeekLineEnds().BeginY.GetValue(), c.placed.y, 1e-9);
    }
    if (c.target != nullptr) {
      CMapObjectArray connectors;
      page.context.GetConnectorsOf(c.target, connectors);
      EXPECT_EQ(connectors.GetSize(), 1);
    }
    line->SetDragPart(-1);
    // The line remains on the page after its case. Two cases glue to pointBox, so without this the
    // second would count 2 connectors instead of 1.
    if (c.target != nullptr) page.context.RemoveConnection(line, c.target, 1);
  }
  EXPECT_EQ(lower->GetConnectionPointCount(), 0);
}

TEST(DragNewLine, TopicsAreFoundOnlyByTheDeepSweep) {
  // The plain search passes over branch topics; with both connection-point
  // switches on the deep sweep glues to a topic's centre.
  for (int switches : {0, 1}) {
    SCOPED_TRACE(switches);
    KindsPage page;
    page.drawing.m_ShowConnectionPoints = switches;
    page.drawing.m_Command33231 = switches;
    TestBox* topic = MapObjectDragPlaceBox(page.root, 1, 100, 100, 40, 20);
    topic->SetElementType(2);
    TestLine* line = PlaceLine(page.root, 2, {101, 101}, {101, 101});
    line->SetDragPart(DRAG_NEW_LINE);
    line->PrepareDrag(nullptr);
    EXPECT_EQ(line->m_pGluedBegin, switches != 0 ? topic : nullptr);
    // The switch value doubles as the expected glue type: 0 when nothing is glued, 1 for the shape
    // as a whole.
    EXPECT_EQ(line->m_ConnectTypeBegin, switches);
    line->SetDragPart(-1);
    if (switches != 0) page.context.RemoveConnection(line, topic, 1);
  }
}

// ---- Finishing ----

TEST(DragFinish, AMovedBranchKeepsItsSecondPointBesideItsStart) {
  KindsPage page;
  page.page.highestId = 100;  // formulas name only ids the page has given out
  FakeTextBlock text;
  TestGroup* parent = TopicBuilder::Build(page.root, 2, 1, &text);
  TestGroup* child = TopicBuilder::Build(page.root, 2, 2, &text);
  // The parent's second row lies to the right of its first, which makes the condition in the
  // child's formula true to begin with.
  parent->GetControlRow(1)->X.SetDouble(100);
  CControlRow* first = child->GetControlRow(0);
  CControlRow* second = child->GetControlRow(1);
  first->X.SetDouble(10);
  first->Y.SetDouble(5);
  second->X.SetDouble(60);
  second->Y.SetDouble(25);
  ASSERT_TRUE(parent->AddChildNoUndo(child, false));

  child->SetDragPart(DRAG_MOVE);
  child->PrepareDrag(nullptr);
  EXPECT_EQ(child->FinishDrag(nullptr), 1);
  // Finishing turns the second point into an offset from the first: 25 - 5 = 20 for y and 60 - 10
  // = 50 for x. Row names count from 1, so GetControlRow(0) is X1 and Y1.
  EXPECT_EQ(second->Y.GetFormula(), CString("Controls.Y1+20.000000"));
  EXPECT_EQ(second->X.GetFormula(),
            CString("_IF(ObjID1.Controls.X2>=ObjID1.Controls.X1;Controls.X1+50.000000;Controls.X1-50.000000)"));
  EXPECT_NEAR(second->X.GetValue(), 60, 1e-9);
  // The parent's branch turns to the left: the second point mirrors.
  parent->GetControlRow(1)->X.SetDouble(-100);
  // With the parent's branch reversed the condition is false, and the same distance is taken the
  // other way: 10 - 50 = -40.
  second->X.ForceEvaluate();
  EXPECT_NEAR(second->X.GetValue(), -40, 1e-9);

  // Under a parent that is no branch topic the signed offset is kept.
  TestBox* theme = MapObjectDragPlaceBox(page.root, 3, 0, 0, 40, 20);
  parent->RemoveChild(child);
  ASSERT_TRUE(theme->AddChildNoUndo(child, false));
  // The first point is still at x = 10, so the signed offset is -30 - 10 = -40, and the formula
  // carries it as \"+-40\" with no condition.
  second->X.SetDouble(-30);
  child->SetDragPart(DRAG_MOVE);
  child->PrepareDrag(nullptr);
  child->FinishDrag(nullptr);
  EXPECT_EQ(second->X.GetFormula(), CString("Controls.X1+-40.000000"));
  EXPECT_NEAR(second->X.GetValue(), -30, 1e-9);
}

// FinishDrag is called without PrepareDrag, so the part, hit index and glue set by hand are its
// whole input.
TEST(DragFinish, UpdateBitsOwedByEachPart) {
  struct Case {
    const char* name;
    bool line;
    bool glued;
    int part;
    UINT set;
    UINT cleared;
  };
  const UINT glueBits = Bit(22) | Bit(23);
  const Case cases[] = {
      {"turned box", false, false, HIT_ROTATE_HANDLE, Bit(21), 0},
      {"turned glued line", true, true, HIT_ROTATE_HANDLE, Bit(21), glueBits},
      {"moved glued line", true, true, DRAG_MOVE, Bit(21) | Bit(28), glueBits},
      {"moved free line", true, false, DRAG_MOVE, Bit(21), Bit(28)},
      {"line end", true, false, HIT_END_POINT, Bit(21), glueBits},
      {"rotation pin", false, false, HIT_ROTATION_PIN, 0, Bit(21)},
      {"control handle", false, false, HIT_CONTROL_HANDLE, 0, Bit(21)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KindsPage page;
    TestBox* box = MapObjectDragPlaceBox(page.root, 1, 0, 0, 40, 20);
    CMapObject* object = c.line ? static_cast<CMapObject*>(PlaceLine(page.root, 2, {0, 50}, {100, 50})) : box;
    // Only the line's pointer is set; no connection is added to the page context.
    if (c.glued) object->m_pGluedBegin = box;
    // The glue bits start set where they are expected to be cleared, so the check proves a
    // clearing. Bits 21 and 28 start at zero, and for them the check shows that they were not set.
    object->m_StateFlags = c.cleared & glueBits;
    object->m_HitIndex = c.part == HIT_END_POINT ? 1 : -2;
    object->SetDragPart(c.part);
    EXPECT_EQ(object->FinishDrag(nullptr), 1);
    EXPECT_EQ(object->GetStateFlags() & c.set, c.set);
    EXPECT_EQ(object->GetStateFlags() & c.cleared, 0u);
    EXPECT_EQ(object->m_DragPart, -1);
    if (c.part == DRAG_MOVE && c.line) {
      // The line started with -2, the mark of a target left behind, and finishing must put it back
      // to -1.
      EXPECT_EQ(object->m_HitIndex, -1);
    }
  }
}

TEST(DragFinish, ResizeWritesTheFrameBackAndReanchorsAProportionalPin) {
  KindsPage page;
  TestBox* box = MapObjectDragPlaceBox(page.root, 1, 100, 100, 100, 50);
  // These pins follow the size at one half, so once the width becomes 200 the pin lies at 100.
  box->m_Cells.LocPinX.SetScaledReference(&box->m_Cells.Width, 0.5);
  box->m_Cells.LocPinY.SetScaledReference(&box->m_Cells.Height, 0.5);
  box->SetDragPart(HIT_RESIZE_HANDLE);
  box->m_HitIndex = 4;
  box->PrepareDrag(nullptr);
  box->DragTo(CDoublePoint(250, 175), 1);  // the far corner from (50, 75) to (250, 175)
  box->FinishDrag(nullptr);
  EXPECT_NEAR(box->m_Cells.Width.GetValue(), 200, 1e-9);
  EXPECT_NEAR(box->m_Cells.Height.GetValue(), 100, 1e-9);
  // The near corner (50, 75) stays fixed, so the pin moves to 50 + 100 = 150 and 75 + 50 = 125.
  EXPECT_NEAR(box->m_Cells.OriginX.GetValue(), 150, 1e-9);
  EXPECT_NEAR(box->m_Cells.OriginY.GetValue(), 125, 1e-9);
  EXPECT_NEAR(box->m_LocalOffset.x, -100, 1e-9);
  CDoublePoint corner;
  box->LocalToWorld(&corner, CDoublePoint(0, 0));
  EXPECT_NEAR(corner.x, 50, 1e-9);
  EXPECT_NEAR(corner.y, 75, 1e-9);
  EXPECT_EQ(box->GetStateFlags() & (Bit(12) | Bit(20) | Bit(21)), Bit(20) | Bit(21));
}

TEST(DragFinish, ResizeRespectsGuardedCellsAndPlainPins) {
  KindsPage page;
  TestBox* box = MapObjectDragPlaceBox(page.root, 1, 100, 100, 100, 50);
  // The guard protects only the width: the drag asks for 200 × 100, and just the height of 100 is
  // written.
  box->m_Cells.Width.SetStateBits(CellUserFormula);
  box->SetDragPart(HIT_RESIZE_HANDLE);
  box->m_HitIndex = 4;
  box->PrepareDrag(nullptr);
  box->DragTo(CDoublePoint(250, 175), 1);
  box->FinishDrag(nullptr);
  EXPECT_EQ(box->m_Cells.Width.GetValue(), 100);
  EXPECT_NEAR(box->m_Cells.Height.GetValue(), 100, 1e-9);
  EXPECT_EQ(box->m_LocalOffset.x, 0);
  // Bit 12 is set here, with pins that hold plain numbers, and stays clear in the test above,
  // where the pins follow the size.
  EXPECT_EQ(box->GetStateFlags() & (Bit(12) | Bit(20) | Bit(21)), Bit(12) | Bit(20) | Bit(21));

  TestLine* line = PlaceLine(page.root, 2, {0, 0}, {100, 0});
  line->m_Cells.Height.SetDouble(10);
  line->m_Cells.LocPinX.SetDouble(50);
  line->m_Cells.LocPinY.SetDouble(5);
  line->m_Cells.Height.SetStateBits(CellUserFormula);
  line->SetDragPart(HIT_RESIZE_HANDLE);
  line->m_HitIndex = 3;
  // No DragTo lies between preparing and finishing, and the height is guarded. The offset must
  // come out as the negated pin, (-50, -5), with none of the three bits owed.
  line->PrepareDrag(nullptr);
  line->FinishDrag(nullptr);
  EXPECT_EQ(line->m_LocalOffset.x, -50);
  EXPECT_EQ(line->m_LocalOffset.y, -5);
  EXPECT_EQ(line->GetStateFlags() & (Bit(12) | Bit(20) | Bit(21)), 0u);
}

}  // namespace
