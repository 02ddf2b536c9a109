// The areas a group's repaint marks: every object below it, near or far,
// with the handle state each of them shows, worked out once per repaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "objects/mapobject/ExtentRect.h"
#include "tests/view/SelectionServicesSupport.h"

namespace repaint_area_test {

// A box that counts how often its handle state is worked out.
class CountingBox : public CShapeObject {
 public:
  void UpdateHandleState() override {
    ++handleStates;
    CShapeObject::UpdateHandleState();
  }
  int handleStates = 0;
};

bool Holds(const CDoubleRect& outer, const CDoubleRect& inner) {
  return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
         inner.bottom <= outer.bottom;
}

class RepaintArea : public services_support::ServicesFixture {};

TEST_F(RepaintArea, AGroupMarksEveryObjectBelowItWithItsHandleStateWorkedOutOnce) {
  // A group holding two boxes and a group whose second box lies far from
  // everything else.
  auto* group = Add(m_root, new CGroupObject, 1000, 1000, 1200, 600);
  auto* inner = Add(group, new CGroupObject, 1200, 1100, 400, 200);
  std::vector<CountingBox*> boxes = {AddBox<CountingBox>(group, 600, 900), AddBox<CountingBox>(group, 1500, 1000),
                                     AddBox<CountingBox>(inner, 1200, 1100),
                                     AddBox<CountingBox>(inner, 60000, 45000)};
  for (CountingBox* box : boxes) {
    box->m_TypeWord |= ShowShapeHandles;
    // Stale extents, which the repaint must bring up to date.
    box->m_ExtentRect = CDoubleRect(0, 1, 0, 1);
    box->handleStates = 0;
  }
  m_context->m_DirtyRect = CDoubleRect();

  group->InvalidateArea();

  for (CountingBox* box : boxes) {
    EXPECT_EQ(box->handleStates, 1);
    EXPECT_EQ(box->m_ExtentRect, ExtentFromBounds(*box));
    EXPECT_TRUE(Holds(m_context->m_DirtyRect, box->m_ExtentRect)) << box->m_ExtentRect.left;
  }
  EXPECT_TRUE(Holds(m_context->m_DirtyRect, group->m_ExtentRect));

  // Each member alone still works its own out.
  boxes[3]->handleStates = 0;
  boxes[3]->InvalidateArea();
  EXPECT_EQ(boxes[3]->handleStates, 1);
}

TEST_F(RepaintArea, TheExtentOfATurnedOrFlippedFrameIsItsCornersOnThePage) {
  struct Case {
    double angle;
    bool flipX, flipY;
    double frameAngle;
    int frameSignX, frameSignY;
  };
  const Case cases[] = {
      {0, false, false, 0, 1, 1},
      {0, true, false, 0, -1, -1},
      {0, false, true, 0, 1, -1},
      {std::numbers::pi / 6, false, false, 0, 1, 1},
      {-1.1, true, false, 0, 1, 1},
      {0.7, false, true, 0.3, 1, 1},
      {0, true, true, -2.5, -1, 1},
      {2.9, true, false, 1.2, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.angle << " " << c.frameAngle);
    auto* box = AddBox<CShapeObject>(m_root, 700, 500, 300, 120);
    box->m_TypeWord |= ShowAlignBox;
    box->m_Cells.Angle.SetDouble(c.angle);
    box->m_Cells.FlipX.SetDouble(c.flipX ? 1 : 0);
    box->m_Cells.FlipY.SetDouble(c.flipY ? 1 : 0);
    box->m_LocalOffset = CDoublePoint(-140, -55);
    const CPointTransform frame(35, -20, c.frameAngle, c.frameSignX, c.frameSignY);
    box->m_WorldTransform = frame;

    CDoubleRect expected(box->m_BoundsCorner1.x, box->m_BoundsCorner2.x, box->m_BoundsCorner1.y,
                         box->m_BoundsCorner2.y);
    for (const CDoublePoint local : {CDoublePoint(0, 0), CDoublePoint(300, 0), CDoublePoint(0, 120),
                                     CDoublePoint(300, 120)}) {
      CDoublePoint page;
      box->LocalToWorld(&page, local);
      expected = CDoubleRect(std::min(expected.left, page.x), std::max(expected.right, page.x),
                             std::min(expected.top, page.y), std::max(expected.bottom, page.y));
    }
    const CDoubleRect extent = ExtentFromBounds(*box);
    // The same operations in the same order: equal to the last bit.
    EXPECT_EQ(extent.left, expected.left - 2);
    EXPECT_EQ(extent.right, expected.right + 2);
    EXPECT_EQ(extent.top, expected.top - 2);
    EXPECT_EQ(extent.bottom, expected.bottom + 2);
  }
}

}  // namespace repaint_area_test
