// _SETF: values and formulas given to other cells inside an evaluation,
// undo action 106 and its replay, change reporting and refused targets.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/CFormulaEngine.h"
#include "core/CUndoAction.h"
#include "core/CUndoStep.h"
#include "core/FormulaFunctions.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

namespace {

// Keeps what the batch was told.
struct RecordingContext : FakePageContext {
  int CellChanged(CCell* cell, CMapObject* object) override {
    changed.push_back({cell, object});
    return FakePageContext::CellChanged(cell, object);
  }
  std::vector<std::pair<CCell*, CMapObject*>> changed;
};

// Group (1) on the page holds the shape (2); the action cell belongs to the
// shape. Width starts as the formula Height*2 with Height 10.
class Setf : public ::testing::Test {
 protected:
  void SetUp() override {
    context.page = &setup.page;
    context.drawing = &setup.drawing;
    setup.root.SetPageContext(&context);
    group = setup.root.Add<TestGroup>(1);
    shape = group->Add<TestShape>(2);
    Height().SetDouble(10);
    Width().SetFormula("Height*2");
    ASSERT_TRUE(Width().CompileFormula(shape));
    Width().ForceEvaluate();
    ASSERT_EQ(Width().GetValue(), 20);
  }
  void TearDown() override {
    SetShapeActionUndo(false);
    CPageContext::SetCurrent(nullptr);
  }

  CDoubleCell& Width() { return shape->GetTransformCells()->Width; }
  CDoubleCell& Height() { return shape->GetTransformCells()->Height; }

  // Runs the action formula as the shape's action cell; false when the
  // evaluation failed.
  bool Run(const char* formula) {
    action.SetFormula(formula);
    if (!action.CompileFormula(shape)) return false;
    CFormulaEngine::SetEvaluationOk(true);
    const CFormulaValue value = GetFormulaEngine().Evaluate(action.GetCompiledFormula());
    const bool ok = CFormulaEngine::IsEvaluationOk();
    CFormulaEngine::SetEvaluationOk(true);
    EXPECT_TRUE(!ok || (value.IsNumber() && value.m_number == 0.0)) << formula;
    return ok;
  }

  // Shape actions record into the open step of the drawing shown now.
  CUndoStep* RecordShapeAction() {
    CPageContext::SetCurrent(&context);
    SetShapeActionUndo(true);
    return setup.drawing.GetUndoList()->BeginStep();
  }

  KindsPage setup;
  RecordingContext context;
  TestGroup* group = nullptr;
  TestShape* shape = nullptr;
  CDoubleCell action;
};

TEST_F(Setf, NumberReplacesTheFormulaAndIsReported) {
  ASSERT_TRUE(Run("_SETF(\"Width\";42)"));
  EXPECT_EQ(Width().GetValue(), 42);
  EXPECT_TRUE(Width().HasKind(CellPlainValue));
  EXPECT_TRUE(Width().GetFormula().IsEmpty());
  // The group has no size to re-express Width against: it stays plain.
  EXPECT_NE(shape->GetStateFlags() & PendingUpdate::UpdateSizeChanged, 0u);
  ASSERT_FALSE(context.changed.empty());
  EXPECT_EQ(context.changed.back(), std::make_pair(static_cast<CCell*>(&Width()), static_cast<CMapObject*>(shape)));
  EXPECT_TRUE(action.HasKind(CellFormula));
}

TEST_F(Setf, FormulaIsCompiledAndEvaluatedAtOnce) {
  ASSERT_TRUE(Run("_SETF(\"Width\";\"Height*3\")"));
  EXPECT_EQ(Width().GetFormula(), "Height*3");
  EXPECT_EQ(Width().GetValue(), 30);
  EXPECT_FALSE(Width().HasKind(CellPlainValue));
  // The new formula follows its cells like any other.
  Height().SetDouble(11);
  Width().ForceEvaluate();
  EXPECT_EQ(Width().GetValue(), 33);
  // A leading "=" marks it as the user's own.
  group->GetTransformCells()->Height.SetDouble(4);
  ASSERT_TRUE(Run("_SETF(\"Parent.Width\";\"=Height+1\")"));
  EXPECT_EQ(group->GetTransformCells()->Width.GetFormula(), "=Height+1");
  EXPECT_EQ(group->GetTransformCells()->Width.GetValue(), 5);
  EXPECT_TRUE(group->GetTransformCells()->Width.HasState(CellUserFormula));
}

TEST_F(Setf, TargetsThatChangeNothing) {
  const char* const cases[] = {
      "_SETF(\"NoSuchCell\";5)",
      "_SETF(12;5)",
      // The trial compile fails: the cell keeps formula and value.
      "_SETF(\"Width\";\"NoSuchName+1\")",
      "_SETF(\"Width\";\"Height*\")",
  };
  for (const char* formula : cases) {
    EXPECT_TRUE(Run(formula)) << formula;
    EXPECT_EQ(Width().GetFormula(), "Height*2") << formula;
    EXPECT_EQ(Width().GetValue(), 20) << formula;
  }
  // An overlong name from a damaged file is not looked up at all, even
  // when it would come down to a cell once its blanks are gone.
  CString longName("Width");
  for (int i = 0; i < 2000; ++i) longName = " " + longName;
  EXPECT_TRUE(Run(("_SETF(\"" + longName + "\";5)").c_str()));
  EXPECT_EQ(Width().GetValue(), 20);
  EXPECT_TRUE(Run("_SETF(\"  Width\";5)"));
  EXPECT_EQ(Width().GetValue(), 5);
}

TEST_F(Setf, ACellCannotReplaceTheFormulaItIsEvaluating) {
  ASSERT_TRUE(Width().HasKind(CellFormula));
  // Whether the call is the formula's own operand or lies in another call's argument.
  for (const char* formula : {"_SETF(\"Width\";\"Height\")+5", "_MAX(_SETF(\"Width\";\"Height\");5)",
                              "_IF(1;_SETF(\"Width\";\"Height\")+5;0)"}) {
    Width().SetFormula(formula);
    ASSERT_TRUE(Width().CompileFormula(shape)) << formula;
    Width().ForceEvaluate();
    EXPECT_EQ(Width().GetFormula(), formula);
    EXPECT_EQ(Width().GetValue(), 5) << formula;
  }
}

TEST_F(Setf, AFormulaUpTheEvaluationIsLeftAlone) {
  // Width reads Height, whose formula would clear Width's own while Width
  // is being evaluated.
  Width().SetFormula("Height+1");
  ASSERT_TRUE(Width().CompileFormula(shape));
  Height().SetFormula("_SETF(\"Width\";7)");
  ASSERT_TRUE(Height().CompileFormula(shape));
  Height().ClearStateBits(CellEvaluated);
  Width().ForceEvaluate();
  EXPECT_EQ(Width().GetFormula(), "Height+1");
  EXPECT_EQ(Width().GetValue(), 1);
  // Outside that evaluation the same call goes through.
  Height().ForceEvaluate();
  EXPECT_TRUE(Width().HasKind(CellPlainValue));
  EXPECT_EQ(Width().GetValue(), 7);
}

TEST_F(Setf, RecordsUndoOnlyForShapeActions) {
  CPageContext::SetCurrent(&context);
  setup.drawing.GetUndoList()->BeginStep();
  ASSERT_TRUE(Run("_SETF(\"Width\";42)"));
  EXPECT_EQ(setup.drawing.GetUndoList()->GetOpenStep()->GetSize(), 0);
}

TEST_F(Setf, UndoPutsFormulaAndValueBackAndRedoesAgain) {
  CUndoStep* step = RecordShapeAction();
  Width().AddKindMarks(CellGlueMark);
  ASSERT_TRUE(Run("_SETF(\"Width\";42)"));
  ASSERT_TRUE(Run("_SETF(\"Height\";\"Width/2\")"));
  ASSERT_EQ(step->GetSize(), 2);

  // Newest first: Height's action, then Width's.
  CUndoAction& heightAction = *step->GetAt(0);
  CUndoAction& widthAction = *step->GetAt(1);
  ASSERT_EQ(widthAction.GetCode(), 106);
  EXPECT_EQ(widthAction.GetTarget(), shape);
  const auto* record = dynamic_cast<CCellUndoRecord*>(widthAction.GetRecord());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetCell(), &Width());
  EXPECT_EQ(record->m_Value, 20);
  EXPECT_EQ(record->m_Formula, "Height*2");
  EXPECT_EQ(record->m_Kind, CellFormula);
  EXPECT_EQ(record->m_ProportionalBase, 0);
  EXPECT_EQ(record->m_Glue, 1);

  ASSERT_TRUE(ApplyCellUndoAction(heightAction));
  EXPECT_TRUE(Height().HasKind(CellPlainValue));
  EXPECT_EQ(Height().GetValue(), 10);
  ASSERT_TRUE(ApplyCellUndoAction(widthAction));
  EXPECT_EQ(Width().GetFormula(), "Height*2");
  EXPECT_EQ(Width().GetValue(), 20);
  EXPECT_TRUE(Width().HasKind(CellGlueMark));
  Height().SetDouble(12);
  Width().ForceEvaluate();
  EXPECT_EQ(Width().GetValue(), 24);

  // Applying the same action again redoes the change.
  ASSERT_TRUE(ApplyCellUndoAction(widthAction));
  EXPECT_TRUE(Width().HasKind(CellPlainValue));
  EXPECT_EQ(Width().GetValue(), 42);
}

TEST_F(Setf, FailedTrialRecordsNothing) {
  CUndoStep* step = RecordShapeAction();
  ASSERT_TRUE(Run("_SETF(\"Width\";\"NoSuchName\")"));
  EXPECT_EQ(step->GetSize(), 0);
  EXPECT_TRUE(IsShapeActionUndo());
}

TEST_F(Setf, StaleHandlesFailCleanly) {
  // The action's object is deleted while its formula is still compiled.
  TestShape* doomed = group->Add<TestShape>(3);
  CDoubleCell orphan;
  orphan.AddKindMarks(CellNoReferences);
  orphan.SetFormula("_SETF(\"Width\";5)");
  ASSERT_TRUE(orphan.CompileFormula(doomed));
  group->m_Members.pop_back();
  delete doomed;
  orphan.ForceEvaluate();
  EXPECT_FALSE(orphan.HasState(CellValid));

  // An undo action whose cell is gone changes nothing.
  auto lost = std::make_unique<CDoubleCell>(3.0);
  CUndoAction undo(106, shape, CCellUndoRecord::Capture(shape, *lost));
  lost.reset();
  EXPECT_FALSE(ApplyCellUndoAction(undo));
}

}  // namespace
