// The shape's undo primitives for geometry: records applied later check
// that they still fit, sections and last vertices go and come back as the
// same objects, arcs that cannot bow become lines and back, and moved
// spline cells record their formulas.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/CUndoList.h"
#include "geometry/CSplineKnotRow.h"
#include "tests/support/ShapeEditKinds.h"
#include "tests/support/ShapeUndoHarness.h"

namespace {

using namespace shape_edit_kinds;
using shape_undo::Actions;

class GeometryUndo : public ::testing::Test {
 protected:
  void SetUp() override { shape = AddEditShape(page); }

  // Wraps one code and value as an action list with a single entry on the fixture's shape, the
  // form shape_undo::Apply takes; the caller moves it in and gets the opposite actions back.
  Actions One(int code, int value) {
    Actions actions;
    actions.push_back(std::make_unique<CUndoAction>(code, shape, value));
    return actions;
  }

  mapobject_kinds::KindsPage page;
  CShapeObject* shape = nullptr;
};

const std::vector<CDoublePoint> kSquare = {{0, 0}, {100, 0}, {100, 80}, {0, 80}, {0, 0}};

TEST_F(GeometryUndo, RowTypeAndControlRecordsOutsideTheShapeChangeNothing) {
  AddRows(*shape, {{RowStart, 0, 0}, {RowArcTo, 50, 0, 25, 10}}, false);
  struct Case {
    int section;
    int row;
    bool fits;
  };
  // The shape has just section 0 with rows 0 and 1, so {0, 1} fits while the others miss by one
  // past the end or by a negative index.
  for (const Case& c : std::vector<Case>{{0, 1, true}, {1, 1, false}, {0, 2, false}, {-1, 0, false}, {0, -1, false}}) {
    SCOPED_TRACE(testing::Message() << "section " << c.section << " row " << c.row);
    // Taken anew in each round because the first case does change the shape, and the refused ones
    // are compared with what it left.
    const shape_undo::ShapeState before = shape_undo::Take(*shape);
    const RowTypeRecord type(c.section, c.row, RowLineTo);
    const RowControlRecord offset(c.section, c.row, 3.0, -4.0);
    shape->SetRowType(&type);
    shape->OffsetRowControl(&offset);
    if (!c.fits) {
      shape_undo::ExpectSameShape(before, shape_undo::Take(*shape));
      continue;
    }
    EXPECT_EQ(shape->GetGeometryRowType(0, 1), RowLineTo);
    // Offsets add to the control cells: 25 + 3 = 28 and 10 - 4 = 6. The row is a line by then, yet
    // cells 2 and 3 still hold the moved values.
    EXPECT_DOUBLE_EQ(shape->GetGeometryRowCell(0, 1, 2)->GetDouble(), 28.0);
    EXPECT_DOUBLE_EQ(shape->GetGeometryRowCell(0, 1, 3)->GetDouble(), 6.0);
  }
}

TEST_F(GeometryUndo, AGuardedControlCellKeepsItsValue) {
  AddRows(*shape, {{RowStart, 0, 0}, {RowArcTo, 50, 0, 25, 10}}, false);
  CCell* a = shape->GetGeometryRowCell(0, 1, 2);
  // The leading = in the formula together with the CellUserFormula bit makes the cell guarded; the
  // value itself stays the 25 the row was built with.
  a->SetFormula("=25");
  a->SetStateBits(CellUserFormula);
  const RowControlRecord offset(0, 1, 3.0, -4.0);
  shape->OffsetRowControl(&offset);
  EXPECT_DOUBLE_EQ(a->GetDouble(), 25.0);
  // The guard works per cell: the neighbour without one still takes its share of the offset, 10 -
  // 4 = 6.
  EXPECT_DOUBLE_EQ(shape->GetGeometryRowCell(0, 1, 3)->GetDouble(), 6.0);
}

// A deletion record kept while the shape changed further: putting its rows
// back where they no longer fit is refused and the record keeps them (the
// leak check frees them with it).
TEST_F(GeometryUndo, RowsThatNoLongerFitAreNotPutBack) {
  AddRows(*shape, Polyline({{0, 0}, {40, 0}, {60, 30}, {100, 80}, {10, 70}}), false);
  AddRows(*shape, Polyline({{0, 80}, {50, 80}, {100, 80}}), false);
  Actions fromSecond = shape_undo::Record(*shape, [&] { shape->DeleteVertex(shape->GetGeometryRow(1, 1)); });
  Actions fromLast = shape_undo::Record(*shape, [&] { shape->DeleteVertex(shape->GetGeometryRow(0, 4)); });
  ASSERT_EQ(fromSecond.size(), 1u);
  ASSERT_EQ(fromLast.size(), 1u);
  // The second section goes, and the first loses its end.
  OwnedSection gone = shape->RemoveSection(1);
  // With section 1 gone and section 0 cut shorter, neither record has its place any more: row 4
  // would now lie beyond the end of its section.
  EXPECT_EQ(shape->TruncateSection(0, 2, 2, 1), 1);
  const shape_undo::ShapeState before = shape_undo::Take(*shape);
  for (Actions* actions : {&fromSecond, &fromLast}) {
    auto* record = dynamic_cast<RowDeletionRecord*>((*actions)[0]->GetRecord());
    ASSERT_NE(record, nullptr);
    CPtrArray list;
    list.Add(record);
    // The answer is the shape even on refusal, so it tells nothing about success; ownsRows staying
    // true is the sign that the rows were not taken.
    EXPECT_EQ(shape->ReinsertRows(&list), shape);
    EXPECT_TRUE(record->ownsRows);
    shape_undo::ExpectSameShape(before, shape_undo::Take(*shape));
  }
}

TEST_F(GeometryUndo, ASectionRecordWhoseIndexNoLongerFitsIsRefused) {
  AddRows(*shape, Polyline({{0, 0}, {50, 50}}), false);
  AddRows(*shape, Polyline({{0, 80}, {50, 80}, {100, 80}}), false);
  AddRows(*shape, Polyline({{0, 40}, {50, 40}, {100, 40}}), false);
  // A three-row section survives the loss of a middle vertex, so this yields a row record. The
  // two-row section edited next has too little left to stand, so it goes whole and yields a
  // section record.
  Actions removed = shape_undo::Record(*shape, [&] { shape->DeleteVertex(shape->GetGeometryRow(2, 1)); });
  ASSERT_EQ(removed.size(), 1u);
  ASSERT_EQ(removed[0]->GetCode(), UndoReinsertRow);
  Actions whole = shape_undo::Record(*shape, [&] { shape->DeleteVertex(shape->GetGeometryRow(0, 0)); });
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_EQ(whole[0]->GetCode(), UndoReinsertSection);
  auto* record = dynamic_cast<SectionRecord*>(whole[0]->GetRecord());
  ASSERT_NE(record, nullptr);
  // Two sections are left, so 0 to 2 are places to insert at and 3 is the first index that would
  // leave a gap.
  record->index = 3;
  const shape_undo::ShapeState before = shape_undo::Take(*shape);
  shape->ReinsertSection(record);
  EXPECT_TRUE(record->ownsSection);
  shape_undo::ExpectSameShape(before, shape_undo::Take(*shape));
}

TEST_F(GeometryUndo, LastVertexOfAClosedSectionGoesBeforeTheClosingRowAndComesBack) {
  AddRows(*shape, Polyline({{0, 0}, {100, 0}, {50, 80}, {0, 0}}), true);
  Settle(*shape);
  const shape_undo::ShapeState before = shape_undo::Take(*shape);
  CGeometryRow* l2 = shape->GetGeometryRow(0, 2);
  CGeometryRow* l3 = shape->GetGeometryRow(0, 3);
  Actions append = shape_undo::Apply(*shape, One(UndoRemoveLastVertex, 0));
  ASSERT_EQ(shape->GetGeometryRowCount(0), 3);
  // The closing row moves from index 3 to 2, and the vertex before it, l2, is the one taken out.
  // The closing row's formula still names the first vertex, so the figure stays closed.
  EXPECT_EQ(shape->GetGeometryRow(0, 2), l3);
  EXPECT_EQ(l3->GetRowIndex(), 2);
  EXPECT_STREQ(static_cast<const char*>(l3->X.GetFormula()), "Geometry1.X1");
  ASSERT_EQ(append.size(), 1u);
  ASSERT_EQ(append[0]->GetCode(), UndoAppendVertexRow);

  // Apply uses up the list it is given and returns the actions that reverse it, so this call is
  // the undo and removeAgain holds the redo.
  Actions removeAgain = shape_undo::Apply(*shape, std::move(append));
  EXPECT_EQ(shape->GetGeometryRow(0, 2), l2);
  shape_undo::ExpectSameShape(before, shape_undo::Take(*shape));
  ASSERT_EQ(removeAgain.size(), 1u);
  EXPECT_EQ(removeAgain[0]->GetCode(), UndoRemoveLastVertex);
}

TEST_F(GeometryUndo, TheLastVertexOfEveryFigureGoesAndComesBack) {
  for (const Figure& figure : Figures()) {
    SCOPED_TRACE(figure.name);
    mapobject_kinds::KindsPage casePage;
    CShapeObject* s = AddEditShape(casePage);
    AddRows(*s, figure.rows, figure.closed);
    Settle(*s);
    const shape_undo::ShapeState before = shape_undo::Take(*s);
    Actions remove;
    remove.push_back(std::make_unique<CUndoAction>(UndoRemoveLastVertex, s, 0));
    Actions append = shape_undo::Apply(*s, std::move(remove));
    // One row fewer holds for open and closed figures alike, since in a closed one the closing row
    // stays and the vertex before it goes.
    EXPECT_EQ(s->GetGeometryRowCount(0), static_cast<int>(figure.rows.size()) - 1);
    const shape_undo::ShapeState removed = shape_undo::Take(*s);
    Actions again = shape_undo::Apply(*s, std::move(append));
    shape_undo::ExpectSameShape(before, shape_undo::Take(*s));
    // The second removal must end in the state the first one gave, which catches a record that
    // restores the row but loses what it needs to take it out again.
    Actions last = shape_undo::Apply(*s, std::move(again));
    shape_undo::ExpectSameShape(removed, shape_undo::Take(*s));
  }
}

TEST_F(GeometryUndo, AStartRowAloneAndMissingSectionsLoseNothing) {
  AddRows(*shape, Polyline({{0, 0}}), false);
  EXPECT_EQ(shape->RemoveLastVertex(0), nullptr);
  EXPECT_EQ(shape->RemoveLastVertex(1), nullptr);
  EXPECT_EQ(shape->GetGeometryRowCount(0), 1);
  auto orphan = std::make_unique<CSegmentRow>(shape, 1, nullptr, 4, RowLineTo);
  std::unique_ptr<CGeometryRow> row(orphan.release());
  // The row goes in by its unique_ptr variable and names section 1, which the shape lacks. A
  // refusal must leave it in that pointer, which then frees it at the end of the test.
  shape->AppendVertexRow(row);
  EXPECT_NE(row, nullptr);
  EXPECT_EQ(shape->GetGeometryRowCount(0), 1);
}

TEST_F(GeometryUndo, ARemovedFigureComesBackAsTheSameSectionAtItsPlace) {
  AddRows(*shape, Polyline({{0, 0}, {100, 0}, {100, 80}}), false);
  AddRows(*shape, Polyline({{10, 10}, {90, 10}, {50, 70}, {10, 10}}), true);
  AddRows(*shape, Polyline({{0, 40}, {100, 40}}), false);
  Settle(*shape);
  const shape_undo::ShapeState before = shape_undo::Take(*shape);
  CGeometrySection* figure = shape->GetSection(1);
  // A drawing tool extending the last section keeps extending it.
  shape->m_CurrentSection = 2;
  Actions reinsert = shape_undo::Apply(*shape, One(UndoRemoveSection, 1));
  ASSERT_EQ(shape->GetGeometrySectionCount(), 2);
  // m_CurrentSection is an index, so taking out section 1 must lower it from 2 to 1 for it to go
  // on naming the same section; the undo raises it back to 2.
  EXPECT_EQ(shape->m_CurrentSection, 1);
  EXPECT_EQ(shape->GetGeometryRow(1, 1)->GetSectionIndex(), 1);
  ASSERT_EQ(reinsert.size(), 1u);
  ASSERT_EQ(reinsert[0]->GetCode(), UndoReinsertSection);

  Actions removeAgain = shape_undo::Apply(*shape, std::move(reinsert));
  EXPECT_EQ(shape->GetSection(1), figure);
  EXPECT_EQ(shape->m_CurrentSection, 2);
  EXPECT_EQ(shape->GetGeometryRow(2, 1)->GetSectionIndex(), 2);
  shape_undo::ExpectSameShape(before, shape_undo::Take(*shape));
  // Redo takes it out again; the dropped record frees it.
  Actions last = shape_undo::Apply(*shape, std::move(removeAgain));
  EXPECT_EQ(shape->GetGeometrySectionCount(), 2);
}

TEST_F(GeometryUndo, ArcsThatCannotBowBecomeLinesRecordingOffsetThenType) {
  AddRows(*shape,
          {{RowStart, 0, 0}, {RowArcTo, 50, 0, 25, 20}, {RowArcTo, 50, 0, 70, 30}, {RowEllipseTo, 100, 80, 90, 20}},
          false);
  Settle(*shape);
  // Row 1 has its control point off the chord and keeps a sweep. Row 2 ends where it starts, at
  // (50, 0), so it cannot bow. Row 3 has its sweep set to 0 by hand.
  auto* bowing = dynamic_cast<CSegmentRow*>(shape->GetGeometryRow(0, 1));
  auto* straight = dynamic_cast<CSegmentRow*>(shape->GetGeometryRow(0, 3));
  ASSERT_NE(bowing, nullptr);
  ASSERT_NE(straight, nullptr);
  ASSERT_NE(bowing->Arc().m_Sweep, 0.0);
  straight->Arc().m_Sweep = 0.0;
  const Actions actions = shape_undo::Record(*shape, [&] { shape->FlattenDegenerateArcs(); });
  std::vector<int> codes;
  for (const auto& action : actions) codes.push_back(action->GetCode());
  // Newest first: row 3's type and offset, then row 2's.
  EXPECT_EQ(codes, (std::vector<int>{UndoRowType, UndoRowControl, UndoRowType, UndoRowControl}));
  EXPECT_EQ(shape->GetGeometryRowType(0, 1), RowArcTo);
  EXPECT_EQ(shape->GetGeometryRowType(0, 2), RowLineTo);
  EXPECT_EQ(shape->GetGeometryRowType(0, 3), RowLineTo);
  auto* offset = dynamic_cast<RowControlRecord*>(actions[3]->GetRecord());
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(offset->row, 2);
  // The recorded offset is the control point minus the row's end point; added to the end point
  // (50, 0) it gives the arc's (70, 30) back.
  EXPECT_DOUBLE_EQ(offset->dx, 70.0 - 50.0);
  EXPECT_DOUBLE_EQ(offset->dy, 30.0 - 0.0);
}

TEST_F(GeometryUndo, FlatteningComesBackOnUndoAndAgainOnRedo) {
  AddRows(*shape, {{RowStart, 0, 0}, {RowArcTo, 50, 0, 25, 20}, {RowArcTo, 50, 0, 70, 30}, {RowLineTo, 100, 80}},
          false);
  Settle(*shape);
  shape_undo::ExpectUndoRedo(*shape, [&] { shape->FlattenDegenerateArcs(); });
}

// Moving a spline knot's handle re-expresses the mirrored handle against
// the shape's size; a formula it replaces is recorded and comes back.
TEST_F(GeometryUndo, ASplineHandleReexpressedRecordsTheFormulaItReplaces) {
  AddRows(*shape,
          {{RowStart, 0, 0}, {RowSplineStart, 0, 0, 10, 30}, {RowSplineKnot, 40, 60, 30, 50, 50, 70}}, false);
  auto* knot = dynamic_cast<CSplineKnotRow*>(shape->GetGeometryRow(0, 2));
  ASSERT_NE(knot, nullptr);
  // This formula and the mirrored handle both come to 50, as Width is 100 and 2 * 40 - 30 = 50.
  // The value alone therefore cannot show the replacement; the cell's kind and the record do.
  knot->C.SetFormula("Width*0.5");
  ASSERT_TRUE(knot->C.CompileFormula(shape));
  knot->C.ForceEvaluate();
  shape->SetGeometryEditMode(6);
  Actions actions = shape_undo::Record(*shape, [&] { knot->UpdateDependentCells(); });
  shape->SetGeometryEditMode(-1);
  EXPECT_DOUBLE_EQ(knot->C.GetValue(), 2 * 40.0 - 30.0);
  EXPECT_TRUE(knot->C.HasKind(CellScaledReference));
  ASSERT_FALSE(actions.empty());
  // Other cells may be recorded as well, so the list is searched for the formula record of C
  // rather than read at a fixed place.
  bool found = false;
  for (const auto& action : actions) {
    auto* record = dynamic_cast<CCellUndoRecord*>(action->GetRecord());
    found = found || (action->GetCode() == UndoCellFormula && record != nullptr && record->GetCell() == &knot->C);
  }
  EXPECT_TRUE(found);
  shape_undo::Apply(*shape, std::move(actions));
  EXPECT_STREQ(static_cast<const char*>(knot->C.GetFormula()), "Width*0.5");
  EXPECT_DOUBLE_EQ(knot->C.GetValue(), 50.0);
}

// A guarded size is left as it is; the geometry still comes back.
TEST_F(GeometryUndo, AGuardedWidthStaysWhileTheGeometryComesBack) {
  AddRows(*shape, Polyline({{0, 0}, {100, 0}, {100, 80}, {0, 80}}), false);
  Settle(*shape);
  shape->m_Cells.Width.SetFormula("=100");
  shape->m_Cells.Width.SetStateBits(CellUserFormula);
  shape_undo::ExpectUndoRedo(*shape, [&] { shape->DeleteVertex(shape->GetGeometryRow(0, 3)); });
  EXPECT_DOUBLE_EQ(shape->m_Cells.Width.GetValue(), 100.0);
}

}  // namespace
