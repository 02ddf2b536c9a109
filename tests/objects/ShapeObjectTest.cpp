// The shape object's life: the three constructors, clearing, cloning and
// copying, and the accessors of its text and sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/CDrawing.h"
#include "core/CMapPage.h"

#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/support/ShapeObjectKinds.h"

namespace {

using namespace mapobject_kinds;
using namespace shape_kinds;

// Absolute tolerance for lengths and angles alike. It is wide enough for the rounded 0.9273 used
// below: atan2(40, 30) is 0.927295, about 0.000005 away.
constexpr double kShapeObjectTolerance = 1e-4;

// The current section is 0 here although no section exists yet, while Clear leaves -1. Code that
// reads m_CurrentSection must therefore check the section count as well.
TEST(ShapeObjectConstruction, DefaultShapeIsEmptyAndShowsText) {
  CShapeObject shape;
  EXPECT_EQ(2, shape.GetType());
  EXPECT_EQ(0, shape.GetGeometrySectionCount());
  EXPECT_EQ(1, shape.GetShowText());
  ASSERT_NE(nullptr, shape.m_TextBlock);
  EXPECT_EQ(&shape, shape.m_TextBlock->m_Owner);
  EXPECT_EQ(0, shape.GetCharRunCount());
  EXPECT_EQ(0, shape.m_CurrentSection);
  EXPECT_EQ(nullptr, shape.m_LastRow);
  EXPECT_EQ(2, shape.GetDblClickAction());
}

TEST(ShapeObjectConstruction, PositionalShapeStartsItsFirstSectionAtThePoint) {
  KindsPage page;
  page.drawing.scale.SetDouble(2.0);
  auto* group = page.root.Add<TestGroup>(3);
  // The offset and the turn make the group's coordinates differ from the page's, so a point stored
  // without conversion would not come back as (30, 40) below.
  group->m_Cells.OriginX.SetDouble(100);
  group->m_Cells.OriginY.SetDouble(50);
  group->m_Cells.Angle.SetDouble(0.5);
  // The same point must give the same result under the root, under the turned group and with no
  // parent. The casts give the braced list a single element type, without which the loop would not
  // compile.
  for (CMapObject* parent : {static_cast<CMapObject*>(&page.root), static_cast<CMapObject*>(group), static_cast<CMapObject*>(nullptr)}) {
    const CDoublePoint point(30, 40);
    CShapeObject shape(parent, point);
    EXPECT_EQ(parent, shape.GetOwningGroup());
    ASSERT_EQ(1, shape.GetGeometrySectionCount());
    ASSERT_EQ(1, shape.GetGeometryRowCount(0));
    CGeometryRow* start = shape.GetGeometryRow(0, 0);
    EXPECT_EQ(RowStart, start->GetRowType());
    EXPECT_EQ(start, shape.m_LastRow);
    EXPECT_EQ(0, shape.m_CurrentSection);
    EXPECT_EQ(1, shape.GetHitIndex());
    ASSERT_EQ(1, start->GetPoints().GetSize());
    EXPECT_NEAR(point.x, start->GetPoints()[0].x, kShapeObjectTolerance);
    EXPECT_NEAR(point.y, start->GetPoints()[0].y, kShapeObjectTolerance);
    // The cells hold the point in the shape's own coordinates.
    CDoublePoint back;
    // Going back through LocalToWorld checks the cells without repeating the conversion here;
    // GetPoints, by contrast, already answers in the coordinates the constructor was given.
    shape.LocalToWorld(&back, CDoublePoint(start->X.GetValue(), start->Y.GetValue()));
    EXPECT_NEAR(point.x, back.x, kShapeObjectTolerance);
    EXPECT_NEAR(point.y, back.y, kShapeObjectTolerance);
    const double x = start->X.GetValue();
    // A recalculation must reproduce the stored number. If the cell's value and its formula
    // disagreed, the start point would jump at the next evaluation.
    start->X.ForceEvaluate();
    EXPECT_NEAR(x, start->X.GetValue(), kShapeObjectTolerance);
    EXPECT_EQ(1, shape.GetShowText());
    EXPECT_EQ(2, shape.GetDblClickAction());
  }
}

// The line from (0, 0) to (30, 40) and its relatives, without a parent.
TEST(ShapeObjectLine, FollowsItsEndsByFormula) {
  // A 3-4-5 triangle keeps the numbers easy: the width is sqrt(900 + 1600) = 50, the centre is
  // (15, 20), and the local pin is half of the 50 by 1 box, (25, 0.5).
  CShapeObject line(nullptr, CDoublePoint(0, 0), CDoublePoint(30, 40));
  EXPECT_NEAR(50.0, line.m_Cells.Width.GetValue(), kShapeObjectTolerance);
  EXPECT_NEAR(0.9273, line.m_Cells.Angle.GetValue(), kShapeObjectTolerance);
  EXPECT_NEAR(15.0, line.m_Cells.OriginX.GetValue(), kShapeObjectTolerance);
  EXPECT_NEAR(20.0, line.m_Cells.OriginY.GetValue(), kShapeObjectTolerance);
  EXPECT_NEAR(1.0, line.m_Cells.Height.GetValue(), kShapeObjectTolerance);
  EXPECT_NEAR(25.0, line.m_Cells.LocPinX.GetValue(), kShapeObjectTolerance);
  EXPECT_NEAR(0.5, line.m_Cells.LocPinY.GetValue(), kShapeObjectTolerance);
  // The formulas are compared as text, so another spacing or operand order fails even when the
  // value is equal. Arguments are separated by semicolons, and _ATAN2 takes the y difference
  // first.
  EXPECT_STREQ("_HYP(EndX-BeginX;EndY-BeginY)", line.m_Cells.Width.GetFormula());
  EXPECT_STREQ("FlipX*_PI()+_ATAN2(EndY-BeginY;EndX-BeginX)", line.m_Cells.Angle.GetFormula());
  EXPECT_STREQ("(BeginX+EndX)/2", line.m_Cells.OriginX.GetFormula());
  EXPECT_STREQ("(BeginY+EndY)/2", line.m_Cells.OriginY.GetFormula());

  EXPECT_EQ(0, line.Is2D());
  EXPECT_EQ(9, line.GetGeometryEditMode());
  EXPECT_EQ(-1, line.GetHitIndex());
  EXPECT_NE(0, line.m_Protection & LockHeight);
  EXPECT_EQ(0u, line.m_TypeWord & ShowAlignBox);
  // Unlike the one-point constructor, which leaves section 0 current and hit index 1, a line has
  // both at -1, even though it has a section and m_LastRow is set.
  EXPECT_EQ(-1, line.m_CurrentSection);
  EXPECT_EQ(2, line.GetDblClickAction());
  ASSERT_EQ(1, line.GetGeometrySectionCount());
  ASSERT_EQ(2, line.GetGeometryRowCount(0));
  EXPECT_EQ(line.GetGeometryRow(0, 1), line.m_LastRow);
  EXPECT_EQ(RowLineTo, line.GetGeometryRowType(0, 1));
  // The rows run along the middle of the box and follow Width.
  const CGeometryRow* end = line.GetGeometryRow(0, 1);
  EXPECT_NEAR(50.0, end->X.GetValue(), kShapeObjectTolerance);
  EXPECT_NEAR(0.5, end->Y.GetValue(), kShapeObjectTolerance);
  // The width is overwritten directly and X is then evaluated by hand, so this proves that X's
  // formula refers to Width, not that a change spreads by itself. The row object stays the same,
  // so the earlier pointer reads the new 80.
  line.m_Cells.Width.SetDouble(80);
  line.GetGeometryRow(0, 1)->X.ForceEvaluate();
  EXPECT_NEAR(80.0, end->X.GetValue(), kShapeObjectTolerance);
}

TEST(ShapeObjectLine, AngleIsNotNormalisedAndFlipXAddsPi) {
  // The differences are dx = -30 and dy = 0, for which the arctangent is pi.
  CShapeObject line(nullptr, CDoublePoint(30, 0), CDoublePoint(0, 0));
  EXPECT_NEAR(std::numbers::pi, line.m_Cells.Angle.GetValue(), kShapeObjectTolerance);
  CShapeObject up(nullptr, CDoublePoint(0, 0), CDoublePoint(30, 40));
  up.m_Cells.FlipX.SetValue(1);
  // FlipX = 1 contributes a whole pi, giving 0.9273 + 3.1416 = 4.0689. The sum must stay above pi
  // and not be wrapped to the equivalent -2.2143.
  up.m_Cells.Angle.ForceEvaluate();
  EXPECT_NEAR(0.9273 + std::numbers::pi, up.m_Cells.Angle.GetValue(), kShapeObjectTolerance);
}

TEST(ShapeObjectLine, EndsUnderAParentAreParentLocal) {
  KindsPage page;
  auto* group = page.root.Add<TestGroup>(3);
  group->m_Cells.OriginX.SetDouble(100);
  group->m_Cells.OriginY.SetDouble(50);
  group->m_Cells.Angle.SetDouble(std::numbers::pi / 2);
  const CDoublePoint begin(110, 60);
  const CDoublePoint end(90, 80);
  CShapeObject line(group, begin, end);
  CDoublePoint local;
  // The expected ends come from the group's own conversion, so the test holds whatever pin and
  // size the group has.
  group->WorldToLocal(&local, begin);
  EXPECT_NEAR(local.x, line.PeekLineEnds().BeginX.GetValue(), kShapeObjectTolerance);
  EXPECT_NEAR(local.y, line.PeekLineEnds().BeginY.GetValue(), kShapeObjectTolerance);
  group->WorldToLocal(&local, end);
  EXPECT_NEAR(local.x, line.PeekLineEnds().EndX.GetValue(), kShapeObjectTolerance);
  EXPECT_NEAR(local.y, line.PeekLineEnds().EndY.GetValue(), kShapeObjectTolerance);
  // Guards the checks above: if the conversion changed nothing, they would pass even for ends
  // stored in page coordinates.
  EXPECT_NE(begin.x, line.PeekLineEnds().BeginX.GetValue());
  EXPECT_EQ(group, line.GetOwningGroup());
  EXPECT_EQ(&page.context, line.GetPageContext());
  EXPECT_GT(line.GetObjectId(), 0);
}

// A shape with three sections on the page, id 7.
class ShapeObjectCopies : public ::testing::Test {
 protected:
  // The fixture is built anew for each test, so a test may change or clear the source freely. The
  // tests rely on this layout: section 1 is the one filled by hand, and section 2 has rows 0 to 2,
  // with X = 40 in row 1.
  void SetUp() override {
    source = AddShape(page, 100, 50, 7);
    AddRectangle(*source, 0, 0, 100, 50);
    shape_kinds::AddSection(*source, {{10, 10}, {20, 20}});
    shape_kinds::AddSection(*source, {{30, 30}, {40, 30}, {40, 40}});
    source->m_Sections[1]->Filled.SetValue(1);
    source->m_TextBlock->TheText.SetText("Topic");
    source->AddConnectionPoint(new CConnectionPointRow);
    source->AddControlRow(new CControlRow);
  }
  KindsPage page;
  CShapeObject* source = nullptr;
};

TEST_F(ShapeObjectCopies, CloneIsDeepAndKeepsIdentity) {
  // The caller owns what Clone returns, and the unique_ptr deletes it through the base class. The
  // typed pointer below only looks at the same object.
  std::unique_ptr<CMapObject> made(source->Clone());
  auto* clone = dynamic_cast<CShapeObject*>(made.get());
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(7, clone->GetObjectId());
  EXPECT_EQ(source->GetPageContext(), clone->GetPageContext());
  EXPECT_EQ(source->GetOwningGroup(), clone->GetOwningGroup());
  ASSERT_EQ(3, clone->GetGeometrySectionCount());
  // Each row must be a new object whose owner and section lead to the clone. A back pointer copied
  // as it stands would still lead to the source and tie the clone to that shape's lifetime.
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(source->GetGeometryRowCount(s), clone->GetGeometryRowCount(s));
    for (int r = 0; r < clone->GetGeometryRowCount(s); ++r) {
      CGeometryRow* row = clone->GetGeometryRow(s, r);
      EXPECT_NE(source->GetGeometryRow(s, r), row);
      EXPECT_EQ(clone, row->GetOwner());
      EXPECT_EQ(clone->m_Sections[s], row->GetSection());
      EXPECT_EQ(s, row->GetSectionIndex());
    }
  }
  EXPECT_TRUE(clone->m_Sections[1]->Filled.IsTrue());
  EXPECT_STREQ("Topic", clone->GetText());
  EXPECT_NE(source->m_TextBlock, clone->m_TextBlock);

  // Writing to the clone and then reading the source exposes shared cells, which comparing equal
  // values could not.
  clone->GetGeometryRow(2, 1)->X.SetDouble(99);
  clone->m_Sections[0]->Visible.SetValue(0);
  clone->m_TextBlock->TheText.SetText("Changed");
  EXPECT_DOUBLE_EQ(40, source->GetGeometryRow(2, 1)->X.GetValue());
  EXPECT_TRUE(source->m_Sections[0]->Visible.IsTrue());
  EXPECT_STREQ("Topic", source->GetText());
}

TEST_F(ShapeObjectCopies, CopyPropertiesLeavesNoGeometryConnectionPointsOrControls) {
  // Starts from an empty shape, so the zero counts show that geometry, connection points and
  // control rows are not carried over, while identity, text and cells such as Width are.
  CShapeObject copy;
  copy.CopyPropertiesFrom(source);
  EXPECT_EQ(7, copy.GetObjectId());
  EXPECT_EQ(source->GetPageContext(), copy.GetPageContext());
  EXPECT_EQ(source->GetOwningGroup(), copy.GetOwningGroup());
  EXPECT_EQ(0, copy.GetGeometrySectionCount());
  EXPECT_EQ(0, copy.GetConnectionPointCount());
  EXPECT_EQ(0, copy.GetControlRowCount());
  EXPECT_STREQ("Topic", copy.GetText());
  EXPECT_DOUBLE_EQ(100, copy.m_Cells.Width.GetValue());
}

TEST_F(ShapeObjectCopies, ClearDropsGeometryAndCursorsButKeepsTheText) {
  // Both cursors are set to the last row of the last section so that Clear has something to reset.
  // A row pointer kept after the geometry is dropped would refer to a row the shape no longer has.
  source->m_LastRow = source->GetGeometryRow(2, 2);
  source->m_CurrentSection = 2;
  source->Clear();
  EXPECT_EQ(0, source->GetGeometrySectionCount());
  EXPECT_EQ(0, source->m_ShapePoints.GetSize());
  EXPECT_EQ(0, source->GetConnectionPointCount());
  EXPECT_EQ(nullptr, source->m_LastRow);
  EXPECT_EQ(-1, source->m_CurrentSection);
  EXPECT_STREQ("Topic", source->GetText());
  EXPECT_EQ(1, source->GetShowText());
}

TEST(ShapeObjectAccessors, ShownTextIsEditableUnlessAFormulaGivesIt) {
  struct Case {
    int showText;
    const char* formula;
    bool computed;
    bool editable;
  } cases[] = {
      {1, "", false, true},
      {1, "a=b", false, true},
      {0, "", false, false},
      {0, "=Width", false, false},
      {1, "=Width", true, false},
  };
  for (const Case& test : cases) {
    CShapeObject shape;
    shape.SetShowText(test.showText);
    if (*test.formula != 0) shape.m_TextBlock->TheText.SetFormula(test.formula);
    EXPECT_EQ(test.computed ? shape.m_TextBlock : nullptr, shape.GetFormulaTextBlock()) << test.formula;
    EXPECT_EQ(test.editable ? shape.m_TextBlock : nullptr, shape.GetEditableTextBlock()) << test.formula;
  }
}

TEST(ShapeObjectAccessors, GuardedShowTextKeepsItsValue) {
  CShapeObject shape;
  // 0x100 is non-zero, but its low byte is 0, so the text ends up hidden.
  shape.SetShowText(0x100);  // the low byte only
  EXPECT_EQ(0, shape.GetShowText());
  shape.m_ShowText.SetValue(1);
  shape.m_ShowText.SetFormula("=1");
  // With the formula and this state bit in place, SetShowText(0) must leave the value at 1.
  shape.m_ShowText.SetStateBits(CellUserFormula);
  shape.SetShowText(0);
  EXPECT_EQ(1, shape.GetShowText());
  EXPECT_EQ(&shape.m_ShowText, shape.GetShowTextCell());
  EXPECT_EQ(&shape, shape.GetTextOwner());
  // Even index 5 yields the shape's one text block.
  EXPECT_EQ(shape.m_TextBlock, shape.GetTextBlock(5));
}

TEST(ShapeObjectAccessors, SectionsAndRowsOutOfRangeAnswerNeutrally) {
  CShapeObject shape;
  shape_kinds::AddSection(shape, {{0, 0}, {10, 0}});
  // With a single section, index 1 is the first one past the end. A row count of -1 also means
  // that a loop running while r < count does nothing for a missing section.
  EXPECT_EQ(-1, shape.GetGeometryRowCount(-1));
  EXPECT_EQ(-1, shape.GetGeometryRowCount(1));
  EXPECT_EQ(2, shape.GetGeometryRowCount(0));
  EXPECT_EQ(0, shape.GetSectionVisible(-1));
  EXPECT_EQ(0, shape.GetSectionVisible(1));
  EXPECT_EQ(1, shape.GetSectionVisible(0));
  EXPECT_EQ(0, shape.GetGeometryRowType(0, 2));
  EXPECT_EQ(RowLineTo, shape.GetGeometryRowType(0, 1));
  EXPECT_EQ(nullptr, shape.GetGeometryRowCell(0, 0, 2));  // a Start row has no A
  EXPECT_EQ(&shape.GetGeometryRow(0, 1)->X, shape.GetGeometryRowCell(0, 1, 0));
  EXPECT_EQ(&shape.m_Sections[0]->Filled, shape.GetGeometrySectionCell(0, GeometrySectionCell::Filled));
  EXPECT_EQ(nullptr, shape.GetGeometrySectionCell(1, GeometrySectionCell::Visible));
}

TEST(ShapeObjectText, CollectedCellsHoldGeometryShowTextAndText) {
  KindsPage page;
  CShapeObject* shape = AddShape(page, 100, 50);
  AddRectangle(*shape, 0, 0, 100, 50);
  std::vector<CCell*> cells;
  shape->CollectCells(cells);
  // Cells are looked up by address, so a collected copy with an equal value would not count.
  auto holds = [&cells](const CCell* cell) { return std::find(cells.begin(), cells.end(), cell) != cells.end(); };
  // Row 4 is the rectangle's closing row, so collecting must reach the end of the section.
  EXPECT_TRUE(holds(&shape->GetGeometryRow(0, 4)->Y));
  EXPECT_TRUE(holds(shape->GetGeometryRowCell(0, 2, 3)));
  EXPECT_TRUE(holds(&shape->m_Sections[0]->Filled));
  EXPECT_TRUE(holds(&shape->m_ShowText));
  EXPECT_TRUE(holds(&shape->m_TextBlock->TheText));
}

TEST(ShapeObjectText, ANewDrawingScaleLaysOutTheTextOfShapesOnEveryPage) {
  CDrawing drawing;
  std::vector<CShapeObject*> shapes;
  for (int i = 0; i < 2; ++i) {
    auto* page = new CMapPage;
    auto* root = new TestGroup;
    auto* shape = root->Add<CShapeObject>(1);
    shape->m_TextBlock->TheText.SetText("Two words");
    shape->m_TextBlock->TextWidth.SetDouble(1000);
    shapes.push_back(shape);
    page->SetRootGroup(root);
    drawing.AddPage(page);
  }
  // The test asks for no text layout itself; the scale is chosen, the ratio set and the update run
  // once, after both pages have joined the drawing.
  drawing.SetCustomScale();
  drawing.SetRatio("1", "4");
  drawing.UpdateScaleAndPageSize();
  for (CShapeObject* shape : shapes) {
    const CTextBlock& text = *shape->m_TextBlock;
    // Only a box with positive width and height is required, so the result does not hang on font
    // metrics. Checking both shapes shows that the update is not limited to one page.
    EXPECT_GT(text.m_TextMax.x - text.m_TextMin.x, 0.0);
    EXPECT_GT(text.m_TextMax.y - text.m_TextMin.y, 0.0);
  }
}

}  // namespace
