// The export page context's whole mapping table with every origin the base
// adds, and moving its device origin onto an object.
#include <gtest/gtest.h>

#include "export/page/CExportPageContext.h"
#include "tests/export/PictureExportSupport.h"

namespace {

TEST(CExportPageContextMapping, PointsRectanglesAndSizesWithEveryOrigin) {
  const struct {
    CDoublePoint origin, window, scroll, offset;
    double zoom;
    CDoublePoint point;
    POINT device;
    double rect[4];  // left, right, top, bottom in page units
    RECT deviceRect;
    CDoublePoint exact;
    CDoublePoint exactDevice;
    CDoublePoint backDevice;
    CDoublePoint backPage;
  } cases[] = {
      // 0.4 pixels per unit; halves round away from zero.
      {{100, 50}, {0, 0}, {0, 0}, {0, 0}, 1.0,
       {101.25, 50}, {1, 0},
       {98.75, 101.25, 50, 60}, {-1, 0, 1, 4},
       {110, 60}, {4, 4},
       {10, 20}, {125, 100}},
      // 0.8 pixels per unit, window (5, 7) and scroll (10, -3) origins, a
      // point offset of (2.5, 0) that only the point mapping adds.
      {{100, 50}, {5, 7}, {10, -3}, {2.5, 0}, 2.0,
       {100, 50}, {17, 4},
       {100, 110, 50, 60}, {15, 4, 23, 12},
       {101, 51}, {15.8, 4.8},
       {15, 4}, {100, 50}},
  };
  for (const auto& c : cases) {
    CExportPageContext context;
    context.SetDeviceOrigin(c.origin.x, c.origin.y);
    context.SetWindowOrigin(c.window.x, c.window.y);
    context.SetPageOrigin(c.scroll.x, c.scroll.y);
    context.SetPageOffset(c.offset.x, c.offset.y);
    context.SetResolution(0.4, 0.4);
    context.SetZoom(c.zoom);
    context.UpdateScale();
    const POINT device = context.PageToDevicePoint(c.point);
    EXPECT_EQ(device.x, c.device.x) << c.zoom;
    EXPECT_EQ(device.y, c.device.y) << c.zoom;
    const RECT rect = context.PageToDeviceRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    EXPECT_EQ(rect.left, c.deviceRect.left) << c.zoom;
    EXPECT_EQ(rect.top, c.deviceRect.top) << c.zoom;
    EXPECT_EQ(rect.right, c.deviceRect.right) << c.zoom;
    EXPECT_EQ(rect.bottom, c.deviceRect.bottom) << c.zoom;
    const CDoublePoint exact = context.PageToDevicePointD(c.exact.x, c.exact.y);
    EXPECT_NEAR(exact.x, c.exactDevice.x, 1e-9) << c.zoom;
    EXPECT_NEAR(exact.y, c.exactDevice.y, 1e-9) << c.zoom;
    CDoublePoint back = c.backDevice;
    context.DeviceToPagePoint(back);
    EXPECT_NEAR(back.x, c.backPage.x, 1e-9) << c.zoom;
    EXPECT_NEAR(back.y, c.backPage.y, 1e-9) << c.zoom;
    // Sizes and single lengths are not shifted.
    CDoublePoint size(10, 5);
    context.PageToDeviceSize(size);
    EXPECT_NEAR(size.x, 4 * c.zoom, 1e-9);
    EXPECT_NEAR(size.y, 2 * c.zoom, 1e-9);
    double length = 10;
    EXPECT_NEAR(context.PageToPixelsX(&length), 4 * c.zoom, 1e-9);
  }
}

TEST(CExportPageContextMapping, TheExtentStandsForThePage) {
  CExportPageContext context;
  context.SetDeviceOrigin(100, 40);
  context.SetPageWidth(300);
  context.SetPageHeight(80);
  CPageContext& base = context;
  EXPECT_EQ(base.GetPageWidth(), 300);
  EXPECT_EQ(base.GetPageHeight(), 80);
  CDoublePoint centre;
  base.GetPageCentre(&centre);
  EXPECT_EQ(centre.x, 250);
  EXPECT_EQ(centre.y, 80);
  EXPECT_EQ(base.GetDeviceOrigin().x, 100);
  CPageContext plain;
  EXPECT_EQ(plain.GetDeviceOrigin().x, 0);
}

class CExportPageContextFit : public picture_export::PictureExportFixture {};

TEST_F(CExportPageContextFit, TheOriginMovesToTheObjectAndTheVisibleAreaWidens) {
  // The box covers page (400..600, 350..450).
  CShapeObject* box = AddBox(500, 400, 200, 100);
  const struct {
    CDoubleRect visible;
    CDoubleRect expected;
  } cases[] = {
      // Empty: stays empty.
      {CDoubleRect(0, 0, 0, 0), CDoubleRect(0, 0, 0, 0)},
      // Its shift lands on zero, which counts as empty: the area stays.
      {CDoubleRect(-400, -400, -350, -350), CDoubleRect(-400, -400, -350, -350)},
      // Both non-empty: the union of the area and its shift.
      {CDoubleRect(0, 100, 0, 50), CDoubleRect(0, 500, 0, 400)},
  };
  for (const auto& c : cases) {
    CExportPageContext context;
    context.SetOutputTargets(c.visible);
    context.FitOriginToObject(box);
    EXPECT_NEAR(context.GetDeviceOrigin().x, 400, 1e-9);
    EXPECT_NEAR(context.GetDeviceOrigin().y, 350, 1e-9);
    const CDoubleRect& area = context.GetDrawnArea();
    EXPECT_NEAR(area.left, c.expected.left, 1e-9) << c.visible.right;
    EXPECT_NEAR(area.right, c.expected.right, 1e-9) << c.visible.right;
    EXPECT_NEAR(area.top, c.expected.top, 1e-9) << c.visible.right;
    EXPECT_NEAR(area.bottom, c.expected.bottom, 1e-9) << c.visible.right;
  }
}

}  // namespace
