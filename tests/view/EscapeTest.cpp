// Escape during every kind of mouse drag, driven by real presses, moves and
// the Escape key: the page comes back exactly as it was before the press,
// no undo step is left open or added, the view is idle and every XOR
// figure the drag drew is taken off again.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CUndoAction.h"
#include "mapstructure/CMapOperations.h"
#include "objects/guide/CGuideObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CTextBlock.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/view/DrawingDragSupport.h"

namespace {

using drawing_drag::DrawingDragFixture;

// Each test builds a scene, keeps a text dump of the page and the number of undo steps, presses
// and moves, checks that the intended drag mode was reached, cancels, and compares with what was
// kept. The dump has to come after the scene and before the press, because building a scene may
// itself draw shapes and add undo steps. The fixture finds handles and makes the map operations on
// demand. EscapeDuring turns a table row into a gesture, which one test ends with Escape and the
// other with a lost mouse capture. The remaining tests cover held modifiers, a large move, a glued
// line end and Escape with no drag.
class EscapeFixture : public DrawingDragFixture {
 protected:
  // The order matters: the view and the document let go of the map operations before these are
  // destroyed, the masters go after the operations, and the base class comes last because m_view
  // and m_document are still used here.
  void TearDown() override {
    m_view->ClearSelection(-1);
    m_view->m_pMapOperations = nullptr;
    // The document is detached only if Operations() attached something; many tests never call it.
    if (m_ops != nullptr) m_document->SetMapOperations(nullptr);
    m_ops.reset();
    m_masters.reset();
    DrawingDragFixture::TearDown();
  }

  void PressEscape() { m_driver.PressKey(Window(), VK_ESCAPE); }

  // Takes any point in the object's own coordinates, not just a corner, and returns it in page
  // coordinates; Corner(box, w / 2, h / 2) is the middle of the box.
  CDoublePoint Corner(CMapObject* object, double x, double y) {
    CDoublePoint page;
    object->LocalToWorld(&page, CDoublePoint(x, y));
    return page;
  }
  // A handle of kind on the selected box, near a corner or its middle,
  // under one of the tools that show it.
  bool FindOnBox(CMapObject* box, int kind, CPoint* at) {
    const double w = box->m_Cells.Width.GetValue();
    const double h = box->m_Cells.Height.GetValue();
    // The spots are tried in this order and the first one with a handle of the kind wins, so a
    // kind found at several corners is taken at (w, h).
    const CDoublePoint spots[] = {Corner(box, w, h), Corner(box, 0, 0), Corner(box, w, 0), Corner(box, 0, h),
                                  Corner(box, w / 2, h / 2)};
    for (const int tool : {ToolSelect, ToolRotate, ToolTextBox, ToolInsertVertex}) {
      // The tool is left set on return. After a success it is the tool under which the handle was
      // found, so the press that follows meets the same handle; after a failure it is
      // ToolInsertVertex.
      m_context->m_Tool = tool;
      for (const CDoublePoint& spot : spots)
        if (FindHandle(box, kind, spot, 40, at)) return true;
    }
    return false;
  }
  CShapeObject* SelectedBox(double x, double y) {
    CShapeObject* box = Box(x, y);
    // Clearing first makes the new box the only selected object, whatever the scene selected
    // before.
    m_view->ClearSelection(-1);
    m_view->AddToSelection(box, 1, 1);
    return box;
  }
  // Topics need the Branches masters and the map operations.
  CMapOperations* Operations() {
    // Made on the first call and reused afterwards, so a test can call this as often as it likes.
    // Both the document and the view get the same raw pointer, while m_ops keeps the ownership;
    // TearDown has to clear both.
    if (m_ops == nullptr) {
      m_masters = std::make_unique<branch_masters::BranchMasters>();
      m_ops = std::make_unique<CMapOperations>(m_document);
      m_document->SetMapOperations(m_ops.get());
      m_view->m_pMapOperations = m_ops.get();
    }
    return m_ops.get();
  }
  // Operations() must run first, since it creates m_masters; with the operands swapped, the first
  // call would go through a null pointer.
  bool MastersLoaded() { return Operations() != nullptr && m_masters->Loaded(); }

  // Declared before m_ops so that, by the reverse order of member destruction, the masters outlive
  // the operations here just as they do in TearDown.
  std::unique_ptr<branch_masters::BranchMasters> m_masters;
  std::unique_ptr<CMapOperations> m_ops;
};

// ---- every drag mode ----

struct Row {
  const char* name;
  // The drag mode when Escape comes.
  int mode;
  // The drag has drawn feedback by then.
  bool drawn;
  // How long the pointer rests before Escape, in milliseconds: the hover
  // preview shows after a whole rest period.
  int rest = 0;
  // The mode is reached its other way: an appended segment continues a
  // path from its end vertex rather than starting a section with Ctrl.
  bool otherWay = false;
};

class EscapeDuring : public EscapeFixture, public ::testing::WithParamInterface<Row> {
 protected:
  // Builds the scene of the row (what stands before the press) and returns
  // the press point and the moves of the pointer that follow it; the page
  // is dumped between the two.
  struct Gesture {
    // In device coordinates, like the moves; a guide's press point goes to CreateGuideFromRuler
    // instead of a mouse press.
    CPoint press;
    // Empty for the modes that a press alone reaches, so that the drag is still pending when it is
    // cancelled.
    std::vector<CPoint> moves;
    // The MK_ flags sent with the press and each move. They do not hold the key down: a scene that
    // needs Ctrl also calls Hold, so that the key state and the mouse messages agree.
    UINT keys = 0;
    // The press is no pointer press: a guide pulled out of the ruler.
    bool fromRuler = false;
  };
  // Whatever is built here belongs to the state that a cancel must restore. Since the function
  // returns a value it cannot use ASSERT macros; it records failures with EXPECT, and the tests
  // stop on HasFailure() before they press.
  Gesture Scene(int mode, bool otherWay) {
    // Gives n positions in even steps from the press point: away(p, 3) yields offsets (14, 9),
    // (28, 18) and (42, 27).
    auto away = [](CPoint p, int n) {
      std::vector<CPoint> moves;
      for (int i = 1; i <= n; ++i) moves.emplace_back(p.x + 14 * i, p.y + 9 * i);
      return moves;
    };
    // Selects a fresh box, gives it text when a text handle is wanted, and returns where the
    // handle was found. A tool passed in replaces the one FindOnBox left set; with -1 that one
    // stays for the press.
    auto handle = [&](int kind, int tool = -1) {
      CShapeObject* box = SelectedBox(600, 500);
      if (kind == HitTextFrameHandle || kind == HitTextRotationHandle) TextInto(box);
      CPoint at;
      EXPECT_TRUE(FindOnBox(box, kind, &at)) << "no handle of kind " << kind;
      if (tool >= 0) m_context->m_Tool = tool;
      return at;
    };
    const CPoint empty = Device(1500, 1000);
    switch (mode) {
      case DragNone:
        Box(600, 500);
        return {};
      case DragMovePending:
      case DragMove: {
        CShapeObject* box = SelectedBox(600, 500);
        // Both move modes press at the same local point (60, 40); only the moves that follow tell
        // them apart. The other pairs of pending and running modes are split the same way.
        const CPoint at = Device(Corner(box, 60, 40));
        return {at, mode == DragMove ? away(at, 3) : std::vector<CPoint>{}};
      }
      case DragRubberBand:
        Box(600, 500);
        return {empty, {CPoint(empty.x - 100, empty.y - 80), CPoint(empty.x - 160, empty.y - 120)}};
      case DragPan:
        Box(600, 500);
        m_context->m_Tool = ToolScrollHand;
        return {empty, away(empty, 2)};
      case DragCreatePending:
        m_context->m_Tool = ToolRectangle;
        return {empty, {}};
      case DragCreateRectangle:
      case DragCreateEllipse:
      case DragCreateTextBox:
        m_context->m_Tool = mode == DragCreateRectangle ? ToolRectangle
                            : mode == DragCreateEllipse ? ToolEllipse
                                                        : ToolTextBox;
        // One gesture serves three modes: the tool chosen above decides which shape the drag
        // creates.
        return {Device(400, 300), {Device(500, 380), Device(900, 600)}};
      case DragCreateLine: {
        Box(400, 400);
        m_context->m_Tool = ToolConnector;
        return {Device(400, 400), {Device(700, 420), Device(1000, 900)}};
      }
      case DragCreatePath:
        m_context->m_Tool = ToolSpline;
        return {Device(300, 300), {Device(400, 300), Device(500, 310), Device(520, 500)}};
      case DragNewGuide:
        m_document->m_Drawing.m_ShowGuides = 1;
        // The last two values are no mouse flags and fromRuler set, so the test starts this drag
        // by calling the view rather than by pressing.
        return {Device(600, 20), {Device(600, 200), Device(600, 400)}, 0, true};
      case DragAppendSegment: {
        if (otherWay) {
          // Reuses the scene that draws a line and finds its end vertex, and takes only the press
          // point from it; the moves given here carry the pending drag on into an appended
          // segment.
          const Gesture vertex = Scene(DragVertexPending, false);
          return {vertex.press, {Device(900, 500), Device(1000, 700)}};
        }
        // A section appended to the selected shape with Ctrl held.
        SelectedBox(300, 300);
        m_context->m_Tool = ToolLine;
        Hold(VK_CONTROL);
        return {Device(800, 600), {Device(900, 650), Device(1000, 700)}, MK_CONTROL};
      }
      case DragVertexPending: {
        m_context->m_Tool = ToolLine;
        // Draws a real path first, which is then read back as selection entry 0, so the scene
        // relies on a finished drawing leaving its shape selected. That drawing's undo step is
        // there before the tests count the steps.
        Drag({Device(400, 400), Device(500, 420), Device(800, 400)});
        CPoint at;
        EXPECT_TRUE(FindHandle(m_view->GetSelection()->GetEntry(0)->m_pObject, HitVertex, CDoublePoint(800, 400), 20,
                               &at));
        return {at, {}};
      }
      case DragPointsPending:
      case ::DragPoints: {
        const CPoint at = handle(HitSelectedVertex, ToolInsertVertex);
        return {at, mode == ::DragPoints ? away(at, 2) : std::vector<CPoint>{}};
      }
      case DragResizePending:
      case DragResize: {
        const CPoint at = handle(HitFrameHandle);
        return {at, mode == DragResize ? away(at, 2) : std::vector<CPoint>{}};
      }
      case DragTextResize: {
        // A text frame inside the box, whose handles the text tools show.
        CShapeObject* box = SelectedBox(600, 500);
        TextInto(box);
        auto* block = box->m_TextBlock;
        // The frame starts at (20, 20) and measures 160 by 60, so its middle is at 20 + 160 / 2 =
        // 100 and 20 + 60 / 2 = 50, the local point around which the handle is searched below.
        shape_scene::SetPlain(block->TextOriginX, 20);
        shape_scene::SetPlain(block->TextOriginY, 20);
        shape_scene::SetPlain(block->TextWidth, 160);
        shape_scene::SetPlain(block->TextHeight, 60);
        block->UpdateHandlePoints();
        box->RefreshGeometry();
        CPoint at;
        bool found = false;
        for (const int tool : {ToolTextBox, ToolEditText}) {
          m_context->m_Tool = tool;
          if (!found) found = FindHandle(box, HitTextFrameHandle, Corner(box, 100, 50), 110, &at);
          if (found) break;
        }
        EXPECT_TRUE(found) << "no text frame handle";
        return {at, away(at, 2)};
      }
      case DragRotatePending:
      case DragRotate: {
        const CPoint at = handle(HitRotationHandle);
        return {at, mode == DragRotate ? std::vector<CPoint>{CPoint(at.x - 15, at.y + 25), CPoint(at.x - 30, at.y + 45)}
                                       : std::vector<CPoint>{}};
      }
      case DragTextRotate: {
        const CPoint at = handle(HitTextRotationHandle);
        return {at, {CPoint(at.x - 20, at.y + 30), CPoint(at.x - 40, at.y + 60)}};
      }
      case DragRotateSelection: {
        CShapeObject* boxes[3] = {Box(500, 400), Box(900, 400), Box(700, 800)};
        // All three boxes are selected before the handle of the first is sought, and Ctrl is down
        // before the press; together these make the drag turn the whole selection rather than one
        // box.
        for (CShapeObject* box : boxes) m_view->AddToSelection(box, 1, 1);
        CPoint at;
        EXPECT_TRUE(FindOnBox(boxes[0], HitRotationHandle, &at));
        Hold(VK_CONTROL);
        return {at, {CPoint(at.x + 10, at.y - 40), CPoint(at.x + 60, at.y - 120)}, MK_CONTROL};
      }
      case DragPin: {
        const CPoint at = handle(HitPin);
        return {at, away(at, 2)};
      }
      case DragLineEnd: {
        m_context->m_Tool = ToolDirectConnector;
        Drag({Device(400, 900), Device(600, 950), Device(900, 1000)});
        CMapObject* line = m_view->GetSelection()->GetEntry(0)->m_pObject;
        m_context->m_Tool = ToolSelect;
        CPoint at;
        // The page point goes through Device and back because the line was drawn to a whole pixel:
        // its end may lie slightly off (900, 1000).
        EXPECT_TRUE(FindHandle(line, HitLineEnd, Page(Device(900, 1000)), 20, &at));
        return {at, away(at, 3)};
      }
      case DragTextBlock: {
        CShapeObject* box = SelectedBox(600, 500);
        TextInto(box);
        m_context->m_Tool = ToolTextBox;
        const CPoint at = Device(Corner(box, 0, 30));
        // The pointer hovers over the spot before the press, so anything the hover changes is
        // already in the dump.
        MoveTo(at);
        return {at, away(at, 2)};
      }
      case DragConnectionPoint:
      case DragNewConnectionPointPending:
      case DragNewConnectionPoint: {
        CShapeObject* box = SelectedBox(600, 500);
        auto* point = new CConnectionPointRow;
        point->X.SetDouble(200);
        point->Y.SetDouble(50);
        box->AddConnectionPoint(point);
        box->RefreshGeometry();
        m_context->m_Tool = ToolConnectionPoint;
        // On the existing point, or where none is.
        const CPoint at = Device(Corner(box, mode == DragConnectionPoint ? 200 : 60, 50));
        MoveTo(at);
        // The press is at local (200, 50), on the row added above, or at (60, 50), where there is
        // none. No moves keep a new point pending.
        return {at, mode == DragNewConnectionPointPending ? std::vector<CPoint>{} : away(at, 2)};
      }
      case DragControl: {
        EXPECT_TRUE(MastersLoaded());
        CShapeObject* theme = Box(1000, 800);
        CMapObject* topic = Operations()->AddTopic(theme, 1);
        m_view->ClearSelection(-1);
        m_view->AddToSelection(topic, 1, 1);
        // The control handle is looked for where the topic's first control row puts it; the row's
        // cells are local to the topic, so Corner converts them to the page.
        const CControlRow* row = topic->GetControlRow(0);
        m_context->m_Tool = ToolSelect;
        CPoint at;
        EXPECT_TRUE(FindHandle(topic, HitControlHandle, Corner(topic, row->X.GetValue(), row->Y.GetValue()), 30, &at));
        return {at, {CPoint(at.x + 6, at.y + 30), CPoint(at.x + 20, at.y + 60)}};
      }
      case DragRelationshipPending:
      case DragRelationship: {
        EXPECT_TRUE(MastersLoaded());
        Box(400, 400, 200, 100, 2);
        Box(1200, 400, 200, 100, 2);
        m_context->m_Tool = ToolRelationship;
        // The tool is set directly on the context here, so the tool to go back to is given by hand
        // as well.
        m_view->m_PreviousTool = ToolSelect;
        if (mode == DragRelationshipPending) return {Device(400, 400), {}};
        return {Device(400, 400), {Device(600, 450), Device(1200, 400)}};
      }
      default:
        ADD_FAILURE() << "no scene for mode " << mode;
        return {};
    }
  }

  void TextInto(CShapeObject* box) {
    BYTE charset = 0;
    box->m_TextBlock->SetDefaultFormat();
    box->m_TextBlock->SetText(CString("A text to move about"), &charset, nullptr);
    box->RefreshGeometry();
  }
};

// Runs each row of the table to its drag mode, cancels with Escape, and then releases the button
// as a user would, checking the page and the undo list after each of the two.
TEST_P(EscapeDuring, PutsThePageBackAsItWasBeforeThePressWithNothingLeftOnTheWindow) {
  const Row& row = GetParam();
  const Gesture gesture = Scene(row.mode, row.otherWay);
  ASSERT_FALSE(HasFailure());
  const std::string before = Dump();
  const INT_PTR steps = Undo()->GetSize();
  // Some scenes draw shapes with drags of their own; their XOR figures must not be counted with
  // those of the drag under test.
  ForgetRecordedCalls();
  if (gesture.fromRuler) {
    ASSERT_NE(m_view->CreateGuideFromRuler(gesture.press.x, gesture.press.y, 1), nullptr);
  } else if (row.mode != DragNone) {
    Press(gesture.press, gesture.keys);
  }
  for (const CPoint& to : gesture.moves) MoveTo(to, gesture.keys);
  // Without this check a gesture that never reached its mode would pass, since there would be
  // nothing to cancel.
  ASSERT_EQ(m_context->GetDragMode(), row.mode);
  if (row.rest > 0) {
    m_driver.Advance(row.rest);
    ASSERT_EQ(m_view->m_bHoverFlag1, 1) << "the preview shows";
  }
  // Keys the drag holds down stay down over Escape.
  PressEscape();
  EXPECT_EQ(m_context->GetDragMode(), DragNone);
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_EQ(m_view->m_pDragObjectB, nullptr);
  EXPECT_EQ(Dump(), before);
  // Drawing the same XOR figure twice restores the pixels, so each distinct call must have been
  // made an even number of times. A frame drawn once and never erased gives a count of 1 and
  // fails. Rows with drawn false must have made no such call at all.
  const std::map<std::string, int> calls = XorCalls();
  EXPECT_EQ(calls.empty(), !row.drawn);
  for (const auto& [call, count] : calls) EXPECT_EQ(count % 2, 0) << call;

  // The release that follows finds no drag.
  const CPoint last = gesture.moves.empty() ? gesture.press : gesture.moves.back();
  // The button comes up where the pointer last was, or at the press point when there were no
  // moves. It must neither commit the cancelled drag nor add an undo step.
  if (row.mode != DragNone) Up(last);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
}

// Another window takes the mouse while a drag holds it (the view learns it
// from WM_CAPTURECHANGED): the drag ends as Escape ends it, so that its undo
// step does not stay open under later commands, Undo and Redo.
TEST_P(EscapeDuring, ALostCaptureEndsTheDragAsEscapeDoes) {
  const Row& row = GetParam();
  // With no drag there is no capture to lose.
  if (row.mode == DragNone) return;
  const Gesture gesture = Scene(row.mode, row.otherWay);
  ASSERT_FALSE(HasFailure());
  const std::string before = Dump();
  const INT_PTR steps = Undo()->GetSize();
  if (gesture.fromRuler) {
    ASSERT_NE(m_view->CreateGuideFromRuler(gesture.press.x, gesture.press.y, 1), nullptr);
  } else {
    Press(gesture.press, gesture.keys);
  }
  // The rest time and the drawn flag of a row are not used in this test, so both resize rows run
  // alike here.
  for (const CPoint& to : gesture.moves) MoveTo(to, gesture.keys);
  ASSERT_EQ(m_context->GetDragMode(), row.mode);
  // A move hands the mouse back as it starts, for a drag out of the window.
  if (::GetCapture() != Window()) return;
  ::SetCapture(FrameOf(m_view)->GetSafeHwnd());
  ::ReleaseCapture();
  // SetCapture sends WM_CAPTURECHANGED to the window that loses the mouse before it returns, so
  // the drag has already ended here without pumping messages.
  EXPECT_EQ(m_context->GetDragMode(), DragNone);
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_EQ(Dump(), before);
}

// The columns are name, mode, drawn, rest and otherWay; the last two default to 0 and false. A new
// mode also needs a case in Scene, whose default branch fails the test.
const Row kRows[] = {
    {"nothing", DragNone, false},
    {"move pending", DragMovePending, false},
    {"move", DragMove, true},
    {"rubber band", DragRubberBand, true},
    {"hand pan", DragPan, false},
    {"creation pending", DragCreatePending, false},
    {"rectangle", DragCreateRectangle, true},
    {"ellipse", DragCreateEllipse, true},
    {"text box", DragCreateTextBox, true},
    {"connector", DragCreateLine, true},
    {"freehand path", DragCreatePath, true},
    {"guide out of the ruler", DragNewGuide, true},
    {"section appended with Ctrl", DragAppendSegment, true},
    {"path continued from its end vertex", DragAppendSegment, true, 0, true},
    {"vertex pending", DragVertexPending, false},
    {"points pending", DragPointsPending, false},
    {"points", ::DragPoints, true},
    {"resize pending", DragResizePending, false},
    {"resize", DragResize, true},
    {"resize at rest with its preview shown", DragResize, true, 1000},
    {"text resize", DragTextResize, true},
    {"rotation pending", DragRotatePending, false},
    {"rotation", DragRotate, true},
    {"text rotation", DragTextRotate, true},
    {"rotation of the selection", DragRotateSelection, true},
    {"pin", DragPin, false},
    {"line end", DragLineEnd, true},
    {"text block", DragTextBlock, true},
    {"connection point", DragConnectionPoint, false},
    {"connection point added at the press", DragNewConnectionPointPending, false},
    {"connection point added and dragged", DragNewConnectionPoint, false},
    {"control handle", DragControl, true},
    {"relationship pending", DragRelationshipPending, false},
    {"relationship", DragRelationship, true},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// blanks are dropped: "move pending" becomes "movepending". Two rows may not differ in spaces
// alone.
INSTANTIATE_TEST_SUITE_P(EveryDragMode, EscapeDuring, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           std::string name;
                           // The cast to unsigned char in the test below is needed because isalnum
                           // is undefined for negative values.
                           for (const char* c = info.param.name; *c != '\0'; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// ---- modifiers held ----

// A drag holds Ctrl to copy, Shift to keep to one axis, Alt to leave the
// grid: Escape cancels it with any of them still down.
TEST_F(EscapeFixture, EscapeCancelsAMoveWhateverModifiersAreHeld) {
  struct Held {
    const char* name;
    std::vector<UINT> keys;
    UINT flags;
  };
  // Each row gives the keys held down and the matching mouse message flags. Alt has no MK_ flag,
  // so it shows in the key state only and "Ctrl+Alt" sends just MK_CONTROL.
  const Held rows[] = {
      {"Ctrl", {VK_CONTROL}, MK_CONTROL},
      {"Shift", {VK_SHIFT}, MK_SHIFT},
      {"Alt", {VK_MENU}, 0},
      {"Ctrl+Shift", {VK_CONTROL, VK_SHIFT}, MK_CONTROL | MK_SHIFT},
      {"Ctrl+Alt", {VK_CONTROL, VK_MENU}, MK_CONTROL},
      {"Ctrl+Shift+Alt", {VK_CONTROL, VK_SHIFT, VK_MENU}, MK_CONTROL | MK_SHIFT},
  };
  // The same box serves all rows, so each row has to leave the page as it found it for the next
  // one.
  CShapeObject* box = SelectedBox(600, 500);
  for (const Held& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string before = Dump();
    const INT_PTR steps = Undo()->GetSize();
    const CPoint from = Device(Corner(box, 60, 40));
    for (UINT key : row.keys) Hold(key);
    Press(from, row.flags);
    for (int i = 1; i <= 3; ++i) MoveTo(CPoint(from.x + 14 * i, from.y + 9 * i), row.flags);
    ASSERT_EQ(m_context->GetDragMode(), DragMove);

    PressEscape();
    EXPECT_EQ(m_context->GetDragMode(), DragNone);
    EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
    EXPECT_EQ(Dump(), before);
    // Letting go finds no drag: nothing is copied or moved.
    Up(CPoint(from.x + 42, from.y + 27), row.flags);
    // The keys go up only after the button, so a drag still alive at the release would act with
    // its modifiers, for instance copy with Ctrl, and show in the dump.
    for (UINT key : row.keys) Let(key);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Undo()->GetSize(), steps);
    // Restores the selection the next row starts from, whatever the press and release did to it.
    m_view->ClearSelection(-1);
    m_view->AddToSelection(box, 1, 1);
  }
}

// ---- moves ----

TEST_F(EscapeFixture, AMoveOfTwentyObjectsGoesBackExactlyWithItsConnectorsStillGlued) {
  // Page units that are no binary fractions of a pixel: a move that went
  // back by a sum of steps would not land on the start exactly.
  m_context->SetResolution(0.37, 0.37);
  m_context->UpdateScale();
  std::vector<CShapeObject*> boxes;
  // Five columns and four rows: box 7 is in column 2, row 1, at 300.3 + 660 = 960.3 and 300.7 +
  // 260 = 560.7.
  for (int i = 0; i < 20; ++i) boxes.push_back(Box(300.3 + 330 * (i % 5), 300.7 + 260 * (i / 5)));
  m_context->m_Tool = ToolConnector;
  for (int i = 0; i < 20; ++i) {
    // The last box of a row has no right neighbour, which leaves four connectors in each of four
    // rows, the 16 expected below.
    if (i % 5 == 4) continue;
    const CPoint from = Device(boxes[i]->m_Cells.OriginX.GetValue(), boxes[i]->m_Cells.OriginY.GetValue());
    const CPoint to = Device(boxes[i + 1]->m_Cells.OriginX.GetValue(), boxes[i + 1]->m_Cells.OriginY.GetValue());
    Drag({from, CPoint((from.x + to.x) / 2, from.y + 5), to});
  }
  m_context->m_Tool = ToolSelect;
  struct Glue {
    CMapObject* line;
    CMapObject* begin;
    CMapObject* end;
  };
  std::vector<Glue> glue;
  for (int i = 0; i < m_root->GetMemberCount(); ++i) {
    CMapObject* object = m_root->GetMember(i);
    if (object->Is2D() != 0) continue;
    ASSERT_NE(object->m_pGluedBegin, nullptr);
    ASSERT_NE(object->m_pGluedEnd, nullptr);
    glue.push_back({object, object->m_pGluedBegin, object->m_pGluedEnd});
  }
  ASSERT_EQ(glue.size(), 16u);
  // A topic moves its branch's control points with it.
  ASSERT_TRUE(MastersLoaded());
  // Added after the connectors were collected, so the topic does not disturb their count.
  CMapObject* topic = Operations()->AddTopic(boxes[19], 1);
  ASSERT_NE(topic, nullptr);
  m_view->ClearSelection(-1);
  // The 20 boxes and the topic are selected but the connectors are not; they take part only
  // through their glue.
  for (CShapeObject* box : boxes) m_view->AddToSelection(box, 1, 1);
  m_view->AddToSelection(topic, 1, 1);
  std::vector<CDoublePoint> controls;
  for (int i = 0; i < topic->GetControlRowCount(); ++i)
    controls.emplace_back(topic->GetControlRow(i)->X.GetValue(), topic->GetControlRow(i)->Y.GetValue());
  std::vector<CDoublePoint> origins;
  for (CShapeObject* box : boxes)
    origins.emplace_back(box->m_Cells.OriginX.GetValue(), box->m_Cells.OriginY.GetValue());
  const std::string before = Dump();
  const INT_PTR steps = Undo()->GetSize();

  // Snapped and kept to one axis while it moves; neither holds at Escape.
  m_view->m_snapOptions[0] = 1;
  Hold(VK_SHIFT);
  ForgetRecordedCalls();
  const CPoint from = Device(Corner(boxes[7], 50, 30));
  Press(from, MK_SHIFT);
  for (int i = 1; i <= 4; ++i) MoveTo(CPoint(from.x + 23 * i, from.y + 11 * i), MK_SHIFT);
  ASSERT_EQ(m_context->GetDragMode(), DragMove);
  ASSERT_GT(m_view->m_nDragCount, 12) << "one frame stands for the objects";
  // Proves that the drag really wrote to the cells, so the comparisons after Escape are not met by
  // boxes that never moved.
  ASSERT_NE(boxes[0]->m_Cells.OriginX.GetValue(), origins[0].x);
  Let(VK_SHIFT);
  m_view->m_snapOptions[0] = 0;
  PressEscape();

  EXPECT_EQ(m_context->GetDragMode(), DragNone);
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_EQ(m_view->m_connectorSnapshots.GetSize(), 0);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // Compared exactly, not within a tolerance: a box has to get its stored position back, not one
    // computed by reversing the moves.
    EXPECT_EQ(boxes[i]->m_Cells.OriginX.GetValue(), origins[i].x) << i;
    EXPECT_EQ(boxes[i]->m_Cells.OriginY.GetValue(), origins[i].y) << i;
  }
  for (int i = 0; i < topic->GetControlRowCount(); ++i) {
    EXPECT_DOUBLE_EQ(topic->GetControlRow(i)->X.GetValue(), controls[i].x) << i;
    EXPECT_DOUBLE_EQ(topic->GetControlRow(i)->Y.GetValue(), controls[i].y) << i;
  }
  for (const Glue& g : glue) {
    EXPECT_EQ(g.line->m_pGluedBegin, g.begin);
    EXPECT_EQ(g.line->m_pGluedEnd, g.end);
  }
  EXPECT_EQ(Dump(), before);
  const std::map<std::string, int> calls = XorCalls();
  EXPECT_FALSE(calls.empty());
  for (const auto& [call, count] : calls) EXPECT_EQ(count % 2, 0) << call;
  for (CShapeObject* box : boxes) EXPECT_GE(m_view->FindInSelection(box), 0) << "the selection stays";
  Up(CPoint(from.x + 92, from.y + 44));
  EXPECT_EQ(Dump(), before);
}

TEST_F(EscapeFixture, ALineEndPulledOffItsObjectIsGluedThereAgain) {
  CShapeObject* from = Box(400, 400);
  CShapeObject* to = Box(1200, 400);
  m_context->m_Tool = ToolConnector;
  Drag({Device(400, 400), Device(700, 420), Device(1200, 400)});
  CMapObject* line = m_root->GetMember(m_root->GetMemberCount() - 1);
  ASSERT_EQ(line->m_pGluedBegin, from);
  ASSERT_EQ(line->m_pGluedEnd, to);
  m_context->m_Tool = ToolSelect;
  m_view->ClearSelection(-1);
  m_view->AddToSelection(line, 1, 1);
  CPoint at;
  // The search is centred on the line's own end cells, because the glued end need not lie at the
  // point where the drag was released.
  ASSERT_TRUE(FindHandle(line, HitLineEnd,
                         CDoublePoint(line->PeekLineEnds().EndX.GetValue(), line->PeekLineEnds().EndY.GetValue()), 30,
                         &at));
  const std::string before = Dump();
  const INT_PTR steps = Undo()->GetSize();
  Press(at);
  MoveTo(CPoint(at.x + 40, at.y + 120));
  MoveTo(CPoint(at.x + 60, at.y + 200));
  ASSERT_EQ(m_context->GetDragMode(), DragLineEnd);
  // The glue must be gone in mid-drag, or the checks after Escape would hold without anything
  // having been restored.
  ASSERT_EQ(line->m_pGluedEnd, nullptr) << "the drag let go of the end";
  PressEscape();
  EXPECT_EQ(line->m_pGluedBegin, from);
  EXPECT_EQ(line->m_pGluedEnd, to);
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Undo()->GetSize(), steps);
}

TEST_F(EscapeFixture, WithoutADragNothingChangesAndTheCaptureStays) {
  CShapeObject* box = SelectedBox(600, 500);
  const std::string before = Dump();
  // The capture is taken by hand with the view idle; Escape may give the mouse back only when it
  // cancels a drag.
  m_view->SetCapture();
  PressEscape();
  EXPECT_EQ(::GetCapture(), Window());
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(Undo()->GetSize(), 0);
  // FindInSelection returns an index, and 0 means that the box is still the first entry.
  EXPECT_EQ(m_view->FindInSelection(box), 0);
  ::ReleaseCapture();
}

}  // namespace
