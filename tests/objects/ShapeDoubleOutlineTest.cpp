// A shape's double-outline copy: two inset copies of its sections on two
// control points, and its fill colours exchanged.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objects/mapobject/MapObjectRows.h"
#include "tests/support/ShapeScene.h"

namespace {

using shape_scene::AddSection;
using shape_scene::Rectangle;
using ShapeDoubleOutlineScene = shape_scene::Scene;

// The cells of a row that carry coordinates.
std::vector<CCell*> PointCells(CGeometryRow* row) {
  // Indexes for which the row returns null are skipped, so positions in two lists match only when
  // both rows have the same cells. The tests compare a row with its own copy, where this holds.
  std::vector<CCell*> cells;
  for (int i = 0; i < 4; ++i)
    if (CCell* cell = row->GetCell(i)) cells.push_back(cell);
  return cells;
}

struct DoubleOutline {
  DoubleOutline() {
    shape = scene.shape;
    CGeometrySection* closed = AddSection(shape, Rectangle(0, 0, 200, 100), true);
    // The closing row follows the first row by formula, so the copy also has to deal with cells
    // that are not plain numbers.
    closed->GetRow(4)->X.SetFormula("Geometry1.X1");
    closed->GetRow(4)->Y.SetFormula("Geometry1.Y1");
    AddSection(shape, {{20, 30}, {180, 70}}, false);
  }
  // Makes the copy and puts it on the page, where its formulas compile.
  CShapeObject* Make() {
    CShapeObject* copy = shape->MakeDoubleOutline();
    return scene.page.root.Adopt(copy, 7);
  }

  ShapeDoubleOutlineScene scene;
  CShapeObject* shape = nullptr;
};

TEST(ShapeDoubleOutline, TwoInsetCopiesKeepEveryPointUntilTheControlsMove) {
  DoubleOutline t;
  CShapeObject* copy = t.Make();
  ASSERT_EQ(4, copy->GetGeometrySectionCount());
  ASSERT_EQ(2, copy->m_ControlRows.GetSize());
  for (int s = 0; s < 4; ++s) {
    CGeometrySection* section = copy->GetSection(s);
    // The copies lie one after the other in the original order: sections 0 and 1 form the first, 2
    // and 3 the second. Section 3 is therefore compared with original section 1.
    const CGeometrySection* original = t.shape->GetSection(s % 2);
    SCOPED_TRACE(s);
    EXPECT_EQ(copy, section->GetOwner());
    EXPECT_EQ(original->Filled.GetValue(), section->Filled.GetValue());
    ASSERT_EQ(original->GetRowCount(), section->GetRowCount());
    // The Y cells are searched for the same text as the X cells, so the X of one control point
    // drives the inset on both axes.
    const CString control = s < 2 ? "Controls.X1" : "Controls.X2";
    for (int r = 0; r < section->GetRowCount(); ++r) {
      CGeometryRow* row = section->GetRow(r);
      EXPECT_EQ(s, row->GetSectionIndex());
      EXPECT_EQ(r, row->GetRowIndex());
      const std::vector<CCell*> cells = PointCells(row);
      const std::vector<CCell*> before = PointCells(original->GetRow(r));
      for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_NE(-1, cells[i]->GetFormula().Find(control)) << cells[i]->GetFormula();
        // Compiling against the copy resolves the control references there. With both control
        // points at 0 the inset is nothing, and each result must equal the original coordinate.
        ASSERT_TRUE(cells[i]->CompileFormula(copy)) << cells[i]->GetFormula();
        cells[i]->ForceEvaluate();
        EXPECT_NEAR(before[i]->GetDouble(), cells[i]->GetDouble(), 1e-4) << "row " << r << " cell " << i;
      }
    }
  }
  // Pulling control point 1 in by 10 moves only the first copy's corner.
  CControlRow& first = *copy->m_ControlRows[0];
  first.X.ClearFormula();
  // The first copy's corner goes from (0,0) to (10,10) although only X was set. Section 2 depends
  // on the second control point and stays at (0,0).
  first.X.SetDouble(10);
  for (int s : {0, 2}) {
    CGeometryRow* corner = copy->GetSection(s)->GetRow(0);
    // Evaluating by hand keeps the check independent of whether the change reaches the cell by
    // itself.
    corner->X.ForceEvaluate();
    corner->Y.ForceEvaluate();
    EXPECT_NEAR(s == 0 ? 10 : 0, corner->X.GetDouble(), 1e-4);
    EXPECT_NEAR(s == 0 ? 10 : 0, corner->Y.GetDouble(), 1e-4);
  }
  // The shape itself keeps its outline.
  EXPECT_EQ(2, t.shape->GetGeometrySectionCount());
  EXPECT_EQ(0, t.shape->m_ControlRows.GetSize());
  // The closing row's formula must survive in the original, since only the copy's cells are
  // rewritten.
  EXPECT_EQ(CString("Geometry1.X1"), t.shape->GetSection(0)->GetRow(4)->X.GetFormula());
}

TEST(ShapeDoubleOutline, ControlPointsStartAtTheBoxCorner) {
  const struct {
    const char* name;
    double width;
  } cases[] = {{"sized", 200}, {"no width", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoubleOutline t;
    // Only the width is cleared. The height stays 100, so Y remains a scaled reference in both
    // cases while X is one only when there is a width to scale by.
    t.shape->m_Cells.Width.SetDouble(c.width);
    CShapeObject* copy = t.Make();
    for (int k = 0; k < 2; ++k) {
      const CControlRow& row = *copy->m_ControlRows[k];
      EXPECT_EQ(0, row.X.GetDouble());
      EXPECT_EQ(0, row.Y.GetDouble());
      EXPECT_EQ(0, row.XBehaviour.GetValue());
      EXPECT_EQ(1, row.YBehaviour.GetValue());
      EXPECT_EQ(c.width != 0, row.X.HasKind(CellScaledReference));
      EXPECT_TRUE(row.Y.HasKind(CellScaledReference));
      EXPECT_TRUE(row.X.GetFormula().IsEmpty());
    }
    // No size to divide by writes no "inf" or "nan" into a formula.
    for (int s = 0; s < copy->GetGeometrySectionCount(); ++s)
      for (int r = 0; r < copy->GetSection(s)->GetRowCount(); ++r)
        for (CCell* cell : PointCells(copy->GetSection(s)->GetRow(r))) {
          CString text = cell->GetFormula();
          // Lower-casing finds either word in whatever case it was written. The search is for bare
          // substrings, so a name that happened to contain one would fail the test as well.
          text.MakeLower();
          EXPECT_EQ(-1, text.Find("inf")) << cell->GetFormula();
          EXPECT_EQ(-1, text.Find("nan")) << cell->GetFormula();
        }
  }
}

TEST(ShapeDoubleOutline, FillColoursAreExchangedUnlessTheColourIsGuarded) {
  for (bool guarded : {false, true}) {
    SCOPED_TRACE(guarded);
    DoubleOutline t;
    t.shape->FillForegnd.SetValue(15);
    t.shape->m_FillPatColor = 0;
    if (guarded) {
      // A guarded colour here is one with formula text and the user formula bit together.
      t.shape->FillForegnd.SetFormula("=15");
      t.shape->FillForegnd.SetStateBits(CellUserFormula);
    }
    CShapeObject* copy = t.Make();
    EXPECT_EQ(15, copy->m_FillPatColor);
    // Unguarded, 15 and 0 change places. Guarded, the foreground keeps 15 while the pattern colour
    // still receives it, so both end up as 15.
    EXPECT_EQ(guarded ? 15 : 0, copy->FillForegnd.GetValue());
  }
}

TEST(ShapeDoubleOutline, AShapeWithoutSectionsGetsOnlyTheControlPoints) {
  ShapeDoubleOutlineScene scene;
  // This copy never goes onto a page, so the test owns and frees it; in the other tests the page's
  // root adopts it.
  std::unique_ptr<CShapeObject> shape(scene.shape->MakeDoubleOutline());
  ASSERT_NE(nullptr, shape);
  EXPECT_EQ(0, shape->GetGeometrySectionCount());
  EXPECT_EQ(2, shape->m_ControlRows.GetSize());
}

}  // namespace
