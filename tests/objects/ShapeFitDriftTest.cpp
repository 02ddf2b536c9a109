// Fitting a shape's box to curved geometry again leaves the geometry where
// the first fit put it: the curves' cached centres move with their rows.
#include <gtest/gtest.h>

#include "tests/support/ShapeEditKinds.h"

namespace {
using namespace shape_edit_kinds;

struct CurveCase {
  const char* name;
  std::vector<RowSpec> rows;
  bool closed;
};

TEST(ShapeFitDrift, CurvesStayPutOnRepeatedFits) {
  // Figures() is read by position, so its entries 3 and 4 must stay the arc and the elliptical
  // figures for these names to hold.
  const CurveCase cases[] = {
      {"arc bulging past its ends", {{RowStart, 0, 100}, {RowArcTo, 100, 100, 50, 0}}, false},
      {"arcs of the edit figures", Figures()[3].rows, false},
      {"elliptical arcs", Figures()[4].rows, true},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    mapobject_kinds::KindsPage page;
    CShapeObject* shape = AddEditShape(page);
    AddRows(*shape, c.rows, c.closed);
    Settle(*shape);
    // The first fit may move the geometry, so the reference point and origin are read only after
    // it and its pending updates have run.
    shape->FitFrameToContent();
    shape->ApplyPendingUpdates();
    const CDoublePoint first = PointAt(*shape, 0, 0);
    const double originX = shape->m_Cells.OriginX.GetValue();
    const double originY = shape->m_Cells.OriginY.GetValue();
    // Each later fit is held against the first one rather than the one before it, so a small shift
    // per fit adds up over three rounds and shows.
    for (int i = 0; i < 3; ++i) {
      shape->FitFrameToContent();
      shape->ApplyPendingUpdates();
      EXPECT_NEAR(first.x, PointAt(*shape, 0, 0).x, 1e-9) << i;
      EXPECT_NEAR(first.y, PointAt(*shape, 0, 0).y, 1e-9) << i;
      EXPECT_NEAR(originX, shape->m_Cells.OriginX.GetValue(), 1e-9) << i;
      EXPECT_NEAR(originY, shape->m_Cells.OriginY.GetValue(), 1e-9) << i;
    }
  }
}
}  // namespace
