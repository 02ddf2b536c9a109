// The ruler step, the grid spacing, and the grid and page breaks drawn onto
// a memory device from a page context set up by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/IAppOptions.h"
#include "core/MeasureUnits.h"
#include "objects/group/CGroupObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/document/MapViewAndPrinterFakes.h"
#include "tests/view/MapViewFixture.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrid = RGB(0, 128, 255);
// The page breaks' light grey, inverted over white.
constexpr COLORREF kBreak = RGB(235, 235, 235);

// Settings with a grid colour of their own, installed for their lifetime.
class GridColourOptions : public IAppOptions {
 public:
  GridColourOptions() : m_previous(GetAppOptions()) { SetAppOptions(this); }
  ~GridColourOptions() override { SetAppOptions(m_previous); }
  GridColourOptions(const GridColourOptions&) = delete;
  GridColourOptions& operator=(const GridColourOptions&) = delete;
  double GetDouble(const char*, double fallback) const override { return fallback; }
  int GetInt(const char* name, int fallback) const override {
    return std::string(name) == "GridColor" ? static_cast<int>(kGrid) : fallback;
  }

 private:
  IAppOptions* m_previous;
};

// A raster surface with the output device over it.
struct Surface {
  Surface(int width, int height) : device(&dc) { dc.Attach(CreateRasterDC(width, height, kWhite)); }
  std::vector<COLORREF> Pixels(int width, int height) const {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(dc.GetPixel(x, y));
    return pixels;
  }
  CDC dc;
  CGdiOutputDevice device;
};

class RulerAndGrid : public MapViewFixture {
 protected:
  // The view bound to page 0 by hand: drawing, page and root group, the
  // page origin at (10, 10), no scroll, zoom 1 at 0.4 pixels per tenth of a
  // millimetre.
  void SetUp() override {
    MapViewFixture::SetUp();
    document = OpenMap();
    ASSERT_NE(document, nullptr);
    view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    drawing = document->GetDrawing();
    context = view->GetPageContext();
    context->SetDrawing(drawing);
    ASSERT_GT(drawing->GetPageCount(), 0);
    CMapPage* page = drawing->GetPage(0);
    context->SetCurrentPage(page);
    view->m_pRootGroup = static_cast<CGroupObject*>(page->GetRootGroup());
    ASSERT_NE(view->m_pRootGroup, nullptr);
    SetMapping(1.0, 0.4);
    context->SetPageOrigin(10, 10);
    context->SetWindowOrigin(0, 0);
  }

  void SetMapping(double zoom, double resolution) {
    context->SetZoom(zoom);
    context->SetResolution(resolution, resolution);
    context->UpdateScale();
  }

  CPlexarDoc* document = nullptr;
  CPlexarView* view = nullptr;
  CDrawing* drawing = nullptr;
  CPageContext* context = nullptr;
};

TEST_F(RulerAndGrid, RulerStepStepsTheScaleToOneTwoOrFive) {
  const struct {
    double scale;
    double step;
  } cases[] = {{1, 1}, {3, 5}, {7, 10}, {25, 20}, {250, 200}, {0.3, 0.5}, {0.04, 0.05}, {0, 0}, {1e-17, 0}};
  for (const auto& c : cases) {
    drawing->GetScaleCell()->SetDouble(c.scale);
    EXPECT_DOUBLE_EQ(view->RulerStep(), c.step) << c.scale;
  }
}

TEST_F(RulerAndGrid, RulerUnitsPerStepKeepsEachBandsEnds) {
  const double mm = MeasureUnits[UnitMillimeters].factor;
  const double cm = MeasureUnits[UnitCentimeters].factor;
  const double in = MeasureUnits[UnitInchesFractional].factor;
  const double ft = MeasureUnits[UnitFeetDecimal].factor;
  const double m = MeasureUnits[UnitMeters].factor;
  const double km = MeasureUnits[UnitKilometers].factor;
  const double mi = MeasureUnits[UnitMiles].factor;
  const double pt = MeasureUnits[UnitPoints].factor;
  const double deg = MeasureUnits[UnitDegrees].factor;
  const struct {
    double length;
    double zoom;
    double units;
  } cases[] = {
      {mm, 0.0199, 1000}, {mm, 0.02, 500},     {mm, 0.05, 500},    {mm, 0.0501, 200},    {mm, 0.76, 20},
      {mm, 0.7601, 10},   {mm, 1.5299, 10},    {mm, 1.53, 5},      {mm, 7.6199, 2},      {mm, 7.62, 1},
      {pt, 1.0, 10},      {deg, 0.2, 50},      {cm, 0.03, 50},     {cm, 0.0301, 20},     {cm, 0.76, 2},
      {cm, 0.77, 1},      {cm, 4, 0.5},        {cm, 16, 0.125},    {in, 0.0149, 50},     {in, 0.015, 25},
      {in, 0.29, 2.5},    {in, 0.76, 1},       {in, 1.45, 0.25},   {in, 15, 0.03125},    {ft, 0.0999, 1},
      {ft, 0.1, 0.2},     {ft, 0.14, 0.2},     {ft, 0.1401, 0.1},  {ft, 0.55, 0.1},      {ft, 2.25, 0.02},
      {m, 1.0, 0.04},     {m, 16, 0.005},      {km, 0.0499, 0.0005}, {km, 0.05, 0.0002}, {km, 0.15, 0.0002},
      {mi, 0.75, 0.00005}, {mi, 0.7501, 0.00002}, {km, 16, 0.0000025},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(view->RulerUnitsPerStep(c.length, c.zoom), c.units) << c.length << " at " << c.zoom;
  }
}

TEST_F(RulerAndGrid, UpdateGridSpacingFollowsUnitDensityAndZoom) {
  const struct {
    int unit;
    int density;
    double zoom;
    double viewZoom;
    double grid;
    double step;
  } cases[] = {
      // 96 dpi read as 0.378 pixels per tenth of a millimetre.
      {UnitMillimeters, 1, 1.0, 1.0, 18.9, 37.8},
      {UnitInchesFractional, 1, 1.0, 1.0, 24.003, 48.006},
      {UnitCentimeters, 1, 1.0, 1.0, 18.9, 37.8},
      {UnitMeters, 1, 1.0, 1.0, -15.12, 151.2},
      {UnitMillimeters, 0, 1.0, 1.0, 9.45, 37.8},
      {UnitMillimeters, 2, 1.0, 1.0, 37.8, 37.8},
      {UnitMeters, 0, 1.0, 1.0, -7.56, 151.2},
      // -15.12 times -5 is above 35 and halved.
      {UnitMeters, 2, 1.0, 1.0, 37.8, 151.2},
      // An adjusted zoom puts the step on whole tens or eights of pixels.
      {UnitMillimeters, 1, 0.5, 1.0, 20.0, 40.0},
      {UnitInchesFractional, 1, 0.5, 1.0, 24.0, 48.0},
      {UnitMillimeters, 1, 0.5, 0.5, 18.9, 37.8},
  };
  for (const auto& c : cases) {
    drawing->SetMeasureUnit(c.unit);
    view->m_gridSwitches[0] = view->m_gridSwitches[1] = c.density;
    view->m_dZoom = c.viewZoom;
    SetMapping(c.zoom, 0.378);
    view->UpdateGridSpacing();
    EXPECT_NEAR(view->m_gridSpacing[0], c.grid, 1e-9) << c.unit << " density " << c.density << " zoom " << c.zoom;
    EXPECT_NEAR(view->m_gridSpacing[1], c.grid, 1e-9) << c.unit << " density " << c.density << " zoom " << c.zoom;
    EXPECT_NEAR(view->m_gridSpacing[2], c.step, 1e-9) << c.unit << " density " << c.density << " zoom " << c.zoom;
    EXPECT_NEAR(view->m_gridSpacing[3], c.step, 1e-9) << c.unit << " density " << c.density << " zoom " << c.zoom;
  }
}

TEST_F(RulerAndGrid, FixedSpacingIsAtLeastOnePixelAndNoDrawingLeavesTheSpacing) {
  drawing->SetMeasureUnit(UnitMillimeters);
  view->m_gridSwitches[2] = 0;
  view->m_rulerValues[0] = 100.0;
  view->m_rulerValues[1] = 1.0;
  drawing->GetScaleCell()->SetDouble(2.0);
  SetMapping(1.0, 0.4);
  view->UpdateGridSpacing();
  EXPECT_DOUBLE_EQ(view->m_gridSpacing[0], 20.0);
  EXPECT_DOUBLE_EQ(view->m_gridSpacing[1], 1.0);
  // The ruler step does not depend on the fixed choice.
  EXPECT_DOUBLE_EQ(view->m_gridSpacing[2], 40.0);

  context->SetDrawing(nullptr);
  view->m_rulerValues[0] = 50.0;
  view->UpdateGridSpacing();
  EXPECT_DOUBLE_EQ(view->m_gridSpacing[0], 20.0);
}

class GridPixels : public RulerAndGrid {
 protected:
  void SetUp() override {
    RulerAndGrid::SetUp();
    // Centimetres at 0.4: a ruler step of 40 pixels, a grid of 20.
    drawing->SetMeasureUnit(UnitCentimeters);
  }
  GridColourOptions options;
};

// Solid lines every 40 pixels from the page origin, dotted lines between.
TEST_F(GridPixels, HalfStepGridHasDottedMinorLinesInPhaseWithThePage) {
  Surface surface(120, 120);
  CRect area(0, 0, 120, 120);
  view->DrawGrid(&surface.device, &area);
  for (int x : {10, 50, 90}) {
    for (int y : {0, 4, 5, 60, 119}) EXPECT_EQ(surface.dc.GetPixel(x, y), kGrid) << x << "," << y;
  }
  // Dashes start 4-aligned from the page origin's y of 10: 2-3, 6-7, 10-11...
  for (int x : {30, 70, 110}) {
    EXPECT_EQ(surface.dc.GetPixel(x, 2), kGrid) << x;
    EXPECT_EQ(surface.dc.GetPixel(x, 3), kGrid) << x;
    EXPECT_EQ(surface.dc.GetPixel(x, 4), kWhite) << x;
    EXPECT_EQ(surface.dc.GetPixel(x, 5), kWhite) << x;
    EXPECT_EQ(surface.dc.GetPixel(x, 10), kGrid) << x;
  }
  for (int x : {20, 40, 60}) EXPECT_EQ(surface.dc.GetPixel(x, 1), kWhite) << x;
  // The same in the other direction.
  EXPECT_EQ(surface.dc.GetPixel(2, 30), kGrid);
  EXPECT_EQ(surface.dc.GetPixel(4, 30), kWhite);
  EXPECT_EQ(surface.dc.GetPixel(5, 50), kGrid);
}

TEST_F(GridPixels, NegativeSpacingMakesEveryFifthLineSolid) {
  // Metres: a step of 160 pixels, a grid of -16 (majors 80 apart).
  drawing->SetMeasureUnit(UnitMeters);
  Surface surface(180, 60);
  CRect area(0, 0, 180, 60);
  view->DrawGrid(&surface.device, &area);
  for (int x : {10, 90, 170}) EXPECT_EQ(surface.dc.GetPixel(x, 4), kGrid) << x;
  for (int x : {26, 42, 58, 74, 106}) {
    EXPECT_EQ(surface.dc.GetPixel(x, 3), kGrid) << x;
    EXPECT_EQ(surface.dc.GetPixel(x, 4), kWhite) << x;
  }
  EXPECT_EQ(surface.dc.GetPixel(34, 3), kWhite);
}

TEST_F(GridPixels, CoarseSpacingAboveThirtyPixelsIsSolidOnly) {
  view->m_gridSwitches[0] = view->m_gridSwitches[1] = 2;
  Surface surface(100, 100);
  CRect area(0, 0, 100, 100);
  view->DrawGrid(&surface.device, &area);
  for (int y = 0; y < 100; ++y) {
    EXPECT_EQ(surface.dc.GetPixel(50, y), kGrid) << y;
    EXPECT_EQ(surface.dc.GetPixel(30, y), y == 10 || y == 50 || y == 90 ? kGrid : kWhite) << y;
  }
}

TEST_F(GridPixels, ALineOnTheAreasRightAndBottomEdgesIsDrawn) {
  view->m_gridSwitches[0] = view->m_gridSwitches[1] = 2;
  Surface surface(100, 100);
  CRect area(0, 0, 90, 90);
  view->DrawGrid(&surface.device, &area);
  EXPECT_EQ(surface.dc.GetPixel(90, 40), kGrid);
  EXPECT_EQ(surface.dc.GetPixel(40, 90), kGrid);
  EXPECT_EQ(surface.dc.GetPixel(91, 40), kWhite);
}

// Scrolled by 15 pixels, the grid is the unscrolled one moved with the page.
TEST_F(GridPixels, LinesStayAnchoredToThePageWhenScrolled) {
  Surface still(200, 100);
  CRect stillArea(15, 0, 200, 100);
  view->DrawGrid(&still.device, &stillArea);
  context->SetWindowOrigin(-15, 0);
  Surface scrolled(200, 100);
  CRect scrolledArea(0, 0, 185, 100);
  view->DrawGrid(&scrolled.device, &scrolledArea);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 185; ++x) ASSERT_EQ(scrolled.dc.GetPixel(x, y), still.dc.GetPixel(x + 15, y)) << x << "," << y;
}

// Without a rectangle the grid covers the client area where the page is.
TEST_F(GridPixels, WithoutARectangleTheGridStaysOnThePage) {
  view->m_gridSwitches[0] = view->m_gridSwitches[1] = 2;
  // A page of 100 by 50 pixels at the page origin (10, 10).
  drawing->PageWidth = 250.0;
  drawing->PageHeight = 125.0;
  context->m_ClientRect = RECT{0, 0, 200, 200};
  Surface surface(200, 200);
  view->DrawGrid(&surface.device, nullptr);
  EXPECT_EQ(surface.dc.GetPixel(50, 30), kGrid);
  EXPECT_EQ(surface.dc.GetPixel(50, 70), kWhite);
  EXPECT_EQ(surface.dc.GetPixel(150, 50), kWhite);
}

TEST_F(GridPixels, ZeroOrNonFiniteSpacingDrawsNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    int unit;
    int automatic;
    double fixed;
    double zoom;
    double scale;
  } cases[] = {
      // Degrees at an adjusted zoom of 0.5 snap a 0.07-pixel step to 0.
      {"snapped to zero", UnitDegrees, 1, 0.0, 0.5, 1.0},
      {"fixed NaN", UnitCentimeters, 0, nan, 1.0, 1.0},
      {"fixed over a scale of 0", UnitCentimeters, 0, 10.0, 1.0, 0.0},
  };
  for (const auto& c : cases) {
    drawing->SetMeasureUnit(c.unit);
    drawing->GetScaleCell()->SetDouble(c.scale);
    view->m_gridSwitches[2] = c.automatic;
    view->m_rulerValues[0] = view->m_rulerValues[1] = c.fixed;
    SetMapping(c.zoom, 0.4);
    Surface surface(40, 40);
    CRect area(0, 0, 40, 40);
    view->DrawGrid(&surface.device, &area);
    EXPECT_EQ(surface.Pixels(40, 40), std::vector<COLORREF>(40 * 40, kWhite)) << c.what;
  }
}

TEST_F(GridPixels, OnPaperTheLineIsATenthOfAMillimetreAndThePenIsPutBack) {
  CDC dc;
  dc.Attach(CreateRecordingDC(100, 100, 600));
  CGdiOutputDevice device(&dc);
  device.m_PrintingMark = 2;
  SetMapping(1.0, 2.36);
  const HGDIOBJ before = dc.GetCurrentPen()->m_hObject;
  CRect area(0, 0, 100, 100);
  view->DrawGrid(&device, &area);
  const std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
  ASSERT_FALSE(calls.empty());
  for (const std::string& call : calls) {
    if (call.rfind("LineTo", 0) == 0) EXPECT_NE(call.find("pen(solid,3,#0080FF)"), std::string::npos) << call;
  }
  EXPECT_EQ(dc.GetCurrentPen()->m_hObject, before);
}

class PageBreaks : public RulerAndGrid {
 protected:
  // A printer sheet of 2100 by 2970 with margins of 100 and a gap of 16;
  // at zoom 0.25 and 0.5 pixels per tenth of a millimetre an eighth of a
  // pixel per unit.
  void SetUp() override {
    RulerAndGrid::SetUp();
    printer.printer.paperWidth = 2100;
    printer.printer.paperHeight = 2970;
    printer.printer.printableWidth = 1900;
    printer.printer.printableHeight = 2770;
    printer.printer.marginLeft = printer.printer.marginTop = 100;
    printer.printer.marginRight = printer.printer.marginBottom = 100;
    printer.printer.largestMargin = 16;
    document->m_PrintSettings.orientation = 1;
    document->m_PrintSettings.printScale = 100;
    document->m_PrintSettings.margin = 0;
    document->m_PrintSettings.justification = 1;
    drawing->PrintSize = 0;
    drawing->PageWidth = 2100.0;
    drawing->PageHeight = 2970.0;
    SetMapping(0.25, 0.5);
  }

  static bool RowHas(const Surface& surface, int x, int y, COLORREF colour) {
    for (int dy = -1; dy <= 1; ++dy)
      if (surface.dc.GetPixel(x, y + dy) == colour) return true;
    return false;
  }
  static bool ColumnHas(const Surface& surface, int x, int y, COLORREF colour) {
    for (int dx = -1; dx <= 1; ++dx)
      if (surface.dc.GetPixel(x + dx, y) == colour) return true;
    return false;
  }

  FakePrinterApplication printer;
};

// One sheet, the outline 1 pixel (half the gap) inside the sheet: right
// edge at 10 + trunc(2092 / 8) = 271 with the near-side placement.
TEST_F(PageBreaks, PlacementCentresOrPushesTheSheetOfASmallPage) {
  drawing->PageWidth = 1000.0;
  drawing->PageHeight = 1500.0;
  const struct {
    int placement;
    int right;
  } cases[] = {{1, 271}, {2, 271 - 68}, {3, 271 - 137}};
  for (const auto& c : cases) {
    document->m_PrintSettings.justification = static_cast<BYTE>(c.placement);
    Surface surface(300, 400);
    view->DrawPageBreaks(&surface.device);
    EXPECT_TRUE(ColumnHas(surface, c.right, 100, kBreak)) << c.placement;
    for (const auto& other : cases) {
      if (other.placement != c.placement) EXPECT_EQ(surface.dc.GetPixel(other.right, 100), kWhite) << c.placement;
    }
  }
}

// A page 2 units or less longer than its first sheet needs no second one.
TEST_F(PageBreaks, APageWithinTwoUnitsOfTheSheetsShowsOneSheetFewer) {
  const struct {
    double height;
    bool broken;
  } cases[] = {{2972.0, false}, {2973.0, true}};
  for (const auto& c : cases) {
    drawing->PageHeight = c.height;
    Surface surface(300, 800);
    view->DrawPageBreaks(&surface.device);
    // Two sheets down: the break at 11 + (726 - 11) / 2.
    EXPECT_EQ(RowHas(surface, 100, 368, kBreak), c.broken) << c.height;
    // The outline's bottom edge: one sheet or two.
    EXPECT_TRUE(RowHas(surface, 100, c.broken ? 726 : 380, kBreak)) << c.height;
  }
}

TEST_F(PageBreaks, DrawnTwiceTheyLeaveThePixelsAsTheyWere) {
  drawing->PageWidth = 4000.0;
  Surface surface(600, 400);
  view->DrawPageBreaks(&surface.device);
  const std::vector<COLORREF> once = surface.Pixels(600, 400);
  EXPECT_NE(once, std::vector<COLORREF>(600 * 400, kWhite));
  EXPECT_EQ(surface.dc.GetROP2(), R2_COPYPEN);
  view->DrawPageBreaks(&surface.device);
  EXPECT_EQ(surface.Pixels(600, 400), std::vector<COLORREF>(600 * 400, kWhite));
}

// An empty page has nothing to fit: the breaks are those of the page.
TEST_F(PageBreaks, FitModeOnAnEmptyPageFollowsThePage) {
  drawing->PageWidth = 4000.0;
  Surface actual(600, 400);
  view->DrawPageBreaks(&actual.device);
  drawing->PrintSize = 1;
  drawing->m_PrintSizeCount = 2;
  Surface fitted(600, 400);
  view->DrawPageBreaks(&fitted.device);
  EXPECT_EQ(fitted.Pixels(600, 400), actual.Pixels(600, 400));
}

// Fitted to two sheets across, the sheets lie over the map's bounds (2
// units and the gap around them), not over the page.
TEST_F(PageBreaks, FitModeTilesTheSheetsOverTheMapsBounds) {
  view->m_pRootGroup->SetBoundsCorners(CDoublePoint(2000, 1000), CDoublePoint(0, 0));
  drawing->PrintSize = 1;
  drawing->m_PrintSizeCount = 1;
  const struct {
    int placement;
    int breakX;
    int right;
  } cases[] = {{1, 258, 507}, {2, 135, 384}};
  for (const auto& c : cases) {
    document->m_PrintSettings.justification = static_cast<BYTE>(c.placement);
    Surface surface(600, 400);
    view->DrawPageBreaks(&surface.device);
    EXPECT_TRUE(ColumnHas(surface, c.breakX, 200, kBreak)) << c.placement;
    EXPECT_TRUE(ColumnHas(surface, c.right, 200, kBreak)) << c.placement;
    EXPECT_EQ(surface.dc.GetPixel(271, 200), kWhite) << c.placement;
  }
}

TEST_F(PageBreaks, NothingOnPaperOrFromSheetsWithoutSize) {
  const struct {
    const char* what;
    int printing;
    int paper;
    int margin;
    double scale;
  } cases[] = {
      {"printing", 2, 2100, 100, 1.0},    {"no paper", 1, 0, 100, 1.0},       {"negative paper", 1, -2100, 100, 1.0},
      {"no printable width", 1, 2100, 1050, 1.0}, {"scale 0", 1, 2100, 100, 0.0}, {"negative scale", 1, 2100, 100, -1.0},
  };
  for (const auto& c : cases) {
    printer.printer.paperWidth = c.paper;
    printer.printer.marginLeft = printer.printer.marginRight = c.margin;
    drawing->GetScaleCell()->SetDouble(c.scale);
    Surface surface(300, 400);
    surface.device.m_PrintingMark = c.printing;
    view->DrawPageBreaks(&surface.device);
    EXPECT_EQ(surface.Pixels(300, 400), std::vector<COLORREF>(300 * 400, kWhite)) << c.what;
  }
}

}  // namespace
