// Growing, moving and turning an object by a delta with undo 13, 42 and 11,
// the protection tests that refuse a side, and the printable-area test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

constexpr double kPi = std::numbers::pi;

// A 100 × 50 box whose pin sits in its middle at (200, 100), so that its
// frame runs from (150, 75) to (250, 125); the undo list records.
class DeltaEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    box = page.root.Add<TestBox>(1);
    box->m_Cells.Width.SetDouble(100);
    box->m_Cells.Height.SetDouble(50);
    box->m_Cells.LocPinX.SetScaledReference(&box->m_Cells.Width, 0.5);
    box->m_Cells.LocPinY.SetScaledReference(&box->m_Cells.Height, 0.5);
    box->m_Cells.LocPinX.ForceEvaluate();
    box->m_Cells.LocPinY.ForceEvaluate();
    box->m_Cells.OriginX.SetDouble(200);
    box->m_Cells.OriginY.SetDouble(100);
    box->ResetChildOffset();
    step = list().BeginStep();
  }
  void TearDown() override { list().DiscardStep(); }
  CUndoList& list() { return *page.drawing.GetUndoList(); }

  CDoublePoint Corner(double x, double y) {
    CDoublePoint out;
    box->LocalToWorld(&out, CDoublePoint(x, y));
    return out;
  }
  double W() { return box->m_Cells.Width.GetValue(); }
  double H() { return box->m_Cells.Height.GetValue(); }
  // The newest action of the step, taken out of it.
  std::unique_ptr<CUndoAction> TakeNewest() { return step->ReplaceAt(0, nullptr); }

  KindsPage page;
  TestBox* box = nullptr;
  CUndoStep* step = nullptr;
};

TEST_F(DeltaEdits, ResizeKeepsTheAnchoredSideInPlace) {
  struct Case {
    double dw, dh;
    int anchorX, anchorY;
    double width, height;
    // The local point whose page position must not move.
    double fixedX, fixedY;
  };
  const Case cases[] = {
      {20, 10, 1, 1, 120, 60, 0, 0},   // near sides stay
      {20, 10, -1, -1, 120, 60, 1, 1},  // far sides stay: the box grows left and up
      {20, 10, 0, 0, 120, 60, 0.5, 0.5},
      {-40, 0, -1, 1, 60, 50, 1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    const CDoublePoint before = Corner(c.fixedX * W(), c.fixedY * H());
    ASSERT_EQ(box->ResizeBy(c.dw, c.dh, c.anchorX, c.anchorY), 1);
    EXPECT_DOUBLE_EQ(W(), c.width);
    EXPECT_DOUBLE_EQ(H(), c.height);
    const CDoublePoint after = Corner(c.fixedX * W(), c.fixedY * H());
    EXPECT_NEAR(after.x, before.x, 1e-9) << c.dw << "," << c.anchorX;
    EXPECT_NEAR(after.y, before.y, 1e-9) << c.dh << "," << c.anchorY;
    // The pin follows to the middle of the new frame.
    const CDoublePoint pin = Corner(W() / 2, H() / 2);
    EXPECT_NEAR(box->m_Cells.OriginX.GetValue(), pin.x, 1e-9);
    EXPECT_NEAR(box->m_Cells.OriginY.GetValue(), pin.y, 1e-9);
    EXPECT_NE(box->m_StateFlags & PendingUpdate::UpdateSizeInGroup, 0u);
    TearDown();
  }
}

// A pin given by a typed formula of the size (a central theme's
// "Width*0.5") or by plain values is under the new size as soon as the
// resize returns: a reader of the pin evaluated in the same batch must not
// see the frame's corner in its place. The typed formula is placed once
// more after the batch, in case it reads what the batch changes.
TEST_F(DeltaEdits, ResizeLeavesThePinPlacedWhateverHoldsIt) {
  struct Case {
    const char* pinX;
    const char* pinY;
    double localX, localY;
    bool placedAgain;
  };
  const Case cases[] = {
      {"Width*0.5", "Height*0.5", 60, 25, true},
      {nullptr, nullptr, 50, 25, false},  // plain: the pin keeps its local place
  };
  for (const Case& c : cases) {
    SetUp();
    for (auto [cell, formula] : {std::pair{&box->m_Cells.LocPinX, c.pinX}, std::pair{&box->m_Cells.LocPinY, c.pinY}}) {
      if (formula != nullptr) {
        topic_formulas::WriteFormula(box, *cell, CString(formula));
        cell->ForceEvaluate();
      } else {
        cell->ClearFormula();
      }
    }
    const CDoublePoint corner = Corner(0, 0);
    ASSERT_EQ(box->ResizeBy(20, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ(box->m_Cells.LocPinX.GetValue(), c.localX);
    EXPECT_DOUBLE_EQ(box->m_Cells.OriginX.GetValue(), corner.x - 10 + c.localX) << (c.pinX ? c.pinX : "plain");
    EXPECT_DOUBLE_EQ(box->m_Cells.OriginY.GetValue(), corner.y + c.localY);
    const CDoublePoint pin = Corner(c.localX, c.localY);
    EXPECT_NEAR(pin.x, box->m_Cells.OriginX.GetValue(), 1e-9) << "the local frame must put the pin where its cell says";
    EXPECT_EQ((box->m_StateFlags & PendingUpdate::UpdatePinPlacement) != 0, c.placedAgain);
    TearDown();
  }
}

TEST_F(DeltaEdits, LockedAspectKeepsTheProportions) {
  box->m_Protection = LockAspect;
  ASSERT_EQ(box->ResizeBy(10, 0, 1, 1), 1);
  EXPECT_DOUBLE_EQ(W(), 110);
  EXPECT_DOUBLE_EQ(H(), 55);
  ASSERT_EQ(box->ResizeBy(0, 11, 1, 1), 1);
  EXPECT_DOUBLE_EQ(W(), 132);
  EXPECT_DOUBLE_EQ(H(), 66);
  // A side of 0 has no proportion to keep: nothing changes, no NaN.
  box->m_Cells.Width.SetDouble(0);
  EXPECT_EQ(box->ResizeBy(10, 0, 1, 1), 0);
  EXPECT_EQ(W(), 0);
  EXPECT_EQ(H(), 66);
}

TEST_F(DeltaEdits, ARefusedSideNeverChanges) {
  struct Case {
    int protection;
    bool guardWidth;
    int changed;
    double width, height;
  };
  const Case cases[] = {
      {LockWidth, false, 1, 100, 60},
      {0, true, 1, 100, 60},
      {LockHeight, false, 1, 120, 50},
      {LockWidth | LockAspect, false, 0, 100, 50},
      {LockAspect, true, 0, 100, 50},
      {LockWidth | LockHeight, false, 0, 100, 50},
  };
  for (const Case& c : cases) {
    SetUp();
    box->m_Protection = c.protection;
    if (c.guardWidth) box->m_Cells.Width.SetStateBits(CellUserFormula);
    EXPECT_EQ(box->ResizeBy(20, 10, 1, 1), c.changed) << c.protection;
    EXPECT_DOUBLE_EQ(W(), c.width) << c.protection;
    EXPECT_DOUBLE_EQ(H(), c.height) << c.protection;
    EXPECT_EQ(step->GetSize() != 0, c.changed != 0) << c.protection;
    TearDown();
  }
  auto* line = page.root.Add<TestLine>(2);
  EXPECT_EQ(line->ResizeBy(10, 10, 1, 1), 0);
}

TEST_F(DeltaEdits, ResizeIsUndoneAndRedone) {
  const CDoublePoint corner = Corner(0, 0);
  ASSERT_EQ(box->ResizeBy(40, 20, -1, -1), 1);
  ASSERT_GE(step->GetSize(), 1);
  std::unique_ptr<CUndoAction> action = TakeNewest();
  ASSERT_EQ(action->GetCode(), UndoTransformValues);
  auto* record = dynamic_cast<CResizeUndoRecord*>(action->GetRecord());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_Width, 100);
  EXPECT_EQ(record->m_Height, 50);
  EXPECT_EQ(record->m_OriginX, 200);
  EXPECT_EQ(record->m_LocalOffset.x, -50);

  ASSERT_TRUE(ApplyTransformUndoAction(*action));
  EXPECT_EQ(W(), 100);
  EXPECT_EQ(H(), 50);
  EXPECT_NEAR(Corner(0, 0).x, corner.x, 1e-9);
  EXPECT_NEAR(Corner(0, 0).y, corner.y, 1e-9);
  ASSERT_TRUE(ApplyTransformUndoAction(*action));
  EXPECT_EQ(W(), 140);
  EXPECT_EQ(H(), 70);

  // Once the object is gone the action does nothing.
  page.root.m_Members.pop_back();
  delete box;
  box = nullptr;
  EXPECT_FALSE(ApplyTransformUndoAction(*action));
}

TEST_F(DeltaEdits, MoveByMovesOnlyWhatMayMove) {
  box->MoveBy(0, 0);
  EXPECT_EQ(step->GetSize(), 0);
  box->m_Protection = LockMoveX;
  box->MoveBy(5, 7);
  EXPECT_EQ(box->m_Cells.OriginX.GetValue(), 200);
  EXPECT_EQ(box->m_Cells.OriginY.GetValue(), 107);
  ASSERT_EQ(step->GetSize(), 1);
  std::unique_ptr<CUndoAction> action = TakeNewest();
  ASSERT_EQ(action->GetCode(), UndoMoveBy);
  auto* record = dynamic_cast<CMoveUndoRecord*>(action->GetRecord());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_Dx, 0);
  EXPECT_EQ(record->m_Dy, -7);

  box->m_Protection = 0;
  ASSERT_TRUE(ApplyTransformUndoAction(*action));
  EXPECT_EQ(box->m_Cells.OriginX.GetValue(), 200);
  EXPECT_EQ(box->m_Cells.OriginY.GetValue(), 100);
  ASSERT_TRUE(ApplyTransformUndoAction(*action));
  EXPECT_EQ(box->m_Cells.OriginY.GetValue(), 107);
  // A guarded origin is not moved either.
  box->m_Cells.OriginY.SetStateBits(CellUserFormula);
  box->MoveBy(0, 3);
  EXPECT_EQ(box->m_Cells.OriginY.GetValue(), 107);
}

// A drag leaves the pin at 0.1 after steps summing to 0.36; undone by the
// sum it stands at -0.26, and -0.26 + 0.36 is not 0.1 in doubles. The redo
// puts it back on 0.1 itself; the locked y stays.
TEST_F(DeltaEdits, AMoveRedoesToThePlaceItsUndoLeft) {
  box->m_Cells.OriginX.SetDouble(0.1);
  ASSERT_NE(0.1 - 0.36 + 0.36, 0.1);
  auto record = std::make_unique<CMoveUndoRecord>();
  record->m_ObjectHandle = box->GetHandle();
  record->m_Dx = -0.36;
  CUndoAction action(UndoMoveBy, box, std::move(record));
  ASSERT_TRUE(ApplyTransformUndoAction(action));
  EXPECT_EQ(box->m_Cells.OriginX.GetValue(), 0.1 - 0.36);
  box->m_Cells.OriginY.SetDouble(130);
  ASSERT_TRUE(ApplyTransformUndoAction(action));
  EXPECT_EQ(box->m_Cells.OriginX.GetValue(), 0.1);
  EXPECT_EQ(box->m_Cells.OriginY.GetValue(), 130);
}

TEST_F(DeltaEdits, RotateByIsARelativeTurn) {
  box->m_Cells.Angle.SetDouble(3 * kPi / 4);
  box->RotateBy(kPi / 2);
  EXPECT_NEAR(box->m_Cells.Angle.GetValue(), -3 * kPi / 4, 1e-9);
  // A turn equal to the present angle still turns.
  box->m_Cells.Angle.SetDouble(0.5);
  box->RotateBy(0.5);
  EXPECT_DOUBLE_EQ(box->m_Cells.Angle.GetValue(), 1.0);

  std::unique_ptr<CUndoAction> action = TakeNewest();
  ASSERT_EQ(action->GetCode(), UndoRotateBy);
  auto* record = dynamic_cast<CRotateUndoRecord*>(action->GetRecord());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_Turn, -0.5);
  EXPECT_EQ(record->m_OriginX, 200);
  ASSERT_TRUE(ApplyTransformUndoAction(*action));
  EXPECT_DOUBLE_EQ(box->m_Cells.Angle.GetValue(), 0.5);
  ASSERT_TRUE(ApplyTransformUndoAction(*action));
  EXPECT_DOUBLE_EQ(box->m_Cells.Angle.GetValue(), 1.0);

  const INT_PTR before = step->GetSize();
  box->m_Protection = LockRotate;
  box->RotateBy(1.0);
  EXPECT_DOUBLE_EQ(box->m_Cells.Angle.GetValue(), 1.0);
  EXPECT_EQ(step->GetSize(), before);
}

TEST_F(DeltaEdits, PermissionTestsReadLocksAndGuards) {
  EXPECT_TRUE(box->CanResizeWidth() && box->CanResizeHeight() && box->CanMoveX() && box->CanMoveY() &&
              box->CanRotate());
  box->m_Protection = LockWidth | LockMoveY | LockRotate;
  EXPECT_FALSE(box->CanResizeWidth());
  EXPECT_TRUE(box->CanResizeHeight());
  EXPECT_TRUE(box->CanMoveX());
  EXPECT_FALSE(box->CanMoveY());
  EXPECT_FALSE(box->CanRotate());
  box->m_Protection = 0;
  box->m_Cells.OriginX.SetStateBits(CellUserFormula);
  box->m_Cells.Height.SetStateBits(CellUserFormula);
  EXPECT_FALSE(box->CanMoveX());
  EXPECT_FALSE(box->CanResizeHeight());
  box->m_Is2D = 0;
  EXPECT_FALSE(box->CanResizeWidth());
}

TEST_F(DeltaEdits, SizeLockKindsCombine) {
  struct Case {
    int protection;
    int locked;
  };
  for (const Case& c : {Case{LockAspect, 0}, Case{LockAspect | LockWidth, 1}, Case{LockAspect | LockHeight, 1},
                        Case{LockWidth | LockHeight, 1}, Case{LockWidth, 0}}) {
    box->m_Protection = c.protection;
    EXPECT_EQ(box->IsLocked(10), c.locked) << c.protection;
  }
  box->m_Protection = LockFlipY;
  EXPECT_EQ(box->IsLocked(13), 1);
  EXPECT_EQ(box->IsLocked(2), 0);
  EXPECT_EQ(box->IsLocked(14), 0);
}

TEST_F(DeltaEdits, ExtendsBeyondUnlessInsideOrNotPrinted) {
  box->SetBoundsCorners(CDoublePoint(10, 20), CDoublePoint(110, 70));
  struct Case {
    CDoubleRect area;
    bool beyond;
  };
  // CDoubleRect is left, right, top, bottom.
  for (const Case& c : {Case{CDoubleRect(10, 110, 20, 70), false}, Case{CDoubleRect(0, 200, 0, 200), false},
                        Case{CDoubleRect(11, 110, 20, 70), true}, Case{CDoubleRect(10, 110, 20, 69.5), true}}) {
    EXPECT_EQ(box->ExtendsBeyond(c.area), c.beyond) << c.area.left << " " << c.area.bottom;
  }
  box->m_TypeWord |= NonPrinting;
  EXPECT_FALSE(box->ExtendsBeyond(CDoubleRect(50, 60, 50, 60)));
}

}  // namespace
