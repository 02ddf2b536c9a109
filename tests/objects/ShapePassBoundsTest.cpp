// The bounds, extent and repaint a shape's pending pass leaves after a
// batch that changes the shape, its text or both: whichever step takes the
// bounds, they are the ones the shape works out afresh once it is current.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/support/ShapeScene.h"

namespace {

bool SameBits(const CDoublePoint& a, const CDoublePoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool Holds(const CDoubleRect& outer, const CDoubleRect& inner) {
  return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
         inner.bottom <= outer.bottom;
}

// Sets a plain cell and marks it changed, as the recalculation of a batch
// does before the shape's pass.
void Change(shape_scene::Scene& scene, CCell& cell, double value) {
  cell.SetDouble(value);
  scene.shape->MarkCellChanged(&cell);
}

TEST(ShapePassBounds, BoundsAfterTheBatchAreTheShapesOwnWhicheverPartMoved) {
  struct Case {
    const char* what;
    std::function<void(shape_scene::Scene&, CShapeObject&, CTextBlock&)> edit;
  };
  const Case cases[] = {
      {"shape moves", [](auto& s, auto& shape, auto&) { Change(s, shape.m_Cells.OriginX, 90); }},
      {"text moves alone", [](auto& s, auto&, auto& text) { Change(s, text.TextOriginX, 160); }},
      {"shape and text move",
       [](auto& s, auto& shape, auto& text) {
         Change(s, shape.m_Cells.OriginX, -40);
         Change(s, shape.m_Cells.OriginY, 70);
         Change(s, text.TextOriginX, 130);
       }},
      {"shape flips as its text turns",
       [](auto& s, auto& shape, auto& text) {
         Change(s, shape.m_Cells.FlipX, 1);
         Change(s, text.TextAngle, 0.5);
       }},
      {"shape and text resized",
       [](auto& s, auto& shape, auto& text) {
         Change(s, shape.m_Cells.Width, 320);
         Change(s, text.TextWidth, 60);
       }},
      {"text changes as the shape moves",
       [](auto& s, auto& shape, auto& text) {
         text.TheText.SetText(CString("A much longer line of text\nand a second one"));
         shape.MarkCellChanged(&text.TheText);
         Change(s, shape.m_Cells.OriginY, -25);
       }},
      {"margin grows as the shape's outline hides",
       [](auto& s, auto& shape, auto& text) {
         Change(s, text.TopMargin, 30);
         Change(s, shape.m_Sections[0]->Visible, 0);
       }},
  };
  for (const Case& c : cases) {
    shape_scene::Scene scene;
    CShapeObject& shape = *scene.shape;
    shape_scene::DressAsTopicBody(&shape, 200, 100, 0);
    CTextBlock& text = *shape.m_TextBlock;
    // The text reaches past the box, so that where it lies shows in the
    // bounds.
    text.TextOriginX.SetDouble(100);
    text.TextOriginY.SetDouble(40);
    const CPointTransform page;
    shape.SetWorldTransform(&page);
    text.m_Pending = TextPending::Relayout | TextPending::Bounds;
    text.ApplyPendingChanges();
    shape.ComputeShadowRect();
    shape.InvalidateArea();
    const CDoubleRect before = shape.m_ExtentRect;
    scene.page.context.m_DirtyRect = CDoubleRect();

    c.edit(scene, shape, text);
    shape.ApplyPendingUpdates();

    const CDoublePoint low = shape.m_BoundsCorner1;
    const CDoublePoint high = shape.m_BoundsCorner2;
    const CDoubleRect extent = shape.m_ExtentRect;
    const CDoubleRect dirty = scene.page.context.m_DirtyRect;
    shape.ComputeShadowRect();
    shape.InvalidateArea();
    EXPECT_TRUE(SameBits(low, shape.m_BoundsCorner1) && SameBits(high, shape.m_BoundsCorner2))
        << c.what << ": the pass left (" << low.x << ", " << low.y << ")-(" << high.x << ", " << high.y
        << "), afresh (" << shape.m_BoundsCorner1.x << ", " << shape.m_BoundsCorner1.y << ")-("
        << shape.m_BoundsCorner2.x << ", " << shape.m_BoundsCorner2.y << ")";
    EXPECT_EQ(extent, shape.m_ExtentRect) << c.what;
    EXPECT_NE(before, extent) << c.what << ": the edit should move the bounds";
    EXPECT_TRUE(Holds(dirty, before) && Holds(dirty, extent)) << c.what << ": old and new areas repainted";
  }
}

}  // namespace
