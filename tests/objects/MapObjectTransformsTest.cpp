// Frames of map objects: local, group, page and device coordinates through
// nested, turned and mirrored groups, moving the pin and placing it, and
// geometry rows and formula functions agreeing with the frames.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/CFormulaEngine.h"
#include "geometry/GeometryOwner.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

constexpr double kPi = std::numbers::pi;

// Writes the placement straight into the cells. ResetChildOffset comes last because the offset has
// to match the new local pin; a test that later changes LocPinX by itself goes on drawing with the
// old offset.
void Place(CMapObject& object, double originX, double originY, double angle, bool flipX, bool flipY, double pinX,
           double pinY) {
  CShapeCellBlock& cells = *object.GetTransformCells();
  cells.OriginX.SetDouble(originX);
  cells.OriginY.SetDouble(originY);
  cells.Angle.SetDouble(angle);
  cells.FlipX.SetValue(flipX ? 1 : 0);
  cells.FlipY.SetValue(flipY ? 1 : 0);
  cells.LocPinX.SetDouble(pinX);
  cells.LocPinY.SetDouble(pinY);
  object.ResetChildOffset();
}

// LocalToWorld fills out and returns its address; the point is copied on return, so the local
// variable does not outlive its use.
CDoublePoint ToWorld(const CMapObject& object, CDoublePoint local) {
  CDoublePoint out;
  return *object.LocalToWorld(&out, local);
}

CDoublePoint ToLocal(const CMapObject& object, CDoublePoint page) {
  CDoublePoint out;
  return *object.WorldToLocal(&out, page);
}

// The page point by walking the chain of frames one LocalToOuter at a time.
CDoublePoint ByChain(const CMapObject& object, CDoublePoint local) {
  CDoublePoint p = local;
  // Stops before the object with id 0, the page's root, or where there is no owning group. As p is
  // both input and output, each round starts from the previous frame's result. The stored world
  // transforms are not used, which makes this an independent check on LocalToWorld.
  for (const CMapObject* frame = &object; frame != nullptr && frame->GetObjectId() != 0;
       frame = frame->GetOwningGroup())
    frame->LocalToOuter(&p, nullptr, p.x, p.y);
  return p;
}

// Three groups deep under the page's root, each turned or mirrored.
struct Nested {
  // The root passes the frames down last, once the groups are placed. What the box stores is the
  // combined frame of the groups around it, not its own placement, so a test may place the box
  // again without another SetWorldTransform, but not a group.
  Nested() {
    g1 = page.root.Add<TestGroup>(1);
    g2 = g1->Add<TestGroup>(2);
    g3 = g2->Add<TestGroup>(3);
    box = g3->Add<TestBox>(4);
    Place(*g1, 300, 200, 0.3, true, false, 50, 40);
    Place(*g2, 40, 30, -kPi, false, true, 20, 10);
    Place(*g3, 10, 5, kPi / 2, true, true, 5, 5);
    box->m_Cells.Width.SetDouble(80);
    box->m_Cells.Height.SetDouble(40);
    page.root.SetWorldTransform(nullptr);
  }
  KindsPage page;
  TestGroup* g1;
  TestGroup* g2;
  TestGroup* g3;
  TestBox* box;
};

// Runs 4 angles, 4 flip combinations and 3 points; bit 0 of flips mirrors x and bit 1 mirrors y.
// The page point is checked against the chain walk and then mapped back, as a pair of matching
// errors in both directions would pass a round trip alone.
TEST(MapObjectFrames, LocalToWorldAndBackAgreeForEveryPlacement) {
  const double angles[] = {0, kPi / 2, -kPi, 0.3};
  const CDoublePoint points[] = {{0, 0}, {10, 20}, {-7.5, 3.25}};
  Nested nested;
  for (double angle : angles) {
    for (int flips = 0; flips < 4; ++flips) {
      Place(*nested.box, 12, -8, angle, (flips & 1) != 0, (flips & 2) != 0, 30, 15);
      // The offset that matches the pin would be (-30, -15). Using (-27.5, -16.5) shows that the
      // mapping goes by the stored offset and does not work it out from the pin.
      nested.box->SetChildOffset(-30 + 2.5, -15 - 1.5);  // an offset away from the pin
      for (CDoublePoint p : points) {
        const CDoublePoint page = ToWorld(*nested.box, p);
        const CDoublePoint chained = ByChain(*nested.box, p);
        EXPECT_NEAR(chained.x, page.x, 1e-9) << angle << " " << flips;
        EXPECT_NEAR(chained.y, page.y, 1e-9) << angle << " " << flips;
        const CDoublePoint back = ToLocal(*nested.box, page);
        EXPECT_NEAR(p.x, back.x, 1e-9) << angle << " " << flips;
        EXPECT_NEAR(p.y, back.y, 1e-9) << angle << " " << flips;
      }
    }
  }
}

TEST(MapObjectFrames, WorkedExamples) {
  TestBox box;
  Place(box, 100, 200, 0, false, false, 10, 20);
  // The local pin lands on the origin: (10, 20) less the pin is (0, 0), plus (100, 200).
  EXPECT_EQ(CDoublePoint(100, 200), ToWorld(box, {10, 20}));
  EXPECT_EQ(CDoublePoint(10, 20), ToLocal(box, {100, 200}));
  // FlipX mirrors local x before the turn.
  Place(box, 100, 200, 0, true, false, 0, 0);
  EXPECT_EQ(CDoublePoint(100 - 30, 200), ToWorld(box, {30, 0}));
  // The device point rounds through the context.
  KindsPage page;
  box.SetPageContext(&page.context);
  POINT device{};
  box.LocalToDevice(&device, {30, 0});
  // (70, 200) is the page point just found for local (30, 0), so the device point must be that
  // point put through the context's rounding.
  const POINT expected = page.context.PageToDevicePoint(CDoublePoint(70, 200));
  EXPECT_EQ(expected.x, device.x);
  EXPECT_EQ(expected.y, device.y);
}

// A mirrored frame reverses the turn of what is in it, so the member's 0.1 counts against the
// group's 0.4 and the result is 0.3.
TEST(MapObjectFrames, AFlippedGroupsAngleComposesWithTheMembersSign) {
  KindsPage page;
  auto* group = page.root.Add<TestGroup>(1);
  Place(*group, 0, 0, 0.4, true, false, 0, 0);
  auto* member = group->Add<TestBox>(2);
  member->m_Cells.Angle.SetDouble(0.1);
  page.root.SetWorldTransform(nullptr);
  EXPECT_EQ(-1, member->m_WorldTransform.m_signX);
  // This is the group's angle alone; the member's own 0.1 comes in when its transform is applied
  // below.
  EXPECT_DOUBLE_EQ(0.4, member->m_WorldTransform.m_angle);
  CPointTransform own;
  member->GetTransform(&own);
  own.Apply(&member->m_WorldTransform);
  EXPECT_NEAR(0.4 - 0.1, own.m_angle, 1e-12);
}

// Moving the pin changes the local pin, the origin and the child offset together, so that the
// drawing stays put. A guarded origin cell keeps its value, and the sample points must hold still
// in that case too.
TEST(MapObjectFrames, MovingThePinKeepsEveryPointWhereItWas) {
  struct Case {
    const char* name;
    bool guardX, guardY;
  };
  for (const Case& test : {Case{"free", false, false}, Case{"OriginX guarded", true, false},
                           Case{"both guarded", true, true}}) {
    SCOPED_TRACE(test.name);
    Nested nested;
    TestBox& box = *nested.box;
    Place(box, 12, -8, 0.7, true, false, 40, 20);
    if (test.guardX) box.m_Cells.OriginX.SetStateBits(CellUserFormula);
    if (test.guardY) box.m_Cells.OriginY.SetStateBits(CellUserFormula);
    const CDoublePoint samples[] = {{0, 0}, {80, 0}, {80, 40}, {13, 27}};
    std::vector<CDoublePoint> before;
    // Measured before the move, as are the origins and the target, because MovePinTo changes the
    // cells these are worked out from.
    for (CDoublePoint p : samples) before.push_back(ToWorld(box, p));
    const double originX = box.m_Cells.OriginX.GetValue();
    const double originY = box.m_Cells.OriginY.GetValue();
    const CDoublePoint target = ToWorld(box, {60, 10});

    box.MovePinTo(target);

    for (std::size_t i = 0; i < before.size(); ++i) {
      const CDoublePoint after = ToWorld(box, samples[i]);
      EXPECT_NEAR(before[i].x, after.x, 1e-9);
      EXPECT_NEAR(before[i].y, after.y, 1e-9);
    }
    // With neither origin free the pin cannot move at all, so the local pin keeps its 40 as well.
    if (test.guardX && test.guardY) {
      EXPECT_EQ(originX, box.m_Cells.OriginX.GetValue());
      EXPECT_EQ(originY, box.m_Cells.OriginY.GetValue());
      EXPECT_EQ(40, box.GetLocPinX());
      continue;
    }
    // OriginX must stay the same exactly when it is guarded. OriginY is free in both cases that
    // get here.
    EXPECT_EQ(test.guardX, box.m_Cells.OriginX.GetValue() == originX);
    EXPECT_NE(originY, box.m_Cells.OriginY.GetValue());
    // The local pin follows the size from now on.
    EXPECT_TRUE(box.m_Cells.LocPinX.HasKind(CellScaledReference));
    EXPECT_TRUE(box.m_Cells.LocPinY.HasKind(CellScaledReference));
    // The offset must already be right on return, with no update of it left pending.
    EXPECT_EQ(0u, box.GetStateFlags() & PendingUpdate::UpdateChildOffset);
    // With OriginX held the pin cannot reach the target, so its place is checked for the free box
    // alone.
    if (!test.guardX) {
      const CDoublePoint pin = ToWorld(box, {box.GetLocPinX(), box.GetLocPinY()});
      EXPECT_NEAR(target.x, pin.x, 1e-9);
      EXPECT_NEAR(target.y, pin.y, 1e-9);
    }
  }
}

TEST(MapObjectFrames, PlacingThePinSetsPlainOriginsOnly) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  Place(*box, 100, 50, 0.5, false, false, 20, 10);
  box->m_Cells.LocPinX.SetDouble(30);
  // Gives the flags a known value, so the comparison below shows that PlacePin neither adds nor
  // clears a pending bit.
  box->m_StateFlags = PendingUpdate::UpdateArea;
  // Origin goes where the moved local pin lies in the group's frame, drawn
  // with the old offset.
  CDoublePoint expected;
  // Must be worked out before PlacePin, which overwrites the origin it depends on. The offset
  // still belongs to pin x 20, so local x 30 lies 10 along the turned axis, and x becomes 100 + 10
  // * cos 0.5, about 108.78.
  box->LocalToOuter(&expected, nullptr, 30, 10);
  box->PlacePin();
  EXPECT_NEAR(expected.x, box->m_Cells.OriginX.GetValue(), 1e-9);
  EXPECT_NEAR(expected.y, box->m_Cells.OriginY.GetValue(), 1e-9);
  EXPECT_EQ(PendingUpdate::UpdateArea, box->GetStateFlags());

  // Origins that both hold formulas are left alone.
  auto* held = page.root.Add<TestBox>(2);
  Place(*held, 7, 8, 0, false, false, 1, 1);
  held->m_Cells.OriginX.SetFormula("Width");
  held->m_Cells.OriginY.SetFormula("Height");
  // With plain cells this would move OriginX to 7 + (5 - 1) = 11.
  held->m_Cells.LocPinX.SetDouble(5);
  held->PlacePin();
  EXPECT_EQ(7, held->m_Cells.OriginX.GetValue());
  EXPECT_EQ(8, held->m_Cells.OriginY.GetValue());
}

TEST(MapObjectFrames, GeometryRowsAndFormulaFunctionsUseTheRealFrames) {
  Nested nested;
  nested.page.page.highestId = 10;
  TestBox& box = *nested.box;
  Place(box, 12, -8, 0.2, false, true, 40, 20);
  box.AddSection({{0, 0}, {80, 0}, {80, 40}});
  nested.page.root.SetWorldTransform(nullptr);
  // Row 2 is the third point, (80, 40). The formulas below spell out the same numbers, so a change
  // to the section's points has to be made there too.
  CGeometryRow* row = box.GetGeometryRow(0, 2);
  ASSERT_NE(nullptr, row);
  const CDoublePoint local(row->X.GetValue(), row->Y.GetValue());
  const CDoublePoint page = ToWorld(box, local);
  // The services rows map through.
  const CDoublePoint viaRows = LocalToWorld(&box, local);
  EXPECT_NEAR(page.x, viaRows.x, 1e-9);
  EXPECT_NEAR(page.y, viaRows.y, 1e-9);
  // The formula functions.
  for (const char* formula : {"_WORLDX(80;40)", "_WORLDY(80;40)"}) {
    CDoubleCell probe;
    probe.AddKindMarks(CellNoReferences);
    probe.SetFormula(formula);
    ASSERT_TRUE(probe.CompileFormula(&box)) << formula;
    // The flag is shared by all evaluations, so it is set afresh before each one; a failure left
    // from earlier would otherwise be taken for this formula's.
    CFormulaEngine::SetEvaluationOk(true);
    const CFormulaValue value = GetFormulaEngine().Evaluate(probe.GetCompiledFormula());
    ASSERT_TRUE(CFormulaEngine::IsEvaluationOk()) << formula;
    // Character 6 of the text is the X or Y that ends the function's name, and it picks the
    // coordinate to compare.
    EXPECT_NEAR(formula[6] == 'X' ? page.x : page.y, value.m_number, 1e-9) << formula;
  }
  CDoubleCell local2;
  local2.AddKindMarks(CellNoReferences);
  CString text;
  // The page point goes through text with 12 decimals, so it is slightly rounded; the check on the
  // way back to local x 80 therefore allows 1e-6 instead of 1e-9.
  text.Format("_LOCALX(%.12f;%.12f)", page.x, page.y);
  local2.SetFormula(text);
  ASSERT_TRUE(local2.CompileFormula(&box));
  CFormulaEngine::SetEvaluationOk(true);
  EXPECT_NEAR(80, GetFormulaEngine().Evaluate(local2.GetCompiledFormula()).m_number, 1e-6);
}

}  // namespace
