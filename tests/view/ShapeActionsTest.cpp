// Shape actions: which row the Action commands run, the double click that
// runs the next runnable row, the prompt of an Action menu item, and the
// process state and undo step an action leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "core/FormulaFunctions.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/MapObjectRows.h"
#include "tests/view/SelectionServicesSupport.h"

namespace {

// A row as the tests give it: its skip value (0 for an action), whether it
// is disabled, and the width its action writes.
struct ShapeActionsRow {
  double skip;
  bool disabled;
  // Kept different for each row of a box, so the resulting width tells which row ran.
  int width;
};

class ShapeActions : public services_support::ServicesFixture {
 protected:
  void TearDown() override {
    CPageContext::SetCurrent(nullptr);
    services_support::ServicesFixture::TearDown();
  }
  // Adds the box to the page root unless a group is given. Row order matters, because both the
  // action number and the next-action index follow it.
  CShapeObject* BoxWithRows(const std::vector<ShapeActionsRow>& rows, CGroupObject* group = nullptr) {
    CShapeObject* box = AddBox(group != nullptr ? group : m_root, 500, 500);
    for (const ShapeActionsRow& r : rows) {
      auto* row = new CActionRow;
      row->Action.SetFormula(("_SETF(\"Width\";" + std::to_string(r.width) + ")").c_str());
      EXPECT_TRUE(row->Action.CompileFormula(box));
      // Must follow SetFormula and CompileFormula, which work on the same cell, so that the skip
      // value is what the cell ends up holding.
      row->Action.SetDouble(r.skip);
      row->Disabled.SetValue(r.disabled ? 1 : 0);
      // Carries the same number as the width, so a prompt can be traced to its row.
      row->Prompt.SetText(("prompt " + std::to_string(r.width)).c_str());
      box->AddAction(row);
    }
    return box;
  }
  void SelectOnly(CMapObject* object) {
    m_view->ClearSelection(-1);
    m_view->AddToSelection(object, 1, 1);
  }
  double Width(CMapObject* object) { return object->m_Cells.Width.GetValue(); }
  // Undo position, compared before and after a run to see whether a step was recorded.
  int Steps() { return m_document->m_Drawing.GetUndoList()->GetPosition(); }
};

TEST_F(ShapeActions, TheNthActionCountsOnlyRowsWithoutASkipValue) {
  CShapeObject* box = BoxWithRows({{0, false, 100}, {0, false, 101}, {1, false, 102}, {0, false, 103}});
  SelectOnly(box);
  struct Case {
    int n;
    // For n = 3 the row at index 2 is passed over because its skip value is 1, so index 3 runs and
    // writes 103.
    double width;
  } cases[] = {{1, 100}, {2, 101}, {3, 103}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    m_view->RunShapeAction(c.n);
    EXPECT_NEAR(Width(box), c.width, 1e-6);
  }
  // Fewer countable rows than asked: no row past the section, no step.
  const int steps = Steps();
  // Only three of the four rows are countable, so the width stays at the 103 left by the last
  // case.
  m_view->RunShapeAction(4);
  EXPECT_NEAR(Width(box), 103, 1e-6);
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(box->GetAction(2)->Action.GetValue(), 1.0) << "running leaves the skip values";
}

TEST_F(ShapeActions, AnActionIsOneUndoStepAndLeavesTheActionFlagDown) {
  CShapeObject* box = BoxWithRows({{0, false, 321}});
  SelectOnly(box);
  // Cleared after the box is built, so that a modified document afterwards can only come from the
  // action.
  m_document->SetModifiedFlag(FALSE);
  const double width = Width(box);
  const int steps = Steps();
  // Without an open step beforehand, the null check after the run shows that the action closed the
  // step it recorded.
  ASSERT_EQ(m_document->m_Drawing.GetUndoList()->GetOpenStep(), nullptr);

  m_view->RunShapeAction(1);
  EXPECT_NEAR(Width(box), 321, 1e-6);
  EXPECT_FALSE(IsShapeActionUndo());
  EXPECT_EQ(m_document->m_Drawing.GetUndoList()->GetOpenStep(), nullptr);
  EXPECT_TRUE(m_document->IsModified());
  ASSERT_EQ(Steps(), steps + 1);

  m_document->Undo();
  EXPECT_NEAR(Width(box), width, 1e-6) << "the action's change was recorded in its step";
}

TEST_F(ShapeActions, TheDoubleClickRunsTheNextRunnableRowAndWraps) {
  // Rows 1 (disabled) and 3 (skip value 2) can't run. The first double click runs row 0, the
  // second passes row 1 and runs row 2, and the third passes row 3 and wraps to row 0.
  CShapeObject* box = BoxWithRows({{0, false, 100}, {0, true, 101}, {0, false, 102}, {2, false, 103}});
  const struct {
    double width;
    // The stored index is one past the row that ran, not the next runnable row: after row 2 it is
    // 3, although row 3 is then passed over.
    int next;
  } expected[] = {{100, 1}, {102, 3}, {100, 1}};
  for (const auto& e : expected) {
    m_view->RunNextAction(box);
    EXPECT_NEAR(Width(box), e.width, 1e-6);
    EXPECT_EQ(box->PeekExtras().m_NextAction, e.next);
  }
  // Three runnable rows and the index at 2: row 3 runs, the index wraps.
  CShapeObject* three = BoxWithRows({{0, false, 200}, {0, false, 201}, {0, false, 202}});
  // One past row 2 would be 3, which equals the row count here, so 0 is stored instead. In the
  // four-row box above, 3 was still a valid index.
  three->Extras().m_NextAction = 2;
  m_view->RunNextAction(three);
  EXPECT_NEAR(Width(three), 202, 1e-6);
  EXPECT_EQ(three->PeekExtras().m_NextAction, 0);

  // One row is disabled and the other has a skip value, so the search has to end without running
  // either.
  CShapeObject* disabled = BoxWithRows({{0, true, 300}, {1, false, 301}});
  const double width = Width(disabled);
  const int steps = Steps();
  m_view->RunNextAction(disabled);
  EXPECT_NEAR(Width(disabled), width, 1e-6);
  EXPECT_EQ(Steps(), steps) << "nothing runnable records nothing";
  EXPECT_EQ(m_document->m_Drawing.GetUndoList()->GetOpenStep(), nullptr);
}

TEST_F(ShapeActions, PromptsFollowTheCountableRowsAndNeedASelection) {
  CShapeObject* box = BoxWithRows({{0, false, 100}, {1, false, 101}, {0, false, 102}});
  // A marker value: finding it unchanged shows that a call answering 0 doesn't touch the caller's
  // string.
  CString text = "kept";
  EXPECT_EQ(m_view->GetActionPrompt(33049, text), 0) << "nothing selected";
  EXPECT_EQ(text, CString("kept"));
  SelectOnly(box);
  struct Case {
    UINT id;
    int answer;
    // Two rows are countable, so 33050 reaches the third row and 33051 finds none. 33059 lies just
    // past the ten action ids, which end at 33058.
    const char* text;
  } cases[] = {{33049, 1, "prompt 100"}, {33050, 1, "prompt 102"}, {33051, 0, "kept"}, {33059, 0, "kept"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Reset on each pass, because a successful case overwrites the marker.
    text = "kept";
    EXPECT_EQ(m_view->GetActionPrompt(c.id, text), c.answer);
    EXPECT_EQ(text, CString(c.text));
  }
}

TEST_F(ShapeActions, AGroupWithAMemberInFocusRunsTheMembersActions) {
  auto* group = Add(m_root, new CGroupObject, 800, 800, 400, 400);
  // The group itself gets no rows, so a width of 77 can only come from the member's action.
  CShapeObject* member = BoxWithRows({{0, false, 77}}, group);
  SelectOnly(group);
  // The group is selected first because the focus is kept in its selection entry.
  ASSERT_TRUE(m_view->SetSelectionFocus(group, member));
  m_view->RunShapeAction(1);
  EXPECT_NEAR(Width(member), 77, 1e-6);
}

}  // namespace
