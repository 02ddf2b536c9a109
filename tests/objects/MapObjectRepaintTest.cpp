// Handle state and repaint areas: the guide marks that glue leaves, the
// extent rectangle, the dirty rectangle an object adds (connection points,
// the icons beside a topic's text, an attached object's topic) and the
// handle areas per tool.
#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <vector>

#include "tests/support/LinkTopicKinds.h"
#include "tests/support/TopicMapKinds.h"

namespace {

using namespace link_kinds;

// CDoubleRect takes left, right, top, bottom, so the expected values in this file read as two
// ranges: (18, 42, 58, 72) is x 18..42 and y 58..72. The tolerance allows for rounding in rotated
// frames.
void ExpectRect(const CDoubleRect& expected, const CDoubleRect& actual) {
  EXPECT_NEAR(expected.left, actual.left, 1e-9);
  EXPECT_NEAR(expected.right, actual.right, 1e-9);
  EXPECT_NEAR(expected.top, actual.top, 1e-9);
  EXPECT_NEAR(expected.bottom, actual.bottom, 1e-9);
}

// Collects the indexes of the marked handle points, so that a failure prints which points differ
// and not merely how many.
std::set<int> Marks(CMapObject& object) {
  std::set<int> marks;
  for (int i = 0; i < object.m_ShapePoints.GetSize(); ++i)
    if (object.m_ShapePoints.GetAt(i).GuideMark != 0) marks.insert(i);
  return marks;
}

TEST(RepaintHandleState, GuideMarksOfGoneGlueAreCleared) {
  // Points 0 to 2 lie on the left side, 2 to 4 on the bottom, 4 to 6 on the right, and 6, 7 and 0
  // on the top. Two guides share a corner, hence five marks: when the left guide of {0, 1, 2, 6,
  // 7} goes, 1 and 2 are cleared but 0 stays, as the top still needs it.
  struct Case {
    std::set<int> marks;
    bool glueX, glueY;
    std::set<int> left;
  } cases[] = {
      // Left and top guides: the vertical glue goes, the top side stays.
      {{0, 1, 2, 6, 7}, false, true, {0, 6, 7}},
      {{0, 1, 2, 6, 7}, true, false, {0, 1, 2}},
      // Right and bottom guides.
      {{2, 3, 4, 5, 6}, false, true, {2, 3, 4}},
      {{2, 3, 4, 5, 6}, true, false, {4, 5, 6}},
      // Only exactly five marks are read as two guides.
      {{0, 1, 2, 7}, false, true, {0, 1, 2, 7}},
      {{0, 1, 2, 3, 6, 7}, false, true, {0, 1, 2, 3, 6, 7}},
      {{0, 1, 2, 6, 7}, true, true, {0, 1, 2, 6, 7}},
      // No glue left at all.
      {{0, 1, 2, 6, 7}, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.glueX << c.glueY << " " << c.marks.size());
    KindsPage page;
    auto* box = page.root.Add<TestBox>(1);
    for (int index : c.marks) box->m_ShapePoints.ElementAt(index).GuideMark = 1;
    // Glue on an axis is represented by a compiled formula in that axis's origin cell; an axis
    // without one counts as having lost its glue.
    if (c.glueX) {
      box->m_Cells.OriginX.SetFormula("Width*0.5");
      ASSERT_TRUE(box->m_Cells.OriginX.CompileFormula(box));
    }
    if (c.glueY) {
      box->m_Cells.OriginY.SetFormula("Height*0.5");
      ASSERT_TRUE(box->m_Cells.OriginY.CompileFormula(box));
    }
    box->UpdateHandleState();
    EXPECT_EQ(c.left, Marks(*box));
  }
}

TEST(RepaintHandleState, ExtentIsTheBoundsWithTheFrameWhenHandlesShow) {
  KindsPage page;
  auto* box = page.root.Add<TestBox>(1);
  box->m_TypeWord &= ~(ShowShapeHandles | ShowAlignBox);
  // A quarter turn about the left top: the frame covers x 10..50, y 50..150.
  box->m_Cells.Width.SetDouble(100);
  box->m_Cells.Height.SetDouble(40);
  box->m_Cells.LocPinX.SetDouble(0);
  box->m_Cells.LocPinY.SetDouble(0);
  box->m_Cells.OriginX.SetDouble(50);
  box->m_Cells.OriginY.SetDouble(50);
  box->m_Cells.Angle.SetDouble(std::numbers::pi / 2);
  // Geometry smaller than the frame, its corners in reverse order.
  box->SetBoundsCorners(CDoublePoint(40, 70), CDoublePoint(20, 60));
  box->UpdateHandleState();
  ExpectRect(CDoubleRect(18, 42, 58, 72), box->m_ExtentRect);
  // Each flag is cleared again at the end of its pass, so each is shown to be enough on its own.
  for (UINT flag : {ShowShapeHandles, ShowAlignBox}) {
    box->m_TypeWord |= flag;
    box->UpdateHandleState();
    ExpectRect(CDoubleRect(8, 52, 48, 152), box->m_ExtentRect);
    box->m_TypeWord &= ~flag;
  }
}

// A topic whose text top right corner is at (200, 0), its bounds at
// (0, 0)..(10, 10), on a context of one page unit per pixel.
struct RepaintTopic : ::testing::Test {
  // The handle flags are switched off so that the frame, which is as wide as the text, does not
  // enlarge the extent and hide what the connection points and icons add.
  void SetUp() override {
    page.context.SetResolution(1, 1);
    page.context.UpdateScale();
    t.text.GetFormulaCell(TextBlockCell::TextWidth)->SetDouble(200);
    t.topic->m_TypeWord &= ~(ShowShapeHandles | ShowAlignBox);
    t.topic->SetBoundsCorners(t.topic->m_BoundsCorner1, CDoublePoint(10, 10));
  }
  // The page must be declared before the topic: members are built in this order and destroyed in
  // reverse, and the topic is built into the page's root.
  KindsPage page;
  LinkedTopic t{page.root, 3, 1};
};

TEST_F(RepaintTopic, NothingWithoutBoundsOrContext) {
  // The connection point would add an area by itself, so an empty dirty rectangle proves that
  // empty bounds stop the whole repaint, not just the extent's part.
  t.topic->AddConnectionPoint(new CConnectionPointRow);
  t.topic->SetBoundsCorners(t.topic->m_BoundsCorner1, CDoublePoint());
  t.topic->InvalidateArea();
  EXPECT_TRUE(page.context.m_DirtyRect.IsNull());
  TestBox loose;
  loose.SetBoundsCorners(loose.m_BoundsCorner1, CDoublePoint(5, 5));
  loose.InvalidateArea();
  EXPECT_TRUE(loose.m_ExtentRect.IsNull());
}

TEST_F(RepaintTopic, ExtentAndConnectionPoints) {
  auto* row = new CConnectionPointRow;
  // The point (30, -20) covers one unit on each side, x 29..31 and y -21..-19. Joined with the
  // extent -2..12 it moves only the right edge to 31 and the top to -21.
  row->X.SetDouble(30);
  row->Y.SetDouble(-20);
  t.topic->AddConnectionPoint(row);
  t.topic->InvalidateArea();
  ExpectRect(CDoubleRect(-2, 31, -21, 12), page.context.m_DirtyRect);
}

TEST_F(RepaintTopic, IconStripIsAsWideAsItsIcons) {
  // The strip starts at the text's right edge, 200. One icon ends at 200 + 10 + 5 + 1 = 216, two
  // at 200 + 2 * 15 + 1 = 231. The top also moves, from -2 to -5, as soon as there is an icon.
  struct Case {
    bool note, link;
    double right;
  } cases[] = {
      {false, false, 12},
      // Each icon is 10 pixels and 5 scale units; one pixel either side.
      {true, false, 216},
      {false, true, 216},
      {true, true, 231},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.note << c.link);
    // The dirty rectangle only grows as areas are added, so it is emptied before each case.
    page.context.m_DirtyRect = CDoubleRect();
    t.topic->Extras().m_Description = c.note ? "note" : "";
    // The link set through the topic is held by its figure, so it is removed there before the next
    // case. The last case leaves its link in place for the check after the loop.
    delete t.figure->m_pHyperlink;
    t.figure->m_pHyperlink = nullptr;
    if (c.link) t.topic->SetHyperlinkFromText("x.org", 3);
    t.topic->InvalidateArea();
    const bool icons = c.note || c.link;
    ExpectRect(CDoubleRect(-2, c.right, icons ? -5 : -2, 12), page.context.m_DirtyRect);
  }
  // A link of kind -1 shows no icon.
  page.context.m_DirtyRect = CDoubleRect();
  t.topic->Extras().m_Description = "";
  t.figure->m_pHyperlink->m_Kind = -1;
  t.topic->InvalidateArea();
  EXPECT_DOUBLE_EQ(12, page.context.m_DirtyRect.right);
}

TEST(RepaintAttached, AnAttachedObjectRepaintsItsTopicBox) {
  KindsPage page;
  // The expected left edge 80 equals the x of the point passed last, which lies outside the
  // rectangle's 100..200. The top edge is the rectangle's 50 itself: the topic's area gets no
  // margin of 2, unlike the picture's own.
  TestGroup* topic = topic_kinds::PlaceTopic(page.root, 3, 1, CDoubleRect(100, 200, 50, 90), {80, 70});
  auto* picture = page.root.Add<TestBox>(2);
  picture->m_TypeWord &= ~(ShowShapeHandles | ShowAlignBox);
  picture->SetBoundsCorners(CDoublePoint(300, 300), CDoublePoint(310, 310));
  picture->InvalidateArea();
  ExpectRect(CDoubleRect(298, 312, 298, 312), page.context.m_DirtyRect);
  picture->SetElementType(24);
  picture->m_pAttachedTo = topic;
  // Emptied again, so that the second result holds only what the attached picture adds by itself.
  page.context.m_DirtyRect = CDoubleRect();
  picture->InvalidateArea();
  ExpectRect(CDoubleRect(80, 312, 50, 312), page.context.m_DirtyRect);
}

// Text block and hooks that show what the handle area asks of them.
struct ToolTextBlock : FakeTextBlock {
  // This rectangle and the anchor point below have different extremes, so the resulting area shows
  // which of the two was asked for. The anchor counts with one unit around it: y -80 gives the top
  // edge -81.
  CDoubleRect* GetDeviceRect(CDoubleRect* out) override {
    *out = CDoubleRect(5, 50, 6, 60);
    return out;
  }
  CDoublePoint* GetAnchorPoint(CDoublePoint* out) override {
    *out = CDoublePoint(70, -80);
    return out;
  }
};

// Records which tools reach each hook. The extra hook also adds a far rectangle, so it appears in
// every expected area; where nothing else was added, the area is exactly that rectangle, which
// shows that the empty start does not count as a point.
struct ToolBox : TestBox {
  void AddVertexHandleArea(CDoubleRect& rect, int tool) override { vertexTools.push_back(tool); }
  void AddExtraHandleArea(CDoubleRect& rect, int tool) override {
    extraTools.push_back(tool);
    rect.Union(rect, CDoubleRect(1000, 1001, 1000, 1001));
  }
  std::vector<int> vertexTools;
  std::vector<int> extraTools;
};

TEST(RepaintToolHandles, AreaPerTool) {
  KindsPage page;
  ToolTextBlock text;
  auto* box = page.root.Add<ToolBox>(1);
  box->m_Cells.LocPinX.SetDouble(3);
  box->m_Cells.LocPinY.SetDouble(4);
  box->m_Cells.OriginX.SetDouble(20);
  box->m_Cells.OriginY.SetDouble(30);
  // Called after the pin cells are set, because the local offset is derived from them. The pin
  // then lies on the page at the origin (20, 30), and tool 1 shows it as 19..21 by 29..31,
  // whatever the local pin (3, 4) is.
  box->ResetChildOffset();
  struct Case {
    int tool;
    bool withText;
    CDoubleRect area;
    bool vertices;
  } cases[] = {
      {0, true, {1000, 1001, 1000, 1001}, false},
      {1, false, {19, 1001, 29, 1001}, false},
      {2, false, {1000, 1001, 1000, 1001}, false},
      {2, true, {5, 1001, 6, 1001}, false},
      // The text box tool adds the anchor point too.
      {3, true, {5, 1001, -81, 1001}, false},
      {8, true, {1000, 1001, 1000, 1001}, false},
      {5, true, {1000, 1001, 1000, 1001}, true},
      {6, true, {1000, 1001, 1000, 1001}, true},
      {7, true, {1000, 1001, 1000, 1001}, true},
      {9, true, {1000, 1001, 1000, 1001}, true},
      {14, true, {1000, 1001, 1000, 1001}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    box->m_pText = c.withText ? &text : nullptr;
    // The same box serves all cases, so the recorded calls are cleared to let each comparison see
    // one call only.
    box->vertexTools.clear();
    box->extraTools.clear();
    CDoubleRect area;
    box->AddToolHandleArea(area, c.tool);
    ExpectRect(c.area, area);
    EXPECT_EQ(c.vertices ? std::vector<int>{c.tool} : std::vector<int>{}, box->vertexTools);
    EXPECT_EQ(std::vector<int>{c.tool}, box->extraTools);
  }
}

TEST(RepaintToolHandles, ControlHandlesAndLineEnds) {
  KindsPage page;
  auto* group = page.root.Add<TestGroup>(1);
  group->m_Cells.Width.SetDouble(100);
  group->m_Cells.Height.SetDouble(100);
  group->m_Cells.LocPinX.SetDouble(0);
  group->m_Cells.LocPinY.SetDouble(0);
  group->m_Cells.OriginX.SetDouble(500);
  group->m_Cells.OriginY.SetDouble(600);
  // Passes the group's position down before the handles are asked for. The line's ends (10, 20)
  // and (30, 40) then lie on the page at (510, 620) and (530, 640), each with one unit around it.
  page.root.SetWorldTransform(nullptr);
  auto* line = group->Add<TestLine>(2);
  line->LineEnds().BeginX.SetDouble(10);
  line->LineEnds().BeginY.SetDouble(20);
  line->LineEnds().EndX.SetDouble(30);
  line->LineEnds().EndY.SetDouble(40);
  CDoubleRect ends;
  line->AddToolHandleArea(ends, 0);
  ExpectRect(CDoubleRect(509, 531, 619, 641), ends);

  auto* box = page.root.Add<TestBox>(3);
  box->m_Cells.LocPinX.SetDouble(0);
  box->m_Cells.LocPinY.SetDouble(0);
  auto* control = new CControlRow;
  control->X.SetDouble(7);
  control->Y.SetDouble(8);
  box->AddControlRow(control);
  CDoubleRect none;
  // The flag decides whether control handles count: without it the area stays null although the
  // box has a control row, and with it the point (7, 8) gives 6..8 by 7..9.
  box->m_TypeWord &= ~ShowControlHandles;
  box->AddToolHandleArea(none, 0);
  EXPECT_TRUE(none.IsNull());
  box->m_TypeWord |= ShowControlHandles;
  CDoubleRect controls;
  box->AddToolHandleArea(controls, 0);
  ExpectRect(CDoubleRect(6, 8, 7, 9), controls);
}

}  // namespace
