// Selected points: the rights to move them, arrow-key nudges of resize
// handles and control points, and the selection and hover frames.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// A box that counts what its feedback operations were asked to draw.
class TracingBox : public TestBox {
 public:
  // The list is borrowed, not owned, and several boxes may share one, in which case its order is
  // the order in which they were traced. Without a list, tracing leaves no record.
  explicit TracingBox(std::vector<CMapObject*>* traced = nullptr) : m_pTraced(traced) {}
  // Keeps the style instead of drawing, so a test can see both whether feedback was requested and
  // with which style.
  void DrawDragFeedback(int style) override { feedback.push_back(style); }
  void TraceOutline() override {
    if (m_pTraced != nullptr) m_pTraced->push_back(this);
  }
  std::vector<int> feedback;

 private:
  std::vector<CMapObject*>* m_pTraced;
};

// A 200 × 100 box, pin in the middle at (300, 200).
class PointNudges : public ::testing::Test {
 protected:
  // The box covers (200, 150) to (400, 250). Handles run from 0 at the top left down the left
  // side, along the bottom and up the right side: 1 is the middle of the left side, 2 the bottom
  // left, 3 the bottom, 4 the bottom right, 5 the right, 6 the top right and 7 the top.
  void SetUp() override {
    box = page.root.Add<TestBox>(1);
    box->m_Cells.Width.SetDouble(200);
    box->m_Cells.Height.SetDouble(100);
    box->m_Cells.LocPinX.SetDouble(100);
    box->m_Cells.LocPinY.SetDouble(50);
    box->m_Cells.OriginX.SetDouble(300);
    box->m_Cells.OriginY.SetDouble(200);
    box->ResetChildOffset();
    box->UpdateHandlePoints();
  }
  // Returns where the handle would go without moving the box, so successive nudges in a test all
  // start from the same place.
  CDoublePoint Nudge(int handle, double dx, double dy) {
    const double delta[2] = {dx, dy};
    return box->NudgeHandlePosition(delta, handle);
  }
  KindsPage page;
  TestBox* box = nullptr;
};

TEST_F(PointNudges, MovingRightsByPointKind) {
  auto* line = page.root.Add<TestLine>(2);
  struct Case {
    CMapObject* object;
    int protection;
    UINT display;
    int kind, index;
    bool movable;
  };
  const UINT both = ShowShapeHandles | ShowControlHandles;
  // For kind 1 the index decides which lock matters: LockWidth stops the right side 5 and the
  // corner 2 but not the bottom 3, and LockAspect extends a height lock to the left side 1. Kind 3
  // stands for line ends, so a box has none, and LockBegin stops index 0 only. Kinds 1 and 9 also
  // need their own display flag, while kind 7 moves even with no flag set and both size locks on.
  const Case cases[] = {
      {box, 0, both, 0, 0, true},
      {box, LockVertex, both, 0, 0, false},
      {box, 0, both, 1, 4, true},
      {box, 0, ShowControlHandles, 1, 4, false},
      {box, LockWidth, both, 1, 5, false},
      {box, LockWidth, both, 1, 3, true},
      {box, LockWidth, both, 1, 2, false},
      {box, LockAspect | LockHeight, both, 1, 1, false},
      {line, 0, both, 1, 3, true},
      {line, 0, both, 1, 1, false},
      {line, LockHeight, both, 1, 7, false},
      {box, 0, both, 2, 2, true},
      {box, 0, both, 2, 3, false},
      {box, LockRotate, both, 2, 2, false},
      {line, 0, both, 2, 1, true},
      {line, 0, both, 2, 3, false},
      {line, LockBegin, both, 3, 0, false},
      {line, LockBegin, both, 3, 1, true},
      {box, 0, both, 3, 0, false},
      {box, 0, both, 4, -1, true},
      {line, 0, both, 4, -1, false},
      {box, LockRotate, both, 4, -1, false},
      {box, 0, both, 5, 0, false},  // no text block
      {box, 0, both, 9, 0, true},
      {box, 0, ShowShapeHandles, 9, 0, false},
      {box, LockWidth | LockHeight, 0, 7, 0, true},
  };
  for (const Case& c : cases) {
    // Both words are replaced rather than added to, so no lock or display flag carries over from
    // the previous row.
    c.object->m_Protection = c.protection;
    c.object->m_TypeWord = c.display;
    EXPECT_EQ(c.object->CanMovePoint(c.kind, c.index), c.movable)
        << "kind " << c.kind << " index " << c.index << " protection " << c.protection
        << (c.object == line ? " line" : " box");
  }
  // A handle that is not in use cannot be moved, even with nothing locked and the shape handles
  // shown.
  box->m_ShapePoints.ElementAt(6).InUse = 0;
  box->m_Protection = 0;
  box->m_TypeWord = ShowShapeHandles;
  EXPECT_FALSE(box->CanMovePoint(1, 6));
  FakeTextBlock text;
  box->m_pText = &text;
  EXPECT_TRUE(box->CanMovePoint(6, 0));
  // Hiding the connection points on the drawing takes away the right to move them, whatever the
  // object's own settings.
  page.drawing.m_ShowConnectionPoints = 0;
  EXPECT_FALSE(box->CanMovePoint(8, 0));
}

TEST_F(PointNudges, SideHandlesSlideAlongTheirAxis) {
  // Handle 5 starts at (400, 200) and takes only the horizontal part of the nudge, so 10 to the
  // right gives 410 and 10 down gives no change.
  EXPECT_EQ(Nudge(5, 10, 0), CDoublePoint(410, 200));
  EXPECT_EQ(Nudge(5, 0, 10), CDoublePoint(400, 200));
  EXPECT_EQ(Nudge(3, 0, -10), CDoublePoint(300, 240));
  // Index 8 is past the last handle. It answers with the box's top left corner and ignores the
  // nudge.
  EXPECT_EQ(Nudge(8, 10, 0), CDoublePoint(200, 150));
  // Turned a quarter: the x axis of the box runs down the page.
  box->m_Cells.Angle.SetDouble(std::numbers::pi / 2);
  // After the quarter turn the right side handle lies 100 below the pin, at (300, 300). A nudge
  // down now runs along the box's width and gives (300, 310).
  const CDoublePoint turned = Nudge(5, 0, 10);
  EXPECT_NEAR(turned.x, 300, 1e-9);
  EXPECT_NEAR(turned.y, 310, 1e-9);
  box->m_Cells.Angle.SetDouble(0);
  // A width guarded by a user formula may not be changed by a nudge, so the handle stays at (400,
  // 200).
  box->m_Cells.Width.SetStateBits(CellUserFormula);
  EXPECT_EQ(Nudge(5, 10, 0), CDoublePoint(400, 200));
}

TEST_F(PointNudges, CornersMoveFreelyOrAlongTheDiagonal) {
  EXPECT_EQ(Nudge(4, 10, 0), CDoublePoint(410, 250));
  box->m_Protection = LockAspect;
  // The box is twice as wide as high, so 10 across brings 5 along y, outwards for a corner moved
  // away from the box. For handle 0, 10 down brings 20 across: (200, 150) becomes (220, 160).
  EXPECT_EQ(Nudge(4, 10, 0), CDoublePoint(410, 255));
  EXPECT_EQ(Nudge(6, 10, 0), CDoublePoint(410, 145));
  EXPECT_EQ(Nudge(0, 0, 10), CDoublePoint(220, 160));
  // A guarded side stops the corner in that direction, and with locked
  // proportions in every direction.
  box->m_Protection = 0;
  box->m_Cells.Height.SetStateBits(CellUserFormula);
  EXPECT_EQ(Nudge(2, 0, 10), CDoublePoint(200, 250));
  EXPECT_EQ(Nudge(2, 10, 0), CDoublePoint(210, 250));
  box->m_Protection = LockAspect;
  // Along the diagonal a change in width needs a change in height. With the height guarded, even
  // the horizontal nudge that worked a moment ago is refused.
  EXPECT_EQ(Nudge(2, 10, 0), CDoublePoint(200, 250));
}

TEST_F(PointNudges, ControlPointsSlideAlongTheirFreeAxis) {
  // The test keeps the pointer after adding the row, because it changes the row's behaviours
  // between nudges.
  auto* row = new CControlRow;
  row->X.SetDouble(50);
  row->Y.SetDouble(20);
  box->AddControlRow(row);
  const double right[2] = {10, 0};
  const double down[2] = {0, 10};
  // Local (50, 20) lies at page (250, 170), measured from the box's top left corner at (200, 150).
  EXPECT_EQ(box->NudgeControlPosition(right, 0), CDoublePoint(260, 170));
  // This behaviour fixes the point's local x and leaves y free, so only the nudge down still has
  // an effect.
  row->XBehaviour.SetValue(6);
  EXPECT_EQ(box->NudgeControlPosition(right, 0), CDoublePoint(250, 170));
  EXPECT_EQ(box->NudgeControlPosition(down, 0), CDoublePoint(250, 180));
  // Turned a quarter, the free local y runs along the page's x.
  box->m_Cells.Angle.SetDouble(std::numbers::pi / 2);
  CDoublePoint start;
  box->LocalToWorld(&start, CDoublePoint(50, 20));
  // The page nudge is converted to local axes before the fixed one is dropped, then converted
  // back. A nudge to the right is a pure local y movement here and goes through in full, while a
  // nudge down is pure local x and is lost.
  const CDoublePoint moved = box->NudgeControlPosition(right, 0);
  EXPECT_NEAR(moved.x, start.x + 10, 1e-9);
  EXPECT_NEAR(moved.y, start.y, 1e-9);
  const CDoublePoint stuck = box->NudgeControlPosition(down, 0);
  EXPECT_NEAR(stuck.x, start.x, 1e-9);
  EXPECT_NEAR(stuck.y, start.y, 1e-9);
  // With both axes fixed, the nudge returns the starting point.
  row->YBehaviour.SetValue(1);
  EXPECT_EQ(box->NudgeControlPosition(right, 0), start);
}

TEST(PointFrames, IdleFeedbackOnlyWithoutADrag) {
  TracingBox box;
  box.DrawIdleFeedback(2);
  // Any drag part other than 0 means a drag is in progress. Idle feedback must then stay silent,
  // so style 4 is never recorded.
  box.m_DragPart = 3;
  box.DrawIdleFeedback(4);
  EXPECT_EQ(box.feedback, std::vector<int>{2});
}

TEST(PointFrames, SubtreePathsWalkAttachedObjectsAndChildren) {
  std::vector<CMapObject*> traced;
  TracingBox top(&traced), child(&traced), grandchild(&traced), attached(&traced);
  top.m_pAttachedObjects = new CMapObjectArray;
  top.m_pAttachedObjects->Add(&attached);
  ASSERT_TRUE(top.AddChildNoUndo(&child, false));
  ASSERT_TRUE(child.AddChildNoUndo(&grandchild, false));
  top.DrawSubtreePaths();
  // An object comes first, then what is attached to it, then its children, each followed by its
  // own subtree.
  EXPECT_EQ(traced, (std::vector<CMapObject*>{&top, &attached, &child, &grandchild}));
  // The objects live on the stack and are destroyed in reverse order, so parents outlive their
  // children. The links are cut first, or a parent would be left pointing at objects already gone.
  top.m_pAttachedObjects->RemoveAll();
  child.DetachFromTree();
  grandchild.DetachFromTree();
}

// A text block that draws its frame as a line, so the pen shows.
struct FramingText : FakeTextBlock {
  // The line style is read at the moment of drawing, since the caller restores it afterwards. The
  // line runs along y = 5 from x = 2 to 30, so the pixel at (10, 5) shows the pen's colour.
  void DrawFrame(int style) override {
    styles.push_back(style);
    if (gdi != nullptr) {
      lineStyles.push_back(gdi->m_LineStyle);
      gdi->MoveTo(2, 5);
      gdi->LineTo(30, 5);
    }
  }
  CGdiOutputDevice* gdi = nullptr;
  std::vector<int> styles;
  std::vector<int> lineStyles;
};

TEST(PointFrames, TopicFrameIsRedAndRestoresPenAndStyle) {
  KindsPage page;
  CDC dc;
  // A raster DC is used because the test reads back a pixel; the white background makes the red
  // frame stand out.
  dc.Attach(CreateRasterDC(40, 20, RGB(255, 255, 255)));
  page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&dc));
  auto* gdi = static_cast<CGdiOutputDevice*>(page.context.GetOutputDevice());
  FramingText text;
  text.gdi = gdi;
  auto* topic = page.root.Add<TestBox>(1);
  topic->m_pText = &text;
  topic->SetElementType(2);
  // An unusual starting style shows that the old value is put back, rather than a default written:
  // the frame is drawn with 1 and 7 must return.
  gdi->m_LineStyle = 7;
  HGDIOBJ before = GetCurrentObject(dc.m_hDC, OBJ_PEN);
  topic->DrawTopicFrame();
  EXPECT_EQ(text.styles, std::vector<int>{5});
  EXPECT_EQ(text.lineStyles, std::vector<int>{1});
  EXPECT_EQ(dc.GetPixel(10, 5), RGB(250, 0, 0));
  EXPECT_EQ(gdi->m_LineStyle, 7);
  EXPECT_EQ(GetCurrentObject(dc.m_hDC, OBJ_PEN), before);
  // An object that is not a topic draws its outline instead.
  topic->SetElementType(0);
  topic->DrawTopicFrame();
  // The count stays at 1 because the text block's frame is not used for an object of type 0.
  EXPECT_EQ(text.styles.size(), 1u);
  // The DC is declared after the page and so is destroyed first; the device owned by the page must
  // let go of it before that.
  gdi->SetDC(nullptr);
}

}  // namespace
