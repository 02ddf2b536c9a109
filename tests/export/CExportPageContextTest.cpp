// The export page context's mapping: its device origin lands on pixel
// (0, 0) at every zoom, and device rectangles map back onto the page.
#include <gtest/gtest.h>

#include "export/page/CExportPageContext.h"

namespace {

TEST(CExportPageContext, TheDeviceOriginIsPixelZeroAndRectanglesMapBack) {
  const struct {
    CDoublePoint origin;
    double zoom;
  } cases[] = {{CDoublePoint(0, 0), 1.0}, {CDoublePoint(130.5, -40), 2.5}, {CDoublePoint(-1e6, 3e5), 0.25}};
  for (const auto& c : cases) {
    CExportPageContext context;
    context.SetDeviceOrigin(c.origin);
    context.SetZoom(c.zoom);
    context.UpdateScale();
    const POINT zero = context.PageToDevicePoint(c.origin);
    EXPECT_EQ(zero.x, 0) << c.zoom;
    EXPECT_EQ(zero.y, 0) << c.zoom;
    // 100 by 50 pixels cover the page from the origin on, at the zoom's scale.
    const CDoubleRect page = context.DeviceToPageRect(RECT{0, 0, 100, 50});
    const double unit = context.GetUnitsPerPixelX();
    EXPECT_DOUBLE_EQ(page.left, c.origin.x);
    EXPECT_DOUBLE_EQ(page.top, c.origin.y);
    EXPECT_NEAR(page.right, c.origin.x + 100 * unit, 1e-6);
    EXPECT_NEAR(page.bottom, c.origin.y + 50 * context.GetUnitsPerPixelY(), 1e-6);
    const RECT back = context.PageToDeviceRect(page.left, page.right, page.top, page.bottom);
    EXPECT_EQ(back.left, 0);
    EXPECT_EQ(back.top, 0);
    EXPECT_EQ(back.right, 100);
    EXPECT_EQ(back.bottom, 50);
    // Sizes do not move with the origin.
    CDoublePoint size(10 * unit, 0);
    context.PageToDeviceSize(size);
    EXPECT_NEAR(size.x, 10.0, 1e-9);
  }
}

}  // namespace
