// A connector's drawing, drag feedback, handles and hit tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CCharRun.h"
#include "core/CFontEntry.h"
#include "core/CPageContext.h"
#include "core/CParaRun.h"
#include "objects/shape/CTextBlock.h"
#include "tests/objects/HandleStripFixture.h"
#include "tests/support/ConnectorScene.h"

namespace {

using connector_scene::AddThreeSegmentRoute;
using connector_scene::Scene;

// The search with rfind starts and ends at position 0, so a call counts only if its text begins
// with the prefix. "TextOut(" therefore does not count an "ExtTextOut(" call, and the two can be
// added without counting one twice.
int Count(const std::vector<std::string>& calls, const std::string& prefix) {
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// Gives a page point as the "x,y" text of a recorded device call. It uses the scene's own
// page-to-device mapping, so the expected strings hold at whatever zoom and offset the scene has.
std::string DevicePoint(Scene& scene, CDoublePoint page) {
  const POINT p = scene.page.context.PageToDevicePoint(page);
  return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Both the fill pattern and the section's Filled cell ask for a fill here, so only the connector
// being smart and one-dimensional can hold it back. IsVisibleInView is the call that draws.
// Reading Calls() once beforehand takes out what was recorded earlier, so the next read holds this
// drawing alone.
TEST(ConnectorDraw, SmartRouteIsNeverFilled) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  c->SetShowText(0);
  c->m_FillPattern = 1;
  c->GetSection(0)->Filled.SetValue(1);
  scene.Calls();
  EXPECT_TRUE(c->IsVisibleInView());
  std::vector<std::string> calls = scene.Calls();
  EXPECT_EQ(0, Count(calls, "FillPath(") + Count(calls, "Polygon(") + Count(calls, "FillRgn("));
  EXPECT_GT(Count(calls, "LineTo("), 0);

  // The same connector made two-dimensional fills like a shape.
  c->m_Is2D = 1;
  // The fill settings are still those from above; m_Is2D is the one thing that changed between the
  // two drawings.
  EXPECT_TRUE(c->IsVisibleInView());
  calls = scene.Calls();
  EXPECT_GT(Count(calls, "FillPath(") + Count(calls, "Polygon(") + Count(calls, "FillRgn("), 0);
}

TEST(ConnectorDraw, NoLinePatternDrawsOnlyTheText) {
  Scene scene;
  scene.page.drawing.GetFontTable().Add(CFontEntry("Arial", 0, 0));
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  CTextBlock* text = c->m_TextBlock;
  text->TheText.SetText(CString("Hi"));
  auto* run = new CCharRun;
  // The character run and the paragraph both end at 2, the length of "Hi", so together they cover
  // the whole text. They must be in place before LayoutText lays it out.
  run->m_EndPosition = 2;
  run->Size.SetValue(10);
  text->m_Character.Add(run);
  auto* paragraph = new CParaRun;
  paragraph->m_EndPosition = 2;
  text->m_Paragraf.Add(paragraph);
  c->SetShowText(1);
  c->LayoutText();
  c->m_LinePattern = 0;
  scene.Calls();
  EXPECT_TRUE(c->IsVisibleInView());
  const std::vector<std::string> calls = scene.Calls();
  // The route's pen is the first selected, and the null pen.
  const auto pen = std::find_if(calls.begin(), calls.end(),
                                [](const std::string& call) { return call.rfind("SelectObject(pen(", 0) == 0; });
  // This has to stop the test, because the next line reads through the iterator.
  ASSERT_NE(calls.end(), pen);
  EXPECT_EQ("SelectObject(pen(null)", *pen);
  EXPECT_EQ(0, Count(calls, "LineTo("));
  // The text comes after the device's background mode is back.
  const auto restored = std::find(pen, calls.end(), "SetBkMode(OPAQUE)");
  // The search began at the pen, so a background mode restored before the route was drawn does not
  // count. The ranges below also start here, which leaves out text drawn too early. Either text
  // call is accepted.
  ASSERT_NE(calls.end(), restored);
  EXPECT_GT(Count(std::vector<std::string>(restored, calls.end()), "TextOut(") +
                Count(std::vector<std::string>(restored, calls.end()), "ExtTextOut("),
            0);
}

// In edit mode 9 the feedback draws the nodes of m_RoutePath. Before RouteConnector has run in
// this test there is no path, and the feedback must draw no line at all.
TEST(ConnectorDraw, EndDragFeedbackFollowsTheLastRoute) {
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  c->SetGeometryEditMode(9);
  scene.Calls();
  c->DrawDragFeedback(0);
  std::vector<std::string> calls = scene.Calls();
  EXPECT_EQ(0, Count(calls, "MoveTo(") + Count(calls, "LineTo("));

  c->RouteConnector();
  ASSERT_GE(c->m_RoutePath.GetSize(), 2);
  c->DrawDragFeedback(0);
  calls = scene.Calls();
  std::vector<std::string> lines;
  for (const std::string& call : calls)
    if (call.rfind("MoveTo(", 0) == 0 || call.rfind("LineTo(", 0) == 0) lines.push_back(call);
  // A path of n nodes gives one MoveTo and n - 1 LineTo calls, so the counts are equal. The sizes
  // have to agree before the loop uses one index for both lists.
  ASSERT_EQ(static_cast<std::size_t>(c->m_RoutePath.GetSize()), lines.size());
  for (int i = 0; i < c->m_RoutePath.GetSize(); ++i) {
    const CRouteNode* node = c->m_RoutePath[i];
    const std::string at = DevicePoint(scene, {node->x, node->y});
    EXPECT_EQ((i == 0 ? "MoveTo(" : "LineTo(") + at + ")", lines[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(1, Count(calls, "SelectObject(pen(dot,1,#FFFFFF)"));

  // A direct connector dragged by an end handle shows one straight line.
  c->SetSmart(0);
  // In mode 14 a direct connector is expected to give exactly two calls, from its begin (100, 100)
  // to its end (300, 200). Comparing the whole list also rules out an extra bend.
  c->SetGeometryEditMode(14);
  scene.Calls();
  c->DrawDragFeedback(0);
  calls = scene.Calls();
  lines.clear();
  for (const std::string& call : calls)
    if (call.rfind("MoveTo(", 0) == 0 || call.rfind("LineTo(", 0) == 0) lines.push_back(call);
  EXPECT_EQ((std::vector<std::string>{"MoveTo(" + DevicePoint(scene, {100, 100}) + ")",
                                      "LineTo(" + DevicePoint(scene, {300, 200}) + ")"}),
            lines);
}

// One row of the hit test table: the tool and shape of the connector, the point tried and the
// answer expected. lockHeight takes effect for direct connectors only.
struct HitCase {
  const char* name;
  int tool;
  bool smart;
  double width;
  double height;
  bool lockHeight;
  CDoublePoint local;  // where the point is, in the connector's frame
  int part;            // -1: no hit
  // The handle code expected along with the part; it is not compared when part is -1.
  int code;
};

// A direct connector is a line of its length whose box is Height high: the
// begin is (0, Height/2) locally, the side handles (Width/2, 0) and
// (Width/2, Height). A short line puts the begin within reach of a side
// handle, so that the order of the tests shows.
TEST(ConnectorDraw, HitTestPrecedenceByToolAndHeight) {
  // In the first three cases the point lies exactly on the top side handle. At height 4 the begin
  // is at (0, 2), about 3.2 away, and still wins; at height 2 it is at (0, 1), about 2.7 away, and
  // loses to the side handle. Both ends are equally far, so part 0 also shows that the begin is
  // tried before the end.
  const HitCase cases[] = {
      {"end handle before side handle when high", 12, false, 5, 4, false, {2.5, 0}, 0, 14},
      {"side handle before end handle when flat", 12, false, 5, 2, false, {2.5, 0}, 7, 6},
      {"locked height: only the ends", 12, false, 5, 2, true, {2.5, 0}, 0, 14},
      {"end handle of the end", 0, false, 200, 40, false, {200, 20}, 1, 14},
      {"bottom side handle", 0, false, 200, 40, false, {100, 40}, 3, 6},
      {"locked height has no side handles", 12, false, 200, 40, true, {100, 0}, -1, -1},
      {"smart connector has no side handles", 0, true, 200, 40, false, {100, 0}, -1, -1},
      {"rotate tool: the begin as a vertex", 1, false, 200, 40, false, {0, 20}, 0, 0},
      {"rotate tool: side handle of a direct line", 1, false, 200, 40, false, {100, 40}, 3, 6},
      {"other tools hit nothing", 17, false, 200, 40, false, {0, 20}, -1, -1},
  };
  for (const HitCase& k : cases) {
    Scene scene;
    CConnectorObject* c =
        scene.AddSmart({100, 100}, {100 + k.width, 100}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {k.width, 0}});
    if (!k.smart) c->SetSmart(0);
    // The formula is cleared first so that the height stays the plain number of the case and is
    // not worked out again from something else.
    c->m_Cells.Height.ClearFormula();
    c->m_Cells.Height.SetDouble(k.height);
    if (!k.smart) c->m_Protection = k.lockHeight ? LockHeight : 0;
    // The local pin has to be evaluated after the height has changed and before it is read,
    // because the child offset is its negative. With the old pin the box would lie beside the
    // place the cases describe.
    c->m_Cells.LocPinY.ForceEvaluate();
    c->SetChildOffset(-c->m_Cells.LocPinX.GetValue(), -c->m_Cells.LocPinY.GetValue());
    c->m_TypeWord |= ShowShapeHandles;
    scene.page.context.m_Tool = k.tool;
    const CDoublePoint page = Scene::PageOf(c, k.local);
    CHitInfo info;
    const BOOL hit = c->HitTest(&page, &info, nullptr, TRUE);
    EXPECT_EQ(k.part >= 0, hit != 0) << k.name;
    if (k.part < 0) {
      // A miss must also reset the connector's own m_HitIndex to -1; a hit must leave the same
      // part there as in the hit info.
      EXPECT_EQ(-1, c->m_HitIndex) << k.name;
      continue;
    }
    EXPECT_EQ(k.part, info.m_Index) << k.name;
    EXPECT_EQ(k.code, info.m_Code) << k.name;
    EXPECT_EQ(k.part, c->m_HitIndex) << k.name;
  }
}

TEST(ConnectorDraw, InactiveControlPointIsNeitherDrawnNorHit) {
  TestHandleStrip strip;
  Scene scene;
  CConnectorObject* c = AddThreeSegmentRoute(scene);
  c->m_TypeWord |= ShowControlHandles;
  scene.page.context.m_Tool = 1;
  // Control 2 lies on the first segment but is inactive there.
  Scene::SetControl(c, 1, 1, 0, 0);
  // The first segment runs from (0, 0) to (100, 0), so (50, 0) is its middle. The point tried
  // below is exactly on the control, and only its inactive flag can make the test miss.
  c->GetControlRow(1)->X.SetDouble(50);
  c->GetControlRow(1)->Y.SetDouble(0);
  CHitInfo info;
  CDoublePoint page = Scene::PageOf(c, {50, 0});
  EXPECT_FALSE(c->HitTest(&page, &info, nullptr, FALSE));
  page = Scene::PageOf(c, {100, 50});
  ASSERT_TRUE(c->HitTest(&page, &info, nullptr, FALSE));
  EXPECT_EQ(0, info.m_Index);
  EXPECT_EQ(15, info.m_Code);

  // Drawn: only the active one gets a control mark, at its device point.
  CConnectorObject* plain = AddThreeSegmentRoute(scene);
  plain->m_TypeWord |= ShowControlHandles;
  scene.Calls();
  // A connector with one active control gives the measure. The other has one active and one
  // inactive control and must record just as many calls; once its second control is active, it
  // must record more.
  plain->DrawSelectionHandles(nullptr, 0, 0);
  const int marksWithOne = static_cast<int>(scene.Calls().size());
  scene.Calls();
  c->DrawSelectionHandles(nullptr, 0, 0);
  EXPECT_EQ(marksWithOne, static_cast<int>(scene.Calls().size()));
  Scene::SetControl(c, 1, 1, 0, 1);
  c->DrawSelectionHandles(nullptr, 0, 0);
  EXPECT_GT(static_cast<int>(scene.Calls().size()), marksWithOne);
}

}  // namespace
