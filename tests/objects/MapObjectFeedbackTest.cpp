// Drag feedback: the recorded outlines of boxes, branch topics, thin and
// resize frames, rubber bands, ties of attached objects and the cross of an
// object of no size; the device state the feedback leaves; and exclusive-or
// drawing erasing itself on the raster backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;
using Calls = std::vector<std::string>;

// Page units and device pixels one to one.
struct PixelContext : FakePageContext {
  PixelContext() {
    m_PixelsPerUnitX = m_PixelsPerUnitY = 1.0;
    m_UnitsPerPixelX = m_UnitsPerPixelY = 1.0;
  }
};

class FeedbackPage {
 public:
  explicit FeedbackPage(HDC dc) {
    context.page = &page;
    context.SetCurrentPage(&page);
    context.drawing = &drawing;
    context.SetDrawing(&drawing);
    root.SetPageContext(&context);
    page.root = &root;
    this->dc.Attach(dc);
    context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&this->dc));
  }
  ~FeedbackPage() {
    device()->SetDC(nullptr);
    page.root = nullptr;
  }
  FeedbackPage(const FeedbackPage&) = delete;
  FeedbackPage& operator=(const FeedbackPage&) = delete;

  CGdiOutputDevice* device() { return static_cast<CGdiOutputDevice*>(context.GetOutputDevice()); }

  // A w x h box whose pin sits in its middle at (x, y).
  TestBox* AddBox(double x, double y, double w, double h) {
    auto* box = root.Add<TestBox>();
    box->m_Cells.Width.SetDouble(w);
    box->m_Cells.Height.SetDouble(h);
    box->m_Cells.LocPinX.SetDouble(w / 2);
    box->m_Cells.LocPinY.SetDouble(h / 2);
    box->m_Cells.OriginX.SetDouble(x);
    box->m_Cells.OriginY.SetDouble(y);
    box->ResetChildOffset();
    box->UpdateHandlePoints();
    return box;
  }
  TestLine* AddLine(double x1, double y1, double x2, double y2) {
    auto* line = root.Add<TestLine>();
    line->LineEnds().BeginX.SetDouble(x1);
    line->LineEnds().BeginY.SetDouble(y1);
    line->LineEnds().EndX.SetDouble(x2);
    line->LineEnds().EndY.SetDouble(y2);
    return line;
  }

  // The recorded calls since the last take, with the pen and raster
  // operation each line was drawn with.
  Calls Take() {
    Calls calls = GetRecordedCalls(dc.m_hDC);
    ClearRecordedCalls(dc.m_hDC);
    return calls;
  }

  FakeDrawing drawing;
  FakePage page;
  PixelContext context;
  TestGroup root;
  CDC dc;
};

class FeedbackRecording : public ::testing::Test {
 protected:
  FeedbackRecording() : page(CreateRecordingDC(1000, 1000)) {}
  FeedbackPage page;
};

TEST_F(FeedbackRecording, BoxOutlineInTheFeedbackPenOrTheCallersPen) {
  TestBox* box = page.AddBox(300, 200, 200, 100);
  // A device dash pattern would break the outline into pieces.
  page.device()->m_LineStyle = 6;
  page.Take();
  box->DrawDragFeedback(3);
  const Calls dotted = page.Take();
  EXPECT_EQ(page.device()->m_LineStyle, 6);
  ASSERT_EQ(dotted.size(), 7u);
  EXPECT_EQ(dotted.front(), "SelectObject(pen(dot,1,#969696))");
  EXPECT_EQ(Calls(dotted.begin() + 1, dotted.end() - 1),
            (Calls{"MoveTo(200,150)", "LineTo(200,250) pen(dot,1,#969696)", "LineTo(400,250) pen(dot,1,#969696)",
                   "LineTo(400,150) pen(dot,1,#969696)", "LineTo(200,150) pen(dot,1,#969696)"}));
  EXPECT_EQ(dotted.back().rfind("SelectObject(pen(solid", 0), 0u) << dotted.back();

  // Any other kind draws with whatever pen is selected.
  box->DrawDragFeedback(5);
  const Calls plain = page.Take();
  EXPECT_EQ(page.device()->m_LineStyle, 6);
  ASSERT_EQ(plain.size(), 5u);
  EXPECT_EQ(plain[0], "MoveTo(200,150)");
  EXPECT_EQ(plain[2].rfind("LineTo(400,250) pen(solid", 0), 0u) << plain[2];
}

TEST_F(FeedbackRecording, FramesUnderHalfAPixelAreOneLine) {
  struct Case {
    double w, h;
    Calls lines;
  };
  const Case cases[] = {
      {0.4, 100, {"MoveTo(300,150)", "LineTo(300,250)"}},
      {0.5, 100, {"MoveTo(300,150)", "LineTo(300,250)"}},
      {200, 0.3, {"MoveTo(200,200)", "LineTo(400,200)"}},
      {0.6, 100, {"MoveTo(300,150)", "LineTo(300,250)", "LineTo(300,250)", "LineTo(300,150)", "LineTo(300,150)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    TestBox* box = page.AddBox(300, 200, c.w, c.h);
    page.Take();
    box->DrawOutline();
    Calls calls = page.Take();
    for (std::string& call : calls) call = call.substr(0, call.find(' '));
    EXPECT_EQ(calls, c.lines);
  }
}

TEST_F(FeedbackRecording, ResizingDrawsTheDragFrame) {
  TestBox* box = page.AddBox(300, 200, 200, 100);
  box->m_DragPart = HIT_RESIZE_HANDLE;
  box->Extras().m_DragFrameWidth = 50;
  box->Extras().m_DragFrameHeight = 30;
  box->Extras().m_DragFrameOrigin = CDoublePoint(10, 20);
  box->m_Cells.FlipX.SetDouble(1);
  page.Take();
  box->DrawDragFeedback(5);
  Calls calls = page.Take();
  for (std::string& call : calls) call = call.substr(0, call.find(' '));
  // The frame runs from its origin, mirrored by the flip.
  EXPECT_EQ(calls, (Calls{"MoveTo(10,20)", "LineTo(10,50)", "LineTo(-40,50)", "LineTo(-40,20)", "LineTo(10,20)"}));
}

// Control rows 1 and 2 of a topic and the end of its last member; the
// topic's frame is the page's.
TestGroup* BranchTopic(FeedbackPage& page, int type, CDoublePoint p1, CDoublePoint p2, CDoublePoint p3) {
  TestGroup* topic = TopicBuilder::Build(page.root, type, 1, nullptr);
  topic->GetControlRow(0)->X.SetDouble(p1.x);
  topic->GetControlRow(0)->Y.SetDouble(p1.y);
  topic->GetControlRow(1)->X.SetDouble(p2.x);
  topic->GetControlRow(1)->Y.SetDouble(p2.y);
  topic->m_Members.back()->LineEnds().EndX.SetDouble(p3.x);
  topic->m_Members.back()->LineEnds().EndY.SetDouble(p3.y);
  return topic;
}

TEST_F(FeedbackRecording, BranchTopicsDrawTheirBranch) {
  struct Case {
    int type;
    CDoublePoint p1, p2, p3;
    Calls lines;
  };
  const Case cases[] = {
      // The end lies back toward the parent: it is mirrored about row 2.
      {2, {100, 50}, {150, 50}, {120, 80}, {"MoveTo(100,50)", "LineTo(150,50)", "LineTo(180,80)"}},
      {17, {100, 50}, {50, 50}, {70, 80}, {"MoveTo(100,50)", "LineTo(50,50)", "LineTo(30,80)"}},
      {12, {100, 50}, {150, 50}, {190, 80}, {"MoveTo(100,50)", "LineTo(150,50)", "LineTo(190,80)"}},
      {13, {100, 50}, {150, 50}, {120, 80}, {"MoveTo(100,50)", "LineTo(150,50)"}},
      {16, {100, 50}, {150, 60}, {120, 80}, {"MoveTo(100,50)", "LineTo(150,60)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TestGroup* topic = BranchTopic(page, c.type, c.p1, c.p2, c.p3);
    page.Take();
    topic->DrawOutline();
    Calls calls = page.Take();
    for (std::string& call : calls) call = call.substr(0, call.find(' '));
    EXPECT_EQ(calls, c.lines);
  }
}

TEST_F(FeedbackRecording, DamagedTopicDrawsItsFrame) {
  TestGroup* noRows = page.root.Add<TestGroup>();
  noRows->SetElementType(2);
  noRows->AddControlRow(new CControlRow);
  noRows->Add<TestBox>();
  TestGroup* noMembers = page.root.Add<TestGroup>();
  noMembers->SetElementType(2);
  noMembers->AddControlRow(new CControlRow);
  noMembers->AddControlRow(new CControlRow);
  for (TestGroup* topic : {noRows, noMembers}) {
    topic->m_Cells.Width.SetDouble(100);
    topic->m_Cells.Height.SetDouble(40);
    page.Take();
    topic->DrawOutline();
    EXPECT_EQ(page.Take().size(), 5u);
  }
}

TEST_F(FeedbackRecording, RubberBandIsWhiteDotsOverTransparentGaps) {
  TestLine* line = page.AddLine(10, 20, 110, 70);
  CPen callers(PS_SOLID, 3, RGB(0, 0, 255));
  CGdiObject* original = page.device()->SelectObject(&callers);
  page.device()->m_LineStyle = 7;
  for (int part : {DRAG_NEW_LINE, HIT_END_POINT}) {
    SCOPED_TRACE(part);
    line->m_DragPart = part;
    page.Take();
    line->DrawDragPartFeedback();
    EXPECT_EQ(page.Take(), (Calls{"SelectObject(pen(dot,1,#FFFFFF))", "SetBkMode(TRANSPARENT)", "MoveTo(10,20)",
                                  "LineTo(110,70) pen(dot,1,#FFFFFF)", "SetBkMode(OPAQUE)",
                                  "SelectObject(pen(solid,3,#0000FF))"}));
    EXPECT_EQ(page.dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(page.device()->m_LineStyle, 7);
  }
  page.device()->SelectObject(original);
}

TEST_F(FeedbackRecording, DragPartsChooseTheirFeedback) {
  TestBox* box = page.AddBox(300, 200, 200, 100);
  box->m_DragPart = -1;
  page.Take();
  box->DrawDragPartFeedback();
  EXPECT_TRUE(page.Take().empty());

  // Moving, and a part with no feedback of its own, draw the frame.
  for (int part : {DRAG_MOVE, 5}) {
    box->m_DragPart = part;
    box->DrawDragPartFeedback();
    Calls calls = page.Take();
    ASSERT_EQ(calls.size(), 5u) << part;
    EXPECT_EQ(calls[0], "MoveTo(200,150)");
  }

  // Nothing shows for an object on a hidden layer, resizing or not.
  box->m_LayerIndex = 2;
  page.drawing.SetLayerVisible(2, 0);
  for (int part : {DRAG_MOVE, HIT_RESIZE_HANDLE}) {
    box->m_DragPart = part;
    box->DrawDragPartFeedback();
    EXPECT_TRUE(page.Take().empty()) << part;
  }
  page.drawing.SetLayerVisible(2, 1);
  box->m_DragPart = DRAG_MOVE;
  box->DrawDragPartFeedback();
  EXPECT_EQ(page.Take().size(), 5u);

  // An object of no size is a 15 x 15 cross on its pin.
  TestBox* dot = page.AddBox(40, 60, 0, 0);
  dot->m_DragPart = DRAG_MOVE;
  page.device()->m_LineStyle = 4;
  page.Take();
  dot->DrawDragPartFeedback();
  Calls cross = page.Take();
  for (std::string& call : cross) call = call.substr(0, call.find(' '));
  EXPECT_EQ(cross, (Calls{"MoveTo(40,67)", "LineTo(40,53)", "MoveTo(47,60)", "LineTo(33,60)"}));
  EXPECT_EQ(page.device()->m_LineStyle, 4);

  // A line being moved shows itself from begin to end.
  TestLine* line = page.AddLine(10, 20, 110, 70);
  line->m_DragPart = DRAG_MOVE;
  line->DrawDragPartFeedback();
  Calls band = page.Take();
  for (std::string& call : band) call = call.substr(0, call.find(' '));
  EXPECT_EQ(band, (Calls{"MoveTo(10,20)", "LineTo(110,70)"}));
}

TEST_F(FeedbackRecording, AttachedObjectsAreTiedToTheirTopic) {
  TestBox* topic = page.AddBox(100, 100, 100, 60);  // device rectangle (50, 70)-(150, 130)
  const Calls rectangle{"MoveTo(50,70)", "LineTo(50,130)", "LineTo(150,130)", "LineTo(150,70)", "LineTo(50,70)"};
  auto strip = [](Calls calls) {
    for (std::string& call : calls) call = call.substr(0, call.find(' '));
    return calls;
  };

  TestBox* note = page.AddBox(400, 300, 0, 0);
  note->SetElementType(24);
  note->m_pAttachedTo = topic;
  note->m_DragPart = DRAG_MOVE;
  page.Take();
  note->DrawDragPartFeedback();
  Calls expected = rectangle;
  for (const char* call : {"MoveTo(100,100)", "LineTo(400,300)", "MoveTo(400,307)", "LineTo(400,293)",
                           "MoveTo(407,300)", "LineTo(393,300)"})
    expected.push_back(call);
  EXPECT_EQ(strip(page.Take()), expected);

  // A line glued at its begin is tied to its free end only.
  TestLine* line = page.AddLine(300, 20, 500, 40);
  line->SetElementType(24);
  line->m_pAttachedTo = topic;
  line->m_pGluedBegin = note;
  line->m_DragPart = DRAG_MOVE;
  line->DrawDragPartFeedback();
  expected = rectangle;
  for (const char* call : {"MoveTo(100,100)", "LineTo(500,40)", "MoveTo(300,20)", "LineTo(500,40)"})
    expected.push_back(call);
  EXPECT_EQ(strip(page.Take()), expected);
}

// Exclusive-or feedback drawn a second time puts every pixel back, the
// dotted pens' gaps included.
TEST(FeedbackRaster, DrawnTwiceLeavesTheRasterAsItWas) {
  FeedbackPage page(CreateRasterDC(160, 120, RGB(255, 255, 255)));
  // Something other than paper under the feedback.
  CPen stripes(PS_SOLID, 3, RGB(30, 140, 200));
  CGdiObject* original = page.device()->SelectObject(&stripes);
  for (int y = 5; y < 120; y += 9) {
    page.device()->MoveTo(0, y);
    page.device()->LineTo(160, y + 40);
  }
  page.device()->SelectObject(original);
  auto pixels = [&] {
    std::vector<COLORREF> out;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) out.push_back(page.dc.GetPixel(x, y));
    return out;
  };
  const std::vector<COLORREF> before = pixels();

  TestBox* box = page.AddBox(80, 60, 101, 71);
  TestLine* line = page.AddLine(7, 9, 150, 111);
  line->m_DragPart = DRAG_NEW_LINE;
  page.device()->SetROP2(R2_XORPEN);
  auto draw = [&] {
    box->DrawDragFeedback(3);
    line->DrawDragPartFeedback();
  };
  draw();
  EXPECT_NE(pixels(), before);
  draw();
  EXPECT_EQ(pixels(), before);
  page.device()->SetROP2(R2_COPYPEN);
}

}  // namespace
