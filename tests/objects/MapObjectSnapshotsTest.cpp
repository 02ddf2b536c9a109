// Connector snapshots taken when a drag starts and restored when it is
// cancelled, swapping the ends of a line, and whether a line moves on its
// own with a selection.
#include <gtest/gtest.h>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/mapobject/MirrorUndoRecords.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// Looks at the page context's own record, not at the line's glue pointers, so a test can tell a
// line that merely points at a target from one the context lists for it.
bool IsRegistered(CPageContext& context, CMapObject* target, CMapObject* line) {
  CMapObjectArray connectors;
  context.GetConnectorsOf(target, connectors);
  for (int i = 0; i < connectors.GetSize(); ++i)
    if (connectors[i] == line) return true;
  return false;
}

// Sets, compiles and evaluates, in that order, so the cell's value is current on return. A failing
// ASSERT_TRUE leaves this helper alone: evaluation is skipped and the calling test runs on.
void Compile(CMapObject& object, CCell& cell, const char* formula) {
  cell.SetFormula(formula);
  ASSERT_TRUE(cell.CompileFormula(&object)) << formula;
  cell.ForceEvaluate();
}

TEST(ConnectorSnapshots, BoxOriginsGetTheirFormulasOrPlainValuesBack) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  box->m_Cells.Width.SetDouble(10);
  Compile(*box, box->m_Cells.OriginX, "Width*2");
  box->m_Cells.OriginY.SetDouble(7);
  auto snapshot = box->TakeConnectorSnapshot();

  // The drag frees OriginX and writes a formula into OriginY.
  box->m_Cells.OriginX.ClearFormula();
  box->m_Cells.OriginX.SetDouble(55);
  Compile(*box, box->m_Cells.OriginY, "Width*3");
  // The width changes after the snapshot so that a recalculated origin can be told from a
  // remembered one: OriginX was 20 when saved.
  box->m_Cells.Width.SetDouble(12);
  box->RestoreConnectorSnapshot(*snapshot);

  EXPECT_STREQ("Width*2", box->m_Cells.OriginX.GetFormula());
  // 12 * 2: the formula comes back and is worked out with the present width. Putting back the
  // saved value would give 20, leaving the cell alone 55.
  EXPECT_EQ(24, box->m_Cells.OriginX.GetValue());
  EXPECT_TRUE(box->m_Cells.OriginY.HasKind(CellPlainValue));
  EXPECT_TRUE(box->m_Cells.OriginY.GetFormula().IsEmpty());
  EXPECT_EQ(7, box->m_Cells.OriginY.GetValue());
}

// Each expected byte is the saved one with 0x11 ored in: 0x08 gives 0x19, 0x80 gives 0x91, 0x09
// gives 0x19 and 0x01 gives 0x11.
TEST(ConnectorSnapshots, SavedFlagsAreRestoredAndMarksOredIn) {
  struct Case {
    BYTE saved;
    BYTE expect;
  };
  // A saved value of 8 or 128 keeps the formula bit the restore has set.
  const Case cases[] = {{CellAutoScaleMark, 0x19}, {CellAutoEllipseMark, 0x91}, {0x09, 0x19}, {0x01, 0x11}};
  for (const Case& c : cases) {
    KindsPage page;
    auto* box = page.root.Add<TestBox>(1);
    CDoubleCell& cell = box->m_Cells.OriginX;
    cell.SetFormulaText("Width/2");
    cell.SetKindByte(c.saved);
    auto snapshot = box->TakeConnectorSnapshot();
    cell.ClearFormula();
    // The same byte is written in all four cases, so the differing results below can come from
    // nothing but the snapshot.
    cell.SetKindByte(CellPlainValue | CellReferenced | CellGlueMark);
    box->RestoreConnectorSnapshot(*snapshot);
    EXPECT_EQ(c.expect, cell.GetKind()) << static_cast<int>(c.saved);
  }
}

// A line from box a to box b on a page that registers glue.
struct GluedLine {
  // The two ends are glued in different ways. The begin end has a target and link cells to a
  // connection point of a; the end at b has a target and connect type 1 but no link cell. The
  // pointers and cells are set by hand, so the context has to be told of both connections
  // separately.
  GluedLine() {
    page.page.highestId = 20;
    a = page.root.Add<TestBox>(1);
    b = page.root.Add<TestBox>(2);
    point = new CConnectionPointRow;
    a->AddConnectionPoint(point);
    line = page.root.Add<TestLine>(3);
    line->LineEnds().EndX.SetDouble(40);
    line->m_pGluedBegin = a;
    line->LineEnds().ConnectBegin.SetLinkedCell(&point->X);
    line->LineEnds().ConnectBeginY.SetLinkedCell(&point->Y);
    line->m_pGluedEnd = b;
    line->m_ConnectTypeEnd = 1;
    page.context.AddConnection(line, a);
    page.context.AddConnection(line, b);
  }
  KindsPage page;
  TestBox* a;
  TestBox* b;
  CConnectionPointRow* point;
  TestLine* line;
};

TEST(ConnectorSnapshots, LineGetsItsEndsAndOnlyItsGluedEndsRegisteredAgain) {
  GluedLine g;
  Compile(*g.line, g.line->LineEnds().BeginX, "EndX+1");
  g.line->m_ConnectTypeEnd = 0;  // a target, but neither a link cell nor whole-object glue
  auto snapshot = g.line->TakeConnectorSnapshot();

  // The last argument picks the end, 1 for begin and 2 for end. Removing the connection also
  // clears the line's begin target, which the assertion below relies on.
  g.page.context.RemoveConnection(g.line, g.a, 1);
  g.page.context.RemoveConnection(g.line, g.b, 2);
  g.line->LineEnds().BeginX.ClearFormula();
  g.line->LineEnds().BeginX.SetDouble(99);
  g.line->m_ConnectTypeBegin = 1;
  ASSERT_EQ(nullptr, g.line->m_pGluedBegin);

  g.line->LineEnds().EndX.SetDouble(50);
  g.line->RestoreConnectorSnapshot(*snapshot);
  EXPECT_STREQ("EndX+1", g.line->PeekLineEnds().BeginX.GetFormula());
  EXPECT_EQ(40, g.line->PeekLineEnds().EndX.GetValue()) << "plain when the drag began";
  // 40 + 1. EndX has to be back before this formula counts, since the dragged value of 50 would
  // give 51.
  EXPECT_EQ(41, g.line->PeekLineEnds().BeginX.GetValue());
  EXPECT_EQ(g.a, g.line->m_pGluedBegin);
  EXPECT_EQ(&g.point->X, g.line->PeekLineEnds().ConnectBegin.GetLinkedCell());
  EXPECT_EQ(0, g.line->m_ConnectTypeBegin);
  EXPECT_EQ(g.b, g.line->m_pGluedEnd);
  EXPECT_TRUE(IsRegistered(g.page.context, g.a, g.line));
  // The pointer to b is restored all the same, but with type 0 and no link cell the context is not
  // told of it.
  EXPECT_FALSE(IsRegistered(g.page.context, g.b, g.line));
}

TEST(ConnectorSnapshots, RestoringAfterATargetWasDeletedSkipsIt) {
  GluedLine g;
  auto snapshot = g.line->TakeConnectorSnapshot();
  // Box a was added first, so it is the first member. It leaves the list before the delete, or the
  // root would keep a pointer to a deleted box.
  g.page.root.m_Members.erase(g.page.root.m_Members.begin());
  delete g.a;
  g.line->RestoreConnectorSnapshot(*snapshot);
  EXPECT_EQ(nullptr, g.line->m_pGluedBegin);
  EXPECT_EQ(nullptr, g.line->PeekLineEnds().ConnectBegin.GetLinkedCell());
  EXPECT_EQ(g.b, g.line->m_pGluedEnd);
  EXPECT_TRUE(IsRegistered(g.page.context, g.b, g.line));

  TestLine other;
  other.LineEnds().BeginX.SetDouble(3);
  // Box b still exists, so a null end target here shows that the snapshot was turned down for its
  // owner, not for a missing target.
  other.RestoreConnectorSnapshot(*snapshot);
  EXPECT_EQ(nullptr, other.m_pGluedEnd) << "a snapshot of another object changes nothing";
}

TEST(ConnectorSnapshots, SwappingEndsExchangesValuesAndGlueButKeepsGuardedCells) {
  GluedLine g;
  g.line->LineEnds().BeginX.SetDouble(1);
  g.line->LineEnds().BeginY.SetDouble(2);
  g.line->LineEnds().EndX.SetDouble(3);
  g.line->LineEnds().EndY.SetDouble(4);
  // Guards EndX alone. BeginX still takes its 3, so the old 1 is lost, while the unguarded y
  // values 2 and 4 change places.
  g.line->LineEnds().EndX.SetStateBits(CellUserFormula);
  // The step is opened before the swap so that the swap is recorded in it; the pointer is read
  // until DiscardStep.
  CUndoStep* step = g.page.drawing.GetUndoList()->BeginStep();
  g.line->SwapEnds();
  EXPECT_EQ(3, g.line->PeekLineEnds().BeginX.GetValue());
  EXPECT_EQ(4, g.line->PeekLineEnds().BeginY.GetValue());
  EXPECT_EQ(3, g.line->PeekLineEnds().EndX.GetValue()) << "guarded";
  EXPECT_EQ(2, g.line->PeekLineEnds().EndY.GetValue());
  EXPECT_EQ(g.b, g.line->m_pGluedBegin);
  EXPECT_EQ(1, g.line->m_ConnectTypeBegin);
  EXPECT_EQ(nullptr, g.line->PeekLineEnds().ConnectBegin.GetLinkedCell());
  EXPECT_EQ(g.a, g.line->m_pGluedEnd);
  EXPECT_EQ(0, g.line->m_ConnectTypeEnd);
  EXPECT_EQ(&g.point->Y, g.line->PeekLineEnds().ConnectEndY.GetLinkedCell());
  const UINT bits = PendingUpdate::EndsFixed | PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup;
  // All three bits must be pending after the swap; masking leaves other flags out of the
  // comparison.
  EXPECT_EQ(bits, g.line->GetStateFlags() & bits);
  ASSERT_EQ(1, step->GetSize());
  EXPECT_EQ(UndoSwapEnds, step->GetAt(0)->GetCode());

  g.a->m_Cells.OriginX.SetDouble(9);
  g.a->SwapEnds();
  EXPECT_EQ(1, step->GetSize()) << "a box has no ends";
  g.page.drawing.GetUndoList()->DiscardStep();
}

TEST(ConnectorSnapshots, LineMovesOnItsOwnUnlessBothTargetsAreCarried) {
  GluedLine g;
  auto* group = g.page.root.Add<TestGroup>(4);
  auto* inside = group->Add<TestBox>(5);
  CMapObjectArray carried;
  carried.Add(g.b);
  carried.Add(group);
  CMapObjectArray unrelated;
  unrelated.Add(group);
  // The list holds b but not a, and the answer is already 0: for a line glued at both ends, one
  // carried target is enough.
  EXPECT_EQ(0, g.line->IsMovedIndependently(carried));
  EXPECT_EQ(1, g.line->IsMovedIndependently(unrelated));
  // Now the begin target is a member of the listed group, and b is not in this list.
  g.line->m_pGluedBegin = inside;
  EXPECT_EQ(0, g.line->IsMovedIndependently(unrelated)) << "a group carries what it contains";
  g.line->m_pGluedEnd = nullptr;
  EXPECT_EQ(1, g.line->IsMovedIndependently(carried)) << "glued at one end only";
  EXPECT_EQ(1, g.a->IsMovedIndependently(carried)) << "a box";
}

}  // namespace
