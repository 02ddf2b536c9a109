// Pointing in the map view: which drag a press starts for each tool and
// target, the 3-pixel rule between a click and a drag, the selection rules
// of clicks, rubber bands and the right button, and the ends of a drag
// without a release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CUndoAction.h"
#include "core/CUndoStep.h"
#include "core/ToolsAndDragModes.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/base/IProgressStepper.h"
#include "platform/ui/Input.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/view/DragStepSupport.h"
#include "view/interaction/PointerInput.h"

namespace {

using drag_step::PointerFixture;

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

class MouseInput : public PointerFixture {
 protected:
  void TearDown() override {
    // A test may have pointed the view at one of its shapes by hand. The pointer is cleared first,
    // so that the view does not hold it while the base teardown closes things.
    m_view->m_pDragTarget = nullptr;
    PointerFixture::TearDown();
  }

  // Converts with the mapping in force at the moment of the call. A point computed before a zoom,
  // pan or layout no longer names the same page position, so tests convert again after such a
  // change.
  CPoint Device(const CDoublePoint& page) { return CPoint(m_context->PageToDevicePoint(page)); }
  CPoint Device(double x, double y) { return Device(CDoublePoint(x, y)); }
  // A page point inside the object, clear of its edges and handles.
  CPoint Inside(CMapObject* object) {
    // An object with its origin at (400, 300) is pressed at page point (430, 320). The object must
    // reach that far from its origin; the 20 by 20 boxes of the handle test do not.
    return Device(object->m_Cells.OriginX.GetValue() + 30, object->m_Cells.OriginY.GetValue() + 20);
  }
  // A box with its bounds computed, as the painted page has them.
  CShapeObject* Box(double x, double y, double w, double h) {
    CShapeObject* box = AddBox(x, y, w, h);
    box->RefreshGeometry();
    return box;
  }
  int Mode() { return m_context->GetDragMode(); }
  // FindInSelection answers an index, so 0 is a hit and only a negative value means not selected.
  bool Selected(CMapObject* object) { return m_view->FindInSelection(object) >= 0; }
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }

};

TEST(PointerDistance, SquaresAreTakenInSixtyFourBits) {
  struct Case {
    POINT a;
    POINT b;
    long long squared;
    bool click;
  };
  // The limit is a squared distance below 9. The diagonal (2, 2) gives 8 and is a click, while (3,
  // 0) gives 9 and is not. In the last case 65536 squared has only zeros in its low 32 bits, so
  // cut to 32 bits it would look like no distance at all. The largest square, 9e18, still fits a
  // signed 64-bit integer.
  const Case cases[] = {
      {{10, 10}, {12, 10}, 4, true},
      {{10, 10}, {12, 12}, 8, true},
      {{10, 10}, {13, 10}, 9, false},
      {{0, 0}, {0, -3}, 9, false},
      // 3e9 apart: the square wraps in 32 bits and would pass as a click.
      {{-1500000000, 0}, {1500000000, 0}, 9000000000000000000LL, false},
      {{0, -65536}, {0, 0}, 4294967296LL, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SquaredPixelDistance(c.a, c.b), c.squared) << c.a.x << "," << c.a.y;
    EXPECT_EQ(IsWithinClickDistance(c.a, c.b), c.click) << c.a.x << "," << c.a.y;
  }
}

TEST_F(MouseInput, PressPicksThePendingModeByToolAndTarget) {
  CShapeObject* plain = Box(400, 300, 200, 100);
  CShapeObject* chosen = Box(1200, 300, 200, 100);
  struct Case {
    const char* name;
    int tool;
    CMapObject* on;  // pressed inside this object; null: on the empty area between them
    UINT key;        // held at the press, 0 none
    int mode;
    CMapObject* hit;
  };
  // Cases come in pairs that differ in one thing. A rectangle starts drawing over an unselected
  // object but moves a selected one, and edit text creates on a plain press but moves with Shift
  // or Ctrl. Pans and rubber bands report no hit object even when the press lands on one.
  const Case cases[] = {
      {"select on empty area", ToolSelect, nullptr, 0, DragRubberBand, nullptr},
      {"select on an object", ToolSelect, plain, 0, DragMovePending, plain},
      {"select on a selected object", ToolSelect, chosen, 0, DragMovePending, chosen},
      {"rotate on an object", ToolRotate, plain, 0, DragMovePending, plain},
      {"hand on an object pans", ToolScrollHand, plain, 0, DragPan, nullptr},
      {"hand on empty area", ToolScrollHand, nullptr, 0, DragPan, nullptr},
      {"zoom box passes over objects", ToolZoomBox, plain, 0, DragRubberBand, nullptr},
      {"rectangle on an object draws", ToolRectangle, plain, 0, DragCreatePending, plain},
      {"rectangle on a selected object moves", ToolRectangle, chosen, 0, DragMovePending, chosen},
      {"ellipse on a selected object moves", ToolEllipse, chosen, 0, DragMovePending, chosen},
      {"line on an object draws", ToolLine, plain, 0, DragCreatePending, plain},
      {"text box on empty area", ToolTextBox, nullptr, 0, DragCreatePending, nullptr},
      {"edit text on an object without text", ToolEditText, plain, 0, DragCreatePending, plain},
      {"edit text with shift moves", ToolEditText, plain, VK_SHIFT, DragMovePending, plain},
      {"edit text with ctrl moves", ToolEditText, plain, VK_CONTROL, DragMovePending, plain},
      {"relationship on empty area bands", ToolRelationship, nullptr, 0, DragRubberBand, nullptr},
      {"relationship on an object", ToolRelationship, plain, 0, DragRelationshipPending, nullptr},
      {"space pans over an object", ToolSelect, plain, VK_SPACE, DragPan, nullptr},
      {"insert vertex on empty area", ToolInsertVertex, nullptr, 0, DragRubberBand, nullptr},
  };
  for (const Case& c : cases) {
    // Ending the previous case may have changed the selection, so each case starts again with
    // chosen as the only selected object; several expected modes depend on that.
    m_view->ClearSelection(-1);
    m_view->AddToSelection(chosen, 1, 1);
    m_context->m_Tool = c.tool;
    if (c.key != 0) Hold(c.key);
    // The mapping may change as a drag ends (a pan lays the page out).
    Press(c.on != nullptr ? Inside(c.on) : Device(800, 300));
    EXPECT_EQ(Mode(), c.mode) << c.name;
    EXPECT_EQ(m_view->m_pHitObject, c.hit) << c.name;
    // The view takes the capture for every mode in the table, pans and rubber bands included, so
    // the rest of the gesture reaches it even outside the window.
    EXPECT_EQ(::GetCapture(), Window()) << c.name;
    // A relationship press records the object it starts from here instead of in m_pHitObject,
    // which is why the table expects a null hit for it.
    if (c.mode == DragRelationshipPending) EXPECT_EQ(m_view->m_pDragObjectB, plain) << c.name;
    // Ends the press without a release, so one loop can serve every mode. The step opened by the
    // press must be closed by this as well.
    m_view->ForceEndDrag();
    if (c.key != 0) Let(c.key);
    EXPECT_EQ(Mode(), DragNone) << c.name;
    EXPECT_EQ(Undo()->GetOpenStep(), nullptr) << c.name << ": the press's step is closed";
  }
}

TEST_F(MouseInput, AHandleIsPickedOnlyForUpToTwentyFiveSelectedObjects) {
  CShapeObject* box = Box(400, 300, 200, 100);
  std::vector<CShapeObject*> others;
  // The fillers stand in a row at y 1400, 40 apart and 20 wide, so they neither overlap each other
  // nor lie near the corner that is pressed.
  for (int i = 0; i < 25; ++i) others.push_back(Box(100 + 40 * i, 1400, 20, 20));
  // The corner handle of the box: resize handle 0 at its local origin.
  CDoublePoint corner;
  box->LocalToWorld(&corner, CDoublePoint(0, 0));
  struct Case {
    const char* name;
    int extra;
    int pointEdit;
    int tool;
    UINT key;
    int mode;
  };
  // The box itself counts: 24 extras make 25 selected and the handle is still found, 25 extras
  // make 26 and it is not. Editing points lifts the limit, as the last case shows with the same 26
  // objects.
  const Case cases[] = {
      {"one selected", 0, 0, ToolSelect, 0, DragResizePending},
      {"25 selected", 24, 0, ToolSelect, 0, DragResizePending},
      {"26 selected", 25, 0, ToolSelect, 0, DragMovePending},
      {"26 selected while points are edited", 25, 1, ToolSelect, 0, DragResizePending},
  };
  for (const Case& c : cases) {
    m_view->ClearSelection(-1);
    m_view->AddToSelection(box, 1, 1);
    for (int i = 0; i < c.extra; ++i) m_view->AddToSelection(others[i], 0, 1);
    m_view->m_bPointEdit = static_cast<BYTE>(c.pointEdit);
    m_context->m_Tool = c.tool;
    Press(Device(corner));
    // Without the handle the press is one on the object itself.
    EXPECT_EQ(Mode(), c.mode) << c.name;
    if (c.mode == DragResizePending) EXPECT_EQ(m_view->m_pDragObjectB, box) << c.name;
    Up(Device(corner));
    EXPECT_EQ(Mode(), DragNone) << c.name;
  }
}

TEST_F(MouseInput, AHandleClickSelectsTheHandlesPointAndChangesNoGeometry) {
  CShapeObject* box = Box(400, 300, 200, 100);
  m_view->AddToSelection(box, 1, 1);
  CDoublePoint corner;
  box->LocalToWorld(&corner, CDoublePoint(0, 0));
  const double width = box->m_Cells.Width.GetValue();
  // Press and release fall on the same pixel, so the resize never gets past its pending state and
  // the width read above must still hold.
  ClickAt(Device(corner));
  CSelectionEntry* entry = m_view->GetSelection()->GetEntry(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_nPointKind, 1) << "a frame handle's point kind";
  EXPECT_EQ(entry->m_points.GetSize(), 1);
  EXPECT_EQ(box->m_Cells.Width.GetValue(), width);
  EXPECT_EQ(box->m_DragPart, -1) << "the feedback mode is reset";
  EXPECT_EQ(Undo()->GetSize(), 0) << "a click leaves no step";
}

TEST_F(MouseInput, MovesWithinThreePixelsOfThePressAreNotADrag) {
  CShapeObject* box = Box(400, 300, 200, 100);
  const CPoint press = Inside(box);
  struct Step {
    CPoint offset;
    bool tracked;
  };
  Press(press);
  ASSERT_EQ(Mode(), DragMovePending);
  // Offsets are measured from the press, not from the previous move. Their squares are 4, 2 and 8,
  // all below 9 and ignored, then 9 and 9, which are tracked. The ignored moves come first, before
  // any tracked move has changed the state.
  const Step steps[] = {{{2, 0}, false}, {{1, 1}, false}, {{-2, 2}, false}, {{3, 0}, true}, {{0, -3}, true}};
  for (const Step& s : steps) {
    const CPoint at(press.x + s.offset.x, press.y + s.offset.y);
    // Read anew for each step, because a tracked move replaces the point that the next ignored
    // move would have to leave alone.
    const CPoint before = m_view->m_devPoints[0];
    MoveTo(at);
    EXPECT_EQ(Same(m_view->m_devPoints[0], at), s.tracked) << s.offset.x << "," << s.offset.y;
    if (!s.tracked) EXPECT_TRUE(Same(m_view->m_devPoints[0], before));
  }
  // Once the pointer really moved, moves back near the press count too.
  m_view->m_Moved = 1;
  const CPoint back(press.x + 1, press.y);
  MoveTo(back);
  EXPECT_TRUE(Same(m_view->m_devPoints[0], back));
  m_view->ForceEndDrag();
}

TEST_F(MouseInput, AReleaseWithinThreePixelsFinishesAtTheAnchor) {
  const CPoint press = Device(1800, 1200);
  Press(press);
  ASSERT_EQ(Mode(), DragRubberBand);
  // Taken while the press is still held, to have the anchor to compare with once the release has
  // been handled.
  const CDoublePoint anchor = m_view->m_ptDragStart;
  // An offset of (2, 1) has the square 5, below 9, so both the move and the release count as
  // staying on the press point.
  MoveTo(CPoint(press.x + 2, press.y + 1));
  Up(CPoint(press.x + 2, press.y + 1));
  EXPECT_EQ(m_view->m_ptPointer, anchor) << "the release counts as a click at the anchor";

  // Further away it is a release where the pointer is.
  Press(press);
  // Set by hand to stand for a pointer that has already travelled. The release below uses the same
  // (2, 1) offset as before, so the flag alone makes the difference.
  m_view->m_Moved = 1;
  Up(CPoint(press.x + 2, press.y + 1));
  // Starts out as device pixels; DeviceToPagePoint converts it in place to the page point to
  // compare with.
  CDoublePoint expected(press.x + 2, press.y + 1);
  m_context->DeviceToPagePoint(expected);
  EXPECT_EQ(m_view->m_ptPointer, expected);
}

TEST_F(MouseInput, ClicksSelectByTheShiftRules) {
  CShapeObject* a = Box(400, 300, 200, 100);
  CShapeObject* b = Box(1200, 300, 200, 100);
  const CPoint empty = Device(1800, 1200);

  ClickAt(Inside(a));
  EXPECT_TRUE(Selected(a));
  ClickAt(Inside(b));
  EXPECT_TRUE(Selected(b));
  EXPECT_FALSE(Selected(a)) << "a plain click replaces the selection";

  // Shift is given both as a held key and as a flag in the messages, as real input delivers it.
  // The steps build on each other: b is selected on entry, the next click makes it a and b, the
  // one after leaves a, and the click on empty area must keep a.
  Hold(VK_SHIFT);
  ClickAt(Inside(a), MK_SHIFT);
  EXPECT_TRUE(Selected(a));
  EXPECT_TRUE(Selected(b)) << "shift adds";
  ClickAt(Inside(b), MK_SHIFT);
  EXPECT_FALSE(Selected(b)) << "shift takes a selected object away";
  EXPECT_TRUE(Selected(a));
  ClickAt(empty, MK_SHIFT);
  EXPECT_TRUE(Selected(a)) << "shift keeps the selection on empty area";
  Let(VK_SHIFT);

  ClickAt(empty);
  EXPECT_EQ(m_view->GetSelectionCount(), 0) << "a click on empty area clears the selection";
  EXPECT_EQ(Undo()->GetSize(), 0) << "selection clicks leave no undo step";
}

TEST_F(MouseInput, RubberBandsInBothDirectionsSelectTheSameObjects) {
  CShapeObject* a = Box(400, 300, 200, 100);
  CShapeObject* b = Box(800, 300, 200, 100);
  CShapeObject* outside = Box(1600, 300, 200, 100);
  // The band runs from 300 to 1100 across and 200 to 500 down, which takes in the boxes at 400 and
  // 800 but not the one at 1600.
  const CPoint topLeft = Device(300, 200);
  const CPoint bottomRight = Device(1100, 500);
  for (bool reversed : {false, true}) {
    // Without this the second direction could pass on what the first one had selected.
    m_view->ClearSelection(-1);
    const CPoint from = reversed ? bottomRight : topLeft;
    const CPoint to = reversed ? topLeft : bottomRight;
    Press(from);
    ASSERT_EQ(Mode(), DragRubberBand);
    MoveTo(to);
    Up(to);
    EXPECT_TRUE(Selected(a)) << reversed;
    EXPECT_TRUE(Selected(b)) << reversed;
    EXPECT_FALSE(Selected(outside)) << reversed;
    EXPECT_EQ(m_view->GetSelectionCount(), 2) << reversed;
    const CDoubleRect band = m_context->GetDragRect();
    EXPECT_EQ(band.left, band.right) << "the band is cleared afterwards";
  }
  // With Shift the band toggles what it covers.
  Hold(VK_SHIFT);
  // Both boxes are still selected from the last round. This band ends at 700, so it covers only a
  // and toggles it off, while b stays as it was.
  Press(Device(300, 200), MK_SHIFT);
  MoveTo(Device(700, 500), MK_SHIFT);
  Up(Device(700, 500), MK_SHIFT);
  Let(VK_SHIFT);
  EXPECT_FALSE(Selected(a));
  EXPECT_TRUE(Selected(b));
}

TEST_F(MouseInput, AZoomBoxClickZoomsOneStepInAndWithAltOut) {
  m_context->m_Tool = ToolZoomBox;
  const double start = m_context->GetZoom();
  ClickAt(Device(500, 400));
  const double in = m_context->GetZoom();
  EXPECT_GT(in, start);
  Hold(VK_MENU);
  // The page point is converted again because the first click changed the zoom. The result is
  // compared with the zoomed-in value, so it only has to fall from there, not return exactly to
  // the start.
  ClickAt(Device(500, 400));
  Let(VK_MENU);
  EXPECT_LT(m_context->GetZoom(), in);
}

TEST_F(MouseInput, RightClickSelection) {
  CShapeObject* a = Box(400, 300, 200, 100);
  CShapeObject* b = Box(1200, 300, 200, 100);
  const CPoint empty = Device(1800, 1200);
  // The fixture's own press and release helpers send the left button, so the right button goes to
  // the driver directly. Both messages are delivered before the checks run.
  auto rightClick = [&](CPoint point, UINT keys) {
    m_driver.MouseDown(Window(), point, UiTestDriver::Button::Right, keys);
    m_driver.MouseUp(Window(), point, UiTestDriver::Button::Right, keys);
    m_driver.Pump();
  };
  // The clicks form one sequence: a alone is selected, the first leaves b alone, Shift makes it a
  // then b, the next turns the order to b then a, and the last empties the selection.
  m_view->AddToSelection(a, 1, 1);
  rightClick(Inside(b), 0);
  EXPECT_FALSE(Selected(a)) << "an unselected object replaces the selection";
  EXPECT_TRUE(Selected(b));

  rightClick(Inside(a), MK_SHIFT);
  ASSERT_EQ(m_view->GetSelectionCount(), 2);
  EXPECT_EQ(m_view->GetSelection()->GetEntry(0)->m_pObject, a) << "with Shift it comes first";

  rightClick(Inside(b), 0);
  EXPECT_EQ(m_view->GetSelectionCount(), 2) << "a selected object keeps the selection";
  EXPECT_EQ(m_view->GetSelection()->GetEntry(0)->m_pObject, b) << "and moves to the front";

  rightClick(empty, 0);
  EXPECT_EQ(m_view->GetSelectionCount(), 0);
}

TEST_F(MouseInput, AConnectionPointAddedAtThePressIsOneUndoStep) {
  CShapeObject* box = Box(400, 300, 200, 100);
  m_context->m_Tool = ToolConnectionPoint;
  // No pointer move comes before the press, so the object the tool works on is named by hand. The
  // fixture's teardown clears it again.
  m_view->m_pDragTarget = box;
  const int before = box->m_ConnectionPoints.GetSize();
  Press(Inside(box));
  EXPECT_EQ(Mode(), DragNewConnectionPointPending);
  Up(Inside(box));
  ASSERT_EQ(box->m_ConnectionPoints.GetSize(), before + 1);
  ASSERT_EQ(Undo()->GetSize(), 1) << "the press's step holds the new point";
  bool added = false;
  // The step may hold other actions as well, so every one is looked at instead of expecting code
  // 29 at a fixed place.
  for (INT_PTR i = 0; i < Undo()->GetAt(0)->GetSize(); ++i) added |= Undo()->GetAt(0)->GetAt(i)->GetCode() == 29;
  EXPECT_TRUE(added);
  EXPECT_TRUE(Selected(box));
  m_document->Undo();
  EXPECT_EQ(box->m_ConnectionPoints.GetSize(), before) << "Undo takes the new point away";

  // With Ctrl and no point under the pointer nothing is added and nothing
  // is dragged.
  Hold(VK_CONTROL);
  Press(Inside(box), MK_CONTROL);
  EXPECT_EQ(Mode(), DragNone);
  // A move of 40 pixels is far beyond the click distance, so a drag wrongly left pending by the
  // press would start here and shift the box from 400.
  MoveTo(CPoint(Inside(box).x + 40, Inside(box).y), MK_CONTROL);
  Up(CPoint(Inside(box).x + 40, Inside(box).y), MK_CONTROL);
  Let(VK_CONTROL);
  EXPECT_EQ(box->m_ConnectionPoints.GetSize(), before);
  EXPECT_EQ(box->m_Cells.OriginX.GetValue(), 400.0);
}

TEST_F(MouseInput, AForcedEndReleasesTheCaptureAndClosesTheStep) {
  CShapeObject* box = Box(400, 300, 200, 100);
  Press(Inside(box));
  ASSERT_EQ(::GetCapture(), Window());
  // The press opens the undo step at once, before anything has changed, so a forced end has a step
  // to close as well as a capture to release.
  ASSERT_NE(Undo()->GetOpenStep(), nullptr);
  m_view->ForceEndDrag();
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(Mode(), DragNone);
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  EXPECT_EQ(m_view->m_pHitObject, nullptr);
  EXPECT_TRUE(Selected(box)) << "it ends as the click at the anchor would";
  // A release after the forced end finds no drag.
  Up(Inside(box));
  EXPECT_EQ(Mode(), DragNone);
}

TEST_F(MouseInput, InputIsDroppedWhileTheDocumentLoads) {
  CShapeObject* box = Box(400, 300, 200, 100);
  // The stepper does nothing; a load counts as running simply while m_pLoadProgress is not null.
  // It is a local object, so the pointer must be cleared before the test returns.
  struct Stepper : IProgressStepper {
    void StepIt() override {}
  } stepper;
  m_document->m_Drawing.m_pLoadProgress = &stepper;
  ClickAt(Inside(box));
  EXPECT_FALSE(Selected(box));
  EXPECT_EQ(::GetCapture(), nullptr);
  m_document->m_Drawing.m_pLoadProgress = nullptr;
  // The same click at the same place now works, which shows that the load was the reason the first
  // one was dropped.
  ClickAt(Inside(box));
  EXPECT_TRUE(Selected(box));
}

TEST_F(MouseInput, TheNextClickCanBeSwallowed) {
  CShapeObject* box = Box(400, 300, 200, 100);
  // The flag covers one whole click, press and release together, and the view sets it back to 0
  // itself, so the second click selects normally.
  m_view->m_IgnoreNextClick = 1;
  ClickAt(Inside(box));
  EXPECT_FALSE(Selected(box));
  EXPECT_EQ(m_view->m_IgnoreNextClick, 0);
  ClickAt(Inside(box));
  EXPECT_TRUE(Selected(box));
}

TEST_F(MouseInput, AMoveEndedWithoutAReleasePutsTheObjectsBackAtTheStart) {
  // Deactivation and the main frame's countdown end a move at its press
  // point: the objects return, and no undo step is left of the move.
  CShapeObject* box = Box(400, 300, 200, 100);
  m_view->AddToSelection(box, 1, 1);
  // Counted before the press, so that a step left over from the abandoned move would show as one
  // more.
  const INT_PTR steps = Undo()->GetSize();
  const CPoint press = Inside(box);
  Press(press);
  // Already (20, 10) lies well past the 3-pixel limit, so the pending move becomes a real one and
  // the second position is tracked.
  MoveTo(CPoint(press.x + 20, press.y + 10));
  MoveTo(CPoint(press.x + 40, press.y + 25));
  ASSERT_EQ(Mode(), DragMove);
  // Without this check the test would also pass if the box had never moved and there was nothing
  // to put back.
  ASSERT_NE(box->m_Cells.OriginX.GetValue(), 400.0) << "the tracking moved the box";
  m_view->ForceEndDrag();
  EXPECT_DOUBLE_EQ(box->m_Cells.OriginX.GetValue(), 400.0);
  EXPECT_DOUBLE_EQ(box->m_Cells.OriginY.GetValue(), 300.0);
  EXPECT_EQ(m_view->m_ptPointer, m_view->m_ptSavedStart) << "it ends at the press point";
  EXPECT_EQ(Mode(), DragNone);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_TRUE(Selected(box));
}

TEST_F(MouseInput, TheEditTextToolEditsASelectedObjectUnlessShiftIsHeld) {
  CShapeObject* box = Box(400, 300, 200, 100);
  m_view->AddToSelection(box, 1, 1);
  m_context->m_Tool = ToolEditText;
  Hold(VK_SHIFT);
  ClickAt(Inside(box), MK_SHIFT);
  Let(VK_SHIFT);
  EXPECT_EQ(m_view->m_pEditedShape, nullptr) << "with Shift the click only selects";
  // Selected again because a Shift click can take a selected object out of the selection, and the
  // plain click below must find the box selected.
  m_view->AddToSelection(box, 1, 1);
  ClickAt(Inside(box));
  EXPECT_EQ(m_view->m_pEditedShape, box);
  // Closes the editor so that the teardown does not start in the middle of an edit.
  m_view->EndTextEdit(FALSE, FALSE);
}

TEST_F(MouseInput, AClickOnALinkMarkerFollowsTheLinkAndElsewhereDoesNot) {
  CShapeObject* theme = Box(400, 300, 200, 100);
  // A central theme shows its link marker beside its text.
  theme->m_TypeWord = (1u << 16) | (theme->m_TypeWord & 0xFFFF);
  theme->m_pHyperlink = new CHyperlink;
  theme->m_pHyperlink->m_Kind = 4;
  theme->m_pHyperlink->m_PageId = 999;  // a page the document does not have
  theme->RefreshGeometry();
  CDoublePoint marker;
  bool found = false;
  // The marker's place is searched for instead of being written down, one page unit at a time, row
  // by row around the theme. Both loop conditions look at found, so the scan stops at the first
  // hit and marker is the leftmost hit of the topmost row.
  for (double y = 200; y <= 400 && !found; y += 1) {
    for (double x = 250; x <= 550 && !found; x += 1) {
      CDoublePoint probe(x, y);
      if (theme->HitTestLinkIcon(probe, true) != nullptr) {
        marker = probe;
        found = true;
      }
    }
  }
  ASSERT_TRUE(found) << "the theme shows a link marker";
  // Has to be in place before the click: following the link raises a message, and the prompt
  // answers it and keeps its text for the checks.
  prompt_support::ScriptedPrompt prompt{IDOK};
  ClickAt(Device(marker));
  EXPECT_TRUE(Selected(theme));
  ASSERT_EQ(prompt.texts.size(), 1u) << "the page link was followed and its page is gone";
  EXPECT_EQ(prompt.texts[0], "Cannot Open This Page.");

  // Elsewhere on the theme the click only selects.
  prompt.texts.clear();
  CDoublePoint away = marker;
  // Steps 60 units towards x 400 from whichever side the marker is on: 350 becomes 410 and 450
  // becomes 390. That leaves the marker but stays on the theme.
  away.x += marker.x < 400 ? 60 : -60;
  ClickAt(Device(away));
  EXPECT_TRUE(Selected(theme));
  EXPECT_TRUE(prompt.texts.empty());
}

}  // namespace
