// Cell writers of map objects: clearing formulas and making cells
// proportional with undo 106, putting cells back and redoing, the glue-loss
// rule of branch topics, formulas relative to the owning group, and the
// pending-update bits a changed cell leaves.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <numbers>
#include <string>

#include "core/CFormulaEngine.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// Mask for the kind bits that the tests compare; a difference in a bit outside it goes unnoticed.
// Take adds CellGlueMark to it so that a lost glue mark shows up too.
constexpr BYTE kFlags = 143;

// A box of 100 × 50 on a page whose undo list records.
class CellWriters : public ::testing::Test {
 protected:
  // The step stays open for the whole test, so step->GetSize() counts what the writers recorded.
  // TearDown drops it without committing.
  void SetUp() override {
    page.page.highestId = 20;
    box = page.root.Add<TestBox>(1);
    box->m_Cells.Width.SetDouble(100);
    box->m_Cells.Height.SetDouble(50);
    step = page.drawing.GetUndoList()->BeginStep();
  }
  void TearDown() override { page.drawing.GetUndoList()->DiscardStep(); }

  // The cell in a named starting state; its value is 5 in every state.
  CCell& Prepare(const std::string& state) {
    // The height state uses LocPinY and the others LocPinX. The numbers are picked to agree: 100 *
    // 0.05, 50 * 0.1 and, for glue, 50 * 0.1 through object 2, which the test itself has to add
    // first.
    CCell& cell = state == "height proportional" ? static_cast<CCell&>(box->m_Cells.LocPinY)
                                                 : static_cast<CCell&>(box->m_Cells.LocPinX);
    if (state == "plain") {
      cell.SetDouble(5);
    } else if (state == "guarded") {
      // The leading "=" is what makes this formula guarded; the rest of the text is the same as in
      // the user formula state. The writers must leave such a cell exactly as it is.
      cell.SetFormula("=Height*0.1");
    } else if (state == "user formula") {
      cell.SetFormula("Height*0.1");
    } else if (state == "width proportional") {
      cell.SetScaledReference(&box->m_Cells.Width, 0.05);
    } else if (state == "height proportional") {
      cell.SetScaledReference(&box->m_Cells.Height, 0.1);
    } else if (state == "generated") {
      // Same text as the user formula; the mark alone tells the writers that the formula was
      // generated and may be dropped without an undo record.
      cell.SetFormula("Height*0.1");
      cell.AddKindMarks(CellAutoScaleMark);
    } else if (state == "kind bit") {
      cell.SetFormula("Height*0.1");
      cell.AddKindMarks(CellAutoEllipseMark);
    } else if (state == "glue") {
      cell.SetFormula("ObjID2.Width*0.1");
    }
    if (cell.HasKind(CellFormula)) {
      EXPECT_TRUE(cell.CompileFormula(box)) << state;
    }
    if (state == "glue") cell.AddKindMarks(CellGlueMark);
    cell.ForceEvaluate();
    // A state that doesn't start at 5 would make the later value checks meaningless, so it is
    // reported here under its own name.
    EXPECT_DOUBLE_EQ(5, cell.GetDouble()) << state;
    return cell;
  }

  struct Snapshot {
    CString formula;
    BYTE flags;
    double value;
    bool operator==(const Snapshot&) const = default;
  };
  static Snapshot Take(const CCell& cell) {
    // Reduces a cell to what undo has to bring back: formula text, masked kind bits and value.
    // Snapshots compare with ==, so the value must match exactly and not just nearly.
    return Snapshot{cell.GetFormula(), static_cast<BYTE>(cell.GetKind() & (kFlags | CellGlueMark)), cell.GetDouble()};
  }

  KindsPage page;
  TestBox* box = nullptr;
  CUndoStep* step = nullptr;
};

// Runs each row of the table through one writer, then checks the record count, the kind of cell
// left and its value. For recorded rows it also undoes and redoes the change.
TEST_F(CellWriters, WhichStatesEachWriterRecordsAndWhatItLeaves) {
  auto* other = page.root.Add<TestBox>(2);
  // Gives the glue state its 5: ObjID2.Width * 0.1 with a width of 50.
  other->m_Cells.Width.SetDouble(50);
  enum Writer { Clear, Proportional, SetValue };
  enum Result { Plain, ProportionalResult, Unchanged };
  struct Case {
    const char* state;
    Writer writer;
    bool recorded;
    Result result;
    double value;
  };
  // Clearing records a formula that would otherwise be lost: a user's own, one with the ellipse
  // mark, or glue. Plain, width-proportional and generated cells go unrecorded, since their value
  // stays 5. Setting a value records even a plain cell, because 5 becomes 7. A guarded cell is
  // refused by all three writers.
  const Case cases[] = {
      {"plain", Clear, false, Plain, 5},
      {"guarded", Clear, false, Unchanged, 5},
      {"user formula", Clear, true, Plain, 5},
      {"width proportional", Clear, false, Plain, 5},
      {"generated", Clear, false, Plain, 5},
      {"kind bit", Clear, true, Plain, 5},
      {"glue", Clear, true, Plain, 5},
      {"plain", Proportional, false, ProportionalResult, 5},
      {"guarded", Proportional, false, Unchanged, 5},
      {"user formula", Proportional, true, ProportionalResult, 5},
      {"width proportional", Proportional, false, ProportionalResult, 5},
      {"generated", Proportional, false, ProportionalResult, 5},
      {"plain", SetValue, true, Plain, 7},
      {"guarded", SetValue, false, Unchanged, 5},
      {"user formula", SetValue, true, Plain, 7},
      {"height proportional", SetValue, true, Plain, 7},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.state) + " writer " + std::to_string(test.writer));
    CCell& cell = Prepare(test.state);
    const Snapshot before = Take(cell);
    // The step is shared by the whole loop and keeps growing, so the count is taken as a
    // difference.
    const int recordsBefore = step->GetSize();
    switch (test.writer) {
      case Clear:
        box->ClearCellFormula(&cell, 1);
        break;
      case Proportional:
        box->SetCellProportional(&cell, &box->m_Cells.Width);
        break;
      case SetValue:
        // The answer tells whether the value was written: 0 for the guarded cell, 1 otherwise.
        EXPECT_EQ(test.result == Unchanged ? 0 : 1, box->ClearCellFormulaSetValue(&cell, 7));
        break;
    }
    EXPECT_EQ(test.recorded ? 1 : 0, step->GetSize() - recordsBefore);
    switch (test.result) {
      case Plain:
        EXPECT_EQ(CellPlainValue, cell.GetKind() & kFlags);
        EXPECT_TRUE(cell.GetFormula().IsEmpty());
        break;
      case ProportionalResult:
        EXPECT_EQ(CellScaledReference, cell.GetKind() & kFlags);
        break;
      case Unchanged:
        EXPECT_EQ(before, Take(cell));
        break;
    }
    cell.ForceEvaluate();
    EXPECT_DOUBLE_EQ(test.value, cell.GetDouble());
    // Undone and redone, the cell comes back exactly.
    if (test.recorded) {
      // Index 0 has to be the newest record here: those of earlier rows are still in the step, and
      // restoring one of them would not give this row's snapshot.
      CUndoAction& action = *step->GetAt(0);
      const Snapshot after = Take(cell);
      // One call serves both directions. The first application puts the old cell back and leaves
      // the action ready to redo, and the second one does the redo.
      ASSERT_TRUE(ApplyCellUndoAction(action));
      EXPECT_EQ(before, Take(cell));
      ASSERT_TRUE(ApplyCellUndoAction(action));
      EXPECT_EQ(after.flags, Take(cell).flags);
      EXPECT_DOUBLE_EQ(after.value, cell.GetDouble());
    }
    // Leaves LocPinX or LocPinY plain for the next row. ClearCellFormula skips a guarded cell, as
    // the table shows, so the guard bit is removed and the formula cleared directly; otherwise the
    // guard would carry over into the next state.
    box->ClearCellFormula(&cell, 0);
    cell.ClearStateBits(CellUserFormula);
    cell.ClearFormula();
  }
}

TEST_F(CellWriters, RedoOfAHeightProportionalCellFollowsHeight) {
  CCell& pin = box->m_Cells.LocPinY;
  pin.SetFormula("Height*0.1");
  ASSERT_TRUE(pin.CompileFormula(box));
  pin.ForceEvaluate();
  // Replaces the user's text by a link to Height with the factor 5 / 50 = 0.1, and records the
  // text.
  box->SetCellProportional(&pin, &box->m_Cells.Height);
  ASSERT_EQ(1, step->GetSize());
  CUndoAction& action = *step->GetAt(0);
  ASSERT_TRUE(ApplyCellUndoAction(action));  // undo: the text formula again
  EXPECT_EQ(CString("Height*0.1"), pin.GetFormula());
  ASSERT_TRUE(ApplyCellUndoAction(action));  // redo: proportional to Height
  const auto* record = dynamic_cast<CCellUndoRecord*>(action.GetRecord());
  ASSERT_NE(nullptr, record);
  // The record must remember which size the cell was tied to, because the redo has to build the
  // link again from it.
  EXPECT_EQ(1, record->m_ProportionalBase);
  box->m_Cells.Height.SetDouble(80);
  pin.ForceEvaluate();
  // 80 * 0.1 = 8. Tied to Width, which stayed at 100, the pin would not have moved when Height
  // changed.
  EXPECT_DOUBLE_EQ(8, pin.GetDouble());
}

// A cell proportional to a size that has since gone to 0 keeps its factor
// (the formula evaluates to 0): no factor gives its value on that size, so
// the one it had comes back with it, and it follows the size again.
TEST_F(CellWriters, UndoOfAProportionalCellOnAZeroSizeKeepsItsFactor) {
  CCell& pin = Prepare("width proportional");
  // The pin now evaluates to 0 * 0.05 = 0, so value and base are both 0 when the record is made
  // and 0 / 0 can't give the factor back.
  box->m_Cells.Width.SetDouble(0);
  pin.ForceEvaluate();
  ASSERT_EQ(1, box->ClearCellFormulaSetValue(&pin, 7));
  ASSERT_EQ(1, step->GetSize());
  CUndoAction& action = *step->GetAt(0);
  ASSERT_TRUE(ApplyCellUndoAction(action));
  EXPECT_TRUE(pin.HasKind(CellScaledReference));
  EXPECT_DOUBLE_EQ(0, pin.GetDouble());
  box->m_Cells.Width.SetDouble(100);
  pin.ForceEvaluate();
  // 100 * 0.05: the recorded factor survived the time at size 0.
  EXPECT_DOUBLE_EQ(5, pin.GetDouble());
}

TEST_F(CellWriters, ATextCellGetsItsTextBack) {
  box->AddAction(new CActionRow);
  CStringCell& menu = box->GetAction(0)->Menu;
  menu.SetText("Open");
  // The numeric writer accepts a text cell too, and must record its text although the value passed
  // in is a number.
  ASSERT_EQ(1, box->ClearCellFormulaSetValue(&menu, 0));
  // Changed again after the record was made, so "Open" can come only from the record and not from
  // what the cell still holds.
  menu.SetText("Changed");
  ASSERT_EQ(1, step->GetSize());
  // A plain text cell comes back with its text, not an empty one.
  ASSERT_TRUE(ApplyCellUndoAction(*step->GetAt(0)));
  EXPECT_EQ(CString("Open"), menu.GetText());
}

// A cell made proportional holds what its product gives: the file keeps
// the value alone, and the open recalculates it. 1 on 49 has a factor
// that gives it, though not 1 / 49; -201 on 400 and 1752.8548142958107 on
// 1752.8548142958105 have none, and take the nearest product.
TEST_F(CellWriters, AProportionalCellHoldsWhatItsFormulaGives) {
  struct Case {
    double width;
    double value;
    bool exact;  // the value stays as it was
  } cases[] = {{49, 1, true}, {400, -201, false}, {1752.8548142958105, 1752.8548142958107, false}};
  for (const Case& c : cases) {
    // The second pass starts from a cell that is already tied to Width. SetDouble changes its
    // value but leaves the link, so the old factor no longer fits and has to be worked out again.
    for (const bool already : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.value << (already ? " already proportional" : " plain"));
      box->m_Cells.Width.SetDouble(c.width);
      CCell& cell = box->m_Cells.LocPinX;
      cell.ClearFormula();
      if (already) box->SetCellProportional(&cell, &box->m_Cells.Width);
      cell.SetDouble(c.value);
      box->SetCellProportional(&cell, &box->m_Cells.Width);
      const double held = cell.GetDouble();
      if (c.exact) EXPECT_EQ(c.value, held);
      // EXPECT_DOUBLE_EQ allows a few units in the last place, which is the room the nearest
      // product needs.
      EXPECT_DOUBLE_EQ(c.value, held);
      cell.ForceEvaluate();
      // Exact on purpose: evaluating again must not change a single bit, or a file would open with
      // a value other than the one it was saved with.
      EXPECT_EQ(held, cell.GetDouble());
    }
  }
}

TEST_F(CellWriters, ATinyBaseClearsInsteadOfDividing) {
  // The formula in the cell depends on Height, so its value is still 5. A factor on this width
  // would be 5 / 0.00005 = 100000; the writer drops the formula and keeps the plain value instead.
  box->m_Cells.Width.SetDouble(0.00005);
  CCell& cell = Prepare("user formula");
  box->SetCellProportional(&cell, &box->m_Cells.Width);
  EXPECT_TRUE(cell.HasKind(CellPlainValue));
  EXPECT_DOUBLE_EQ(5, cell.GetDouble());
}

TEST_F(CellWriters, RecordsThatOutliveTheirCellOrObjectFailCleanly) {
  auto* doomed = page.root.Add<TestBox>(3);
  CCell& cell = doomed->m_Cells.OriginX;
  cell.SetFormula("Width");
  ASSERT_TRUE(cell.CompileFormula(doomed));
  doomed->ClearCellFormula(&cell, 1);
  ASSERT_EQ(1, step->GetSize());
  // Taken out of the group before it is deleted, so the group keeps no pointer to it. The record
  // stays in the step, and applying it must answer false without touching the freed cell.
  page.root.RemoveMember(doomed->GetIndexInGroup());
  delete doomed;
  EXPECT_FALSE(ApplyCellUndoAction(*step->GetAt(0)));
}

// A branch topic hangs from the object with id 7 by the glue formulas of
// its first control row.
TEST_F(CellWriters, LosingTheGlueFormulaLeavesTheParentAndUndoRelinks) {
  auto* parent = page.root.Add<TestBox>(7);
  parent->SetElementType(1);
  parent->m_Cells.Width.SetDouble(120);
  auto* topic = page.root.Add<TestBox>(8);
  topic->SetElementType(3);
  topic->m_Cells.Width.SetDouble(80);
  topic->m_Cells.Height.SetDouble(40);
  // Two rows: the first will carry the glue, the second holds an ordinary position at (20, 10)
  // that must survive the loss of the glue.
  topic->AddControlRow(new CControlRow);
  topic->AddControlRow(new CControlRow);
  CControlRow& first = *topic->GetControlRow(0);
  CControlRow& second = *topic->GetControlRow(1);
  second.X.SetDouble(20);
  second.Y.SetDouble(10);
  // Evaluates to 120 / 4 = 30. The formula text, the glue mark and the AddChild link below
  // together make up the attached state that the clear has to take apart.
  first.X.SetFormula("ObjID7.Width/4");
  ASSERT_TRUE(first.X.CompileFormula(topic));
  first.X.AddKindMarks(CellGlueMark);
  first.X.ForceEvaluate();
  ASSERT_TRUE(parent->AddChild(topic, false, nullptr));

  // Clearing this one cell does three things: it drops the formula, takes the topic out of its
  // parent's children and ties the second row to the topic's own size.
  topic->ClearCellFormula(&first.X, 1);
  EXPECT_EQ(nullptr, topic->GetParent());
  EXPECT_EQ(0, parent->m_Children.GetSize());
  ASSERT_TRUE(second.X.HasKind(CellScaledReference));
  ASSERT_TRUE(second.Y.HasKind(CellScaledReference));
  topic->m_Cells.Width.SetDouble(160);
  topic->m_Cells.Height.SetDouble(20);
  second.X.ForceEvaluate();
  second.Y.ForceEvaluate();
  // The factors come from the size at the moment of the clear: 20 / 80 = 0.25 gives 40 on a width
  // of 160, and 10 / 40 = 0.25 gives 5 on a height of 20.
  EXPECT_DOUBLE_EQ(20.0 / 80 * 160, second.X.GetDouble());
  EXPECT_DOUBLE_EQ(10.0 / 40 * 20, second.Y.GetDouble());

  // A single record brings back the formula, its glue mark and the link to the parent.
  ASSERT_TRUE(ApplyCellUndoAction(*step->GetAt(0)));
  EXPECT_EQ(parent, topic->GetParent());
  EXPECT_EQ(CString("ObjID7.Width/4"), first.X.GetFormula());
  EXPECT_TRUE(first.X.HasKind(CellGlueMark));
}

// ---- Formulas relative to the owning group ----

class GroupFormulas : public ::testing::Test {
 protected:
  // Round shares to check against: the box sits at a quarter of the group in both directions (50 /
  // 200, 25 / 100) and takes a fifth of it (40 / 200, 20 / 100).
  void SetUp() override {
    group = page.root.Add<TestGroup>(1);
    group->m_Cells.Width.SetDouble(200);
    group->m_Cells.Height.SetDouble(100);
    box = group->Add<TestBox>(2);
    box->m_Cells.OriginX.SetDouble(50);
    box->m_Cells.OriginY.SetDouble(25);
    box->m_Cells.Width.SetDouble(40);
    box->m_Cells.Height.SetDouble(20);
  }
  // The formula evaluates back to the value the cell had.
  void ExpectKeeps(CCell& cell, double value) {
    // The writers leave text, which has to be compiled before it can be evaluated. A failed ASSERT
    // returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(cell.CompileFormula(box)) << cell.GetFormula().c_str();
    cell.ForceEvaluate();
    // Six decimals of a factor keep the value to about 1e-5 of the group.
    EXPECT_NEAR(value, cell.GetDouble(), 1e-4) << cell.GetFormula().c_str();
  }
  KindsPage page;
  TestGroup* group = nullptr;
  TestBox* box = nullptr;
};

TEST_F(GroupFormulas, GoldenTextsAtZeroNinetyAndThirtyDegrees) {
  struct Case {
    double degrees;
    const char* width;
    const char* height;
  };
  // At 90 degrees the box's width lies along the group's height, so 40 / 100 = 0.4 and 20 / 200 =
  // 0.1. At 30 degrees a side is split into two parts: 40 * cos 30 / 200 = 0.173205 and 40 * sin
  // 30 / 100 = 0.2. _HYP joins them again: the root of 34.64² + 20² is 40.
  const Case cases[] = {
      {0, "Parent.Width*0.200000", "Parent.Height*0.200000"},
      {90, "Parent.Height*0.400000", "Parent.Width*0.100000"},
      {30, "_HYP(Parent.Width*0.173205;Parent.Height*0.200000)", "_HYP(Parent.Width*0.050000;Parent.Height*0.173205)"},
  };
  for (bool scale : {false, true}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::to_string(test.degrees) + (scale ? " scale formulas" : " group-relative"));
      // Starts each round from plain cells. The sizes are written again because evaluating a
      // six-decimal factor may have shifted them slightly; the origins need no reset, since 0.25
      // is written without loss.
      for (CCell* cell : {&box->m_Cells.Width, &box->m_Cells.Height, &box->m_Cells.OriginX, &box->m_Cells.OriginY})
        cell->ClearFormula();
      box->m_Cells.Width.SetDouble(40);
      box->m_Cells.Height.SetDouble(20);
      box->m_Cells.Angle.SetDouble(test.degrees * std::numbers::pi / 180);
      if (scale) {
        // Writes sizes and positions in one call and must produce the same texts as the two
        // separate calls in the other branch.
        box->MakeScaleFormulas();
      } else {
        box->MakeSizeRelativeToGroup();
        box->MakePositionRelativeToGroup();
      }
      EXPECT_EQ(CString("Parent.Width*0.250000"), box->m_Cells.OriginX.GetFormula());
      EXPECT_EQ(CString("Parent.Height*0.250000"), box->m_Cells.OriginY.GetFormula());
      EXPECT_EQ(CString(test.width), box->m_Cells.Width.GetFormula());
      EXPECT_EQ(CString(test.height), box->m_Cells.Height.GetFormula());
      EXPECT_TRUE(box->m_Cells.Width.HasKind(CellAutoScaleMark));
      ExpectKeeps(box->m_Cells.Width, 40);
      ExpectKeeps(box->m_Cells.Height, 20);
      ExpectKeeps(box->m_Cells.OriginX, 50);
      ExpectKeeps(box->m_Cells.OriginY, 25);
    }
  }
}

TEST_F(GroupFormulas, AGroupWithoutSizeLeavesPlainValues) {
  // Any share of this width would be a division by zero, such as 50 / 0, and would end up in the
  // formula text as "inf" or "nan".
  group->m_Cells.Width.SetDouble(0);
  for (double degrees : {0.0, 30.0}) {
    box->m_Cells.Angle.SetDouble(degrees * std::numbers::pi / 180);
    box->MakeSizeRelativeToGroup();
    box->MakePositionRelativeToGroup();
    box->MakeScaleFormulas();
    // These kinds get the same treatment: none of them may write an unusable factor into the
    // width.
    for (int kind = 3; kind <= 6; ++kind) box->ResetCellFormulaByKind(&box->m_Cells.Width, kind);
    for (CCell* cell : {&box->m_Cells.Width, &box->m_Cells.OriginX}) {
      EXPECT_EQ(-1, cell->GetFormula().Find("inf"));
      EXPECT_EQ(-1, cell->GetFormula().Find("nan"));
    }
    EXPECT_TRUE(box->m_Cells.OriginX.HasKind(CellPlainValue));
    EXPECT_EQ(50, box->m_Cells.OriginX.GetValue());
    EXPECT_EQ(40, box->m_Cells.Width.GetValue());
  }
  // The height still carries what depends on it alone.
  EXPECT_EQ(CString("Parent.Height*0.250000"), box->m_Cells.OriginY.GetFormula());
}

// A group drawn down to no size (a branch line of no length) gives no
// factor to write again: a member whose own formula still gives its value
// keeps its share for when the group has a size again, as an open, which
// writes every such formula again, must find it; a member that no longer
// sits where its formula puts it becomes its plain value.
TEST_F(GroupFormulas, AGroupThatLosesItsSizeKeepsTheSharesItsMembersStillHave) {
  box->MakeSizeRelativeToGroup();
  box->MakePositionRelativeToGroup();
  ASSERT_EQ(CString("Parent.Width*0.200000"), box->m_Cells.Width.GetFormula());
  ASSERT_EQ(CString("Parent.Width*0.250000"), box->m_Cells.OriginX.GetFormula());
  struct Case {
    const char* name;
    double groupHeight;
    double originX;  // the member's OriginX once the group's width is 0
    bool keepsOriginX;
  };
  // With the width at 0 the formula gives 0 * 0.25 = 0. An OriginX of 0 agrees with that, so the
  // share is kept; an OriginX of 30 doesn't, so the cell becomes plain 30.
  const Case cases[] = {
      {"where its formula puts it", 100, 0, true},
      {"moved off its formula", 100, 30, false},
      {"a group of no size at all", 0, 0, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Undoes the previous round, which leaves the group at width 300 and the box's OriginX
    // possibly plain. Writing the formulas again restores the shares 0.2 and 0.25 before the group
    // shrinks.
    group->m_Cells.Width.SetDouble(200);
    group->m_Cells.Height.SetDouble(100);
    box->m_Cells.Width.SetDouble(40);
    box->m_Cells.OriginX.SetDouble(50);
    box->MakeSizeRelativeToGroup();
    box->MakePositionRelativeToGroup();
    group->m_Cells.Width.SetDouble(0);
    group->m_Cells.Height.SetDouble(test.groupHeight);
    // Lets the members follow the shrunken group first. The writers compare the present value with
    // what the formula gives, so stale values would look like members that had been moved.
    box->m_Cells.Width.ForceEvaluate();
    box->m_Cells.Height.ForceEvaluate();
    box->m_Cells.OriginY.ForceEvaluate();
    box->m_Cells.OriginX.ForceEvaluate();
    ASSERT_EQ(0, box->m_Cells.Width.GetValue());
    box->m_Cells.OriginX.SetDouble(test.originX);
    // The call under test: there is no size to divide by, so the existing factor has to be
    // recognised and left in place.
    box->MakeSizeRelativeToGroup();
    box->MakePositionRelativeToGroup();
    EXPECT_EQ(CString("Parent.Width*0.200000"), box->m_Cells.Width.GetFormula());
    EXPECT_EQ(0, box->m_Cells.Width.GetValue());
    if (test.keepsOriginX) {
      EXPECT_EQ(CString("Parent.Width*0.250000"), box->m_Cells.OriginX.GetFormula());
    } else {
      EXPECT_TRUE(box->m_Cells.OriginX.HasKind(CellPlainValue));
      EXPECT_EQ(test.originX, box->m_Cells.OriginX.GetValue());
    }
    // The group's width back: the member's share with it.
    group->m_Cells.Width.SetDouble(300);
    box->m_Cells.Width.ForceEvaluate();
    // 300 * 0.2 = 60: the share outlived the time at size 0.
    EXPECT_NEAR(60, box->m_Cells.Width.GetValue(), 1e-9);
  }

  // The factor is read back with a point under a comma-decimal locale too.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string that the pointer refers to.
  const std::string saved = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
    return;
  group->m_Cells.Width.SetDouble(0);
  box->m_Cells.Width.ForceEvaluate();
  // A read that follows the locale would stop at the point and take 0.200000 for 0, losing the
  // share.
  box->MakeSizeRelativeToGroup();
  // The locale belongs to the whole process, so it is put back before the check and later tests
  // don't run under it.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(CString("Parent.Width*0.200000"), box->m_Cells.Width.GetFormula());
}

TEST_F(GroupFormulas, UserFormulasResizeBehaviourAndThePageLevel) {
  // A formula without the auto mark counts as the user's and is left alone. The resize behaviour
  // of 1 keeps the writers away from the height too, yet the position still becomes relative to
  // the group.
  box->m_Cells.Width.SetFormula("Height*2");
  box->m_ResizeBehaviour = 1;
  box->MakeSizeRelativeToGroup();
  box->MakeScaleFormulas();
  EXPECT_EQ(CString("Height*2"), box->m_Cells.Width.GetFormula());
  EXPECT_TRUE(box->m_Cells.Height.HasKind(CellPlainValue));
  EXPECT_EQ(CString("Parent.Width*0.250000"), box->m_Cells.OriginX.GetFormula());

  // At page level a generated formula goes back to its value, unrecorded.
  auto* top = page.root.Add<TestBox>(3);
  top->m_Cells.OriginX.SetFormula("Width*2");
  top->m_Cells.OriginX.AddKindMarks(CellAutoScaleMark);
  // 14 is deliberately not what Width*2 was evaluated to. The cell must fall back to the value it
  // holds, without evaluating the formula once more.
  top->m_Cells.OriginX.SetDouble(14);
  top->m_Cells.OriginY.SetFormula("Height");
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  top->MakePositionRelativeToGroup();
  EXPECT_TRUE(top->m_Cells.OriginX.HasKind(CellPlainValue));
  EXPECT_EQ(14, top->m_Cells.OriginX.GetValue());
  EXPECT_EQ(CString("Height"), top->m_Cells.OriginY.GetFormula());
  // The step was opened just before the call, so an empty step shows that dropping a generated
  // formula leaves nothing to undo.
  EXPECT_EQ(0, step->GetSize());
  page.drawing.GetUndoList()->DiscardStep();
}

TEST_F(GroupFormulas, ResetByKindKeepsThePresentValue) {
  FakeTextBlock text;
  text.cells[static_cast<int>(TextBlockCell::TextWidth)].SetDouble(30);
  text.cells[static_cast<int>(TextBlockCell::TextHeight)].SetDouble(12);
  box->m_pText = &text;
  for (int kind = 1; kind <= 14; ++kind) {
    SCOPED_TRACE(kind);
    // Kinds 3 and 4 are tried on the width and height themselves, the others on BeginX with a
    // value of 6.
    CDoubleCell& cell =
        kind == 3 || kind == 4 ? (kind == 3 ? box->m_Cells.Width : box->m_Cells.Height) : box->LineEnds().BeginX;
    const double value = kind == 3 ? 40 : kind == 4 ? 20 : 6;
    cell.ClearFormula();
    cell.SetDouble(value);
    box->ResetCellFormulaByKind(&cell, kind);
    EXPECT_FALSE(cell.HasKind(CellPlainValue));
    // No CompileFormula call comes first, so the reset has to leave a formula that can be
    // evaluated right away and that gives the old value.
    cell.ForceEvaluate();
    EXPECT_NEAR(value, cell.GetDouble(), 1e-5);
  }
  box->ResetCellFormulaByKind(&box->LineEnds().BeginX, 15);  // no such kind: nothing
}

TEST_F(GroupFormulas, SetfReexpressesThroughTheGroup) {
  // The current context is a static that outlives the test. It is set before the formula is
  // compiled and cleared after the evaluation, so it doesn't point into a destroyed page.
  CPageContext::SetCurrent(&page.context);
  page.page.highestId = 5;
  CDoubleCell action;
  action.SetFormula("_SETF(\"Width\";42)");
  ASSERT_TRUE(action.CompileFormula(box));
  // The ok flag is shared between evaluations, so it is set first to keep an earlier failure from
  // counting against this one.
  CFormulaEngine::SetEvaluationOk(true);
  GetFormulaEngine().Evaluate(action.GetCompiledFormula());
  CPageContext::SetCurrent(nullptr);
  // The box belongs to a group, so the 42 isn't stored as a plain number but as a share: 42 / 200
  // = 0.21.
  EXPECT_EQ(CString("Parent.Width*0.210000"), box->m_Cells.Width.GetFormula());
  box->m_Cells.Width.ForceEvaluate();
  EXPECT_NEAR(42, box->m_Cells.Width.GetValue(), 1e-9);
}

TEST_F(GroupFormulas, NumbersAreWrittenWithAPointUnderACommaLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
    GTEST_SKIP() << "no comma-decimal locale installed";
  // printf-style output follows LC_NUMERIC and would write 0,250000 here, which is not the text a
  // formula needs.
  box->MakeScaleFormulas();
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(CString("Parent.Width*0.250000"), box->m_Cells.OriginX.GetFormula());
}

// ---- Pending-update bits ----

TEST(MapObjectPendingUpdates, EachCellLeavesItsBits) {
  namespace P = PendingUpdate;
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  box->AddConnectionPoint(new CConnectionPointRow);
  box->AddControlRow(new CControlRow);
  CControlRow& row = *box->GetControlRow(0);
  // Expected sets are spelled out in full and compared with ==, so a bit too many fails just as a
  // missing one does.
  const UINT sizeBits = P::UpdateHandles | P::UpdateGeometry | P::UpdateRowSegments | P::UpdateSizeChanged |
                        P::UpdateShapePoints | P::UpdateConnectors | P::UpdateArea | P::UpdateChildOffset |
                        P::UpdateGuideGlue;
  const UINT endBits = P::UpdateHandles | P::UpdateGeometry | P::UpdateTransform | (1u << 8) | P::UpdateConnectors |
                       P::UpdateArea | P::UpdateFollowTarget;
  struct Case {
    const char* name;
    CCell* cell;
    UINT bits;
    // What MarkCellChanged returns. It can't be derived from the bits: ConnectBegin leaves none
    // and answers 1, while Controls.X1 leaves three and answers 0.
    int answer;
  };
  const Case cases[] = {
      {"Width", &box->m_Cells.Width, sizeBits, 1},
      {"Height", &box->m_Cells.Height, sizeBits, 1},
      {"Angle", &box->m_Cells.Angle,
       P::UpdateHandles | P::UpdateGeometry | P::UpdateTransform | (1u << 8) | P::UpdateConnectors | P::UpdateArea |
           P::UpdateGuideGlue | P::UpdateSizeInGroup,
       1},
      {"OriginY", &box->m_Cells.OriginY,
       P::UpdateHandles | P::UpdateGeometry | P::UpdateTransform | P::UpdateConnectors | P::UpdateArea |
           P::UpdateGuideGlue | P::UpdateFollowTarget,
       1},
      {"LocPinX", &box->m_Cells.LocPinX, P::UpdateHandles | P::UpdateGeometry | P::UpdateArea | P::UpdateChildOffset,
       1},
      {"FlipY", &box->m_Cells.FlipY,
       P::UpdateHandles | P::UpdateGeometry | P::UpdateConnectors | P::UpdateArea | (1u << 18) | P::UpdateGuideGlue, 1},
      {"Connect.Y1", &box->GetConnectionPoint(0)->Y, P::UpdateConnectors, 1},
      {"BeginX", &box->LineEnds().BeginX, endBits | P::UpdateBeginGlue, 1},
      {"EndY", &box->LineEnds().EndY, endBits | P::UpdateEndGlue, 1},
      {"ConnectBegin", &box->LineEnds().ConnectBegin, 0, 1},
      {"Controls.X1", &row.X, P::UpdateHandles | P::UpdateArea | P::UpdateControls, 0},
      {"FillForegnd", &box->FillForegnd, P::UpdateHandles, 1},
  };
  for (const Case& test : cases) {
    // Bits add up until an update consumes them, so each case has to start from zero.
    box->m_StateFlags = 0;
    EXPECT_EQ(test.answer, box->MarkCellChanged(test.cell)) << test.name;
    EXPECT_EQ(test.bits, box->GetStateFlags()) << test.name;
  }
  // A generated begin formula is no glue change.
  box->m_StateFlags = 0;
  box->LineEnds().BeginX.SetFormula("Width");
  box->LineEnds().BeginX.AddKindMarks(CellAutoScaleMark);
  box->MarkCellChanged(&box->LineEnds().BeginX);
  // The same set as for BeginX in the table but without UpdateBeginGlue: the auto mark on the
  // formula makes the difference.
  EXPECT_EQ(endBits, box->GetStateFlags());
  // A behaviour cell writes its formula.
  row.X.SetDouble(30);
  row.XBehaviour.SetValue(4);
  box->m_Cells.Width.SetDouble(100);
  box->MarkCellChanged(&row.XBehaviour);
  // The behaviour keeps the distance to the far edge: 30 - 100 = -70. Both X and Width therefore
  // have to be set before the behaviour cell is reported as changed.
  EXPECT_EQ(CString("Width-70.000000"), row.X.GetFormula());
  EXPECT_EQ(1, page.context.GetPendingViewUpdate() != 0 ? 1 : 0);
}

TEST(MapObjectPendingUpdates, WidthFollowsItsProportionalCellsFirst) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  box->m_Cells.Width.SetDouble(100);
  box->AddConnectionPoint(new CConnectionPointRow);
  CConnectionPointRow& point = *box->GetConnectionPoint(0);
  // 100 * 0.25 = 25 at first; doubling the width has to take the point to 50.
  point.X.SetScaledReference(&box->m_Cells.Width, 0.25);
  point.X.ForceEvaluate();
  box->m_Cells.Width.SetDouble(200);
  page.page.BeginBatch();
  box->MarkCellChanged(&box->m_Cells.Width);
  // Checked while the batch is still open, so the new value comes from MarkCellChanged itself and
  // not from work put off until EndBatch.
  EXPECT_EQ(50, point.X.GetValue());
  page.page.EndBatch();
}

TEST(MapObjectPendingUpdates, ReferencesAndPlacementFormulas) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  CDoubleCell& plain = box->LineEnds().BeginX;
  CDoubleCell& proportional = box->m_Cells.LocPinX;
  CDoubleCell& formula = box->LineEnds().EndX;
  proportional.SetScaledReference(&box->m_Cells.Width, 0.5);
  formula.SetFormula("Width*2");
  ASSERT_TRUE(formula.CompileFormula(box));
  // Neither a plain nor a proportional cell has a text formula to register, so nothing may be
  // unregistered for them.
  box->NotifyCellChanged(&plain);
  box->NotifyCellChanged(&proportional);
  EXPECT_TRUE(page.context.unregistered.empty());
  // The list form keeps only formula cells: afterwards the formula no
  // longer follows Width.
  box->NotifyCellsChanged({&plain, &formula, &proportional});
  box->m_Cells.Width.SetDouble(10);
  // A marker value: if the formula still followed Width, the change reported below would turn it
  // into 10 * 2 = 20.
  formula.SetDouble(-1);
  page.page.BeginBatch();
  page.context.CellChanged(&box->m_Cells.Width, box);
  page.page.EndBatch();
  EXPECT_EQ(-1, formula.GetValue());
  // LocPinX is still proportional to Width, and the flag has to stay while such a cell depends on
  // it.
  box->ClearReferencedFlag(&box->m_Cells.Width);
  EXPECT_TRUE(box->m_Cells.Width.HasKind(CellReferenced));

  box->m_Cells.OriginX.SetFormula("=Width");
  ASSERT_TRUE(box->m_Cells.OriginX.CompileFormula(box));
  // Width is 10, so a result of 12 shows that the release keeps the value held and doesn't
  // evaluate the formula. The guard given by "=" doesn't stop it either.
  box->m_Cells.OriginX.SetDouble(12);
  box->ReleasePlacementFormulas();
  EXPECT_TRUE(box->m_Cells.OriginX.HasKind(CellPlainValue));
  EXPECT_EQ(12, box->m_Cells.OriginX.GetValue());
  EXPECT_NE(0u, box->GetStateFlags() & PendingUpdate::UpdateGuideGlue);
}

// A box's nine transform cells lose their guards, and nothing else does;
// a line keeps its guards.
TEST(MapObjectPendingUpdates, TransformGuardsGoFromABoxOnly) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  auto* line = page.root.Add<TestLine>(2);
  CShapeCellBlock& c = box->m_Cells;
  CCell* transform[] = {&c.Width, &c.Height, &c.Angle, &c.OriginX, &c.OriginY,
                        &c.FlipX, &c.FlipY,  &c.LocPinX, &c.LocPinY};
  for (CCell* cell : transform) cell->SetStateBits(CellUserFormula);
  // BeginX is not among the nine transform cells, so its guard has to survive on the box as well.
  box->LineEnds().BeginX.SetStateBits(CellUserFormula);
  line->m_Cells.Width.SetStateBits(CellUserFormula);
  box->ReleaseTransformGuards();
  line->ReleaseTransformGuards();
  for (CCell* cell : transform) EXPECT_FALSE(cell->HasState(CellUserFormula));
  EXPECT_TRUE(box->PeekLineEnds().BeginX.HasState(CellUserFormula));
  EXPECT_TRUE(line->m_Cells.Width.HasState(CellUserFormula));
}

TEST(MapObjectPendingUpdates, IndexInGroupAndConnectType) {
  KindsPage page;
  auto* a = page.root.Add<TestBox>(1);
  auto* b = page.root.Add<TestBox>(2);
  // Moving a to position 1 shifts b down to 0. The three calls after the check ask for the present
  // place or for one outside the two-member list, and must leave the order alone.
  a->SetIndexInGroup(1);
  EXPECT_EQ(b, page.root.GetMember(0));
  a->SetIndexInGroup(1);  // already there
  a->SetIndexInGroup(7);  // outside the list: undo data that no longer fits
  a->SetIndexInGroup(-1);
  EXPECT_EQ(a, page.root.GetMember(1));
  // The argument selects the end: 0 is the begin, 1 the end. One toggle sets the begin to 1, and
  // two toggles bring the end back to 0.
  a->ToggleConnectType(0);
  a->ToggleConnectType(1);
  a->ToggleConnectType(1);
  EXPECT_EQ(1, a->m_ConnectTypeBegin);
  EXPECT_EQ(0, a->m_ConnectTypeEnd);
}

}  // namespace
