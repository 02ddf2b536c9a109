// The areas a group's repaint marks: every object below it, near or far,
// with the handle state each of them shows, worked out once per repaint;
// and the areas a group's pending updates mark, before and after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <random>
#include <vector>

#include "objects/mapobject/ExtentRect.h"
#include "tests/support/BoundsWalk.h"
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

// A group holding a box and a group with a box, as a topic holds its body
// and text: the group's updates leave its members where they are, each
// member's own move or resize ends in a repaint of its own.
class RepaintAroundUpdates : public RepaintArea {
 protected:
  void SetUp() override {
    RepaintArea::SetUp();
    m_group = Add(m_root, new CGroupObject, 1000, 1000, 1200, 600);
    m_inner = Add(m_group, new CGroupObject, 1200, 1100, 400, 200);
    m_text = AddBox<CountingBox>(m_group, 600, 900);
    m_body = AddBox<CountingBox>(m_inner, 1200, 1100);
    for (CMapObject* object : Objects()) object->m_TypeWord |= ShowShapeHandles;
  }
  std::vector<CMapObject*> Objects() const { return {m_group, m_inner, m_text, m_body}; }

  static constexpr UINT kMoved = PendingUpdate::UpdateArea | PendingUpdate::UpdateHandles | PendingUpdate::UpdateShadow;

  CGroupObject* m_group = nullptr;
  CGroupObject* m_inner = nullptr;
  CountingBox* m_text = nullptr;
  CountingBox* m_body = nullptr;
};

TEST_F(RepaintAroundUpdates, AMemberWhoseGroupAddedItsAreaWorksItOutAgainOnlyAfterItsUpdates) {
  m_text->m_Cells.OriginX.SetDouble(900);
  m_body->m_Cells.Width.SetDouble(260);
  m_group->m_StateFlags = PendingUpdate::UpdateArea;
  m_inner->m_StateFlags = kMoved;
  m_text->m_StateFlags = kMoved;
  m_body->m_StateFlags = kMoved | PendingUpdate::UpdateGeometry;
  std::vector<CDoubleRect> before;
  for (CMapObject* object : Objects()) before.push_back(ExtentFromBounds(*object));
  m_context->m_DirtyRect = CDoubleRect();
  m_text->handleStates = 0;
  m_body->handleStates = 0;

  m_group->ApplyPendingUpdates();

  // The text: once in the group's repaint before the updates, once after
  // its own. The body: also once after the inner group's updates, which
  // repaint everything below it.
  EXPECT_EQ(m_text->handleStates, 2);
  EXPECT_EQ(m_body->handleStates, 3);
  EXPECT_NE(before[2], m_text->m_ExtentRect) << "the text should have moved";
  EXPECT_NE(before[3], m_body->m_ExtentRect) << "the body should have grown";
  const std::vector<CMapObject*> objects = Objects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(objects[i]->m_ExtentRect, ExtentFromBounds(*objects[i])) << i;
    EXPECT_TRUE(Holds(m_context->m_DirtyRect, before[i])) << i;
    EXPECT_TRUE(Holds(m_context->m_DirtyRect, objects[i]->m_ExtentRect)) << i;
  }
}

TEST_F(RepaintAroundUpdates, ExtentsAndRepaintedAreasFollowRandomMovesAndResizes) {
  std::mt19937 random(4512);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_real_distribution<double> step(-300, 300);
  std::bernoulli_distribution coin(0.5);
  const std::vector<CMapObject*> objects = Objects();
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Some objects move or resize; the group's own updates are a repaint
    // alone or a move of their own.
    for (CMapObject* object : objects) {
      if (object == m_group) continue;
      if (!coin(random)) continue;
      CShapeCellBlock& cells = object->m_Cells;
      switch (pick(random)) {
        case 0: cells.OriginX.SetDouble(cells.OriginX.GetValue() + step(random)); break;
        case 1: cells.OriginY.SetDouble(cells.OriginY.GetValue() + step(random)); break;
        case 2: cells.Width.SetDouble(std::max(20.0, cells.Width.GetValue() + step(random))); break;
        default: cells.Height.SetDouble(std::max(20.0, cells.Height.GetValue() + step(random))); break;
      }
      object->m_StateFlags = kMoved | PendingUpdate::UpdateGeometry;
    }
    m_group->m_StateFlags = coin(random) ? PendingUpdate::UpdateArea : kMoved;
    std::vector<CDoubleRect> before;
    for (CMapObject* object : objects) before.push_back(ExtentFromBounds(*object));
    m_context->m_DirtyRect = CDoubleRect();

    m_group->ApplyPendingUpdates();

    for (std::size_t i = 0; i < objects.size(); ++i) {
      // The extent the plain computation gives the bounds the updates left.
      EXPECT_EQ(objects[i]->m_ExtentRect, ExtentFromBounds(*objects[i])) << i;
      EXPECT_TRUE(Holds(m_context->m_DirtyRect, before[i])) << i;
      EXPECT_TRUE(Holds(m_context->m_DirtyRect, objects[i]->m_ExtentRect)) << i;
    }

    // The layout after the batch, which takes what the groups' updates
    // kept as gathered: every group as a walk of its members gives it.
    m_context->SetPendingLayout(m_root);
    m_document->m_Drawing.GetPage(0)->ApplyPendingUpdates();
    EXPECT_EQ("", bounds_walk::Mismatches(m_root));
    for (CGroupObject* group : {m_group, m_inner}) EXPECT_EQ(group->m_ExtentRect, ExtentFromBounds(*group));
  }
}

}  // namespace repaint_area_test
