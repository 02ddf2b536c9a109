// Hanging topics on their parents: the shared branch connection point, the
// glue of the first control row and the side-following second, where a new
// branch is placed, the tree rebuilt from glue (rings refused), and control
// points glued to siblings' connection points and to guides.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

std::vector<int> Codes(const CUndoStep& step) {
  std::vector<int> codes;
  for (INT_PTR i = step.GetSize() - 1; i >= 0; --i) codes.push_back(step.GetAt(i)->GetCode());
  return codes;
}

void Evaluate(CMapObject* topic) {
  for (int i = 0; i < topic->GetControlRowCount(); ++i) {
    topic->GetControlRow(i)->X.ForceEvaluate();
    topic->GetControlRow(i)->Y.ForceEvaluate();
  }
}

TestGroup* Child(TopicPage& page, int id, const CDoublePoint& end) {
  return PlaceTopic(page.root, 3, id, CDoubleRect(end.x, end.x + 100, end.y - 20, end.y + 20), end);
}

TEST(HangingBranchPoint, ChildrenShareTheParentsBranchPoint) {
  for (int parentType : {3, 12, 14, 16}) {
    SCOPED_TRACE(parentType);
    TopicPage page;
    TestGroup* parent = PlaceTopic(page.root, parentType, 2, CDoubleRect(0, 100, 0, 40), CDoublePoint(100, 30));
    // The branch figure (last member) ends where the branch end is.
    parent->m_Members.back()->LineEnds().EndX.SetDouble(100);
    parent->m_Members.back()->LineEnds().EndY.SetDouble(30);
    TestGroup* a = Child(page, 3, CDoublePoint(400, 0));
    TestGroup* b = Child(page, 4, CDoublePoint(400, 200));
    CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
    a->GlueToConnectionPoint(parent, false);
    b->GlueToConnectionPoint(parent, false);
    // One new point (the drawing-order fix records its own 118s).
    const std::vector<int> codes = Codes(*step);
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), UndoRemoveConnectionPoint));
    page.drawing.GetUndoList()->DiscardStep();
    ASSERT_EQ(1, parent->GetConnectionPointCount());
    CConnectionPointRow& point = *parent->GetConnectionPoint(0);
    const bool followsEnd = parentType >= 13 && parentType <= 16;
    // The last member of the group: the body of 2..11, the third of 12..17.
    const bool outlined = parentType >= 12;
    EXPECT_EQ(CString(followsEnd ? "Controls.X2" : (outlined ? "Child3.EndX" : "Child1.EndX")), point.X.GetFormula());
    EXPECT_EQ(CString(followsEnd ? "Controls.Y2" : (outlined ? "Child3.EndY" : "Child1.EndY")), point.Y.GetFormula());
    EXPECT_EQ(parent, a->GetParent());
    EXPECT_EQ(parent, b->GetParent());
    EXPECT_EQ(1, b->m_TreeLevel);
    // The first rows sit on the point, glued.
    EXPECT_DOUBLE_EQ(100, b->GetControlRow(0)->X.GetDouble());
    EXPECT_DOUBLE_EQ(30, b->GetControlRow(0)->Y.GetDouble());
    EXPECT_TRUE(b->GetControlRow(0)->X.HasKind(CellGlueMark));
    EXPECT_EQ(CString("_LOCALY(ObjID2._WORLDX(ObjID2.Connect.X1;ObjID2.Connect.Y1);ObjID2._WORLDY(ObjID2.Connect.X1;"
                      "ObjID2.Connect.Y1))"),
              b->GetControlRow(0)->Y.GetFormula());
    // The children follow the parent's branch end.
    parent->GetControlRow(1)->Y.SetDouble(35);
    parent->m_Members.back()->LineEnds().EndY.SetDouble(35);
    point.Y.ForceEvaluate();
    Evaluate(b);
    EXPECT_DOUBLE_EQ(35, b->GetControlRow(0)->Y.GetDouble());
    EXPECT_DOUBLE_EQ(205, b->GetControlRow(1)->Y.GetDouble());
    EXPECT_DOUBLE_EQ(400, b->GetControlRow(1)->X.GetDouble());
  }
}

TEST(HangingBranchPoint, PlainObjectsAtTheirCentreAndGuidesNone) {
  TopicPage page;
  auto* box = page.root.Add<TestBox>(2);
  box->m_Cells.Width.SetDouble(100);
  box->m_Cells.Height.SetDouble(40);
  EXPECT_EQ(0, box->GetBranchConnectionPoint());
  EXPECT_EQ(0, box->GetBranchConnectionPoint());
  box->m_Cells.Width.SetDouble(200);
  box->GetConnectionPoint(0)->X.ForceEvaluate();
  box->GetConnectionPoint(0)->Y.ForceEvaluate();
  EXPECT_DOUBLE_EQ(100, box->GetConnectionPoint(0)->X.GetDouble());
  EXPECT_DOUBLE_EQ(20, box->GetConnectionPoint(0)->Y.GetDouble());
  // Found again at the centre it moved to.
  EXPECT_EQ(0, box->GetBranchConnectionPoint());

  auto* guide = page.root.Add<DirectedGuide>(3);
  EXPECT_EQ(-1, guide->GetBranchConnectionPoint());
  EXPECT_EQ(0, guide->GetConnectionPointCount());
  TestGroup* topic = Child(page, 4, CDoublePoint(300, 0));
  topic->GlueToConnectionPoint(guide, true);
  EXPECT_EQ(nullptr, topic->GetParent());
  EXPECT_TRUE(topic->GetControlRow(0)->X.GetFormula().IsEmpty());
}

TEST(HangingOffsets, TheOffsetKeepsItsDistanceOnTheParentsSide) {
  TopicPage page;
  // The parent's branch runs to the left.
  TestGroup* parent = PlaceTopic(page.root, 3, 2, CDoubleRect(0, 100, 0, 40), CDoublePoint(-50, 20));
  parent->GetControlRow(0)->X.SetDouble(100);
  TestGroup* child = Child(page, 3, CDoublePoint(0, 0));
  child->GetControlRow(0)->X.SetDouble(-100);
  child->GetControlRow(0)->Y.SetDouble(20);
  child->SetControlOffsetFormulas(CDoublePoint(-400, 70), parent);
  const CControlRow& second = *child->GetControlRow(1);
  EXPECT_EQ(CString("_IF(ObjID2.Controls.X2>=ObjID2.Controls.X1;Controls.X1+300.000000;Controls.X1-300.000000)"),
            second.X.GetFormula());
  EXPECT_EQ(CString("Controls.Y1+50.000000"), second.Y.GetFormula());
  EXPECT_NE(0u, child->GetStateFlags() & PendingUpdate::UpdateControls);
  // Under a plain parent the offset is written as it is.
  auto* theme = page.root.Add<TestBox>(5);
  child->SetControlOffsetFormulas(CDoublePoint(-400, 70), theme);
  EXPECT_EQ(CString("Controls.X1+-300.000000"), second.X.GetFormula());
}

TEST(HangingOffsets, PlaceBranchByParentAndArrangement) {
  struct Case {
    const char* name;
    int parentType;  // 0: a central theme box
    int mode;
    double parentRunX;
    CDoublePoint end;
  } cases[] = {
      // Central theme with bounds (0, 0)-(100, 50), branch start G (60, 40),
      // scale 2.
      {"radial", 0, ArrangeRadial, 0, {0 - 400, 40 - 100}},
      {"left", 0, ArrangeLeft, 0, {-400, -60}},
      {"right", 0, ArrangeRight, 0, {100 + 400, -60}},
      {"top", 0, ArrangeTop, 0, {-400, 0 - 100}},
      {"bottom", 0, ArrangeBottom, 0, {-400, 50 + 100}},
      // Topic parents: from G, or beside the box of types 13..16.
      {"topic right", 3, ArrangeRadial, 50, {60 + 400, -60}},
      {"topic left", 3, ArrangeRadial, -50, {60 - 400, -60}},
      {"outlined right", 14, ArrangeRadial, 50, {100 + 400, -60}},
      {"outlined left", 14, ArrangeRadial, -50, {0 - 400, -60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopicPage page;
    page.drawing.scale.SetDouble(2);
    page.drawing.SetArrangementMode(c.mode);
    CMapObject* parent = nullptr;
    if (c.parentType == 0) {
      auto* theme = page.root.Add<TestBox>(2);
      theme->SetElementType(1);
      PlaceBox(*theme, 0, 0, 100, 50);
      parent = theme;
    } else {
      parent = PlaceTopic(page.root, c.parentType, 2, CDoubleRect(0, 100, 0, 50), CDoublePoint(c.parentRunX, 0));
    }
    TestGroup* child = Child(page, 3, CDoublePoint(1000, 1000));
    child->GetControlRow(0)->X.SetDouble(60);
    child->GetControlRow(0)->Y.SetDouble(40);
    child->PlaceBranch(parent);
    EXPECT_DOUBLE_EQ(c.end.x, child->GetControlRow(1)->X.GetDouble());
    EXPECT_DOUBLE_EQ(c.end.y, child->GetControlRow(1)->Y.GetDouble());
  }
}

TEST(HangingRestore, TheTreeIsRebuiltFromGlueAndRingsAreRefused) {
  enum Shape { Normal, Mismatched, Guide, Itself, Ring };
  for (Shape shape : {Normal, Mismatched, Guide, Itself, Ring}) {
    SCOPED_TRACE(shape);
    TopicPage page;
    TestGroup* a = Child(page, 2, CDoublePoint(0, 0));
    TestGroup* b = Child(page, 3, CDoublePoint(300, 0));
    page.root.Add<DirectedGuide>(4);
    auto glue = [&](TestGroup* topic, int xTarget, int yTarget) {
      CControlRow& first = *topic->GetControlRow(0);
      first.X.SetFormula(CString("ObjID") + CString(std::to_string(xTarget).c_str()) + ".Width");
      first.Y.SetFormula(CString("ObjID") + CString(std::to_string(yTarget).c_str()) + ".Height");
      first.X.AddKindMarks(CellGlueMark);
      first.Y.AddKindMarks(CellGlueMark);
    };
    switch (shape) {
      case Normal: glue(b, 2, 2); break;
      case Mismatched: glue(b, 2, 4); break;
      case Guide: glue(b, 4, 4); break;
      case Itself: glue(b, 3, 3); break;
      case Ring:
        glue(b, 2, 2);
        glue(a, 3, 3);
        break;
    }
    for (CMapObject* member : page.root.m_Members) member->RestoreParentFromGlue();
    // In the ring a is restored first and hangs on b; b's link to a would
    // close the ring and is refused, so b stays without a parent.
    EXPECT_EQ(shape == Normal ? a : nullptr, b->GetParent());
    EXPECT_EQ(shape == Ring ? b : nullptr, a->GetParent());
    EXPECT_EQ(shape == Normal ? 1 : 0, a->m_Children.GetSize());
    EXPECT_EQ(shape == Ring ? 1 : 0, b->m_Children.GetSize());
    EXPECT_EQ(shape == Normal ? 1 : 0, b->m_TreeLevel);
    EXPECT_EQ(shape == Ring ? 1 : 0, a->m_TreeLevel);
    // The walks over the tree end.
    a->UpdateLevels();
    double range[2] = {0, 0};
    bool first = true;
    a->GetSubtreeExtent(range, first);
    EXPECT_FALSE(first);
  }
}

// Control points glued to siblings' connection points and to guides.
class HangingGlue : public ::testing::Test {
 protected:
  void SetUp() override {
    page.context.SetScalePerZoom(2);  // reach 20
    box = page.root.Add<TestBox>(1);
    PlaceBox(*box, 0, 0, 100, 100);
    box->AddControlRow(new CControlRow);
    row = box->GetControlRow(0);
    row->X.SetDouble(50);
    row->Y.SetDouble(50);
  }
  DirectedGuide* AddGuide(int id, bool horizontal, double position) {
    auto* guide = page.root.Add<DirectedGuide>(id);
    guide->m_Horizontal = horizontal ? 1 : 0;
    (horizontal ? guide->m_Cells.OriginY : guide->m_Cells.OriginX).SetDouble(position);
    return guide;
  }
  TestBox* AddTarget(int id, const CDoublePoint& point) {
    auto* target = page.root.Add<TestBox>(id);
    PlaceBox(*target, 0, 0, 10, 10);
    target->AddConnectionPoint(new CConnectionPointRow);
    target->GetConnectionPoint(0)->X.SetDouble(point.x);
    target->GetConnectionPoint(0)->Y.SetDouble(point.y);
    return target;
  }
  TopicPage page;
  TestBox* box = nullptr;
  CControlRow* row = nullptr;
};

TEST_F(HangingGlue, ConnectionPointsOfSiblingsBeforeGuides) {
  AddGuide(2, false, 55);
  AddTarget(3, CDoublePoint(200, 200));
  TestBox* lower = AddTarget(4, CDoublePoint(60, 45));
  lower->AddConnectionPoint(new CConnectionPointRow);  // index 1 at (0, 0): too far
  TestBox* upper = AddTarget(5, CDoublePoint(500, 500));
  upper->AddConnectionPoint(new CConnectionPointRow);
  upper->GetConnectionPoint(1)->X.SetDouble(40);
  upper->GetConnectionPoint(1)->Y.SetDouble(60);
  box->GlueControlPoint(row);
  // The topmost sibling in reach, at its first point in reach.
  EXPECT_DOUBLE_EQ(40, row->X.GetDouble());
  EXPECT_DOUBLE_EQ(60, row->Y.GetDouble());
  EXPECT_EQ(CString("_LOCALX(ObjID5._WORLDX(ObjID5.Connect.X2;ObjID5.Connect.Y2);ObjID5._WORLDY(ObjID5.Connect.X2;"
                    "ObjID5.Connect.Y2))"),
            row->X.GetFormula());
  EXPECT_TRUE(row->Y.HasKind(CellGlueMark));
}

TEST_F(HangingGlue, GuidesInReach) {
  struct Case {
    const char* name;
    std::vector<std::pair<bool, double>> guides;  // horizontal, position
    const char* x;
    const char* y;
    CDoublePoint value;
  } cases[] = {
      {"none in reach", {{false, 71}, {true, 29}}, "", "", {50, 50}},
      {"vertical", {{false, 69}}, "_LOCALX(ObjID10.OriginX;50.000000)", "_LOCALY(ObjID10.OriginX;50.000000)", {69, 50}},
      {"horizontal", {{true, 31}}, "_LOCALX(50.000000;ObjID10.OriginY)", "_LOCALY(50.000000;ObjID10.OriginY)", {50, 31}},
      {"both", {{true, 31}, {false, 69}}, "_LOCALX(ObjID11.OriginX;ObjID10.OriginY)",
       "_LOCALY(ObjID11.OriginX;ObjID10.OriginY)", {69, 31}},
      {"the later wins", {{false, 69}, {false, 40}}, "_LOCALX(ObjID11.OriginX;50.000000)",
       "_LOCALY(ObjID11.OriginX;50.000000)", {40, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row->X.ClearFormula();
    row->Y.ClearFormula();
    row->X.SetDouble(50);
    row->Y.SetDouble(50);
    int id = 10;
    std::vector<CMapObject*> guides;
    for (const auto& [horizontal, position] : c.guides) guides.push_back(AddGuide(id++, horizontal, position));
    box->GlueControlPoint(row);
    EXPECT_EQ(CString(c.x), row->X.GetFormula());
    EXPECT_EQ(CString(c.y), row->Y.GetFormula());
    EXPECT_DOUBLE_EQ(c.value.x, row->X.GetDouble());
    EXPECT_DOUBLE_EQ(c.value.y, row->Y.GetDouble());
    for (CMapObject* guide : guides) {
      page.root.RemoveMember(guide->GetIndexInGroup());
      delete guide;
    }
  }
}

TEST_F(HangingGlue, WhatIsNeverGlued) {
  AddGuide(10, false, 60);
  // Glue switched off.
  page.context.m_GlueOn = 0;
  box->GlueControlPoint(row);
  EXPECT_TRUE(row->X.GetFormula().IsEmpty());
  page.context.m_GlueOn = 1;
  // Both coordinates already carry formulas.
  row->X.SetFormula("Width*0.5");
  row->Y.SetFormula("Height*0.5");
  box->GlueControlPoint(row);
  EXPECT_EQ(CString("Width*0.5"), row->X.GetFormula());
  row->X.ClearFormula();
  row->Y.ClearFormula();
  // A topic's first row.
  box->SetElementType(3);
  box->GlueControlPoint(row);
  EXPECT_TRUE(row->X.GetFormula().IsEmpty());
  box->SetElementType(0);
  // A member of a group that is not the page's root.
  page.root.SetObjectId(9);
  box->GlueControlPoint(row);
  EXPECT_TRUE(row->X.GetFormula().IsEmpty());
  page.root.SetObjectId(0);
  // A kept coordinate keeps value and formula; a guarded plain one moves
  // not but is glued.
  row->XBehaviour.SetDouble(6);
  box->GlueControlPoint(row);
  EXPECT_TRUE(row->X.GetFormula().IsEmpty());
  EXPECT_DOUBLE_EQ(50, row->X.GetDouble());
}

TEST_F(HangingGlue, ARolelessTargetBecomesTheCentralTheme) {
  TestBox* target = AddTarget(3, CDoublePoint(5, 5));
  TestGroup* topic = Child(page, 4, CDoublePoint(300, 100));
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  topic->GlueControlToConnectionPoint(target, 0, topic->GetControlRow(0));
  EXPECT_EQ(1, target->GetElementType());
  EXPECT_EQ(7u, target->m_TypeWord & 0xFFFF);
  EXPECT_EQ((std::vector<int>{UndoIndexInGroup, UndoBecomeCentralTheme}), Codes(*step));
  EXPECT_EQ(target, step->GetAt(0)->GetTarget());
  EXPECT_EQ(target, topic->GetParent());
  EXPECT_EQ(CString("Controls.X1+295.000000"), topic->GetControlRow(1)->X.GetFormula());
  page.drawing.GetUndoList()->DiscardStep();
  // A second glue to the theme records no role change.
  step = page.drawing.GetUndoList()->BeginStep();
  topic->GlueControlToConnectionPoint(target, 0, topic->GetControlRow(0));
  const std::vector<int> again = Codes(*step);
  EXPECT_EQ(0, std::count(again.begin(), again.end(), UndoBecomeCentralTheme));
  page.drawing.GetUndoList()->DiscardStep();
  // An index outside the target's points does nothing.
  topic->GetControlRow(0)->X.ClearFormula();
  topic->GlueControlToConnectionPoint(target, 1, topic->GetControlRow(0));
  EXPECT_TRUE(topic->GetControlRow(0)->X.GetFormula().IsEmpty());
}

// The parent's branch is vertical (X2 equal to X1): the value kept and the
// side formula agree, so the topic stays where it was.
TEST_F(HangingGlue, AVerticalParentBranchKeepsTheTopicInPlace) {
  TestGroup* parent = PlaceTopic(page.root, 3, 2, CDoubleRect(0, 100, 0, 40), CDoublePoint(0, 80));
  parent->AddConnectionPoint(new CConnectionPointRow);
  TestGroup* topic = Child(page, 4, CDoublePoint(300, 100));
  topic->GlueControlToConnectionPoint(parent, 0, topic->GetControlRow(0));
  Evaluate(topic);
  EXPECT_DOUBLE_EQ(300, topic->GetControlRow(1)->X.GetDouble());
  EXPECT_DOUBLE_EQ(100, topic->GetControlRow(1)->Y.GetDouble());
}

}  // namespace
