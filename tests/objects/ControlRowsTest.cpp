// Control rows: behaviour formulas with undo, moving a topic's first control
// point with its second following on its parent's side, where a dragged
// point lands, and the rows of the four sections added, inserted and
// removed with their undo actions.
#include <gtest/gtest.h>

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

class ControlRowsBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    box = page.root.Add<TestBox>(1);
    box->m_Cells.Width.SetDouble(100);
    box->m_Cells.Height.SetDouble(60);
    box->AddControlRow(new CControlRow);
    step = page.drawing.GetUndoList()->BeginStep();
  }
  void TearDown() override { page.drawing.GetUndoList()->DiscardStep(); }
  TopicPage page;
  TestBox* box = nullptr;
  CUndoStep* step = nullptr;
};

TEST_F(ControlRowsBehaviour, EveryBehaviourWritesItsFormulaAndRecordsTheOldOne) {
  struct Case {
    int behaviour;
    const char* formula;  // null: proportional to Width
  } cases[] = {{0, nullptr},
               {1, nullptr},
               {2, "30.000000"},
               {3, "Width/2-20.000000"},
               {4, "Width-70.000000"},
               {5, nullptr},
               {6, nullptr},
               {7, "30.000000"},
               {8, "Width/2-20.000000"},
               {9, "Width-70.000000"}};
  CControlRow& row = *box->GetControlRow(0);
  int previous = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    row.X.SetFormula("Width*0.3");  // a user formula: cleared with undo 106 first
    ASSERT_TRUE(row.X.CompileFormula(box));
    row.X.ForceEvaluate();
    const INT_PTR before = step->GetSize();
    box->SetControlBehaviour(0, c.behaviour, 1);
    EXPECT_EQ(c.behaviour, static_cast<int>(row.XBehaviour.GetDouble()));
    ASSERT_EQ(before + 2, step->GetSize());
    // Recorded first, so second from the front.
    const CUndoAction& action = *step->GetAt(1);
    EXPECT_EQ(UndoControlXBehaviour, action.GetCode());
    auto* record = dynamic_cast<CControlBehaviourUndo*>(action.GetRecord());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0, record->index);
    EXPECT_EQ(previous, record->value);
    EXPECT_EQ(UndoCellFormula, step->GetAt(0)->GetCode());
    if (c.formula == nullptr) {
      EXPECT_TRUE(row.X.HasKind(CellScaledReference));
      box->m_Cells.Width.SetDouble(200);
      row.X.ForceEvaluate();
      EXPECT_DOUBLE_EQ(60, row.X.GetDouble());
      box->m_Cells.Width.SetDouble(100);
    } else {
      EXPECT_EQ(CString(c.formula), row.X.GetFormula());
    }
    previous = c.behaviour;
  }
  // The Y cell records 109 and follows Height.
  row.Y.SetDouble(15);
  box->SetControlBehaviour(0, 4, 0);
  EXPECT_EQ(UndoControlYBehaviour, step->GetAt(0)->GetCode());
  EXPECT_EQ(CString("Height-45.000000"), row.Y.GetFormula());
}

TEST_F(ControlRowsBehaviour, IndexesOutsideTheRowsDoNothing) {
  CControlRow& row = *box->GetControlRow(0);
  row.X.SetDouble(5);
  row.Y.SetDouble(6);
  for (int index : {-1, 1, 1000}) {
    box->SetControlBehaviour(index, 3, 1);
    box->MoveControlHandle(CDoublePoint(50, 50), index, 1);
    box->MoveControlPoint(10, 10, index);
    const CDoublePoint same = box->ComputeControlTarget(CDoublePoint(7, 8), index);
    EXPECT_EQ(7, same.x);
    EXPECT_EQ(8, same.y);
    EXPECT_EQ(nullptr, box->RemoveControlRowAt(index));
    EXPECT_EQ(nullptr, box->RemoveConnectionPointRow(index, 1));
    EXPECT_EQ(nullptr, box->RemoveVariableRowAt(index));
    EXPECT_EQ(nullptr, box->RemoveActionRowAt(index));
  }
  EXPECT_EQ(-1, box->InsertControlRow(-1));
  EXPECT_EQ(-1, box->InsertControlRow(2));
  auto row2 = std::make_unique<CControlRow>();
  EXPECT_FALSE(box->InsertControlRowAt(row2.get(), 3));
  EXPECT_EQ(0, step->GetSize());
  EXPECT_EQ(1, box->GetControlRowCount());
  EXPECT_EQ(5, row.X.GetDouble());
  EXPECT_EQ(6, row.Y.GetDouble());
}

TEST_F(ControlRowsBehaviour, KeptCoordinateStaysWhileDraggedThenFollowsTheSize) {
  CControlRow& row = *box->GetControlRow(0);
  row.X.SetDouble(25);
  row.Y.SetDouble(10);
  row.XBehaviour.SetDouble(6);
  const CDoublePoint target = box->ComputeControlTarget(CDoublePoint(80, 40), 0);
  EXPECT_DOUBLE_EQ(25, target.x);
  EXPECT_DOUBLE_EQ(40, target.y);
  box->MoveControlHandle(target, 0, 1);
  EXPECT_DOUBLE_EQ(25, row.X.GetDouble());
  EXPECT_DOUBLE_EQ(40, row.Y.GetDouble());
  EXPECT_TRUE(row.X.HasKind(CellScaledReference));
  EXPECT_EQ(-1, box->m_DragPart);
  EXPECT_NE(0u, box->GetStateFlags() & PendingUpdate::UpdateControls);
  // A guarded coordinate is kept too.
  row.XBehaviour.SetDouble(0);
  row.Y.SetFormula("=12");
  ASSERT_TRUE(row.Y.CompileFormula(box));
  const CDoublePoint guarded = box->ComputeControlTarget(CDoublePoint(80, 50), 0);
  EXPECT_DOUBLE_EQ(80, guarded.x);
  EXPECT_DOUBLE_EQ(40, guarded.y);
}

// A parent topic (id 2) whose branch runs from (0, 0) to runX, and a child
// (id 3) hung on it with its branch from (300, 100) to (400, 150).
class ControlRowsTopics : public ::testing::Test {
 protected:
  void Build(int parentType, double runX) {
    parent = PlaceTopic(page.root, parentType, 2, CDoubleRect(-500, -400, -500, -400), CDoublePoint(runX, 0));
    if (parentType == 1) {
      // The central theme: a plain object that carries the role.
      delete parent->m_ControlRows[1];
      delete parent->m_ControlRows[0];
      parent->m_ControlRows.RemoveAll();
    }
    child = PlaceTopic(page.root, 3, 3, CDoubleRect(400, 500, 130, 170), CDoublePoint(400, 150));
    child->GetControlRow(0)->X.SetDouble(300);
    child->GetControlRow(0)->Y.SetDouble(100);
    ASSERT_TRUE(parent->AddChildNoUndo(child, false));
    page.context.m_GlueOn = 0;
  }
  void Recalculate() {
    for (CCell* cell : {&second().Y, &second().X}) cell->ForceEvaluate();
  }
  CControlRow& first() { return *child->GetControlRow(0); }
  CControlRow& second() { return *child->GetControlRow(1); }
  TopicPage page;
  TestGroup* parent = nullptr;
  TestGroup* child = nullptr;
};

TEST_F(ControlRowsTopics, SecondPointFollowsTheFirstOnTheParentsSide) {
  struct Case {
    int parentType;
    double parentRunX;
    const char* xFormula;
    double x2;  // where row 2 lands
  } cases[] = {
      // Right-running parent: the old distance on the right.
      {3, 50, "_IF(ObjID2.Controls.X2>=ObjID2.Controls.X1;Controls.X1+100.000000;Controls.X1-100.000000)", 300},
      // Left-running parent: dx (100) against the parent's side, so row 2
      // goes the other way.
      {3, -50, "_IF(ObjID2.Controls.X2>=ObjID2.Controls.X1;Controls.X1+100.000000;Controls.X1-100.000000)", 100},
      // Under the central theme the offset is kept as it is.
      {1, 0, "Controls.X1+100.000000", 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parentRunX);
    page.root.m_Members.clear();
    Build(c.parentType, c.parentRunX);
    CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
    child->MoveControlHandle(CDoublePoint(200, 20), 0, 1);
    EXPECT_DOUBLE_EQ(200, first().X.GetDouble());
    EXPECT_DOUBLE_EQ(20, first().Y.GetDouble());
    EXPECT_DOUBLE_EQ(c.x2, second().X.GetDouble());
    EXPECT_DOUBLE_EQ(70, second().Y.GetDouble());
    EXPECT_EQ(CString(c.xFormula), second().X.GetFormula());
    EXPECT_EQ(CString("Controls.Y1+50.000000"), second().Y.GetFormula());
    ASSERT_EQ((std::vector<int>{112}), Codes(*step));
    auto* record = dynamic_cast<CControlPointUndo*>(step->GetAt(0)->GetRecord());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(1, record->index);
    EXPECT_DOUBLE_EQ(400, record->point.x);
    EXPECT_DOUBLE_EQ(150, record->point.y);
    page.drawing.GetUndoList()->DiscardStep();
    delete child;
    delete parent;
  }
  page.root.m_Members.clear();
}

// A layout moves a topic only where the move would write other texts than
// the stored ones: places whose offsets round to the same six decimals
// change nothing, while another digit or the same value written otherwise
// in the stored text does.
TEST_F(ControlRowsTopics, AMoveChangesSomethingWhereItWouldWriteOtherTexts) {
  struct Case {
    int parentType;
    const char* xStoredOtherwise;  // the same place, written another way
  } cases[] = {
      {3, "_IF(ObjID2.Controls.X2>=ObjID2.Controls.X1;Controls.X1+150.765432;Controls.X1-150.7654320)"},
      {1, "Controls.X1+150.7654320"},
  };
  const CDoublePoint place(450.7654321, 160.123456789);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parentType);
    page.root.m_Members.clear();
    Build(c.parentType, 50);
    child->MoveControlHandle(place, 1, 0);
    Recalculate();
    ASSERT_EQ(CString("Controls.Y1+60.123457"), second().Y.GetFormula());
    EXPECT_FALSE(child->ControlPointMoveChanges(place, 1));
    EXPECT_FALSE(child->ControlPointMoveChanges(CDoublePoint(place.x + 4e-8, place.y + 4e-7), 1));
    EXPECT_TRUE(child->ControlPointMoveChanges(CDoublePoint(place.x, place.y + 1e-6), 1));
    EXPECT_TRUE(child->ControlPointMoveChanges(CDoublePoint(place.x - 1e-6, place.y), 1));
    for (CCell* cell : {&second().X, &second().Y}) {
      const CString written = cell->GetFormula();
      cell->SetFormula(cell == &second().X ? CString(c.xStoredOtherwise) : CString("Controls.Y1+60.1234570"));
      ASSERT_TRUE(cell->CompileFormula(child));
      cell->ForceEvaluate();
      EXPECT_TRUE(child->ControlPointMoveChanges(place, 1)) << cell->GetFormula().View();
      cell->SetFormula(written);
      ASSERT_TRUE(cell->CompileFormula(child));
      cell->ForceEvaluate();
      EXPECT_FALSE(child->ControlPointMoveChanges(place, 1));
    }
    delete child;
    delete parent;
  }
  page.root.m_Members.clear();
}

TEST_F(ControlRowsTopics, TheBranchMirrorsWhenTheParentChangesSide) {
  Build(3, 50);
  child->MoveControlHandle(CDoublePoint(300, 100), 0, 0);
  Recalculate();
  EXPECT_DOUBLE_EQ(400, second().X.GetDouble());
  parent->GetControlRow(1)->X.SetDouble(-50);
  Recalculate();
  EXPECT_DOUBLE_EQ(200, second().X.GetDouble());
  EXPECT_DOUBLE_EQ(150, second().Y.GetDouble());
}

TEST_F(ControlRowsTopics, WithoutUndoTheSecondPointKeepsItsPlace) {
  Build(3, 50);
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  child->MoveControlHandle(CDoublePoint(200, 20), 0, 0);
  EXPECT_EQ(0, step->GetSize());
  Recalculate();
  EXPECT_DOUBLE_EQ(400, second().X.GetDouble());
  EXPECT_DOUBLE_EQ(150, second().Y.GetDouble());
  page.drawing.GetUndoList()->DiscardStep();
}

TEST_F(ControlRowsTopics, SecondPointIsNeverGluedAndAppliedUndoPutsItBack) {
  Build(3, 50);
  page.context.m_GlueOn = 1;
  // A connection point of the parent right where row 2 is dropped.
  parent->AddConnectionPoint(new CConnectionPointRow);
  parent->GetConnectionPoint(0)->X.SetDouble(450);
  parent->GetConnectionPoint(0)->Y.SetDouble(160);
  child->MoveControlHandle(CDoublePoint(450, 160), 1, 1);
  EXPECT_FALSE(second().X.HasKind(CellGlueMark));
  EXPECT_EQ(CString("Controls.Y1+60.000000"), second().Y.GetFormula());
  // Undo 112 of a move: MoveControlHandle(point, index, 1) again.
  child->MoveControlPoint(-50, -10, 1);
  Recalculate();
  EXPECT_DOUBLE_EQ(400, second().X.GetDouble());
  EXPECT_DOUBLE_EQ(150, second().Y.GetDouble());
}

TEST_F(ControlRowsTopics, FirstPointSnapsToAnotherTopicButNotIntoItsSubtree) {
  Build(3, 50);
  // A grandchild whose box lies where the point is dragged.
  TestGroup* grandchild = PlaceTopic(page.root, 3, 4, CDoubleRect(600, 700, 0, 40), CDoublePoint(650, 20));
  ASSERT_TRUE(child->AddChildNoUndo(grandchild, false));
  CDoublePoint target = child->ComputeControlTarget(CDoublePoint(650, 20), 0);
  EXPECT_DOUBLE_EQ(650, target.x);
  EXPECT_DOUBLE_EQ(20, target.y);
  EXPECT_EQ(0, grandchild->GetConnectionPointCount());
  // Another topic's box: its branch connection point (the end of its last
  // member) is the answer, made for the asking.
  TestGroup* other = PlaceTopic(page.root, 3, 5, CDoubleRect(0, 100, 200, 240), CDoublePoint(0, 220));
  other->m_Members.back()->LineEnds().EndX.SetDouble(90);
  other->m_Members.back()->LineEnds().EndY.SetDouble(235);
  target = child->ComputeControlTarget(CDoublePoint(50, 210), 0);
  EXPECT_DOUBLE_EQ(90, target.x);
  EXPECT_DOUBLE_EQ(235, target.y);
  EXPECT_EQ(1, other->GetConnectionPointCount());
  // Only the first row snaps.
  target = child->ComputeControlTarget(CDoublePoint(50, 210), 1);
  EXPECT_DOUBLE_EQ(50, target.x);
  // A central theme under the point: its centre.
  auto* theme = page.root.Add<TestBox>(6);
  theme->SetElementType(1);
  PlaceBox(*theme, 1000, 1000, 200, 100);
  target = child->ComputeControlTarget(CDoublePoint(1010, 1010), 0);
  EXPECT_DOUBLE_EQ(1100, target.x);
  EXPECT_DOUBLE_EQ(1050, target.y);
}

TEST(ControlRowsSections, RowsAddedWithUndoAndPutBack) {
  TopicPage page;
  auto* box = page.root.Add<TestBox>(1);
  box->m_Cells.Width.SetDouble(80);
  box->m_Cells.Height.SetDouble(40);
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  EXPECT_EQ(1, box->AddControlRow());
  EXPECT_EQ(1, box->AddConnectionPoint());
  EXPECT_EQ(0, box->AddVariableRow());
  EXPECT_EQ(1, box->AddVariableRow());
  EXPECT_EQ(1, box->AddActionRow());
  EXPECT_EQ((std::vector<int>{31, 29, 33, 33, 35}), Codes(*step));
  EXPECT_EQ(1, step->GetAt(1)->GetValue());  // the second variable row

  CControlRow& row = *box->GetControlRow(0);
  EXPECT_DOUBLE_EQ(40, row.X.GetDouble());
  EXPECT_DOUBLE_EQ(20, row.Y.GetDouble());
  EXPECT_EQ(CString("Controls.X1"), row.XDyn.GetFormula());
  EXPECT_DOUBLE_EQ(40, row.XDyn.GetDouble());
  EXPECT_DOUBLE_EQ(20, row.YDyn.GetDouble());
  box->m_Cells.Width.SetDouble(160);
  row.X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(80, row.X.GetDouble());
  page.drawing.GetUndoList()->DiscardStep();

  // Removing and putting back: the same rows, in their places.
  box->AddControlRow();
  CControlRow* second = box->GetControlRow(1);
  std::unique_ptr<CControlRow> removed(box->RemoveControlRowAt(0));
  ASSERT_EQ(&row, removed.get());
  EXPECT_EQ(second, box->GetControlRow(0));
  // A formula that no longer compiles where the row comes back is cleared.
  removed->YDyn.SetFormula("Controls.Y1+(");
  ASSERT_TRUE(box->InsertControlRowAt(removed.get(), 0));
  CControlRow* back = removed.release();
  EXPECT_EQ(back, box->GetControlRow(0));
  EXPECT_TRUE(back->YDyn.HasKind(CellPlainValue));
  EXPECT_EQ(CString("Controls.X1"), back->XDyn.GetFormula());
  // The proportional X is re-based on the width it meets.
  box->m_Cells.Width.SetDouble(40);
  back->X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(20, back->X.GetDouble());

  CConnectionPointRow* point = box->RemoveConnectionPointRow(0, 0);
  ASSERT_NE(nullptr, point);
  EXPECT_EQ(0, box->GetConnectionPointCount());
  ASSERT_TRUE(box->InsertConnectionPointRow(point, 0));
  EXPECT_EQ(nullptr, box->RemoveConnectionPointRow(0, 1));
  EXPECT_EQ(0, box->GetConnectionPointCount());

  std::unique_ptr<CVariableRow> variable(box->RemoveVariableRowAt(1));
  ASSERT_NE(nullptr, variable);
  ASSERT_TRUE(box->InsertVariableRowAt(variable.release(), 0));
  std::unique_ptr<CActionRow> action(box->RemoveActionRowAt(0));
  ASSERT_NE(nullptr, action);
  EXPECT_EQ(0, box->GetActionCount());
  ASSERT_TRUE(box->InsertActionRowAt(action.release(), 0));

  EXPECT_EQ(2, box->InsertControlRow(2));
  EXPECT_EQ(3, box->GetControlRowCount());
}

TEST(ControlRowsSections, AZeroWidthLeavesTheNewRowPlain) {
  TopicPage page;
  auto* line = page.root.Add<TestBox>(1);
  line->m_Cells.Width.SetDouble(0);
  line->m_Cells.Height.SetDouble(50);
  line->AddControlRow();
  const CControlRow& row = *line->GetControlRow(0);
  EXPECT_TRUE(row.X.HasKind(CellPlainValue));
  EXPECT_EQ(0, row.X.GetDouble());
  EXPECT_TRUE(row.Y.HasKind(CellScaledReference));
}

}  // namespace
