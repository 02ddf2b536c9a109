// The text box's handles and hits: frame, text and handle hit tests, the
// handle marks and outline it draws, and a resize drag by an edge handle.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/CPodArray.h"
#include "geometry/CGeometryRow.h"
#include "tests/objects/HandleStripFixture.h"
#include "tests/support/TextBlockScene.h"

namespace {

using textblock_scene::Scene;

// A 100 x 40 text box over a box at the page origin, seen at zoom 2
// (0.8 pixels a unit), so that the hit tolerance is 5 units.
struct BoxScene : Scene {
  BoxScene() {
    page.context.SetZoom(2.0);
    page.context.UpdateScale();
    block->UpdateHandlePoints();
    // Lines and fill make it a shape with its own text box, not bare text.
    box->m_LinePattern = 1;
    box->m_FillPattern = 1;
  }
};

TEST(TextHandlesHits, FrameHitsWithinTheToleranceOfAnEdge) {
  BoxScene scene;
  struct Case {
    CDoublePoint page;
    int hit;
  };
  const Case cases[] = {
      {{-3, 20}, 1}, {{-6, 20}, 0}, {{50, 20}, 0}, {{103, 20}, 1}, {{50, -4}, 1}, {{50, 46}, 0}, {{104.9, 44.9}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(scene.block->HitTestFrame(&c.page), c.hit) << c.page.x << "," << c.page.y;
}

TEST(TextHandlesHits, HandlesAnswerTheirPartAndDragKind) {
  BoxScene scene;
  CHitResult hit;
  ASSERT_EQ(scene.block->HitTestHandle({103, 38}, &hit), 1);
  EXPECT_EQ(hit.part, 4);
  EXPECT_EQ(hit.kind, 2);
  EXPECT_EQ(scene.box->m_HitIndex, 4);
  ASSERT_EQ(scene.block->HitTestHandle({-2, 22}, &hit), 1);
  EXPECT_EQ(hit.part, 1);
  EXPECT_EQ(hit.kind, 7);
  EXPECT_EQ(scene.block->HitTestHandle({50, 20}, &hit), 0);

  // A bare text shape's handles act on the shape itself.
  scene.box->m_LinePattern = 0;
  scene.box->m_FillPattern = 0;
  // The default transform: the box's size, its pin at the middle.
  scene.block->TextOriginX.SetDouble(50);
  scene.block->TextOriginY.SetDouble(20);
  scene.block->TextPinX.SetDouble(50);
  scene.block->TextPinY.SetDouble(20);
  scene.block->RefreshDerived();
  ASSERT_EQ(scene.block->IsBareTextShape(), 1);
  ASSERT_EQ(scene.block->HitTestHandle({103, 38}, &hit), 1);
  EXPECT_EQ(hit.kind, 0);
  ASSERT_EQ(scene.block->HitTestHandle({2, 18}, &hit), 1);
  EXPECT_EQ(hit.kind, 6);
}

TEST(TextHandlesHits, TextHitsByPointAndByRectangleSides) {
  BoxScene scene;
  scene.SetText("");
  scene.block->m_TextMin = {10, 10};
  scene.block->m_TextMax = {60, 30};
  const CDoublePoint inside{30, 20};
  EXPECT_EQ(scene.block->HitTestText(&inside), 0) << "an empty text is never hit";
  scene.SetText("text");
  EXPECT_EQ(scene.block->HitTestText(&inside), 1);
  const CDoublePoint outside{70, 20};
  EXPECT_EQ(scene.block->HitTestText(&outside), 0);

  struct Case {
    CDoubleRect rect;
    int hit;
  };
  const Case cases[] = {
      {CDoubleRect(30, 31, 0, 100), 1},   // a strip across the top and bottom sides
      {CDoubleRect(31, 30, 100, 0), 1},   // the same, given the other way round
      {CDoubleRect(55, 80, 25, 90), 1},   // holds a corner
      {CDoubleRect(70, 90, 0, 100), 0},   // beside the text
      {CDoubleRect(20, 40, 15, 25), 0},   // inside, touching no side
  };
  for (const Case& c : cases) {
    scene.page.context.m_HitRect = c.rect;
    EXPECT_EQ(scene.block->HitTestText(&inside), c.hit) << c.rect.left << " " << c.rect.top;
  }
  scene.page.context.m_HitRect = CDoubleRect();
}

TEST(TextHandlesDrawing, HandlesAnchorAndOutline) {
  BoxScene scene;
  TestHandleStrip strip;
  scene.Calls();
  CPodArray selected;
  selected.Add(CSelectedPoint{0, 0, 3});
  scene.block->DrawHandles(&selected, 1, 5);
  std::vector<std::string> painted;
  for (const std::string& call : scene.Calls()) {
    if (call.find("SRCPAINT") == std::string::npos) continue;
    int x, y, w, h, sx, sy;
    ASSERT_EQ(std::sscanf(call.c_str(), "BitBlt(%d,%d,%d,%d,src,%d,%d", &x, &y, &w, &h, &sx, &sy), 6) << call;
    painted.push_back(std::to_string(x + w / 2) + "," + std::to_string(y + h / 2) + " row " + std::to_string(sy) +
                      " state " + std::to_string(sx / 16));
  }
  // Corners in column 64, edges in column 0 (the selected edge in state
  // 5), the anchor at the pin in column 112.
  EXPECT_EQ(painted, (std::vector<std::string>{"0,0 row 64 state 1", "0,16 row 0 state 1", "0,32 row 64 state 1",
                                               "40,32 row 0 state 5", "80,32 row 64 state 1", "80,16 row 0 state 1",
                                               "80,0 row 64 state 1", "40,0 row 0 state 1",
                                               "0,0 row 112 state 3"}));

  auto lines = [&] {
    std::vector<std::string> calls = scene.Calls();
    for (std::string& call : calls) call = call.substr(0, call.find(')') + 1);
    return calls;
  };
  scene.block->DrawOutline();
  EXPECT_EQ(lines(), (std::vector<std::string>{"MoveTo(0,0)", "LineTo(80,0)", "LineTo(80,32)", "LineTo(0,32)",
                                               "LineTo(0,0)"}));
  // Thinner than half a pixel: one line.
  scene.block->TextHeight.SetDouble(0.5);
  scene.block->DrawOutline();
  EXPECT_EQ(lines(), (std::vector<std::string>{"MoveTo(0,0)", "LineTo(80,0)"}));

  // The topic frame is the box as it stands, also while the box is dragged.
  scene.block->TextHeight.SetDouble(40);
  scene.box->SetGeometryEditMode(7);
  scene.block->SetDragSize(CDoublePoint(10, 10));
  scene.block->DrawFrame(5);
  EXPECT_EQ(lines(), (std::vector<std::string>{"MoveTo(0,0)", "LineTo(80,0)", "LineTo(80,32)", "LineTo(0,32)",
                                               "LineTo(0,0)"}));
}

TEST(TextHandlesDrag, AnEdgeDraggedPastTheOtherLeavesTheSmallestBox) {
  BoxScene scene;
  scene.box->SetGeometryEditMode(7);
  scene.box->m_HitIndex = 1;
  scene.block->OnOwnerMoveEnds(nullptr);
  EXPECT_EQ(scene.block->GetDragSize().x, 100.0);
  const CDoublePoint past{150, 20};
  scene.block->OnOwnerResize(&past, 0);
  // The right edge stays at 100; the box is one drawing scale wide.
  EXPECT_DOUBLE_EQ(scene.block->GetDragSize().x, 1.0);
  EXPECT_DOUBLE_EQ(scene.block->GetDragOrigin().x + scene.block->GetDragSize().x, 100.0);

  scene.page.context.m_DirtyRect = CDoubleRect();
  scene.block->OnOwnerGlueUpdate(nullptr);
  EXPECT_DOUBLE_EQ(scene.block->TextWidth.GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(scene.block->TextOriginX.GetValue(), 99.0);
  EXPECT_EQ(scene.block->m_Pending & (0x1000u | 0x100000u | 0x200000u), 0x1000u | 0x100000u | 0x200000u);
  EXPECT_EQ(scene.page.context.m_DirtyRect.left, 99.0);
  EXPECT_EQ(scene.page.context.m_DirtyRect.right, 100.0);

  // The bottom edge dragged above the top leaves the smallest height.
  scene.box->m_HitIndex = 3;
  scene.block->OnOwnerMoveEnds(nullptr);
  const CDoublePoint above{50, -20};
  scene.block->OnOwnerResize(&above, 0);
  EXPECT_DOUBLE_EQ(scene.block->GetDragSize().y, 1.0);
}

}  // namespace
