// Rearranging a shape's sections: joining paths whose ends meet, merging,
// copying, adding and deleting sections and rows, and the row refresh after
// a size change.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CShapeObject.h"
#include "tests/support/ShapeObjectKinds.h"

namespace {

using namespace mapobject_kinds;
using namespace shape_kinds;
using Points = std::vector<CDoublePoint>;

// Builds small shapes from lists of points, runs one section or row edit on them and compares the
// rows that remain. PointsOf and Describe turn a section into text, so a whole path is checked in
// one comparison, and ExpectIndexesFollowPlaces checks that moved rows were renumbered and given
// their new section. Whether a path is closed shows in two places that must agree: the m_Closed
// flag, and formulas in the last row that name the first point by the section's number, counted
// from 1. Edits that shift or copy sections therefore have to keep indexes, formulas and flag in
// step.
Points PointsOf(const CGeometrySection* section) {
  Points points;
  for (int i = 0; i < section->GetRowCount(); ++i)
    points.emplace_back(section->GetRow(i)->X.GetValue(), section->GetRow(i)->Y.GetValue());
  return points;
}

// Coordinates are printed with six decimals, so (10, 1.8) becomes "(10.000000,1.800000)" and
// differences below that are not seen. A negative zero prints with its sign and would not match a
// plain zero.
std::string Describe(const Points& points) {
  std::string text;
  for (const CDoublePoint& p : points) text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return text;
}

// Every row knows its place after an edit.
void ExpectIndexesFollowPlaces(const CShapeObject& shape) {
  for (int s = 0; s < shape.m_Sections.GetSize(); ++s) {
    const CGeometrySection* section = shape.m_Sections[s];
    for (int r = 0; r < section->GetRowCount(); ++r) {
      // Rows store their own index, section index and section pointer, so an edit that moves a row
      // between sections has to update all three; the position in the arrays alone does not do it.
      EXPECT_EQ(r, section->GetRow(r)->GetRowIndex()) << "section " << s;
      EXPECT_EQ(s, section->GetRow(r)->GetSectionIndex()) << "row " << r;
      EXPECT_EQ(section, section->GetRow(r)->GetSection()) << "row " << r;
    }
  }
}

// The number counts from 1, so it must be the section's index plus one: the section at index 1 is
// closed with 2. The formulas and m_Closed are set separately here because neither follows from
// the other.
void Close(CShapeObject& shape, CGeometrySection* section, int number) {
  CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
  topic_formulas::WriteFormula(&shape, last->X, topic_formulas::Format1("Geometry%d.X1", number));
  topic_formulas::WriteFormula(&shape, last->Y, topic_formulas::Format1("Geometry%d.Y1", number));
  section->m_Closed = 1;
}

TEST(SectionEditingJoin, JoinsEndsThatMeetInEachPairing) {
  // The path that comes first in the result keeps its meeting point and the other one's is
  // dropped, so 2 + 2 rows give 3. In "start to end" the second section leads, which is why (10,
  // 1) stays and (10, 0) goes. The limit is a straight distance below 2: 1.9 joins and 2 does not,
  // and 1.5 on both axes is about 2.12 apart.
  struct Case {
    const char* name;
    Points first;
    Points second;
    Points joined;  // empty: no join
  } cases[] = {
      {"end to start", {{0, 0}, {10, 0}}, {{10, 1.8}, {20, 0}}, {{0, 0}, {10, 0}, {20, 0}}},
      {"start to end", {{10, 0}, {20, 0}}, {{0, 0}, {10, 1}}, {{0, 0}, {10, 1}, {20, 0}}},
      {"start to start", {{10, 0}, {20, 0}}, {{10, 0.5}, {0, 0}}, {{0, 0}, {10, 0.5}, {20, 0}}},
      {"end to end", {{0, 0}, {10, 0}}, {{20, 0}, {10, 1}}, {{0, 0}, {10, 0}, {20, 0}}},
      // Ends 1.2 apart across whole numbers are as close as any others.
      {"across whole numbers", {{0, 0}, {9.9, 0}}, {{11.1, 0}, {20, 0}}, {{0, 0}, {9.9, 0}, {20, 0}}},
      {"1.9 apart", {{0, 0}, {10, 0}}, {{10, 1.9}, {20, 0}}, {{0, 0}, {10, 0}, {20, 0}}},
      {"2 apart", {{0, 0}, {10, 0}}, {{10, 2}, {20, 0}}, {}},
      {"1.5 apart on each axis", {{0, 0}, {10, 0}}, {{11.5, 1.5}, {20, 0}}, {}},
  };
  for (const Case& test : cases) {
    KindsPage page;
    CShapeObject* shape = AddShape(page, 100, 100);
    shape_kinds::AddSection(*shape, test.first);
    shape_kinds::AddSection(*shape, test.second);
    const int joined = shape->JoinTouchingSections();
    if (test.joined.empty()) {
      EXPECT_EQ(0, joined) << test.name;
      EXPECT_EQ(2, shape->m_Sections.GetSize()) << test.name;
      continue;
    }
    EXPECT_EQ(1, joined) << test.name;
    ASSERT_EQ(1, shape->m_Sections.GetSize()) << test.name;
    const CGeometrySection* section = shape->m_Sections[0];
    EXPECT_EQ(Describe(test.joined), Describe(PointsOf(section))) << test.name;
    // Where a section was turned round, its old last row now leads, and it has to become a start
    // row; the old start row cannot stay one in the middle of the path.
    EXPECT_EQ(RowStart, section->GetRow(0)->GetRowType()) << test.name;
    EXPECT_EQ(0, section->m_Closed) << test.name;
    ExpectIndexesFollowPlaces(*shape);
  }
}

TEST(SectionEditingJoin, AReversedSplineKeepsItsStartAheadOfItsKnots) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 100);
  // The two starts are 1 apart, so the spline is the one turned round and put in front, and the
  // line keeps its direction.
  shape_kinds::AddSection(*shape, {{10, 0}, {20, 0}});
  CGeometrySection* spline = shape_kinds::AddSection(*shape, {{10, 1}, {10, 1}});
  auto* splineStart = new CSplineStartRow(shape, 1, spline, 1);
  // AddSection made a plain row here. Its slot is overwritten directly, so the old row is deleted
  // first and the new one takes the same index, 1.
  delete spline->m_Rows[1];
  spline->m_Rows[1] = splineStart;
  splineStart->X.ClearFormula();
  splineStart->Y.ClearFormula();
  splineStart->X.SetDouble(10);
  splineStart->Y.SetDouble(1);
  for (const CDoublePoint p : {CDoublePoint(5, 20), CDoublePoint(0, 0)}) {
    auto* knot = new CSplineKnotRow(shape, spline->GetRowCount(), spline, 1);
    knot->X.ClearFormula();
    knot->Y.ClearFormula();
    knot->X.SetDouble(p.x);
    knot->Y.SetDouble(p.y);
    spline->AddRow(knot);
  }
  EXPECT_EQ(1, shape->JoinTouchingSections());
  ASSERT_EQ(1, shape->m_Sections.GetSize());
  const CGeometrySection* joined = shape->m_Sections[0];
  ASSERT_EQ(5, joined->GetRowCount());
  // Four spline rows and two line rows less the shared one give five. Reversing the row order
  // alone would put the knots ahead of the spline start, so the types must stay in place while the
  // points run backwards.
  const int types[] = {RowStart, RowSplineStart, RowSplineKnot, RowSplineKnot, RowLineTo};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(types[r], joined->GetRow(r)->GetRowType()) << r;
  // The spline now runs from the old last knot back to the old start.
  EXPECT_EQ(Describe({{0, 0}, {0, 0}, {5, 20}, {10, 1}, {20, 0}}), Describe(PointsOf(joined)));
  ExpectIndexesFollowPlaces(*shape);
}

TEST(SectionEditingJoin, ASecondJoinUsesTheNewEnds) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 100);
  shape_kinds::AddSection(*shape, {{0, 0}, {10, 0}});
  shape_kinds::AddSection(*shape, {{10, 0}, {20, 0}});
  shape_kinds::AddSection(*shape, {{20, 0}, {30, 0}});
  // One call makes both joins: after the first, the path ends at (20, 0), and that new end is what
  // meets the third section. The answer is 1 although two joins were made, so it tells that
  // something was joined and is no count.
  EXPECT_EQ(1, shape->JoinTouchingSections());
  ASSERT_EQ(1, shape->m_Sections.GetSize());
  EXPECT_EQ(Describe({{0, 0}, {10, 0}, {20, 0}, {30, 0}}), Describe(PointsOf(shape->m_Sections[0])));
}

TEST(SectionEditingJoin, APathWhoseEndsMeetCloses) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 100);
  shape_kinds::AddSection(*shape, {{0, 0}, {10, 0}, {10, 10}});
  // This joins the first section at (10, 10) and leaves the path's own ends, (0, 0) and (0, 0.5),
  // half a unit apart. That is near enough to close it, and the last row then reads the first
  // point by formula, which removes the gap.
  shape_kinds::AddSection(*shape, {{10, 10}, {0, 10}, {0, 0.5}});
  // Two rows whose ends meet enclose nothing and stay open.
  shape_kinds::AddSection(*shape, {{50, 50}, {50.5, 50}});
  EXPECT_EQ(1, shape->JoinTouchingSections());
  ASSERT_EQ(2, shape->m_Sections.GetSize());
  const CGeometrySection* closed = shape->m_Sections[0];
  EXPECT_EQ(1, closed->m_Closed);
  EXPECT_TRUE(closed->Filled.IsTrue());
  const CGeometryRow* last = closed->GetRow(closed->GetRowCount() - 1);
  EXPECT_EQ(CString("Geometry1.X1"), last->X.GetFormula());
  EXPECT_EQ(CString("Geometry1.Y1"), last->Y.GetFormula());
  EXPECT_TRUE(shape->IsSectionClosed(closed));
  EXPECT_EQ(0, shape->m_Sections[1]->m_Closed);
  EXPECT_FALSE(shape->m_Sections[1]->Filled.IsTrue());
}

// A section is closed when its last row reads its own first point by name,
// exactly: a section number of two digits, another section's point, the
// wrong axis or a longer row number leave it open.
TEST(SectionEditingJoin, ASectionIsClosedOnlyByReferencesToItsOwnFirstPoint) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 100);
  for (int n = 0; n < 12; ++n) shape_kinds::AddSection(*shape, {{0, 0}, {10, 0}, {10, 10}});
  const CGeometrySection* twelfth = shape->m_Sections[11];
  CGeometryRow* last = twelfth->GetRow(twelfth->GetRowCount() - 1);
  // Each open case would pass under a looser comparison: by prefix, "Geometry12.X10" would match,
  // and by number, "Geometry012" would. The formula text has to be exactly the one for this
  // section.
  const struct {
    const char* x;
    const char* y;
    bool closed;
  } cases[] = {
      {"Geometry12.X1", "Geometry12.Y1", true},   {"Geometry1.X1", "Geometry1.Y1", false},
      {"Geometry12.X1", "Geometry12.X1", false},  {"Geometry12.X10", "Geometry12.Y1", false},
      {"Geometry12.X1", "Geometry12.Y12", false}, {"Geometry12.X1", "", false},
      {"Geometry12.X1 ", "Geometry12.Y1", false}, {"Geometry012.X1", "Geometry012.Y1", false},
  };
  for (const auto& c : cases) {
    last->X.SetFormulaText(CString(c.x));
    last->Y.SetFormulaText(CString(c.y));
    // The answer follows the formulas as they are changed from case to case; m_Closed is not
    // touched in this loop.
    EXPECT_EQ(c.closed, shape->IsSectionClosed(twelfth) != 0) << c.x << " " << c.y;
  }
}

TEST(SectionEditingJoin, ClosedSectionsAreLeftAlone) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 100);
  Close(*shape, AddRectangle(*shape, 0, 0, 10, 10), 1);
  // This path starts on the rectangle's corner and would join an open section there. The row
  // counts of 5 and 2 show that a closed one takes no part, whichever side the touching end is on.
  shape_kinds::AddSection(*shape, {{0, 0}, {-20, -20}});
  EXPECT_EQ(0, shape->JoinTouchingSections());
  ASSERT_EQ(2, shape->m_Sections.GetSize());
  EXPECT_EQ(5, shape->m_Sections[0]->GetRowCount());
  EXPECT_EQ(2, shape->m_Sections[1]->GetRowCount());
}

TEST(SectionEditingMerge, TheMergedPathBeginsAtTheSecondSectionsStart) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 100);
  shape_kinds::AddSection(*shape, {{1, 1}, {2, 2}});
  CGeometrySection* first = shape_kinds::AddSection(*shape, {{0, 0}, {10, 0}, {10, 10}});
  CGeometrySection* second = shape_kinds::AddSection(*shape, {{20, 20}, {30, 30}});
  shape_kinds::AddSection(*shape, {{5, 5}, {6, 6}});
  // No distance is tested: the merge links (30, 30) straight to (10, 0). The rows of the second
  // section go in front, the first section's own start (0, 0) is dropped, and the first section
  // object is the one that survives at its old index.
  shape->MergeSections(first, second);
  ASSERT_EQ(3, shape->m_Sections.GetSize());
  EXPECT_EQ(first, shape->m_Sections[1]);
  EXPECT_EQ(Describe({{20, 20}, {30, 30}, {10, 0}, {10, 10}}), Describe(PointsOf(first)));
  EXPECT_EQ(RowStart, first->GetRow(0)->GetRowType());
  EXPECT_EQ(RowLineTo, first->GetRow(2)->GetRowType());
  ExpectIndexesFollowPlaces(*shape);
}

TEST(SectionEditingSections, AddSectionGivesTwoRowsAtTheOriginThatFollowTheSize) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 50);
  AddRectangle(*shape, 0, 0, 100, 50);
  // The answer is the index of the new section, here 1 behind the rectangle.
  EXPECT_EQ(1, shape->AddSection());
  ASSERT_EQ(2, shape->m_Sections.GetSize());
  const CGeometrySection* section = shape->m_Sections[1];
  ASSERT_EQ(2, section->GetRowCount());
  EXPECT_EQ(RowStart, section->GetRow(0)->GetRowType());
  EXPECT_EQ(RowLineTo, section->GetRow(1)->GetRowType());
  EXPECT_FALSE(section->Filled.IsTrue());
  EXPECT_TRUE(section->Visible.IsTrue());
  EXPECT_EQ(0, section->m_Closed);
  const auto* line = static_cast<const CSegmentRow*>(section->GetRow(1));
  // The expected angles are built from pi cut to ten decimals. The full constant differs by about
  // 9e-11, which is more than EXPECT_DOUBLE_EQ allows, so it cannot be put in here.
  EXPECT_DOUBLE_EQ(3.1415926535 / 2, line->ArcValues().m_Sweep);
  EXPECT_DOUBLE_EQ(3.1415926535 / 4, line->ArcValues().m_PassAngle);
  shape->m_Cells.Width.SetDouble(300);
  shape->m_Cells.Height.SetDouble(200);
  for (int r = 0; r < 2; ++r) {
    // A start row has two cells, X and Y; a line row has four, with A and B behind them.
    for (int c = 0; c < (r == 0 ? 2 : 4); ++c) {
      CCell* cell = section->GetRow(r)->GetCell(c);
      EXPECT_TRUE(cell->HasKind(CellScaledReference)) << r << "/" << c;
      // Changing the size does not by itself refresh the cell's value, so it is evaluated by
      // force; zero times 300 or 200 still gives 0.
      cell->ForceEvaluate();
      EXPECT_EQ(0.0, cell->GetDouble()) << r << "/" << c;
    }
  }
  ExpectIndexesFollowPlaces(*shape);
}

TEST(SectionEditingSections, AppendedRowStaysBeforeTheClosingRow) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 100);
  CGeometrySection* section = AddRectangle(*shape, 0, 0, 100, 100);
  Close(*shape, section, 1);
  CGeometryRow* closing = section->GetRow(4);
  // The answer is the index of the last row after the edit, not of the added one: the closing row
  // moves to 5 and the new row takes 4. In an open section the two are the same.
  EXPECT_EQ(5, shape->AppendRowToSection(0));
  ASSERT_EQ(6, section->GetRowCount());
  EXPECT_EQ(closing, section->GetRow(5));
  EXPECT_EQ(CString("Geometry1.X1"), closing->X.GetFormula());
  EXPECT_EQ(CString("Geometry1.Y1"), closing->Y.GetFormula());
  const CGeometryRow* added = section->GetRow(4);
  EXPECT_EQ(RowLineTo, added->GetRowType());
  // The new row starts where the closing row begins: at the last vertex.
  EXPECT_DOUBLE_EQ(0.0, added->X.GetValue());
  EXPECT_DOUBLE_EQ(100.0, added->Y.GetValue());
  EXPECT_TRUE(added->X.HasKind(CellScaledReference));
  EXPECT_TRUE(shape->IsSectionClosed(section));
  ExpectIndexesFollowPlaces(*shape);
}

TEST(SectionEditingSections, AppendedRowFollowsTheLastRowsKind) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 100);
  CGeometrySection* section = shape_kinds::AddSection(*shape, {{0, 0}, {40, 20}});
  EXPECT_EQ(2, shape->AppendRowToSection(0));
  const auto* line = static_cast<const CSegmentRow*>(section->GetRow(2));
  EXPECT_EQ(RowLineTo, line->GetRowType());
  EXPECT_DOUBLE_EQ(40.0, line->X.GetValue());
  EXPECT_DOUBLE_EQ(20.0, line->Y.GetValue());
  // The new line's control cells hold the same point as its end, (40, 20), so the row starts out
  // with no length until it is moved.
  EXPECT_DOUBLE_EQ(40.0, line->A.GetValue());
  EXPECT_DOUBLE_EQ(20.0, line->B.GetValue());

  auto* knot = new CSplineKnotRow(shape, 3, section, 0);
  knot->X.ClearFormula();
  knot->Y.ClearFormula();
  knot->X.SetDouble(80);
  knot->Y.SetDouble(10);
  section->AddRow(knot);
  EXPECT_EQ(4, shape->AppendRowToSection(0));
  EXPECT_EQ(RowSplineKnot, section->GetRow(4)->GetRowType());
  EXPECT_DOUBLE_EQ(80.0, section->GetRow(4)->X.GetValue());
  // The shape has one section, so index 3 finds none and the answer is -1.
  EXPECT_EQ(-1, shape->AppendRowToSection(3));
}

TEST(SectionEditingSections, DeletingASectionRenumbersTheRestAndDropsTheCursor) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 100);
  shape_kinds::AddSection(*shape, {{0, 0}, {10, 0}});
  shape_kinds::AddSection(*shape, {{0, 5}, {10, 5}});
  CGeometrySection* kept = shape_kinds::AddSection(*shape, {{0, 9}, {10, 9}});
  shape->m_CurrentSection = 1;
  // The remembered row belongs to the section about to go. Were the pointer kept, it would refer
  // to a deleted row, so the deletion has to reset it.
  shape->m_LastRow = shape->m_Sections[1]->GetRow(1);
  shape->DeleteSection(1);
  shape->DeleteSection(7);
  ASSERT_EQ(2, shape->m_Sections.GetSize());
  EXPECT_EQ(kept, shape->m_Sections[1]);
  EXPECT_EQ(nullptr, shape->m_LastRow);
  ExpectIndexesFollowPlaces(*shape);
  shape->DeleteAllSections();
  EXPECT_EQ(0, shape->m_Sections.GetSize());
}

TEST(SectionEditingSections, CopiedSectionsKeepTheirPointsAndCloseUnderTheirNewNumber) {
  KindsPage page;
  CShapeObject* source = AddShape(page, 100, 100);
  shape_kinds::AddSection(*source, {{0, 0}, {30, 40}});
  Close(*source, AddRectangle(*source, 10, 10, 50, 50), 2);
  source->m_Sections[1]->Filled.SetValue(1);
  CShapeObject* target = AddShape(page, 100, 100);
  shape_kinds::AddSection(*target, {{1, 1}, {2, 2}});

  EXPECT_EQ(1, target->AppendSectionsOf(source));
  ASSERT_EQ(3, target->m_Sections.GetSize());
  EXPECT_EQ(Describe(PointsOf(source->m_Sections[0])), Describe(PointsOf(target->m_Sections[1])));
  const CGeometrySection* closed = target->m_Sections[2];
  EXPECT_EQ(1, closed->m_Closed);
  EXPECT_TRUE(closed->Filled.IsTrue());
  // The source closes this section as number 2, but it lands third in the target. Copied word for
  // word, the formula would read the first point of another section, so it is rewritten with the
  // new number.
  EXPECT_EQ(CString("Geometry3.X1"), closed->GetRow(4)->X.GetFormula());
  EXPECT_TRUE(target->IsSectionClosed(closed));
  for (int r = 0; r < closed->GetRowCount(); ++r) EXPECT_EQ(target, closed->GetRow(r)->GetOwner());
  ExpectIndexesFollowPlaces(*target);

  target->AppendSectionOf(source, 0);
  target->AppendSectionOf(source, 5);
  ASSERT_EQ(4, target->m_Sections.GetSize());
  EXPECT_EQ(Describe({{0, 0}, {30, 40}}), Describe(PointsOf(target->m_Sections[3])));
}

TEST(SectionEditingRows, HandleAndPointMovesTakeTheirOwnArgumentOrder) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 100);
  shape_kinds::AddSection(*shape, {{0, 0}, {10, 0}});
  CGeometrySection* section = shape_kinds::AddSection(*shape, {{0, 0}, {10, 0}, {20, 0}});
  // The offsets come first, then the row, then the section: row 2 of section 1 goes from (20, 0)
  // to (23, 4). With the last two swapped, the call would name section 2, which does not exist.
  shape->OffsetRowPoint(3, 4, 2, 1);
  EXPECT_EQ(Describe({{0, 0}, {10, 0}, {23, 4}}), Describe(PointsOf(section)));
  shape->MoveRowHandle(-1, 2, 1, 1, 0);
  EXPECT_EQ(Describe({{0, 0}, {9, 2}, {23, 4}}), Describe(PointsOf(section)));

  CGeometryRow* guarded = section->GetRow(2);
  // The guard works cell by cell: the user's formula keeps X at 23, while the unguarded Y of the
  // same row still moves from 4 to 9.
  guarded->X.SetFormula("=23");
  guarded->X.SetStateBits(CellUserFormula);
  shape->OffsetRowPoint(5, 5, 2, 1);
  EXPECT_DOUBLE_EQ(23.0, guarded->X.GetValue());
  EXPECT_DOUBLE_EQ(9.0, guarded->Y.GetValue());
  // Indexes outside the shape change nothing.
  shape->OffsetRowPoint(5, 5, 9, 1);
  shape->MoveRowHandle(5, 5, 4, 0, 0);
}

TEST(SectionEditingRows, ReglueRefreshesProportionalRowCellsOfItsAxis) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 50);
  CGeometrySection* section = shape_kinds::AddSection(*shape, {{0, 0}, {50, 25}});
  CGeometryRow* row = section->GetRow(1);
  row->X.SetScaledReference(&shape->m_Cells.Width, 0.5);
  row->Y.SetScaledReference(&shape->m_Cells.Height, 0.5);
  shape->m_Cells.Width.SetDouble(300);
  shape->m_Cells.Height.SetDouble(200);
  // Each call refreshes one axis. After this one X is half of 300, and Y still holds 25 from the
  // old height until ReglueEndCells makes it half of 200.
  shape->ReglueBeginCells();
  EXPECT_DOUBLE_EQ(150.0, row->X.GetValue());
  EXPECT_DOUBLE_EQ(25.0, row->Y.GetValue());
  shape->ReglueEndCells();
  EXPECT_DOUBLE_EQ(100.0, row->Y.GetValue());
}

}  // namespace
