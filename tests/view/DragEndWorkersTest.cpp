// The work the view does when a drag ends or leaves a ruler: a vertex put
// into the clicked segment, connector control points set back, and a guide
// pulled out of a ruler — with their undo records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CUndoAction.h"
#include "geometry/CGeometrySection.h"
#include "objects/guide/CGuideObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/shape/ShapeGeometryUndo.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/view/SelectionServicesSupport.h"

namespace {

using shape_scene::SetPlain;

// Values written to the context's m_Tool to choose a tool. kShiftFlag below is different: it goes
// into the view's m_nDragFlags.
constexpr int kInsertVertexTool = 14;
constexpr int kLineTool = 6;
constexpr int kEllipseTool = 10;
constexpr int kSelectTool = 0;
constexpr int kShiftFlag = 4;

class DragEndWorkers : public services_support::ServicesFixture {
 protected:
  // A failed assertion can end a test before its own KeyUp, so Ctrl is let go here if still down.
  // This comes before the base TearDown, because KeyUp sends to the view's window.
  void TearDown() override {
    if (m_controlHeld) KeyUp(VK_CONTROL);
    ServicesFixture::TearDown();
  }
  void KeyDown(UINT key) {
    m_driver.KeyDown(m_view->GetSafeHwnd(), key);
    if (key == VK_CONTROL) m_controlHeld = true;
  }
  void KeyUp(UINT key) {
    m_driver.KeyUp(m_view->GetSafeHwnd(), key);
    if (key == VK_CONTROL) m_controlHeld = false;
  }

  // Every vertex of every section, in order, as the model holds it.
  static std::vector<std::string> GeometryOf(CShapeObject* shape) {
    std::vector<std::string> model;
    for (int s = 0; s < shape->GetGeometrySectionCount(); ++s) {
      CGeometrySection* section = shape->GetSection(s);
      model.push_back("section " + std::to_string(s));
      // Adding 0.0 turns a negative zero into a plain zero; otherwise the same vertex could read
      // as -0.000000 once and 0.000000 another time.
      for (int r = 0; r < section->GetRowCount(); ++r)
        model.push_back(std::to_string(section->GetRow(r)->GetRowType()) + " " +
                        std::to_string(section->GetRow(r)->X.GetValue() + 0.0) + "," +
                        std::to_string(section->GetRow(r)->Y.GetValue() + 0.0));
    }
    return model;
  }
  // Turns a point in the object's own frame into page coordinates, so a test can name a spot on a
  // shape without knowing where the shape lies.
  static CDoublePoint PageOf(CMapObject* object, double x, double y) {
    CDoublePoint page;
    object->LocalToWorld(&page, CDoublePoint(x, y));
    return page;
  }
  static void ExpectNearPoint(const CDoublePoint& actual, const CDoublePoint& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
  }
  // Takes object out of the page's root again; the caller deletes it.
  void TakeOut(CMapObject* object) {
    // Counts down so that removing a member does not shift the ones still to be visited.
    for (int i = m_root->GetMemberCount() - 1; i >= 0; --i)
      if (m_root->GetMember(i) == object) m_root->RemoveMember(i);
  }
  // The pointer and the drag's current point at a page point, as a click
  // leaves them. The view has painted what the set-up changed: while an
  // area is still to be drawn, rows answer whether they cross it instead.
  void ClickAt(const CDoublePoint& page) {
    m_context->SetOutputTargets(CDoubleRect());
    m_view->m_ptPointer = page;
    m_view->m_ptDragCur = page;
  }

  bool m_controlHeld = false;
};

// ---- Vertex insertion on a click ----

TEST_F(DragEndWorkers, AVertexGoesInWithTheInsertVertexToolOrCtrlWithALineTool) {
  // record20 tells whether the open step must hold an UndoDeleteVertex record. In the last case,
  // the Insert Vertex tool with Ctrl, the click is handled and the geometry changes, but without
  // such a record.
  struct Case {
    int tool;
    bool control;
    int handled;
    bool record20;
  };
  const Case cases[] = {
      {kInsertVertexTool, false, 1, true}, {kLineTool, true, 1, true},  {kEllipseTool, true, 1, true},
      {kLineTool, false, 0, false},        {kSelectTool, true, 0, false}, {kInsertVertexTool, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << (c.control ? " with Ctrl" : ""));
    m_view->ClearSelection(-1);
    CShapeObject* box = AddBox(m_root, 400, 300);
    m_view->AddToSelection(box, 1, 1);
    m_context->m_Tool = c.tool;
    if (c.control) KeyDown(VK_CONTROL);
    ClickAt(PageOf(box, 100, 0));
    const std::vector<std::string> before = GeometryOf(box);

    m_document->BeginUndoStep();
    EXPECT_EQ(m_view->InsertVertexOnClick(), c.handled);
    // The codes are copied out before the step is cancelled, since afterwards there is no open
    // step to read them from.
    const std::vector<int> codes = OpenStepCodes();
    m_document->CancelUndoStep();
    if (c.control) KeyUp(VK_CONTROL);

    // The record names the action that reverses the change, so an inserted vertex is recorded as a
    // vertex to delete.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), UndoDeleteVertex), c.record20 ? 1 : 0);
    if (c.handled == 0) {
      EXPECT_EQ(GeometryOf(box), before);
      EXPECT_TRUE(codes.empty());
    } else {
      // This holds after CancelUndoStep, so cancelling only drops the records and does not take
      // the vertex out again.
      EXPECT_NE(GeometryOf(box), before);
    }
    // Each case puts its box in the same place, so the old one must go. It leaves the page and the
    // selection before it is deleted, or both would keep a pointer to freed memory.
    TakeOut(box);
    m_view->ClearSelection(-1);
    delete box;
  }
}

TEST_F(DragEndWorkers, AClickOffEverySegmentOrWithoutSelectionIsNoVertexOperation) {
  // 80 pixels square on the screen.
  CShapeObject* box = AddBox(m_root, 800, 800, 1000, 1000);
  m_context->m_Tool = kInsertVertexTool;
  // The point lies on the box's edge, so the missing selection is the only reason for the 0.
  ClickAt(PageOf(box, 500, 0));
  EXPECT_EQ(m_view->InsertVertexOnClick(), 0) << "nothing selected";
  m_view->AddToSelection(box, 1, 1);
  // The middle is 500 units from each edge, which at 80 pixels for 1000 units is 40 pixels, well
  // away from any segment.
  ClickAt(PageOf(box, 500, 500));
  const std::vector<std::string> before = GeometryOf(box);
  EXPECT_EQ(m_view->InsertVertexOnClick(), 0) << "inside the box, on no segment";
  EXPECT_EQ(GeometryOf(box), before);
}

TEST_F(DragEndWorkers, WhereTwoRowsLieUnderTheClickTheLaterOneTakesTheVertex) {
  // Out along y = 50 and back along the same line: rows 1 and 2 overlap.
  CShapeObject* shape = Add(m_root, new CShapeObject, 400, 300);
  // Row 0 starts at x 0, row 1 runs to 200 and row 2 comes back to 0. A click at x 100 therefore
  // lies halfway along both segments.
  shape_scene::AddSection(shape, {{0, 50}, {200, 50}, {0, 50}}, false);
  m_view->AddToSelection(shape, 1, 1);
  m_context->m_Tool = kInsertVertexTool;
  ClickAt(PageOf(shape, 100, 50));

  m_document->BeginUndoStep();
  ASSERT_EQ(m_view->InsertVertexOnClick(), 1);
  ASSERT_EQ(OpenStepCodes(), std::vector<int>{UndoDeleteVertex});
  auto* record = dynamic_cast<RowReference*>(OpenStepAction(0)->GetRecord());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->section, 0);
  EXPECT_EQ(record->row, 2);
  m_document->CancelUndoStep();

  CGeometrySection* section = shape->GetSection(0);
  // Three rows become four, with x running 0, 200, 100, 0: the new vertex takes index 2 and the
  // old row 2 moves to 3. Cancelling the step above has not undone this.
  ASSERT_EQ(section->GetRowCount(), 4);
  EXPECT_NEAR(section->GetRow(1)->X.GetValue(), 200, 1e-6) << "row 1 keeps its end";
  EXPECT_NEAR(section->GetRow(2)->X.GetValue(), 100, 1e-6) << "the new vertex divides row 2";
}

TEST_F(DragEndWorkers, AnInsertedVertexIsUndoneAndRedoneExactly) {
  CShapeObject* box = AddBox(m_root, 400, 300);
  m_view->AddToSelection(box, 1, 1);
  m_context->m_Tool = kInsertVertexTool;
  // This point is on the edge at x 200, which row 2 draws; that is why the record below names row
  // 2.
  ClickAt(PageOf(box, 200, 30));
  const std::vector<std::string> before = GeometryOf(box);

  m_document->BeginUndoStep();
  ASSERT_EQ(m_view->InsertVertexOnClick(), 1);
  ASSERT_EQ(OpenStepCodes(), std::vector<int>{UndoDeleteVertex});
  auto* record = dynamic_cast<RowReference*>(OpenStepAction(0)->GetRecord());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(OpenStepAction(0)->GetTarget(), box);
  EXPECT_EQ(record->section, 0);
  EXPECT_EQ(record->row, 2);
  // The step has to be closed before Undo can replay it. The record was checked earlier, while the
  // step was still open.
  ASSERT_TRUE(m_document->EndUndoStep());
  const std::vector<std::string> after = GeometryOf(box);
  ASSERT_EQ(after.size(), before.size() + 1);

  m_document->Undo();
  EXPECT_EQ(GeometryOf(box), before);
  // Redo has to bring back the same row types and coordinates, not just the same number of rows.
  m_document->Redo();
  EXPECT_EQ(GeometryOf(box), after);
}

// ---- Control points set back ----

TEST_F(DragEndWorkers, ControlPointsGoBackUnlessAGluedEndStayedBehind) {
  CShapeObject* selectedEnd = AddBox(m_root, 1200, 300);
  CShapeObject* unselectedEnd = AddBox(m_root, 1200, 700);
  // Builds a line with a single control point at (20, 30) in its own frame, the position that undo
  // must restore later.
  auto withControl = [this](double y) {
    CShapeObject* line = AddBox(m_root, 400, y);
    CControlRow* row = CMapObject::CreateControlRow();
    SetPlain(row->X, 20);
    SetPlain(row->Y, 30);
    line->AddControlRow(row);
    return line;
  };
  CShapeObject* free = withControl(200);
  CShapeObject* gluedToSelected = withControl(400);
  CShapeObject* gluedToUnselected = withControl(600);
  gluedToSelected->m_pGluedEnd = selectedEnd;
  gluedToUnselected->m_pGluedBegin = unselectedEnd;
  // unselectedEnd is left out on purpose. The line glued to selectedEnd has its partner in the
  // selection, while the line glued to unselectedEnd does not, and so its control point must stay.
  for (CMapObject* object : {static_cast<CMapObject*>(free), static_cast<CMapObject*>(gluedToSelected),
                             static_cast<CMapObject*>(gluedToUnselected), static_cast<CMapObject*>(selectedEnd)})
    m_view->AddToSelection(object, 1, 1);

  CMapObjectArray objects;
  objects.Add(free);
  objects.Add(gluedToSelected);
  objects.Add(gluedToUnselected);
  CPointMoveArray moves;
  // The fields are the index into objects, the control row and the new position in the object's
  // own frame.
  for (int i = 0; i < 3; ++i) moves.Add(CPointMove{i, 0, 150, 70});
  // Index 7 is beyond the three objects, so this move has to be passed over without touching
  // anything.
  moves.Add(CPointMove{7, 0, 150, 70});  // names no object

  m_document->BeginUndoStep();
  m_view->MoveConnectorPoints(moves, objects);
  // The view's own records: the page point each control point went to.
  std::vector<CMapObject*> targets;
  // OpenStepAction gives null past the last action, which ends the loop.
  for (INT_PTR i = 0; OpenStepAction(i) != nullptr; ++i) {
    CUndoAction* action = OpenStepAction(i);
    auto* record = dynamic_cast<CControlPointUndo*>(action->GetRecord());
    if (action->GetCode() != UndoMoveControlHandle || record == nullptr) continue;
    const CDoublePoint target = PageOf(action->GetTarget(), 150, 70);
    // The step may also hold control point records for other positions. Only those whose page
    // point matches the target (150, 70) are counted.
    if (std::fabs(record->point.x - target.x) > 1e-6 || std::fabs(record->point.y - target.y) > 1e-6) continue;
    EXPECT_EQ(record->index, 0);
    targets.push_back(action->GetTarget());
  }
  ASSERT_TRUE(m_document->EndUndoStep());

  // One record per moved line, in the order of the objects array, and none for the line whose
  // partner stayed behind.
  EXPECT_EQ(targets, (std::vector<CMapObject*>{free, gluedToSelected}));
  for (CShapeObject* line : {free, gluedToSelected}) {
    EXPECT_NEAR(line->GetControlRow(0)->X.GetValue(), 150, 1e-6);
    EXPECT_NEAR(line->GetControlRow(0)->Y.GetValue(), 70, 1e-6);
  }
  // Compared exactly, because a control point that was never written must keep its very value.
  EXPECT_EQ(gluedToUnselected->GetControlRow(0)->X.GetValue(), 20);
  EXPECT_EQ(gluedToUnselected->GetControlRow(0)->Y.GetValue(), 30);

  m_document->Undo();
  for (CShapeObject* line : {free, gluedToSelected}) {
    EXPECT_NEAR(line->GetControlRow(0)->X.GetValue(), 20, 1e-6);
    EXPECT_NEAR(line->GetControlRow(0)->Y.GetValue(), 30, 1e-6);
  }
  m_document->Redo();
  EXPECT_NEAR(free->GetControlRow(0)->X.GetValue(), 150, 1e-6);
  EXPECT_NEAR(free->GetControlRow(0)->Y.GetValue(), 70, 1e-6);
  // The glue was set directly on the lines alone, so it is cleared the same way and no line keeps
  // a pointer to another shape when the page is taken down.
  gluedToSelected->m_pGluedEnd = nullptr;
  gluedToUnselected->m_pGluedBegin = nullptr;
}

// ---- A guide out of a ruler ----

TEST_F(DragEndWorkers, AGuideOutOfARulerStartsItsDragWithAnOpenStepAndTheCapture) {
  CShapeObject* box = AddBox(m_root, 400, 300);
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift" : "no Shift");
    m_view->ClearSelection(-1);
    m_view->AddToSelection(box, 1, 1);
    m_view->m_nDragFlags = shift ? kShiftFlag : 0;
    // 110 and 60 are device coordinates. With 1 as the last argument the guide takes its place
    // from the y value, so only OriginY is checked below.
    CGuideObject* guide = m_view->CreateGuideFromRuler(110, 60, 1);
    ASSERT_NE(guide, nullptr);

    CDoublePoint expected(110, 60);
    // Converts the point in place, so expected holds page coordinates from here on.
    m_context->DeviceToPagePoint(expected);
    EXPECT_NEAR(guide->m_Cells.OriginY.GetValue(), expected.y, 1e-6);
    EXPECT_NE(guide->m_Orientation, 0);
    // All four drag points start at the guide's own position, so the first mouse move is measured
    // from there and the guide does not jump.
    ExpectNearPoint(m_view->m_ptDragCur, expected);
    ExpectNearPoint(m_view->m_ptDragStart, expected);
    ExpectNearPoint(m_view->m_ptDragPrev, expected);
    ExpectNearPoint(m_view->m_ptSavedPrev, expected);
    EXPECT_EQ(m_root->GetMember(m_root->GetMemberCount() - 1), guide);
    EXPECT_EQ(m_view->m_pHitObject, guide);
    EXPECT_EQ(m_view->m_pDragObjectB, guide);
    EXPECT_EQ(m_context->GetDragMode(), 27);
    EXPECT_EQ(guide->m_DragPart, DRAG_MOVE);
    // With the capture the view keeps receiving mouse moves and the button release even when the
    // pointer is outside its window.
    EXPECT_EQ(CWnd::GetCapture(), m_view);
    // The step stays open past the call, so whoever ends the drag must close or cancel it.
    EXPECT_NE(m_document->m_Drawing.GetUndoList()->GetOpenStep(), nullptr);
    EXPECT_NE(m_view->FindInSelection(guide), -1);
    EXPECT_EQ(m_view->FindInSelection(box) != -1, shift) << "Shift keeps the selection";

    // What the drag state machine does when the button goes up.
    m_view->ReleaseOwnCapture();
    guide->FinishDrag(nullptr);
    m_document->CancelUndoStep();
    // Capture, guide drag, step and mode are all reset, because the second round must start with
    // no drag in progress.
    m_context->SetDragMode(0);
  }
}

TEST_F(DragEndWorkers, NoGuideLeavesNeitherAnOpenStepNorTheCapture) {
  // Counted first so that the last check can show that neither refusal left a guide on the page.
  const int members = m_root->GetMemberCount();
  m_document->m_Drawing.m_ShowGuides = 0;
  EXPECT_EQ(m_view->CreateGuideFromRuler(110, 60, 1), nullptr) << "guides hidden";
  EXPECT_EQ(m_document->m_Drawing.GetUndoList()->GetOpenStep(), nullptr);

  // A view that shows no page has nowhere to put one.
  m_document->m_Drawing.m_ShowGuides = 1;
  m_view->m_pRootGroup = nullptr;
  EXPECT_EQ(m_view->CreateGuideFromRuler(110, 60, 1), nullptr);
  // The root is put back before the remaining checks, so the view has its page again when the
  // fixture is torn down.
  m_view->m_pRootGroup = m_root;
  EXPECT_EQ(m_document->m_Drawing.GetUndoList()->GetOpenStep(), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(m_context->GetDragMode(), 0);
  EXPECT_EQ(m_root->GetMemberCount(), members);
}

}  // namespace
