// The pointer over the map: the cursor each tool shows over handles,
// objects and links, the cursor of each drag, the status text, and the glue
// target a connector would attach to.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/controls/CMainStatusBar.h"
#include "core/CDrawing.h"
#include "core/ToolsAndDragModes.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/BarTypes.h"
#include "resources/resource.h"
#include "tests/view/SelectionHandlesSupport.h"

namespace {

using namespace handles_support;

// Ten decimals, about 9e-11 short of the true value, which is close enough for the eighth and
// quarter turns, in radians, that the tests below set on objects.
constexpr double kPi = 3.1415926535;

// A status bar on the main frame, so that the message can be read back.
class StatusApplication : public ViewApplication {
 public:
  // Returns null until SetUp has stored the bar, and null again from TearDown on. The pointer is
  // only borrowed: the fixture's unique_ptr owns the bar.
  CMainStatusBar* GetStatusBar() override { return m_bar; }
  CMainStatusBar* m_bar = nullptr;
};

// A box that reports itself as a guide through its type number. Its direction is a plain field, so
// a test can turn the same guide from horizontal to vertical between two movements.
class TestGuide : public TestBox {
 public:
  int GetType() const override { return 4; }
  int IsHorizontalGuide() const override { return m_horizontal; }
  int m_horizontal = 1;
};

// A box that differs from TestBox only in answering yes as a smart connector. The line-end test
// uses it to get the connector cursors instead of the direct-line ones.
class SmartLine : public TestBox {
 public:
  bool IsSmartConnector() const override { return true; }
};

// Fixture for the cursor tests. They put tool, drag mode and keys straight into the context, view
// and driver, make one movement through CursorAt, and then read the results back from the view.
// Because that state is set by hand, TearDown has to undo it.
class HitCursors : public HandlesScene {
 protected:
  // The base scene comes first because the bar is created on its main frame. The application gets
  // the bar last, once its panes exist, since StatusText reads pane 0.
  void SetUp() override {
    HandlesScene::SetUp();
    m_bar = std::make_unique<CMainStatusBar>();
    ASSERT_TRUE(m_bar->Create(m_main));
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    ASSERT_TRUE(m_bar->SetIndicators(panes, 3));
    m_application.m_bar = m_bar.get();
  }
  // Undoes what a test may have left behind, in an order that matters: keys, capture and drag mode
  // go back while the view still exists, and the pointers to test objects are cleared before the
  // base class takes the scene down.
  void TearDown() override {
    // Calls the driver directly, not Release, because Release erases from m_held and would
    // invalidate this loop's iterators.
    for (UINT key : m_held) m_driver.KeyUp(m_view->GetSafeHwnd(), key);
    if (::GetCapture() == m_view->GetSafeHwnd()) m_view->ReleaseOwnCapture();
    m_context->SetDragMode(DragNone);
    m_context->m_Tool = ToolSelect;
    m_view->m_pHitObject = nullptr;
    m_view->m_pDragObjectB = nullptr;
    // The application drops its pointer before the window is destroyed, so it cannot reach a bar
    // that is gone.
    m_application.m_bar = nullptr;
    m_bar->DestroyWindow();
    HandlesScene::TearDown();
  }

  // Records the key as well as pressing it, so TearDown lets it go even when the test ends without
  // a Release.
  void Hold(UINT key) {
    m_driver.KeyDown(m_view->GetSafeHwnd(), key);
    m_held.push_back(key);
  }
  void Release(UINT key) {
    // Removes the key from m_held too, so TearDown does not send a second key-up for it.
    m_driver.KeyUp(m_view->GetSafeHwnd(), key);
    std::erase(m_held, key);
  }

  // The cursor after one idle movement to the page point.
  UINT CursorAt(double x, double y) {
    // m_nCursorId keeps its value between calls. If a movement chooses no cursor, the result is
    // the one from the call before, which the drag mode test relies on.
    m_view->SetCursorForHit(0, CDoublePoint(x, y), 0);
    return m_view->m_nCursorId;
  }
  HCURSOR ClassCursor() {
    // This cursor belongs to the window class, not to one window, so it shows what the view
    // installed and not merely which id it noted.
    return reinterpret_cast<HCURSOR>(::GetClassLongPtr(m_view->GetSafeHwnd(), GCLP_HCURSOR));
  }
  CString StatusText() { return m_bar->GetPaneText(0); }

  // The page point of handle i of a box.
  static CDoublePoint HandlePoint(CMapObject* object, int i) {
    // Shape points are in the object's own coordinates. Going through LocalToWorld makes the
    // result follow the object's position and angle.
    const CShapePoint point = object->m_ShapePoints.GetAt(i);
    CDoublePoint page;
    object->LocalToWorld(&page, CDoublePoint(point.X, point.Y));
    return page;
  }
  static CDoublePoint Centre(CMapObject* object) {
    CDoublePoint page;
    // Half the width and height in local units: a box of 200 by 120 gives (100, 60), which is then
    // carried to the page. This also works for members of groups and turned boxes.
    object->LocalToWorld(&page, CDoublePoint(object->m_Cells.Width.GetValue() / 2, object->m_Cells.Height.GetValue() / 2));
    return page;
  }
  // A group of w by h at (x, y) whose bounds cover its frame.
  CGroupObject* AddGroup(double x, double y, double w, double h) {
    auto* group = AddObject<CGroupObject>(m_root, x, y, w, h);
    // The corners are absolute, not a size: a group of 200 by 120 at (500, 100) gets (500, 100)
    // and (700, 220).
    group->SetBoundsCorners(CDoublePoint(x, y), CDoublePoint(x + w, y + h));
    return group;
  }
  static void Link(CMapObject* object, const char* target) {
    object->m_pHyperlink = new CHyperlink;
    object->m_pHyperlink->m_Kind = kLinkKindInternet;
    object->m_pHyperlink->m_Target = target;
  }

  StatusApplication m_application;
  std::unique_ptr<CMainStatusBar> m_bar;
  std::vector<UINT> m_held;
};

// The program's cursors are kept once loaded, so this runs first among
// these tests and only while no test before it has loaded the cursor of the
// connection-point tool.
TEST_F(HitCursors, ACursorWithoutAPictureLeavesThePointerAsItWas) {
  // Loaded while the normal loader is still in place, because the failing loader set next could
  // not supply it.
  const HCURSOR arrow = AfxLoadCursor(IDC_RULER_PLAIN);
  // The new loader fails for each id. The call hands back the previous loader, which must be kept
  // so that it can be restored below.
  const CursorResourceLoader program = SetCursorResourceLoader([](UINT, CursorImage*) { return false; });
  // With the failing loader active, a cursor can only come from the cache. A non-null result
  // therefore means an earlier test loaded it and the case cannot be tried.
  const bool cached = AfxLoadCursor(IDC_MAP_ADD_CONNECTION_POINT) != nullptr;
  if (!cached) {
    TestBox* box = AddObject(m_root, 100, 100, 200, 120);
    // The selection matters: with nothing selected, this tool shows the plain arrow over empty
    // page, as a later test checks.
    m_view->AddToSelection(box, 1, 1);
    m_context->m_Tool = ToolConnectionPoint;
    ::SetClassLongPtr(m_view->GetSafeHwnd(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(arrow));
    // The id is still recorded although no picture could be loaded; only the handle is null, and
    // the class cursor stays the arrow.
    EXPECT_EQ(CursorAt(50, 600), static_cast<UINT>(IDC_MAP_ADD_CONNECTION_POINT));
    EXPECT_EQ(m_view->m_hCursor, nullptr);
    EXPECT_EQ(ClassCursor(), arrow);
  }
  // Must come before the skip, which returns from the test. The checks above are EXPECT and not
  // ASSERT, so a failure there still reaches this line.
  SetCursorResourceLoader(program);
  if (cached) GTEST_SKIP() << "the cursor was loaded by an earlier test";
}

TEST_F(HitCursors, FrameHandlesShowTheDoubleArrowOfTheirDirectionAlsoWhenTheObjectIsTurned) {
  TestBox* box = AddObject(m_root, 100, 100, 200, 120);
  m_view->AddToSelection(box, 1, 1);
  // Indexed by handle number. Opposite handles lie four apart and share an arrow, so 0 and 4 are
  // both NWSE and 3 and 7 both NS.
  const UINT unrotated[8] = {IDC_MAP_SIZE_NWSE, IDC_MAP_SIZE_WE,   IDC_MAP_SIZE_NESW, IDC_MAP_SIZE_NS,
                             IDC_MAP_SIZE_NWSE, IDC_MAP_SIZE_WE,   IDC_MAP_SIZE_NESW, IDC_MAP_SIZE_NS};
  for (int i = 0; i < 8; ++i) {
    const CDoublePoint at = HandlePoint(box, i);
    EXPECT_EQ(CursorAt(at.x, at.y), unrotated[i]) << "handle " << i;
    EXPECT_EQ(ClassCursor(), AfxLoadCursor(unrotated[i])) << "handle " << i;
  }
  // An eighth turn moves each arrow one step round: the NWSE arrow of handle 0 becomes NS. The
  // corner is computed again afterwards, because the handle has moved with the box.
  box->m_Cells.Angle.SetDouble(kPi / 4);
  box->UpdateGeometry();
  const CDoublePoint corner = HandlePoint(box, 0);
  EXPECT_EQ(CursorAt(corner.x, corner.y), static_cast<UINT>(IDC_MAP_SIZE_NS));
}

TEST_F(HitCursors, ControlPointsShowTheArrowOfTheAxisTheyMoveAlong) {
  // A behaviour of 1 on one axis alone leaves the arrow of the other: {1, 0} gives NS. Equal
  // values on both axes give the four arrows. The angle then turns the arrow, so {1, 0} at a
  // quarter turn gives WE, and {0, 1} at an eighth turn gives NWSE.
  const struct {
    int xBehaviour;
    int yBehaviour;
    double angle;
    UINT cursor;
  } cases[] = {
      {1, 0, 0.0, IDC_MAP_SIZE_NS},   {0, 1, 0.0, IDC_MAP_SIZE_WE},     {1, 1, 0.0, IDC_MAP_MOVE_FREE},
      {0, 0, 0.0, IDC_MAP_MOVE_FREE}, {1, 0, kPi / 2, IDC_MAP_SIZE_WE}, {0, 1, kPi / 4, IDC_MAP_SIZE_NWSE},
  };
  double x = 100;
  for (const auto& c : cases) {
    TestBox* box = AddObject(m_root, x, 100, 200, 120);
    // Boxes are 200 wide, so a step of 300 keeps the cases from overlapping.
    x += 300;
    box->SetShowControlHandles(1);
    box->m_Cells.Angle.SetDouble(c.angle);
    auto* row = new CControlRow;
    // (100, 60) is the middle of the 200 by 120 box, so the movement to Centre below lands on the
    // control point at any angle.
    row->X.SetDouble(100);
    row->Y.SetDouble(60);
    row->XBehaviour.SetDouble(c.xBehaviour);
    row->YBehaviour.SetDouble(c.yBehaviour);
    box->AddControlRow(row);
    m_view->AddToSelection(box, 1, 1);
    const CDoublePoint at = Centre(box);
    EXPECT_EQ(CursorAt(at.x, at.y), c.cursor) << c.xBehaviour << "," << c.yBehaviour << " at " << c.angle;
    // Drops this box's handles, so the next case is decided by its own box alone.
    m_view->ClearSelection(-1);
  }
}

TEST_F(HitCursors, AboveTwentyFiveSelectedObjectsNoHandleIsHitUnlessPointsAreEdited) {
  std::vector<TestBox*> boxes;
  // Six per row, 300 apart across and 200 down, so the 200 by 120 boxes do not touch and the
  // corner of box 0 belongs to no other box.
  for (int i = 0; i < 26; ++i) boxes.push_back(AddObject(m_root, 40 + (i % 6) * 300.0, 40 + (i / 6) * 200.0, 200, 120));
  for (int i = 0; i < 25; ++i) m_view->AddToSelection(boxes[i], 1, 1);
  const CDoublePoint corner = HandlePoint(boxes[0], 0);
  EXPECT_EQ(CursorAt(corner.x, corner.y), static_cast<UINT>(IDC_MAP_SIZE_NWSE));
  // The 26th selected object crosses the limit. The same point on box 0 now counts as its body and
  // shows the move cursor instead of the size arrow.
  m_view->AddToSelection(boxes[25], 1, 1);
  EXPECT_EQ(CursorAt(corner.x, corner.y), static_cast<UINT>(IDC_MAP_MOVE));
  // Point editing lifts the limit while the selection stays at 26.
  m_view->m_bPointEdit = 1;
  EXPECT_EQ(CursorAt(corner.x, corner.y), static_cast<UINT>(IDC_MAP_SIZE_NWSE));
  m_view->m_bPointEdit = 0;
}

TEST_F(HitCursors, ObjectsShowMoveCopyWithCtrlAndTheHandWithTheirLinkInTheStatusBar) {
  TestBox* plain = AddObject(m_root, 100, 100, 200, 120);
  CGroupObject* group = AddGroup(500, 100, 200, 120);
  TestBox* member = AddObject(group, 20, 10, 60, 40);
  // The link sits on the group, not on the member. The pointer will be over the member, so the
  // hand appears only if the enclosing group's link is found.
  Link(group, "http://example.org/map");
  const CDoublePoint onPlain = Centre(plain);
  const CDoublePoint onMember = Centre(member);

  EXPECT_EQ(CursorAt(onPlain.x, onPlain.y), static_cast<UINT>(IDC_MAP_MOVE));
  EXPECT_EQ(StatusText(), "Ready");
  EXPECT_EQ(CursorAt(onMember.x, onMember.y), static_cast<UINT>(IDC_LINK_HAND));
  EXPECT_EQ(StatusText(), "http://example.org/map");
  EXPECT_EQ(CursorAt(50, 600), static_cast<UINT>(IDC_RULER_PLAIN));
  // Leaving the linked object must also put the idle message back, not just change the cursor.
  EXPECT_EQ(StatusText(), "Ready");
  Hold(VK_CONTROL);
  EXPECT_EQ(CursorAt(onPlain.x, onPlain.y), static_cast<UINT>(IDC_MAP_COPY));
  // The link wins over Ctrl.
  EXPECT_EQ(CursorAt(onMember.x, onMember.y), static_cast<UINT>(IDC_LINK_HAND));
}

TEST_F(HitCursors, GuidesShowTheirArrowBeforeCtrlUnderSelectButTheFrameToolsCopyThem) {
  auto* guide = AddObject<TestGuide>(m_root, 100, 100, 200, 4);
  const CDoublePoint on = Centre(guide);
  Hold(VK_CONTROL);
  // Ctrl is down, yet the guide's arrow wins under the select tool. A horizontal guide moves up
  // and down, hence NS.
  EXPECT_EQ(CursorAt(on.x, on.y), static_cast<UINT>(IDC_MAP_SIZE_NS));
  guide->m_horizontal = 0;
  EXPECT_EQ(CursorAt(on.x, on.y), static_cast<UINT>(IDC_MAP_SIZE_WE));
  m_view->AddToSelection(guide, 1, 1);
  // With a frame tool and the guide selected, the order is reversed and Ctrl gives the copy
  // cursor.
  m_context->m_Tool = ToolRectangle;
  EXPECT_EQ(CursorAt(on.x, on.y), static_cast<UINT>(IDC_MAP_COPY));
}

TEST_F(HitCursors, HiddenObjectsArePassedOverAndTheObjectBelowDecides) {
  TestBox* below = AddObject(m_root, 100, 100, 200, 120);
  Link(below, "http://example.org/below");
  // Same frame as the box below but added later, so it lies on top and would decide the cursor if
  // it were visible.
  TestBox* hidden = AddObject(m_root, 100, 100, 200, 120);
  m_document->m_Drawing.SetLayerVisible(1, 0);
  // Only this box moves to the hidden layer 1. The one below keeps its layer, so its link supplies
  // both the hand and the status text.
  hidden->m_LayerIndex = 1;
  const CDoublePoint on = Centre(hidden);
  EXPECT_EQ(CursorAt(on.x, on.y), static_cast<UINT>(IDC_LINK_HAND));
  EXPECT_EQ(StatusText(), "http://example.org/below");
}

TEST_F(HitCursors, EachToolShowsItsOwnCursorOverEmptyPage) {
  const struct {
    int tool;
    bool alt;
    UINT cursor;
  } cases[] = {
      {ToolSelect, false, IDC_RULER_PLAIN},     {ToolEditText, false, IDC_MAP_TEXT_BOX},
      {ToolTextBox, false, IDC_MAP_TEXT_BOX},   {ToolSector, false, IDC_MAP_SECTOR},
      {ToolLine, false, IDC_MAP_LINE},          {ToolArc, false, IDC_MAP_ARC},
      {ToolRectangle, false, IDC_MAP_RECTANGLE}, {ToolSpline, false, IDC_MAP_SPLINE},
      {ToolEllipse, false, IDC_MAP_ELLIPSE},    {ToolZoomBox, false, IDC_MAP_ZOOM_IN},
      {ToolZoomBox, true, IDC_MAP_ZOOM_OUT},    {ToolConnector, false, IDC_MAP_CONNECTOR},
      {ToolScrollHand, false, IDC_MAP_HAND_OPEN}, {ToolDirectConnector, false, IDC_MAP_DIRECT_CONNECTOR},
      {ToolRelationship, false, IDC_MAP_RELATIONSHIP}, {ToolInsertVertex, false, IDC_RULER_PLAIN},
  };
  for (const auto& c : cases) {
    // Alt is held for its own row only and released at the end of the pass; otherwise it would
    // carry over into the tools that follow.
    if (c.alt) Hold(VK_MENU);
    m_context->m_Tool = c.tool;
    EXPECT_EQ(CursorAt(50, 600), c.cursor) << "tool " << c.tool;
    if (c.alt) Release(VK_MENU);
  }
}

TEST_F(HitCursors, SpaceShowsTheOpenHandExceptWhileTextIsEdited) {
  TestBox* box = AddObject(m_root, 100, 100, 200, 120);
  const CDoublePoint on = Centre(box);
  Hold(VK_SPACE);
  EXPECT_EQ(CursorAt(on.x, on.y), static_cast<UINT>(IDC_MAP_HAND_OPEN));
  m_context->m_Tool = ToolLine;
  EXPECT_EQ(CursorAt(50, 600), static_cast<UINT>(IDC_MAP_HAND_OPEN));
  auto shape = std::make_unique<CShapeObject>();
  // The shape is not part of the scene; the view merely has to have an edited shape. Space then
  // counts as typing, and the line tool's cursor returns.
  m_view->m_pEditedShape = shape.get();
  EXPECT_EQ(CursorAt(50, 600), static_cast<UINT>(IDC_MAP_LINE));
  // Cleared before the unique_ptr frees the shape at the end of the test.
  m_view->m_pEditedShape = nullptr;
}

TEST_F(HitCursors, EditTextWithShiftOrCtrlActsAsSelect) {
  TestBox* box = AddObject(m_root, 100, 100, 200, 120);
  m_view->AddToSelection(box, 1, 1);
  const CDoublePoint on = Centre(box);
  m_context->m_Tool = ToolEditText;
  EXPECT_EQ(CursorAt(on.x, on.y), static_cast<UINT>(IDC_MAP_TEXT_BOX));
  Hold(VK_SHIFT);
  // The point is the same as before. Shift alone changes the answer from the text cursor to the
  // move cursor that the select tool gives.
  EXPECT_EQ(CursorAt(on.x, on.y), static_cast<UINT>(IDC_MAP_MOVE));
}

TEST_F(HitCursors, DuringAMoveCtrlSwitchesBetweenCopyAndMoveAtTheNextMovement) {
  TestBox* box = AddObject(m_root, 100, 100, 200, 120);
  // No button was pressed, so the object under the drag and the drag mode are set by hand.
  m_view->m_pHitObject = box;
  m_context->SetDragMode(DragMove);
  const CDoublePoint on = Centre(box);
  EXPECT_EQ(CursorAt(on.x, on.y), static_cast<UINT>(IDC_MAP_MOVE));
  // During a drag the system's current cursor is checked as well as the recorded id, so the change
  // must really have reached the screen.
  EXPECT_EQ(::GetCursor(), AfxLoadCursor(IDC_MAP_MOVE));
  Hold(VK_CONTROL);
  EXPECT_EQ(CursorAt(on.x + 5, on.y), static_cast<UINT>(IDC_MAP_COPY));
  EXPECT_EQ(::GetCursor(), AfxLoadCursor(IDC_MAP_COPY));
  Release(VK_CONTROL);
  EXPECT_EQ(CursorAt(on.x + 10, on.y), static_cast<UINT>(IDC_MAP_MOVE));
  EXPECT_EQ(::GetCursor(), AfxLoadCursor(IDC_MAP_MOVE));
}

TEST_F(HitCursors, EachDragModeShowsItsCursorWhileTheViewHoldsTheCapture) {
  m_view->SetCapture();
  // The tool matters for the rubber band: the zoom box keeps its zoom cursor while other drags of
  // that mode show the band. The control row must stay last, because the check after the loop
  // expects its cursor to be still in place.
  const struct {
    int mode;
    int tool;
    UINT cursor;
  } cases[] = {
      {DragPan, ToolSelect, IDC_MAP_HAND_CLOSED},
      {DragRubberBand, ToolSelect, IDC_MAP_RUBBER_BAND},
      {DragRubberBand, ToolZoomBox, IDC_MAP_ZOOM_IN},
      {DragConnectionPoint, ToolConnectionPoint, IDC_MAP_MOVE_FREE},
      // The free point's four arrows become the crosshair.
      {DragControl, ToolSelect, IDC_MAP_CONTINUE_VERTEX},
  };
  for (const auto& c : cases) {
    m_context->m_Tool = c.tool;
    m_context->SetDragMode(c.mode);
    EXPECT_EQ(CursorAt(50, 600), c.cursor) << "mode " << c.mode;
    EXPECT_EQ(::GetCursor(), AfxLoadCursor(c.cursor)) << "mode " << c.mode;
  }
  // Space never shows the open hand during a drag; modes without a
  // cursor of their own leave it.
  Hold(VK_SPACE);
  // Resizing sets no cursor here, so the id left by the last row, the crosshair, is what CursorAt
  // returns.
  m_context->SetDragMode(DragResize);
  EXPECT_EQ(CursorAt(50, 600), static_cast<UINT>(IDC_MAP_CONTINUE_VERTEX));
}

TEST_F(HitCursors, ADraggedLineEndShowsWhetherAndHowItIsGlued) {
  TestBox* target = AddObject(m_root, 400, 100, 200, 120);
  m_view->SetCapture();
  m_context->SetDragMode(DragLineEnd);
  RECT targetFrame{};
  target->GetDeviceBounds(&targetFrame);
  CRect expectedFrame(targetFrame);
  // Device bounds can come with their edges swapped, so they are put in order before being
  // compared with the view's frame.
  expectedFrame.NormalizeRect();

  // Glue kind 1 frames the whole target and kind 2 only a small square at the line's end.
  // Relationship lines show the same cursor glued or not.
  const struct {
    const char* name;
    int kind;  // 0 plain, 1 smart, 2 relationship
    bool glued;
    int glueKind;
    UINT cursor;
  } cases[] = {
      {"plain", 0, false, 0, IDC_MAP_DIRECT_CONNECTOR},      {"plain glued", 0, true, 1, IDC_MAP_GLUE_LINE},
      {"smart", 1, false, 0, IDC_MAP_CONNECTOR},             {"smart glued", 1, true, 2, IDC_MAP_GLUE_CONNECTOR},
      {"relationship", 2, false, 0, IDC_MAP_RELATIONSHIP_TARGET},
      {"relationship glued", 2, true, 1, IDC_MAP_RELATIONSHIP_TARGET},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TestBox> line(c.kind == 1 ? new SmartLine : new TestBox);
    // The line is not added to the page, so it has to be given its context directly.
    line->SetPageContext(m_context);
    line->m_Is2D = 0;
    if (c.kind == 2) line->SetElementType(21);
    // Handle 1 goes with the End cells and m_pGluedEnd set below: it is the end being dragged.
    line->m_HitIndex = 1;
    // The end lies within the target in each row. The unglued rows therefore show that the line's
    // recorded glue decides, not what is under the pointer.
    line->LineEnds().EndX.SetDouble(450);
    line->LineEnds().EndY.SetDouble(130);
    line->m_pGluedEnd = c.glued ? target : nullptr;
    line->m_ConnectTypeEnd = c.glueKind;
    m_view->m_pDragObjectB = line.get();
    EXPECT_EQ(CursorAt(450, 130), c.cursor) << c.name;
    EXPECT_EQ(m_view->m_pDragTarget, c.glued ? target : nullptr) << c.name;
    if (!c.glued) {
      EXPECT_TRUE(m_view->m_rcTargetFrame.IsRectEmpty()) << c.name;
    } else if (c.glueKind == 1) {
      EXPECT_EQ(m_view->m_rcTargetFrame, expectedFrame) << c.name;
    } else {
      CDoublePoint end(450, 130);
      // The End cells are in the coordinates of the line's parent, so the point goes through the
      // root to the page and then to device pixels.
      m_root->LocalToWorld(&end, end);
      const POINT device = m_context->PageToDevicePoint(end);
      EXPECT_EQ(m_view->m_rcTargetFrame, CRect(device.x - 5, device.y - 5, device.x + 5, device.y + 5)) << c.name;
    }
    // The view must let go of the line before the unique_ptr deletes it at the end of the pass.
    m_view->m_pDragObjectB = nullptr;
    line->m_pGluedEnd = nullptr;
  }
}

TEST_F(HitCursors, ARelationshipDragFramesTheObjectUnderThePointerButNotItsOwnStartTopic) {
  TestBox* below = AddObject(m_root, 100, 100, 200, 120);
  // Added later with the same frame, so this box is on top. The search has to step over it, as the
  // relationship's start, to reach the one below.
  TestBox* start = AddObject(m_root, 100, 100, 200, 120);
  TestBox relationship;
  relationship.m_pGluedBegin = start;
  m_view->m_pDragObjectB = &relationship;
  m_view->SetCapture();
  m_context->SetDragMode(DragRelationship);
  const CDoublePoint on = Centre(start);
  EXPECT_EQ(CursorAt(on.x, on.y), static_cast<UINT>(IDC_MAP_RELATIONSHIP_TARGET));
  EXPECT_EQ(m_view->m_pDragTarget, below);
  EXPECT_FALSE(m_view->m_rcTargetFrame.IsRectEmpty());
  EXPECT_EQ(CursorAt(50, 600), static_cast<UINT>(IDC_MAP_RELATIONSHIP));
  EXPECT_EQ(m_view->m_pDragTarget, nullptr);
  EXPECT_TRUE(m_view->m_rcTargetFrame.IsRectEmpty());
  // The relationship is a local object and is destroyed before TearDown runs, so both pointers are
  // cleared here.
  m_view->m_pDragObjectB = nullptr;
  relationship.m_pGluedBegin = nullptr;
}

TEST_F(HitCursors, ConnectionPointAndRelationshipToolsNameTheObjectTheyWouldWorkOn) {
  TestBox* box = AddObject(m_root, 100, 100, 200, 120);
  AddConnectionPoint(box, 20, 30);
  CDoublePoint onPoint;
  box->LocalToWorld(&onPoint, CDoublePoint(20, 30));
  const CDoublePoint onBody = Centre(box);

  m_context->m_Tool = ToolConnectionPoint;
  // Over an existing point the tool would move that point, hence the four arrows; elsewhere on the
  // body it would add one. The target is the box in both cases.
  EXPECT_EQ(CursorAt(onPoint.x, onPoint.y), static_cast<UINT>(IDC_MAP_MOVE_FREE));
  EXPECT_EQ(m_view->m_pDragTarget, box);
  EXPECT_EQ(CursorAt(onBody.x, onBody.y), static_cast<UINT>(IDC_MAP_ADD_CONNECTION_POINT));
  EXPECT_EQ(m_view->m_pDragTarget, box);
  // Nothing is selected here, so empty page gives the plain arrow and also clears the target of
  // the previous movement.
  EXPECT_EQ(CursorAt(50, 600), static_cast<UINT>(IDC_RULER_PLAIN));
  EXPECT_EQ(m_view->m_pDragTarget, nullptr);
  Hold(VK_CONTROL);
  EXPECT_EQ(CursorAt(onBody.x, onBody.y), static_cast<UINT>(IDC_MAP_COPY));
  Release(VK_CONTROL);

  m_context->m_Tool = ToolRelationship;
  EXPECT_EQ(CursorAt(onBody.x, onBody.y), static_cast<UINT>(IDC_MAP_RELATIONSHIP_TARGET));
  EXPECT_EQ(m_view->m_pDragTarget, box);
  EXPECT_FALSE(m_view->m_rcTargetFrame.IsRectEmpty());
}

// ---- the glue-target search ----

class GlueTargets : public HitCursors {
 protected:
  // The connector tool's answer at a page point.
  CMapObject* TargetAt(const CDoublePoint& at, UINT* cursor = nullptr) {
    // Sets the connector tool on each call. A test of another tool has to set it and call
    // SetCursorForHit itself, as the direct connector check below does.
    m_context->m_Tool = ToolConnector;
    m_view->SetCursorForHit(0, at, 0);
    if (cursor != nullptr) *cursor = m_view->m_nCursorId;
    return m_view->m_pDragTarget;
  }
};

TEST_F(GlueTargets, AConnectionPointIsFramedByATenPixelSquareAndTheToolChoosesTheCursor) {
  TestBox* box = AddObject(m_root, 100, 100, 200, 120);
  AddConnectionPoint(box, 20, 30);
  CDoublePoint at;
  box->LocalToWorld(&at, CDoublePoint(20, 30));
  UINT cursor = 0;
  EXPECT_EQ(TargetAt(at, &cursor), box);
  EXPECT_EQ(cursor, static_cast<UINT>(IDC_MAP_GLUE_CONNECTOR));
  POINT device{};
  box->LocalToDevice(&device, CDoublePoint(20, 30));
  // Five pixels to each side of the point's device position, whatever the size of the box.
  EXPECT_EQ(m_view->m_rcTargetFrame, CRect(device.x - 5, device.y - 5, device.x + 5, device.y + 5));

  // Only the tool changes; the point and its frame are the same, so the different cursor comes
  // from the tool alone.
  m_context->m_Tool = ToolDirectConnector;
  m_view->SetCursorForHit(0, at, 0);
  EXPECT_EQ(m_view->m_nCursorId, static_cast<UINT>(IDC_MAP_GLUE_LINE));
  // Away from every point nothing is framed.
  EXPECT_EQ(TargetAt(CDoublePoint(50, 600)), nullptr);
  EXPECT_TRUE(m_view->m_rcTargetFrame.IsRectEmpty());
}

TEST_F(GlueTargets, TheTopmostObjectWinsAndACentreFramesTheWholeObject) {
  TestBox* lower = AddObject(m_root, 100, 100, 200, 120);
  TestBox* upper = AddObject(m_root, 150, 110, 100, 100);
  const CDoublePoint at = Centre(upper);
  CDoublePoint local;
  lower->WorldToLocal(&local, at);
  // Gives the lower box a real connection point exactly under the centre of the upper one. Both
  // could answer at (200, 160), and stacking order decides.
  AddConnectionPoint(lower, local.x, local.y);
  EXPECT_EQ(TargetAt(at), upper);
  RECT frame{};
  upper->GetDeviceBounds(&frame);
  CRect expected(frame);
  expected.NormalizeRect();
  EXPECT_EQ(m_view->m_rcTargetFrame, expected);
}

TEST_F(GlueTargets, BoxesComeBeforeLinesAndHiddenOrDraggedObjectsNeverGlue) {
  TestBox* box = AddObject(m_root, 100, 100, 200, 120);
  TestBox* line = AddObject(m_root, 100, 100, 200, 120);
  // The line is added after the box and so lies above it, yet the box is found first: being a box
  // counts for more than stacking order.
  line->m_Is2D = 0;
  AddConnectionPoint(box, 30, 30);
  AddConnectionPoint(line, 30, 30);
  CDoublePoint at;
  box->LocalToWorld(&at, CDoublePoint(30, 30));
  EXPECT_EQ(TargetAt(at), box);

  m_document->m_Drawing.SetLayerVisible(1, 0);
  // The candidates go one at a time: with the box hidden the line answers, and once the line is
  // the dragged object nothing is left.
  box->m_LayerIndex = 1;
  EXPECT_EQ(TargetAt(at), line);
  m_view->m_pDragObjectB = line;
  EXPECT_EQ(TargetAt(at), nullptr);
}

TEST_F(GlueTargets, ThePickedMemberOfASelectedGroupIsSearchedAfterThePage) {
  CGroupObject* group = AddGroup(100, 100, 300, 200);
  TestBox* member = AddObject(group, 200, 120, 60, 40);
  // At (210, 130) within the group, clear of the group's own centre at (150, 100), so the group
  // itself offers no glue there.
  AddConnectionPoint(member, 10, 10);
  m_view->AddToSelection(group, 1, 1);
  CDoublePoint at;
  member->LocalToWorld(&at, CDoublePoint(10, 10));
  EXPECT_EQ(TargetAt(at), nullptr);
  // Selecting the group is not enough. The member is searched once it has the focus within that
  // selection, and the group must be selected first.
  ASSERT_EQ(m_view->SetSelectionFocus(group, member), 1);
  EXPECT_EQ(TargetAt(at), member);
}

TEST_F(GlueTargets, InsideGroupsOnlyWhenTheDrawingAsksForIt) {
  CGroupObject* group = AddGroup(100, 100, 300, 200);
  TestBox* member = AddObject(group, 200, 120, 60, 40);
  AddConnectionPoint(member, 10, 10);
  CDoublePoint at;
  member->LocalToWorld(&at, CDoublePoint(10, 10));
  CDrawing& drawing = m_document->m_Drawing;
  // Stays on for both checks, and nothing is selected, so m_Command33231 alone decides whether the
  // search goes into the group.
  drawing.m_ShowConnectionPoints = 1;
  drawing.m_Command33231 = 0;
  EXPECT_EQ(TargetAt(at), nullptr);
  drawing.m_Command33231 = 1;
  EXPECT_EQ(TargetAt(at), member);
  drawing.m_Command33231 = 0;
}

}  // namespace
