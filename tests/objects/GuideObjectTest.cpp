// Guide lines: construction and copies, the line across the view and the
// cases that hide it, the hit strip, moves along one axis, the drag steps,
// the page-anchored selection dashes and the strip a guide repaints.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/guide/CGuideObject.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using mapobject_kinds::KindsPage;
using mapobject_kinds::TestGroup;

// A page whose context draws on a recording device 800 × 600 at 96 dpi and
// shows the whole of it.
struct GuideScene {
  GuideScene() {
    // The screen resolution and the recording device below are both 96 dpi, and the client
    // rectangle matches the device's 800 by 600, so a device position in the tests is also a
    // position in the view.
    SetScreenDpiForTesting(96);
    page.context.InitResolution();
    page.context.UpdateScale();
    dc.Attach(CreateRecordingDC(800, 600, 96));
    auto owned = std::make_unique<CGdiOutputDevice>(&dc);
    // The context takes ownership of the device on the next line; this raw pointer stays usable
    // only until the context drops it.
    device = owned.get();
    page.context.SetOutputDevice(std::move(owned));
    page.context.m_ClientRect = RECT{0, 0, 800, 600};
  }
  // Members are destroyed in reverse order, so dc goes before page. Dropping the output device
  // here keeps the context from holding a device that points at a dead dc.
  ~GuideScene() { page.context.SetOutputDevice(nullptr); }
  GuideScene(const GuideScene&) = delete;
  GuideScene& operator=(const GuideScene&) = delete;

  // A finished guide (no step under way) in group at a page position.
  CGuideObject* AddGuide(TestGroup& group, bool horizontal, double at) {
    // The same value goes into both coordinates because the constructor keeps only the one of the
    // guide's axis; 1 makes the guide horizontal, 0 vertical.
    auto* guide = group.Adopt(new CGuideObject(&group, CDoublePoint(at, at), horizontal ? 1 : 0));
    // -1 is the value FinishDrag leaves behind. A guide with a move under way draws no line, so
    // tests of drawing depend on this.
    guide->SetDragPart(-1);
    return guide;
  }
  // Reading also empties the record, so each result holds only what was drawn since the previous
  // call. Tests call it and ignore the result to shed calls made during set-up.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
    ClearRecordedCalls(dc.m_hDC);
    return calls;
  }
  CUndoList& Undo() { return *page.drawing.GetUndoList(); }

  KindsPage page;
  CDC dc;
  CGdiOutputDevice* device = nullptr;
};

bool HasLineTo(const std::vector<std::string>& calls) {
  // rfind with position 0 can match only at the start of the string, which makes it a prefix test.
  for (const std::string& call : calls)
    if (call.rfind("LineTo(", 0) == 0) return true;
  return false;
}

// From the point (30, 40) a horizontal guide keeps y = 40 and leaves x at 0; a vertical one keeps
// x = 30 and leaves y at 0. The clone must show the same pair and the same orientation.
TEST(GuideObject, ConstructionTakesOnlyTheCoordinateOfItsAxisAndCopiesKeepIt) {
  GuideScene scene;
  struct Case {
    int orientation;
    double x, y;
  };
  const Case cases[] = {{1, 0, 40}, {0, 30, 0}};
  for (const Case& c : cases) {
    CGuideObject guide(&scene.page.root, CDoublePoint(30, 40), c.orientation);
    EXPECT_EQ(4, guide.GetType());
    EXPECT_EQ(c.orientation, guide.IsHorizontalGuide());
    EXPECT_DOUBLE_EQ(c.x, guide.m_Cells.OriginX.GetValue()) << c.orientation;
    EXPECT_DOUBLE_EQ(c.y, guide.m_Cells.OriginY.GetValue()) << c.orientation;

    std::unique_ptr<CMapObject> copy(guide.Clone());
    ASSERT_NE(nullptr, copy);
    auto* copied = dynamic_cast<CGuideObject*>(copy.get());
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(c.orientation, copied->IsHorizontalGuide());
    EXPECT_DOUBLE_EQ(c.x, copied->m_Cells.OriginX.GetValue());
    EXPECT_DOUBLE_EQ(c.y, copied->m_Cells.OriginY.GetValue());
  }
}

TEST(GuideObject, DrawsOneCyanPixelLineAcrossTheView) {
  GuideScene scene;
  CGuideObject* vertical = scene.AddGuide(scene.page.root, false, 100);
  CGuideObject* horizontal = scene.AddGuide(scene.page.root, true, 70);
  // The expected pixels come from the context's own conversion, so the test checks where the line
  // goes without fixing the page scale.
  const POINT at = scene.page.context.PageToDevicePoint(CDoublePoint(100, 70));
  scene.Calls();

  // Despite its name, IsVisibleInView also draws: the calls read next are made by it. It must
  // therefore run before Calls().
  EXPECT_TRUE(vertical->IsVisibleInView());
  std::vector<std::string> calls = scene.Calls();
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ("SelectObject(pen(solid,1,#00B4B4))", calls[0]);
  EXPECT_EQ("MoveTo(" + std::to_string(at.x) + ",0)", calls[1]);
  EXPECT_EQ("LineTo(" + std::to_string(at.x) + ",600) pen(solid,1,#00B4B4)", calls[2]);
  // Only the start of the call is compared, since the text of the pen selected beforehand is not
  // known here.
  EXPECT_EQ(0u, calls[3].rfind("SelectObject(", 0)) << "the previous pen goes back";

  EXPECT_TRUE(horizontal->IsVisibleInView());
  calls = scene.Calls();
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ("MoveTo(0," + std::to_string(at.y) + ")", calls[1]);
  // The line ends at the client rectangle's far edge: 800 across for a horizontal guide, 600 down
  // for a vertical one.
  EXPECT_EQ("LineTo(800," + std::to_string(at.y) + ") pen(solid,1,#00B4B4)", calls[2]);
}

// What hides a guide from drawing, from hit tests and from repainting.
TEST(GuideObject, HiddenCasesNeitherDrawNorHitNorRepaintAsTheyShould) {
  struct Case {
    const char* name;
    bool inUserGroup;
    void (*prepare)(GuideScene&, CGuideObject*);
    // hit and repaint are expected separately from drawing, because a guide that draws nothing may
    // still be hit or ask for a repaint. While printing it does both; on a hidden layer it only
    // repaints.
    bool hit;
    bool repaint;
  };
  const Case cases[] = {
      {"printing", false, [](GuideScene& s, CGuideObject*) { s.dc.m_bPrinting = TRUE; }, true, true},
      {"hidden layer", false,
       [](GuideScene& s, CGuideObject* g) {
         g->m_LayerIndex = 2;
         s.page.drawing.SetLayerVisible(2, 0);
       },
       false, true},
      {"display off", false, [](GuideScene& s, CGuideObject*) { s.page.drawing.m_ShowGuides = 0; }, false, true},
      {"being dragged", false, [](GuideScene&, CGuideObject* g) { g->SetDragPart(DRAG_MOVE); }, true, true},
      {"user group", true, [](GuideScene&, CGuideObject*) {}, false, false},
  };
  for (const Case& c : cases) {
    // A new scene for each case keeps one preparation, such as the printing flag, from reaching
    // the next.
    GuideScene scene;
    TestGroup& group = c.inUserGroup ? *scene.page.root.Add<TestGroup>(7) : scene.page.root;
    CGuideObject* guide = scene.AddGuide(group, false, 100);
    c.prepare(scene, guide);
    scene.Calls();
    // This call is the attempt to draw; the next line then looks for a line in what it recorded.
    EXPECT_FALSE(guide->IsVisibleInView()) << c.name;
    EXPECT_FALSE(HasLineTo(scene.Calls())) << c.name;
    const CDoublePoint onIt(100, 50);
    EXPECT_EQ(c.hit ? guide : nullptr, guide->HitTestBounds(&onIt, 3)) << c.name;
    // The dirty rectangle is emptied first, so that anything found in it afterwards comes from
    // this InvalidateArea alone.
    scene.page.context.m_DirtyRect = CDoubleRect();
    guide->InvalidateArea();
    EXPECT_EQ(c.repaint, !scene.page.context.m_DirtyRect.IsNull()) << c.name;
  }
}

// At 0.5 units per pixel ten pixels are 5 page units, so a guide at 100 is hit strictly between 95
// and 105: 104.9 hits, 105 does not.
TEST(GuideObject, HitStripIsTenPixelsEachSideWithBothEdgesOut) {
  GuideScene scene;
  scene.page.context.SetUnitsPerPixel(0.5);
  CGuideObject* vertical = scene.AddGuide(scene.page.root, false, 100);
  CGuideObject* horizontal = scene.AddGuide(scene.page.root, true, 100);
  struct Case {
    double at;
    bool hit;
  };
  const Case cases[] = {{104.9, true}, {105, false}, {95.1, true}, {95, false}, {100, true}};
  for (const Case& c : cases) {
    // The other coordinate lies far outside the view, at -3000 or 7000, to show that the strip has
    // no ends along the guide.
    const CDoublePoint alongX(c.at, -3000);
    const CDoublePoint alongY(7000, c.at);
    EXPECT_EQ(c.hit ? vertical : nullptr, vertical->HitTestBounds(&alongX, 3)) << c.at;
    EXPECT_EQ(c.hit ? horizontal : nullptr, horizontal->HitTestBounds(&alongY, 3)) << c.at;
  }
  // The general hit test never finds a guide.
  const CDoublePoint on(100, 100);
  CHitInfo info;
  EXPECT_FALSE(vertical->HitTest(&on, &info, nullptr, TRUE));
}

TEST(GuideObject, PickingPassesOverAGuideToTheObjectBelow) {
  GuideScene scene;
  scene.page.context.SetUnitsPerPixel(0.5);
  CGuideObject* guide = scene.AddGuide(scene.page.root, false, 100);
  CMapObjectArray list;
  list.Add(guide);
  // Inside the guide's ten-pixel hit strip, yet nothing is picked there.
  const CDoublePoint beside(102, 50);
  // The point is 2 units, or four pixels, beside the guide. HitTestBounds accepts it while
  // ContainsPoint refuses it, and with the guide alone in the list FindChildAt comes back empty.
  ASSERT_EQ(guide, guide->HitTestBounds(&beside, 3));
  EXPECT_EQ(0, guide->ContainsPoint(beside));
  EXPECT_EQ(nullptr, CMapObject::FindChildAt(list, beside, nullptr));
}

TEST(GuideObject, MovesOnlyAlongItsAxisUnlessLockedOrGuarded) {
  struct Case {
    const char* name;
    bool horizontal;
    int protection;
    bool guard;
    double x, y;
  };
  // Each guide starts at 100 on its axis and is moved by (30, 40).
  const Case cases[] = {
      {"horizontal", true, 0, false, 0, 140},
      {"vertical", false, 0, false, 130, 0},
      {"horizontal, y locked", true, LockMoveY, false, 0, 100},
      {"horizontal, only x locked", true, LockMoveX, false, 0, 140},
      {"vertical, x locked", false, LockMoveX, false, 100, 0},
      {"vertical, guarded", false, 0, true, 100, 0},
  };
  for (const Case& c : cases) {
    GuideScene scene;
    CGuideObject* guide = scene.AddGuide(scene.page.root, c.horizontal, 100);
    guide->m_Protection = c.protection;
    // The guard is set on the cell the move would change: OriginY for a horizontal guide, OriginX
    // for a vertical one. Like a lock on that same axis, it leaves the guide at 100.
    if (c.guard) (c.horizontal ? guide->m_Cells.OriginY : guide->m_Cells.OriginX).SetStateBits(CellUserFormula);
    guide->MoveByOffset(30, 40);
    EXPECT_DOUBLE_EQ(c.x, guide->m_Cells.OriginX.GetValue()) << c.name;
    EXPECT_DOUBLE_EQ(c.y, guide->m_Cells.OriginY.GetValue()) << c.name;
  }
}

TEST(GuideObject, UndoableMoveFreesThePinFormulaAndRepaintsBothPlaces) {
  GuideScene scene;
  scene.page.context.SetUnitsPerPixel(0.5);
  CGuideObject* guide = scene.AddGuide(scene.page.root, true, 100);
  CDoubleCell& y = guide->m_Cells.OriginY;
  // The formula yields 100, the position the guide already has, so evaluating it does not shift
  // the start of the move.
  y.SetFormula("50+50");
  y.CompileFormula(guide);
  y.ForceEvaluate();
  // The step has to be open before the move for its undo entry to be found in it. One entry is
  // expected, for the formula the move removes.
  CUndoStep* step = scene.Undo().BeginStep();
  scene.page.context.m_DirtyRect = CDoubleRect();

  guide->MoveByUndoable(30, 40);

  EXPECT_DOUBLE_EQ(140, y.GetValue());
  EXPECT_FALSE(y.HasKind(CellFormula));
  ASSERT_EQ(1, step->GetSize());
  EXPECT_EQ(UndoCellFormula, step->GetAt(0)->GetCode());
  const CDoubleRect& dirty = scene.page.context.m_DirtyRect;
  // The strips 95 to 105 at the old place and 135 to 145 at the new one are joined, which gives 95
  // to 145.
  EXPECT_DOUBLE_EQ(95, dirty.top);
  EXPECT_DOUBLE_EQ(145, dirty.bottom);
  scene.Undo().DiscardStep();
}

TEST(GuideObject, DragStepsMoveAlongTheAxisAndEndTheStep) {
  GuideScene scene;
  CGuideObject* guide = scene.AddGuide(scene.page.root, false, 100);
  CDoubleCell& x = guide->m_Cells.OriginX;
  x.SetFormula("50+50");
  x.CompileFormula(guide);
  guide->SetDragPart(DRAG_MOVE);
  // PrepareDrag comes before the first DragTo and clears the formula, leaving a plain value to
  // drag.
  guide->PrepareDrag(nullptr);
  EXPECT_FALSE(x.HasKind(CellFormula));
  // The point acts as an offset from the start: 100 + 15 gives 115, and the 25 across the axis is
  // ignored.
  guide->DragTo(CDoublePoint(15, 25), 0);
  EXPECT_DOUBLE_EQ(115, x.GetValue());
  EXPECT_DOUBLE_EQ(0, guide->m_Cells.OriginY.GetValue());
  EXPECT_EQ(1, guide->FinishDrag(nullptr));
  EXPECT_EQ(-1, guide->m_DragPart);

  // A resize step has nothing to hand back: the frame stays as it was.
  const double width = guide->m_Cells.Width.GetValue();
  // With the resize part set, DragTo changes neither position nor width, yet FinishDrag still
  // returns 1 and resets the drag part to -1.
  guide->SetDragPart(HIT_RESIZE_HANDLE);
  guide->DragTo(CDoublePoint(50, 50), 0);
  EXPECT_EQ(1, guide->FinishDrag(nullptr));
  EXPECT_DOUBLE_EQ(width, guide->m_Cells.Width.GetValue());
  EXPECT_DOUBLE_EQ(115, x.GetValue());
  EXPECT_EQ(-1, guide->m_DragPart);
}

// The selection dashes of a horizontal guide on the line above it, as
// (from, to) device x pairs relative to anchor.
std::vector<std::pair<int, int>> DashesAbove(const std::vector<std::string>& calls, int y, int anchor) {
  std::vector<std::pair<int, int>> dashes;
  // Each call is paired with its successor. Writing i + 1 < size() also copes with an empty list,
  // where size() - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    if (std::sscanf(calls[i].c_str(), "MoveTo(%d,%d)", &fromX, &fromY) == 2 &&
        std::sscanf(calls[i + 1].c_str(), "LineTo(%d,%d)", &toX, &toY) == 2 && fromY == y - 1 && toY == y - 1)
      dashes.emplace_back(fromX - anchor, toX - anchor);
  }
  return dashes;
}

TEST(GuideObject, SelectionDashesStayOnThePageWhenTheViewScrolls) {
  GuideScene scene;
  // A view only 100 pixels wide keeps the expected dash lists short.
  scene.page.context.m_ClientRect = RECT{0, 0, 100, 600};
  CGuideObject* guide = scene.AddGuide(scene.page.root, true, 70);
  // The marks take the colour of the pen selected before them.
  CPen red(PS_SOLID, 3, RGB(255, 0, 0));
  scene.dc.SelectObject(&red);

  struct Case {
    double scroll;
    std::vector<std::pair<int, int>> dashes;  // relative to page coordinate 0
  };
  // Dashes start ten pixels apart, counted from page coordinate 0 outwards. With scroll 13 that
  // coordinate is at device x 13, so the pair (-4, -11) runs leftwards from device 9 to 2. LineTo
  // leaves out its end pixel, so this dash covers -10 to -4 and the gap before 0 is three pixels,
  // as elsewhere.
  const Case cases[] = {
      {0, {{0, 7}, {10, 17}, {20, 27}, {30, 37}, {40, 47}, {50, 57}, {60, 67}, {70, 77}, {80, 87}, {90, 97},
           {100, 107}}},
      {13, {{0, 7}, {10, 17}, {20, 27}, {30, 37}, {40, 47}, {50, 57}, {60, 67}, {70, 77}, {80, 87}, {-4, -11}}},
      // Far off the view only the dashes that can reach it are drawn.
      {-2e9, {{2000000000, 2000000007}, {2000000010, 2000000017}, {2000000020, 2000000027},
              {2000000030, 2000000037}, {2000000040, 2000000047}, {2000000050, 2000000057},
              {2000000060, 2000000067}, {2000000070, 2000000077}, {2000000080, 2000000087},
              {2000000090, 2000000097}, {2000000100, 2000000107}}},
  };
  for (const Case& c : cases) {
    scene.page.context.SetPageOrigin(c.scroll, 0);
    // The row is computed after the scroll is set, so it belongs to the view the dashes are drawn
    // in.
    const int y = scene.page.context.PageToDevicePoint(CDoublePoint(0, 70)).y;
    scene.Calls();
    guide->DrawSelectionHandles(nullptr, 0, 0);
    const std::vector<std::string> calls = scene.Calls();
    EXPECT_EQ(c.dashes, DashesAbove(calls, y, static_cast<int>(c.scroll))) << c.scroll;
    int below = 0;
    for (const std::string& call : calls) {
      if (call.rfind("LineTo(", 0) != 0) continue;
      // The marks take the red of the selected pen but not its width: 3 goes in, 0 is recorded.
      EXPECT_NE(std::string::npos, call.find("pen(solid,0,#FF0000)")) << call;
      if (call.find("," + std::to_string(y + 1) + ")") != std::string::npos) ++below;
    }
    EXPECT_EQ(c.dashes.size(), static_cast<std::size_t>(below)) << "the same dashes below the guide";
  }
  // The caller's pen is selected again afterwards.
  CPen probe(PS_SOLID, 1, RGB(0, 0, 0));
  CGdiObject* previous = scene.dc.SelectObject(&probe);
  ASSERT_NE(nullptr, previous);
  // The handles are compared, not the wrapper objects, to tell that the red pen was the one
  // selected.
  EXPECT_EQ(red.m_hObject, previous->m_hObject);
  scene.dc.SelectObject(previous);

  // No marks with the guide display off.
  scene.page.drawing.m_ShowGuides = 0;
  guide->DrawSelectionHandles(nullptr, 0, 0);
  EXPECT_FALSE(HasLineTo(scene.Calls()));
}

// Both origins add up: 100 + 20 = 120 device pixels across and 50 + 10 = 60 down. The strip is 5
// units wider than the converted device range at each end: (-32000 - 120) × 0.5 = -16060 becomes
// -16065.
TEST(GuideObject, RepaintStripSpansTheDeviceRangeAndJoinsTheDirtyRectangle) {
  GuideScene scene;
  scene.page.context.SetUnitsPerPixel(0.5);
  scene.page.context.SetWindowOrigin(100, 50);
  scene.page.context.SetPageOrigin(20, 10);
  CGuideObject* horizontal = scene.AddGuide(scene.page.root, true, 70);
  CGuideObject* vertical = scene.AddGuide(scene.page.root, false, 300);
  CDoubleRect& dirty = scene.page.context.m_DirtyRect;

  dirty = CDoubleRect();
  horizontal->InvalidateArea();
  // Device x -32000 and 32000 are page x (-32000 - 120) × 0.5 and
  // (32000 - 120) × 0.5.
  EXPECT_EQ(CDoubleRect(-16065, 15945, 65, 75), dirty);

  // The rectangle starts out filled to show joining. The vertical strip, x 295 to 305, lies within
  // 0 to 400, so only y grows: (-32000 - 60) × 0.5 - 5 = -16035 and (32000 - 60) × 0.5 + 5 =
  // 15975.
  dirty = CDoubleRect(0, 400, 0, 500);
  vertical->InvalidateArea();
  EXPECT_EQ(CDoubleRect(0, 400, -16035, 15975), dirty);
}

}  // namespace
