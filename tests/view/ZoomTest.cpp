// The map view's zoom: its limits, steps and ruler snapping, the commands,
// the Zoom Box, repositioning about a point and the zoom combo box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/controls/CComboEx.h"
#include "app/controls/PlexarApplication.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/MeasureUnits.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/controls/ControlTypes.h"
#include "tests/view/MapViewFixture.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// An object that answers the bounds it is given.
class BoxObject : public CMapObject {
 public:
  BoxObject(double x1, double y1, double x2, double y2, int type = 2) : m_type(type) {
    SetBoundsCorners(CDoublePoint(x1, y1), CDoublePoint(x2, y2));
  }
  int GetType() const override { return m_type; }
  CMapObject* Clone() const override { return nullptr; }

 private:
  int m_type;
};

// Records what an update handler asks of its item.
class RecordingCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  // -1 means the handler has not called yet. An EXPECT_FALSE fails on it, so a handler must really
  // disable its item to pass.
  BOOL enabled = -1;
  int checked = -1;
};

// Opens a map view with a client area of 800 by 600 pixels. At 100 % a page unit takes 0.4 pixels,
// so the window shows 2000 by 1500 units, and many expected values below come from these numbers.
// Tests change the zoom through SetZoom or a command, then read the view's m_dZoom, which is the
// zoom asked for, or the context's zoom, which may be snapped.
class Zoom : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    SetClientSize(m_view, 800, 600);
    m_context = m_view->GetPageContext();
    m_drawing = m_document->GetDrawing();
    m_context->SetDrawing(m_drawing);
    m_context->UpdateScale();
  }
  void TearDown() override {
    // The view holds a plain pointer to the group, so it is cleared before the group is freed and
    // before the base class takes the view down. m_view can be null if SetUp stopped early.
    if (m_view != nullptr) m_view->m_pRootGroup = nullptr;
    m_root.reset();
    MapViewFixture::TearDown();
  }

  // Where UpdatePageExtent puts the page's device size at the present zoom.
  void SetPageExtent() {
    // Uses the context's zoom, so it has to be called after SetZoom and before
    // ComputeZoomPosition. At 25 % an A4 page gives 2100 x 0.25 x 0.4 = 210 pixels by 297.
    m_view->m_sizePageDev = CDoublePoint(m_view->GetPageWidth() * m_context->GetZoom() * m_context->GetResolutionX(),
                                         m_view->GetPageHeight() * m_context->GetZoom() * m_context->GetResolutionY());
  }

  // A root group holding one box per rectangle, shown by the view.
  void ShowObjects(std::initializer_list<CDoubleRect> boxes) {
    m_root = std::make_unique<CGroupObject>();
    // CDoubleRect takes left, right, top, bottom, while BoxObject takes two corners.
    // CDoubleRect(100, 300, 100, 200) is thus a box 200 wide and 100 high.
    for (const CDoubleRect& box : boxes) m_root->AddChild(new BoxObject(box.left, box.top, box.right, box.bottom));
    m_view->m_pRootGroup = m_root.get();
  }

  ViewApplication m_application;
  CPageContext* m_context = nullptr;
  CDrawing* m_drawing = nullptr;
  std::unique_ptr<CGroupObject> m_root;
};

TEST_F(Zoom, TheLimitKeepsThePagePlusAMarginInsideTheDeviceRange) {
  struct Case {
    double width, height, expectedLimit;
  };
  // 96 dpi: 0.4 pixels per tenth of a millimetre.
  const Case cases[] = {
      {2100, 2970, 25.0},                 // A4: 32767 / 1268 is above 25
      {4000, 2970, 19.50},                // 32767 / 1680 = 19.504..., floored
      {4000, 6000, 13.21},                // the height gives the smaller limit
      {1.0e7, 2970, 0.01},                // far below one percent
  };
  // The margin is 200 units: a height of 6000 gives 32767 / (6200 x 0.4) = 13.2125, floored to
  // 13.21. The results are also held between 0.01 and 25.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    m_drawing->PageWidth = c.width;
    m_drawing->PageHeight = c.height;
    EXPECT_DOUBLE_EQ(m_view->ZoomLimit(), c.expectedLimit);
    double asked = 5000.0;
    EXPECT_TRUE(m_view->ClampZoom(&asked));
    EXPECT_DOUBLE_EQ(asked, c.expectedLimit);
  }
  // Back to A4, because the last case left a page whose limit is 0.01, and the upper bound used
  // below is 25.
  m_drawing->PageWidth = 2100;
  m_drawing->PageHeight = 2970;
  double tiny = 0.001;
  // The answer tells whether the clamped zoom differs from the view's present one; the value
  // itself is written back either way, as the -3 below shows.
  EXPECT_TRUE(m_view->ClampZoom(&tiny));
  EXPECT_DOUBLE_EQ(tiny, 0.01);
  // Already at a bound: nothing worth applying.
  m_view->m_dZoom = 0.01;
  tiny = -3.0;
  EXPECT_FALSE(m_view->ClampZoom(&tiny));
  EXPECT_DOUBLE_EQ(tiny, 0.01);
  m_view->m_dZoom = 25.0;
  double huge = 40.0;
  EXPECT_FALSE(m_view->ClampZoom(&huge));
}

TEST_F(Zoom, StepsFollowTheTableBothWaysUpToItsEnds) {
  struct Case {
    double zoom, in, out;
  };
  const Case cases[] = {
      {32, 32, 16},   {16, 32, 8},        {1.1, 1.25, 1},   {1, 1.25, 0.75}, {0.75, 1, 0.5},
      {0.3, 0.5, 0.25}, {0.01, 0.02, 0.005}, {0.005, 0.01, 0.005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    // Set directly, so that the table can be tried at 32 and 0.005, outside the range ClampZoom
    // allows. A zoom between two entries goes to its neighbours: 1.1 gives 1.25 or 1. At either
    // end the step returns the same zoom.
    m_view->m_dZoom = c.zoom;
    EXPECT_DOUBLE_EQ(m_view->GetZoomStep(1), c.in);
    EXPECT_DOUBLE_EQ(m_view->GetZoomStep(0), c.out);
  }
}

TEST_F(Zoom, ZoomInAtSixteenReachesTheLimitAndOutStopsAtOnePercent) {
  m_view->m_bSnapZoom = 0;
  ASSERT_TRUE(m_view->SetZoom(16.0));
  // The table's step from 16 is 32, above the A4 limit, so the command ends at 25. A further step
  // would end there too, which is why the item is disabled next.
  m_view->OnViewZoomIn();
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 25.0);
  RecordingCmdUI in;
  m_view->OnUpdateViewZoomIn(&in);
  EXPECT_FALSE(in.enabled);

  ASSERT_TRUE(m_view->SetZoom(0.01));
  RecordingCmdUI out;
  m_view->OnUpdateViewZoomOut(&out);
  EXPECT_FALSE(out.enabled);
  // The step down from 0.01 is 0.005, which is clamped back to 0.01.
  m_view->OnViewZoomOut();
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 0.01);
  // The same recorder still holds the 0 from above, so a true value here proves that the handler
  // enabled the item anew.
  m_view->OnUpdateViewZoomIn(&in);
  EXPECT_TRUE(in.enabled);
}

TEST_F(Zoom, SnappingPutsARulerStepOnWholeMultiplesOfItsBase) {
  struct Case {
    int unit;
    double zoom, expected;
  };
  // Centimetres at 130 %: 52 pixels a step, snapped to 50. Yards at 5 %:
  // 183 pixels, snapped to 184 (eighth-based). Millimetres at 99 % would
  // snap above 100 %, which is never crossed.
  const Case cases[] = {
      {UnitCentimeters, 1.3, 1.25},
      {UnitYards, 0.05, 0.05 * 184.0 / 183.0},
      {UnitMillimeters, 0.99, 1.0},
      {UnitMillimeters, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    m_drawing->SetMeasureUnit(c.unit);
    // The zoom is scaled by snapped over unsnapped pixels: 1.3 x 50 / 52 = 1.25. For 99 % in
    // millimetres the result stops at exactly 1.
    EXPECT_NEAR(m_view->EffectiveZoom(c.zoom), c.expected, 1e-12);
  }
  m_view->m_bSnapZoom = 0;
  EXPECT_DOUBLE_EQ(m_view->EffectiveZoom(1.3), 1.3);
}

TEST_F(Zoom, SnappingAMetricThirtyThreePercentGivesTenPixelSteps) {
  // Millimetres at 33 %: 50 mm a ruler step, 66 pixels, snapped to 70.
  m_drawing->SetMeasureUnit(UnitMillimeters);
  // 500 units x 0.4 x 0.33 = 66 pixels, and 0.33 x 70 / 66 = 0.35.
  EXPECT_NEAR(m_view->EffectiveZoom(0.33), 0.35, 1e-12);
}

TEST_F(Zoom, SnappingNeverGivesZeroForTinyRulerSteps) {
  for (int unit : {UnitPoints, UnitDegrees, UnitRadians}) {
    m_drawing->SetMeasureUnit(unit);
    for (double zoom : {0.01, 0.05, 0.3}) {
      // With very small ruler steps, rounding to a whole multiple could give 0 pixels and with it
      // a zoom of 0, which no page could be mapped with.
      const double effective = m_view->EffectiveZoom(zoom);
      EXPECT_GT(effective, 0.0) << unit << " at " << zoom;
      EXPECT_LE(effective, 1.0) << unit << " at " << zoom;
    }
  }
}

TEST_F(Zoom, SetZoomKeepsThePreviousFactorsAndTheContextFollows) {
  m_drawing->SetMeasureUnit(UnitCentimeters);
  ASSERT_TRUE(m_view->SetZoom(1.3));
  // The view keeps the 130 % that was asked for, while the context draws at the snapped 125 %.
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.3);
  EXPECT_DOUBLE_EQ(m_context->GetZoom(), 1.25);
  EXPECT_DOUBLE_EQ(m_context->GetPixelsPerUnitX(), 0.4 * 1.25);
  // The same zoom again changes nothing, yet records itself as previous.
  EXPECT_FALSE(m_view->SetZoom(1.3));
  // The previous zoom is kept in both forms, asked and snapped. After the repeated call they equal
  // the present ones, which is how a command given twice leaves no last zoom to return to.
  EXPECT_DOUBLE_EQ(m_view->m_dPrevZoom, 1.3);
  EXPECT_DOUBLE_EQ(m_view->m_dPrevContextZoom, 1.25);
}

TEST_F(Zoom, AZoomHidesTheInPlaceEditorUntilTheNextPaint) {
  CShapeObject shape;
  CRichEditEx* editor = m_view->m_pTextEditor;
  // The view may already have its editor window; creating it a second time would fail.
  if (editor->GetSafeHwnd() == nullptr)
    ASSERT_TRUE(editor->Create(WS_CHILD | ES_MULTILINE, CRect(10, 10, 200, 60), m_view, 1172));
  editor->ShowWindow(SW_SHOW);
  m_view->m_pEditedShape = &shape;
  m_view->m_bSnapZoom = 0;
  ASSERT_TRUE(m_view->SetZoom(2.0));
  EXPECT_FALSE(editor->IsWindowVisible());
  // Bit 4 of the state marks the editor as hidden by the zoom. The test paints nothing, so it
  // shows the editor and clears the state by hand before the second half.
  EXPECT_EQ(editor->m_wState & 4, 4);
  // No change of zoom leaves the editor alone.
  editor->ShowWindow(SW_SHOW);
  editor->m_wState = 0;
  EXPECT_FALSE(m_view->SetZoom(2.0));
  EXPECT_TRUE(editor->IsWindowVisible());
  EXPECT_EQ(editor->m_wState, 0);
  // The shape lives on this test's stack and the view outlives it, so the pointer is cleared
  // before the test returns.
  m_view->m_pEditedShape = nullptr;
}

TEST_F(Zoom, AScaleChangeRefitsToHundredPercentOrTheLimitBelowIt) {
  struct Case {
    double width, zoom;
    int mode;
  };
  // 32767 / (100200 x 0.4) = 0.8175...: the page no longer fits at 100 %.
  const Case cases[] = {{2100, 1.0, 0}, {100000, 0.81, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    m_drawing->PageWidth = c.width;
    // Starting from 50 % and mode 6 ensures that neither expected value is a leftover of the case
    // before. The second page's limit of 0.8175 is floored to 0.81, which matches no fixed zoom
    // and so gives mode 10, custom.
    m_view->OnViewZoom50();
    m_view->RefitAfterScaleChange();
    EXPECT_DOUBLE_EQ(m_view->m_dZoom, c.zoom);
    EXPECT_EQ(m_view->m_nZoomMode, c.mode);
  }
}

TEST_F(Zoom, HundredPercentTwiceLeavesNoLastZoom) {
  m_view->OnViewZoom50();
  EXPECT_EQ(m_view->m_nZoomMode, 6);
  m_view->OnViewZoom100();
  RecordingCmdUI last;
  m_view->OnUpdateViewLastZoom(&last);
  EXPECT_TRUE(last.enabled);
  // The first call left 50 % as the previous zoom. This one records 100 % as previous as well, so
  // there is nothing to go back to and the item is disabled.
  m_view->OnViewZoom100();
  m_view->OnUpdateViewLastZoom(&last);
  EXPECT_FALSE(last.enabled);
  EXPECT_EQ(m_view->m_nZoomMode, 0);
  RecordingCmdUI tick;
  m_view->OnUpdateViewZoom100(&tick);
  EXPECT_EQ(tick.checked, 1);
  // The commands restore both flags they cleared.
  EXPECT_EQ(m_view->m_bSnapZoom, 1);
  EXPECT_EQ(m_view->m_bGrowScrollRange, 1);
}

TEST_F(Zoom, FixedZoomsSetTheirModeAndOthersGiveCustom) {
  struct Case {
    void (CPlexarView::*command)();
    double zoom;
    int mode;
  };
  const Case cases[] = {
      {&CPlexarView::OnViewZoom400, 4.0, 4}, {&CPlexarView::OnViewZoom200, 2.0, 3},
      {&CPlexarView::OnViewZoom150, 1.5, 2}, {&CPlexarView::OnViewZoom125, 1.25, 1},
      {&CPlexarView::OnViewZoom75, 0.75, 5}, {&CPlexarView::OnViewZoom50, 0.5, 6},
      {&CPlexarView::OnViewActualSize, 1.0, 0},
  };
  for (const Case& c : cases) {
    (m_view->*c.command)();
    EXPECT_DOUBLE_EQ(m_view->m_dZoom, c.zoom);
    EXPECT_EQ(m_view->m_nZoomMode, c.mode);
  }
  // The last case left 100 %, so two steps in go over 1.25 to 1.5, which also sets mode 2.
  m_view->OnViewZoomIn();
  m_view->OnViewZoomIn();
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.5);
  m_view->m_bSnapZoom = 0;
  ASSERT_TRUE(m_view->SetZoom(0.33));
  // 0.33 matches no fixed zoom. With 0 the mode stays at the 2 of the earlier 150 %; with 1 it
  // becomes custom.
  m_view->SyncZoomMode(0);
  EXPECT_EQ(m_view->m_nZoomMode, 2);
  m_view->SyncZoomMode(1);
  EXPECT_EQ(m_view->m_nZoomMode, 10);
}

TEST_F(Zoom, ZoomingAboutAPointKeepsItUnderThePointer) {
  // A scrolled view at 100 %; the point sits at (300, 200) in the window.
  m_context->SetPageOrigin(0.0, 0.0);
  m_context->SetWindowOrigin(-100.0, -50.0);
  const CDoublePoint point(1000.0, 625.0);
  // 1000 x 0.4 - 100 = 300 and 625 x 0.4 - 50 = 200. It is taken once, before any zoom, so drift
  // over the three zooms would add up and show.
  const POINT before = m_context->PageToDevicePoint(point);
  ASSERT_EQ(before.x, 300);
  ASSERT_EQ(before.y, 200);
  for (double zoom : {2.0, 0.5, 3.7}) {
    SCOPED_TRACE(zoom);
    m_view->m_bSnapZoom = 0;
    ASSERT_TRUE(m_view->SetZoom(zoom));
    SetPageExtent();
    INT_PTR position[4];
    m_view->ComputeZoomPosition(&point, 1, position);
    // The first two results are the page's origin, the last two the scroll position, which goes
    // into the window origin with its sign turned.
    m_context->SetPageOrigin(static_cast<double>(position[0]), static_cast<double>(position[1]));
    m_context->SetWindowOrigin(-static_cast<double>(position[2]), -static_cast<double>(position[3]));
    const POINT after = m_context->PageToDevicePoint(point);
    // Origins and device points are whole pixels, so rounding may shift the point by one.
    EXPECT_LE(std::abs(after.x - before.x), 1);
    EXPECT_LE(std::abs(after.y - before.y), 1);
  }
}

TEST_F(Zoom, ZoomingAboutAPointCentresItInModeZeroOrWhenItWasOutOfSight) {
  const CDoublePoint outside(5000.0, 5000.0);  // far right of and below the window
  for (int mode : {0, 1}) {
    m_context->SetPageOrigin(0.0, 0.0);
    m_context->SetWindowOrigin(0.0, 0.0);
    m_view->m_bSnapZoom = 0;
    // The two zooms differ, so SetZoom has a change to make in both rounds and answers true. At
    // either one the point lies at least 2000 pixels out, beyond the window.
    ASSERT_TRUE(m_view->SetZoom(mode == 0 ? 2.0 : 1.0));
    SetPageExtent();
    INT_PTR position[4];
    m_view->ComputeZoomPosition(&outside, mode, position);
    m_context->SetPageOrigin(static_cast<double>(position[0]), static_cast<double>(position[1]));
    m_context->SetWindowOrigin(-static_cast<double>(position[2]), -static_cast<double>(position[3]));
    const POINT after = m_context->PageToDevicePoint(outside);
    EXPECT_NEAR(after.x, 400, 1) << mode;
    EXPECT_NEAR(after.y, 300, 1) << mode;
  }
}

TEST_F(Zoom, AZoomedOutPageIsCentredInTheWindow) {
  m_view->m_bSnapZoom = 0;
  ASSERT_TRUE(m_view->SetZoom(0.25));
  SetPageExtent();  // 210 x 297 pixels
  INT_PTR position[4];
  const CDoublePoint centre(1050.0, 1485.0);
  m_view->ComputeZoomPosition(&centre, 0, position);
  // With the page smaller than the window the given point does not matter: the free space is
  // halved on both sides, 295 and 151 pixels.
  EXPECT_EQ(position[0], (800 - 210) / 2);
  EXPECT_EQ(position[1], (600 - 297) / 2);
}

TEST_F(Zoom, WholeMapFitsTheMapButNeverEnlargesBeyondHundredPercent) {
  m_view->OnViewZoom50();
  m_view->OnViewWholeMap();  // no root group: 100 %
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.0);

  m_view->OnViewZoom50();
  ShowObjects({CDoubleRect(0, 1, 0, 1)});  // no larger than 2 units
  m_view->OnViewWholeMap();
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.0);

  m_view->OnViewZoom50();
  ShowObjects({CDoubleRect(100, 300, 100, 200)});  // smaller than the window
  m_view->OnViewWholeMap();
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.0);
  // 100 % by itself is mode 0; after this command the mode is 9, so the tick stays with Whole Map
  // whatever zoom came out.
  EXPECT_EQ(m_view->m_nZoomMode, 9);

  // 10004 by 5004 units with the margins, in a window of 2000 by 1500.
  ShowObjects({CDoubleRect(0, 5000, 0, 2000), CDoubleRect(4000, 10000, 2500, 5000)});
  m_view->OnViewWholeMap();
  // Two units of margin on each side make 10004 by 5004. The width needs 10004 / 2000 = 5.002 and
  // the height 3.336; the larger one decides, giving about 0.19992.
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.0 / (10004.0 / 2000.0));
  EXPECT_EQ(m_view->m_nZoomMode, 9);
  RecordingCmdUI tick;
  m_view->OnUpdateViewWholeMap(&tick);
  EXPECT_EQ(tick.checked, 1);
}

TEST_F(Zoom, PageWidthAndWholePageFitThePage) {
  m_view->OnViewPageWidth();
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 800.0 / (0.4 * 2101.0));
  EXPECT_EQ(m_view->m_nZoomMode, 7);
  m_view->OnViewWholePage();  // taller than the window: the height fits
  // The fit counts one unit more than the page: 600 / 1188.4 is about 0.505, less than the 0.952
  // the width would allow, and the smaller one shows the whole page.
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 600.0 / (0.4 * 2971.0));
  EXPECT_EQ(m_view->m_nZoomMode, 8);
  m_drawing->PageWidth = 2970;
  m_drawing->PageHeight = 1000;
  m_view->OnViewWholePage();  // wider than the window: the width fits
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 800.0 / (0.4 * 2971.0));
  EXPECT_EQ(m_view->m_bSnapZoom, 1);
  EXPECT_EQ(m_view->m_bGrowScrollRange, 1);
}

TEST_F(Zoom, ZoomBoxClicksStepAboutThePointAndLinesDoNothing) {
  m_view->OnViewZoomBox();
  EXPECT_EQ(m_context->m_Tool, 11);
  // The tool in use before, here 0, is kept so that it can be taken up again after the Zoom Box.
  EXPECT_EQ(m_view->m_nSavedTool, 0);
  RecordingCmdUI tick;
  m_view->OnUpdateViewZoomBox(&tick);
  EXPECT_EQ(tick.checked, 1);

  m_view->m_ptDragCur = CDoublePoint(1000.0, 1000.0);
  // A drag rectangle without width and height counts as a click.
  m_context->SetDragRect(CDoubleRect(1000.0, 1000.0, 1000.0, 1000.0));
  m_view->ZoomByClick();
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 1.25);
  // With Alt held down a click steps out: from 1.25 to 1 and then to 0.75.
  m_driver.KeyDown(m_view->GetSafeHwnd(), VK_MENU);
  m_view->ZoomByClick();
  m_view->ZoomByClick();
  m_driver.KeyUp(m_view->GetSafeHwnd(), VK_MENU);
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 0.75);
  EXPECT_EQ(m_view->m_bSnapZoom, 1);

  // 800 units wide but of no height: neither a click nor an area that could be fitted.
  m_context->SetDragRect(CDoubleRect(100.0, 900.0, 400.0, 400.0));  // a line
  m_view->ZoomByClick();
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 0.75);
}

TEST_F(Zoom, TheZoomBoxToolChangeBindsThePageAndLeavesNoDirtyArea) {
  ShowObjects({CDoubleRect(100, 300, 100, 200)});
  CMapObject* box = m_root->GetMember(0);
  ASSERT_NE(box, nullptr);
  CSelectionEntry entry(box);
  m_view->GetSelection()->Add(&entry);
  m_context->m_Tool = 1;
  m_view->OnViewZoomBox();
  EXPECT_EQ(m_root->GetPageContext(), m_context);
  EXPECT_EQ(box->GetPageContext(), m_context);
  EXPECT_EQ(m_view->m_nSavedTool, 1);
  EXPECT_EQ(m_context->m_Tool, 11);
  EXPECT_TRUE(m_context->GetDrawnArea().IsNull());
  // The selection names a box of m_root, which TearDown frees before the view goes, so it is
  // emptied first.
  m_view->GetSelection()->RemoveAll();
}

TEST_F(Zoom, ZoomBoxRectanglesFitOrZoomOut) {
  m_view->m_bSnapZoom = 0;
  // The window shows 2000 by 1500 units at 100 %.
  m_view->ZoomToRect(CDoubleRect(0, 500, 0, 250), 1);
  // 2000 / 500 = 4 and 1500 / 250 = 6; the smaller factor keeps the whole rectangle in sight.
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 4.0);
  EXPECT_EQ(m_view->m_nZoomMode, 4);
  // Zooming out divides the present zoom, so the start is put back to 100 % to get 1 / 2 = 0.5.
  ASSERT_TRUE(m_view->SetZoom(1.0));
  // Out: 2000 / (2000 - 1000) and 1500 / (1500 - 750) both give 2.
  m_view->ZoomToRect(CDoubleRect(0, 1000, 0, 750), 0);
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 0.5);
}

TEST_F(Zoom, TheZoomCentreIsTheMeanOfTheSelectedBoxesOrTheWindowCentre) {
  BoxObject a(0, 0, 100, 100);
  BoxObject b(200, 400, 300, 600);
  BoxObject guide(-5000, 50, 5000, 50, 4);
  CSelectionEntry entryA(&a), entryB(&b), entryGuide(&guide);
  m_view->GetSelection()->Add(&entryGuide);
  // Only a guide selected: the window's centre under the previous mapping.
  m_context->SetPageOrigin(100.0, 0.0);
  m_context->SetWindowOrigin(-20.0, -10.0);
  // The centre is worked out at the previous context zoom, so the scale is 0.4 x 2 = 0.8 pixels
  // per unit whatever the present zoom is.
  m_view->m_dPrevContextZoom = 2.0;
  CDoublePoint centre = m_view->GetZoomCentre();
  EXPECT_DOUBLE_EQ(centre.x, 400.0);  // (400 - 100 + 20) / 0.8
  EXPECT_DOUBLE_EQ(centre.y, 387.0);  // trunc(310 / 0.8)
  // The guide stays selected but does not count: the box centres (50, 50) and (250, 500) have the
  // mean (150, 275).
  m_view->GetSelection()->Add(&entryA);
  m_view->GetSelection()->Add(&entryB);
  centre = m_view->GetZoomCentre();
  EXPECT_DOUBLE_EQ(centre.x, 150.0);
  EXPECT_DOUBLE_EQ(centre.y, 275.0);
  m_view->GetSelection()->RemoveAll();
}

class ZoomCombo : public Zoom {
 protected:
  void SetUp() override {
    Zoom::SetUp();
    ASSERT_TRUE(m_combo.Create(CBS_DROPDOWN | WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 80, 200), m_main, 1171));
    // The order fixes the indices the tests below rely on: the percentages take 0 to 6, then Last
    // 7, Page 8, Width 9 and Map 10.
    for (const char* text : {"400%", "200%", "150%", "125%", "100%", "75%", "50%", "Last", "Page", "Width", "Map"})
      m_combo.SetItemData(m_combo.AddString(text), 1);
    m_application.m_combo = &m_combo;
  }
  void TearDown() override {
    // The application lets go of the combo before its window is destroyed, so nothing reaches it
    // through the application while the view is taken down.
    m_application.m_combo = nullptr;
    m_combo.DestroyWindow();
    Zoom::TearDown();
  }
  void Type(const char* text) {
    // The selection is dropped first, so that the entry counts as typed and not chosen. The order
    // matters: dropping it also empties the edit field.
    m_combo.SetCurSel(-1);
    m_combo.SetWindowText(text);
  }
  CString Shown() {
    CString text;
    m_combo.GetCurText(text);
    return text;
  }

  CComboEx m_combo;
};

TEST_F(ZoomCombo, TypedEntriesApplyOrLeaveTheZoom) {
  struct Case {
    const char* typed;
    double zoom;
    const char* shown;
  };
  const Case cases[] = {
      {"150", 1.5, "150%"},  {"5000", 25.0, "2500%"}, {"0.5", 0.01, "1%"},     {"-3", 0.01, "1%"},
      {"abc", 1.0, "100%"},  {"nan", 1.0, "100%"},    {"inf", 1.0, "100%"},    {"1,5", 1.0, "100%"},
      {"200%", 2.0, "200%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // SetZoom answers false when the zoom is already 1, as after the rejected entries, so that
    // case is let through by the second test.
    ASSERT_TRUE(m_view->SetZoom(1.0) || m_view->m_dZoom == 1.0);
    m_view->SyncZoomMode(1);
    Type(c.typed);
    // An entry takes effect when the box loses the focus. "5000" means a zoom of 50 and is clamped
    // to 25; text that is not a plain finite number leaves 100 %.
    m_view->OnZoomComboKillFocus();
    EXPECT_DOUBLE_EQ(m_view->m_dZoom, c.zoom);
    EXPECT_STREQ(Shown(), c.shown);
    EXPECT_EQ(m_view->m_bSnapZoom, 1);
    EXPECT_EQ(m_view->m_bGrowScrollRange, 1);
  }
}

TEST_F(ZoomCombo, WordsRunTheirCommandAndTheBoxShowsThePercentage) {
  struct Case {
    const char* typed;
    int mode;
    int entry;
  };
  // Words match in any letter case. The cases build on each other: there is no root group, so Map
  // gives 100 % and mode 0, and Last then leaves that zoom again.
  const Case cases[] = {{"WIDTH", 7, 9}, {"page", 8, 8}, {"Map", 0, 10}, {"Last", 6, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed);
    m_view->OnZoomComboKillFocus();
    EXPECT_EQ(m_view->m_nZoomMode, c.mode);
    // The word's entry stays selected while the text shown is the percentage, rounded to the
    // nearest whole number: 0.9519 reads 95%.
    EXPECT_EQ(m_combo.GetCurSel(), c.entry);
    CString expected;
    expected.Format("%d%%", static_cast<int>(std::floor(m_view->m_dZoom * 100.0 + 0.5)));
    EXPECT_STREQ(Shown(), expected);
  }
  // Opening the list brings the words back and keeps the edit text.
  m_combo.SetWindowText("63%");
  m_view->OnZoomComboDropDown();
  const char* const words[] = {"Last", "Page", "Width", "Map"};
  CString text;
  for (int i = 7; i <= 10; ++i) {
    m_combo.GetLBText(i, text);
    EXPECT_STREQ(text, words[i - 7]);
  }
  // The words replace their entries; had they been added again, the list would have grown.
  EXPECT_EQ(m_combo.GetCount(), 11);
  // Like the frame's own entries, the words carry no item data, so the
  // combo's separator rule never moves a choice elsewhere.
  EXPECT_EQ(m_combo.GetItemData(9), 0u);
  m_combo.GetWindowText(text);
  EXPECT_STREQ(text, "63%");
}

}  // namespace

// A map or a setting can carry any finite size: the zoom commands must not
// turn one into a pixel count outside the integers.
TEST_F(Zoom, HugePagesAndObjectsKeepTheZoomCommandsInRange) {
  m_drawing->PageWidth = 1.0e300;
  m_drawing->PageHeight = 1.0e300;
  m_view->OnViewWholePage();
  m_view->OnViewPageWidth();
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 0.01);
  SetPageExtent();
  INT_PTR position[4];
  const CDoublePoint centre(1.0e300, -1.0e300);
  // No position is checked: these two calls have to get through a huge point, and then no point at
  // all, with a page of this size.
  m_view->ComputeZoomPosition(&centre, 0, position);
  m_view->ComputeZoomPosition(nullptr, 1, position);
  // A4 again, so that from here on the objects alone are huge. Their span of 2.0e300 still fits a
  // double.
  m_drawing->PageWidth = 2100;
  m_drawing->PageHeight = 2970;
  ShowObjects({CDoubleRect(-1.0e300, 1.0e300, -1.0e300, 1.0e300)});
  m_view->OnViewWholeMap();
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 0.01);
}
