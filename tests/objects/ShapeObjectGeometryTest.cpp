// A shape's sections in recalculation and placement: the closed test,
// new sections, drawn spans, pending-update bits, binding, the box fitted
// to the geometry, bounds tests and text fitting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/CMapPage.h"
#include "geometry/CSplineKnotRow.h"
#include "geometry/CSplineStartRow.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/support/ShapeObjectKinds.h"

namespace {

using namespace mapobject_kinds;
using namespace shape_kinds;

constexpr double kTolerance = 1e-6;

TEST(ShapeObjectSections, ClosedOnlyByTheExactFormulasOfItsOwnNumber) {
  struct Case {
    const char* x;
    const char* y;
    int section;
    bool closed;
  } cases[] = {
      {"Geometry1.X1", "Geometry1.Y1", 0, true},  {"geometry1.x1", "geometry1.y1", 0, false},
      {"Geometry1.X1 ", "Geometry1.Y1", 0, false}, {"Geometry2.X1", "Geometry2.Y1", 0, false},
      {"Geometry2.X1", "Geometry2.Y1", 1, true},  {"Geometry1.X1", "", 0, false},
      {"Geometry1.Y1", "Geometry1.Y1", 0, false}, {"Geometry1.X1", "Geometry1.X1", 0, false},
      {"Geometry12.X1", "Geometry12.Y1", 0, false}, {"Geometry1.X12", "Geometry1.Y12", 0, false},
      {"Geometry01.X1", "Geometry01.Y1", 0, false}, {"Geometry1.X2", "Geometry1.Y2", 0, false},
      {"Geometry1,X1", "Geometry1,Y1", 0, false}, {"Geometry", "Geometry", 0, false},
  };
  // Each case overwrites the formulas of the last row, which is what the closed test reads, in a
  // new shape of two sections, so that number 2 has a section of its own. The formulas are set but
  // not compiled: the test is on their text.
  for (const Case& test : cases) {
    CShapeObject shape;
    AddRectangle(shape, 0, 0, 10, 10);
    AddRectangle(shape, 2, 2, 8, 8);
    CGeometrySection* section = shape.m_Sections[test.section];
    CGeometryRow* last = section->GetRow(section->GetRowCount() - 1);
    last->X.SetFormula(test.x);
    last->Y.SetFormula(test.y);
    EXPECT_EQ(test.closed ? TRUE : FALSE, shape.IsSectionClosed(section)) << test.x << " in " << test.section;
  }
  // A number of two digits.
  CShapeObject many;
  // Eleven sections give index 10 the number 11. A comparison that stopped after the first digit
  // would take Geometry1 for it, and the mixed pair checks that X and Y must both name the
  // section.
  for (int i = 0; i < 11; ++i) AddRectangle(many, i, i, 10 + i, 10 + i);
  CGeometrySection* eleventh = many.m_Sections[10];
  CGeometryRow* end = eleventh->GetRow(eleventh->GetRowCount() - 1);
  for (const auto& [x, y, closed] : {std::tuple{"Geometry11.X1", "Geometry11.Y1", true},
                                     std::tuple{"Geometry1.X1", "Geometry1.Y1", false},
                                     std::tuple{"Geometry11.X1", "Geometry1.Y1", false}}) {
    end->X.SetFormula(x);
    end->Y.SetFormula(y);
    EXPECT_EQ(closed ? TRUE : FALSE, many.IsSectionClosed(eleventh)) << x << " " << y;
  }
  // A lone Start row closes only with the two formulas itself.
  CShapeObject lone;
  CGeometrySection* single = shape_kinds::AddSection(lone, {{1, 1}});
  EXPECT_FALSE(lone.IsSectionClosed(single));
  single->GetRow(0)->X.SetFormula("Geometry1.X1");
  single->GetRow(0)->Y.SetFormula("Geometry1.Y1");
  EXPECT_TRUE(lone.IsSectionClosed(single));
}

TEST(ShapeObjectSections, BeginSectionAppendsAProportionalStartRow) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 50);
  AddRectangle(*shape, 0, 0, 100, 50);
  shape_kinds::AddSection(*shape, {{10, 10}, {20, 20}});
  const CDoublePoint point(30, 20);
  // The answer is the new section's index: 0 and 1 are in use, so it is 2, and the drawing state
  // follows to the new section and its Start row.
  EXPECT_EQ(2, shape->BeginSection(point));
  EXPECT_EQ(2, shape->m_CurrentSection);
  CGeometryRow* start = shape->GetGeometryRow(2, 0);
  ASSERT_NE(nullptr, start);
  EXPECT_EQ(start, shape->m_LastRow);
  EXPECT_EQ(2, start->GetSectionIndex());
  EXPECT_EQ(shape, start->GetOwner());
  // The position is kept as a share of the shape's size, 30 of 100 in x, so doubling the width
  // below carries the vertex from 30 to 60.
  EXPECT_TRUE(start->X.HasKind(CellScaledReference));
  EXPECT_TRUE(start->Y.HasKind(CellScaledReference));
  start->X.ForceEvaluate();
  start->Y.ForceEvaluate();
  CDoublePoint back;
  shape->LocalToWorld(&back, CDoublePoint(start->X.GetValue(), start->Y.GetValue()));
  EXPECT_NEAR(point.x, back.x, kTolerance);
  EXPECT_NEAR(point.y, back.y, kTolerance);
  // The cells follow the box.
  shape->m_Cells.Width.SetDouble(200);
  start->X.ForceEvaluate();
  EXPECT_NEAR(2 * 30, start->X.GetValue(), kTolerance);
}

TEST(ShapeObjectSections, FilledInvisibleAndSingleRowSectionsAreDrawnWhole) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 50);
  // Both line ends are set, so an ordinary open section could have its path cut back for them;
  // these three must not.
  shape->m_LineBegin = 4;
  shape->m_LineEnd = 4;
  shape_kinds::AddSection(*shape, {{0, 0}, {50, 0}, {50, 50}, {90, 50}})->Filled.SetValue(1);
  shape_kinds::AddSection(*shape, {{0, 0}, {50, 0}, {50, 50}})->Visible.SetValue(0);
  shape_kinds::AddSection(*shape, {{5, 5}});
  // No section here has a row 7, so a cut that UpdateGeometry forgets to reset shows up in the
  // checks below.
  for (int s = 0; s < 3; ++s) {
    shape->m_Sections[s]->m_BeginCutRow = 7;
    shape->m_Sections[s]->m_BeginCutIndex = 7;
    shape->m_Sections[s]->m_EndCutIndex = 7;
  }
  shape->UpdateGeometry();
  for (int s = 0; s < 3; ++s) {
    const CGeometrySection* section = shape->m_Sections[s];
    // A whole section runs from row 0 to its last row, with -1 in both cut indexes meaning that
    // neither end is cut. Even the hidden and the single-row section get points.
    EXPECT_EQ(0, section->m_BeginCutRow) << s;
    EXPECT_EQ(section->GetRowCount() - 1, section->m_EndCutRow) << s;
    EXPECT_EQ(-1, section->m_BeginCutIndex) << s;
    EXPECT_EQ(-1, section->m_EndCutIndex) << s;
    EXPECT_GT(section->GetRow(0)->GetPoints().GetSize(), 0) << s;
  }
}

// Two shapes given the same edits: one through its pending updates, whose
// bounds take the line ends its paths were just cut for, one through the
// plain calls, whose bounds place them again. Sections open and closed,
// shown and not, with and without ends; some rounds change the ends alone
// and compute the bounds without new paths.
TEST(ShapeObjectSections, BoundsAfterNewPathsTakeTheLineEndsAsPlacingThemAgainWould) {
  KindsPage page;
  CShapeObject* twins[2] = {AddShape(page, 200, 100), AddShape(page, 200, 100)};
  for (CShapeObject* shape : twins) {
    shape_kinds::AddSection(*shape, {{0, 0}, {60, 10}, {120, 80}});
    shape_kinds::AddSection(*shape, {{10, 90}, {40, 20}});
    AddRectangle(*shape, 5, 5, 50, 40);
    shape_kinds::AddSection(*shape, {{30, 30}});
  }
  std::mt19937 random(8213);
  const int types[] = {0, 1, 3, 4, 13, 28, 45};
  std::uniform_int_distribution<int> pickType(0, static_cast<int>(std::size(types)) - 1);
  std::uniform_int_distribution<int> pickSize(0, 6);
  std::uniform_real_distribution<double> place(-150, 150);
  std::bernoulli_distribution coin(0.5);
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE(round);
    const int begin = types[pickType(random)];
    const int end = types[pickType(random)];
    const int size = pickSize(random);
    const int weight = 1 + pickSize(random) * 3;
    // Rounds 3, 7, 11 and so on change just the line ends, their size and the weight. The first
    // twin's paths are then out of date, so its bounds must place the ends again instead of taking
    // the cuts already stored.
    const bool newPaths = round % 4 != 3;
    const double x = place(random);
    const double y = place(random);
    const int section = pickSize(random) % 4;
    // Section 3 has a single row, so it gets row 0; the others get row 1 or 2. Section 1 has no
    // row 2, which the row count test before the edit catches.
    const int row = section == 3 ? 0 : pickSize(random) % 2 + 1;
    const bool toggleShown = coin(random);
    const bool toggleFilled = coin(random);
    // The random values are drawn before this loop so that both shapes get the same ones; a draw
    // inside it would let them drift apart.
    for (CShapeObject* shape : twins) {
      shape->m_LineBegin = begin;
      shape->m_LineEnd = end;
      shape->m_LineEndSize = size;
      shape->m_LineWeight = weight;
      if (!newPaths) continue;
      shape->m_Cells.OriginX.SetDouble(x);
      CGeometrySection* edited = shape->m_Sections[section];
      if (row < edited->GetRowCount()) edited->GetRow(row)->Y.SetDouble(y);
      if (toggleShown) edited->Visible.SetValue(edited->Visible.IsTrue() ? 0 : 1);
      if (toggleFilled && section != 2) edited->Filled.SetValue(edited->Filled.IsTrue() ? 0 : 1);
      shape->SetWorldTransform(&shape->m_WorldTransform);
    }
    if (newPaths) {
      // The flags are assigned rather than added to, so geometry is the one update pending.
      // ApplyPendingUpdates then works out the bounds as well, while the other twin needs
      // UpdateGeometry and a separate ComputeShadowRect.
      twins[0]->m_StateFlags = PendingUpdate::UpdateGeometry;
      twins[0]->ApplyPendingUpdates();
      twins[1]->UpdateGeometry();
    } else {
      twins[0]->ComputeShadowRect();
    }
    twins[1]->ComputeShadowRect();
    // Bit for bit: the same numbers through the same operations.
    EXPECT_EQ(0, std::memcmp(twins[0]->GetBoundsCorner1(), twins[1]->GetBoundsCorner1(), sizeof(CDoublePoint)));
    EXPECT_EQ(0, std::memcmp(twins[0]->GetBoundsCorner2(), twins[1]->GetBoundsCorner2(), sizeof(CDoublePoint)));
    for (int s = 0; s < 4; ++s) {
      const CGeometrySection* a = twins[0]->m_Sections[s];
      const CGeometrySection* b = twins[1]->m_Sections[s];
      EXPECT_EQ(a->m_BeginCutRow, b->m_BeginCutRow) << s;
      EXPECT_EQ(a->m_EndCutRow, b->m_EndCutRow) << s;
      EXPECT_EQ(a->m_BeginCutIndex, b->m_BeginCutIndex) << s;
      EXPECT_EQ(a->m_EndCutIndex, b->m_EndCutIndex) << s;
    }
  }
}

TEST(ShapeObjectSections, OffsetReachesEveryRowUnlessItIsZero) {
  CShapeObject shape;
  AddRectangle(shape, 0, 0, 10, 10);
  shape_kinds::AddSection(shape, {{1, 2}, {3, 4}})->Visible.SetValue(0);
  shape.OffsetGeometry(0, 0);
  EXPECT_DOUBLE_EQ(1, shape.GetGeometryRow(1, 0)->X.GetValue());
  // The offset (3, -2) takes the rectangle's corner (10, 10) to (13, 8). In the hidden section x
  // goes from 1 to 4 and y from 4 to 2, so being hidden does not exempt it.
  shape.OffsetGeometry(3, -2);
  EXPECT_DOUBLE_EQ(13, shape.GetGeometryRow(0, 2)->X.GetValue());
  EXPECT_DOUBLE_EQ(8, shape.GetGeometryRow(0, 2)->Y.GetValue());
  EXPECT_DOUBLE_EQ(4, shape.GetGeometryRow(1, 0)->X.GetValue());
  EXPECT_DOUBLE_EQ(2, shape.GetGeometryRow(1, 1)->Y.GetValue());
}

// ---- Recalculation ----

TEST(ShapeObjectRecalc, PendingBitsByTheKindOfCell) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 50);
  AddRectangle(*shape, 0, 0, 100, 50);
  CDoubleCell foreign;
  // A run's cells are kept outside the text block, in the run.
  auto* run = new CCharRun;
  shape->m_TextBlock->m_Character.Add(run);
  // The answer and the bits are separate results: a text cell answers 1 yet sets no bits on the
  // shape, while the foreign cell gives 0 for both. Of these cells, Visible alone also asks the
  // page for a view update.
  struct Case {
    const char* name;
    CCell* cell;
    int answer;
    UINT bits;
    int viewUpdate;
  } cases[] = {
      {"row Y", &shape->GetGeometryRow(0, 2)->Y, 1, 0x2019, 0},
      {"row B", shape->GetGeometryRowCell(0, 3, 3), 1, 0x2019, 0},
      {"Visible", &shape->m_Sections[0]->Visible, 1, 0x2009, 1},
      {"Filled", &shape->m_Sections[0]->Filled, 1, 0x2001, 0},
      {"ShowText", &shape->m_ShowText, 1, 0x08002001, 0},
      {"text", &shape->m_TextBlock->TheText, 1, 0, 0},
      {"text pin", &shape->m_TextBlock->TextPinY, 1, 0, 0},
      {"text run", &run->Size, 1, 0, 0},
      {"foreign", &foreign, 0, 0, 0},
  };
  for (const Case& test : cases) {
    // Cleared for each case because the checks ask for the exact bits of one call; bits left from
    // the case before would mix in.
    shape->m_StateFlags = 0;
    shape->m_TextBlock->m_Pending = 0;
    page.page.SetPendingViewUpdate(0);
    EXPECT_EQ(test.answer, shape->MarkCellChanged(test.cell)) << test.name;
    EXPECT_EQ(test.bits, shape->m_StateFlags) << test.name;
    EXPECT_EQ(test.viewUpdate, page.context.GetPendingViewUpdate()) << test.name;
    // The text's cells, its runs' among them, are the text's to carry out.
    const bool textCell = std::string(test.name).starts_with("text");
    EXPECT_EQ(textCell, shape->m_TextBlock->m_Pending != 0) << test.name;
  }
}

// The owner of a changed cell is told from where the cell lies. Two
// shapes built row by row in turn, of every row type in a random order,
// keep rows of the one right after rows of the other, within the reach of
// the largest row: each finds all its cells and none of the other's.
TEST(ShapeObjectRecalc, EveryCellIsFoundWhereverItIsStored) {
  namespace P = PendingUpdate;
  constexpr UINT kRowBits = 0x2019;
  std::mt19937 random(46);
  // The generator is captured by reference, so the draws go on in one seeded sequence. Row 0
  // becomes a start row of the matching kind; later rows become knots or one of three row types
  // counted up from RowLineTo.
  const auto addRow = [&random](CShapeObject* shape, CGeometrySection* section, int s, int r, bool spline) {
    CGeometryRow* row = nullptr;
    if (r == 0 && spline) {
      row = new CSplineStartRow(shape, 0, section, s);
    } else if (r == 0) {
      row = new CStartRow(shape, 0, section, s);
    } else if (spline) {
      row = new CSplineKnotRow(shape, r, section, s);
    } else {
      row = new CSegmentRow(shape, r, section, s, RowLineTo + static_cast<int>(random() % 3));
    }
    section->AddRow(row);
  };
  for (int round = 0; round < 20; ++round) {
    KindsPage page;
    CShapeObject* shapes[2] = {AddShape(page, 100, 50), AddShape(page, 60, 40)};
    const int sections = 1 + static_cast<int>(random() % 3);
    for (int s = 0; s < sections; ++s) {
      CGeometrySection* added[2] = {new CGeometrySection(shapes[0]), new CGeometrySection(shapes[1])};
      const bool spline[2] = {random() % 3 == 0, random() % 3 == 0};
      const int rows = 2 + static_cast<int>(random() % 5);
      // Each row index is created for one shape and then for the other, so the allocations
      // alternate; building a whole shape first would keep its rows together and miss the case.
      for (int r = 0; r < rows; ++r)
        for (int k : {0, 1}) addRow(shapes[k], added[k], s, r, spline[k]);
      for (int k : {0, 1}) shapes[k]->m_Sections.Add(added[k]);
    }
    CDoubleCell foreign;
    for (int k : {0, 1}) {
      CShapeObject* shape = shapes[k];
      CShapeObject* other = shapes[1 - k];
      shape->AddConnectionPoint(new CConnectionPointRow);
      shape->AddControlRow(new CControlRow);
      struct Case {
        CCell* cell;
        int answer;
        UINT bits;
      };
      std::vector<Case> cases;
      for (int s = 0; s < sections; ++s) {
        for (int r = 0; r < shape->m_Sections[s]->GetRowCount(); ++r) {
          // Row types differ in the cells they have; GetCell gives null for a missing one, which
          // is skipped.
          for (int n = 0; n <= 5; ++n) {
            if (CCell* cell = shape->m_Sections[s]->GetRow(r)->GetCell(n)) cases.push_back({cell, 1, kRowBits});
          }
        }
        // The other shape's rows must answer 0 and leave no bits, though they may lie right beside
        // this shape's in memory.
        for (int r = 0; r < other->m_Sections[s]->GetRowCount(); ++r) {
          for (int n = 0; n <= 5; ++n) {
            if (CCell* cell = other->m_Sections[s]->GetRow(r)->GetCell(n)) cases.push_back({cell, 0, 0});
          }
        }
      }
      cases.push_back({&foreign, 0, 0});
      cases.push_back({&other->m_Cells.LocPinY, 0, 0});
      cases.push_back({&shape->GetConnectionPoint(0)->Y, 1, P::UpdateConnectors});
      // A control row's cell answers 0 and still sets bits, so 0 does not by itself mean that the
      // cell was not found; the bits have to be checked too.
      cases.push_back({&shape->GetControlRow(0)->X, 0, P::UpdateHandles | P::UpdateArea | P::UpdateControls});
      cases.push_back({&shape->LineEnds().EndX, 1,
                       P::UpdateHandles | P::UpdateGeometry | P::UpdateTransform | (1u << 8) | P::UpdateConnectors |
                           P::UpdateArea | P::UpdateFollowTarget | P::UpdateEndGlue});
      cases.push_back({&shape->m_Cells.LocPinY, 1,
                       P::UpdateHandles | P::UpdateGeometry | P::UpdateArea | P::UpdateChildOffset});
      cases.push_back({&shape->m_Sections[sections - 1]->Filled, 1, 0x2001});
      for (const Case& test : cases) {
        shape->m_StateFlags = 0;
        ASSERT_EQ(test.answer, shape->MarkCellChanged(test.cell)) << "round " << round << " shape " << k;
        ASSERT_EQ(test.bits, shape->m_StateFlags) << "round " << round << " shape " << k;
      }
    }
  }
}

TEST(ShapeObjectRecalc, ClosedFlagFollowsTheLastRowsFormulasAfterTheBatch) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 50);
  CGeometrySection* section = shape_kinds::AddSection(*shape, {{0, 0}, {100, 0}, {100, 50}, {0, 0}});
  CGeometryRow* last = section->GetRow(3);
  last->X.SetFormula("Geometry1.X1");
  last->Y.SetFormula("Geometry1.Y1");
  ASSERT_TRUE(last->X.CompileFormula(shape));
  ASSERT_TRUE(last->Y.CompileFormula(shape));
  // Marking the cell leaves the work pending, so m_Closed is read only after ApplyPendingUpdates
  // has carried it out.
  shape->MarkCellChanged(&last->X);
  shape->ApplyPendingUpdates();
  EXPECT_EQ(1, section->m_Closed);

  // Clearing X is enough to open the section, because both formulas must be in place for it to
  // count as closed.
  last->X.ClearFormula();
  shape->MarkCellChanged(&last->X);
  shape->ApplyPendingUpdates();
  EXPECT_EQ(0, section->m_Closed);
}

TEST(ShapeObjectRecalc, BindingClearsFormulasThatDoNotCompile) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 50);
  CGeometrySection* section = AddRectangle(*shape, 0, 0, 100, 50);
  CGeometryRow* row = section->GetRow(1);
  // The value is set before the bad formula; binding drops the formula and must leave the cell as
  // a plain 12, not reset it to 0.
  row->X.SetDouble(12);
  row->X.SetFormula("Width*(");
  section->Filled.SetFormula("1+");
  shape->m_ShowText.SetFormula("((");
  shape->BindToPage(&page.context, nullptr);
  EXPECT_TRUE(row->X.HasKind(CellPlainValue));
  EXPECT_DOUBLE_EQ(12, row->X.GetValue());
  EXPECT_TRUE(section->Filled.GetFormula().IsEmpty());
  EXPECT_TRUE(shape->m_ShowText.HasKind(CellPlainValue));
  EXPECT_EQ(1, shape->GetShowText());
  EXPECT_EQ(shape, row->GetOwner());
}

TEST(ShapeObjectRecalc, AnotherShapesFormulaFollowsAVertexThroughTheRegistry) {
  KindsPage page;
  // Raised by hand because the shapes below are given the ids 5 and 6 directly.
  page.page.highestId = 6;
  CShapeObject* shape = AddShape(page, 100, 50, 5);
  AddRectangle(*shape, 0, 0, 100, 50);
  CShapeObject* reader = AddShape(page, 10, 10, 6);
  CDoubleCell& cell = reader->m_Cells.Width;
  // X2 is the x of the second row, index 1, which lies at 100, so the width becomes 100 * 2 = 200.
  cell.SetFormula("ObjID5.Geometry1.X2*2");
  ASSERT_TRUE(cell.CompileFormula(reader));
  cell.ForceEvaluate();
  EXPECT_DOUBLE_EQ(200, cell.GetValue());

  page.context.BeginBatchEdit(nullptr);
  CGeometryRow* vertex = shape->GetGeometryRow(0, 1);
  vertex->X.SetDouble(70);
  // The change is reported to the context inside the batch, and ending the batch recalculates the
  // reader: 70 * 2 = 140 without a ForceEvaluate on its cell.
  page.context.CellChanged(&vertex->X, shape);
  page.context.EndBatchEdit();
  EXPECT_DOUBLE_EQ(140, cell.GetValue());
}

// A row whose cells are released may be deleted: a formula of another
// shape that read it no longer reaches it when the page recalculates.
TEST(ShapeObjectRecalc, ReleasedRowCellsAreNoLongerRead) {
  KindsPage page;
  page.page.highestId = 6;
  CShapeObject* shape = AddShape(page, 100, 50, 5);
  AddRectangle(*shape, 0, 0, 100, 50);
  CShapeObject* reader = AddShape(page, 10, 10, 6);
  CDoubleCell& cell = reader->m_Cells.Width;
  cell.SetFormula("ObjID5.Geometry1.X2*2");
  ASSERT_TRUE(cell.CompileFormula(reader));
  cell.ForceEvaluate();
  ASSERT_DOUBLE_EQ(200, cell.GetValue());

  CGeometryRow* vertex = shape->GetGeometryRow(0, 1);
  page.context.BeginBatchEdit(nullptr);
  // The order matters: the cells are released while the row is still at index 1 of its section,
  // then it leaves the array, then it is deleted. Without the release the reader's formula could
  // still reach the freed row.
  shape->ReleaseRowCells(0, 1);
  shape->m_Sections[0]->m_Rows.RemoveAt(1);
  delete vertex;
  // Index 1 now holds what was row 2; changing it makes the page recalculate while the reader
  // still has its old formula.
  CGeometryRow* next = shape->GetGeometryRow(0, 1);
  next->X.SetDouble(30);
  page.context.CellChanged(&next->X, shape);
  page.context.EndBatchEdit();
  cell.ForceEvaluate();
  // Which number the formula gives after losing its vertex is left open; it must just be finite.
  EXPECT_TRUE(std::isfinite(cell.GetValue()));
}

TEST(ShapeObjectRecalc, RemovedSectionFitsTheBoxAfterTheBatch) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 50);
  AddRectangle(*shape, 10, 10, 30, 20);
  // The bit is set directly in place of removing a section. Applying it fits the box to the
  // rectangle from (10, 10) to (30, 20), so it becomes 20 by 10.
  shape->m_StateFlags = 0x04000000;
  shape->ApplyPendingUpdates();
  EXPECT_NEAR(20, shape->m_Cells.Width.GetValue(), kTolerance);
  EXPECT_NEAR(10, shape->m_Cells.Height.GetValue(), kTolerance);
}

// ---- Fitting the box to the geometry ----

// The page positions of every vertex of the shape.
std::vector<CDoublePoint> Vertices(CShapeObject& shape) {
  std::vector<CDoublePoint> points;
  // Points are listed by section and then by row, so lists taken before and after a fit can be
  // compared index by index.
  for (int s = 0; s < shape.GetGeometrySectionCount(); ++s) {
    for (int r = 0; r < shape.GetGeometryRowCount(s); ++r) {
      const CGeometryRow* row = shape.GetGeometryRow(s, r);
      CDoublePoint page;
      shape.LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
      points.push_back(page);
    }
  }
  return points;
}

TEST(ShapeObjectPlacement, NormaliseKeepsEveryVertexOnThePage) {
  std::mt19937 random(26);
  std::uniform_real_distribution<double> angles(-std::numbers::pi, std::numbers::pi);
  for (int round = 0; round < 40; ++round) {
    KindsPage page;
    CShapeObject* shape = AddShape(page, 100, 50);
    shape->m_Cells.OriginX.SetDouble(300);
    shape->m_Cells.OriginY.SetDouble(200);
    const double angle = angles(random);
    shape->m_Cells.Angle.SetDouble(angle);
    // The two flips run through their four combinations every four rounds, ten times each over the
    // 40.
    shape->m_Cells.FlipX.SetValue(round % 2);
    shape->m_Cells.FlipY.SetValue((round / 2) % 2);
    // The pin follows half the size, so a fit that changes the width also moves the pin; the
    // origin must be shifted to match, or the vertices would jump on the page.
    shape->m_Cells.LocPinX.SetScaledReference(&shape->m_Cells.Width, 0.5);
    shape->m_Cells.LocPinY.SetScaledReference(&shape->m_Cells.Height, 0.5);
    shape_kinds::AddSection(*shape, {{20, 5}, {70, 15}, {40, 45}});
    const std::vector<CDoublePoint> before = Vertices(*shape);
    shape->FitFrameToContent();
    const std::vector<CDoublePoint> after = Vertices(*shape);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_NEAR(before[i].x, after[i].x, 1e-6) << "round " << round << " vertex " << i;
      EXPECT_NEAR(before[i].y, after[i].y, 1e-6) << "round " << round << " vertex " << i;
    }
    // The vertices span 20 to 70 in x and 5 to 45 in y, so the fitted box is 50 by 40 whatever the
    // angle or flip.
    EXPECT_NEAR(50, shape->m_Cells.Width.GetValue(), 1e-9) << round;
    EXPECT_NEAR(40, shape->m_Cells.Height.GetValue(), 1e-9) << round;
    EXPECT_DOUBLE_EQ(angle, shape->m_Cells.Angle.GetValue());
  }
}

TEST(ShapeObjectPlacement, NormaliseKeepsAMinimumSizeAndRespectsLockCalcWH) {
  KindsPage page;
  page.drawing.scale.SetDouble(4);
  CShapeObject* point = AddShape(page, 100, 50);
  // The two vertices coincide, so the box would be 0 by 0; the size it gets instead is the drawing
  // scale, 4 here.
  shape_kinds::AddSection(*point, {{10, 10}, {10, 10}});
  point->FitFrameToContent();
  EXPECT_DOUBLE_EQ(4, point->m_Cells.Width.GetValue());
  EXPECT_DOUBLE_EQ(4, point->m_Cells.Height.GetValue());

  CShapeObject* locked = AddShape(page, 100, 50);
  locked->m_Protection |= LockCalcWH;
  shape_kinds::AddSection(*locked, {{10, 10}, {20, 20}});
  locked->FitFrameToContent();
  EXPECT_DOUBLE_EQ(100, locked->m_Cells.Width.GetValue());

  // Geometry that cannot give a box leaves the cells as they are.
  CShapeObject* broken = AddShape(page, 100, 50);
  shape_kinds::AddSection(*broken, {{10, 10}, {std::nan(""), 20}});
  broken->FitFrameToContent();
  EXPECT_TRUE(std::isfinite(broken->m_Cells.Width.GetValue()));
  EXPECT_TRUE(std::isfinite(broken->m_Cells.OriginX.GetValue()));
}

TEST(ShapeObjectPlacement, ExtendsBeyondOnlyWhenACornerLeavesTheArea) {
  CShapeObject shape;
  AddRectangle(shape, 0, 0, 10, 10);
  // Corners exactly on the area's edges count as inside; half a unit past the right edge, at
  // 100.5, does not.
  shape.SetBoundsCorners(CDoublePoint(0, 0), CDoublePoint(100, 50));
  CDoubleRect area;
  area.left = 0;
  area.right = 100;
  area.top = 0;
  area.bottom = 50;
  EXPECT_FALSE(shape.ExtendsBeyond(area));
  shape.SetBoundsCorners(shape.m_BoundsCorner1, CDoublePoint(100.5, 50));
  EXPECT_TRUE(shape.ExtendsBeyond(area));
  // A shape that shows nothing never does.
  shape.m_Sections[0]->Visible.SetValue(0);
  EXPECT_FALSE(shape.ExtendsBeyond(area));
  CDoublePoint low;
  CDoublePoint high;
  EXPECT_EQ(0, shape.GetBounds(low, high));
  // Text alone makes the shape count as showing something again, and the corner handed out is the
  // 100.5 set above, not a newly measured one.
  shape.m_TextBlock->TheText.SetText("x");
  EXPECT_EQ(1, shape.GetBounds(low, high));
  EXPECT_DOUBLE_EQ(100.5, high.x);
}

TEST(ShapeObjectPlacement, AdoptedTextFormatFromAZeroSizedShapeStaysFinite) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 50);
  CShapeObject* empty = AddShape(page, 0, 0);
  CTextBlock& source = *empty->m_TextBlock;
  source.TheText.SetText("from");
  source.TextWidth.SetDouble(0);
  source.TextHeight.SetDouble(0);
  // The 7 is stored first and then replaced by a reference to half of a zero width; carrying the
  // pin over as a share of that width would divide by zero.
  source.TextPinX.SetDouble(7);
  source.TextPinX.SetScaledReference(&empty->m_Cells.Width, 0.5);
  shape->m_TextBlock->TextWidth.SetDouble(80);
  shape->m_TextBlock->TextPinX.SetDouble(40);

  CTextBlock* adopted = shape->AdoptTextFormat(&source);
  ASSERT_EQ(shape->m_TextBlock, adopted);
  EXPECT_STREQ("from", shape->GetText());
  for (CDoubleCell* cell : {&adopted->TextPinX, &adopted->TextPinY, &adopted->TextWidth, &adopted->TextHeight}) {
    EXPECT_TRUE(std::isfinite(cell->GetValue()));
    // Checked before and after evaluation, because a bad factor could hide behind a good stored
    // value until the reference is evaluated.
    cell->ForceEvaluate();
    EXPECT_TRUE(std::isfinite(cell->GetValue()));
  }
  // The pin keeps the receiver's own 40; the source's position does not come along with its text.
  EXPECT_DOUBLE_EQ(40, adopted->TextPinX.GetValue());
  EXPECT_EQ(shape, adopted->m_Owner);
}

TEST(ShapeObjectPlacement, GrowToTextLeavesTheBatchStackBalanced) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 50);
  shape->m_TextBlock->TextWidth.SetDouble(120);
  shape->m_TextBlock->TextHeight.SetDouble(60);
  page.context.BeginBatchEdit(nullptr);
  shape->GrowToText();
  // The one level left is the batch opened above. GrowToText may open batches of its own but must
  // close them, with or without one around it.
  EXPECT_EQ(1, page.page.GetBatchDepth());
  page.context.EndBatchEdit();
  EXPECT_EQ(0, page.page.GetBatchDepth());
  EXPECT_DOUBLE_EQ(120, shape->m_Cells.Width.GetValue());

  shape->GrowToText();  // outside any batch
  EXPECT_EQ(0, page.page.GetBatchDepth());
}

TEST(ShapeObjectPlacement, FitToTextWithoutShrinkingNeverMakesTheShapeSmaller) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 300, 200);
  // Two letters need far less room than 300 by 200, so a fit that was free to shrink would show up
  // as a smaller size.
  shape->m_TextBlock->TheText.SetText("ab");
  shape->m_TextBlock->TextWidth.SetDouble(300);
  shape->m_TextBlock->TextHeight.SetDouble(200);
  shape->FitSizeToText(0);
  EXPECT_GE(shape->m_Cells.Width.GetValue(), 300);
  EXPECT_GE(shape->m_Cells.Height.GetValue(), 200);
}

TEST(ShapeObjectPlacement, SectionBoundsAddHalfTheLineWeightUnlessGeometryOnly) {
  KindsPage page;
  page.drawing.scale.SetDouble(2);
  CShapeObject* shape = AddShape(page, 100, 50);
  shape->m_LineWeight = 3;
  AddRectangle(*shape, 0, 0, 10, 10);
  AddRectangle(*shape, 0, 0, 10, 10)->Visible.SetValue(0);
  shape->UpdateGeometry();  // the full bounds come from the computed path
  const CPointTransform identity;
  // Half of weight 3 in whole numbers is 1, and times the drawing scale of 2 it is 2, so 0 to 10
  // becomes -2 to 12. With geometryOnly it stays 0 to 10. Section 2 does not exist and leaves the
  // corners at 99.
  struct Case {
    int section;
    BOOL geometryOnly;
    double low;
    double high;
  } cases[] = {{0, FALSE, -2, 12}, {0, TRUE, 0, 10}, {1, FALSE, 99, 99}, {2, FALSE, 99, 99}};
  for (const Case& test : cases) {
    CDoublePoint low(99, 99);
    CDoublePoint high(99, 99);
    if (test.section == 1) {
      // An invisible section leaves the corners where they were, in local terms.
      shape->LocalToOuter(&low, &identity, 99, 99);
      high = low;
    }
    shape->GetSectionBounds(&identity, &low, &high, test.geometryOnly, test.section);
    EXPECT_NEAR(test.low, low.x, kTolerance) << test.section;
    EXPECT_NEAR(test.low, low.y, kTolerance) << test.section;
    EXPECT_NEAR(test.high, high.x, kTolerance) << test.section;
    EXPECT_NEAR(test.high, high.y, kTolerance) << test.section;
  }
}

TEST(ShapeObjectPlacement, AppendedTextOnlyWhenShown) {
  CShapeObject shape;
  shape.m_TextBlock->TheText.SetText("Hello");
  CString text("a");
  shape.AppendText(text);
  EXPECT_STREQ("a\r\nHello", text);
  shape.SetShowText(0);
  // With ShowText at 0 this second call adds neither the text nor the line break before it.
  shape.AppendText(text);
  EXPECT_STREQ("a\r\nHello", text);
}

}  // namespace
