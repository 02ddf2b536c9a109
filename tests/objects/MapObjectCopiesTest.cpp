// Copying the base part of map objects, taking over another object's state,
// the shadow-widened bounds and the small utilities: the central theme's
// picture size, layers with undo and the id tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// Adds a control row holding a plain x and returns it, so the caller can go on setting it up once
// the object holds it. Nothing here deletes the row.
CControlRow* ControlWithX(CMapObject& object, double x) {
  auto* row = new CControlRow;
  row->X.SetDouble(x);
  object.AddControlRow(row);
  return row;
}

// A source box of 100 × 40 with a row of each section, a hyperlink and a
// place in the tree and on the page, and a copy that already holds rows.
struct CopyFixture {
  CopyFixture() {
    parent = page.root.Add<TestBox>(3);
    source = page.root.Add<TestBox>(7);
    source->m_Cells.Width.SetDouble(100);
    source->m_Cells.Height.SetDouble(40);
    // A cell given as a share of another cell is evaluated by hand before its value is relied on:
    // here 0.5 × 40 gives 20.
    source->m_Cells.LocPinY.SetScaledReference(&source->m_Cells.Height, 0.5);
    source->m_Cells.LocPinY.ForceEvaluate();
    // The stored 25 already agrees with the reference set next, 0.25 × 100, so value and
    // proportion match when the row is copied.
    CControlRow* control = ControlWithX(*source, 25);
    control->X.SetScaledReference(&source->m_Cells.Width, 0.25);
    control->m_Comment = "branch";
    auto* point = new CConnectionPointRow;
    point->Y.SetDouble(40);
    point->Y.SetScaledReference(&source->m_Cells.Height, 1.0);
    source->AddConnectionPoint(point);
    source->AddVariable(new CVariableRow);
    source->AddAction(new CActionRow);
    source->m_pHyperlink = new CHyperlink;
    source->m_pHyperlink->m_Target = "http://example.org/";
    source->m_LineWeight = 4;
    // Bounds, state bits and the parent are set to values a fresh object does not have, so a copy
    // that wrongly took them over would show it.
    source->SetBoundsCorners(source->m_BoundsCorner1, CDoublePoint(500, 500));
    source->m_StateFlags = PendingUpdate::UpdateArea;
    parent->AddChild(source, false, nullptr);

    // The copy starts with two points but one row of each other kind. Replacing then leaves 1
    // point where appending would give 3, and 2 variables can only come from appending.
    copy.AddConnectionPoint(new CConnectionPointRow);
    copy.AddConnectionPoint(new CConnectionPointRow);
    ControlWithX(copy, 1);
    copy.AddVariable(new CVariableRow);
    copy.AddAction(new CActionRow);
  }
  // Members are destroyed in reverse order, so the copy goes before the page. The copy is never
  // added to the page, unlike the two boxes reached through the plain pointers.
  KindsPage page;
  TestBox* parent;
  TestBox* source;
  TestBox copy;
};

TEST(MapObjectCopies, CopyTakesTheBasePartAndRebasesProportionalCellsOnItsOwnSize) {
  CopyFixture f;
  EXPECT_EQ(&f.copy, f.copy.CopyFrom(f.source));

  EXPECT_EQ(7, f.copy.GetObjectId());
  EXPECT_EQ(4, f.copy.m_LineWeight);
  ASSERT_NE(nullptr, f.copy.m_pHyperlink);
  // Different pointers with equal text show that the hyperlink is duplicated, not shared between
  // the two objects.
  EXPECT_NE(f.source->m_pHyperlink, f.copy.m_pHyperlink);
  EXPECT_STREQ("http://example.org/", f.copy.m_pHyperlink->m_Target);
  // Connection points and controls are replaced, variables and actions
  // appended to those the copy had.
  EXPECT_EQ(1, f.copy.GetConnectionPointCount());
  ASSERT_EQ(1, f.copy.GetControlRowCount());
  EXPECT_EQ(2, f.copy.GetVariableCount());
  EXPECT_EQ(2, f.copy.GetActionCount());
  EXPECT_STREQ("branch", f.copy.GetControlRow(0)->m_Comment);
  // Tree, state and bounds stay the copy's own.
  EXPECT_EQ(nullptr, f.copy.GetParent());
  EXPECT_EQ(0u, f.copy.GetStateFlags());
  EXPECT_EQ(0.0, f.copy.m_BoundsCorner2.x);

  // The copied cells follow the copy's size, not the source's.
  f.copy.m_Cells.Width.SetDouble(200);
  // With the copy at 200 × 10, the control's x is 0.25 × 200 = 50, the pin's y 0.5 × 10 = 5 and
  // the point's y 1.0 × 10 = 10. A control still tied to the source's new width would read 250.
  f.copy.m_Cells.Height.SetDouble(10);
  f.source->m_Cells.Width.SetDouble(1000);
  CControlRow& control = *f.copy.GetControlRow(0);
  control.X.ForceEvaluate();
  f.copy.m_Cells.LocPinY.ForceEvaluate();
  f.copy.GetConnectionPoint(0)->Y.ForceEvaluate();
  EXPECT_DOUBLE_EQ(50, control.X.GetValue());
  EXPECT_DOUBLE_EQ(5, f.copy.m_Cells.LocPinY.GetValue());
  EXPECT_DOUBLE_EQ(10, f.copy.GetConnectionPoint(0)->Y.GetValue());
}

TEST(MapObjectCopies, ProportionalCellOfAZeroWidthCopyBecomesItsPlainValue) {
  CopyFixture f;
  // A width of 0 allows no proportion to be worked out for the control's 25, so the copied cell
  // has to fall back to the number itself.
  f.source->m_Cells.Width.SetDouble(0);
  f.source->GetControlRow(0)->X.SetDouble(25);
  f.copy.CopyFrom(f.source);
  CControlRow& control = *f.copy.GetControlRow(0);
  EXPECT_TRUE(control.X.HasKind(CellPlainValue));
  // A proportion of 0.25 that survived would now give 75, so a steady 25 shows that the link to
  // the width is gone.
  f.copy.m_Cells.Width.SetDouble(300);
  control.X.ForceEvaluate();
  EXPECT_DOUBLE_EQ(25, control.X.GetValue());
}

TEST(MapObjectCopies, CopiedLineKeepsItsEndsButNotItsGlue) {
  KindsPage page;
  auto* target = page.root.Add<TestBox>(2);
  auto* point = new CConnectionPointRow;
  target->AddConnectionPoint(point);
  auto* line = page.root.Add<TestLine>(5);
  line->LineEnds().BeginX.SetDouble(10);
  line->LineEnds().EndY.SetDouble(60);
  line->m_pGluedBegin = target;
  // The begin is linked to a cell owned by another object. The copy must come out without that
  // link and without the glued target, while plain end values and the connect type carry over.
  line->LineEnds().ConnectBegin.SetLinkedCell(&point->X);
  line->m_ConnectTypeEnd = 1;
  TestLine copy;
  copy.CopyFrom(line);
  EXPECT_EQ(0, copy.Is2D());
  EXPECT_DOUBLE_EQ(10, copy.PeekLineEnds().BeginX.GetValue());
  EXPECT_DOUBLE_EQ(60, copy.PeekLineEnds().EndY.GetValue());
  EXPECT_EQ(1, copy.m_ConnectTypeEnd);
  EXPECT_EQ(nullptr, copy.m_pGluedBegin);
  EXPECT_EQ(nullptr, copy.PeekLineEnds().ConnectBegin.GetLinkedCell());
}

TEST(MapObjectCopies, RowsACopyReplacesLeaveThePageRegistryFirst) {
  KindsPage page;
  page.page.highestId = 20;
  auto* source = page.root.Add<TestBox>(1);
  auto* copy = page.root.Add<TestBox>(2);
  copy->AddConnectionPoint(new CConnectionPointRow);
  copy->GetConnectionPoint(0)->X.SetDouble(8);
  auto* reader = page.root.Add<TestBox>(3);
  // Compiling a formula that names the copy's first connection point is what enters that point's x
  // cell in the page registry.
  reader->m_Cells.OriginX.SetFormula("ObjID2.Connect.X1*2");
  ASSERT_TRUE(reader->m_Cells.OriginX.CompileFormula(reader));
  // After the copy this pointer serves only as a lookup key. The row it pointed into has been
  // replaced, so it must not be dereferenced.
  CCell* replaced = &copy->GetConnectionPoint(0)->X;
  ASSERT_NE(nullptr, page.page.registry.FindNode(replaced));
  copy->CopyFrom(source);
  EXPECT_EQ(0, copy->GetConnectionPointCount());
  EXPECT_EQ(nullptr, page.page.registry.FindNode(replaced));
}

// Unlike CopyFrom, this leaves the target with no points or controls, even though both objects had
// some. One variable instead of two shows that variables are not appended either. The pin still
// follows the target's own width: 0.5 × 60 = 30.
TEST(MapObjectCopies, TakingOverAnotherObjectTakesItsIdAndDropsPointsAndControls) {
  CopyFixture f;
  f.source->m_Cells.LocPinX.SetScaledReference(&f.source->m_Cells.Width, 0.5);
  f.source->m_Cells.LocPinX.ForceEvaluate();
  f.copy.CopyAttributesFrom(f.source);
  EXPECT_EQ(7, f.copy.GetObjectId());
  EXPECT_EQ(0, f.copy.GetConnectionPointCount());
  EXPECT_EQ(0, f.copy.GetControlRowCount());
  EXPECT_EQ(1, f.copy.GetVariableCount());
  f.copy.m_Cells.Width.SetDouble(60);
  f.copy.m_Cells.LocPinX.ForceEvaluate();
  EXPECT_DOUBLE_EQ(30, f.copy.m_Cells.LocPinX.GetValue());
}

TEST(MapObjectCopies, ShadowWidensTheBoundsTowardItsOffset) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  box->SetBoundsCorners(CDoublePoint(0, 0), CDoublePoint(100, 50));
  // Each axis moves only the side its offset points to: +20 takes the right side from 100 to 120,
  // and -10 takes the low y from 0 to -10. The other two sides stay.
  page.drawing.ShadowOffsetX = 20;
  page.drawing.ShadowOffsetY = -10;
  box->ComputeShadowRect();
  EXPECT_EQ(CDoublePoint(0, 0), box->m_BoundsCorner1) << "no shadow, no change";
  box->m_ShadowPattern = 1;
  box->ComputeShadowRect();
  EXPECT_EQ(CDoublePoint(0, -10), box->m_BoundsCorner1);
  EXPECT_EQ(CDoublePoint(120, 50), box->m_BoundsCorner2);
}

TEST(MapObjectCopies, CornerBoundsOfATurnedBox) {
  TestBox box;
  box.m_Cells.Width.SetDouble(40);
  box.m_Cells.Height.SetDouble(20);
  box.m_Cells.OriginX.SetDouble(100);
  box.m_Cells.OriginY.SetDouble(100);
  // After a quarter turn the width runs along y, from 100 to 140, and the height toward lower x,
  // from 100 down to 80. The shift then adds 5 to x, giving 85 to 105.
  box.m_Cells.Angle.SetDouble(std::acos(-1.0) / 2);
  CDoublePoint low;
  CDoublePoint high;
  const CPointTransform shift(5, 0, 0, 1, 1);
  box.GetCornerBounds(&shift, &low, &high);
  EXPECT_NEAR(85, low.x, 1e-9);
  EXPECT_NEAR(100, low.y, 1e-9);
  EXPECT_NEAR(105, high.x, 1e-9);
  EXPECT_NEAR(140, high.y, 1e-9);
}

TEST(MapObjectCopies, CentralThemePictureIsBroughtIntoItsSizeRange) {
  struct Case {
    const char* name;
    int elementType;
    double width;
    double height;
    bool guardWidth;
    double expectWidth;
    double expectHeight;
  };
  // Both sides share one factor: 50 × 20 grows by 5 until its height is 100, and 2000 × 1000
  // shrinks to a quarter. A guarded width stays while the height is still raised to 100, but when
  // that width is 0 nothing changes. An unguarded width of 0 comes out as 0.5.
  const Case cases[] = {
      {"too small", 1, 50, 20, false, 250, 100},
      {"too large", 1, 2000, 1000, false, 500, 250},
      {"in range", 1, 200, 300, false, 200, 300},
      {"guarded width", 1, 50, 20, true, 50, 100},
      {"zero width", 1, 0, 20, false, 0.5, 100},
      {"guarded zero width", 1, 0, 20, true, 0, 20},
      {"not a central theme", 2, 50, 20, false, 50, 20},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh page, so no size or guard bit carries over from the case before.
    KindsPage page;
    auto* theme = page.root.Add<TestBox>(1);
    theme->SetElementType(c.elementType);
    theme->m_Cells.Width.SetDouble(c.width);
    theme->m_Cells.Height.SetDouble(c.height);
    if (c.guardWidth) theme->m_Cells.Width.SetStateBits(CellUserFormula);
    theme->FitCentralThemeImage();
    EXPECT_NEAR(c.expectWidth, theme->m_Cells.Width.GetValue(), 1e-9) << c.name;
    EXPECT_NEAR(c.expectHeight, theme->m_Cells.Height.GetValue(), 1e-9) << c.name;
  }
}

TEST(MapObjectCopies, SetLayerRecordsUndoOnlyWhenAskedWhileRecording) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  box->m_LayerIndex = 2;
  // The record flag is set but no undo step is open yet, so the layer simply changes.
  EXPECT_EQ(5, box->SetLayer(5, true, false)) << "not recording";
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  EXPECT_EQ(6, box->SetLayer(6, false, false));
  EXPECT_EQ(0, step->GetSize()) << "record flag clear";
  EXPECT_EQ(3, box->SetLayer(3, true, false));
  ASSERT_EQ(1, step->GetSize());
  EXPECT_EQ(120, step->GetAt(0)->GetCode());
  // The action carries the layer being left, 6, and not the new 3, since undo needs the old value.
  EXPECT_EQ(6, step->GetAt(0)->GetValue());
  EXPECT_EQ(box, step->GetAt(0)->GetTarget());
  page.drawing.GetUndoList()->DiscardStep();
}

TEST(MapObjectCopies, IdTablesKeepOrderAndStayInsideTheirBounds) {
  TestBox box;
  CDWordArray ids;
  for (DWORD id : {3u, 7u, 9u}) ids.Add(id);
  // A duplicate 7 is kept beside the first one. The -1 sorts to the front, so ids compare as
  // signed numbers although the array stores them unsigned, where -1 would be the largest.
  for (int id : {7, -1}) {
    box.SetObjectId(id);
    box.InsertObjectId(ids);
  }
  const std::vector<int> expected{-1, 3, 7, 7, 9};
  ASSERT_EQ(5, ids.GetSize());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(expected[i], static_cast<int>(ids[i])) << i;

  CArray<int, int> counters;
  counters.SetSize(4);
  // Only ids 0 to 3 have a counter. The ids -1, 4 and the largest int are passed over without
  // growing the array, 0 is counted once and 3 twice.
  for (int id : {-1, 0, 3, 3, 4, 2147483647}) {
    box.SetObjectId(id);
    box.CountObjectId(counters);
  }
  ASSERT_EQ(4, counters.GetSize());
  EXPECT_EQ(1, counters[0]);
  EXPECT_EQ(0, counters[1]);
  EXPECT_EQ(2, counters[3]);
}

}  // namespace
