// Deleting a shape's vertices and trimming its sections' ends: what goes,
// what is refused, what is recorded, and that undo and redo give back each
// state exactly.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/CUndoList.h"
#include "tests/support/ShapeEditKinds.h"
#include "tests/support/ShapeUndoHarness.h"

namespace {

using namespace shape_edit_kinds;
using shape_undo::Actions;

// These tests run DeleteVertex and TruncateSection on shapes built from row lists. They check the
// rows, cells and flags that remain, or compare whole shape states taken before and after through
// shape_undo. A test that loops over cases makes its own page and shape on each pass, so no case
// sees what an earlier one left. The other tests use the fixture's shape, which is null until
// Shape() is first called, so that call must come before the field is used directly.
class VertexDeletion : public ::testing::Test {
 protected:
  CShapeObject* Shape() {
    if (shape == nullptr) shape = AddEditShape(page);
    return shape;
  }
  // Keeps the order of the actions, which runs from the newest to the oldest.
  std::vector<int> Codes(const Actions& actions) {
    std::vector<int> codes;
    for (const auto& action : actions) codes.push_back(action->GetCode());
    return codes;
  }

  mapobject_kinds::KindsPage page;
  CShapeObject* shape = nullptr;
};

// The spline start at row 2 repeats the point of row 1, (20, 0), and belongs with the knot at row
// 3. The two rows go as a pair, so this section falls from five rows to three when either of them
// is deleted.
const std::vector<RowSpec> kSpline = {{RowStart, 0, 0},
                                      {RowLineTo, 20, 0},
                                      {RowSplineStart, 20, 0, 30, 20},
                                      {RowSplineKnot, 50, 40, 40, 50, 60, 30},
                                      {RowLineTo, 100, 80}};

struct DeletionCase {
  const char* name;
  std::vector<std::vector<RowSpec>> sections;
  // Runs parallel to the sections: entry k says whether section k is added closed.
  std::vector<bool> closed;
  int section;
  int row;
  // What DeleteVertex returns: 1 when the vertex went, 0 when it was refused.
  int answer;
  // The undo code recorded, 0 for none.
  int code;
  // The points of the section afterwards (for 26: of the shape's first).
  std::vector<CDoublePoint> points;
  bool closedAfter;
};

TEST_F(VertexDeletion, TableOfDeletionsAndRefusals) {
  // A closed section repeats its first point in its last row, so four corners take five rows.
  // Deleting either end leaves four rows that still start and end on one point. Without row 4 that
  // point stays (0, 0), and row 3 moves there from (0, 80). Without row 0 it becomes (0, 80), the
  // place of row 3.
  const auto square = Polyline({{0, 0}, {100, 0}, {100, 80}, {0, 80}, {0, 0}});
  const std::vector<DeletionCase> cases = {
      {"Start of an open polyline", {Polyline({{0, 0}, {40, 0}, {60, 30}, {100, 80}})}, {false}, 0, 0, 1,
       UndoReinsertRow, {{40, 0}, {60, 30}, {100, 80}}, false},
      {"last vertex of a closed section", {square}, {true}, 0, 4, 1, UndoReinsertRow,
       {{0, 0}, {100, 0}, {100, 80}, {0, 0}}, true},
      {"Start of a closed section", {square}, {true}, 0, 0, 1, UndoReinsertRow,
       {{0, 80}, {100, 0}, {100, 80}, {0, 80}}, true},
      {"two-row section beside another", {Polyline({{0, 0}, {50, 50}}), Polyline({{0, 80}, {100, 80}, {100, 0}})},
       {false, false}, 0, 1, 1, UndoReinsertSection, {{0, 80}, {100, 80}, {100, 0}}, false},
      {"knot after a spline start", {kSpline}, {false}, 0, 3, 1, UndoReinsertRow,
       {{0, 0}, {20, 0}, {100, 80}}, false},
      {"spline start stands for its knot", {kSpline}, {false}, 0, 2, 1, UndoReinsertRow,
       {{0, 0}, {20, 0}, {100, 80}}, false},
      {"Start before a lone spline pair",
       {{{RowStart, 0, 0}, {RowSplineStart, 0, 0, 10, 10}, {RowSplineKnot, 50, 50, 40, 40, 60, 60}},
        Polyline({{0, 80}, {100, 80}})},
       {false, false}, 0, 0, 0, 0, {}, false},
      {"only section of two rows", {Polyline({{0, 0}, {50, 50}})}, {false}, 0, 1, 0, 0, {{0, 0}, {50, 50}}, false},
      {"knot of the only three-row section",
       {{{RowStart, 0, 0}, {RowSplineStart, 0, 0, 10, 10}, {RowSplineKnot, 50, 50, 40, 40, 60, 60}}},
       {false}, 0, 1, 0, 0, {{0, 0}, {0, 0}, {50, 50}}, false},
  };
  for (const DeletionCase& c : cases) {
    SCOPED_TRACE(c.name);
    mapobject_kinds::KindsPage casePage;
    CShapeObject* s = AddEditShape(casePage);
    for (std::size_t k = 0; k < c.sections.size(); ++k) AddRows(*s, c.sections[k], c.closed[k]);
    const shape_undo::ShapeState before = shape_undo::Take(*s);
    // Neither valid answer is -1, so an edit that never ran cannot pass for a refusal.
    int answer = -1;
    const Actions recorded =
        shape_undo::Record(*s, [&] { answer = s->DeleteVertex(s->GetGeometryRow(c.section, c.row)); });
    EXPECT_EQ(answer, c.answer);
    // A refusal must leave no trace: no action is recorded, and the whole state, not just the
    // points, equals the one taken before.
    if (c.code == 0) {
      EXPECT_TRUE(recorded.empty());
      shape_undo::ExpectSameShape(before, shape_undo::Take(*s));
      continue;
    }
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.front()->GetCode(), c.code);
    // Once a section is taken out, the ones after it move down by one. In the table's case section
    // 0 goes, so index 0 now shows the former section 1.
    const int shown = c.code == UndoReinsertSection ? 0 : c.section;
    // Asserted, because the loop below reads a row for each expected point and must not run past
    // the section.
    ASSERT_EQ(s->GetGeometryRowCount(shown), static_cast<int>(c.points.size()));
    for (int r = 0; r < static_cast<int>(c.points.size()); ++r) {
      EXPECT_NEAR(PointAt(*s, shown, r).x, c.points[static_cast<std::size_t>(r)].x, 1e-9) << "row " << r;
      EXPECT_NEAR(PointAt(*s, shown, r).y, c.points[static_cast<std::size_t>(r)].y, 1e-9) << "row " << r;
      // The rows behind a removed one must be renumbered, so that each stored index equals its
      // place again.
      EXPECT_EQ(s->GetGeometryRow(shown, r)->GetRowIndex(), r);
    }
    // The stored flag and the shape's own answer must agree after a deletion.
    EXPECT_EQ(s->GetSection(shown)->m_Closed != 0, c.closedAfter);
    EXPECT_EQ(s->IsSectionClosed(s->GetSection(shown)) != 0, c.closedAfter);
  }
}

TEST_F(VertexDeletion, TheClosingTieMovesToTheRowBeforeTheRemovedClosingRow) {
  AddRows(*Shape(), Polyline({{0, 0}, {100, 0}, {100, 80}, {0, 80}, {0, 0}}), true);
  ASSERT_EQ(shape->DeleteVertex(shape->GetGeometryRow(0, 4)), 1);
  CGeometryRow* last = shape->GetGeometryRow(0, 3);
  // Formula names count from 1: section 0 is Geometry1 and its first row has X1 and Y1. Row 3 is
  // last once row 4 is gone, so it has to follow the first row for the outline to stay closed.
  EXPECT_STREQ(static_cast<const char*>(last->X.GetFormula()), "Geometry1.X1");
  EXPECT_STREQ(static_cast<const char*>(last->Y.GetFormula()), "Geometry1.Y1");
  EXPECT_EQ(shape->GetSection(0)->Filled.GetValue(), 1);
}

TEST_F(VertexDeletion, ASectionLeftWithTwoRowsIsOpenAndUnfilled) {
  AddRows(*Shape(), Polyline({{0, 0}, {100, 0}, {0, 0}}), true);
  // Taking the middle row of three leaves only two rows, both at (0, 0). Two rows enclose nothing,
  // so the closed flag and the fill must both go.
  ASSERT_EQ(shape->DeleteVertex(shape->GetGeometryRow(0, 1)), 1);
  EXPECT_EQ(shape->GetGeometryRowCount(0), 2);
  EXPECT_EQ(shape->GetSection(0)->m_Closed, 0);
  EXPECT_EQ(shape->GetSection(0)->Filled.GetValue(), 0);
  // The closing row let go of the first row: it no longer follows it.
  EXPECT_TRUE(shape->GetGeometryRow(0, 1)->X.GetFormula().IsEmpty());
}

// The caller learns which rows went directly, so that deleting several
// vertices does the same with and without an undo list recording.
TEST_F(VertexDeletion, ReportsTheRowsItTookOutWithAndWithoutRecording) {
  for (bool recording : {true, false}) {
    SCOPED_TRACE(recording ? "recording" : "not recording");
    mapobject_kinds::KindsPage casePage;
    CShapeObject* s = AddEditShape(casePage);
    AddRows(*s, Polyline({{0, 0}, {10, 10}}), false);
    AddRows(*s, kSpline, false);
    DeletedVertexRows knot;
    DeletedVertexRows whole;
    auto edit = [&] {
      // The order matters: the knot is addressed in section 1 while the two-row section still
      // stands at 0. Deleting that one next moves the spline down to index 0.
      EXPECT_EQ(s->DeleteVertex(s->GetGeometryRow(1, 3), &knot), 1);
      EXPECT_EQ(s->DeleteVertex(s->GetGeometryRow(0, 1), &whole), 1);
    };
    if (recording) {
      const Actions actions = shape_undo::Record(*s, edit);
      // The newest action comes first, so the section deleted second leads the list.
      EXPECT_EQ(Codes(actions), (std::vector<int>{UndoReinsertSection, UndoReinsertRow}));
    } else {
      edit();
    }
    // The report keeps the indexes as they were at the moment of deletion. It still says section
    // 1, although the spline ends up as section 0. The second row is 2, the spline start that went
    // with knot 3.
    EXPECT_EQ(knot.section, 1);
    EXPECT_EQ(knot.row, 3);
    EXPECT_EQ(knot.secondRow, 2);
    EXPECT_FALSE(knot.wholeSection);
    EXPECT_EQ(whole.section, 0);
    EXPECT_TRUE(whole.wholeSection);
    ASSERT_EQ(s->GetGeometrySectionCount(), 1);
    // Five rows less the spline pair leave three, and they must know their new section index.
    EXPECT_EQ(s->GetGeometryRowCount(0), 3);
    EXPECT_EQ(s->GetGeometryRow(0, 2)->GetSectionIndex(), 0);
  }
}

TEST_F(VertexDeletion, EveryVertexOfEveryFigureComesBackOnUndoAndGoesAgainOnRedo) {
  for (const Figure& figure : Figures()) {
    for (int r = 0; r < static_cast<int>(figure.rows.size()); ++r) {
      SCOPED_TRACE(testing::Message() << figure.name << ", row " << r);
      mapobject_kinds::KindsPage casePage;
      CShapeObject* s = AddEditShape(casePage);
      AddRows(*s, figure.rows, figure.closed);
      // A second section, so that a deletion may take the whole first one.
      AddRows(*s, Polyline({{0, 80}, {100, 80}}), false);
      Settle(*s);
      // The answer is not checked, since a figure may hold rows whose deletion is refused. The
      // table above covers the answers.
      shape_undo::ExpectUndoRedo(*s, [&] { s->DeleteVertex(s->GetGeometryRow(0, r)); });
    }
  }
}

TEST_F(VertexDeletion, ActionsDroppedUnappliedAndEditsWithoutRecordingFreeWhatTheyTookOut) {
  // LeakSanitizer fails the run if a taken-out row or section is lost.
  AddRows(*Shape(), kSpline, false);
  AddRows(*shape, Polyline({{0, 0}, {5, 5}}), false);
  {
    Actions dropped = shape_undo::Record(*shape, [&] {
      shape->DeleteVertex(shape->GetGeometryRow(0, 3));
      shape->DeleteVertex(shape->GetGeometryRow(1, 1));
    });
    // Two deletions give two actions, even though the first took out two rows. The actions still
    // own those rows and the section when the scope ends, and must free them.
    EXPECT_EQ(dropped.size(), 2u);
  }
  // The spline section has three rows left by now, and nothing is recording. Taking its Start
  // leaves two.
  ASSERT_EQ(shape->DeleteVertex(shape->GetGeometryRow(0, 0)), 1);
  EXPECT_EQ(shape->GetGeometryRowCount(0), 2);
  // Taken out for a record that nobody keeps: freed at once.
  EXPECT_EQ(shape->TruncateSection(0, 2, 1, 0), 1);
  EXPECT_EQ(shape->GetGeometryRowCount(0), 1);
}

// ---- Trimming a section's end ----

TEST_F(VertexDeletion, TrimmingAClosedSectionOpensItFirst) {
  AddRows(*Shape(), Polyline({{0, 0}, {100, 0}, {100, 80}, {0, 80}, {0, 0}}), true);
  std::vector<std::unique_ptr<CGeometryRow>> taken;
  // Side 2 keeps the beginning: of five rows, 0 to 2 stay, and rows 3 and 4 are handed to the
  // vector, which then owns them.
  ASSERT_EQ(shape->TruncateSection(0, 2, 3, 0, &taken), 1);
  CGeometrySection* section = shape->GetSection(0);
  EXPECT_EQ(section->m_Closed, 0);
  EXPECT_EQ(section->Filled.GetValue(), 0);
  EXPECT_EQ(section->GetRowCount(), 3);
  ASSERT_EQ(taken.size(), 2u);
  // The closing row was released from the first row before it went.
  EXPECT_TRUE(taken.front()->X.GetFormula().IsEmpty());
  EXPECT_TRUE(taken.front()->X.HasKind(CellScaledReference));
}

TEST_F(VertexDeletion, TrimKeepsTheEndOrTheBeginningWhereTheyWere) {
  struct Case {
    int side;
    int count;
    // The original rows that remain, in order.
    std::vector<int> kept;
  };
  // Side 1 keeps the end of the section and side 2 its beginning. Of four rows, side 1 with count
  // 2 leaves rows 2 and 3, and side 2 with count 2 leaves rows 0 and 1.
  for (const Case& c : std::vector<Case>{{1, 2, {2, 3}}, {1, 3, {1, 2, 3}}, {2, 2, {0, 1}}}) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " count " << c.count);
    mapobject_kinds::KindsPage casePage;
    CShapeObject* s = AddEditShape(casePage);
    AddRows(*s, Polyline({{0, 0}, {40, 0}, {60, 30}, {100, 80}}), false);
    const CPointTransform identity;
    auto onPage = [&](int r) {
      CDoublePoint p;
      s->LocalToOuter(&p, &identity, PointAt(*s, 0, r).x, PointAt(*s, 0, r).y);
      return p;
    };
    std::vector<CDoublePoint> pages;
    // Taken before the trim and indexed by original row, so that the kept list can look up where
    // each remaining row stood.
    for (int r = 0; r < 4; ++r) pages.push_back(onPage(r));
    ASSERT_EQ(s->TruncateSection(0, c.side, c.count, 1), 1);
    ASSERT_EQ(s->GetGeometryRowCount(0), c.count);
    // The box is fitted to what is left: the points keep their page places.
    for (int r = 0; r < c.count; ++r) {
      const CDoublePoint expected = pages[static_cast<std::size_t>(c.kept[static_cast<std::size_t>(r)])];
      EXPECT_NEAR(onPage(r).x, expected.x, 1e-6) << "row " << r;
      EXPECT_NEAR(onPage(r).y, expected.y, 1e-6) << "row " << r;
      // Numbering starts at 0 again even when the beginning was cut off: original rows 2 and 3
      // become 0 and 1.
      EXPECT_EQ(s->GetGeometryRow(0, r)->GetRowIndex(), r);
    }
  }
}

TEST_F(VertexDeletion, TrimsOutsideTheSectionAreRefusedUnchanged) {
  AddRows(*Shape(), Polyline({{0, 0}, {40, 0}, {60, 30}}), false);
  const shape_undo::ShapeState before = shape_undo::Take(*shape);
  // The shape has one section of three rows, so each call breaks one limit: section 1 does not
  // exist, 4 rows are more than there are, and 0 would leave nothing.
  EXPECT_EQ(shape->TruncateSection(1, 1, 1, 1), 0);
  EXPECT_EQ(shape->TruncateSection(0, 1, 4, 1), 0);
  EXPECT_EQ(shape->TruncateSection(0, 2, 0, 1), 0);
  shape_undo::ExpectSameShape(before, shape_undo::Take(*shape));
}

TEST_F(VertexDeletion, EveryTrimOfEveryFigureComesBackOnUndoAndGoesAgainOnRedo) {
  for (const Figure& figure : Figures()) {
    const int n = static_cast<int>(figure.rows.size());
    for (int side : {1, 2}) {
      // Stops at n - 1, so that each trim takes out at least one row.
      for (int count = 1; count < n; ++count) {
        SCOPED_TRACE(testing::Message() << figure.name << ", side " << side << ", count " << count);
        mapobject_kinds::KindsPage casePage;
        CShapeObject* s = AddEditShape(casePage);
        AddRows(*s, figure.rows, figure.closed);
        Settle(*s);
        shape_undo::ExpectUndoRedo(*s, [&] {
          // The document trims by applying a 23 it holds.
          Actions trim;
          trim.push_back(std::make_unique<CUndoAction>(UndoTruncateSection, s,
                                                       std::make_unique<EndTrimRecord>(0, side, count)));
          // Applying an action gives back its reverse, here the one that restores the trimmed
          // rows.
          Actions reverse = shape_undo::Apply(*s, std::move(trim));
          ASSERT_EQ(reverse.size(), 1u);
          // The reverse has to reach the shape's undo list, or the undo that follows would have
          // nothing to bring the rows back with.
          shape_undo::UndoListOf(*s)->RecordAction(std::move(reverse.front()));
        });
      }
    }
  }
}

}  // namespace
