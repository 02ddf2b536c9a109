// Lines whose Width, Angle and pin follow their ends, ends glued to whole
// targets sitting on the chosen side points (at page level and inside a
// group), and turning a box into a line and back with undo.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/CReferenceRegistry.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

// Copies the text into a std::string so that a failed comparison prints the formula; a cell
// without a formula gives "".
std::string FormulaOf(const CCell& cell) { return std::string(cell.GetFormula().c_str()); }

// Only the four end cells are written, as plain values. Width, Angle and the pin keep what the new
// line came with, so a test that depends on them has to set them or have them derived.
TestLine* AddLine(TestGroup& group, double x1, double y1, double x2, double y2) {
  auto* line = group.Add<TestLine>();
  line->LineEnds().BeginX.SetDouble(x1);
  line->LineEnds().BeginY.SetDouble(y1);
  line->LineEnds().EndX.SetDouble(x2);
  line->LineEnds().EndY.SetDouble(y2);
  return line;
}

// ---- Line transform formulas ----

TEST(LineFormulas, PinFormulaFollowsWhereThePinLies) {
  // width and pinX together choose the formula: pin at the begin, at the end, somewhere between,
  // or on a line of no length.
  struct Case {
    double width, pinX;
    const char* originX;
    const char* originY;
  };
  // The pin lies 3 off the axis of a line 10 thick.
  const Case cases[] = {
      {100, 0, "BeginX+(_SIN(-Angle)*3.000000)", "BeginY+(_COS(-Angle)*3.000000)"},
      {100, 100, "EndX+(_SIN(-Angle)*3.000000)", "EndY+(_COS(-Angle)*3.000000)"},
      {100, 25, "(BeginX+0.333333*EndX)/1.333333+(_SIN(-Angle)*3.000000)",
       "(BeginY+0.333333*EndY)/1.333333+(_COS(-Angle)*3.000000)"},
      // No length: a fraction of the way would divide by zero.
      {0, 5, "BeginX+(_SIN(-Angle)*3.000000)", "BeginY+(_COS(-Angle)*3.000000)"},
  };
  // Each case gets its own page and line, so no formula written for one case is left over in the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pinX);
    KindsPage page;
    TestLine* line = AddLine(page.root, 0, 0, 100, 0);
    // The ends stay 100 apart in every case, so the last one shows that the choice rests on the
    // Width cell and not on the distance between the ends. With width 100 and pin 25 the fraction
    // is 25 / 75 = 0.333333, and the divisor is 1 plus that.
    line->m_Cells.Width.SetDouble(c.width);
    // Height starts as a formula and is evaluated to 10 before the call, which reads its value for
    // the offset from the axis: 8 - 10 / 2 = 3.
    line->m_Cells.Height.SetFormula("5*2");
    line->m_Cells.Height.CompileFormula(line);
    line->m_Cells.Height.ForceEvaluate();
    line->m_Cells.LocPinX.SetDouble(c.pinX);
    line->m_Cells.LocPinY.SetDouble(8);
    line->WriteLineTransformFormulas();
    EXPECT_EQ(FormulaOf(line->m_Cells.Width), "_HYP(EndX-BeginX;EndY-BeginY)");
    EXPECT_EQ(FormulaOf(line->m_Cells.Angle), "FlipX*_PI()+_ATAN2(EndY-BeginY;EndX-BeginX)");
    EXPECT_EQ(FormulaOf(line->m_Cells.OriginX), c.originX);
    EXPECT_EQ(FormulaOf(line->m_Cells.OriginY), c.originY);
    // A line's height does not follow its ends, so the formula is replaced by the value it had.
    EXPECT_TRUE(line->m_Cells.Height.GetFormula().IsEmpty());
    EXPECT_DOUBLE_EQ(line->m_Cells.Height.GetValue(), 10);
  }
}

// The ends are 30 and 40 apart, so the length is 50. With the pin at 10 the fraction is 10 / 40 =
// 0.25, and the x origin becomes (10 + 0.25 * 40) / 1.25 = 16, the y origin (20 + 0.25 * 60) /
// 1.25 = 28.
TEST(LineFormulas, FormulasEvaluateToTheLineBetweenItsEnds) {
  KindsPage page;
  TestLine* line = AddLine(page.root, 10, 20, 40, 60);
  // Width must already match the ends when the formulas are written, because the pin's fraction is
  // worked out once from the stored value and then stands in the text as a number.
  line->m_Cells.Width.SetDouble(50);
  line->m_Cells.LocPinX.SetDouble(10);
  line->WriteLineTransformFormulas();
  // Angle is evaluated ahead of the origin cells, since their formulas can read it.
  for (CCell* cell : {&line->m_Cells.Width, &line->m_Cells.Angle, &line->m_Cells.OriginX, &line->m_Cells.OriginY})
    cell->ForceEvaluate();
  EXPECT_NEAR(line->m_Cells.Width.GetValue(), 50, 1e-9);
  EXPECT_NEAR(line->m_Cells.Angle.GetValue(), std::atan2(40, 30), 1e-9);
  // A fifth of the way from begin to end.
  EXPECT_NEAR(line->m_Cells.OriginX.GetValue(), 16, 1e-5);
  // The pin formulas carry their factors with six decimals, hence a wider tolerance than for Width
  // and Angle.
  EXPECT_NEAR(line->m_Cells.OriginY.GetValue(), 28, 1e-5);
}

// Three outcomes of the same rewriting: a box is left alone, a line directly on the page gets
// transform formulas but keeps plain ends, and a line inside a group gets formulas for its ends as
// well.
TEST(LineFormulas, BoxesKeepTheirCellsAndGroupsRewriteTheirLines) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>();
  box->m_Cells.Width.SetDouble(30);
  box->WriteLineTransformFormulas();
  EXPECT_TRUE(box->m_Cells.Width.GetFormula().IsEmpty());
  EXPECT_TRUE(box->m_Cells.OriginX.GetFormula().IsEmpty());

  TestLine* top = AddLine(page.root, 50, 20, 150, 20);
  top->RewriteFormulasInGroup();
  EXPECT_TRUE(top->PeekLineEnds().BeginX.GetFormula().IsEmpty());
  EXPECT_EQ(FormulaOf(top->m_Cells.Width), "_HYP(EndX-BeginX;EndY-BeginY)");

  auto* group = page.root.Add<TestGroup>(4);
  // The group needs its size before the rewrite, since the ends become fractions of it: 50 / 200 =
  // 0.25 for the begin's x and 20 / 100 = 0.2 for the end's y.
  group->m_Cells.Width.SetDouble(200);
  group->m_Cells.Height.SetDouble(100);
  TestLine* inside = AddLine(*group, 50, 20, 150, 20);
  inside->RewriteFormulasInGroup();
  EXPECT_EQ(FormulaOf(inside->LineEnds().BeginX), "Parent.Width*0.250000");
  EXPECT_EQ(FormulaOf(inside->LineEnds().EndY), "Parent.Height*0.200000");
  EXPECT_EQ(FormulaOf(inside->m_Cells.Width), "_HYP(EndX-BeginX;EndY-BeginY)");
}

// ---- Line ends on their shapes ----

bool MapObjectLineShapesIsConnected(KindsPage& page, CMapObject* line, CMapObject* target) {
  // Reads the page's registry directly. A target with no entry counts as having no connectors, so
  // the answer is false and not a failure.
  CConnectionEntry* entry = page.page.GetRegistry()->FindConnectionEntry(target);
  if (entry == nullptr) return false;
  for (int i = 0; i < entry->m_Connectors.GetSize(); ++i)
    if (entry->m_Connectors[i] == line) return true;
  return false;
}

// Glued as a whole at the ends given, registered with the page.
void GlueWhole(KindsPage& page, TestLine* line, CMapObject* begin, CMapObject* end) {
  // Pointer, connect type and registration have to agree for each end: a null target gets type 0
  // and no registration. With one target at both ends the same pair is registered twice.
  line->m_pGluedBegin = begin;
  line->m_pGluedEnd = end;
  line->m_ConnectTypeBegin = begin != nullptr ? 1 : 0;
  line->m_ConnectTypeEnd = end != nullptr ? 1 : 0;
  if (begin != nullptr) page.context.AddConnection(line, begin);
  if (end != nullptr) page.context.AddConnection(line, end);
}

// Compares values only, so it holds for plain cells and for cells with a formula, provided the
// formula has been evaluated.
void ExpectAt(const CCell& x, const CCell& y, CDoublePoint point) {
  EXPECT_NEAR(x.GetDouble(), point.x, 1e-9);
  EXPECT_NEAR(y.GetDouble(), point.y, 1e-9);
}

// No connection points are added, so a line can only be glued to such a box as a whole.
TestBox* AddBox(TestGroup& group, double left, double top, double width, double height) {
  auto* box = group.Add<TestBox>();
  PlaceBox(*box, left, top, width, height);
  return box;
}

// A topic whose control rows say where it lies against its parent.
TestGroup* Topic(KindsPage& page, int id, const CDoubleRect& box, bool left, bool up) {
  // The topic's point goes to the middle of its left or right side, as the left argument says. For
  // the box {300, 400, 0, 50} with left false that is (400, 25), and control row 0 then gets x =
  // 400 - 100 = 300.
  TestGroup* topic = PlaceTopic(page.root, 3, id, box, {left ? box.left : box.right, (box.top + box.bottom) / 2});
  CControlRow* first = topic->GetControlRow(0);
  first->X.SetDouble(left ? box.left + 100 : box.right - 100);
  // Only the relation to row 1 matters: with up set both rows have the same y, otherwise row 0 has
  // a y 50 smaller.
  first->Y.SetDouble(up ? topic->GetControlRow(1)->Y.GetValue() : topic->GetControlRow(1)->Y.GetValue() - 50);
  return topic;
}

TEST(LineEndsOnShapes, ConnectorBetweenBoxesLandsOnFacingSides) {
  KindsPage page;
  TestBox* left = AddBox(page.root, 0, 0, 100, 50);
  TestBox* right = AddBox(page.root, 300, 0, 100, 50);
  // Both ends dropped on the centres: glued as a whole, then fitted.
  TestLine* line = AddLine(page.root, 50, 25, 350, 25);
  // The only test here that lets the line find its targets itself; the others glue through
  // GlueWhole and call FitEndsToShapes. Both ends lie inside a box, and the fit moves them from x
  // 50 to 100 and from 350 to 300.
  line->ConnectEnds(1 | 2 | 8);
  ASSERT_EQ(line->m_pGluedBegin, left);
  ASSERT_EQ(line->m_pGluedEnd, right);
  ExpectAt(line->LineEnds().BeginX, line->LineEnds().BeginY, {100, 25});
  ExpectAt(line->LineEnds().EndX, line->LineEnds().EndY, {300, 25});
  // Directly on the page a fitted end stays a plain value; inside a group it becomes a formula.
  EXPECT_TRUE(line->PeekLineEnds().BeginX.GetFormula().IsEmpty());

  // One target at both ends: out at the left middle, back at the bottom.
  TestLine* loop = AddLine(page.root, 0, 0, 0, 0);
  GlueWhole(page, loop, left, left);
  loop->FitEndsToShapes();
  ExpectAt(loop->LineEnds().BeginX, loop->LineEnds().BeginY, {0, 25});
  ExpectAt(loop->LineEnds().EndX, loop->LineEnds().EndY, {50, 50});

  // Only the begin glued: it leaves from the side point nearest the free
  // end.
  TestLine* half = AddLine(page.root, 0, 0, 50, 300);
  // From the free end (50, 300) the left middle (300, 25) has squared distance 250² + 275² =
  // 138125, the bottom middle (350, 50) has 300² + 250² = 152500, so the left side wins. The free
  // end itself must not move.
  GlueWhole(page, half, right, nullptr);
  half->FitEndsToShapes();
  ExpectAt(half->LineEnds().BeginX, half->LineEnds().BeginY, {300, 25});
  ExpectAt(half->LineEnds().EndX, half->LineEnds().EndY, {50, 300});
}

TEST(LineEndsOnShapes, ConnectorFromABoxToATopic) {
  KindsPage page;
  TestBox* box = AddBox(page.root, 0, 0, 100, 50);
  TestGroup* topic = Topic(page, 1, {300, 400, 0, 50}, false, true);
  TestLine* line = AddLine(page.root, 0, 0, 0, 0);
  GlueWhole(page, line, box, topic);
  line->FitEndsToShapes();
  ExpectAt(line->LineEnds().BeginX, line->LineEnds().BeginY, {100, 25});
  // The box end is checked against fixed numbers, the topic end against the topic's own handle
  // point, so this expectation moves along if the topic places its handles differently.
  ExpectAt(line->LineEnds().EndX, line->LineEnds().EndY, topic->GetHandlePoint(1, nullptr));
}

TEST(LineEndsOnShapes, RelationshipBetweenTopicsLandsOnTheirBranchSides) {
  KindsPage page;
  TestGroup* upper = Topic(page, 1, {500, 600, 50, 90}, false, true);
  TestGroup* lower = Topic(page, 2, {100, 200, 150, 190}, true, true);
  TestLine* line = AddLine(page.root, 0, 0, 0, 0);
  // The type has to be set before the fit, because the sides are chosen differently for a
  // relationship than for a plain connector.
  line->SetElementType(21);
  GlueWhole(page, line, upper, lower);
  line->FitEndsToShapes();
  // The relationship's chooser picks the bottom of the upper topic and the
  // top of the lower one.
  ExpectAt(line->LineEnds().BeginX, line->LineEnds().BeginY, upper->GetHandlePoint(3, nullptr));
  ExpectAt(line->LineEnds().EndX, line->LineEnds().EndY, lower->GetHandlePoint(7, nullptr));
  EXPECT_NE(line->GetStateFlags() & PendingUpdate::UpdateRelationshipPath, 0u);
}

TEST(LineEndsOnShapes, InsideAGroupEndsFollowTheGroupsSize) {
  struct Case {
    double width, height;
    const char *beginX, *beginY, *endX, *endY;
  };
  // The fractions are the fitted positions over the group's size: 100 / 500 = 0.2, 300 / 500 = 0.6
  // and 25 / 200 = 0.125. Width and height are judged separately, so a zero width still leaves
  // formulas in the y cells.
  const Case cases[] = {
      {500, 200, "Parent.Width*0.200000", "Parent.Height*0.125000", "Parent.Width*0.600000", "Parent.Height*0.125000"},
      // A group of no width keeps the x cells plain.
      {0, 200, "", "Parent.Height*0.125000", "", "Parent.Height*0.125000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    KindsPage page;
    auto* group = page.root.Add<TestGroup>(7);
    group->m_Cells.Width.SetDouble(c.width);
    group->m_Cells.Height.SetDouble(c.height);
    TestBox* left = AddBox(*group, 0, 0, 100, 50);
    TestBox* right = AddBox(*group, 300, 0, 100, 50);
    TestLine* line = AddLine(*group, 50, 25, 350, 25);
    GlueWhole(page, line, left, right);
    line->FitEndsToShapes();
    EXPECT_EQ(FormulaOf(line->LineEnds().BeginX), c.beginX);
    EXPECT_EQ(FormulaOf(line->LineEnds().BeginY), c.beginY);
    EXPECT_EQ(FormulaOf(line->LineEnds().EndX), c.endX);
    EXPECT_EQ(FormulaOf(line->LineEnds().EndY), c.endY);
    for (CCell* cell :
         {&line->LineEnds().BeginX, &line->LineEnds().BeginY, &line->LineEnds().EndX, &line->LineEnds().EndY})
      cell->ForceEvaluate();
    // Evaluating must give back the fitted points, 0.2 * 500 = 100 for instance. With a zero width
    // a formula could only yield 0, while the plain x values still hold 100 and 300.
    ExpectAt(line->LineEnds().BeginX, line->LineEnds().BeginY, {100, 25});
    ExpectAt(line->LineEnds().EndX, line->LineEnds().EndY, {300, 25});
  }
}

TEST(LineEndsOnShapes, GuardedEndIsReleasedFromItsTarget) {
  KindsPage page;
  TestBox* left = AddBox(page.root, 0, 0, 100, 50);
  TestBox* right = AddBox(page.root, 300, 0, 100, 50);
  TestLine* line = AddLine(page.root, 50, 25, 350, 200);
  GlueWhole(page, line, left, right);
  // Guarding one of the two cells is enough to release the whole end: EndX is free to move, yet it
  // keeps its 350 too. An end that cannot be placed on its target does not stay glued to it.
  line->LineEnds().EndY.SetStateBits(CellUserFormula);
  line->FitEndsToShapes();
  EXPECT_EQ(line->m_pGluedEnd, nullptr);
  EXPECT_EQ(line->m_ConnectTypeEnd, 0);
  EXPECT_FALSE(MapObjectLineShapesIsConnected(page, line, right));
  EXPECT_TRUE(MapObjectLineShapesIsConnected(page, line, left));
  // The begin alone faces the end where it stays.
  ExpectAt(line->LineEnds().BeginX, line->LineEnds().BeginY, {100, 25});
  ExpectAt(line->LineEnds().EndX, line->LineEnds().EndY, {350, 200});
}

// ---- Line and box ----

class LineBoxSwitch : public ::testing::Test {
 protected:
  // The step belongs to the undo list; the fixture only borrows the pointer. It is discarded in
  // TearDown, which runs before the page member and its drawing are destroyed.
  void SetUp() override { step = list().BeginStep(); }
  void TearDown() override { list().DiscardStep(); }
  CUndoList& list() { return *page.drawing.GetUndoList(); }
  // The codes and values of the step's actions, oldest first.
  std::vector<std::pair<int, int>> Actions() {
    std::vector<std::pair<int, int>> out;
    // The newest action sits at index 0, so the walk goes from the back. The signed index lets an
    // empty step start at -1 and skip the loop.
    for (INT_PTR i = step->GetSize() - 1; i >= 0; --i)
      out.emplace_back(step->GetAt(i)->GetCode(), step->GetAt(i)->GetValue());
    return out;
  }

  KindsPage page;
  CUndoStep* step = nullptr;
};

TEST_F(LineBoxSwitch, ThinBoxBecomesALineOfWidthOne) {
  auto* box = page.root.Add<TestBox>();
  // The left edge lies at 100 - 0.2 = 99.8. The width 0.4 is raised to 1, so the end comes to
  // 100.8, and the pin at half the height puts both ends on y = 100.
  box->m_Cells.Width.SetDouble(0.4);
  box->m_Cells.Height.SetDouble(10);
  box->m_Cells.LocPinX.SetDouble(0.2);
  box->m_Cells.LocPinY.SetDouble(5);
  box->m_Cells.OriginX.SetDouble(100);
  box->m_Cells.OriginY.SetDouble(100);
  box->ResetChildOffset();
  box->m_ConnectTypeBegin = 1;  // left over from a file
  // Asking for the state the object already has returns 0 and records nothing; only a real change
  // returns 1.
  EXPECT_EQ(box->SetIs2D(1), 0);
  EXPECT_TRUE(Actions().empty());

  EXPECT_EQ(box->SetIs2D(0), 1);
  EXPECT_EQ(box->Is2D(), 0);
  EXPECT_DOUBLE_EQ(box->m_Cells.Width.GetValue(), 1);
  ExpectAt(box->LineEnds().BeginX, box->LineEnds().BeginY, {99.8, 100});
  ExpectAt(box->LineEnds().EndX, box->LineEnds().EndY, {100.8, 100});
  EXPECT_EQ(FormulaOf(box->m_Cells.Width), "_HYP(EndX-BeginX;EndY-BeginY)");
  EXPECT_EQ(box->m_ConnectTypeBegin, 0);
  EXPECT_EQ(box->m_ConnectTypeEnd, 0);
  // The recorded value is the state before the switch, 1 for a box, so undo knows what to go back
  // to.
  EXPECT_EQ(Actions(), (std::vector<std::pair<int, int>>{{UndoSetIs2D, 1}}));
}

TEST_F(LineBoxSwitch, LineBecomingABoxLetsGoOfItsTargets) {
  TestBox* left = AddBox(page.root, 0, 0, 100, 50);
  TestBox* right = AddBox(page.root, 300, 0, 100, 50);
  TestLine* line = AddLine(page.root, 100, 25, 300, 25);
  GlueWhole(page, line, left, right);
  // Any cell of the target would do here; the link only has to be there so that its removal can be
  // seen.
  line->LineEnds().ConnectBegin.SetLinkedCell(&left->m_Cells.Width);
  EXPECT_EQ(line->SetIs2D(0), 0);

  // Undo takes the newest action first: the object becomes a line again, and only then are the
  // begin and the end glued back. The switch therefore has to be recorded after the glue, as the
  // expected list shows.
  EXPECT_EQ(line->SetIs2D(1), 1);
  EXPECT_EQ(line->Is2D(), 1);
  EXPECT_EQ(line->m_pGluedBegin, nullptr);
  EXPECT_EQ(line->m_pGluedEnd, nullptr);
  EXPECT_EQ(line->m_ConnectTypeBegin, 0);
  EXPECT_EQ(line->m_ConnectTypeEnd, 0);
  EXPECT_EQ(line->PeekLineEnds().ConnectBegin.GetLinkedCell(), nullptr);
  EXPECT_FALSE(MapObjectLineShapesIsConnected(page, line, left));
  EXPECT_FALSE(MapObjectLineShapesIsConnected(page, line, right));
  // Letting go of each target through the registry records its glue too.
  EXPECT_EQ(Actions(), (std::vector<std::pair<int, int>>{{UndoToggleConnectType, 0},
                                                         {UndoToggleConnectType, 1},
                                                         {UndoGlueEnd, 0},
                                                         {UndoGlueBegin, 0},
                                                         {UndoSetIs2D, 0}}));
}

}  // namespace
