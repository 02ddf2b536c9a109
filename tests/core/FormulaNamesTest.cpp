// Formula names: plain names, prefixes, section references and the
// run-time cell lookup, on a small page of shapes and a group.
#include <gtest/gtest.h>

#include "core/CFormulaEngine.h"
#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

namespace {

// Page: shape A (id 1) on the page, group G (id 2) holding shapes B (id 3)
// and C (id 4). Every cell that a case reads holds its own value.
class FormulaNamesTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each case, so a case may change the page without affecting
  // the next one.
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    a = setup.root.Add<TestShape>(1);
    g = setup.root.Add<TestGroup>(2);
    b = g->Add<TestShape>(3);
    c = g->Add<TestShape>(4);
    setup.page.highestId = 4;
    a->GetTransformCells()->Width.SetDouble(11);
    g->GetTransformCells()->Width.SetDouble(20);
    b->GetTransformCells()->Width.SetDouble(30);
    c->GetTransformCells()->Width.SetDouble(40);
    // The root's own Width differs from the group's, so a Parent prefix that climbs one level too
    // far from B shows up as 99 instead of 20.
    setup.root.GetTransformCells()->Width.SetDouble(99);
    setup.drawing.scale.SetDouble(2.5);

    // The first row has two cells and the second six, and the letter in a name picks the position
    // within the row. Geometry1.A2 is row index 1, cell 2, and reads 103; Geometry1.C2 is cell 4
    // of that row and reads 105. Geometry1.C1 asks the two-cell row for cell 4, so it must not
    // compile.
    FakeRow& start = a->AddRow(0, 1, 2);
    start.cells[0].SetDouble(101);
    FakeRow& arc = a->AddRow(0, 3, 6);
    arc.cells[2].SetDouble(103);
    arc.cells[4].SetDouble(105);
    a->sections[0]->visible.SetValue(1);
    for (int i = 0; i < 2; ++i) {
      auto* row = new CControlRow;
      row->X.SetDouble(21 + i);
      row->Y.SetDouble(31 + i);
      a->AddControlRow(row);
    }
    // These two values change what LookupCell reports: Controls.X1 gives update kind 10 and
    // Controls.Y2 gives 14, while Controls.Y1, whose behaviour is not set here, gives 2.
    a->GetControlRow(0)->XBehaviour.SetValue(3);
    a->GetControlRow(1)->YBehaviour.SetValue(9);
    auto* point = new CConnectionPointRow;
    point->X.SetDouble(41);
    point->Y.SetDouble(42);
    a->AddConnectionPoint(point);
    auto* variable = new CVariableRow;
    variable->Y.SetDouble(52);
    a->AddVariable(variable);
    auto* action = new CActionRow;
    action->Checked.SetValue(1);
    a->AddAction(action);
    a->textBlock.AddRuns(1, 1);
    a->textBlock.charRuns[0][1].SetDouble(61);
    a->textBlock.paraRuns[0][3].SetDouble(71);
    a->textBlock.theText.SetText("hello");
    a->textBlock.GetFormulaCell(TextBlockCell::TextPinY)->SetDouble(81);
  }

  // Compiles into a fresh cell of the object and evaluates it.
  bool Compute(CMapObject* object, const char* formula, double& value) {
    // The cell ends with this call, so its number is copied out first. If the formula does not
    // compile, value stays as the caller set it; if only the evaluation fails, value is still
    // written and the missing CellValid bit makes the result false.
    CDoubleCell cell;
    cell.SetFormula(formula);
    if (!cell.CompileFormula(object)) return false;
    cell.ForceEvaluate();
    value = cell.GetDouble();
    return cell.HasState(CellValid);
  }

  KindsPage setup;
  TestShape* a = nullptr;
  TestGroup* g = nullptr;
  TestShape* b = nullptr;
  TestShape* c = nullptr;
};

TEST_F(FormulaNamesTest, NamesResolveToTheirCells) {
  struct Case {
    const char* formula;
    int object;  // 0 a, 1 b, 2 g
    double expected;
  };
  // Row numbers in names count from 1, so Controls.X2 reads the second row, 22. The digit in
  // Controls5 selects nothing. A prefix can cover a whole bracketed expression: Parent.(Width+1)
  // from B is 20 + 1. ObjID4 reaches C from A although C lies inside the group, and Child2 counts
  // the group's members in the order they were added.
  const Case cases[] = {
      {"TRUE", 0, 1.0},
      {"false", 0, 0.0},
      {"Width", 0, 11},
      {"WIDTH*2", 0, 22},
      {"Scale", 0, 2.5},
      {"ShowText", 0, 1.0},
      {"TextPinY", 0, 81},
      {"Controls.X2", 0, 22},
      {"Controls5.X1", 0, 21},
      {"Controls.Y2", 0, 32},
      {"Geometry1.X1", 0, 101},
      {"Geometry1.A2", 0, 103},
      {"Geometry1.C2", 0, 105},
      {"Geometry1.Visible", 0, 1.0},
      {"Connect.Y1", 0, 42},
      {"Variables.Y1", 0, 52},
      {"Actions.Checked1", 0, 1.0},
      {"Char.Size1", 0, 61},
      {"Para.HAlign1", 0, 71},
      {"Parent.Width", 1, 20},
      {"Parent.(Width+1)", 1, 21},
      {"Parent.ObjID4.Width", 1, 40},
      {"ObjID4.Width", 0, 40},
      {"ObjID1.Controls.X2", 1, 22},
      {"Child2.Width", 2, 40},
      {"Child1.Parent.Width", 2, 20},
  };
  CMapObject* objects[] = {a, b, g};
  for (const Case& test : cases) {
    // No case expects -1, so a formula that fails to compile also fails the comparison below.
    double value = -1;
    EXPECT_TRUE(Compute(objects[test.object], test.formula, value)) << test.formula;
    EXPECT_DOUBLE_EQ(test.expected, value) << test.formula;
  }
}

TEST_F(FormulaNamesTest, NamesThatDesignateNothingDoNotCompile) {
  struct Case {
    const char* formula;
    int object;  // 0 a, 1 b, 2 g
  };
  // Numbers must lie within the rows present: X0 and X3 miss the two control rows, and the
  // eleven-digit number must not wrap round to a valid one. ObjID04 is refused for its leading
  // zero. Parent.Width fails from A, whose parent is the page root, although LookupCell accepts
  // the same name.
  const Case cases[] = {
      {"Height2", 0},          {"Controls.X", 0},      {"Controls.X0", 0},  {"Controls.X3", 0},
      {"Controls.Font1", 0},   {"Controls.X1y", 0},    {"Geometry2.X1", 0}, {"Geometry0.X1", 0},
      {"Geometry1.C1", 0},     {"Geometry1.X3", 0},    {"Geometry1.X1", 2}, {"Parent.Width", 0},
      {"ObjID7.Width", 0},     {"ObjID4.5", 0},        {"ObjID0.Width", 0}, {"ObjID04.Width", 0},
      {"Child3.Width", 2},     {"Child1.Width", 0},    {"Bogus.X1", 0},     {"Connect.X2", 0},
      {"Item.X9", 0},          {"Char.Size2", 0},      {"Para.Font1", 0},   {"Variables.A1", 0},
      {"Controls.X99999999999", 0},
  };
  CMapObject* objects[] = {a, b, g};
  for (const Case& test : cases) {
    CDoubleCell cell;
    cell.SetFormula(test.formula);
    EXPECT_FALSE(cell.CompileFormula(objects[test.object])) << test.formula;
  }
}

TEST_F(FormulaNamesTest, TheTextIsReadAsText) {
  CStringCell cell;
  cell.SetFormula("TheText");
  ASSERT_TRUE(cell.CompileFormula(a));
  cell.ForceEvaluate();
  EXPECT_STREQ("hello", cell.GetText());
}

TEST_F(FormulaNamesTest, ItemGivesTheObjectHandleAndCollectsNothing) {
  // The handle travels through the formula as a double, so it is cast back to int before
  // FromHandle turns it into the object again.
  double value = 0;
  ASSERT_TRUE(Compute(a, "Item.X4", value));
  EXPECT_EQ(c->GetHandle(), static_cast<int>(value));
  EXPECT_EQ(c, CMapObject::FromHandle(static_cast<int>(value)));
  EXPECT_TRUE(setup.page.registry.references.empty());
}

TEST_F(FormulaNamesTest, ReadCellsAreRegisteredWithTheirObjects) {
  CDoubleCell cell;
  cell.SetFormula("Parent.Width+Width+Scale");
  ASSERT_TRUE(cell.CompileFormula(b));
  const auto& refs = setup.page.registry.references;
  // This check has to stop the case, because the lines below index the list. The references come
  // in the order in which the formula names them.
  ASSERT_EQ(3u, refs.size());
  EXPECT_EQ(&g->GetTransformCells()->Width, refs[0].source);
  EXPECT_EQ(g, refs[0].sourceObject);
  EXPECT_EQ(&b->GetTransformCells()->Width, refs[1].source);
  EXPECT_EQ(b, refs[1].sourceObject);
  EXPECT_EQ(&setup.drawing.scale, refs[2].source);
  // The scale cell belongs to the drawing and not to a map object, so its reference has no source
  // object.
  EXPECT_EQ(nullptr, refs[2].sourceObject);
  for (const auto& ref : refs) EXPECT_EQ(&cell, ref.dependent);
}

TEST_F(FormulaNamesTest, LookupFindsCellOwnerAndUpdateKind) {
  struct Case {
    const char* name;
    CMapObject* from;
    CCell* cell;
    CMapObject* owner;
    int updateKind;
  };
  CShapeCellBlock& ac = *a->GetTransformCells();
  CShapeCellBlock& bc = *b->GetTransformCells();
  // The update kind depends on where the object lies as well as on the cell: Width gives 3 for B
  // and C, which are in the group, but -1 for A, which is directly on the page. Names are matched
  // without regard to case or blanks, as the last entry shows.
  const Case cases[] = {
      {"Width", b, &bc.Width, b, 3},
      {"Height", b, &bc.Height, b, 4},
      {"OriginY", b, &bc.OriginY, b, 6},
      {"EndX", b, &b->LineEnds().EndX, b, 5},
      {"Width", a, &ac.Width, a, -1},
      {"LocPinX", a, &ac.LocPinX, a, 1},
      {"TextPinY", a, a->textBlock.GetFormulaCell(TextBlockCell::TextPinY), a, 8},
      {"Controls.X1", a, &a->GetControlRow(0)->X, a, 10},
      {"Controls.Y1", a, &a->GetControlRow(0)->Y, a, 2},
      {"Controls.Y2", a, &a->GetControlRow(1)->Y, a, 14},
      {"Controls.XDyn1", a, &a->GetControlRow(0)->XDyn, a, -1},
      {"Geometry1.X1", a, a->GetGeometryRowCell(0, 0, 0), a, 1},
      {"Geometry1.C2", a, a->GetGeometryRowCell(0, 1, 4), a, -1},
      {"Connect.Y1", a, &a->GetConnectionPoint(0)->Y, a, 2},
      {"Parent.Width", a, setup.root.GetTransformCells() ? &setup.root.GetTransformCells()->Width : nullptr,
       &setup.root, -1},
      {" objid4 . WIDTH", a, &c->GetTransformCells()->Width, c, 3},
  };
  for (const Case& test : cases) {
    // The object argument works both ways: it goes in as the place where the search starts and
    // comes back as the owner of the cell found.
    CMapObject* object = test.from;
    int updateKind = -1;
    EXPECT_EQ(test.cell, GetFormulaEngine().LookupCell(test.name, object, updateKind)) << test.name;
    EXPECT_EQ(test.owner, object) << test.name;
    EXPECT_EQ(test.updateKind, updateKind) << test.name;
  }
}

TEST_F(FormulaNamesTest, LookupOfNonCellsGivesNull) {
  const char* names[] = {"true", "scale", "Item.X1", "1+2", "Width+1", "_abs(1)", "Parent.(Width)",
                         "Geometry1.X1.Y", "Controls.X9", "Nothing"};
  for (const char* name : names) {
    // A name can be valid in a formula and still not designate a cell, as with true, scale or
    // Item.X1. In that case the lookup must leave both output arguments as they were passed in.
    CMapObject* object = a;
    int updateKind = -1;
    EXPECT_EQ(nullptr, GetFormulaEngine().LookupCell(name, object, updateKind)) << name;
    EXPECT_EQ(a, object) << name;
    EXPECT_EQ(-1, updateKind) << name;
  }
}

}  // namespace
