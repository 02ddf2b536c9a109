// Glued line ends that follow their targets in a batch, glue let go of with
// undo 113/114 and put back, an end put back on a point (undo 18), and a
// line moved with or without the objects it is glued to.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// Keeps every cell handed to the page with the answer the page gave.
struct SpyContext : KindsContext {
  int CellChanged(CCell* cell, CMapObject* object) override {
    const int result = KindsContext::CellChanged(cell, object);
    calls.emplace_back(cell, result);
    return result;
  }
  int ResultFor(const CCell* cell) const {
    for (const auto& [c, r] : calls)
      if (c == cell) return r;
    return -1;
  }
  bool Announced(const CCell* cell) const { return ResultFor(cell) != -1; }
  std::vector<std::pair<CCell*, int>> calls;
};

// A line whose move shifts its end cells, as the line kinds move.
class MovingLine : public TestLine {
 public:
  void MoveByOffset(double dx, double dy) override {
    LineEnds().BeginX.SetDouble(PeekLineEnds().BeginX.GetValue() + dx);
    LineEnds().BeginY.SetDouble(PeekLineEnds().BeginY.GetValue() + dy);
    LineEnds().EndX.SetDouble(PeekLineEnds().EndX.GetValue() + dx);
    LineEnds().EndY.SetDouble(PeekLineEnds().EndY.GetValue() + dy);
  }
  void FitEndsToShapes() override { ++fits; }
  int fits = 0;
};

// Two 100 × 50 boxes with their pins at (200, 100) and (600, 100), each
// with one connection point at local (10, 5), and a line from the first's
// point to the second's, glued at both ends; the undo list records.
class GlueFollowing : public ::testing::Test {
 protected:
  void SetUp() override {
    context.page = &page;
    context.SetCurrentPage(&page);
    context.drawing = &drawing;
    context.SetDrawing(&drawing);
    root.SetPageContext(&context);
    page.root = &root;
    a = MakeBox(1, 200);
    b = MakeBox(2, 600);
    line = root.Add<MovingLine>(3);
    Glue(GlueBeginEnd, a);
    Glue(GlueEndEnd, b);
    line->LineEnds().BeginX.SetDouble(160);
    line->LineEnds().BeginY.SetDouble(80);
    line->LineEnds().EndX.SetDouble(560);
    line->LineEnds().EndY.SetDouble(80);
    step = list().BeginStep();
  }
  void TearDown() override {
    list().DiscardStep();
    page.root = nullptr;
  }

  TestBox* MakeBox(int id, double x) {
    auto* box = root.Add<TestBox>(id);
    box->m_Cells.Width.SetDouble(100);
    box->m_Cells.Height.SetDouble(50);
    box->m_Cells.LocPinX.SetDouble(50);
    box->m_Cells.LocPinY.SetDouble(25);
    box->m_Cells.OriginX.SetDouble(x);
    box->m_Cells.OriginY.SetDouble(100);
    auto* point = new CConnectionPointRow;
    point->X.SetDouble(10);
    point->Y.SetDouble(5);
    box->AddConnectionPoint(point);
    box->ResetChildOffset();
    return box;
  }
  void Glue(int end, TestBox* target) {
    CConnectionPointRow* point = target->GetConnectionPoint(0);
    const bool begin = end == GlueBeginEnd;
    (begin ? line->m_pGluedBegin : line->m_pGluedEnd) = target;
    (begin ? line->LineEnds().ConnectBegin : line->LineEnds().ConnectEnd).SetLinkedCell(&point->X);
    (begin ? line->LineEnds().ConnectBeginY : line->LineEnds().ConnectEndY).SetLinkedCell(&point->Y);
    context.AddConnection(line, target);
    // The glue formulas of the end read the point.
    CCell* x = begin ? &line->LineEnds().BeginX : &line->LineEnds().EndX;
    CCell* y = begin ? &line->LineEnds().BeginY : &line->LineEnds().EndY;
    page.registry.RegisterReference(&point->X, target, x, line);
    page.registry.RegisterReference(&point->Y, target, y, line);
  }
  bool Listed(CMapObject* target, CMapObject* connector) {
    CMapObjectArray connectors;
    page.registry.GetConnectorsOf(target, connectors);
    for (int i = 0; i < connectors.GetSize(); ++i)
      if (connectors[i] == connector) return true;
    return false;
  }
  CUndoList& list() { return *drawing.GetUndoList(); }

  FakeDrawing drawing;
  FakePage page;
  SpyContext context;
  TestGroup root;
  TestBox* a = nullptr;
  TestBox* b = nullptr;
  MovingLine* line = nullptr;
  CUndoStep* step = nullptr;
};

TEST_F(GlueFollowing, TargetsPointMovedInBatchDragsTheGluedEnd) {
  // Small differences are rewritten without counting as a change; real
  // moves are taken into the batch again so that their readers follow.
  struct Case {
    double newX;
    double expectedBeginX;
    int announcedAgain;
  };
  const Case cases[] = {{30.0, 180.0, 1}, {10.00005, 160.00005, 0}};
  for (const Case& c : cases) {
    line->LineEnds().BeginX.SetDouble(160);
    context.calls.clear();
    CConnectionPointRow* point = a->GetConnectionPoint(0);
    context.BeginBatchEdit(nullptr);
    point->X.SetDouble(c.newX);
    context.CellChanged(&point->X, a);
    context.CellChanged(&point->Y, a);
    context.EndBatchEdit();
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), c.expectedBeginX) << c.newX;
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginY.GetValue(), 80.0);
    EXPECT_EQ(context.ResultFor(&line->LineEnds().BeginX), c.announcedAgain) << c.newX;
    // The untouched end stays where it was, and the glue holds.
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().EndX.GetValue(), 560.0);
    EXPECT_EQ(line->m_pGluedBegin, a);
    EXPECT_EQ(line->GetStateFlags(), 0u) << "pending updates ran after the ends followed";
  }
}

TEST_F(GlueFollowing, RemovalsReachTheLineAndRecordWhatToRestore) {
  // A target that holds neither end lets go of nothing and records nothing.
  EXPECT_TRUE(line->RecordReferenceChange(&root, GlueBothEnds));
  EXPECT_EQ(step->GetSize(), 0);

  // Both ends on one target, only the end asked: the end lets go, the
  // begin holds, the page keeps its entry.
  Glue(GlueEndEnd, a);
  context.RemoveConnection(line, a, GlueEndEnd);
  EXPECT_EQ(line->m_pGluedBegin, a);
  EXPECT_EQ(line->m_pGluedEnd, nullptr);
  EXPECT_EQ(line->PeekLineEnds().ConnectEnd.GetLinkedCell(), nullptr);
  EXPECT_TRUE(Listed(a, line));
  ASSERT_EQ(step->GetSize(), 1);
  EXPECT_EQ(step->GetAt(0)->GetCode(), UndoGlueEnd);

  // Then the begin: the entry goes, and 113 names the target and point.
  line->m_ConnectTypeBegin = 1;
  context.RemoveConnection(line, a, GlueBeginEnd);
  EXPECT_EQ(line->m_pGluedBegin, nullptr);
  EXPECT_EQ(line->m_ConnectTypeBegin, 0);
  EXPECT_FALSE(Listed(a, line));
  ASSERT_EQ(step->GetSize(), 2);
  const auto* record = dynamic_cast<CGlueUndoRecord*>(step->GetAt(0)->GetRecord());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(step->GetAt(0)->GetCode(), UndoGlueBegin);
  EXPECT_EQ(record->GetTarget(), a);
  EXPECT_EQ(record->GetConnectionX(), &a->GetConnectionPoint(0)->X);
  EXPECT_EQ(record->GetConnectionY(), &a->GetConnectionPoint(0)->Y);
  EXPECT_EQ(record->m_GlueType, 1);
}

TEST_F(GlueFollowing, UndoOfATargetsRemovalRestoresGlueAndConnection) {
  a->DetachFromPage(false);
  EXPECT_EQ(line->m_pGluedBegin, nullptr);
  EXPECT_FALSE(Listed(a, line));
  EXPECT_TRUE(Listed(b, line));

  // Undo applies the step's actions front to back.
  for (INT_PTR i = 0; i < step->GetSize(); ++i) EXPECT_TRUE(ApplyGlueUndoAction(*step->GetAt(i)));
  EXPECT_EQ(line->m_pGluedBegin, a);
  EXPECT_EQ(line->PeekLineEnds().ConnectBegin.GetLinkedCell(), &a->GetConnectionPoint(0)->X);
  EXPECT_EQ(line->PeekLineEnds().ConnectBeginY.GetLinkedCell(), &a->GetConnectionPoint(0)->Y);
  EXPECT_TRUE(Listed(a, line));
  EXPECT_EQ(line->m_pGluedEnd, b);
}

TEST_F(GlueFollowing, UndoRecordsOfObjectsThatAreGoneDoNothing) {
  context.RemoveConnection(line, a, GlueBeginEnd);
  ASSERT_EQ(step->GetSize(), 1);
  std::unique_ptr<CUndoAction> glue = step->ReplaceAt(0, nullptr);
  auto endPoint = std::make_unique<CEndPointUndoRecord>();
  endPoint->m_ObjectHandle = line->GetHandle();
  CUndoAction point(UndoEndPoint, line, std::move(endPoint));

  // The target goes for good: restoring its glue would name freed memory.
  for (std::size_t i = 0; i < root.m_Members.size(); ++i)
    if (root.m_Members[i] == a) root.m_Members.erase(root.m_Members.begin() + static_cast<long>(i));
  delete a;
  EXPECT_FALSE(ApplyGlueUndoAction(*glue));
  EXPECT_EQ(line->m_pGluedBegin, nullptr);

  // And the line itself.
  root.m_Members.pop_back();
  delete line;
  line = nullptr;
  EXPECT_FALSE(ApplyEndPointUndoAction(point));
  EXPECT_FALSE(ApplyGlueUndoAction(*glue));
}

TEST_F(GlueFollowing, EndPutBackOnAPointLetsGoAndAnnouncesBothEnds) {
  context.BeginBatchEdit(nullptr);
  context.calls.clear();
  auto record = std::make_unique<CEndPointUndoRecord>();
  record->m_ObjectHandle = line->GetHandle();
  record->m_X = 5;
  record->m_Y = 6;
  record->m_End = 0;
  CUndoAction action(UndoEndPoint, line, std::move(record));
  ASSERT_TRUE(ApplyEndPointUndoAction(action));
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), 5.0);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginY.GetValue(), 6.0);
  EXPECT_EQ(line->m_pGluedBegin, nullptr);
  EXPECT_EQ(line->PeekLineEnds().ConnectBegin.GetLinkedCell(), nullptr);
  EXPECT_FALSE(Listed(a, line));
  EXPECT_EQ(line->fits, 1);
  // The cells written are announced as well as the other end's, or the
  // line's size and angle formulas would keep the old begin.
  for (CCell* cell :
       {&line->LineEnds().BeginX, &line->LineEnds().BeginY, &line->LineEnds().EndX, &line->LineEnds().EndY})
    EXPECT_TRUE(context.Announced(cell));
  EXPECT_EQ(line->GetStateFlags() & (PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue), 0u);
  // The end keeps its glue.
  EXPECT_EQ(line->m_pGluedEnd, b);
  context.EndBatchEdit();
}

TEST_F(GlueFollowing, LineMovedWithASetKeepsOnlyTheGlueOfTargetsInIt) {
  struct Case {
    const char* what;
    bool withA;
    bool withB;
    int beginType;
    bool keepsBegin;
    bool keepsEnd;
    int toggles;  // 117 actions recorded
  };
  const Case cases[] = {
      {"with both targets", true, true, 1, true, true, 0},
      {"with its begin's target", true, false, 0, true, false, 0},
      {"alone", false, false, 0, false, false, 0},
      {"alone, begin glued as a whole", false, false, 1, false, false, 1},
  };
  bool first = true;
  for (const Case& c : cases) {
    if (!first) {
      // A fresh line and boxes for each case.
      list().DiscardStep();
      root.m_Members.clear();
      delete line;
      delete a;
      delete b;
      SetUp();
    }
    first = false;
    line->m_ConnectTypeBegin = c.beginType;
    CMapObjectArray moved;
    moved.Add(line);
    if (c.withA) moved.Add(a);
    if (c.withB) moved.Add(b);
    line->MoveWithSet(CDoublePoint(10, 20), &moved);
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), 170.0) << c.what;
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().EndY.GetValue(), 100.0) << c.what;
    EXPECT_EQ(line->m_pGluedBegin == a, c.keepsBegin) << c.what;
    EXPECT_EQ(line->m_pGluedEnd == b, c.keepsEnd) << c.what;
    EXPECT_EQ(Listed(a, line), c.keepsBegin) << c.what;
    EXPECT_EQ(Listed(b, line), c.keepsEnd) << c.what;
    int toggles = 0;
    for (INT_PTR i = 0; i < step->GetSize(); ++i)
      if (step->GetAt(i)->GetCode() == UndoToggleConnectType) ++toggles;
    EXPECT_EQ(toggles, c.toggles) << c.what;
    if (c.beginType == 1 && !c.keepsBegin) {
      // Undo, newest first, makes the begin glued as a whole again.
      for (INT_PTR i = 0; i < step->GetSize(); ++i) {
        CUndoAction& action = *step->GetAt(i);
        if (action.GetCode() == UndoToggleConnectType)
          line->ToggleConnectType(action.GetValue());
        else
          ApplyGlueUndoAction(action);
      }
      EXPECT_EQ(line->m_pGluedBegin, a);
      EXPECT_EQ(line->m_ConnectTypeBegin, 1);
      EXPECT_TRUE(Listed(a, line));
    }
  }
}

TEST_F(GlueFollowing, BoxMovedWithASetMovesItsPinAndKeepsItsGlue) {
  class MovingBox : public TestBox {
   public:
    void MoveByOffset(double dx, double dy) override {
      m_Cells.OriginX.SetDouble(m_Cells.OriginX.GetValue() + dx);
      m_Cells.OriginY.SetDouble(m_Cells.OriginY.GetValue() + dy);
    }
  };
  auto* box = root.Add<MovingBox>(4);
  box->m_Cells.OriginX.SetFormula("ObjID1.OriginX+10");
  context.calls.clear();
  box->MoveWithSet(CDoublePoint(5, 7), nullptr);
  EXPECT_DOUBLE_EQ(box->m_Cells.OriginY.GetValue(), 7.0);
  EXPECT_TRUE(box->m_Cells.OriginX.HasKind(CellPlainValue)) << "the move must not be undone by its formula";
  EXPECT_TRUE(context.Announced(&box->m_Cells.OriginX));
  EXPECT_TRUE(context.Announced(&box->m_Cells.OriginY));
  EXPECT_NE(box->GetStateFlags() & PendingUpdate::UpdatePinInGroup, 0u);
  // Glue of the lines glued to it is not its business.
  EXPECT_EQ(line->m_pGluedBegin, a);
}

TEST_F(GlueFollowing, PlacingGluedEndsPutsThemOnTheirPoints) {
  a->m_Cells.OriginX.SetDouble(300);
  line->m_ConnectTypeEnd = 1;  // the end follows its shape as a whole
  context.calls.clear();
  line->PlaceGluedEnds();
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), 260.0);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginY.GetValue(), 80.0);
  EXPECT_DOUBLE_EQ(line->PeekLineEnds().EndX.GetValue(), 560.0)
      << "an end glued as a whole is fitted, not put on a point";
  EXPECT_EQ(line->fits, 1);
  for (CCell* cell :
       {&line->LineEnds().BeginX, &line->LineEnds().BeginY, &line->LineEnds().EndX, &line->LineEnds().EndY})
    EXPECT_TRUE(context.Announced(cell));
  EXPECT_EQ(line->GetStateFlags() & (PendingUpdate::UpdateBeginGlue | PendingUpdate::UpdateEndGlue), 0u);
  EXPECT_NE(line->GetStateFlags() & PendingUpdate::UpdateConnectors, 0u);

  // A box has no ends to place.
  a->PlaceGluedEnds();
  EXPECT_EQ(a->GetStateFlags() & PendingUpdate::UpdateConnectors, 0u);
}

}  // namespace
