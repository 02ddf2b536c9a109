// Reshaping selected objects by their handles through real presses, moves
// and releases: rotations of one object, of its text and of the whole
// selection, resizing, control handles with their Ctrl fan-out and glue
// target, and the pin; each drag one undo step, its feedback taken off.
#include <gtest/gtest.h>

#include <cmath>

#include "core/CUndoAction.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockUndo.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/view/DrawingDragSupport.h"

namespace {

using drawing_drag::DrawingDragFixture;

// The drag tests find a handle on a box and drive it with Press, MoveTo and Up. A press puts the
// drag in a pending mode, and the first move turns it into the active one. Comparing Dump() from
// before the press with Dump() after Undo shows whether anything of the drag is left over.
class HandleDrags : public DrawingDragFixture {
 protected:
  // Takes a point in the object's own coordinates to the page, so the result follows the object's
  // turn and position. The same local corner read before and after a drag shows whether the object
  // moved.
  CDoublePoint Corner(CMapObject* object, double x, double y) {
    CDoublePoint page;
    object->LocalToWorld(&page, CDoublePoint(x, y));
    return page;
  }
  // The first handle of kind found near one of the box's corners or its
  // middle, with the tools that show it.
  bool FindOnBox(CMapObject* box, int kind, CPoint* at, int* index = nullptr) {
    const double w = box->m_Cells.Width.GetValue();
    const double h = box->m_Cells.Height.GetValue();
    const CDoublePoint spots[] = {Corner(box, w, h), Corner(box, 0, 0), Corner(box, w, 0), Corner(box, 0, h),
                                  Corner(box, w / 2, h / 2)};
    // The tool that shows the handle stays set in the context after a hit, and the press that
    // follows depends on it. Tools form the outer loop, so a handle found at any spot with the
    // select tool wins over one that needs the rotate or text tool.
    for (const int tool : {ToolSelect, ToolRotate, ToolTextBox}) {
      m_context->m_Tool = tool;
      for (const CDoublePoint& spot : spots)
        if (FindHandle(box, kind, spot, 40, at, index)) return true;
    }
    return false;
  }
};

TEST_F(HandleDrags, TurningThreeObjectsTogetherWithCtrlIsOneStepThatTurnsThemBack) {
  CShapeObject* boxes[3] = {Box(500, 400), Box(900, 400), Box(700, 800)};
  for (CShapeObject* box : boxes) m_view->AddToSelection(box, 1, 1);
  CPoint handle;
  ASSERT_TRUE(FindOnBox(boxes[0], HitRotationHandle, &handle));
  const std::string before = Dump();
  const int steps = Undo()->GetPosition();
  // Ctrl is given twice, as a key held down and as a flag of the mouse messages, the two ways in
  // which Windows reports it.
  Hold(VK_CONTROL);
  // Calls recorded during the setup are dropped, so what is recorded from here on belongs to the
  // drag.
  ForgetRecordedCalls();
  Press(handle, MK_CONTROL);
  ASSERT_EQ(m_context->GetDragMode(), DragRotateSelectionPending);
  MoveTo(CPoint(handle.x + 10, handle.y - 40), MK_CONTROL);
  EXPECT_EQ(m_context->GetDragMode(), DragRotateSelection);
  EXPECT_EQ(Dump(), before) << "the objects turn only at the release";
  MoveTo(CPoint(handle.x + 60, handle.y - 120), MK_CONTROL);
  Up(CPoint(handle.x + 60, handle.y - 120), MK_CONTROL);
  Let(VK_CONTROL);
  ExpectCleanEnd();
  ASSERT_EQ(Undo()->GetPosition(), steps + 1);
  for (CShapeObject* box : boxes) EXPECT_NE(box->m_Cells.Angle.GetValue(), 0.0);
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(HandleDrags, TurningOneObjectLandsOnAWholeStepAndRecordsTheTurn) {
  CShapeObject* box = Box(600, 500);
  // Off the steps to begin with: the turn takes it onto one.
  box->m_Cells.Angle.SetDouble(7.0 * 3.1415926535 / 180.0);
  // The angle was written straight into its cell, so the geometry is brought up to date before the
  // handle is looked for on the turned box.
  box->RefreshGeometry();
  m_view->AddToSelection(box, 1, 1);
  CPoint handle;
  ASSERT_TRUE(FindOnBox(box, HitRotationHandle, &handle));
  const std::string before = Dump();
  ForgetRecordedCalls();
  Press(handle);
  ASSERT_EQ(m_context->GetDragMode(), DragRotatePending);
  MoveTo(CPoint(handle.x - 15, handle.y + 25));
  EXPECT_EQ(m_context->GetDragMode(), DragRotate);
  MoveTo(CPoint(handle.x - 30, handle.y + 45));
  Up(CPoint(handle.x - 30, handle.y + 45));
  ExpectCleanEnd();
  const double degrees = box->m_Cells.Angle.GetValue() * 180.0 / 3.1415926535;
  EXPECT_NE(degrees, 0.0);
  // The angle is kept in radians, so the degrees come back with a small rounding error and cannot
  // be compared exactly.
  EXPECT_NEAR(degrees, std::round(degrees), 1e-6) << "a whole step at that radius";
  EXPECT_EQ(LastStepCodes({UndoRotateBy, UndoTextAngle}), std::vector<int>{UndoRotateBy});
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
}

// The counterpart of turning the object: the text's angle changes while the object's stays 0. The
// step is asked for both turning codes, so an object turn recorded beside the text turn would fail
// the comparison.
TEST_F(HandleDrags, TurningAShapesTextRecordsATextTurnAndUndoes) {
  CShapeObject* box = Box(600, 500);
  m_view->AddToSelection(box, 1, 1);
  CPoint handle;
  ASSERT_TRUE(FindOnBox(box, HitTextRotationHandle, &handle));
  auto* block = dynamic_cast<CTextBlock*>(box->GetTextBlock(0));
  ASSERT_NE(block, nullptr);
  const double angle = block->TextAngle.GetValue();
  ForgetRecordedCalls();
  Press(handle);
  ASSERT_EQ(m_context->GetDragMode(), DragTextRotatePending);
  MoveTo(CPoint(handle.x - 20, handle.y + 30));
  MoveTo(CPoint(handle.x - 40, handle.y + 60));
  Up(CPoint(handle.x - 40, handle.y + 60));
  ExpectCleanEnd();
  EXPECT_NE(block->TextAngle.GetValue(), angle);
  EXPECT_EQ(box->m_Cells.Angle.GetValue(), 0.0);
  EXPECT_EQ(LastStepCodes({UndoRotateBy, UndoTextAngle}), std::vector<int>{UndoTextAngle});
  m_document->Undo();
  EXPECT_DOUBLE_EQ(block->TextAngle.GetValue(), angle);
}

// Type 2 must come back with the redraw flag at 1, type 0 with 0. Apart from that flag both types
// resize, record and undo alike.
TEST_F(HandleDrags, ResizingAMindMapObjectAsksForEveryViewToBeRedrawn) {
  for (const int type : {0, 2}) {
    SCOPED_TRACE(type);
    CShapeObject* box = Box(600, 500, 200, 100, type);
    m_view->ClearSelection(-1);
    m_view->AddToSelection(box, 1, 1);
    CPoint handle;
    ASSERT_TRUE(FindOnBox(box, HitFrameHandle, &handle));
    const double width = box->m_Cells.Width.GetValue();
    Press(handle);
    ASSERT_EQ(m_context->GetDragMode(), DragResizePending);
    MoveTo(CPoint(handle.x + 20, handle.y + 12));
    ASSERT_EQ(m_context->GetDragMode(), DragResize);
    // The drag is finished by a direct call instead of Up, because the redraw request comes back
    // through FinishDrag's last argument. No button release arrives to end the mouse capture, so
    // it is given up by hand first.
    m_view->ReleaseOwnCapture();
    int redraw = -1;
    EXPECT_TRUE(m_view->FinishDrag(0, CDoublePoint(handle.x + 20, handle.y + 12), &redraw));
    EXPECT_EQ(redraw, type == 0 ? 0 : 1);
    EXPECT_NE(box->m_Cells.Width.GetValue(), width);
    EXPECT_EQ(LastStepCodes({UndoTransformValues}), std::vector<int>{UndoTransformValues});
    m_document->Undo();
    EXPECT_DOUBLE_EQ(box->m_Cells.Width.GetValue(), width);
  }
}

TEST_F(HandleDrags, DraggingThePinMovesOnlyThePinAsOneStep) {
  CShapeObject* box = Box(600, 500);
  m_view->AddToSelection(box, 1, 1);
  CPoint handle;
  ASSERT_TRUE(FindOnBox(box, HitPin, &handle));
  const std::string before = Dump();
  // The corner is compared on the page, because the object must not shift with its pin. The dump
  // has to differ all the same, as the pin's new place is part of the drawing.
  const CDoublePoint frame = Corner(box, 0, 0);
  ForgetRecordedCalls();
  Press(handle);
  ASSERT_EQ(m_context->GetDragMode(), DragPinPending);
  MoveTo(CPoint(handle.x + 20, handle.y + 10));
  MoveTo(CPoint(handle.x + 30, handle.y + 15));
  Up(CPoint(handle.x + 30, handle.y + 15));
  EXPECT_EQ(m_context->GetDragMode(), DragNone);
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  EXPECT_NE(Dump(), before);
  const CDoublePoint moved = Corner(box, 0, 0);
  EXPECT_NEAR(moved.x, frame.x, 1e-6) << "the object stays where it was";
  EXPECT_NEAR(moved.y, frame.y, 1e-6);
  EXPECT_EQ(LastStepCodes({UndoSetPin}), std::vector<int>{UndoSetPin});
  m_document->Undo();
  EXPECT_EQ(Dump(), before);
}

// Drags of one handle that end in one step: each moves what its handle
// moves, records the action that takes it back, and takes its feedback off.
TEST_F(HandleDrags, AHandleDragIsOneStepThatUndoTakesBack) {
  // A hit of 0 or more is a handle kind to be searched for at the box's corners; a negative one
  // picks a spot that is computed directly.
  struct Case {
    const char* name;
    int tool;
    int hit;  // the handle pressed; -1 the connection point, -2 where none is, -3 the text
    int pending;
    int code;
    bool drawn;  // the drag shows feedback while it moves
  };
  // Both connection point rows expect the same undo code, although the second creates its point at
  // the press. They show no feedback, so they check the end of the drag by its mode and the closed
  // step instead of ExpectCleanEnd.
  const Case cases[] = {
      {"a vertex", ToolInsertVertex, HitSelectedVertex, DragPointsPending, UndoEditFigure, true},
      {"a connection point", ToolConnectionPoint, -1, DragConnectionPointPending, UndoMoveConnectionPoint, false},
      {"a connection point added at the press", ToolConnectionPoint, -2, DragNewConnectionPointPending,
       UndoMoveConnectionPoint, false},
      {"the text block", ToolTextBox, -3, DragTextBlockPending, UndoTextOrigin, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CShapeObject* box = Box(600, 500);
    // The point sits at x = 200, halfway between the corners at y 0 and 100. The -1 case presses
    // right on it, the -2 case at (60, 50), well away from it.
    auto* point = new CConnectionPointRow;
    point->X.SetDouble(200);
    point->Y.SetDouble(50);
    box->AddConnectionPoint(point);
    if (c.hit == -3) {
      // A text block is picked up by its text.
      BYTE charset = 0;
      box->m_TextBlock->SetDefaultFormat();
      box->m_TextBlock->SetText(CString("A text to move about"), &charset, nullptr);
    }
    box->RefreshGeometry();
    m_view->ClearSelection(-1);
    m_view->AddToSelection(box, 1, 1);
    CPoint handle;
    if (c.hit >= 0) {
      // A hit leaves the loop with the index that FindHandle wrote. A miss sets -2, so -2 after
      // the loop means that the last corner was tried without success.
      int found = -1;
      const CDoublePoint corners[] = {Corner(box, 200, 100), Corner(box, 0, 0), Corner(box, 200, 0),
                                      Corner(box, 0, 100)};
      for (const CDoublePoint& spot : corners) {
        m_context->m_Tool = c.tool;
        if (FindHandle(box, c.hit, spot, 30, &handle, &found)) break;
        found = -2;
      }
      ASSERT_NE(found, -2) << "no such handle";
    } else {
      m_context->m_Tool = c.tool;
      // The text box is taken by its frame's edge.
      handle = Device(c.hit == -3 ? Corner(box, 0, 30) : Corner(box, c.hit == -1 ? 200 : 60, 50));
      // The connection point tool works on the object the pointer rests on.
      MoveTo(handle);
    }
    // Taken after the pointer has come to rest and before the press. In the case that adds a point
    // at the press, Undo must therefore remove the new point and not merely move it back.
    const std::string before = Dump();
    const CDoublePoint pointBefore = Corner(box, point->X.GetValue(), point->Y.GetValue());
    const int steps = Undo()->GetPosition();
    ForgetRecordedCalls();
    Press(handle);
    ASSERT_EQ(m_context->GetDragMode(), c.pending);
    MoveTo(CPoint(handle.x + 12, handle.y + 8));
    EXPECT_EQ(m_context->GetDragMode(), ActiveDragMode(c.pending));
    MoveTo(CPoint(handle.x + 24, handle.y + 16));
    Up(CPoint(handle.x + 24, handle.y + 16));
    if (c.drawn) {
      ExpectCleanEnd();
    } else {
      EXPECT_EQ(m_context->GetDragMode(), DragNone);
      EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
    }
    EXPECT_EQ(Undo()->GetPosition(), steps + 1);
    EXPECT_EQ(LastStepCodes({c.code}), std::vector<int>{c.code});
    if (c.pending == DragConnectionPointPending)
      EXPECT_NE(Corner(box, point->X.GetValue(), point->Y.GetValue()).x, pointBefore.x);
    else
      EXPECT_NE(Dump(), before);
    m_document->Undo();
    EXPECT_EQ(Dump(), before);
    const CDoublePoint pointAfter = Corner(box, point->X.GetValue(), point->Y.GetValue());
    EXPECT_NEAR(pointAfter.x, pointBefore.x, 1e-6);
    EXPECT_NEAR(pointAfter.y, pointBefore.y, 1e-6);
    m_view->ClearSelection(-1);
  }
}

TEST_F(HandleDrags, AControlHandleNearAnotherObjectsConnectionPointFramesItsTarget) {
  CShapeObject* topic = Box(400, 400, 200, 100, 2);
  CShapeObject* plain = Box(1000, 400);
  CShapeObject* other = Box(1000, 900, 200, 100, 2);
  for (CShapeObject* target : {plain, other}) {
    auto* row = new CConnectionPointRow;
    row->X.SetDouble(100);
    row->Y.SetDouble(0);
    target->AddConnectionPoint(row);
  }
  const CDoublePoint plainPoint = Corner(plain, 100, 0);
  const CDoublePoint otherPoint = Corner(other, 100, 0);
  // Page units per pixel, so the cases can state their distances in pixels whatever the zoom.
  const double unit = m_context->GetUnitsPerPixelX();
  struct Case {
    const char* name;
    CDoublePoint at;
    int kind;  // 0 none, 1 the square, 2 the whole topic
  };
  // The reach is measured along each axis and not as a straight line: 9 pixels off on both axes is
  // 12.7 pixels away and still caught, while 11 pixels on one axis is not. The order matters too.
  // Both cases that expect no frame follow one that sets a frame, so they also show that a search
  // without a result clears the old one.
  const Case cases[] = {
      {"9 pixels off a plain object's point", {plainPoint.x + 9 * unit, plainPoint.y - 9 * unit}, 1},
      {"11 pixels off it", {plainPoint.x + 11 * unit, plainPoint.y}, 0},
      {"near a topic's point", {otherPoint.x - 4 * unit, otherPoint.y + 4 * unit}, 2},
      {"far from everything", {1600, 200}, 0},
  };
  for (const Case& c : cases) {
    m_view->FindControlTarget(topic, c.at);
    const CRect& frame = m_view->m_rcTargetFrame;
    if (c.kind == 0) {
      EXPECT_TRUE(frame.IsRectEmpty()) << c.name;
    } else if (c.kind == 1) {
      const CPoint centre = Device(plainPoint);
      // A plain object's point gets a square of 10 pixels a side, 5 each way from the point, while
      // a topic is framed by its whole device bounds.
      EXPECT_EQ(frame, CRect(centre.x - 5, centre.y - 5, centre.x + 5, centre.y + 5)) << c.name;
    } else {
      RECT bounds;
      other->GetDeviceBounds(&bounds);
      EXPECT_EQ(frame, CRect(bounds.left, bounds.top, bounds.right, bounds.bottom)) << c.name;
    }
  }
  m_view->m_rcTargetFrame.SetRectEmpty();
}

// A topic's two control handles are dragged against each other: the line
// shown while one moves runs from the other, where the branch will run,
// not from the corner of the frame the topic was first made in.
TEST_F(HandleDrags, ATopicsControlHandlesAreDraggedAgainstEachOther) {
  branch_masters::BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  // The document and the view both get this object, and the test keeps ownership. At the end both
  // pointers are set to null before the delete, so neither is left with a deleted object when the
  // fixture tears down.
  auto* ops = new CMapOperations(m_document);
  m_document->SetMapOperations(ops);
  m_view->m_pMapOperations = ops;
  CShapeObject* theme = Box(1000, 800);
  CMapObject* topic = ops->AddTopic(theme, 1);
  ASSERT_NE(topic, nullptr);
  CMapObject* sub = ops->AddTopic(topic, 1);
  ASSERT_NE(sub, nullptr);
  // XDyn and YDyn give a handle's anchor, X and Y its own place. In both rows the anchor must lie
  // on the other handle, which 1 - index picks: row 0 against row 1 and the other way round. A
  // failed ASSERT leaves this lambda and not the test.
  auto check = [this](CMapObject* object, const char* when) {
    for (int index : {0, 1}) {
      const CControlRow* row = object->GetControlRow(index);
      const CControlRow* other = object->GetControlRow(1 - index);
      ASSERT_NE(row, nullptr);
      ASSERT_NE(other, nullptr);
      const CDoublePoint anchor = Corner(object, row->XDyn.GetValue(), row->YDyn.GetValue());
      const CDoublePoint end = Corner(object, other->X.GetValue(), other->Y.GetValue());
      EXPECT_NEAR(anchor.x, end.x, 1e-6) << when << ", row " << index;
      EXPECT_NEAR(anchor.y, end.y, 1e-6) << when << ", row " << index;
    }
  };
  check(topic, "new");
  check(sub, "new");
  // The parent's second handle moves inside a batch edit, and both topics are checked after the
  // batch has ended. The sub-topic was not touched itself, so its check shows that it followed its
  // parent consistently.
  m_context->BeginBatchEdit(nullptr);
  topic->MoveControlPoint(150, 90, 1);
  m_context->EndBatchEdit();
  check(topic, "moved");
  check(sub, "its parent moved");
  m_view->m_pMapOperations = nullptr;
  m_document->SetMapOperations(nullptr);
  delete ops;
}

// A main branch starts at the central theme's centre, where a user clicks
// to pick the theme. With the branch selected, a press there takes its
// start's handle first; released without a drag it is a click on the theme,
// which becomes the selection, and the branch's start stays where it was.
TEST_F(HandleDrags, AClickOnASelectedBranchsStartInsideItsParentSelectsTheParent) {
  branch_masters::BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  auto* ops = new CMapOperations(m_document);
  m_document->SetMapOperations(ops);
  m_view->m_pMapOperations = ops;
  CMapObject* topic = ops->AddTopic(Box(1000, 800), 1);
  ASSERT_NE(topic, nullptr);
  CMapObject* theme = topic->GetParent();
  ASSERT_NE(theme, nullptr);
  ASSERT_EQ(theme->GetElementType(), 1);
  m_view->ClearSelection(-1);
  m_view->AddToSelection(topic, 1, 1);
  const CControlRow* row = topic->GetControlRow(0);
  ASSERT_NE(row, nullptr);
  const CDoublePoint start = Corner(topic, row->X.GetValue(), row->Y.GetValue());
  CPoint handle;
  int index = -1;
  m_context->m_Tool = ToolSelect;
  ASSERT_TRUE(FindHandle(topic, HitControlHandle, start, 30, &handle, &index));
  // Row 0 is the branch's start. The other handle would lie elsewhere, and a press on it would not
  // test a click inside the theme.
  ASSERT_EQ(index, 0);
  Press(handle);
  // The pending mode shows that the press did take the branch's handle and did not simply hit the
  // theme, so the change of selection checked below comes from the release.
  ASSERT_EQ(m_context->GetDragMode(), DragControlPending);
  Up(handle);
  EXPECT_EQ(m_context->GetDragMode(), DragNone);
  ASSERT_EQ(m_view->GetSelection()->GetSize(), 1);
  EXPECT_EQ(m_view->GetSelection()->GetEntry(0)->m_pObject, theme);
  const CDoublePoint after = Corner(topic, row->X.GetValue(), row->Y.GetValue());
  EXPECT_NEAR(after.x, start.x, 1e-6);
  EXPECT_NEAR(after.y, start.y, 1e-6);
  m_view->ClearSelection(-1);
  m_view->m_pMapOperations = nullptr;
  m_document->SetMapOperations(nullptr);
  delete ops;
}

TEST_F(HandleDrags, CtrlOnAFirstControlHandleTakesTheSelectedSiblingsFirstHandlesAlong) {
  branch_masters::BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  auto* ops = new CMapOperations(m_document);
  m_document->SetMapOperations(ops);
  m_view->m_pMapOperations = ops;
  CShapeObject* theme = Box(1000, 800);
  CMapObject* children[3] = {ops->AddTopic(theme, 1), ops->AddTopic(theme, 1), ops->AddTopic(theme, 1)};
  // The fourth sibling has the same parent but stays unselected, which shows that Ctrl goes by the
  // selection and not by kinship.
  CMapObject* lone = ops->AddTopic(theme, 1);
  for (CMapObject* child : children) ASSERT_NE(child, nullptr);
  m_view->ClearSelection(-1);
  for (CMapObject* child : children) m_view->AddToSelection(child, 1, 1);
  const CControlRow* row = children[0]->GetControlRow(0);
  ASSERT_NE(row, nullptr);
  CPoint handle;
  int index = -1;
  m_context->m_Tool = ToolSelect;
  ASSERT_TRUE(FindHandle(children[0], HitControlHandle, Corner(children[0], row->X.GetValue(), row->Y.GetValue()), 30,
                         &handle, &index));
  ASSERT_EQ(index, 0);
  Hold(VK_CONTROL);
  Press(handle, MK_CONTROL);
  ASSERT_EQ(m_context->GetDragMode(), DragControlPending);
  MoveTo(CPoint(handle.x + 6, handle.y + 30), MK_CONTROL);
  EXPECT_EQ(m_context->GetDragMode(), DragControl);
  // Read while the drag is still on, one entry for each selected child, the pressed one included.
  // An entry's entry field is an index into the selection and its point field the control row, so
  // 0 means that sibling's first handle.
  ASSERT_EQ(m_view->m_pointMoves.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    const CPointMove& move = m_view->m_pointMoves[i];
    EXPECT_EQ(move.point, 0);
    EXPECT_NE(m_view->GetSelection()->GetEntry(move.entry)->m_pObject, lone);
  }
  Up(CPoint(handle.x + 6, handle.y + 30), MK_CONTROL);
  Let(VK_CONTROL);
  EXPECT_EQ(m_context->GetDragMode(), DragNone);
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  // The selection is emptied while the map operations are still in place; then both pointers to
  // them are cleared ahead of the delete.
  m_view->ClearSelection(-1);
  m_view->m_pMapOperations = nullptr;
  m_document->SetMapOperations(nullptr);
  delete ops;
}

}  // namespace
