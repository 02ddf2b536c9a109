// Selection handles: which handle HitTest reports under the tools, locks,
// flips and line heights, and the strip cells DrawSelectionHandles copies
// for the same handles, recorded on the recording device.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CPodArray.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/objects/HandleStripFixture.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// Page units and device pixels one to one, so that a mark's centre is its
// handle's page point; the tolerance is 10 units at scale-over-zoom 1.
struct OneToOneContext : FakePageContext {
  OneToOneContext() {
    m_PixelsPerUnitX = m_PixelsPerUnitY = 1.0;
    m_UnitsPerPixelX = m_UnitsPerPixelY = 1.0;
  }
  // The tolerance scales with this factor, so 0.5 makes the 10 units 5. Only the tolerance test
  // changes it; the other tests rely on 10.
  void SetScalePerZoom(double factor) { m_ScalePerZoom = factor; }
};

// Member order matters here, because C++ destroys members in reverse: dc and root go before the
// context and the page that point to them. The destructor therefore has to cut those pointers
// first.
struct HandlePage {
  // The page and the drawing are handed over twice, once as the fake's own fields and once through
  // the setters of the context. The root gets its context before any object is added to it, and
  // the recording device comes last because it wraps dc, which must have its handle attached by
  // then.
  HandlePage() {
    context.page = &page;
    context.SetCurrentPage(&page);
    context.drawing = &drawing;
    context.SetDrawing(&drawing);
    root.SetPageContext(&context);
    page.root = &root;
    dc.Attach(CreateRecordingDC(1000, 1000));
    context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
  }
  ~HandlePage() {
    // The output device belongs to the context and outlives dc, so it must let go of the pointer
    // while dc still exists. The cast holds because both this class and the raster test install a
    // CGdiOutputDevice.
    static_cast<CGdiOutputDevice*>(context.GetOutputDevice())->SetDC(nullptr);
    // The root is a member and not a heap object of the page. It is destroyed before the page,
    // which would otherwise be left with a dangling pointer.
    page.root = nullptr;
  }

  // A 200 × 100 box with its pin in the middle at (300, 200): its frame
  // runs from (200, 150) to (400, 250).
  TestBox* AddBox() {
    auto* box = root.Add<TestBox>();
    box->m_Cells.Width.SetDouble(200);
    box->m_Cells.Height.SetDouble(100);
    box->m_Cells.LocPinX.SetDouble(100);
    box->m_Cells.LocPinY.SetDouble(50);
    box->m_Cells.OriginX.SetDouble(300);
    box->m_Cells.OriginY.SetDouble(200);
    // Both calls come after the cells are filled in: the handle points are worked out from the
    // box's size, and the tests read them at once.
    box->ResetChildOffset();
    box->UpdateHandlePoints();
    return box;
  }
  // A horizontal line from (x1, y) to (x2, y) of the given thickness, its
  // pin in the middle.
  TestLine* AddLine(double x1, double x2, double y, double height) {
    // The ends are page points, while width, height and pin describe the same line as a thin box
    // around them. A line at y 100 with height 20 has its pin at local y 10, so its long sides run
    // at y 90 and 110. Pass x1 below x2, or the width turns negative.
    auto* line = root.Add<TestLine>();
    line->LineEnds().BeginX.SetDouble(x1);
    line->LineEnds().BeginY.SetDouble(y);
    line->LineEnds().EndX.SetDouble(x2);
    line->LineEnds().EndY.SetDouble(y);
    line->m_Cells.Width.SetDouble(x2 - x1);
    line->m_Cells.Height.SetDouble(height);
    line->m_Cells.LocPinX.SetDouble((x2 - x1) / 2);
    line->m_Cells.LocPinY.SetDouble(height / 2);
    line->m_Cells.OriginX.SetDouble((x1 + x2) / 2);
    line->m_Cells.OriginY.SetDouble(y);
    line->ResetChildOffset();
    line->UpdateHandlePoints();
    return line;
  }

  // The marks drawn since the last call: strip row, state and device centre.
  struct Mark {
    int row, state, x, y;
    bool operator==(const Mark&) const = default;
  };
  std::vector<Mark> TakeMarks() {
    std::vector<Mark> marks;
    // Reads the recorded calls as text. All seven conversions must succeed, so other calls and
    // blits of another form drop out, and only the SRCPAINT copy counts, which gives one entry a
    // mark. The scan set stops at the closing bracket, and its limit of 15 leaves room for the
    // terminator in op. With cells 16 pixels wide, a source x of 32 is state 2, and a 16-pixel
    // cell placed at x 192 has its centre at 200.
    for (const std::string& call : GetRecordedCalls(dc.m_hDC)) {
      int x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
      char op[16] = {};
      if (std::sscanf(call.c_str(), "BitBlt(%d,%d,%d,%d,src,%d,%d,%15[A-Z])", &x, &y, &w, &h, &sx, &sy, op) == 7 &&
          std::string(op) == "SRCPAINT")
        marks.push_back({sy, sx / 16, x + w / 2, y + h / 2});
    }
    // Clearing the record lets a test draw several times and compare each drawing by itself.
    ClearRecordedCalls(dc.m_hDC);
    return marks;
  }

  FakeDrawing drawing;
  FakePage page;
  OneToOneContext context;
  TestGroup root;
  CDC dc;
};

// On a miss the code and index are set to -99 rather than read from the hit info. That keeps a
// miss apart from a rotation pin hit, whose index is -1.
struct Hit {
  BOOL hit;
  int code, index;
};

Hit HitAt(CMapObject& object, double x, double y) {
  CHitInfo info;
  const CDoublePoint point(x, y);
  const BOOL hit = object.HitTest(&point, &info, nullptr, TRUE);
  return {hit, hit ? info.m_Code : -99, hit ? info.m_Index : -99};
}

class HandleHitTests : public ::testing::Test {
 protected:
  HandlePage page;
};

// Handles are numbered from corner 0 at (200, 150) down the left side, along the bottom and back:
// even numbers are corners, odd ones sides. Sides 1 and 5 change the width, 3 and 7 the height. A
// corner changes both, so a single size lock is enough to withdraw it, while the aspect lock
// together with one size lock withdraws the remaining sides too.
TEST_F(HandleHitTests, BoxHandlesByToolAndLocks) {
  TestBox* box = page.AddBox();
  struct Case {
    const char* what;
    int tool, protection;
    double x, y;
    Hit expected;
  };
  const Case cases[] = {
      {"corner 0", 0, 0, 200, 150, {TRUE, HIT_RESIZE_HANDLE, 0}},
      {"side 1", 0, 0, 200, 200, {TRUE, HIT_RESIZE_HANDLE, 1}},
      {"corner 4", 8, 0, 400, 250, {TRUE, HIT_RESIZE_HANDLE, 4}},
      {"inside the frame", 0, 0, 300, 180, {FALSE, -99, -99}},
      {"width locked: side 1", 0, LockWidth, 200, 200, {FALSE, -99, -99}},
      {"width locked: side 3", 0, LockWidth, 300, 250, {TRUE, HIT_RESIZE_HANDLE, 3}},
      {"width locked: corner", 0, LockWidth, 200, 150, {FALSE, -99, -99}},
      {"height locked: side 5", 0, LockHeight, 400, 200, {TRUE, HIT_RESIZE_HANDLE, 5}},
      {"aspect and width locked", 0, LockAspect | LockWidth, 300, 250, {FALSE, -99, -99}},
      {"size locked", 0, LockWidth | LockHeight, 300, 250, {FALSE, -99, -99}},
      {"connector tool: side", 12, 0, 200, 200, {FALSE, -99, -99}},
      {"connector tool: corner", 12, 0, 400, 150, {TRUE, HIT_RESIZE_HANDLE, 6}},
      {"rotate: pin", 1, 0, 300, 200, {TRUE, HIT_ROTATION_PIN, -1}},
      {"rotate: corner", 1, 0, 400, 250, {TRUE, HIT_ROTATE_HANDLE, 4}},
      {"rotate: side", 1, 0, 300, 150, {TRUE, HIT_RESIZE_HANDLE, 7}},
      {"rotate locked: pin", 1, LockRotate, 300, 200, {FALSE, -99, -99}},
      {"rotate locked: corner", 1, LockRotate, 200, 150, {FALSE, -99, -99}},
      {"rotate, width locked: side 1", 1, LockWidth, 200, 200, {FALSE, -99, -99}},
      {"text tool", 2, 0, 200, 150, {FALSE, -99, -99}},
  };
  for (const Case& c : cases) {
    // The same box serves every case, so tool and protection are both set each time and nothing
    // carries over from the case before.
    page.context.m_Tool = c.tool;
    box->m_Protection = c.protection;
    const Hit hit = HitAt(*box, c.x, c.y);
    EXPECT_EQ(hit.hit, c.expected.hit) << c.what;
    EXPECT_EQ(hit.code, c.expected.code) << c.what;
    EXPECT_EQ(hit.index, c.expected.index) << c.what;
    // The object remembers the hit handle as well. A miss must reset it to -1, or the index of the
    // previous case would still stand. For this unflipped box it equals the reported index.
    EXPECT_EQ(box->m_HitIndex, hit.hit ? c.expected.index : -1) << c.what;
  }
  // A point not shown ends its own sequence: the sides go on past a
  // hidden corner, the corners stop there.
  page.context.m_Tool = 0;
  box->m_Protection = 0;
  box->m_ShapePoints.ElementAt(2).InUse = 0;
  // With corner 2 hidden, side 3 is found because the sides are walked separately. Corner 4 comes
  // after 2 in the walk of the corners and is lost, while corner 0 comes before it and stays.
  EXPECT_EQ(HitAt(*box, 300, 250).index, 3);
  EXPECT_FALSE(HitAt(*box, 400, 250).hit);
  EXPECT_EQ(HitAt(*box, 200, 150).index, 0);
}

// The reported index names the corner by its place on the page, while m_HitIndex keeps the
// object's own number. With FlipX, local corner 0 lands at (400, 150), where an unflipped box has
// corner 6, so the report is 6 and m_HitIndex stays 0.
TEST_F(HandleHitTests, FlippedCornersReportTheCornerSeenOnThePage) {
  TestBox* box = page.AddBox();
  struct Case {
    bool flipX, flipY;
    int reported;
  };
  for (const Case& c : {Case{true, false, 6}, Case{false, true, 2}, Case{true, true, 4}}) {
    box->m_Cells.FlipX.SetValue(c.flipX ? 1 : 0);
    box->m_Cells.FlipY.SetValue(c.flipY ? 1 : 0);
    CDoublePoint corner0;
    box->LocalToWorld(&corner0, CDoublePoint(0, 0));
    const Hit hit = HitAt(*box, corner0.x, corner0.y);
    EXPECT_EQ(hit.code, HIT_RESIZE_HANDLE);
    EXPECT_EQ(hit.index, c.reported) << c.flipX << c.flipY;
    EXPECT_EQ(box->m_HitIndex, 0);
  }
  // A group frame that mirrors too cancels the member's flip.
  box->m_Cells.FlipY.SetValue(0);
  // FlipX is still set from the last round of the loop, so the box mirrors x once and this frame
  // mirrors it again. Two mirrorings cancel, and corner 0 is reported as 0.
  CPointTransform mirrored(0, 0, 0, -1, 1);
  box->SetWorldTransform(&mirrored);
  CDoublePoint corner0;
  box->LocalToWorld(&corner0, CDoublePoint(0, 0));
  EXPECT_EQ(HitAt(*box, corner0.x, corner0.y).index, 0);
}

// The hit area is a square: (190, 140) lies 10 units from corner 0 on each axis, about 14 in a
// straight line, and still hits, while 10.1 units on one axis misses. At factor 0.5 the limit is 5
// units, so x 195 hits and 194 misses.
TEST_F(HandleHitTests, ToleranceIsConstantOnTheScreen) {
  TestBox* box = page.AddBox();
  // The square's edge is a hit.
  EXPECT_TRUE(HitAt(*box, 190, 140).hit);
  EXPECT_FALSE(HitAt(*box, 189.9, 150).hit);
  page.context.SetScalePerZoom(0.5);
  EXPECT_TRUE(HitAt(*box, 195, 150).hit);
  EXPECT_FALSE(HitAt(*box, 194, 150).hit);
}

// The control row sits at local (0, 0), exactly on corner 0, so one point tests both handles and
// the reported code shows which was tried first.
TEST_F(HandleHitTests, ControlHandlesComeFirstAndNeedBothBehavioursBelowFive) {
  TestBox* box = page.AddBox();
  auto* row = new CControlRow;
  row->X.SetDouble(0);
  row->Y.SetDouble(0);
  box->AddControlRow(row);
  EXPECT_EQ(HitAt(*box, 200, 150).code, HIT_CONTROL_HANDLE);
  EXPECT_EQ(box->m_HitIndex, 0);
  // A behaviour of 5 on one axis is enough to withdraw the control handle, and the corner beneath
  // it then answers. Going back to 4, the highest value still offered, restores it.
  row->YBehaviour.SetValue(5);
  EXPECT_EQ(HitAt(*box, 200, 150).code, HIT_RESIZE_HANDLE);
  row->YBehaviour.SetValue(4);
  // Without shape handles the control handle is still offered; the
  // handle-shown byte is not consulted.
  row->m_HandleShown = 0;
  // The type word now asks for control handles alone, so corner 4 is no longer offered although
  // its point is in use. With the word at 0, the control handle goes as well.
  box->m_TypeWord = ShowControlHandles;
  EXPECT_EQ(HitAt(*box, 200, 150).code, HIT_CONTROL_HANDLE);
  EXPECT_FALSE(HitAt(*box, 400, 250).hit);
  box->m_TypeWord = 0;
  EXPECT_FALSE(HitAt(*box, 200, 150).hit);
}

TEST_F(HandleHitTests, LineMiddlesBeforeEndsOnlyWhileThin) {
  // A short line: its begin and its middle handles share one square.
  struct Case {
    double height;
    int protection;
    int code, index;
  };
  const Case cases[] = {
      {2.0, 0, HIT_RESIZE_HANDLE, 3},
      {2.5, 0, HIT_END_POINT, 0},
      {2.0, LockHeight, HIT_END_POINT, 0},
      {2.5, LockBegin, HIT_END_POINT, 1},
  };
  // The point (199, 100.5) is 3 units from the begin, 1 from the middle and 5 from the end, all
  // inside the tolerance, so the order of the tests alone decides. The limit for a thin line lies
  // between heights 2.0 and 2.5. A height lock removes the middles, so the begin answers, and a
  // begin lock passes the hit on to the end. Lines of earlier rounds stay on the page but do not
  // interfere, since each line is asked directly.
  for (const Case& c : cases) {
    TestLine* line = page.AddLine(196, 204, 100, c.height);
    line->m_Protection = c.protection;
    CHitInfo info;
    const CDoublePoint point(199, 100.5);
    ASSERT_TRUE(line->HitTest(&point, &info, nullptr, TRUE)) << c.height;
    EXPECT_EQ(info.m_Code, c.code) << c.height << " " << c.protection;
    EXPECT_EQ(info.m_Index, c.index) << c.height << " " << c.protection;
    if (info.m_Code == HIT_END_POINT) {
      // An end point hit gives back the exact end, x 196 or 204, and not the point that was
      // tested.
      EXPECT_EQ(info.m_Point.x, c.index == 0 ? 196 : 204);
    }
  }
  // With the pin on the far side, handle 7 is tried before 3.
  TestLine* line = page.AddLine(196, 204, 100, 2.0);
  // The pin moves from the middle to the full height, local y 2, where handle 3 lies. Handle 7 at
  // local y 0 is then the one away from the pin, and it answers first although the tested point is
  // within reach of both.
  line->m_Cells.LocPinY.SetDouble(2.0);
  line->ResetChildOffset();
  EXPECT_EQ(HitAt(*line, 200, 101).index, 7);
}

// The begin lock refuses the end point handle but not turning: the same point misses under tool 0
// and is a rotate handle under tool 1. Only LockRotate withdraws it there. The middles lie 100
// units from either end and cannot answer instead.
TEST_F(HandleHitTests, RotateToolOffersLockedLineEnds) {
  TestLine* line = page.AddLine(100, 300, 100, 1);
  line->m_Protection = LockBegin;
  page.context.m_Tool = 0;
  EXPECT_FALSE(HitAt(*line, 100, 100).hit);
  page.context.m_Tool = 1;
  const Hit hit = HitAt(*line, 100, 100);
  EXPECT_EQ(hit.code, HIT_ROTATE_HANDLE);
  EXPECT_EQ(hit.index, 0);
  line->m_Protection = LockRotate;
  EXPECT_FALSE(HitAt(*line, 300, 100).hit);
}

// The handle a hit reports, as a device point.
POINT HandlePoint(CMapObject& object, const CHitInfo& info) {
  POINT p{};
  switch (info.m_Code) {
    case HIT_RESIZE_HANDLE:
    case HIT_ROTATE_HANDLE:
      if (object.Is2D() != 0) {
        // m_HitIndex is used because the reported index is renumbered for flips and would pick the
        // wrong shape point on a flipped box.
        const CShapePoint sp = object.m_ShapePoints.GetAt(object.m_HitIndex);
        object.LocalToDevice(&p, CDoublePoint(sp.X, sp.Y));
      } else if (info.m_Code == HIT_RESIZE_HANDLE) {
        const double w = object.m_Cells.Width.GetValue();
        // A line's middle handles are computed from its size: 7 at local y 0 and 3 at the full
        // height, both at half the width.
        object.LocalToDevice(&p, CDoublePoint(w / 2, info.m_Index == 7 ? 0.0 : object.m_Cells.Height.GetValue()));
      } else {
        // Line ends are page points already. They can be taken as device pixels without conversion
        // only because the context maps one to one.
        p.x = static_cast<LONG>(info.m_Index == 0 ? object.PeekLineEnds().BeginX.GetValue()
                                                  : object.PeekLineEnds().EndX.GetValue());
        p.y = static_cast<LONG>(info.m_Index == 0 ? object.PeekLineEnds().BeginY.GetValue()
                                                  : object.PeekLineEnds().EndY.GetValue());
      }
      break;
    case HIT_ROTATION_PIN: object.LocalToDevice(&p, CDoublePoint(object.GetLocPinX(), object.GetLocPinY())); break;
    case HIT_END_POINT: p = POINT{static_cast<LONG>(info.m_Point.x), static_cast<LONG>(info.m_Point.y)}; break;
    case HIT_CONTROL_HANDLE: {
      const CControlRow* row = object.GetControlRow(info.m_Index);
      object.LocalToDevice(&p, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
      break;
    }
    default: break;
  }
  return p;
}

// Maps a strip row, given as the y of its cells in the strip, to the code a hit on that mark must
// report. Rows 16 and 32 are the plain begin and end marks, and 176 is a glued end. The locked row
// 128 has no code here, since the caller skips it.
int CodeOfRow(int row) {
  switch (row) {
    case 0: return HIT_RESIZE_HANDLE;
    case 16:
    case 32:
    case 176: return HIT_END_POINT;
    case 64: return HIT_ROTATE_HANDLE;
    case 112: return HIT_ROTATION_PIN;
    case 144: return HIT_CONTROL_HANDLE;
    default: return -1;
  }
}

// Every handle drawn unlocked is hit at its centre, as the handle drawn.
TEST_F(HandleHitTests, EveryDrawnHandleIsHitWhereItIsDrawn) {
  TestHandleStrip strip;
  TestBox* box = page.AddBox();
  auto* row = new CControlRow;
  // Local (60, 30) is page point (260, 180), more than the tolerance away from the box's other
  // handles and its pin. Control handles are tried first, so a closer one would answer for its
  // neighbours.
  row->X.SetDouble(60);
  row->Y.SetDouble(30);
  box->AddControlRow(row);
  // Thin lines are left out: both their middle handles share a square.
  TestLine* thick = page.AddLine(100, 500, 600, 20);
  struct Setup {
    int tool, protection;
  };
  for (CMapObject* object : std::vector<CMapObject*>{box, thick}) {
    for (Setup s : {Setup{0, 0}, Setup{1, 0}, Setup{12, 0}, Setup{0, LockWidth}, Setup{1, LockHeight},
                    Setup{0, LockBegin}}) {
      page.context.m_Tool = s.tool;
      object->m_Protection = s.protection;
      object->DrawSelectionHandles(nullptr, 1, -1);
      const std::vector<HandlePage::Mark> marks = page.TakeMarks();
      // Without this check a setup that draws nothing would pass, because the loop below would
      // have nothing to compare.
      EXPECT_FALSE(marks.empty());
      for (const HandlePage::Mark& mark : marks) {
        // Locked marks are not offered; a line's pin under the Rotate tool
        // is shown but turns nothing.
        if (mark.row == 128 || (object->Is2D() == 0 && mark.row == 112)) continue;
        CHitInfo info;
        const CDoublePoint at(mark.x, mark.y);
        ASSERT_TRUE(object->HitTest(&at, &info, nullptr, TRUE)) << "row " << mark.row << " tool " << s.tool;
        EXPECT_EQ(info.m_Code, CodeOfRow(mark.row)) << "row " << mark.row << " tool " << s.tool;
        // The code alone would not notice a hit on a neighbour of the same kind, so the handle's
        // position is compared with the mark as well.
        const POINT p = HandlePoint(*object, info);
        EXPECT_EQ(p.x, mark.x) << "row " << mark.row << " tool " << s.tool << " protection " << s.protection;
        EXPECT_EQ(p.y, mark.y) << "row " << mark.row << " tool " << s.tool << " protection " << s.protection;
      }
    }
  }
}

class SelectionHandleMarks : public ::testing::Test {
 protected:
  HandlePage page;
  TestHandleStrip strip;
};

TEST_F(SelectionHandleMarks, BoxMarksByStateLockAndSelection) {
  TestBox* box = page.AddBox();
  // A handle marked as lying on a guide is drawn in state 4, and the selected one, number 3 in the
  // list's entry, in state 5. The others take the state passed in. The last argument is 1 here for
  // box handles, 3 for line ends and 9 for control handles in the tests below.
  box->m_ShapePoints.ElementAt(2).GuideMark = 1;
  CPodArray selected;
  selected.Add(CSelectedPoint{0, 0, 3});
  box->DrawSelectionHandles(&selected, 2, 1);
  using M = HandlePage::Mark;
  EXPECT_EQ(page.TakeMarks(), (std::vector<M>{{0, 2, 200, 150},
                                              {0, 2, 200, 200},
                                              {0, 4, 200, 250},
                                              {0, 5, 300, 250},
                                              {0, 2, 400, 250},
                                              {0, 2, 400, 200},
                                              {0, 2, 400, 150},
                                              {0, 2, 300, 150}}));

  // Width locked: corners and the x sides locked, the y sides normal; and
  // the first handle point not shown ends the row.
  box->m_Protection = LockWidth;
  // Drawing walks all eight points in one sequence, so 6 and 7 go missing along with 5; HitTest,
  // with its separate walks, would still find side 7. Corner 2 keeps its guide mark, but the lock
  // takes precedence and it is drawn as a plain locked mark.
  box->m_ShapePoints.ElementAt(5).InUse = 0;
  box->DrawSelectionHandles(nullptr, 1, -1);
  EXPECT_EQ(page.TakeMarks(), (std::vector<M>{{128, 1, 200, 150},
                                              {128, 1, 200, 200},
                                              {128, 1, 200, 250},
                                              {0, 1, 300, 250},
                                              {128, 1, 400, 250}}));
}

TEST_F(SelectionHandleMarks, NothingWhileDraggedOrHiddenAndLockedOnALockedLayer) {
  TestBox* box = page.AddBox();
  box->m_DragPart = 3;
  box->DrawSelectionHandles(nullptr, 1, -1);
  EXPECT_TRUE(page.TakeMarks().empty());
  // The value -1 means no part is being dragged. It is restored first so that the next empty
  // result comes from the hidden layer alone.
  box->m_DragPart = -1;
  box->m_LayerIndex = 2;
  page.drawing.SetLayerVisible(2, 0);
  box->DrawSelectionHandles(nullptr, 1, -1);
  EXPECT_TRUE(page.TakeMarks().empty());
  page.drawing.SetLayerVisible(2, 1);
  page.drawing.SetLayerLocked(2, 1);
  box->DrawSelectionHandles(nullptr, 1, -1);
  const std::vector<HandlePage::Mark> marks = page.TakeMarks();
  // The protection is 0, so the locked marks come from the layer alone. The count is asserted
  // first because the loop would also pass on an empty list.
  ASSERT_EQ(marks.size(), 8u);
  for (const HandlePage::Mark& mark : marks) EXPECT_EQ(mark.row, 128);
}

TEST_F(SelectionHandleMarks, LineEndsShowTheirGlueAndSelection) {
  TestLine* line = page.AddLine(100, 300, 100, 1);
  TestBox* target = page.AddBox();
  // The glue is set on the line alone, without telling the box. Connect type 0 keeps the begin's
  // row 16 and shows as state 4, while type 1 moves the end from row 32 to row 176 in state 5. The
  // middles are drawn last, on top, which agrees with HitTest trying them first on a thin line.
  line->m_pGluedBegin = target;
  line->m_ConnectTypeBegin = 0;
  line->m_pGluedEnd = target;
  line->m_ConnectTypeEnd = 1;
  line->DrawSelectionHandles(nullptr, 1, -1);
  using M = HandlePage::Mark;
  // Thin: the ends first, then the middles.
  EXPECT_EQ(page.TakeMarks(),
            (std::vector<M>{{16, 4, 100, 100}, {176, 5, 300, 100}, {0, 1, 200, 100}, {0, 1, 200, 101}}));

  // The selected end is active; in state 3 glue is not shown.
  CPodArray selected;
  selected.Add(CSelectedPoint{0, 0, 0});
  line->DrawSelectionHandles(&selected, 2, 3);
  EXPECT_EQ(page.TakeMarks()[0], (M{16, 5, 100, 100}));
  line->DrawSelectionHandles(nullptr, 3, -1);
  const std::vector<M> marks = page.TakeMarks();
  EXPECT_EQ(marks[0], (M{16, 3, 100, 100}));
  EXPECT_EQ(marks[1], (M{32, 3, 300, 100}));

  // Under the Rotate tool: rotation marks at the ends, the pin in state 3.
  page.context.m_Tool = 1;
  // Height 10 with the pin at 5 puts the middles at y 95 and 105. The line is no longer thin, so
  // they are now drawn before the ends. Both ends are still glued, but the rotation marks do not
  // show it.
  line->m_Cells.Height.SetDouble(10);
  line->m_Cells.LocPinY.SetDouble(5);
  line->ResetChildOffset();
  line->DrawSelectionHandles(nullptr, 1, -1);
  EXPECT_EQ(page.TakeMarks(), (std::vector<M>{{0, 1, 200, 95},
                                              {0, 1, 200, 105},
                                              {64, 1, 100, 100},
                                              {64, 1, 300, 100},
                                              {112, 3, 200, 100}}));
  // The box knows nothing of this glue, so the pointers are cleared by hand before the page and
  // its objects are destroyed.
  line->m_pGluedBegin = line->m_pGluedEnd = nullptr;
}

TEST_F(SelectionHandleMarks, ControlHandlesShowGlueSelectionAndTheShownByte) {
  TestBox* box = page.AddBox();
  box->m_TypeWord = ShowControlHandles;
  // The rows lie 30 units apart at x 200, 230, 260 and 290, too far for one to answer for another.
  // Each shows one rule: row 0 is selected, row 1 glued, row 2 has its shown byte cleared and row
  // 3 has a behaviour of 5. The last two leave no mark.
  for (int i = 0; i < 4; ++i) {
    auto* row = new CControlRow;
    row->X.SetDouble(30.0 * i);
    box->AddControlRow(row);
  }
  box->GetControlRow(1)->Y.SetFormula("ObjID2.Width");
  box->GetControlRow(1)->Y.AddKindMarks(CellGlueMark);
  box->GetControlRow(2)->m_HandleShown = 0;
  box->GetControlRow(3)->XBehaviour.SetValue(5);
  CPodArray selected;
  selected.Add(CSelectedPoint{0, 0, 0});
  box->DrawSelectionHandles(&selected, 1, 9);
  using M = HandlePage::Mark;
  EXPECT_EQ(page.TakeMarks(), (std::vector<M>{{144, 5, 200, 150}, {144, 4, 230, 150}}));
  // The row not drawn is still hit.
  const Hit hidden = HitAt(*box, 260, 150);
  EXPECT_EQ(hidden.code, HIT_CONTROL_HANDLE);
  EXPECT_EQ(hidden.index, 2);
}

// On the raster backend the marks are the strip's cells: the corner, side
// and control cells of state 2 through their masks, and paper between.
TEST(SelectionHandleRaster, MarksAreTheStripCellsOfTheirRowAndState) {
  TestHandleStrip strip;
  HandlePage page;
  CDC raster;
  raster.Attach(CreateRasterDC(500, 300, RGB(255, 255, 255)));
  // Replaces the recording device, so the handles end up as real pixels that can be read back.
  page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&raster));
  TestBox* box = page.AddBox();
  auto* row = new CControlRow;
  row->X.SetDouble(60);
  row->Y.SetDouble(30);
  box->AddControlRow(row);
  // Locking the height leaves side 1 normal and turns the corners into locked marks. Those are
  // drawn in state 1 although state 2 is asked for.
  box->m_Protection = LockHeight;
  box->DrawSelectionHandles(nullptr, 2, -1);
  struct Case {
    int x, y, row, state;
  };
  // The mark's pixel (u, v) = (6, 8) of its 16-pixel cell, centred on the
  // handle: cell corner at handle - 8.
  for (const Case& c : {Case{200, 200, 0, 2}, Case{200, 150, 128, 1}, Case{260, 180, 144, 2}}) {
    // For side 1 at (200, 200) the cell starts at (192, 192), so its pixel (6, 8) is device point
    // (198, 200). In state 2 of row 0 this is strip pixel (38, 8).
    EXPECT_EQ(raster.GetPixel(c.x - 2, c.y), TestHandleStrip::Pixel(16 * c.state + 6, c.row + 8)) << c.row;
    // Outside the mark the cell leaves the paper alone.
    EXPECT_EQ(raster.GetPixel(c.x - 7, c.y - 7), RGB(255, 255, 255)) << c.row;
  }
  // This is the box's pin, which has no mark outside the Rotate tool.
  EXPECT_EQ(raster.GetPixel(300, 200), RGB(255, 255, 255));
  // The raster context is declared after the page and is destroyed first, so the device must drop
  // it here. The page's destructor then clears the same device once more.
  static_cast<CGdiOutputDevice*>(page.context.GetOutputDevice())->SetDC(nullptr);
}

}  // namespace
