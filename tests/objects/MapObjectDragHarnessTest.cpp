// Whole drags as the map view runs them, inside one undo step and batch
// edit, then undone and redone through the actions they recorded: every
// cell, glue member and connection comes back as it was.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/CCellUndoRecord.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// What a cell holds, with the kind bits that undo keeps.
struct CellState {
  double value;
  CString formula;
  int kind;
  bool guarded;
  bool operator==(const CellState& other) const {
    return std::abs(value - other.value) < 1e-9 && formula == other.formula && kind == other.kind &&
           guarded == other.guarded;
  }
};

CellState StateOf(const CCell& cell) {
  constexpr BYTE kept = CellFormula | CellScaledReference | CellPlainValue | CellAutoScaleMark | CellGlueMark;
  return {cell.GetDouble(), cell.GetFormula(), cell.GetKind() & kept, cell.HasState(CellUserFormula)};
}

std::ostream& operator<<(std::ostream& out, const CellState& s) {
  return out << s.value << " '" << static_cast<const char*>(s.formula) << "' kind " << s.kind
             << (s.guarded ? " guarded" : "");
}

// Two boxes A and B and a line whose begin is glued to A's connection
// point and whose end is glued to B as a whole, both by formulas.
class DragHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    page.page.highestId = 100;
    a = Box(1, 0, 0);
    a->AddConnectionPointAt(CDoublePoint(20, 0));
    b = Box(2, 200, 0);
    b->AddConnectionPointAt(CDoublePoint(200, -10));
    line = page.root.Add<TestLine>(3);
    Formula(line, line->LineEnds().BeginX, "ObjID1.OriginX+20");
    Formula(line, line->LineEnds().BeginY, "ObjID1.OriginY");
    // An end glued to a whole target holds plain values on its side point,
    // as fitting the ends leaves it.
    line->LineEnds().EndX.SetDouble(180);
    line->LineEnds().EndY.SetDouble(0);
    Formula(b, b->m_Cells.Angle, "0.2-0.2");
    // The line's pin follows its ends, as the line kinds' formulas keep it.
    Formula(line, line->m_Cells.OriginX, "(BeginX+EndX)/2");
    Formula(line, line->m_Cells.OriginY, "(BeginY+EndY)/2");
    // A's pin stays in its middle, so a resize re-anchors it at once.
    a->m_Cells.LocPinX.SetScaledReference(&a->m_Cells.Width, 0.5);
    a->m_Cells.LocPinY.SetScaledReference(&a->m_Cells.Height, 0.5);
    line->m_pGluedBegin = a;
    line->LineEnds().ConnectBegin.SetLinkedCell(&a->GetConnectionPoint(0)->X);
    line->LineEnds().ConnectBeginY.SetLinkedCell(&a->GetConnectionPoint(0)->Y);
    line->m_pGluedEnd = b;
    line->m_ConnectTypeEnd = 1;
    page.context.AddConnection(line, a);
    page.context.AddConnection(line, b);
    Recalculate();
  }

  TestBox* Box(int id, double x, double y) {
    auto* box = page.root.Add<TestBox>(id);
    box->m_Cells.Width.SetDouble(40);
    box->m_Cells.Height.SetDouble(20);
    box->m_Cells.LocPinX.SetDouble(20);
    box->m_Cells.LocPinY.SetDouble(10);
    box->m_Cells.OriginX.SetDouble(x);
    box->m_Cells.OriginY.SetDouble(y);
    box->ResetChildOffset();
    box->UpdateHandlePoints();
    return box;
  }
  void Formula(CMapObject* object, CCell& cell, const char* text) {
    cell.SetFormula(text);
    ASSERT_TRUE(cell.CompileFormula(object));
  }
  void Recalculate() {
    // Twice: the line's pin reads its ends, which read the boxes.
    page.context.BeginBatchEdit(nullptr);
    for (int pass = 0; pass < 2; ++pass)
      for (CMapObject* object : Objects())
        for (CCell* cell : CellsOf(object)) cell->ForceEvaluate();
    page.context.EndBatchEdit();
  }
  std::vector<CMapObject*> Objects() { return {a, b, line}; }
  static std::vector<CCell*> CellsOf(CMapObject* o) {
    CShapeCellBlock& c = *o->GetTransformCells();
    std::vector<CCell*> cells = {&c.Width,
                                 &c.Height,
                                 &c.Angle,
                                 &c.OriginX,
                                 &c.OriginY,
                                 &c.FlipX,
                                 &c.FlipY,
                                 &c.LocPinX,
                                 &c.LocPinY,
                                 &o->LineEnds().BeginX,
                                 &o->LineEnds().BeginY,
                                 &o->LineEnds().EndX,
                                 &o->LineEnds().EndY};
    for (int i = 0; i < o->GetConnectionPointCount(); ++i) {
      cells.push_back(&o->GetConnectionPoint(i)->X);
      cells.push_back(&o->GetConnectionPoint(i)->Y);
    }
    return cells;
  }

  // Everything a drag may change and undo must give back; the pending
  // update bits are owed work, not state, and are left out.
  struct Snapshot {
    std::vector<CellState> cells;
    std::vector<const void*> glue;
    std::vector<int> types;
    std::vector<double> offsets;
    std::vector<int> connectors;
  };
  Snapshot Take() {
    Snapshot s;
    for (CMapObject* o : Objects()) {
      for (CCell* cell : CellsOf(o)) s.cells.push_back(StateOf(*cell));
      s.glue.insert(s.glue.end(),
                    {o->m_pGluedBegin, o->m_pGluedEnd, o->PeekLineEnds().ConnectBegin.GetLinkedCell(),
                     o->PeekLineEnds().ConnectBeginY.GetLinkedCell(), o->PeekLineEnds().ConnectEnd.GetLinkedCell(),
                     o->PeekLineEnds().ConnectEndY.GetLinkedCell()});
      s.types.insert(s.types.end(), {o->m_ConnectTypeBegin, o->m_ConnectTypeEnd, o->m_DragPart});
      s.offsets.insert(s.offsets.end(), {o->m_LocalOffset.x, o->m_LocalOffset.y});
      CMapObjectArray connectors;
      page.context.GetConnectorsOf(o, connectors);
      s.connectors.push_back(connectors.GetSize());
    }
    return s;
  }
  void ExpectSame(const Snapshot& expected, const Snapshot& actual) {
    ASSERT_EQ(expected.cells.size(), actual.cells.size());
    for (std::size_t i = 0; i < expected.cells.size(); ++i) EXPECT_EQ(expected.cells[i], actual.cells[i]) << "cell " << i;
    EXPECT_EQ(expected.glue, actual.glue);
    EXPECT_EQ(expected.types, actual.types);
    for (std::size_t i = 0; i < expected.offsets.size(); ++i)
      EXPECT_NEAR(expected.offsets[i], actual.offsets[i], 1e-9) << "offset " << i;
    EXPECT_EQ(expected.connectors, actual.connectors);
  }

  // The view's own record of the cells a drag overwrites, taken before the
  // drag; the drag records only the formulas and glue it takes away.
  void RecordAsTheView(CMapObject* o, int part) {
    if (part == HIT_RESIZE_HANDLE) {
      auto record = std::make_unique<CResizeUndoRecord>();
      record->m_ObjectHandle = o->GetHandle();
      record->m_OriginX = o->m_Cells.OriginX.GetValue();
      record->m_OriginY = o->m_Cells.OriginY.GetValue();
      record->m_Width = o->m_Cells.Width.GetValue();
      record->m_Height = o->m_Cells.Height.GetValue();
      record->m_LocalOffset = o->m_LocalOffset;
      list().RecordAction(std::make_unique<CUndoAction>(UndoTransformValues, o, std::move(record)));
    } else if (o->Is2D() != 0) {
      for (CCell* cell : {&o->m_Cells.OriginX, &o->m_Cells.OriginY, &o->m_Cells.Angle}) o->RecordCellUndo(cell);
    } else {
      for (CCell* cell : {&o->LineEnds().BeginX, &o->LineEnds().BeginY, &o->LineEnds().EndX, &o->LineEnds().EndY})
        o->RecordCellUndo(cell);
    }
  }

  struct Dragged {
    CMapObject* object;
    int part;
    int hitIndex;
  };
  // One drag of the objects together, with the steps given.
  void Drag(const std::vector<Dragged>& dragged, const std::vector<CDoublePoint>& steps, int toggle) {
    list().BeginStep();
    page.context.BeginBatchEdit(nullptr);
    CMapObjectArray selection;
    for (const Dragged& d : dragged) selection.Add(d.object);
    for (const Dragged& d : dragged) {
      RecordAsTheView(d.object, d.part);
      d.object->m_HitIndex = d.hitIndex;
      d.object->SetDragPart(d.part);
    }
    for (const Dragged& d : dragged) d.object->PrepareDrag(&selection);
    for (const CDoublePoint& step : steps)
      for (const Dragged& d : dragged) d.object->DragTo(step, toggle);
    for (const Dragged& d : dragged) d.object->FinishDrag(nullptr);
    page.context.EndBatchEdit();
    ASSERT_EQ(list().CommitStep(), 1);
  }

  // The document applies a step's actions inside a batch, the glue records
  // of the registry among them.
  void Apply(CUndoStep* step, bool newestFirst) {
    ASSERT_NE(step, nullptr);
    page.context.BeginBatchEdit(nullptr);
    const INT_PTR n = step->GetSize();
    for (INT_PTR k = 0; k < n; ++k) {
      CUndoAction& action = *step->GetAt(newestFirst ? k : n - 1 - k);
      switch (action.GetCode()) {
        case UndoCellFormula: EXPECT_TRUE(ApplyCellUndoAction(action)); break;
        case UndoToggleConnectType: action.GetTarget()->ToggleConnectType(action.GetValue()); break;
        case UndoTransformValues: EXPECT_TRUE(ApplyTransformUndoAction(action)); break;
        case UndoGlueBegin:
        case UndoGlueEnd:
          if (newestFirst) {
            EXPECT_TRUE(ApplyGlueUndoAction(action));
          } else if (auto* record = dynamic_cast<CGlueUndoRecord*>(action.GetRecord())) {
            // Redo's reverse of glue given back is glue let go of again.
            page.context.RemoveConnection(record->GetLine(), record->GetTarget(),
                                          action.GetCode() == UndoGlueBegin ? 1 : 2);
          }
          break;
        default: ADD_FAILURE() << "unexpected undo code " << action.GetCode();
      }
    }
    page.context.EndBatchEdit();
    // Glue that a drop made has no record: binding the page after redo
    // finds it where the begin lies, as the drop did.
    if (!newestFirst && line->m_pGluedBegin == nullptr) {
      line->ConnectEnds(13);
      if (line->m_pGluedBegin != nullptr) page.context.AddConnection(line, line->m_pGluedBegin);
    }
    Recalculate();
  }

  void RunAndUndo(const std::function<void()>& drag) {
    const Snapshot before = Take();
    drag();
    if (HasFatalFailure()) return;
    const Snapshot after = Take();
    SCOPED_TRACE("undo");
    Apply(list().StepBack(), true);
    ExpectSame(before, Take());
    SCOPED_TRACE("redo");
    Apply(list().StepForward(), false);
    ExpectSame(after, Take());
  }

  CUndoList& list() { return *page.drawing.GetUndoList(); }

  KindsPage page;
  TestBox* a = nullptr;
  TestBox* b = nullptr;
  TestLine* line = nullptr;
};

TEST_F(DragHarness, LineMovedAloneTearsBothEndsAndUndoGluesThemAgain) {
  RunAndUndo([&] {
    Drag({{line, DRAG_MOVE, -1}}, {{10, 30}, {5, 20}}, 0);
    EXPECT_EQ(line->m_pGluedBegin, nullptr);
    EXPECT_EQ(line->m_pGluedEnd, nullptr);
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginY.GetValue(), 50);
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), 35);
  });
}

TEST_F(DragHarness, SelectionMovedWithItsLineCarriesTheLineAlong) {
  RunAndUndo([&] {
    Drag({{a, DRAG_MOVE, -1}, {b, DRAG_MOVE, -1}, {line, DRAG_MOVE, -1}}, {{10, 30}, {5, 20}}, 0);
    EXPECT_EQ(line->m_pGluedBegin, a);
    EXPECT_EQ(line->m_pGluedEnd, b);
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), 35);
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginY.GetValue(), 50);
  });
}

TEST_F(DragHarness, BoxResizedByACornerIsPutBackWhole) {
  RunAndUndo([&] {
    Drag({{a, HIT_RESIZE_HANDLE, 4}}, {{40, 20}, {60, 30}}, 1);
    EXPECT_DOUBLE_EQ(a->m_Cells.Width.GetValue(), 80);
    EXPECT_DOUBLE_EQ(a->m_Cells.Height.GetValue(), 40);
  });
}

TEST_F(DragHarness, BoxTurnedLosesItsAngleFormulaUntilUndo) {
  RunAndUndo([&] {
    Drag({{b, HIT_ROTATE_HANDLE, -1}}, {{0.2, 0}, {0.3, 0}}, 0);
    EXPECT_NEAR(b->m_Cells.Angle.GetValue(), 0.5, 1e-12);
    EXPECT_TRUE(b->m_Cells.Angle.GetFormula().IsEmpty());
  });
}

TEST_F(DragHarness, LineBeginDroppedOnAnotherConnectionPointGluesThere) {
  RunAndUndo([&] {
    Drag({{line, HIT_END_POINT, 0}}, {{100, 50}, {202, -8}}, 0);
    EXPECT_EQ(line->m_pGluedBegin, b);
    EXPECT_EQ(line->PeekLineEnds().ConnectBegin.GetLinkedCell(), &b->GetConnectionPoint(0)->X);
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginX.GetValue(), 200);
    EXPECT_DOUBLE_EQ(line->PeekLineEnds().BeginY.GetValue(), -10);
  });
}

}  // namespace
