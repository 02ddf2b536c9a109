// The drag feedback on the window's pixels: each figure drawn once changes
// every pixel it covers exactly once, drawn twice it leaves the window as it
// was; the resting previews, the drag picture and the auto-scroll redraw.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/PathsAndLinks.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "core/CCharRun.h"
#include "core/CParaRun.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/Input.h"
#include "tests/view/MapViewFixture.h"
#include "tests/view/PaintingSupport.h"

namespace {

using painting_support::ShowFirstPage;
using shape_scene::AddSection;
using shape_scene::Rectangle;
using shape_scene::SetPlain;

constexpr int kWidth = 240;
constexpr int kHeight = 180;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// White XOR the target colour RGB(25, 7, 68).
constexpr COLORREF kTargetOnWhite = RGB(230, 248, 187);

using Pixels = std::set<std::pair<int, int>>;

// The border of the rectangle, both ends of each side included.
Pixels Frame(int left, int top, int right, int bottom) {
  Pixels pixels;
  for (int x = left; x <= right; ++x) pixels.insert({x, top}), pixels.insert({x, bottom});
  for (int y = top; y <= bottom; ++y) pixels.insert({left, y}), pixels.insert({right, y});
  return pixels;
}

Pixels Segment(int x0, int y0, int x1, int y1) {
  Pixels pixels;
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) pixels.insert({x, y});
  return pixels;
}

// A shape whose end of drag fails.
class FailingShape : public CShapeObject {
 public:
  int FinishDrag(void* reserved) override { throw std::runtime_error("glue formulas failed"); }
};

class DragFeedback : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenMapView());
    SetClientSize(m_view, kWidth, kHeight);
    m_document->m_GridShown = FALSE;
    m_document->m_PageBreaksShown = FALSE;
    m_document->m_BackgroundColor = kWhite;
    // Zoom 2.5 at 96 dpi: one pixel per page unit, the page's top-left at
    // the client's, so that page and device points coincide.
    m_root = ShowFirstPage(m_view, 2.5, 0, 0);
    m_context = m_view->GetPageContext();
    m_view->Invalidate(FALSE);
    m_driver.Pump();
  }
  void TearDown() override {
    SetLibrarySelection(nullptr);
    m_view->m_connectorSnapshots.RemoveAll();
    m_context->SetDragMode(0);
    MapViewFixture::TearDown();
  }

  CGdiOutputDevice* Device() { return dynamic_cast<CGdiOutputDevice*>(m_context->GetOutputDevice()); }

  // Runs step with a screen DC on the page context's device, a white XOR
  // pen selected as the drag code selects it.
  void OnScreen(const std::function<void()>& step) {
    CDC* dc = m_view->GetDC();
    Device()->SetDC(dc);
    CPen pen(PS_SOLID, 1, kWhite);
    CPen* oldPen = dc->SelectObject(&pen);
    const int oldRop = dc->SetROP2(R2_XORPEN);
    step();
    dc->SetROP2(oldRop);
    dc->SelectObject(oldPen);
    Device()->SetDC(nullptr);
    m_view->ReleaseDC(dc);
  }

  // The window's pixels once pending paints are done, read in one go.
  std::vector<COLORREF> Snapshot() { return painting_support::WindowPixels(m_driver, m_view, kWidth, kHeight); }
  static COLORREF At(const std::vector<COLORREF>& pixels, int x, int y) { return pixels[y * kWidth + x]; }

  // Exactly the figure's pixels differ from before, each XORed once with
  // colour; the number of wrong pixels, with the first one reported.
  void ExpectOnly(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after, const Pixels& figure,
                  COLORREF colour, const char* what) {
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF was = At(before, x, y);
        const COLORREF expected = figure.count({x, y}) != 0 ? (was ^ colour) & 0xFFFFFF : was;
        if (At(after, x, y) != expected && wrong++ == 0)
          ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << At(after, x, y)
                        << ", expected " << expected;
      }
    }
    EXPECT_EQ(wrong, 0) << what;
  }

  // The changed pixels, all of them changed to colour.
  Pixels Changed(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after, COLORREF colour) {
    Pixels changed;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (At(after, x, y) != At(before, x, y)) {
          EXPECT_EQ(At(after, x, y), colour) << x << ", " << y;
          changed.insert({x, y});
        }
    return changed;
  }

  // A w by h box at (x, y) whose path runs inset units inside its frame,
  // so that the path and the outline are apart.
  CShapeObject* Box(double x, double y, double w, double h, CShapeObject* shape = nullptr, double inset = 0) {
    CShapeObject* box = PlaceMember(m_root, shape != nullptr ? shape : new CShapeObject, x, y, w, h);
    // The pin at the top-left corner, so that the origin is the corner.
    SetPlain(box->m_Cells.LocPinX, 0);
    SetPlain(box->m_Cells.LocPinY, 0);
    AddSection(box, Rectangle(inset, inset, w - inset, h - inset), false);
    const CPointTransform identity;
    box->SetWorldTransform(&identity);
    box->UpdateGeometry();
    return box;
  }

  void SetDrag(int mode, CDoublePoint start, CDoublePoint current, CDoublePoint previous) {
    m_context->SetDragMode(mode);
    m_view->m_ptDragStart = start;
    m_view->m_ptDragCur = current;
    m_view->m_ptDragPrev = previous;
  }

  CGroupObject* m_root = nullptr;
  CPageContext* m_context = nullptr;
};

TEST_F(DragFeedback, CreationFramesDrawEachPixelOnceAndVanishWhenDrawnAgain) {
  const CDoublePoint a(20, 20);
  const std::vector<COLORREF> clean = Snapshot();
  for (int mode : {3, 4, 43}) {
    CShapeObject* placed = Box(150, 100, 20, 20);
    m_view->m_pDragObject = placed;
    // The first feedback (previous point at the start) draws the new frame
    // only; the next erases it and draws the one through the new point.
    SetDrag(mode, a, CDoublePoint(60, 50), a);
    OnScreen([&] { m_view->DrawToolFeedback(); });
    ExpectOnly(clean, Snapshot(), Frame(20, 20, 60, 50), kWhite, "first frame");
    SetDrag(mode, a, CDoublePoint(10, 70), CDoublePoint(60, 50));
    OnScreen([&] { m_view->DrawToolFeedback(); });
    ExpectOnly(clean, Snapshot(), Frame(10, 20, 20, 70), kWhite, "second frame");
    SetDrag(mode, a, CDoublePoint(10, 70), a);
    OnScreen([&] { m_view->DrawToolFeedback(); });
    EXPECT_EQ(Snapshot(), clean) << "mode " << mode;
  }

  // A line-like object to be placed, or a line-like library item picked
  // whatever the object, shows no frame.
  CShapeObject* line = Box(150, 150, 20, 0);
  line->m_Is2D = 0;
  m_view->m_pDragObject = line;
  SetDrag(43, a, CDoublePoint(60, 50), a);
  OnScreen([&] { m_view->DrawToolFeedback(); });
  EXPECT_EQ(Snapshot(), clean);
  m_view->m_pDragObject = Box(150, 100, 20, 20);
  class FlatItem : public ILibrarySelection {
    std::optional<LibraryTemplateInfo> SelectedTemplate() const override { return LibraryTemplateInfo{}; }
  } flat;
  SetLibrarySelection(&flat);
  OnScreen([&] { m_view->DrawToolFeedback(); });
  EXPECT_EQ(Snapshot(), clean);
}

TEST_F(DragFeedback, EllipseAndRubberBandSelection) {
  const std::vector<COLORREF> clean = Snapshot();
  SetDrag(6, CDoublePoint(20, 20), CDoublePoint(80, 60), CDoublePoint(20, 20));
  OnScreen([&] { m_view->DrawToolFeedback(); });
  const Pixels ellipse = Changed(clean, Snapshot(), kBlack);
  ASSERT_FALSE(ellipse.empty());
  for (const auto& [x, y] : ellipse) EXPECT_TRUE(x >= 20 && x < 80 && y >= 20 && y < 60) << x << ", " << y;
  for (std::pair<int, int> extreme : {std::pair{50, 20}, std::pair{20, 40}, std::pair{50, 59}})
    EXPECT_EQ(ellipse.count(extreme), 1u) << extreme.first << ", " << extreme.second;
  OnScreen([&] { m_view->DrawToolFeedback(); });
  EXPECT_EQ(Snapshot(), clean);

  // The rubber band is normalised; the start is the lower right here.
  SetDrag(31, CDoublePoint(90, 70), CDoublePoint(30, 40), CDoublePoint(90, 70));
  OnScreen([&] { m_view->DrawToolFeedback(); });
  ExpectOnly(clean, Snapshot(), Frame(30, 40, 89, 69), kWhite, "rubber band");
  SetDrag(31, CDoublePoint(90, 70), CDoublePoint(50, 20), CDoublePoint(30, 40));
  OnScreen([&] { m_view->DrawToolFeedback(); });
  ExpectOnly(clean, Snapshot(), Frame(50, 20, 89, 69), kWhite, "moved rubber band");
}

TEST_F(DragFeedback, TheFeedbackRectangleIsAFrameOrASingleLineBelowHalfAPixel) {
  struct Case {
    const char* name;
    CDoubleRect bounds;
    Pixels figure;
  } cases[] = {
      {"frame", CDoubleRect(20, 60, 30, 50), Frame(20, 30, 60, 50)},
      {"no width", CDoubleRect(40, 40, 30, 50), Segment(40, 30, 40, 49)},
      {"under half a pixel wide", CDoubleRect(40, 40.4, 30, 50), Segment(40, 30, 40, 49)},
      {"no height", CDoubleRect(20, 60, 30, 30), Segment(20, 30, 59, 30)},
  };
  const std::vector<COLORREF> clean = Snapshot();
  for (const Case& c : cases) {
    m_view->m_rcDragBounds = c.bounds;
    // A dashed style of the device is not used and comes back afterwards.
    Device()->m_LineStyle = 3;
    OnScreen([&] { m_view->DrawRubberBand(); });
    EXPECT_EQ(Device()->m_LineStyle, 3);
    ExpectOnly(clean, Snapshot(), c.figure, kWhite, c.name);
    OnScreen([&] { m_view->DrawRubberBand(); });
    EXPECT_EQ(Snapshot(), clean) << c.name;
  }
  Device()->m_LineStyle = 1;
}

TEST_F(DragFeedback, TargetFramesAreRectanglesBelowElevenPixelsAndRoundedFromThere) {
  m_context->m_Tool = 12;
  const std::vector<COLORREF> clean = Snapshot();
  auto drawTarget = [&](const CRect& target) {
    m_view->m_rcTargetFrame = target;
    OnScreen([&] { m_view->DrawTargetFrame(Device()->GetDC()); });
  };

  // Pen and brush together cover the rectangle, every pixel once.
  drawTarget(CRect(30, 30, 40, 70));
  std::vector<COLORREF> shown = Snapshot();
  for (int y = 30; y < 70; ++y)
    for (int x = 30; x < 40; ++x) ASSERT_EQ(At(shown, x, y), kTargetOnWhite) << x << ", " << y;
  const Pixels plain = Changed(clean, shown, kTargetOnWhite);
  for (const auto& [x, y] : plain) EXPECT_TRUE(x >= 28 && x <= 41 && y >= 28 && y <= 71) << x << ", " << y;
  // The same target again draws nothing; emptying it erases the frame.
  drawTarget(CRect(30, 30, 40, 70));
  EXPECT_EQ(Snapshot(), shown);
  drawTarget(CRect());
  EXPECT_EQ(Snapshot(), clean);

  // Eleven pixels wide: corners of a quarter of the smaller side.
  drawTarget(CRect(30, 30, 90, 70));
  shown = Snapshot();
  for (std::pair<int, int> inside : {std::pair{60, 50}, std::pair{30, 50}, std::pair{60, 30}, std::pair{89, 50}})
    EXPECT_EQ(At(shown, inside.first, inside.second), kTargetOnWhite) << inside.first << ", " << inside.second;
  EXPECT_EQ(At(shown, 30, 30), kWhite) << "the corner is rounded off";
  Changed(clean, shown, kTargetOnWhite);
  // Moving the target erases the old frame and draws the new.
  drawTarget(CRect(30, 30, 40, 70));
  ExpectOnly(clean, Snapshot(), plain, kWhite ^ kTargetOnWhite, "moved target");
  drawTarget(CRect());
  EXPECT_EQ(Snapshot(), clean);
}

TEST_F(DragFeedback, OnlyGluingToolsAndDragsShowTheTargetFrame) {
  CShapeObject* box = Box(150, 100, 20, 20);
  CShapeObject* line = Box(150, 150, 20, 0);
  line->m_Is2D = 0;
  struct Case {
    int tool;
    int mode;
    CMapObject* selected;
    CMapObject* dragObject;
    bool shown;
  } cases[] = {
      {12, 0, nullptr, nullptr, true},  {18, 0, nullptr, nullptr, true},  {20, 0, nullptr, nullptr, true},
      {0, 32, nullptr, nullptr, true},  {0, 34, nullptr, nullptr, true},  {0, 36, nullptr, nullptr, true},
      {0, 45, nullptr, nullptr, true},  {19, 0, line, nullptr, true},     {19, 0, box, nullptr, false},
      {0, 43, nullptr, line, true},     {0, 43, nullptr, box, false},     {0, 0, nullptr, nullptr, false},
      {8, 3, nullptr, nullptr, false},
  };
  const CRect target(30, 30, 40, 70);
  for (const Case& c : cases) {
    m_view->ClearSelection(-1);
    if (c.selected != nullptr) m_view->AddToSelection(c.selected, 0, 1);
    m_view->m_pDragObject = c.dragObject;
    m_context->m_Tool = c.tool;
    m_context->SetDragMode(c.mode);
    m_view->m_rcPrevTargetFrame.SetRectEmpty();
    m_view->m_rcTargetFrame = target;
    OnScreen([&] { m_view->DrawTargetFrame(Device()->GetDC()); });
    EXPECT_EQ(m_view->m_rcPrevTargetFrame.EqualRect(&target) != FALSE, c.shown) << c.tool << " " << c.mode;
    EXPECT_EQ(m_driver.Pixel(m_view->GetSafeHwnd(), 35, 50), c.shown ? kTargetOnWhite : kWhite)
        << c.tool << " " << c.mode;
    if (c.shown) {
      m_view->m_rcTargetFrame.SetRectEmpty();
      OnScreen([&] { m_view->DrawTargetFrame(Device()->GetDC()); });
    }
  }
  m_context->m_Tool = 0;
}

TEST_F(DragFeedback, RotationAndResizePreviewsSettleTheObjectsAndDrawTheirPaths) {
  CShapeObject* box = Box(40, 40, 60, 40, nullptr, 5);
  m_view->AddToSelection(box, 0, 1);
  m_view->m_pointMoves.Add(CPointMove{0, 2, 0.0, 0.0});
  box->m_StateFlags = 0x400;
  const std::vector<COLORREF> clean = Snapshot();
  for (int mode : {20, 24}) {
    m_context->SetDragMode(mode);
    m_view->DrawHoverFeedback(1);
    const std::vector<COLORREF> shown = Snapshot();
    EXPECT_NE(At(shown, 70, 40), kWhite) << "the outline in grey, mode " << mode;
    EXPECT_NE(At(shown, 70, 45), kWhite) << "the path in grey, mode " << mode;
    EXPECT_EQ(At(shown, 70, 60), kWhite) << "inside nothing";
    EXPECT_EQ(box->GetStateFlags() & 0x600, 0x200u);
    EXPECT_EQ(box->m_DragPart, -1) << "the edit mode is kept";
    EXPECT_EQ(Device()->GetDC(), nullptr);
    m_view->DrawHoverFeedback(0);
    EXPECT_EQ(Snapshot(), clean) << mode;
  }

  // Permission withdrawn: nothing at all.
  m_view->m_bPreviewAllowed = 0;
  m_view->DrawHoverFeedback(1);
  EXPECT_EQ(Snapshot(), clean);
  m_view->m_bPreviewAllowed = 1;
}

TEST_F(DragFeedback, APreviewWhoseGlueUpdateFailsStillRestoresTheEditModeAndTheDevice) {
  CShapeObject* box = Box(40, 40, 60, 40, new FailingShape);
  m_view->AddToSelection(box, 0, 1);
  m_view->m_pointMoves.Add(CPointMove{0, 2, 0.0, 0.0});
  box->m_DragPart = 6;
  m_context->SetDragMode(24);
  const std::vector<COLORREF> clean = Snapshot();
  EXPECT_THROW(m_view->DrawHoverFeedback(1), std::runtime_error);
  EXPECT_EQ(box->m_DragPart, 6);
  EXPECT_EQ(Device()->GetDC(), nullptr);
  EXPECT_EQ(Snapshot(), clean);
  // A batch left open would keep the next one from finishing its work.
  m_context->BeginBatchEdit(nullptr);
  m_context->EndBatchEdit();
  EXPECT_EQ(m_context->GetCurrentPage(), m_document->m_Drawing.GetPage(0));
}

TEST_F(DragFeedback, TheMovePreviewReplacesTwelveOutlinesOrTheRectangleOfThirteen) {
  std::vector<std::unique_ptr<CConnectorSnapshot>> records;
  std::vector<CShapeObject*> boxes;
  for (int i = 0; i < 13; ++i) {
    boxes.push_back(Box(10 + 15 * i, 120, 10, 10, nullptr, 3));
    records.push_back(std::make_unique<CConnectorSnapshot>());
    records.back()->object = boxes.back()->GetHandle();
  }
  m_view->m_rcDragBounds = CDoubleRect(5, 205, 20, 110);
  m_context->SetDragMode(34);
  const std::vector<COLORREF> clean = Snapshot();
  for (int count : {12, 13}) {
    m_view->m_connectorSnapshots.RemoveAll();
    for (int i = 0; i < count; ++i) m_view->m_connectorSnapshots.Add(records[i].get());
    m_view->m_nDragCount = count;
    m_view->DrawHoverFeedback(1);
    const std::vector<COLORREF> shown = Snapshot();
    // Thirteen take the rectangle away, twelve their outlines; the boxes'
    // paths show either way.
    EXPECT_EQ(At(shown, 100, 20) != kWhite, count == 13) << count;
    EXPECT_EQ(At(shown, 15, 120) != kWhite, count == 12) << count;
    EXPECT_NE(At(shown, 15, 123), kWhite) << count;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(boxes[i]->m_DragPart, 3);
      EXPECT_EQ(boxes[i]->GetStateFlags() & 0x200, 0x200u);
    }
    m_view->DrawHoverFeedback(0);
    EXPECT_EQ(Snapshot(), clean) << count;
    for (CShapeObject* box : boxes) box->m_DragPart = -1;
  }
}

TEST_F(DragFeedback, PlacingATwoDimensionalObjectPreviewsItInTheDragRectangle) {
  CShapeObject* placed = Box(150, 120, 20, 20);
  m_view->m_pDragObject = placed;
  const CDoublePoint a(20, 20);
  const CDoublePoint b(80.4, 60);
  SetDrag(43, a, b, a);
  m_context->SetDragRect(CDoubleRect(20, 80.4, 20, 60));
  const std::vector<COLORREF> clean = Snapshot();
  OnScreen([&] { m_view->DrawToolFeedback(); });
  const std::vector<COLORREF> framed = Snapshot();

  m_view->DrawHoverFeedback(1);
  EXPECT_DOUBLE_EQ(placed->m_Cells.Width.GetValue(), 60.4);
  EXPECT_DOUBLE_EQ(placed->m_Cells.Height.GetValue(), 40);
  EXPECT_DOUBLE_EQ(placed->m_Cells.OriginX.GetValue(), 50.2);
  const std::vector<COLORREF> previewed = Snapshot();
  EXPECT_EQ(At(previewed, 50, 20), kWhite) << "the creation frame is gone";
  EXPECT_EQ(At(previewed, 20, 40), kWhite) << "the creation frame is gone";
  EXPECT_NE(previewed, clean) << "the object's paths in grey";
  // Erasing at the next move, the drag code has made the old point the
  // previous one: the frame comes back as it was.
  SetDrag(43, a, CDoublePoint(90, 70), b);
  m_view->DrawHoverFeedback(0);
  EXPECT_EQ(Snapshot(), framed);

  // A drag rectangle thinner than a unit still gives a unit on each side,
  // centred on it.
  m_context->SetDragRect(CDoubleRect(30, 30, 40, 40.5));
  m_view->FitObjectToDragRect(placed);
  EXPECT_DOUBLE_EQ(placed->m_Cells.Width.GetValue(), 1);
  EXPECT_DOUBLE_EQ(placed->m_Cells.Height.GetValue(), 1);
  EXPECT_DOUBLE_EQ(placed->m_Cells.OriginY.GetValue(), 40.25);

  // A line-like object gets no preview for the rest of the drag.
  placed->m_Is2D = 0;
  const std::vector<COLORREF> before = Snapshot();
  m_view->DrawHoverFeedback(1);
  EXPECT_EQ(m_view->m_bPreviewAllowed, 0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Device()->GetDC(), nullptr);
  m_view->m_bPreviewAllowed = 1;
}

// A text-block move: the text rendered once into a picture, shown with the
// raster operation that undoes itself.
class DragPicture : public DragFeedback {
 protected:
  CShapeObject* TextBox(const char* text) {
    CShapeObject* box = Box(40, 40, 120, 60);
    CTextBlock* block = box->m_TextBlock;
    block->TheText.SetText(CString(text));
    const int length = static_cast<int>(CString(text).GetLength());
    if (block->m_Character.GetSize() == 0) block->m_Character.Add(new CCharRun);
    block->m_Character[0]->m_EndPosition = length;
    block->m_Character[0]->Size.SetValue(24);
    if (block->m_Paragraf.GetSize() == 0) block->m_Paragraf.Add(new CParaRun);
    block->m_Paragraf[0]->m_EndPosition = length;
    SetPlain(block->TextWidth, 120);
    SetPlain(block->TextHeight, 60);
    // The extent a layout would give, in the block's own coordinates.
    SetTextExtent(block, CDoublePoint(-60, -30), CDoublePoint(60, 30));
    return box;
  }
  void SetTextExtent(CTextBlock* block, CDoublePoint low, CDoublePoint high) {
    block->m_TextMin = low;
    block->m_TextMax = high;
  }
  CDoublePoint Lowest(CTextBlock* block) {
    CDoublePoint low, high;
    block->AddToBounds(&low, &high, 1);
    return low;
  }
  void TearDown() override {
    delete m_view->m_pDragPicture;
    m_view->m_pDragPicture = nullptr;
    DragFeedback::TearDown();
  }
};

TEST_F(DragPicture, TheTextIsRenderedOnceAndCopiedWithTheSelfUndoingOperation) {
  CShapeObject* box = TextBox("Wq");
  m_view->m_pDragObject = box;
  m_view->m_nDragCount = 13;
  // The rectangle lies off the window, so that only the picture shows.
  m_view->m_rcDragBounds = CDoubleRect(-500, -400, -500, -400);
  m_view->m_ptNudgeOffset = CDoublePoint(-7, -3);
  m_context->SetDragMode(37);
  const std::vector<COLORREF> clean = Snapshot();

  // The text block's extent when the picture is built; drawing it lays the
  // text out anew.
  const CDoublePoint low = Lowest(box->m_TextBlock);
  m_view->DrawHoverFeedback(1);
  ASSERT_NE(m_view->m_pDragPicture, nullptr);
  EXPECT_EQ(box->GetPageContext(), m_context) << "bound back to the view";
  EXPECT_EQ(m_view->m_nDragPictureX, std::lround(low.x));
  EXPECT_EQ(m_view->m_nDragPictureY, std::lround(low.y));
  const std::vector<COLORREF> shown = Snapshot();
  // The copy is destination XNOR picture: on white the picture as it is;
  // nothing beside it.
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  CBitmap* old = memory.SelectObject(m_view->m_pDragPicture);
  const CRect picture(m_view->m_nDragPictureX, m_view->m_nDragPictureY,
                      m_view->m_nDragPictureX + m_view->m_nDragPictureW,
                      m_view->m_nDragPictureY + m_view->m_nDragPictureH);
  int dark = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool in = picture.PtInRect(CPoint(x, y)) != FALSE;
      const COLORREF source = in ? memory.GetPixel(x - picture.left, y - picture.top) : kWhite;
      const COLORREF expected = ~(At(clean, x, y) ^ source) & 0xFFFFFF;
      ASSERT_EQ(At(shown, x, y), expected) << x << ", " << y;
      if (source != kWhite) ++dark;
    }
  }
  memory.SelectObject(old);
  EXPECT_GT(dark, 10) << "the text is in the picture";
  m_view->DrawHoverFeedback(0);
  EXPECT_EQ(Snapshot(), clean);
}

TEST_F(DragPicture, NoPictureForAnEmptyTextOrOneOfTwoMillionPixels) {
  CShapeObject* box = TextBox("Wq");
  CTextBlock* block = box->m_TextBlock;
  m_view->m_pDragObject = box;
  const double nan = std::nan("");
  struct Case {
    const char* name;
    CDoublePoint low;
    CDoublePoint high;  // one pixel per unit
    int built;
  } cases[] = {
      {"not finite", CDoublePoint(nan, 0), CDoublePoint(10, 10), 0},
      {"far beyond", CDoublePoint(0, 0), CDoublePoint(1e7, 1e7), 0},
      {"overflowing 32 bits", CDoublePoint(0, 0), CDoublePoint(70000, 70000), 0},
      {"at the cap", CDoublePoint(0, 0), CDoublePoint(1999, 999), 0},
      {"just under the cap", CDoublePoint(0, 0), CDoublePoint(1999, 998), 1},
  };
  for (const Case& c : cases) {
    delete m_view->m_pDragPicture;
    m_view->m_pDragPicture = nullptr;
    SetTextExtent(block, c.low, c.high);
    EXPECT_EQ(m_view->BuildDragPicture(), c.built) << c.name;
    EXPECT_EQ(m_view->m_pDragPicture != nullptr, c.built == 1) << c.name;
    EXPECT_EQ(box->GetPageContext(), m_context) << c.name;
  }
  EXPECT_EQ(m_view->m_nDragPictureW * m_view->m_nDragPictureH, 2000 * 999);

  // Without text the resting preview is off for the rest of the drag.
  delete m_view->m_pDragPicture;
  m_view->m_pDragPicture = nullptr;
  block->TheText.SetText(CString());
  EXPECT_EQ(m_view->BuildDragPicture(), 0);
  m_context->SetDragMode(37);
  const std::vector<COLORREF> clean = Snapshot();
  m_view->DrawHoverFeedback(1);
  EXPECT_EQ(m_view->m_bPreviewAllowed, 0);
  EXPECT_EQ(Device()->GetDC(), nullptr);
  EXPECT_EQ(Snapshot(), clean);
  m_view->m_bPreviewAllowed = 1;
}

// The rest timer: a tick shows the preview once, a stop takes it away.
TEST_F(DragFeedback, TheRestTimerShowsThePreviewOnceAndItsStopErasesIt) {
  CShapeObject* box = Box(40, 40, 60, 40, nullptr, 5);
  m_view->AddToSelection(box, 0, 1);
  m_view->m_pointMoves.Add(CPointMove{0, 2, 0.0, 0.0});
  m_context->SetDragMode(24);
  const std::vector<COLORREF> clean = Snapshot();
  m_view->StartHoverTimer();
  EXPECT_NE(m_view->m_nHoverTimer, 0u);
  m_driver.Advance(500);
  const std::vector<COLORREF> shown = Snapshot();
  EXPECT_NE(shown, clean);
  EXPECT_EQ(m_view->m_bHoverFlag1, 1);
  m_driver.Advance(500);
  EXPECT_EQ(Snapshot(), shown) << "at most once per rest";
  // A busy drag code holds the first tick back.
  CDC* kept = m_view->GetDC();
  Device()->SetDC(kept);
  m_view->StopHoverTimer();
  EXPECT_EQ(Device()->GetDC(), kept) << "the caller's DC stays";
  Device()->SetDC(nullptr);
  m_view->ReleaseDC(kept);
  EXPECT_EQ(m_view->m_nHoverTimer, 0u);
  EXPECT_EQ(Snapshot(), clean);
  m_view->StartHoverTimer();
  m_view->m_bHoverFlag2 = 1;
  m_driver.Advance(500);
  EXPECT_EQ(Snapshot(), clean);
  EXPECT_EQ(m_view->m_bHoverFlag2, 0);
  m_view->StopHoverTimer();

  // Modes without a preview start no timer.
  m_context->SetDragMode(31);
  m_view->StartHoverTimer();
  EXPECT_EQ(m_view->m_nHoverTimer, 0u);
  m_context->SetDragMode(37);
  m_view->m_pDragObjectB = box;
  m_view->StartHoverTimer();
  EXPECT_EQ(m_view->m_nHoverTimer, 0u) << "a shape without text";
  m_view->m_pDragObjectB = nullptr;
}

// After an auto-scroll tick the screen is the back buffer with the running
// drag's figure drawn once over it.
TEST_F(DragFeedback, TheAutoScrollTickRedrawsTheFeedbackOnceOverTheScrolledPicture) {
  std::vector<std::unique_ptr<CConnectorSnapshot>> records;
  std::vector<CShapeObject*> boxes;
  for (int i = 0; i < 13; ++i) {
    boxes.push_back(Box(40 + 15 * i, 120, 10, 10));
    records.push_back(std::make_unique<CConnectorSnapshot>());
    records.back()->object = boxes.back()->GetHandle();
  }
  // Selected for its point move; being dragged, it shows no handles (they
  // would live on the screen only, apart from the back buffer).
  m_view->AddToSelection(boxes[0], 0, 1);
  boxes[0]->m_DragPart = 3;
  m_view->m_pointMoves.Add(CPointMove{0, 2, 60.0, 30.0});
  m_view->UpdateScrollBars();
  struct Case {
    const char* name;
    int mode;
    int count;
  } cases[] = {{"frame", 3, 0},       {"ellipse", 6, 0},    {"rubber band", 31, 0},
               {"twelve moved", 34, 12}, {"thirteen moved", 34, 13}, {"turning", 20, 0}};
  for (const Case& c : cases) {
    m_view->ScrollTo(0, 0, nullptr);
    m_view->Invalidate(FALSE);
    m_driver.Pump();
    SetDrag(c.mode, CDoublePoint(130, 40), CDoublePoint(200, 90), CDoublePoint(130, 40));
    m_view->m_rcDragBounds = CDoubleRect(60, 190, 30, 100);
    m_view->m_nDragCount = c.count;
    m_view->m_connectorSnapshots.RemoveAll();
    for (int i = 0; i < c.count; ++i) m_view->m_connectorSnapshots.Add(records[i].get());
    m_view->m_nAutoScrollX = kWidth - 3;
    m_view->m_nAutoScrollY = kHeight / 2;
    // The figure as it stood before the tick: the scroll carries it along
    // and the tick completes it in the uncovered strip.
    const auto drawFigure = [&](CDC* dc) {
      CPen pen(PS_SOLID, 1, kWhite);
      CPen* oldPen = dc->SelectObject(&pen);
      const int oldRop = dc->SetROP2(R2_XORPEN);
      CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
      Device()->SetDC(dc);
      const POINT a = m_context->PageToDevicePoint(m_view->m_ptDragStart);
      const POINT b = m_context->PageToDevicePoint(m_view->m_ptDragCur);
      CRect band(a.x, a.y, b.x, b.y);
      band.NormalizeRect();
      switch (c.mode) {
        case 3: {
          const POINT frame[5] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
          dc->Polyline(frame, 5);
          break;
        }
        case 6: dc->Ellipse(&band); break;
        case 31: dc->Rectangle(&band); break;
        case 34:
          if (c.count > 12)
            m_view->DrawRubberBand();
          else
            for (int i = 0; i < c.count; ++i) boxes[i]->DrawDragFeedback(static_cast<const CPodArray*>(nullptr));
          break;
        case 20: {
          const POINT from = m_context->PageToDevicePoint(CDoublePoint(60, 30));
          dc->MoveTo(from);
          dc->LineTo(b);
          boxes[0]->DrawDragFeedback(static_cast<const CPodArray*>(nullptr));
          break;
        }
        default: break;
      }
      Device()->SetDC(nullptr);
      dc->SelectObject(oldBrush);
      dc->SetROP2(oldRop);
      dc->SelectObject(oldPen);
    };
    CDC* window = m_view->GetDC();
    drawFigure(window);
    m_view->ReleaseDC(window);
    m_view->SetCapture();
    m_view->AutoScrollStep();
    m_view->ReleaseOwnCapture();
    ASSERT_NE(m_context->GetWindowOrigin().x, 0) << c.name << ": the tick scrolled";

    // The figure drawn once over a copy of the back buffer.
    CDC copy;
    copy.CreateCompatibleDC(&m_view->m_dcBack);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&m_view->m_dcBack, kWidth, kHeight);
    CBitmap* oldBitmap = copy.SelectObject(&bitmap);
    copy.BitBlt(0, 0, kWidth, kHeight, &m_view->m_dcBack, 0, 0, SRCCOPY);
    drawFigure(&copy);
    int wrong = 0;
    int figure = 0;
    const std::vector<COLORREF> screen = Snapshot();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF expected = copy.GetPixel(x, y);
        if (expected != m_view->m_dcBack.GetPixel(x, y)) ++figure;
        if (At(screen, x, y) != expected && wrong++ == 0)
          ADD_FAILURE() << c.name << ": first wrong pixel at " << x << ", " << y;
      }
    }
    copy.SelectObject(oldBitmap);
    EXPECT_EQ(wrong, 0) << c.name;
    EXPECT_GT(figure, 20) << c.name << ": a figure was drawn";
    EXPECT_TRUE(m_view->m_rcTargetFrame.IsRectEmpty() || c.mode != 34);
  }
  m_view->m_connectorSnapshots.RemoveAll();
}

}  // namespace
