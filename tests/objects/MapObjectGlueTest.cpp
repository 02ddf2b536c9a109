// Glue questions a line end asks its candidates, adding, moving and drawing
// connection points, and the glue decision of line ends: the search order,
// the deep sweeps, flags 4 and 8, relationships and re-gluing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CPodArray.h"
#include "core/CReferenceRegistry.h"
#include "core/CUndoAction.h"
#include "core/CUndoStep.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/objects/HandleStripFixture.h"
#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

// The rectangle is given in the coordinates of the group, which for the page root are page
// coordinates.
TestBox* AddBox(TestGroup& group, double left, double top, double width, double height) {
  auto* box = group.Add<TestBox>();
  PlaceBox(*box, left, top, width, height);
  return box;
}

// The row is allocated here and handed to the object, which must not be given the same row twice.
// The coordinates are relative to the object and are plain numbers, so they do not follow its
// size.
void AddPoint(CMapObject& object, double x, double y) {
  auto* row = new CConnectionPointRow;
  row->X.SetDouble(x);
  row->Y.SetDouble(y);
  object.AddConnectionPoint(row);
}

// Places the two ends as plain values and makes no glue. The tests call ConnectEnds or
// ReconnectEnds when they want the ends to look for a target.
TestLine* AddLine(TestGroup& group, CDoublePoint begin, CDoublePoint end) {
  auto* line = group.Add<TestLine>();
  line->LineEnds().BeginX.SetDouble(begin.x);
  line->LineEnds().BeginY.SetDouble(begin.y);
  line->LineEnds().EndX.SetDouble(end.x);
  line->LineEnds().EndY.SetDouble(end.y);
  return line;
}

// A kind that adds no connection point, as the guide does.
class NoPointsBox : public TestBox {
 public:
  int AddConnectionPointAt(const CDoublePoint&) override { return -1; }
};

// A kind answering a connection point it does not have.
class StrayIndexBox : public TestBox {
 public:
  // The answer does not depend on the point or on the rows, so it stands for an index that the
  // caller has to check against the row count.
  int HitConnectionPoint(const CDoublePoint&) override { return 7; }
};

// A group answering the deep questions for its members, as the group kind
// does: none when it is the target named, else itself, then its members.
class DeepGroup : public TestGroup {
 public:
  int HitConnectionPointDeep(CDoublePoint& page, CMapObject*& target, int dimension) override {
    // The lambda captures page and target by reference, so the member that answers can move the
    // point and name itself. Ask receives a copy of the pointer, which it needs just for its own
    // comparison.
    return Ask(target, [&](CMapObject* o) { return o->HitConnectionPointDeep(page, target, dimension); });
  }
  int FindGlueTargetDeep(CDoublePoint& page, CMapObject*& target, int create, int dimension) override {
    return Ask(target, [&](CMapObject* o) { return o->FindGlueTargetDeep(page, target, create, dimension); });
  }
  int FindGluePositionDeep(const CDoublePoint& page, CMapObject*& target, int dimension) override {
    return Ask(target, [&](CMapObject* o) { return o->FindGluePositionDeep(page, target, dimension); });
  }

 private:
  template <class F>
  int Ask(CMapObject* target, F ask) {
    // A group named as the target is left out together with its members.
    if (target == this) return -1;
    // Members are asked in list order and the first answer wins. The comparison is with -1 and not
    // with negative numbers, because -2 is a valid answer that stands for the centre.
    for (CMapObject* member : m_Members)
      if (const int answer = ask(member); answer != -1) return answer;
    return -1;
  }
};

void ExpectPoint(const CDoublePoint& expected, const CDoublePoint& actual) {
  EXPECT_DOUBLE_EQ(expected.x, actual.x);
  EXPECT_DOUBLE_EQ(expected.y, actual.y);
}

// ---- Glue questions ----

TEST(GlueQuestions, OverlappingPointsAndTheHitSquare) {
  KindsPage page;
  TestBox* box = AddBox(page.root, 0, 0, 100, 100);
  AddPoint(*box, 50, 50);
  AddPoint(*box, 55, 50);
  // Both squares hold the point: the plain question takes the higher
  // index, the deep one the lower, moving the point onto it.
  EXPECT_EQ(1, box->HitConnectionPoint({52, 50}));
  CDoublePoint p(52, 50);
  CMapObject* target = nullptr;
  EXPECT_EQ(0, box->HitConnectionPointDeep(p, target, 1));
  EXPECT_EQ(box, target);
  ExpectPoint({50, 50}, p);

  // The square's edge is inside; it grows with the scale over the zoom.
  EXPECT_EQ(1, box->HitConnectionPoint({65, 50}));
  // The square reaches 10 to either side of the point at 55, so 65 is inside and 65.001 is not.
  // With a scale of 2 it reaches 20, which brings in 75.
  EXPECT_EQ(-1, box->HitConnectionPoint({65.001, 50}));
  page.context.SetScalePerZoom(2.0);
  EXPECT_EQ(1, box->HitConnectionPoint({75, 60}));
  page.context.SetScalePerZoom(1.0);

  // An object on a hidden layer cannot be hit, even exactly on its point. The index is set back to
  // -1 afterwards, which means no layer of its own.
  page.drawing.SetLayerVisible(2, 0);
  box->m_LayerIndex = 2;
  EXPECT_EQ(-1, box->HitConnectionPoint({50, 50}));
  box->m_LayerIndex = -1;
}

TEST(GlueQuestions, GlueTargetPrefersTheCentreAndMovesThePoint) {
  KindsPage page;
  TestBox* flat = AddBox(page.root, 0, 0, 100, 16);
  // Three from the top middle, five from the centre: the centre wins.
  CDoublePoint p(50, 3);
  // The answer -2 means the centre, here (50, 8). It is tried before the sides, although the top
  // middle (50, 0) is nearer.
  EXPECT_EQ(-2, flat->FindGlueTarget(p, 0));
  ExpectPoint({50, 8}, p);

  TestBox* box = AddBox(page.root, 200, 0, 100, 40);
  p = CDoublePoint(204, 22);
  // The answer 1 is the middle of the left side, (200, 20). The second argument is 0, so the side
  // middle is reported without adding a row, as the count below shows.
  EXPECT_EQ(1, box->FindGlueTarget(p, 0));
  ExpectPoint({200, 20}, p);
  EXPECT_EQ(0, box->GetConnectionPointCount());
  p = CDoublePoint(230, 12);
  // A miss must leave the point where it was, because callers go on using it for the next
  // candidate.
  EXPECT_EQ(-1, box->FindGlueTarget(p, 0));
  ExpectPoint({230, 12}, p);

  // These types offer no glue target, shown at the same place where the box has just answered 1.
  for (int type : {3, 14, 21}) {
    box->SetElementType(type);
    p = CDoublePoint(204, 22);
    EXPECT_EQ(-1, box->FindGlueTarget(p, 0)) << type;
  }
}

TEST(GlueQuestions, CreatingAddsAConnectionPointWithUndo) {
  KindsPage page;
  TestBox* box = AddBox(page.root, 200, 0, 100, 40);
  // With one row already present, the new row gets index 1. This keeps the answer apart from 5,
  // which the right side middle gives when no row is created.
  AddPoint(*box, 10, 10);
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  CDoublePoint p(296, 18);
  EXPECT_EQ(1, box->FindGlueTarget(p, 1));
  ExpectPoint({300, 20}, p);
  ASSERT_EQ(2, box->GetConnectionPointCount());
  CConnectionPointRow* added = box->GetConnectionPoint(1);
  // The point moved to (300, 20) on the page, which is (100, 20) measured from the box's corner at
  // (200, 0).
  EXPECT_DOUBLE_EQ(100, added->X.GetValue());
  EXPECT_DOUBLE_EQ(20, added->Y.GetValue());
  // The new point follows the size.
  box->m_Cells.Width.SetDouble(50);
  box->m_Cells.Height.SetDouble(80);
  // The cells are evaluated by hand after the size change. At 50 by 80 the right side middle lies
  // at (50, 40); fixed numbers would have stayed at (100, 20).
  added->X.ForceEvaluate();
  added->Y.ForceEvaluate();
  EXPECT_DOUBLE_EQ(50, added->X.GetValue());
  EXPECT_DOUBLE_EQ(40, added->Y.GetValue());
  ASSERT_EQ(1, step->GetSize());
  EXPECT_EQ(29, step->GetAt(0)->GetCode());
  // The action's value is the index of the added row, which undo needs to find it again.
  EXPECT_EQ(1, step->GetAt(0)->GetValue());
  EXPECT_EQ(box, step->GetAt(0)->GetTarget());
  page.drawing.GetUndoList()->DiscardStep();

  // A kind that adds no row answers no index that would be read as one.
  auto* guide = page.root.Add<NoPointsBox>();
  PlaceBox(*guide, 0, 100, 100, 40);
  p = CDoublePoint(2, 121);
  // Here -1 reports that no row was made. The side number 1 would be taken for a row index, since
  // that is what the creating call returns on success.
  EXPECT_EQ(-1, guide->FindGlueTarget(p, 1));
  EXPECT_EQ(1, guide->FindGlueTarget(p, 0));
}

TEST(GlueQuestions, ExactPositionsStrictPlainInclusiveDeep) {
  KindsPage page;
  TestBox* box = AddBox(page.root, 0, 0, 100, 40);
  CDoublePoint p(0.0001, 20);
  // The tolerance is 0.0001. The plain question wants a smaller distance and misses at exactly
  // that value, while the deep one accepts it.
  EXPECT_EQ(-1, box->FindGluePosition(p));
  CMapObject* target = nullptr;
  EXPECT_EQ(1, box->FindGluePositionDeep(p, target, 1));
  EXPECT_EQ(box, target);
  p = CDoublePoint(100.00005, 19.99995);
  // Both coordinates are off by 0.00005, which is within the tolerance, and the point is moved
  // exactly onto the right side middle.
  EXPECT_EQ(5, box->FindGluePosition(p));
  ExpectPoint({100, 20}, p);

  AddPoint(*box, 30, 10);
  EXPECT_EQ(0, box->FindConnectionPointAt({30.00009, 10}));
  EXPECT_EQ(-1, box->FindConnectionPointAt({30.00011, 10}));
  // The target is cleared between the deep questions, because an object already named there is
  // excluded from the search.
  target = nullptr;
  // The deep search for connection points is much stricter than the plain one: 0.0000009 away is
  // accepted and 0.00001 is refused, although the plain one takes 0.00009.
  EXPECT_EQ(0, box->FindConnectionPointAtDeep({30.0000009, 10}, target, 1));
  target = nullptr;
  EXPECT_EQ(-1, box->FindConnectionPointAtDeep({30.00001, 10}, target, 1));
  // Not for the wrong dimensionality, nor for the object named.
  EXPECT_EQ(-1, box->FindConnectionPointAtDeep({30, 10}, target, 0));
  target = box;
  EXPECT_EQ(-1, box->FindConnectionPointAtDeep({30, 10}, target, 1));
}

TEST(GlueQuestions, BranchTopicGluePositionsAreItsBoxMiddles) {
  KindsPage page;
  // The rectangle is given as left, right, top, bottom: 100 to 200 across and 50 to 90 down, so
  // the side middles are at 100 and 200, and at 50 and 90.
  TestGroup* topic = PlaceTopic(page.root, 3, 1, CDoubleRect(100, 200, 50, 90), {150, 70});
  const struct {
    CDoublePoint at;
    int answer;
  } cases[] = {{{100, 70}, 1}, {{150, 90}, 3}, {{200, 70}, 5}, {{150, 50}, 7}, {{150, 70}, -1}};
  // Sides answer with odd numbers: 1 left, 3 at the larger y, 5 right and 7 at the smaller y. The
  // centre is no glue position for this question and gives -1.
  for (const auto& c : cases) {
    CDoublePoint p = c.at;
    EXPECT_EQ(c.answer, topic->FindGluePosition(p)) << c.at.x << "," << c.at.y;
  }
  ExpectPoint({150, 70}, topic->GetCentre(false));
  // A dragged topic refuses even the plain question, unlike a box, which refuses just the deep
  // ones.
  topic->m_DragPart = 3;
  CDoublePoint p(100, 70);
  EXPECT_EQ(-1, topic->FindGluePosition(p));
}

TEST(GlueQuestions, ControlPointsNeedTheirHandlesShownAndAPlainBehaviour) {
  KindsPage page;
  TestBox* box = AddBox(page.root, 0, 0, 100, 100);
  // The two control points are 2 apart, so the point at 21 hits both. The lower index wins here,
  // whereas the plain connection-point question takes the higher one.
  for (double x : {20.0, 22.0}) {
    auto* row = new CControlRow;
    row->X.SetDouble(x);
    row->Y.SetDouble(20);
    box->AddControlRow(row);
  }
  box->m_TypeWord &= ~ShowControlHandles;
  EXPECT_EQ(-1, box->HitControlPoint({21, 20}));
  box->m_TypeWord |= ShowControlHandles;
  EXPECT_EQ(0, box->HitControlPoint({21, 20}));
  // A row with this behaviour is passed over as if it were not there, so the answer moves on to
  // row 1.
  box->GetControlRow(0)->YBehaviour.SetDouble(5);
  EXPECT_EQ(1, box->HitControlPoint({21, 20}));
}

TEST(GlueQuestions, DraggedObjectsAnswerNoDeepQuestion) {
  KindsPage page;
  TestBox* box = AddBox(page.root, 0, 0, 100, 40);
  AddPoint(*box, 30, 10);
  box->m_DragPart = 3;
  CMapObject* target = nullptr;
  CDoublePoint p(30, 10);
  EXPECT_EQ(-1, box->HitConnectionPointDeep(p, target, 1));
  EXPECT_EQ(-1, box->FindGlueTargetDeep(p, target, 0, 1));
  p = CDoublePoint(0, 20);
  EXPECT_EQ(-1, box->FindGluePositionDeep(p, target, 1));
  // A refused deep question must not name a target, or the caller would glue to the dragged box.
  EXPECT_EQ(nullptr, target);
  // The plain questions still answer.
  EXPECT_EQ(0, box->HitConnectionPoint({30, 10}));
}

TEST(GlueQuestions, SettingAPointKeepsItProportionalAndAsksForConnectors) {
  KindsPage page;
  TestBox* box = AddBox(page.root, 10, 10, 100, 40);
  AddPoint(*box, 0, 0);
  box->m_DragPart = 9;
  // The point is given on the page. The box starts at (10, 10), so (60, 30) becomes (50, 20)
  // within it.
  box->SetConnectionPointAt({60, 30}, 0);
  EXPECT_DOUBLE_EQ(50, box->GetConnectionPoint(0)->X.GetValue());
  EXPECT_DOUBLE_EQ(20, box->GetConnectionPoint(0)->Y.GetValue());
  EXPECT_NE(0u, box->GetStateFlags() & PendingUpdate::UpdateConnectors);
  // Setting the point also ends the drag: the part that was 9 goes back to -1.
  EXPECT_EQ(-1, box->m_DragPart);
  box->m_Cells.Width.SetDouble(200);
  box->GetConnectionPoint(0)->X.ForceEvaluate();
  // The point was stored at half the width, so it moves from 50 to 100 when the width goes from
  // 100 to 200, although it was first added with plain coordinates.
  EXPECT_DOUBLE_EQ(100, box->GetConnectionPoint(0)->X.GetValue());
  box->SetConnectionPointAt({0, 0}, 4);  // no such row
  EXPECT_EQ(1, box->GetConnectionPointCount());
}

// Connection points and control rows are released separately, and the counts must drop to 0 so
// that no later index reaches a released row.
TEST(GlueQuestions, ReleasingRowsEmptiesThem) {
  KindsPage page;
  TestBox* box = AddBox(page.root, 0, 0, 10, 10);
  AddPoint(*box, 1, 1);
  box->AddControlRow(new CControlRow);
  box->ReleaseConnectionPoints();
  EXPECT_EQ(0, box->GetConnectionPointCount());
  EXPECT_EQ(1, box->GetControlRowCount());
  box->ReleaseControlRows();
  EXPECT_EQ(0, box->GetControlRowCount());
}

// The marks go through the strip's connection-point row (y 224); the state
// shows as the source cell's x.
std::vector<std::string> MarkCalls(HDC hdc) {
  std::vector<std::string> marks;
  // The marks are picked out by their raster operation, in the order drawn. Other calls that
  // drawing may make are left out.
  for (const std::string& call : GetRecordedCalls(hdc))
    if (call.find("SRCPAINT") != std::string::npos) marks.push_back(call);
  // Cleared after reading, so the next check sees just the calls made since this one.
  ClearRecordedCalls(hdc);
  return marks;
}

TEST(GlueQuestions, DrawingMarksSelectedPointsAndHonoursTheSwitches) {
  TestHandleStrip strip;
  KindsPage page;
  CDC dc;
  dc.Attach(CreateRecordingDC(200, 200));
  page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
  TestBox* box = AddBox(page.root, 0, 0, 100, 100);
  AddPoint(*box, 25, 25);
  AddPoint(*box, 50, 50);
  AddPoint(*box, 75, 75);
  POINT d[3];
  // The expected positions go through the box's own mapping to the device, so they do not depend
  // on the page's scale or offset.
  for (int i = 0; i < 3; ++i)
    box->LocalToDevice(&d[i], CDoublePoint(box->GetConnectionPoint(i)->X.GetValue(),
                                            box->GetConnectionPoint(i)->Y.GetValue()));
  // A mark is a 16 by 16 cell centred on the point, hence the 8 taken off both coordinates. State
  // 5, for example, is read from x 80 of the strip.
  auto mark = [](POINT at, int state) {
    return "BitBlt(" + std::to_string(at.x - 8) + "," + std::to_string(at.y - 8) + ",16,16,src," +
           std::to_string(16 * state) + ",224,SRCPAINT)";
  };
  CPodArray selected;
  // The last number is the index of the selected point. That point is drawn in state 5 and the
  // other two in the state passed in.
  selected.Add({0, 0, 2});
  box->DrawConnectionPoints(1, &selected);
  EXPECT_EQ(MarkCalls(dc.m_hDC), (std::vector<std::string>{mark(d[0], 1), mark(d[1], 1), mark(d[2], 5)}));
  box->DrawConnectionPoints(2, nullptr);
  EXPECT_EQ(3u, MarkCalls(dc.m_hDC).size());

  page.drawing.m_ShowConnectionPoints = 0;
  box->DrawConnectionPoints(1, nullptr);
  EXPECT_TRUE(MarkCalls(dc.m_hDC).empty());
  // The member marks ignore the drawing's switch but skip the excluded.
  box->DrawConnectionPointsExcept(3, nullptr);
  EXPECT_EQ(MarkCalls(dc.m_hDC), (std::vector<std::string>{mark(d[0], 3), mark(d[1], 3), mark(d[2], 3)}));
  // Two refusals share the check at the end: first the box is the excluded object, then it is
  // being dragged.
  box->DrawConnectionPointsExcept(3, box);
  box->m_DragPart = 3;
  box->DrawConnectionPointsExcept(3, nullptr);
  EXPECT_TRUE(MarkCalls(dc.m_hDC).empty());
  // The device context was declared after the page and is destroyed before it. The output device
  // belongs to the page's context and would be left with a dangling pointer, so it is detached
  // first.
  static_cast<CGdiOutputDevice*>(page.context.GetOutputDevice())->SetDC(nullptr);
}

// ---- Line-end glue ----

struct LineEndPage : KindsPage {
  // The deep sweeps need both settings, so they are switched together here and separately where
  // one alone is tested.
  void BothSearchSwitches(bool on) {
    drawing.m_ShowConnectionPoints = on ? 1 : 0;
    drawing.m_Command33231 = on ? 1 : 0;
  }
};

TEST(LineEndGlue, FirstAnswerInListOrderWins) {
  LineEndPage page;
  // Two boxes and a line all offering a point at (50, 50); the line comes
  // first among the members but 2-D objects are asked first, lower index
  // first.
  TestLine* other = AddLine(page.root, {0, 0}, {100, 100});
  AddPoint(*other, 50, 50);
  TestBox* lower = AddBox(page.root, 0, 0, 100, 100);
  AddPoint(*lower, 50, 50);
  TestBox* upper = AddBox(page.root, 0, 0, 100, 100);
  AddPoint(*upper, 50, 50);
  TestLine* line = AddLine(page.root, {52, 51}, {400, 400});
  // Bit 1 of the argument asks for the begin and bit 2 for the end, so 3 handles both.
  line->ConnectEnds(1);
  EXPECT_EQ(lower, line->m_pGluedBegin);
  // Glue to a connection point links the two connect cells to the X and Y cells of that row. The
  // connect type stays 0; type 1 is kept for glue to a target as a whole.
  EXPECT_EQ(&lower->GetConnectionPoint(0)->X, line->PeekLineEnds().ConnectBegin.GetLinkedCell());
  EXPECT_EQ(&lower->GetConnectionPoint(0)->Y, line->PeekLineEnds().ConnectBeginY.GetLinkedCell());
  EXPECT_EQ(0, line->m_ConnectTypeBegin);
  EXPECT_DOUBLE_EQ(50, line->PeekLineEnds().BeginX.GetValue());
  EXPECT_DOUBLE_EQ(50, line->PeekLineEnds().BeginY.GetValue());
  // Picking under the pointer takes the topmost instead: the two orders
  // disagree on overlapping shapes.
  CMapObjectArray members;
  for (CMapObject* member : page.root.m_Members) members.Add(member);
  EXPECT_EQ(upper, CMapObject::FindChildAt(members, {52, 51}, nullptr));

  // Dragged objects are skipped; the 1-D sibling is asked next.
  lower->m_DragPart = 3;
  upper->m_DragPart = 3;
  line->ConnectEnds(1);
  // With both boxes being dragged, the search reaches the line, even though it stands first in the
  // member list.
  EXPECT_EQ(other, line->m_pGluedBegin);

  // Focus members come after the siblings.
  other->m_DragPart = 3;
  TestGroup* group = page.root.Add<TestGroup>();
  TestBox* focus = AddBox(*group, 0, 0, 100, 100);
  AddPoint(*focus, 50, 50);
  // The box sits inside a group and is no sibling of the line, so it can be found here just
  // through the focus members.
  page.context.AddFocusMember(focus);
  line->ConnectEnds(1);
  EXPECT_EQ(focus, line->m_pGluedBegin);
  page.context.ClearFocusMembers();
}

TEST(LineEndGlue, ALineInTheFocusMembersNeverGluesToItself) {
  LineEndPage page;
  TestLine* line = AddLine(page.root, {52, 51}, {400, 400});
  AddPoint(*line, 52, 51);
  // Makes sure the line's own point would be a hit, so the missing glue below can come just from
  // the line being left out of its own search.
  ASSERT_EQ(0, line->HitConnectionPoint({52, 51}));
  page.context.AddFocusMember(line);
  line->ConnectEnds(1);
  EXPECT_EQ(nullptr, line->m_pGluedBegin);
  EXPECT_EQ(nullptr, line->PeekLineEnds().ConnectBegin.GetLinkedCell());
}

TEST(LineEndGlue, FlagsDecideWhatASnapPointGives) {
  // Bit 1 selects the begin, bit 4 lets a side middle create a connection point, and bit 8 lets
  // the centre glue to the whole target. The begin at (103, 121) is near the left middle (100,
  // 120), and (148, 122) is near the centre (150, 120). Without the matching flag the target is
  // still noted, but no cell is linked and the end does not move.
  const struct {
    const char* name;
    int flags;
    CDoublePoint end;
    int kind;
    bool cells;
    int points;
    CDoublePoint snapped;
  } cases[] = {
      {"side middle, no flag 4: target alone", 1, {103, 121}, 0, false, 0, {103, 121}},
      {"side middle, flag 4: a new point", 1 | 4, {103, 121}, 0, true, 1, {100, 120}},
      // Glued as a whole, the end then sits on the side point facing the
      // other end.
      {"centre, flag 8: the whole target", 1 | 8, {148, 122}, 1, false, 0, {200, 120}},
      {"centre, no flag 8: target alone", 1, {148, 122}, 0, false, 0, {148, 122}},
      {"centre with flags 4 and 8", 1 | 4 | 8, {148, 122}, 1, false, 0, {200, 120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineEndPage page;
    TestBox* box = AddBox(page.root, 100, 100, 100, 40);
    TestLine* line = AddLine(page.root, c.end, {400, 400});
    line->ConnectEnds(c.flags);
    EXPECT_EQ(box, line->m_pGluedBegin);
    EXPECT_EQ(c.kind, line->m_ConnectTypeBegin);
    EXPECT_EQ(c.cells, line->PeekLineEnds().ConnectBegin.GetLinkedCell() != nullptr);
    EXPECT_EQ(c.points, box->GetConnectionPointCount());
    EXPECT_DOUBLE_EQ(c.snapped.x, line->PeekLineEnds().BeginX.GetValue());
    EXPECT_DOUBLE_EQ(c.snapped.y, line->PeekLineEnds().BeginY.GetValue());
  }
}

// Both ends fall in the square around (50, 50) and glue to the box. A guard holds back one
// coordinate and not the glue: the begin ends at (53, 50) and the end at (50, 47).
TEST(LineEndGlue, GuardedCellKeepsItsValueWhileTheOtherSnaps) {
  LineEndPage page;
  TestBox* box = AddBox(page.root, 0, 0, 100, 100);
  AddPoint(*box, 50, 50);
  TestLine* line = AddLine(page.root, {53, 52}, {48, 47});
  line->LineEnds().BeginX.SetStateBits(CellUserFormula);
  line->LineEnds().EndY.SetStateBits(CellUserFormula);
  line->ConnectEnds(3);
  EXPECT_EQ(box, line->m_pGluedBegin);
  EXPECT_EQ(box, line->m_pGluedEnd);
  EXPECT_DOUBLE_EQ(53, line->PeekLineEnds().BeginX.GetValue());
  EXPECT_DOUBLE_EQ(50, line->PeekLineEnds().BeginY.GetValue());
  EXPECT_DOUBLE_EQ(50, line->PeekLineEnds().EndX.GetValue());
  EXPECT_DOUBLE_EQ(47, line->PeekLineEnds().EndY.GetValue());
}

TEST(LineEndGlue, EmptyPaperAndTwoDimensionalObjectsChangeNothingButTheEnd) {
  LineEndPage page;
  TestBox* box = AddBox(page.root, 0, 0, 100, 100);
  AddPoint(*box, 50, 50);
  TestLine* line = AddLine(page.root, {500, 500}, {600, 600});
  // An existing glue is set up by hand, so the search over empty paper has something to remove:
  // the target, the linked cell and the type.
  line->m_pGluedBegin = box;
  line->LineEnds().ConnectBegin.SetLinkedCell(&box->GetConnectionPoint(0)->X);
  line->ConnectEnds(1);
  EXPECT_EQ(nullptr, line->m_pGluedBegin);
  EXPECT_EQ(nullptr, line->PeekLineEnds().ConnectBegin.GetLinkedCell());
  EXPECT_EQ(0, line->m_ConnectTypeBegin);

  // A box with line cells asks nothing.
  TestBox* twoD = AddBox(page.root, 0, 0, 10, 10);
  // The ends are put exactly on the first box's connection point, where a line would glue. The
  // refusal therefore comes from the object being two-dimensional.
  twoD->LineEnds().BeginX.SetDouble(50);
  twoD->LineEnds().BeginY.SetDouble(50);
  twoD->ConnectEnds(3);
  EXPECT_EQ(nullptr, twoD->m_pGluedBegin);
  twoD->ReconnectEnds(1);
  EXPECT_EQ(nullptr, twoD->m_pGluedBegin);
}

TEST(LineEndGlue, AnIndexOutsideTheTargetsRowsTakesNoCells) {
  LineEndPage page;
  auto* stray = page.root.Add<StrayIndexBox>();
  PlaceBox(*stray, 0, 0, 100, 100);
  TestLine* line = AddLine(page.root, {30, 30}, {400, 400});
  // Index 7 is beyond the target's rows, of which it has none. The target is noted, but no cell
  // may be linked and the begin stays at 30, since there is no row to read.
  line->ConnectEnds(1);
  EXPECT_EQ(stray, line->m_pGluedBegin);
  EXPECT_EQ(nullptr, line->PeekLineEnds().ConnectBegin.GetLinkedCell());
  EXPECT_DOUBLE_EQ(30, line->PeekLineEnds().BeginX.GetValue());
  // Re-gluing then lets the target go.
  line->ReconnectEnds(1);
  EXPECT_EQ(nullptr, line->m_pGluedBegin);
}

TEST(LineEndGlue, DeepSweepsOnlyWithBothSwitches) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    LineEndPage page;
    page.BothSearchSwitches(false);
    auto* group = page.root.Add<DeepGroup>();
    TestBox* dragged = AddBox(*group, 0, 0, 100, 100);
    AddPoint(*dragged, 50, 50);
    // The first member offers the same point but is being dragged, so the deep search has to pass
    // over it and reach the second.
    dragged->m_DragPart = 3;
    TestBox* member = AddBox(*group, 0, 0, 100, 100);
    AddPoint(*member, 50, 50);
    // The group itself is a 2-D sibling but answers none of the plain
    // questions at this point: its own frame is empty.
    group->m_Cells.Width.SetDouble(0);
    group->m_Cells.Height.SetDouble(0);
    group->UpdateHandlePoints();
    TestLine* line = AddLine(page.root, {54, 47}, {400, 400});
    // The switches are set after the scene is built. In the first round connection points alone
    // are shown, and the deep sweep must still not run.
    page.BothSearchSwitches(on);
    if (!on) page.drawing.m_ShowConnectionPoints = 1;  // one switch is not enough
    line->ConnectEnds(1);
    EXPECT_EQ(on ? member : nullptr, line->m_pGluedBegin);
    EXPECT_EQ(on ? &member->GetConnectionPoint(0)->X : nullptr, line->PeekLineEnds().ConnectBegin.GetLinkedCell());
    if (on) {
      EXPECT_DOUBLE_EQ(50, line->PeekLineEnds().BeginX.GetValue());
      EXPECT_DOUBLE_EQ(50, line->PeekLineEnds().BeginY.GetValue());
    }
  }
}

TEST(LineEndGlue, WholeTargetGlueStaysOnASideMiddleAndIsLostElsewhere) {
  LineEndPage page;
  TestBox* box = AddBox(page.root, 100, 100, 100, 40);
  TestBox* other = AddBox(page.root, 300, 100, 100, 40);
  TestLine* line = AddLine(page.root, {100, 120}, {400, 400});
  // The whole-target glue is set by hand, with the begin on the left middle of its box. It is kept
  // because the end still lies on a side middle, and is then moved to the side facing the other
  // end.
  line->m_pGluedBegin = box;
  line->m_ConnectTypeBegin = 1;
  line->ConnectEnds(1);
  EXPECT_EQ(box, line->m_pGluedBegin);
  EXPECT_EQ(1, line->m_ConnectTypeBegin);
  // On the side point facing the other end at (400, 400).
  EXPECT_DOUBLE_EQ(200, line->PeekLineEnds().BeginX.GetValue());
  EXPECT_DOUBLE_EQ(120, line->PeekLineEnds().BeginY.GetValue());

  // Off its target, the end finds another one whose side middle it is on.
  line->LineEnds().BeginX.SetDouble(350);
  line->LineEnds().BeginY.SetDouble(100);
  // The begin is now at (350, 100), the top middle of the second box. Seen from that box, the
  // other end at (400, 400) lies below, so the begin is placed on the bottom middle (350, 140).
  line->ConnectEnds(1);
  EXPECT_EQ(other, line->m_pGluedBegin);
  EXPECT_EQ(1, line->m_ConnectTypeBegin);
  EXPECT_DOUBLE_EQ(350, line->PeekLineEnds().BeginX.GetValue());
  EXPECT_DOUBLE_EQ(140, line->PeekLineEnds().BeginY.GetValue());

  // No object has a side middle at (600, 140), so both the target and the type are reset.
  line->LineEnds().BeginX.SetDouble(600);
  line->ConnectEnds(1);
  EXPECT_EQ(nullptr, line->m_pGluedBegin);
  EXPECT_EQ(0, line->m_ConnectTypeBegin);
}

TEST(LineEndGlue, RelationshipsGlueToTheTopmostPickableObject) {
  LineEndPage page;
  TestBox* lower = AddBox(page.root, 0, 0, 100, 100);
  AddPoint(*lower, 50, 50);
  TestBox* upper = AddBox(page.root, 0, 0, 100, 100);
  // This line passes through the same place and lies above both boxes. It is a relationship as
  // well, and must not be chosen as a target.
  TestLine* otherRelation = AddLine(page.root, {0, 0}, {100, 100});
  otherRelation->SetElementType(21);
  TestBox* far = AddBox(page.root, 300, 0, 100, 100);
  TestLine* line = AddLine(page.root, {50, 50}, {350, 50});
  line->SetElementType(21);
  line->ConnectEnds(3);
  // For a relationship the order is reversed: the topmost object wins, where an ordinary line
  // would have taken the connection point of the lower box. The glue is to the whole target,
  // without flag 8 and without linked cells.
  EXPECT_EQ(upper, line->m_pGluedBegin);
  EXPECT_EQ(far, line->m_pGluedEnd);
  EXPECT_EQ(1, line->m_ConnectTypeBegin);
  EXPECT_EQ(nullptr, line->PeekLineEnds().ConnectBegin.GetLinkedCell());

  // Never the object at the other end: the end dropped on the begin's
  // target takes the one below it.
  line->m_ConnectTypeEnd = 0;
  line->LineEnds().EndX.SetDouble(50);
  line->LineEnds().EndY.SetDouble(50);
  // At (50, 50) the topmost box is already the begin's target, so the search goes on to the one
  // beneath it.
  line->ConnectEnds(2);
  EXPECT_EQ(lower, line->m_pGluedEnd);
}

TEST(LineEndGlue, ReconnectingRegistersKeptGlueAndDropsTheRest) {
  LineEndPage page;
  TestBox* box = AddBox(page.root, 0, 0, 100, 100);
  AddPoint(*box, 50, 50);
  TestBox* plain = AddBox(page.root, 300, 0, 100, 40);
  TestLine* line = AddLine(page.root, {51, 50}, {302, 19});
  // With 0 the call leaves the ends alone, although the begin is close enough to a point to glue.
  line->ReconnectEnds(0);
  EXPECT_EQ(nullptr, line->m_pGluedBegin);
  line->ReconnectEnds(1);
  EXPECT_EQ(box, line->m_pGluedBegin);
  // The end met only a side middle of the second box.
  EXPECT_EQ(nullptr, line->m_pGluedEnd);
  CMapObjectArray connectors;
  // Glue that is kept is also entered in the context, which can then list the connectors of an
  // object. The box that was met just at a side middle gets no entry.
  page.context.GetConnectorsOf(box, connectors);
  ASSERT_EQ(1, connectors.GetSize());
  EXPECT_EQ(line, connectors[0]);
  // The array is used again for another object, so it is emptied before each further question.
  connectors.RemoveAll();
  page.context.GetConnectorsOf(plain, connectors);
  EXPECT_EQ(0, connectors.GetSize());

  // An end glued as a whole keeps its target through re-gluing, and
  // re-gluing what stays glued records no undo.
  line->m_pGluedEnd = plain;
  line->m_ConnectTypeEnd = 1;
  line->LineEnds().EndX.SetDouble(300);
  line->LineEnds().EndY.SetDouble(20);
  // The connection is registered by hand to match the glue set just above, so the state before the
  // call is one that a glued line would really have.
  page.context.AddConnection(line, plain);
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  line->ReconnectEnds(1);
  EXPECT_EQ(plain, line->m_pGluedEnd);
  EXPECT_EQ(1, line->m_ConnectTypeEnd);
  EXPECT_EQ(box, line->m_pGluedBegin);
  // Both ends keep their targets, so nothing changes that an undo would have to restore. An action
  // here would give the user an empty undo step.
  EXPECT_EQ(0, step->GetSize());
  page.drawing.GetUndoList()->DiscardStep();
  connectors.RemoveAll();
  page.context.GetConnectorsOf(plain, connectors);
  EXPECT_EQ(1, connectors.GetSize());

  // Moved off the point, the old registration goes too.
  line->LineEnds().BeginX.SetDouble(700);
  line->ReconnectEnds(1);
  EXPECT_EQ(nullptr, line->m_pGluedBegin);
  connectors.RemoveAll();
  page.context.GetConnectorsOf(box, connectors);
  // Dropping the glue must also remove the entry, or the box would go on listing a line that is no
  // longer attached to it.
  EXPECT_EQ(0, connectors.GetSize());
}

}  // namespace
