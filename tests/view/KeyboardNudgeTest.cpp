// Moving and turning the map view's selection from the keyboard: the step
// and its grid, the undo step a nudge makes, the keyboard rotation, the
// branch formulas of nudged topics and the centres of the selection.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "document/SelectionUndoRecords.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CrtCompat.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/MapViewFixture.h"

namespace {

using shape_scene::SetPlain;

// Sends key presses to a map view and checks how the selection moves and turns, and what that
// leaves in the undo list. The fixture opens a view on a page, places shapes under the page's root
// group and selects them. The first arrow press with Shift or Ctrl starts a nudge, repeats extend
// it, and a key release, another key or an activation ends it as one undo step. The topic tests
// add a theme with a main topic and a subtopic, and the last tests call the rotation methods
// directly. Nudge state, tool and drag mode set by hand are put back before teardown.
constexpr double kKeyboardNudgePi = 3.1415926535;

// Shares its pi with Radians, so an angle converted there and back returns unchanged up to
// rounding.
double Degrees(double radians) { return radians * 180.0 / kKeyboardNudgePi; }
// "%f" as formulas are written: six decimals and '.'.
std::string CrtFormatted(double value) { return CrtFormat("%f", value); }
double Radians(double degrees) { return degrees * kKeyboardNudgePi / 180.0; }

// A shape whose pending pass throws once armed: a batch close that fails.
class FailingBox : public CShapeObject {
 public:
  // Disarms itself before throwing, so that only one pass fails and the later ones, teardown
  // included, run as for a plain shape.
  void ApplyPendingUpdates() override {
    if (armed) {
      armed = false;
      throw std::runtime_error("recalculation failed");
    }
    CShapeObject::ApplyPendingUpdates();
  }
  // Off at first, so that adding and selecting the box cannot throw; the test arms it just before
  // the call it wants to fail.
  bool armed = false;
};

class KeyboardNudge : public MapViewFixture {
 protected:
  // The order matters: the view must be open before its size, page and focus can be set.
  void SetUp() override {
    MapViewFixture::SetUp();
    // A fatal failure inside a helper returns only from the helper; this wrapper stops SetUp as
    // well.
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    SetClientSize(m_view, 400, 300);
    // Fills in m_context by reference besides returning the root group; nothing else here sets
    // that pointer.
    m_root = BindFirstPage(m_context);
    ASSERT_NE(m_root, nullptr);
    m_ops = InstallMapOperations();
    m_view->SetFocus();
  }
  // Ends a nudge that a failed test left running and drops the selection while view and document
  // still exist. The base fixture goes last, because the calls before it need what it tears down.
  void TearDown() override {
    m_view->EndKeyboardNudge();
    m_view->ClearSelection(-1);
    RemoveMapOperations(m_ops);
    MapViewFixture::TearDown();
  }

  CMapPage* Page() { return m_document->m_Drawing.GetPage(0); }
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }

  // Puts the object under the root group, hands it the root's frame as world transform and only
  // then refreshes its geometry, so that bounds read by a test already reflect its place on the
  // page.
  template <class T>
  T* Add(T* object, double x, double y, double w = 40, double h = 20) {
    PlaceMember(m_root, object, x, y, w, h);
    const CPointTransform frame = m_root->GetLocalFrame();
    object->SetWorldTransform(&frame);
    object->RefreshGeometry();
    return object;
  }
  CShapeObject* AddBox(double x, double y, double w = 40, double h = 20) {
    CShapeObject* shape = Add(new CShapeObject, x, y, w, h);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, w, h), true);
    // Add refreshed the shape while it still had no outline; the section added since then needs a
    // second pass.
    shape->RefreshGeometry();
    return shape;
  }
  // Replaces the selection instead of extending it, adding the objects in the order given.
  void Select(std::initializer_list<CMapObject*> objects) {
    m_view->ClearSelection(-1);
    for (CMapObject* object : objects) m_view->AddToSelection(object, 1, 1);
  }
  static CDoublePoint Pin(CMapObject* object) {
    return CDoublePoint(object->m_Cells.OriginX.GetValue(), object->m_Cells.OriginY.GetValue());
  }

  void KeyDown(UINT key) { m_driver.KeyDown(m_view->GetSafeHwnd(), key); }
  void KeyUp(UINT key) { m_driver.KeyUp(m_view->GetSafeHwnd(), key); }
  // The first press of a key and its auto-repeats, without the release.
  void Hold(UINT key, int presses) {
    for (int i = 0; i < presses; ++i) KeyDown(key);
  }

  CPageContext* m_context = nullptr;
  CGroupObject* m_root = nullptr;
  CMapOperations* m_ops = nullptr;
};

// ---- The step and its grid ----

TEST(NudgeStepGrid, FirstStepLandsOnTheNextGridLineAtLeastHalfAUnitAway) {
  struct Case {
    const char* what;
    double value;
    bool forward;
    double expected;
  };
  // The step is 2.5, so grid lines lie at 7.5, 10, 12.5 and so on. From 9.7 the line at 10 is only
  // 0.3 away, under the half unit, so the target is 12.5 and the move 2.8. From 9.4 it is 0.6 away
  // and is taken. Backwards from 10.3 the line at 10 is again too near, which gives 7.5 - 10.3 =
  // -2.8.
  const Case cases[] = {
      {"right edge on a grid line moves a full step", 10.0, true, 2.5},
      {"0.3 short of a line goes on to the following one", 9.7, true, 2.8},
      {"0.6 short of a line stops on it", 9.4, true, 0.6},
      {"left edge on a grid line moves a full step", 10.0, false, -2.5},
      {"0.3 past a line goes on to the one before", 10.3, false, -2.8},
      {"negative, right", -9.7, true, 2.2},
      {"negative on a line, left", -10.0, false, -2.5},
      {"negative, left", -9.0, false, -1.0},
      {"the origin, right", 0.0, true, 2.5},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CPlexarView::FirstNudgeDisplacement(c.value, 2.5, c.forward), c.expected, 1e-9) << c.what;
  // A zero step has no grid lines to look for; the result must be exactly 0.
  EXPECT_EQ(CPlexarView::FirstNudgeDisplacement(10.0, 0.0, true), 0.0) << "no step, no move";
}

TEST_F(KeyboardNudge, OneStepIsOneScreenPixelInPageUnits) {
  const CDoublePoint step = m_view->GetNudgeStep();
  // 2.5 page units a pixel is the inverse of 0.4 pixels a unit. Doubling the zoom halves the
  // distance, so a press stays one pixel on the screen.
  EXPECT_DOUBLE_EQ(step.x, 2.5);
  EXPECT_DOUBLE_EQ(step.y, 2.5);
  m_context->SetZoom(2.0);
  EXPECT_DOUBLE_EQ(m_view->GetNudgeStep().x, 1.25);
}

// ---- Shift+arrow ----

TEST_F(KeyboardNudge, ShiftRightTenTimesIsOneUndoStepThatPutsEveryObjectBack) {
  // Both boxes start off the grid, so that the first step differs from the full steps after it.
  CShapeObject* a = AddBox(101.0, 100.0);
  CShapeObject* b = AddBox(301.0, 200.0);
  Select({a, b});
  const CDoublePoint startA = Pin(a);
  const CDoublePoint startB = Pin(b);
  const INT_PTR steps = Undo()->GetSize();

  // Moving right, the first step is measured from the rightmost edge of the whole selection, and
  // the other objects move by the same amount. The edge must be read before the first key.
  const double edge = b->GetBoundsCorner2()->x;
  const double first = CPlexarView::FirstNudgeDisplacement(edge, 2.5, true);
  // Ten presses make one aligning step and nine full ones.
  const double total = first + 9 * 2.5;
  KeyDown(VK_SHIFT);
  KeyDown(VK_RIGHT);
  // The rightmost edge, b's, lands on the pixel grid.
  EXPECT_NEAR(Pin(b).x - startB.x, first, 1e-9);
  // std::remainder measures to the nearest multiple, so an edge a hair short of a grid line gives
  // a tiny negative number, where fmod would give almost 2.5.
  EXPECT_NEAR(std::remainder(b->GetBoundsCorner2()->x, 2.5), 0.0, 1e-6);
  Hold(VK_RIGHT, 9);
  EXPECT_NEAR(Pin(b).x - startB.x, total, 1e-9);
  EXPECT_NEAR(Pin(a).x - startA.x, total, 1e-9);
  EXPECT_EQ(Pin(a).y, startA.y);
  KeyUp(VK_RIGHT);
  KeyUp(VK_SHIFT);

  // The step reaches the list when the keys are released, however many repeats there were.
  ASSERT_EQ(Undo()->GetSize(), steps + 1);
  EXPECT_EQ(m_view->m_nNudgeState, 0);
  const CUndoStep* step = Undo()->GetAt(Undo()->GetSize() - 1);
  int moves = 0;
  for (INT_PTR i = 0; i < step->GetSize(); ++i) {
    const CUndoAction* action = step->GetAt(i);
    auto* record = dynamic_cast<CSelectionEditUndoRecord*>(action->GetRecord());
    // The step may hold other actions too; only those with code 42 and a selection record are
    // counted as moves.
    if (action->GetCode() != 42 || record == nullptr) continue;
    ++moves;
    // The record keeps the way back: the whole distance, negated, and not the last step alone.
    EXPECT_NEAR(record->m_Point.x, -total, 1e-9);
    EXPECT_EQ(record->m_Objects.GetSize(), 2) << "each move carries the whole nudge list";
  }
  EXPECT_EQ(moves, 2);
  EXPECT_TRUE(m_document->IsModified());

  m_document->Undo();
  EXPECT_EQ(Pin(a).x, startA.x);
  EXPECT_EQ(Pin(a).y, startA.y);
  EXPECT_EQ(Pin(b).x, startB.x);
  m_document->Redo();
  EXPECT_NEAR(Pin(b).x - startB.x, total, 1e-9);
}

TEST_F(KeyboardNudge, ADifferentKeyEndsTheNudgeWithoutMovingAndItsRepeatStartsANewOne) {
  CShapeObject* box = AddBox(100.0, 100.0);
  Select({box});
  const INT_PTR steps = Undo()->GetSize();
  KeyDown(VK_SHIFT);
  EXPECT_EQ(m_view->m_bLeftShiftDown, 1) << "the left Shift key, by its scan code";
  Hold(VK_RIGHT, 3);
  const CDoublePoint moved = Pin(box);
  // A press of another arrow only closes the running nudge. The box must stay exactly where it
  // was, hence the comparisons without tolerance.
  KeyDown(VK_UP);
  EXPECT_EQ(m_view->m_nNudgeState, 0);
  EXPECT_EQ(Pin(box).x, moved.x);
  EXPECT_EQ(Pin(box).y, moved.y);
  EXPECT_EQ(Undo()->GetSize(), steps + 1);
  // The second press finds no nudge running and starts one upwards; y grows downwards, so the
  // pin's y gets smaller. It ends as a second undo step.
  KeyDown(VK_UP);
  EXPECT_EQ(m_view->m_nNudgeState, 1);
  EXPECT_LT(Pin(box).y, moved.y);
  KeyUp(VK_UP);
  KeyUp(VK_SHIFT);
  EXPECT_EQ(m_view->m_bLeftShiftDown, 0);
  EXPECT_EQ(Undo()->GetSize(), steps + 2);
}

TEST_F(KeyboardNudge, KeysDoNothingWhileAMouseDragRuns) {
  CShapeObject* box = AddBox(100.0, 100.0);
  Select({box});
  const INT_PTR steps = Undo()->GetSize();
  // Set directly, as no mouse takes part; both arrow combinations below must then leave state,
  // position and angle alone.
  m_context->SetDragMode(34);
  KeyDown(VK_SHIFT);
  Hold(VK_RIGHT, 2);
  KeyDown(VK_CONTROL);
  Hold(VK_LEFT, 2);
  EXPECT_EQ(m_view->m_nNudgeState, 0);
  EXPECT_EQ(Pin(box).x, 100.0);
  EXPECT_EQ(box->m_Cells.Angle.GetValue(), 0.0);
  KeyUp(VK_LEFT);
  KeyUp(VK_CONTROL);
  KeyUp(VK_SHIFT);
  // Cleared only after the releases, so that these too arrive during the drag and must not record
  // a step.
  m_context->SetDragMode(0);
  EXPECT_EQ(Undo()->GetSize(), steps);
}

TEST_F(KeyboardNudge, APlainArrowLeavesNoUndoStepOpenToSwallowTheNextCommand) {
  CShapeObject* box = AddBox(100.0, 100.0);
  Select({box});
  const INT_PTR steps = Undo()->GetSize();
  KeyDown(VK_RIGHT);
  KeyUp(VK_RIGHT);
  EXPECT_EQ(Pin(box).x, 100.0);
  // Both checks are needed: an open step is not yet in the list, so the size alone would not
  // reveal one.
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  EXPECT_EQ(Undo()->GetSize(), steps);

  // The next command's own step is committed as a step of its own.
  m_document->BeginUndoStep();
  box->MoveBy(5.0, 0.0);
  EXPECT_TRUE(m_document->EndUndoStep());
  EXPECT_EQ(Undo()->GetSize(), steps + 1);
}

TEST_F(KeyboardNudge, InTheTextBoxToolOnlyTheTextBlockMovesAndTurns) {
  CShapeObject* box = AddBox(100.0, 100.0, 80, 40);
  CTextBlock* text = box->m_TextBlock;
  ASSERT_NE(text, nullptr);
  Select({box});
  // Set before the keys go down, since the tool decides whether the shape or its text block is
  // nudged.
  m_context->m_Tool = 3;
  const double textX = text->TextOriginX.GetValue();
  KeyDown(VK_SHIFT);
  Hold(VK_RIGHT, 2);
  KeyUp(VK_RIGHT);
  KeyUp(VK_SHIFT);
  // The shape's own pin stays at exactly 100 while the text origin moves right; the undo must
  // therefore restore the text origin and not the shape.
  EXPECT_EQ(Pin(box).x, 100.0);
  EXPECT_GT(text->TextOriginX.GetValue(), textX);
  m_document->Undo();
  EXPECT_NEAR(text->TextOriginX.GetValue(), textX, 1e-9);

  // Ctrl+Left turns only the text, and Undo turns it back.
  Select({box});
  KeyDown(VK_CONTROL);
  KeyDown(VK_LEFT);
  KeyUp(VK_LEFT);
  KeyUp(VK_CONTROL);
  // Left turns count as negative: from 0 the first one reaches -1 degree.
  EXPECT_NEAR(Degrees(text->TextAngle.GetValue()), -1.0, 1e-6);
  EXPECT_EQ(box->m_Cells.Angle.GetValue(), 0.0);
  m_document->Undo();
  EXPECT_NEAR(text->TextAngle.GetValue(), 0.0, 1e-9);
  m_context->m_Tool = 0;
}

TEST_F(KeyboardNudge, ActivatingTheViewDuringANudgeRecordsItsUndoStep) {
  CShapeObject* box = AddBox(100.0, 100.0);
  Select({box});
  const INT_PTR steps = Undo()->GetSize();
  // Adding the box may have marked the document; with the flag cleared, a later IsModified can
  // only come from the nudge.
  m_document->SetModifiedFlag(FALSE);
  KeyDown(VK_SHIFT);
  Hold(VK_RIGHT, 2);
  m_view->OnActivateView(TRUE, m_view, m_view);
  EXPECT_EQ(m_view->m_nNudgeState, 0);
  EXPECT_EQ(Undo()->GetSize(), steps + 1);
  EXPECT_TRUE(m_document->IsModified());
  // These releases arrive after the nudge has ended. If they recorded another step, the single
  // Undo below would not bring the box back to 100.
  KeyUp(VK_RIGHT);
  KeyUp(VK_SHIFT);
  m_document->Undo();
  EXPECT_EQ(Pin(box).x, 100.0);
}

TEST_F(KeyboardNudge, ObjectsThatLeaveTheWindowAreScrolledTenPixelsInside) {
  CRect client;
  m_view->GetClientRect(&client);
  // A box wholly right of the window: the first step scrolls after it.
  CShapeObject* box = AddBox(1500.0, 200.0);
  // The box lies beyond the 400 pixel wide window: 1500 units at 0.4 pixels a unit is pixel 600.
  // The scroll range has to take it in first, or the view could not scroll that far.
  m_view->UpdateScrollExtent();
  Select({box});
  const POINT before = m_context->PageToDevicePoint(*box->GetBoundsCorner2());
  ASSERT_GT(before.x, client.right);
  KeyDown(VK_SHIFT);
  KeyDown(VK_RIGHT);
  // Converted again after the key, because scrolling changes where the same page point falls in
  // the window.
  const POINT after = m_context->PageToDevicePoint(*box->GetBoundsCorner2());
  KeyUp(VK_RIGHT);
  KeyUp(VK_SHIFT);
  EXPECT_EQ(after.x, client.right - 10);
}

// ---- Topics ----

class KeyboardNudgeTopics : public KeyboardNudge {
 protected:
  void SetUp() override {
    // The base part comes first because it creates the page and m_ops, which the topics below
    // need.
    KeyboardNudge::SetUp();
    ASSERT_TRUE(m_masters.Loaded());
    m_theme = AddBox(500, 400);
    m_theme->SetElementType(1);
    // Topics hang in a chain, theme, main topic, subtopic, so the tests have one whose parent is
    // no branch topic and one whose parent is.
    m_mainTopic = m_ops->AddTopic(m_theme, 1);
    ASSERT_NE(m_mainTopic, nullptr);
    m_subTopic = m_ops->AddTopic(m_mainTopic, 1);
    ASSERT_NE(m_subTopic, nullptr);
    m_view->ClearSelection(-1);
  }
  branch_masters::BranchMasters m_masters;
  CMapObject* m_theme = nullptr;
  CMapObject* m_mainTopic = nullptr;
  CMapObject* m_subTopic = nullptr;
};

TEST_F(KeyboardNudgeTopics, ATopicAndItsSubtopicMoveOnce) {
  Select({m_mainTopic, m_subTopic});
  KeyDown(VK_SHIFT);
  KeyDown(VK_DOWN);
  // Looked at while the arrow is still down and the nudge runs. The subtopic follows its parent,
  // so listing both would move it twice.
  ASSERT_EQ(m_view->m_nudgeObjects.GetSize(), 1);
  EXPECT_EQ(m_view->m_nudgeObjects[0], m_mainTopic);
  KeyUp(VK_DOWN);
  KeyUp(VK_SHIFT);
}

TEST_F(KeyboardNudgeTopics, NudgedTopicsKeepTheirBranchBesideTheirParentByFormula) {
  // The formulas a step writes, from the control points as they are: the
  // move leaves them, in the topic's own frame, where they were.
  auto expected = [](CMapObject* topic) {
    // Rows count from 0 here and from 1 in the formulas: row 0 is X1 and Y1, row 1 is X2 and Y2.
    CControlRow* first = topic->GetControlRow(0);
    CControlRow* second = topic->GetControlRow(1);
    CMapObject* parent = topic->GetParent();
    const std::string y = "Controls.Y1+" + CrtFormatted(second->Y.GetValue() - first->Y.GetValue());
    if (!parent->IsBranchTopic())
      return std::pair{y, "Controls.X1+" + CrtFormatted(second->X.GetValue() - first->X.GetValue())};
    // The offset is signed by the parent's direction, so that the formula yields the present place
    // now and mirrors when the parent changes sides. With X1 = 10 and X2 = 30 a parent pointing
    // right gives 20, and 10 + 20 = 30; one pointing left gives -20, and 10 - (-20) = 30.
    const double d = parent->GetControlRow(1)->X.GetValue() >= parent->GetControlRow(0)->X.GetValue()
                         ? second->X.GetValue() - first->X.GetValue()
                         : first->X.GetValue() - second->X.GetValue();
    const std::string id = std::to_string(parent->GetObjectId());
    return std::pair{y, "_IF(ObjID" + id + ".Controls.X2>=ObjID" + id + ".Controls.X1;Controls.X1+" +
                            CrtFormatted(d) + ";Controls.X1-" + CrtFormatted(d) + ")"};
  };
  // A second point above the first gives a negative offset: "+-" followed
  // by the digits, which the formula language adds as a negative number.
  ASSERT_NE(m_mainTopic->GetControlRow(1), nullptr);
  ASSERT_NE(m_subTopic->GetControlRow(1), nullptr);
  SetPlain(m_mainTopic->GetControlRow(1)->Y, m_mainTopic->GetControlRow(0)->Y.GetValue() - 7.0);
  for (CMapObject* topic : {m_mainTopic, m_subTopic}) {
    // Worked out before the keys, from values the formulas are about to replace.
    const auto formulas = expected(topic);
    Select({topic});
    KeyDown(VK_SHIFT);
    KeyDown(VK_UP);
    KeyUp(VK_UP);
    KeyUp(VK_SHIFT);
    const char* what = topic == m_mainTopic ? "under the theme" : "under a branch";
    EXPECT_EQ(std::string(static_cast<const char*>(topic->GetControlRow(1)->Y.GetFormula())), formulas.first) << what;
    EXPECT_EQ(std::string(static_cast<const char*>(topic->GetControlRow(1)->X.GetFormula())), formulas.second)
        << what;
  }
  // A literal beside the computed expectation, so that the sign and the six decimals are not
  // checked by the same formatting code alone.
  EXPECT_EQ(std::string(static_cast<const char*>(m_mainTopic->GetControlRow(1)->Y.GetFormula())),
            "Controls.Y1+-7.000000");
}

TEST_F(KeyboardNudgeTopics, ThePlainArrowCommandsSelectTheThemeFirstAndNotWhileTextIsEdited) {
  m_view->ClearSelection(-1);
  // With nothing selected, the command falls back to the theme instead of looking for a neighbour.
  m_view->SendMessage(WM_COMMAND, CPlexarView::ID_SELECT_LEFT_TOPIC + 2, 0);
  ASSERT_EQ(m_view->GetSelectionCount(), 1);
  EXPECT_EQ(m_view->GetPrimarySelection(), m_theme);

  m_view->ClearSelection(-1);
  // Only the pointer is set and no editor is opened, so it must be null again before anything
  // tries to end the edit. The cast holds because the theme was made by AddBox.
  m_view->m_pEditedShape = static_cast<CShapeObject*>(m_theme);
  m_view->SendMessage(WM_COMMAND, CPlexarView::ID_SELECT_LEFT_TOPIC + 2, 0);
  m_view->m_pEditedShape = nullptr;
  EXPECT_EQ(m_view->GetSelectionCount(), 0);
}

// ---- Ctrl+arrow ----

TEST_F(KeyboardNudge, TheFirstTurnReachesTheNeighbouringWholeDegreeAndRepeatsTurnOneDegree) {
  struct Case {
    double start;
    UINT key;
    bool shift;
    double first;
  };
  // Unlike the move there is no minimum distance: 10.6 turns right by just 0.4 to 11. An angle
  // already on a whole degree goes a full one, 10.0 to 9.0, and with Shift the same holds for
  // tenths, 10.4 to 10.5.
  const Case cases[] = {
      {10.4, VK_RIGHT, false, 11.0}, {10.6, VK_RIGHT, false, 11.0}, {10.6, VK_LEFT, false, 10.0},
      {10.0, VK_LEFT, false, 9.0},   {-10.4, VK_LEFT, false, -11.0}, {10.4, VK_RIGHT, true, 10.5},
  };
  for (const Case& c : cases) {
    CShapeObject* box = AddBox(100.0, 100.0);
    SetPlain(box->m_Cells.Angle, Radians(c.start));
    Select({box});
    if (c.shift) KeyDown(VK_SHIFT);
    KeyDown(VK_CONTROL);
    KeyDown(c.key);
    EXPECT_NEAR(Degrees(box->m_Cells.Angle.GetValue()), c.first, 1e-6) << c.start;
    KeyDown(c.key);
    // Repeats start from an aligned angle and add a whole step, for example 11 to 12, or 10.5 to
    // 10.6 with Shift.
    const double repeat = (c.key == VK_RIGHT ? 1.0 : -1.0) * (c.shift ? 0.1 : 1.0);
    EXPECT_NEAR(Degrees(box->m_Cells.Angle.GetValue()), c.first + repeat, 1e-6) << c.start;
    KeyUp(c.key);
    KeyUp(VK_CONTROL);
    if (c.shift) KeyUp(VK_SHIFT);
    // One undo takes back both the aligning turn and the repeat.
    m_document->Undo();
    EXPECT_NEAR(Degrees(box->m_Cells.Angle.GetValue()), c.start, 1e-9) << c.start;
    // A single box turns about its own pin, so neither the turn nor its undo moves it.
    EXPECT_NEAR(Pin(box).x, 100.0, 1e-9);
  }
}

TEST_F(KeyboardNudge, ReleasingCtrlFirstEndsTheRotation) {
  CShapeObject* box = AddBox(100.0, 100.0);
  Select({box});
  KeyDown(VK_CONTROL);
  KeyDown(VK_RIGHT);
  const double turned = box->m_Cells.Angle.GetValue();
  // The arrow is still held here. The next press stands for its auto-repeat, now without Ctrl, and
  // must not turn the box any further.
  KeyUp(VK_CONTROL);
  EXPECT_EQ(m_view->m_nNudgeState, 0);
  KeyDown(VK_RIGHT);
  KeyUp(VK_RIGHT);
  EXPECT_EQ(box->m_Cells.Angle.GetValue(), turned);
}

TEST_F(KeyboardNudge, ShiftPressedDuringARotationTurnsATenthOfADegreeItsWay) {
  CShapeObject* box = AddBox(100.0, 100.0);
  Select({box});
  KeyDown(VK_CONTROL);
  KeyDown(VK_LEFT);
  EXPECT_NEAR(Degrees(box->m_Cells.Angle.GetValue()), -1.0, 1e-6);
  // The Shift press turns the box by itself, without another arrow press, and keeps the direction
  // of the running rotation: -1.0 to -1.1.
  KeyDown(VK_SHIFT);
  EXPECT_NEAR(Degrees(box->m_Cells.Angle.GetValue()), -1.1, 1e-6);
  KeyUp(VK_SHIFT);
  KeyUp(VK_LEFT);
  KeyUp(VK_CONTROL);
}

TEST_F(KeyboardNudgeTopics, RotatingTheSelectionLeavesBranchTopicsAndTurnsTheCentralTheme) {
  const double topicAngle = m_mainTopic->m_Cells.Angle.GetValue();
  const CDoublePoint topicPin = Pin(m_mainTopic);
  Select({m_theme, m_mainTopic});
  KeyDown(VK_CONTROL);
  Hold(VK_RIGHT, 2);
  KeyUp(VK_RIGHT);
  KeyUp(VK_CONTROL);
  // Two presses from 0 make 2 degrees. The main topic was selected too but is passed over, so its
  // angle must be exactly as before.
  EXPECT_NEAR(Degrees(m_theme->m_Cells.Angle.GetValue()), 2.0, 1e-6);
  EXPECT_EQ(m_mainTopic->m_Cells.Angle.GetValue(), topicAngle);
  // Undo turns back only what turned.
  m_document->Undo();
  EXPECT_NEAR(m_theme->m_Cells.Angle.GetValue(), 0.0, 1e-9);
  EXPECT_EQ(m_mainTopic->m_Cells.Angle.GetValue(), topicAngle);
  EXPECT_NEAR(Pin(m_mainTopic).x, topicPin.x, 1e-6);
}

TEST_F(KeyboardNudge, TheGuideGlueSwitchComesBackWhenClosingTheTurnsBatchThrows) {
  FailingBox* box = Add(new FailingBox, 100.0, 100.0);
  Select({box});
  // Set by hand because RotateSelection is called directly and no key starts the rotation.
  m_view->m_nNudgeState = 2;
  box->armed = true;
  EXPECT_ANY_THROW(m_view->RotateSelection(Radians(1.0), Pin(box), nullptr));
  // The exception leaves RotateSelection early; the switch must be on again all the same, or later
  // operations on the drawing would run without it.
  EXPECT_EQ(m_document->m_Drawing.m_GuideGlue, 1);
  // Put back to 0 so that TearDown's EndKeyboardNudge finds no nudge to close.
  m_view->m_nNudgeState = 0;
}

// ---- Rotation records and centres ----

TEST_F(KeyboardNudge, ARotationRecordsTheNegatedAngleAndTheWholeListForEachTurnedSelectedObject) {
  CShapeObject* a = AddBox(100.0, 100.0);
  CShapeObject* locked = AddBox(200.0, 100.0);
  locked->m_Protection = LockRotate;
  CShapeObject* unselected = AddBox(300.0, 100.0);
  CGuideObject* guide = Add(new CGuideObject, 0.0, 50.0);
  Select({a, locked, guide});
  CMapObjectArray list;
  // The casts give the initializer list one element type, which the mix of shape and guide
  // pointers could not supply.
  for (CMapObject* object : {static_cast<CMapObject*>(a), static_cast<CMapObject*>(locked),
                             static_cast<CMapObject*>(unselected), static_cast<CMapObject*>(guide)})
    list.Add(object);
  m_document->BeginUndoStep();
  // Four objects are passed and one action results: the locked shape, the unselected one and the
  // guide get none. The step is opened by hand so that it can be examined before it is closed.
  m_view->RecordRotateUndo(0.25, CDoublePoint(7.0, 8.0), &list);
  const CUndoStep* step = Undo()->GetOpenStep();
  ASSERT_NE(step, nullptr);
  ASSERT_EQ(step->GetSize(), 1);
  const CUndoAction* action = step->GetAt(0);
  EXPECT_EQ(action->GetCode(), 11);
  EXPECT_EQ(action->GetTarget(), a);
  auto* record = dynamic_cast<CSelectionEditUndoRecord*>(action->GetRecord());
  ASSERT_NE(record, nullptr);
  // The angle is stored negated, ready for turning back, while the centre is kept as it was
  // passed.
  EXPECT_EQ(record->m_Angle, -0.25);
  EXPECT_EQ(record->m_Point.x, 7.0);
  EXPECT_EQ(record->m_Point.y, 8.0);
  // The record still lists all four objects in order, those without an action of their own
  // included.
  ASSERT_EQ(record->m_Objects.GetSize(), 4);
  EXPECT_EQ(record->m_Objects.GetAt(2), unselected);
  // Nothing was really turned, so the step is thrown away instead of reaching the list.
  m_document->CancelUndoStep();
}

TEST_F(KeyboardNudge, CentreRules) {
  CShapeObject* a = AddBox(100.0, 100.0);
  CShapeObject* b = AddBox(300.0, 200.0);
  CShapeObject* locked = AddBox(500.0, 600.0);
  locked->m_Protection = LockRotate;
  CGuideObject* guide = Add(new CGuideObject, 0.0, 50.0);
  // A line glued at both ends to a and b follows them.
  CShapeObject* line = AddBox(200.0, 150.0);
  // Marks the shape as a line; the two pointers alone stand in for a glue made through the view.
  line->m_Is2D = 0;
  line->m_pGluedBegin = a;
  line->m_pGluedEnd = b;

  Select({guide});
  EXPECT_EQ(m_view->GetSelectionPinCentre(*m_view->GetSelection()).x, 0.0) << "guides only";
  EXPECT_EQ(m_view->GetRotationCentre(*m_view->GetSelection()).y, 0.0) << "guides only";

  Select({a, b, locked, guide, line});
  // The mean of the pins of a, b and locked: (100 + 300 + 500) / 3 = 300 and (100 + 200 + 600) / 3
  // = 300. Guide and glued line are left out; with the line the x would be 275.
  const CDoublePoint pins = m_view->GetSelectionPinCentre(*m_view->GetSelection());
  EXPECT_DOUBLE_EQ(pins.x, 300.0);
  EXPECT_DOUBLE_EQ(pins.y, 300.0);
  // Here the locked shape drops out: a, b and the line average 600 / 3 = 200 and 450 / 3 = 150.
  // With it the centre would be (275, 262.5).
  const CDoublePoint turn = m_view->GetRotationCentre(*m_view->GetSelection());
  EXPECT_DOUBLE_EQ(turn.x, 200.0) << "LockRotate is skipped; the glued line counts";
  EXPECT_DOUBLE_EQ(turn.y, 150.0);

  // Turned, the glued line is left to follow its ends.
  m_view->RotateSelection(Radians(90.0), turn, nullptr);
  EXPECT_EQ(Pin(line).x, 200.0);
  EXPECT_NEAR(Degrees(a->m_Cells.Angle.GetValue()), 90.0, 1e-6);
  // The glue was set without the usual calls, so it is undone by hand, and no shape goes away
  // while the line still points to it.
  line->m_pGluedBegin = nullptr;
  line->m_pGluedEnd = nullptr;
}

}  // namespace
