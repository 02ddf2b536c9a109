// The view's services for drags: the hover and auto-scroll timers on the
// driver's clock, what activation and deactivation do, the switch between
// select and rotate, the conversions to and from the drawing scale and
// fitting a new object to the drag rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/controls/CToolBarEasy.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/IAppOptions.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "resources/resource.h"
#include "tests/support/ShapeScene.h"
#include "tests/view/MapViewFixture.h"

namespace {

using shape_scene::SetPlain;

// The resource id under which SetUp registers its own document template, the one that pairs the
// map document with the counting view.
constexpr UINT kMapTypeId = 111;
constexpr UINT kEllipseCommand = 32791;

// A map view that counts the drags it is asked to end.
class DragEndCountingView : public CPlexarView {
  // The document template builds the view from its runtime class, so the class has to support
  // dynamic creation and keep a default constructor.
  DECLARE_DYNCREATE(DragEndCountingView)

 public:
  // Only counts the request and leaves the drag mode as it was. A test can therefore deactivate
  // the view several times in a row and still have a drag running each time.
  void ForceEndDrag() override { ++forcedEnds; }
  int forcedEnds = 0;
};
IMPLEMENT_DYNCREATE(DragEndCountingView, CPlexarView)

// The "AutoScrolling" setting as the application would answer it.
class AutoScrollingSetting : public IAppOptions {
 public:
  // The previous options are read while the members are initialised, before the body installs this
  // object. Instances therefore have to be destroyed in the reverse order of their creation, which
  // block scope ensures, or the wrong options would be put back.
  explicit AutoScrollingSetting(int on) : m_on(on), m_previous(GetAppOptions()) { SetAppOptions(this); }
  ~AutoScrollingSetting() override { SetAppOptions(m_previous); }
  double GetDouble(const char*, double fallback) const override { return fallback; }
  // Any other setting gets the caller's fallback, so code that asks for something else behaves as
  // if nothing were configured.
  int GetInt(const char* name, int fallback) const override {
    return std::string(name) == "AutoScrolling" ? m_on : fallback;
  }

 private:
  int m_on;
  IAppOptions* m_previous;
};

// An application whose drawing tool bar is whatever a test assigns to m_bar. The bar stays owned
// by the test, and until one is assigned the view is given null.
class DrawingBarApplication : public ViewApplication {
 public:
  CToolBarEasy* GetDrawingToolBar() override { return m_bar; }
  CToolBarEasy* m_bar = nullptr;
};

class DragServices : public MapViewFixture {
 protected:
  // Opens the document through a template of its own, because the view has to be a
  // DragEndCountingView. The dynamic_cast is checked here, and View() relies on that check for its
  // unchecked static_cast.
  void SetUp() override {
    MapViewFixture::SetUp();
    auto* counting = new CMultiDocTemplate(kMapTypeId, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CChildFrame),
                                           RUNTIME_CLASS(DragEndCountingView));
    m_app.AddDocTemplate(counting);
    m_document = static_cast<CPlexarDoc*>(counting->OpenDocumentFile(nullptr));
    ASSERT_NE(m_document, nullptr);
    m_view = dynamic_cast<DragEndCountingView*>(ViewOf(m_document));
    ASSERT_NE(m_view, nullptr);
    m_root = BindFirstPage(m_context);
    ASSERT_NE(m_root, nullptr);
  }
  // The document is null when a test closed it itself. The context and the view must not be
  // touched then, so only the base clean-up runs. Otherwise the drag mode and both timers are
  // reset while the view still exists.
  void TearDown() override {
    if (m_document != nullptr) {
      m_context->SetDragMode(DragNone);
      m_view->StopHoverTimer();
      m_view->StopAutoScrollTimer();
      SetScale(1.0);
    }
    MapViewFixture::TearDown();
  }

  DragEndCountingView* View() { return static_cast<DragEndCountingView*>(m_view); }
  void SetScale(double scale) { m_document->m_Drawing.GetScaleCell()->SetDouble(scale); }

  // Gives the new member a rectangle outline of its own size in its local coordinates. The group's
  // local frame is set as the world transform before UpdateGeometry, so that the geometry is
  // worked out with the box placed inside its group.
  CShapeObject* AddBox(CGroupObject* group, double x, double y, double w, double h) {
    CShapeObject* box = PlaceMember(group, new CShapeObject, x, y, w, h);
    shape_scene::AddSection(box, shape_scene::Rectangle(0, 0, w, h), true);
    const CPointTransform frame = group->GetLocalFrame();
    box->SetWorldTransform(&frame);
    box->UpdateGeometry();
    return box;
  }

  // A group held off the page, 100 by 20 with its pin in the middle at
  // (300, 200), of two boxes side by side in its own frame.
  CGroupObject* TwoBoxGroup() {
    // The pins sit in the middle of the 50 wide boxes at x 25 and 75, so the boxes cover 0 to 50
    // and 50 to 100 and fill the group exactly. The group is not added to the page, so the caller
    // has to delete it; the tests hold it in a unique_ptr.
    auto* group = new CGroupObject;
    group->SetPageContext(m_context);
    SetPlain(group->m_Cells.Width, 100);
    SetPlain(group->m_Cells.Height, 20);
    SetPlain(group->m_Cells.LocPinX, 50);
    SetPlain(group->m_Cells.LocPinY, 10);
    SetPlain(group->m_Cells.OriginX, 300);
    SetPlain(group->m_Cells.OriginY, 200);
    for (double x : {25.0, 75.0}) {
      auto* box = new CShapeObject;
      group->AddChild(box);
      box->SetGroup(group);
      box->SetPageContext(m_context);
      SetPlain(box->m_Cells.Width, 50);
      SetPlain(box->m_Cells.Height, 20);
      SetPlain(box->m_Cells.LocPinX, 25);
      SetPlain(box->m_Cells.LocPinY, 10);
      SetPlain(box->m_Cells.OriginX, x);
      SetPlain(box->m_Cells.OriginY, 10);
      shape_scene::AddSection(box, shape_scene::Rectangle(0, 0, 50, 20), true);
    }
    group->SetWorldTransform(nullptr);
    group->UpdateGeometry();
    group->UpdateChildrenGeometry();
    return group;
  }

  CPageContext* m_context = nullptr;
  CGroupObject* m_root = nullptr;
};

// The text counts only for DragTextBlock: rotate, resize and move start the timer with an empty
// text too. Stopping has to leave the id at zero even in the cases where no timer was started.
TEST_F(DragServices, TheHoverTimerRunsOnlyForRotateResizeMoveAndATextBlockWithText) {
  CShapeObject* box = AddBox(m_root, 100, 100, 40, 20);
  CTextBlock* block = box->m_TextBlock;
  ASSERT_NE(block, nullptr);
  // In text-block mode the timer looks at the text of this object, which is why the loop changes
  // the block of the same box. The pointer is cleared again at the end so that it does not outlast
  // the box.
  m_view->m_pDragObjectB = box;
  struct Case {
    int mode;
    const char* text;
    bool runs;
  };
  const Case cases[] = {
      {DragRotate, "", true},          {DragResize, "", true},        {DragMove, "", true},
      {DragTextBlock, "Note", true},   {DragTextBlock, "", false},    {DragMovePending, "", false},
      {DragRubberBand, "", false},     {DragRotateSelection, "", false}, {DragPan, "", false},
      {DragNone, "", false},
  };
  for (const Case& c : cases) {
    block->TheText.SetText(CString(c.text));
    m_context->SetDragMode(c.mode);
    m_view->StartHoverTimer();
    EXPECT_EQ(m_view->m_nHoverTimer != 0, c.runs) << c.mode << " '" << c.text << "'";
    m_view->StopHoverTimer();
    EXPECT_EQ(m_view->m_nHoverTimer, 0u);
  }
  m_view->m_pDragObjectB = nullptr;
}

TEST_F(DragServices, AutoScrollingZeroKeepsTheScrollTimerOffAndTheHoverTimerRunning) {
  // Move is one of the modes that start the hover timer; without it the first assertion below
  // would fail.
  m_context->SetDragMode(DragMove);
  {
    AutoScrollingSetting off(0);
    m_view->StartHoverTimer();
    ASSERT_NE(m_view->m_nHoverTimer, 0u);
    EXPECT_EQ(m_view->StartAutoScrollTimer(), 0u);
    EXPECT_EQ(m_view->m_nAutoScrollTimer, 0u);
    EXPECT_NE(m_view->m_nHoverTimer, 0u);
  }
  AutoScrollingSetting on(1);
  // The hover timer started in the block above is still running here, so the zero id checked below
  // shows that starting the scroll timer stopped it.
  const UINT_PTR id = m_view->StartAutoScrollTimer();
  EXPECT_NE(id, 0u);
  EXPECT_EQ(m_view->m_nAutoScrollTimer, id);
  EXPECT_EQ(m_view->m_nHoverTimer, 0u) << "the scroll timer replaces the hover timer";
  // A tick is a step of the drag's auto-scroll, which ends the timer when
  // nothing holds the mouse.
  m_context->SetDragMode(DragNone);
  // The period is 150 ms: at 149 the timer still has its id, and one millisecond later the first
  // tick has cleared it.
  m_driver.Advance(149);
  EXPECT_EQ(m_view->m_nAutoScrollTimer, id);
  m_driver.Advance(1);
  EXPECT_EQ(m_view->m_nAutoScrollTimer, 0u);
}

// The hover timer ticks every 500 ms. The tick at 500 finds m_bHoverFlag2 set, clears it and shows
// nothing; the tick at 1000 finds it still clear and sets m_bHoverFlag1. Stopping the timer takes
// m_bHoverFlag1 back to 0.
TEST_F(DragServices, TheHoverPreviewWaitsForAWholeRestOfThePointer) {
  CShapeObject* box = AddBox(m_root, 100, 100, 40, 20);
  m_view->AddToSelection(box, 0, 1);
  m_view->m_pointMoves.Add(CPointMove{0, 2, 0.0, 0.0});
  m_context->SetDragMode(DragResize);
  m_view->StartHoverTimer();
  // The pointer moved during the first period: nothing yet.
  m_view->m_bHoverFlag2 = 1;
  m_driver.Advance(500);
  EXPECT_EQ(m_view->m_bHoverFlag1, 0);
  EXPECT_EQ(m_view->m_bHoverFlag2, 0);
  m_driver.Advance(500);
  EXPECT_EQ(m_view->m_bHoverFlag1, 1);
  m_view->StopHoverTimer();
  EXPECT_EQ(m_view->m_bHoverFlag1, 0);
  m_view->m_pointMoves.RemoveAll();
  m_view->ClearSelection(-1);
}

// The count adds up over the whole test: 1 after the first deactivation, and still 1 after the one
// with keepDragOnDeactivate set and after the activation.
TEST_F(DragServices, DeactivationEndsARunningDragUnlessTheMainFrameKeepsIt) {
  DrawingBarApplication application;
  m_context->SetDragMode(DragMove);
  m_view->OnActivateView(FALSE, nullptr, m_view);
  EXPECT_EQ(View()->forcedEnds, 1);
  EXPECT_EQ(m_view->m_bViewInactive, 1);

  application.m_flags.keepDragOnDeactivate = 1;
  m_view->OnActivateView(FALSE, nullptr, m_view);
  EXPECT_EQ(View()->forcedEnds, 1) << "kept alive";

  m_view->OnActivateView(TRUE, m_view, nullptr);
  EXPECT_EQ(View()->forcedEnds, 1) << "activation ends nothing";
  EXPECT_EQ(m_view->m_bViewInactive, 0);
  EXPECT_EQ(m_view->m_bPaintPending, 1);
  // The cursor is compared only if the resource loads, as a null handle would give nothing to
  // compare with.
  if (HCURSOR arrow = AfxLoadCursor(253)) EXPECT_EQ(::GetCursor(), arrow);
}

// The bar has a single button whose drop-down offers three commands. Activating the view with the
// ellipse tool puts that tool's command on the button, while the select tool, which is not among
// the choices, leaves the button at 32790.
TEST_F(DragServices, ActivatingAViewWithAFigureToolShowsItOnTheDrawingBarsDropDown) {
  DrawingBarApplication application;
  CToolBarEasy bar;
  ASSERT_TRUE(bar.Create(m_main, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(2, 2, 2, 2), 59500));
  ASSERT_TRUE(bar.LoadImages(IDB_TOOLBAR_DRAWING));
  const UINT buttons[] = {32790};
  ASSERT_TRUE(bar.SetButtons(buttons, 1));
  bar.AddDropDown(0, IDB_DROPDOWN_SHAPES, 16);
  const UINT choices[] = {32790, kEllipseCommand, 32777};
  bar.SetDropDownCommands(0, choices, 3);
  application.m_bar = &bar;

  m_context->m_Tool = ToolSelect;
  m_view->OnActivateView(TRUE, m_view, nullptr);
  EXPECT_EQ(bar.GetItemID(0), 32790u) << "a tool without a drop-down changes nothing";
  m_context->m_Tool = ToolEllipse;
  m_view->OnActivateView(TRUE, m_view, nullptr);
  EXPECT_EQ(bar.GetItemID(0), kEllipseCommand);
  m_context->m_Tool = ToolSelect;
  bar.DestroyWindow();
}

TEST_F(DragServices, SwitchingAfterAClickTurnsSelectIntoRotateAndBack) {
  struct Case {
    int tool;
    int previous;
    int newTool;
    int newPrevious;
  };
  // Each row gives the tool and the previous tool, first before and then after the switch. From
  // rotate the switch goes back to the previous tool, as with the ellipse, but rotate after rotate
  // gives select, and after the text box it stays on rotate. The zoom box and connection point
  // tools change nothing.
  const Case cases[] = {
      {ToolSelect, ToolRectangle, ToolRotate, ToolSelect},
      {ToolSelect, ToolLine, ToolRotate, ToolLine},
      {ToolRectangle, ToolSelect, ToolRotate, ToolRectangle},
      {ToolEllipse, ToolDirectConnector, ToolRotate, ToolDirectConnector},
      {ToolRotate, ToolSelect, ToolSelect, ToolRotate},
      {ToolRotate, ToolRotate, ToolSelect, ToolRotate},
      {ToolRotate, ToolEllipse, ToolEllipse, ToolRotate},
      {ToolRotate, ToolSpline, ToolSpline, ToolSpline},
      {ToolRotate, ToolTextBox, ToolRotate, ToolTextBox},
      {ToolLine, ToolRotate, ToolSelect, ToolLine},
      {ToolInsertVertex, ToolSelect, ToolSelect, ToolInsertVertex},
      {ToolZoomBox, ToolSelect, ToolZoomBox, ToolSelect},
      {ToolConnectionPoint, ToolRotate, ToolConnectionPoint, ToolRotate},
  };
  // Both tools are set anew for each row, so no row depends on the result of the one before.
  for (const Case& c : cases) {
    m_context->m_Tool = c.tool;
    m_view->m_PreviousTool = c.previous;
    m_view->SwitchSelectRotateTool();
    EXPECT_EQ(m_context->m_Tool, c.newTool) << c.tool << " after " << c.previous;
    EXPECT_EQ(m_view->m_PreviousTool, c.newPrevious) << c.tool << " after " << c.previous;
  }
  m_context->m_Tool = ToolSelect;
}

// At scale 0.5 the group's width goes from 100 to 50, each box's from 50 to 25, and the distance
// between the box pins from 50 to 25, while the group's own pin stays at x 300. Scale 1.0 must
// change nothing.
TEST_F(DragServices, NewObjectsTakeTheDrawingScaleAboutTheirGroupsPin) {
  for (double scale : {1.0, 0.5}) {
    SetScale(scale);
    std::unique_ptr<CGroupObject> group(TwoBoxGroup());
    m_view->ScaleToDrawing(group.get());
    EXPECT_DOUBLE_EQ(group->m_Cells.Width.GetValue(), 100 * scale);
    EXPECT_DOUBLE_EQ(group->m_Cells.OriginX.GetValue(), 300) << "the pin stays";
    const CMapObject* left = group->GetMember(0);
    const CMapObject* right = group->GetMember(1);
    EXPECT_DOUBLE_EQ(left->m_Cells.Width.GetValue(), 50 * scale);
    EXPECT_DOUBLE_EQ(right->m_Cells.Height.GetValue(), 20 * scale);
    EXPECT_DOUBLE_EQ(right->m_Cells.OriginX.GetValue() - left->m_Cells.OriginX.GetValue(), 50 * scale);
  }
}

// Unscaling divides: at scale 2.0 the group's width of 100 becomes 50 and a box's 50 becomes 25.
// The group starts with bounds of 250 to 350 by 190 to 210, so reaching the origin takes a move as
// well as the division.
TEST_F(DragServices, ObjectsLeavingTheDocumentAreUnscaledAndStartAtTheOrigin) {
  for (double scale : {1.0, 2.0}) {
    SetScale(scale);
    std::unique_ptr<CGroupObject> group(TwoBoxGroup());
    m_view->UnscaleFromDrawing(group.get());
    EXPECT_DOUBLE_EQ(group->m_Cells.Width.GetValue(), 100 / scale);
    EXPECT_DOUBLE_EQ(group->GetMember(1)->m_Cells.Width.GetValue(), 50 / scale);
    CDoublePoint low;
    CDoublePoint high;
    group->GetBounds(low, high);
    // The smaller of the two corners is taken on each axis, so the check does not depend on which
    // corner GetBounds returns first.
    EXPECT_NEAR(std::min(low.x, high.x), 0.0, 1e-9) << scale;
    EXPECT_NEAR(std::min(low.y, high.y), 0.0, 1e-9) << scale;
  }
}

TEST_F(DragServices, ADragRectangleOfZeroWidthGivesTheDrawingScaleAsWidth) {
  SetScale(2.0);
  CShapeObject* box = AddBox(m_root, 10, 10, 40, 20);
  // The arguments are the two x values and then the two y values: x from 100 to 100, y from 50 to
  // 80. The zero width is replaced by the scale, 2.0, the height is 80 - 50 = 30, and the pin goes
  // to the centre, (100, 65).
  m_context->SetDragRect(CDoubleRect(100, 100, 50, 80));
  m_view->FitObjectToDragRect(box);
  EXPECT_DOUBLE_EQ(box->m_Cells.Width.GetValue(), 2.0);
  EXPECT_DOUBLE_EQ(box->m_Cells.Height.GetValue(), 30.0);
  EXPECT_DOUBLE_EQ(box->m_Cells.OriginX.GetValue(), 100.0);
  EXPECT_DOUBLE_EQ(box->m_Cells.OriginY.GetValue(), 65.0);
  EXPECT_DOUBLE_EQ(box->m_Cells.Angle.GetValue(), 0.0);
}

// The group is turned by 30 degrees, so the box has to take -30 degrees to stand upright on the
// page. The rectangle covers x 180 to 220 and y 190 to 210, with its centre at (200, 200).
TEST_F(DragServices, AFittedObjectInsideATurnedGroupStandsUprightAtTheRectanglesCentre) {
  auto* group = PlaceMember(m_root, new CGroupObject, 200, 200, 100, 100);
  SetPlain(group->m_Cells.Angle, M_PI / 6);
  const CPointTransform identity;
  group->SetWorldTransform(&identity);
  CShapeObject* box = AddBox(group, 50, 50, 10, 10);
  m_context->SetDragRect(CDoubleRect(180, 220, 190, 210));
  m_view->FitObjectToDragRect(box);
  EXPECT_NEAR(box->m_Cells.Angle.GetValue(), -M_PI / 6, 1e-9);
  // The box's pin is stored in the group's turned coordinates, so it is mapped out through the
  // group's frame before it is compared with the page point. The rotation brings rounding, hence
  // the tolerance.
  const CDoublePoint pin = group->GetLocalFrame().MapToEnclosing(
      CDoublePoint(box->m_Cells.OriginX.GetValue(), box->m_Cells.OriginY.GetValue()));
  EXPECT_NEAR(pin.x, 200.0, 1e-9);
  EXPECT_NEAR(pin.y, 200.0, 1e-9);
}

TEST_F(DragServices, AViewClosedWithSnapshotsLeftFreesThem) {
  // Leak checking reports a record the view forgot.
  m_view->m_connectorSnapshots.Add(new CConnectorSnapshot);
  m_view->m_dropObjects.Add(new CShapeObject);
  m_document->OnCloseDocument();
  // Tells TearDown that the document is already closed, so that it leaves the view and the context
  // alone.
  m_document = nullptr;
}

}  // namespace
