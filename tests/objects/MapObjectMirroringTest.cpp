// Mirroring and flipping objects, handing them to another group, deleting
// selected connection points and control rows, and moving a control point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/CPodArray.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/MirrorUndoRecords.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// Rounded on purpose of matching the wrap: the mirrored angles are compared within 1e-12, and
// three turns of a more exact value would already differ by about 5e-10.
constexpr double kPi = 3.1415926535;
constexpr double kTurn = 6.283185307;

// A box that counts what the base asks of the kinds.
class CountingBox : public TestBox {
 public:
  // These overrides replace the real work with bookkeeping. In particular MoveControlHandle moves
  // nothing, so a control point stays where it was however often a test moves it.
  void InvalidateArea() override { ++invalidations; }
  void PrepareRegroup() override { ++regroups; }
  void MoveControlHandle(const CDoublePoint& page, int index, int recordUndo) override {
    // The batch depth is taken during the call, as it may be back to 0 once the caller returns. It
    // is -1 when the test has set no page.
    moves.push_back({page, index, recordUndo, m_pageOfBatch != nullptr ? m_pageOfBatch->GetBatchDepth() : -1});
  }
  struct Move {
    CDoublePoint page;
    int index;
    int recordUndo;
    int batchDepth;
  };
  int invalidations = 0;
  int regroups = 0;
  std::vector<Move> moves;
  CMapPage* m_pageOfBatch = nullptr;
};

// Keeps the order given and checks nothing, so tests can pass unsorted or out-of-range indexes.
CPodArray Selected(std::initializer_list<int> indexes) {
  CPodArray points;
  for (int index : indexes) points.Add(CSelectedPoint{0, 0, index});
  return points;
}

TEST(MapObjectMirror, BoxPinAndAngleAreMirrored) {
  struct Case {
    double angle;
    double expectAngle;
  };
  // The angle is negated and brought above -kPi by whole turns: 20 becomes -20 + 3 * 6.283185307,
  // about -1.15. Exactly kPi gives -kPi, which is outside the range and gains a turn. For 1e300
  // adding single turns would not change the double at all, so a remainder is needed.
  const Case cases[] = {{0.5, -0.5},
                        {-kPi, kPi},
                        {kPi, -kPi + kTurn},
                        {20.0, -20.0 + 3 * kTurn},
                        {1e300, std::fmod(-1e300, kTurn) + kTurn}};
  for (const Case& c : cases) {
    KindsPage page;
    auto* box = page.root.Add<TestBox>(1);
    box->m_Cells.OriginX.SetDouble(30);
    box->m_Cells.Angle.SetDouble(c.angle);
    box->MirrorX(50);
    // The distance to the mirror line is kept: 2 * 50 - 30 = 70.
    EXPECT_DOUBLE_EQ(70, box->m_Cells.OriginX.GetValue()) << c.angle;
    EXPECT_NEAR(c.expectAngle, box->m_Cells.Angle.GetValue(), 1e-12) << c.angle;
    EXPECT_GT(box->m_Cells.Angle.GetValue(), -kPi) << c.angle;
  }
  KindsPage page;
  auto* guarded = page.root.Add<TestBox>(1);
  guarded->m_Cells.OriginY.SetDouble(30);
  guarded->m_Cells.Angle.SetDouble(0.5);
  // A guarded flip cell stops the whole mirroring. Origin and angle stay too, although neither of
  // them is guarded.
  guarded->m_Cells.FlipY.SetStateBits(CellUserFormula);
  guarded->MirrorY(50);
  EXPECT_EQ(30, guarded->m_Cells.OriginY.GetValue());
  EXPECT_EQ(0.5, guarded->m_Cells.Angle.GetValue());
}

TEST(MapObjectMirror, MirroredLineLetsGoOfItsGlue) {
  KindsPage page;
  auto* begin = page.root.Add<TestBox>(1);
  auto* end = page.root.Add<TestBox>(2);
  auto* line = page.root.Add<TestLine>(3);
  line->LineEnds().BeginX.SetDouble(10);
  line->LineEnds().EndX.SetDouble(20);
  line->LineEnds().EndY.SetDouble(5);
  line->m_pGluedBegin = begin;
  line->m_pGluedEnd = end;
  line->m_ConnectTypeBegin = 1;
  line->m_ConnectTypeEnd = 1;
  page.context.AddConnection(line, begin);
  page.context.AddConnection(line, end);

  // This line stands alone, without page or group. Without the guard its begin would go from 10 to
  // -10.
  TestLine frozen;
  frozen.LineEnds().BeginX.SetDouble(10);
  frozen.m_Cells.FlipX.SetStateBits(CellUserFormula);
  frozen.MirrorX(0);
  EXPECT_EQ(10, frozen.PeekLineEnds().BeginX.GetValue()) << "a guarded flip keeps even a line";

  // A line is mirrored through its ends, not its pin. Only the x cells change sign about 0; EndY
  // keeps its 5.
  line->MirrorX(0);
  EXPECT_EQ(-10, line->PeekLineEnds().BeginX.GetValue());
  EXPECT_EQ(-20, line->PeekLineEnds().EndX.GetValue());
  EXPECT_EQ(5, line->PeekLineEnds().EndY.GetValue());
  EXPECT_EQ(nullptr, line->m_pGluedBegin);
  EXPECT_EQ(nullptr, line->m_pGluedEnd);
  EXPECT_EQ(0, line->m_ConnectTypeBegin);
  EXPECT_EQ(0, line->m_ConnectTypeEnd);
  CMapObjectArray connectors;
  page.context.GetConnectorsOf(begin, connectors);
  page.context.GetConnectorsOf(end, connectors);
  EXPECT_EQ(0, connectors.GetSize());
  const UINT flags = line->GetStateFlags();
  // No glue update may stay pending, or a later one could work on ends that no longer have a
  // target.
  EXPECT_EQ(0u, flags & (PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue));
  EXPECT_NE(0u, flags & (1u << 8));
}

TEST(MapObjectMirror, FlippingTwiceRestoresAndEachFlipRecordsItsLine) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  box->m_Cells.OriginX.SetDouble(30);
  box->m_Cells.Angle.SetDouble(0.4);
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  // Flipping mirrors the object and toggles the flip cell. About the same line it is its own
  // inverse: 30 goes to 70 and back, 0.4 to -0.4 and back.
  box->FlipHorizontal(50);
  EXPECT_TRUE(box->m_Cells.FlipX.IsTrue());
  EXPECT_DOUBLE_EQ(70, box->m_Cells.OriginX.GetValue());
  box->FlipHorizontal(50);
  EXPECT_FALSE(box->m_Cells.FlipX.IsTrue());
  EXPECT_DOUBLE_EQ(30, box->m_Cells.OriginX.GetValue());
  EXPECT_DOUBLE_EQ(0.4, box->m_Cells.Angle.GetValue());
  ASSERT_EQ(2, step->GetSize());
  EXPECT_EQ(UndoFlipHorizontal, step->GetAt(0)->GetCode());
  auto* record = dynamic_cast<CFlipUndoRecord*>(step->GetAt(0)->GetRecord());
  ASSERT_NE(nullptr, record);
  // The record keeps the mirror line, since the flip can only be reversed about the same one.
  EXPECT_EQ(50, record->m_Line);

  auto* line = page.root.Add<TestLine>(2);
  line->LineEnds().BeginY.SetDouble(10);
  // The lock is tested before anything is written or recorded: end, flip cell and step all stay as
  // they were.
  line->m_Protection = LockFlipY;
  line->FlipVertical(0);
  EXPECT_EQ(10, line->PeekLineEnds().BeginY.GetValue());
  EXPECT_FALSE(line->m_Cells.FlipY.IsTrue());
  EXPECT_EQ(2, step->GetSize()) << "a locked flip records nothing";
  page.drawing.GetUndoList()->DiscardStep();
}

TEST(MapObjectMirror, MovingToAnotherGroupKeepsThePageAngle) {
  struct Case {
    const char* name;
    double groupAngle;
    bool groupFlipX;
    double angle;
    double expect;
  };
  // The new group is neither turned nor flipped, so the expected angle is the one on the page. 0.5
  // + 3.0 = 3.5 exceeds kPi and loses a turn, -4.0 gains one, and under a flipped group the box's
  // angle is subtracted: 0.5 - 0.2 = 0.3.
  const Case cases[] = {
      {"sum wraps", 0.5, false, 3.0, 3.5 - kTurn},
      {"one flip subtracts", 0.5, true, 0.2, 0.3},
      {"sum low wraps", -2.0, false, -2.0, -4.0 + kTurn},
  };
  for (const Case& c : cases) {
    KindsPage page;
    auto* from = page.root.Add<TestGroup>(1);
    from->m_Cells.OriginX.SetDouble(100);
    from->m_Cells.Angle.SetDouble(c.groupAngle);
    from->m_Cells.FlipX.SetValue(c.groupFlipX ? 1 : 0);
    auto* to = page.root.Add<TestGroup>(2);
    to->m_Cells.OriginX.SetDouble(40);
    auto* box = from->Add<TestBox>(3);
    box->m_Cells.Angle.SetDouble(c.angle);
    box->MoveToGroup(to);
    EXPECT_NEAR(c.expect, box->m_Cells.Angle.GetValue(), 1e-9) << c.name;
    EXPECT_EQ(to, box->GetOwningGroup()) << c.name;
    // The world transform has to follow the new owner, otherwise the box would still be placed by
    // the frame of the group it left.
    EXPECT_EQ(to->GetLocalFrame(), box->m_WorldTransform) << c.name;
  }
}

TEST(MapObjectMirror, MovingToAnotherGroupConvertsUnguardedPlacementToThePage) {
  KindsPage page;
  auto* from = page.root.Add<TestGroup>(1);
  from->m_Cells.OriginX.SetDouble(100);
  from->m_Cells.OriginY.SetDouble(200);
  auto* box = from->Add<TestBox>(3);
  box->m_Cells.OriginX.SetDouble(5);
  box->m_Cells.OriginY.SetDouble(6);
  // Each placement cell is judged by itself: the guarded x keeps its local 5, while y is converted
  // to 200 + 6 = 206.
  box->m_Cells.OriginX.SetStateBits(CellUserFormula);
  box->MoveToGroup(&page.root);
  EXPECT_EQ(5, box->m_Cells.OriginX.GetValue());
  EXPECT_EQ(206, box->m_Cells.OriginY.GetValue());

  auto* line = from->Add<CountingBox>(4);
  // Marking the counting box as a line takes it through the line's path, where the ends are
  // converted instead of the pin: 1 + 100 = 101 and 2 + 200 = 202.
  line->m_Is2D = 0;
  line->LineEnds().BeginX.SetDouble(1);
  line->LineEnds().EndY.SetDouble(2);
  line->SetStateFlags(PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue);
  line->MoveToGroup(&page.root);
  EXPECT_EQ(1, line->regroups);
  EXPECT_EQ(101, line->PeekLineEnds().BeginX.GetValue());
  EXPECT_EQ(202, line->PeekLineEnds().EndY.GetValue());
  EXPECT_EQ(0u, line->GetStateFlags() & (PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue));
  // The members left their old group's list only in the group kind.
  from->m_Members.clear();
  // The list has to be cleared before these deletes so that the old group keeps no pointers to
  // freed objects.
  delete box;
  delete line;
}

class MapObjectPointDeletion : public ::testing::Test {
 protected:
  void SetUp() override {
    box = page.root.Add<CountingBox>(1);
    // Each row's x tells its original index, i for connection points and 10 + i for control rows,
    // so the tests can see which rows are left after a deletion.
    for (int i = 0; i < 5; ++i) {
      auto* point = new CConnectionPointRow;
      point->X.SetDouble(i);
      box->AddConnectionPoint(point);
      auto* control = new CControlRow;
      control->X.SetDouble(10 + i);
      box->AddControlRow(control);
    }
  }
  KindsPage page;
  CountingBox* box = nullptr;
};

TEST_F(MapObjectPointDeletion, SelectedConnectionPointsGoAndTheirLinesLetGo) {
  auto* line = page.root.Add<TestLine>(2);
  line->m_pGluedBegin = box;
  line->LineEnds().ConnectBegin.SetLinkedCell(&box->GetConnectionPoint(3)->X);
  page.context.AddConnection(line, box);
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  // Kept to show that undo brings back the same row object and not a copy, so a pointer to the row
  // or its cells is good again.
  CConnectionPointRow* former3 = box->GetConnectionPoint(3);
  box->m_HitIndex = 2;
  // Index 17 has no row and is skipped without spoiling the rest. Kind 8 stands for connection
  // points and 9 for control rows. Rows 0, 2 and 4 remain, hence 2 * i below.
  EXPECT_EQ(1, box->DeletePoints(Selected({1, 3, 17}), 8));
  ASSERT_EQ(3, box->GetConnectionPointCount());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(2 * i, box->GetConnectionPoint(i)->X.GetValue()) << i;
  // The indexes have shifted, so a remembered hit could now mean another row; it is reset even
  // though row 2 itself was kept.
  EXPECT_EQ(-1, box->m_HitIndex);
  EXPECT_EQ(nullptr, line->m_pGluedBegin);
  // Undo applies the first action first: row 1 goes back, then row 3; the
  // line's glue to row 3 is recorded to come back with it.
  ASSERT_EQ(3, step->GetSize());
  std::vector<CUndoAction*> rows;
  int glue = 0;
  for (INT_PTR i = 0; i < step->GetSize(); ++i) {
    // The glue record is only counted; its place among the row records is not checked.
    if (step->GetAt(i)->GetCode() == UndoGlueBegin)
      ++glue;
    else
      rows.push_back(step->GetAt(i));
  }
  EXPECT_EQ(1, glue);
  ASSERT_EQ(2u, rows.size());
  // The lower row must go back first: 0 2 4 becomes 0 1 2 4 and then 0 1 2 3 4. The other way
  // round, row 3 would land behind row 4.
  const int expectIndex[] = {1, 3};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(UndoInsertConnectionPoint, rows[i]->GetCode());
    auto* record = dynamic_cast<CRowUndo<CConnectionPointRow>*>(rows[i]->GetRecord());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(expectIndex[i], record->index);
    // Releasing the row hands it from the record to the box, so discarding the step later does not
    // free it.
    ASSERT_TRUE(box->InsertConnectionPointRow(record->row.release(), record->index));
  }
  ASSERT_EQ(5, box->GetConnectionPointCount());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(i, box->GetConnectionPoint(i)->X.GetValue()) << i;
  EXPECT_EQ(former3, box->GetConnectionPoint(3));
  page.drawing.GetUndoList()->DiscardStep();
}

TEST_F(MapObjectPointDeletion, ControlRowsWithoutUndoAndRefusedRequests) {
  // A kind that is neither 8 nor 9 and an empty selection are both refused with 0, before anything
  // is deleted or invalidated.
  EXPECT_EQ(0, box->DeletePoints(Selected({1}), 7));
  EXPECT_EQ(0, box->DeletePoints(CPodArray(), 9));
  EXPECT_EQ(0, box->invalidations);
  EXPECT_EQ(5, box->GetControlRowCount());
  // The selection is unsorted and no undo step is open; the rows with x 11, 12 and 13 remain.
  EXPECT_EQ(1, box->DeletePoints(Selected({4, 0}), 9));
  ASSERT_EQ(3, box->GetControlRowCount());
  EXPECT_EQ(11, box->GetControlRow(0)->X.GetValue());
  EXPECT_EQ(13, box->GetControlRow(2)->X.GetValue());
  EXPECT_EQ(5, box->GetConnectionPointCount());
}

TEST_F(MapObjectPointDeletion, MovingAControlPointRecordsWhereItWas) {
  box->m_pageOfBatch = &page.page;
  box->m_Cells.OriginX.SetDouble(100);
  CUndoStep* step = page.drawing.GetUndoList()->BeginStep();
  // With false the move runs in whatever batch the caller has open, here none; with true it opens
  // one around the move and closes it again, so the depth is 1 inside and 0 afterwards.
  box->MoveControlPointTo(CDoublePoint(7, 8), 2, false);
  box->MoveControlPointTo(CDoublePoint(9, 9), 2, true);
  ASSERT_EQ(2u, box->moves.size());
  EXPECT_EQ(0, box->moves[0].batchDepth) << "the caller's batch edit";
  EXPECT_EQ(1, box->moves[1].batchDepth);
  EXPECT_EQ(0, page.page.GetBatchDepth());
  EXPECT_EQ(CDoublePoint(7, 8), box->moves[0].page);
  EXPECT_EQ(1, box->moves[0].recordUndo);
  ASSERT_EQ(2, step->GetSize());
  EXPECT_EQ(UndoMoveControlHandle, step->GetAt(0)->GetCode());
  auto* record = dynamic_cast<CControlPointUndo*>(step->GetAt(0)->GetRecord());
  ASSERT_NE(nullptr, record);
  // The point is stored in page coordinates, 100 + 12 = 112 for row 2. Index 0 is the second move,
  // and it has the same point as the first because the counting box never moves the row.
  EXPECT_EQ(CDoublePoint(112, 0), record->point);
  EXPECT_EQ(2, record->index);
  page.drawing.GetUndoList()->DiscardStep();
}

}  // namespace
