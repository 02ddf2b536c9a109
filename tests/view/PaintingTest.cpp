// The map view's painting: the full paint through the back buffer, the
// repaint of the dirty rectangle, the scroll repaint and what a paint puts
// back.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CGdiOutputDevice.h"
#include "core/IAppOptions.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/ui/Cursors.h"
#include "tests/view/MapViewFixture.h"
#include "tests/view/PaintingSupport.h"
#include "tests/view/SelectionHandlesSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace {

using painting_support::AddBox;
using painting_support::Settle;
using painting_support::ShowFirstPage;

constexpr COLORREF kWorkspace = RGB(10, 90, 40);
constexpr COLORREF kPaper = RGB(250, 240, 200);
constexpr COLORREF kNewPaper = RGB(200, 220, 250);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Zoom 0.2 at 96 dpi: 0.08 pixels per page unit, the page 168 by 237
// pixels with its top-left at (30, 20) in a 240 by 180 client area.
constexpr double kZoom = 0.2;
constexpr int kPageLeft = 30;
constexpr int kPageTop = 20;
constexpr int kPageRight = 198;
constexpr int kClientWidth = 240;
constexpr int kClientHeight = 180;

class FixedAppColor : public IAppOptions {
 public:
  double GetDouble(const char*, double fallback) const override { return fallback; }
  int GetInt(const char* name, int fallback) const override {
    return std::string(name) == "AppColor" ? static_cast<int>(kWorkspace) : fallback;
  }
};

// A body that counts the times it drew itself.
class CountingShape : public CShapeObject {
 public:
  BOOL IsVisibleInView() override {
    const BOOL drawn = CShapeObject::IsVisibleInView();
    if (drawn) ++draws;
    return drawn;
  }
  int draws = 0;
};

// A body that runs a step of the test the next time it draws.
class NestingShape : public CShapeObject {
 public:
  BOOL IsVisibleInView() override {
    if (during) {
      const std::function<void()> step = std::move(during);
      during = nullptr;
      step();
    }
    return CShapeObject::IsVisibleInView();
  }
  std::function<void()> during;
};

class ThrowingShape : public CShapeObject {
 public:
  BOOL IsVisibleInView() override {
    if (armed) throw std::runtime_error("drawing failed");
    return CShapeObject::IsVisibleInView();
  }
  bool armed = true;
};

class Painting : public MapViewFixture {
 protected:
  void SetUp() override {
    MapViewFixture::SetUp();
    m_previousOptions = GetAppOptions();
    SetAppOptions(&m_options);
  }
  void TearDown() override {
    MapViewFixture::TearDown();
    SetAppOptions(m_previousOptions);
  }

  // A map whose first page shows at kZoom with its top-left at (30, 20),
  // no grid and no page breaks, painted once.
  CPlexarView* OpenPaintedMap() {
    CPlexarDoc* document = OpenMap();
    CPlexarView* view = ViewOf(document);
    SetClientSize(view, kClientWidth, kClientHeight);
    Prepare(view);
    m_driver.Pump();
    return view;
  }
  void Prepare(CPlexarView* view) {
    CPlexarDoc* document = view->GetDocument();
    document->m_GridShown = FALSE;
    document->m_PageBreaksShown = FALSE;
    document->m_BackgroundColor = kPaper;
    document->m_Drawing.PageWidth = 2100.0;
    document->m_Drawing.PageHeight = 2970.0;
    ShowFirstPage(view, kZoom, kPageLeft, kPageTop);
  }
  void FullPaint(CPlexarView* view) {
    view->Invalidate(FALSE);
    m_driver.Pump();
  }
  COLORREF Px(CPlexarView* view, int x, int y) { return m_driver.Pixel(view->GetSafeHwnd(), x, y); }
  std::vector<COLORREF> Snapshot(CPlexarView* view) {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kClientHeight; ++y)
      for (int x = 0; x < kClientWidth; ++x) pixels.push_back(Px(view, x, y));
    return pixels;
  }
  // The page area that covers the device rectangle.
  static CDoubleRect PageArea(CPlexarView* view, const CRect& device) {
    return view->GetPageContext()->DeviceToPageRect(device);
  }
  static CDC* ContextDC(CPlexarView* view) {
    return dynamic_cast<CGdiOutputDevice*>(view->GetPageContext()->GetOutputDevice())->GetDC();
  }

  FixedAppColor m_options;
  IAppOptions* m_previousOptions = nullptr;
};

TEST_F(Painting, FullPaintShowsTheWorkspaceAroundThePageItsFrameAndItsObjects) {
  CPlexarView* view = OpenPaintedMap();
  // 1000 units = 80 pixels: the box covers (70, 60) - (90, 80).
  AddBox(view->m_pRootGroup, 1, 500, 500, 250, 250);
  Settle(view->m_pRootGroup);
  FullPaint(view);

  EXPECT_EQ(Px(view, 10, 100), kWorkspace);
  EXPECT_EQ(Px(view, 220, 100), kWorkspace);
  EXPECT_EQ(Px(view, 100, 10), kWorkspace);
  EXPECT_EQ(Px(view, 100, 100), kPaper);
  EXPECT_EQ(Px(view, kPageRight - 1, 100), kPaper);
  EXPECT_EQ(Px(view, kPageLeft, 100), kBlack);
  EXPECT_EQ(Px(view, kPageRight, 100), kBlack);
  EXPECT_EQ(Px(view, 100, kPageTop), kBlack);
  EXPECT_NE(Px(view, 80, 70), kPaper);

  CPageContext* context = view->GetPageContext();
  EXPECT_TRUE(context->m_DirtyRect.IsNull());
  EXPECT_EQ(ContextDC(view), nullptr);
  EXPECT_EQ(view->GetDocument()->m_Painting, 0);
}

TEST_F(Painting, APageEdgeOnTheRectanglesEdgeIsDrawnAndARectangleOffThePageShowsOnlyObjects) {
  CPlexarView* view = OpenPaintedMap();
  // Beyond the page's right edge: (206, 44) - (226, 64).
  AddBox(view->m_pRootGroup, 1, 2200, 300, 250, 250);
  Settle(view->m_pRootGroup);
  constexpr COLORREF kMarker = RGB(255, 0, 255);
  CRect client(0, 0, kClientWidth, kClientHeight);
  CDC* screen = view->GetDC();
  CPageContext* context = view->GetPageContext();
  dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice())->SetDC(&view->m_dcBack);

  const struct {
    CRect rect;
    POINT probe;
    COLORREF expected;
  } cases[] = {
      {CRect(kPageRight, 40, 204, 60), {kPageRight, 50}, kBlack},
      {CRect(kPageRight, 40, 204, 60), {kPageRight + 2, 50}, kWorkspace},
      {CRect(200, 30, 240, 80), {202, 35}, kWorkspace},
  };
  for (const auto& test : cases) {
    // As every repaint does: the paint leaves the screen as the device.
    dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice())->SetDC(&view->m_dcBack);
    view->m_dcBack.SelectClipRgn(nullptr);
    view->m_dcBack.FillSolidRect(&client, kMarker);
    context->SetOutputTargets(PageArea(view, test.rect));
    view->PaintPage(screen, &view->m_dcBack, test.rect, nullptr);
    EXPECT_EQ(view->m_dcBack.GetPixel(test.probe), test.expected) << test.probe.x;
  }
  // The object off the page was drawn over the workspace colour.
  const COLORREF inBox = view->m_dcBack.GetPixel(216, 54);
  EXPECT_NE(inBox, kWorkspace);
  EXPECT_NE(inBox, kMarker);
  dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice())->SetDC(nullptr);
  context->SetOutputTargets(CDoubleRect());
  view->ReleaseDC(screen);
}

TEST_F(Painting, RepaintDirtyRectCoversTheDirtyAreaAndNineMorePixels) {
  CPlexarView* view = OpenPaintedMap();
  FullPaint(view);
  view->GetDocument()->m_BackgroundColor = kNewPaper;
  CPageContext* context = view->GetPageContext();
  context->SetOutputTargets(PageArea(view, CRect(100, 90, 120, 110)));
  const CDoubleRect& dirty = context->m_DirtyRect;
  CRect expected = context->PageToDeviceRect(dirty.left, dirty.right, dirty.top, dirty.bottom);
  expected.InflateRect(9, 9);

  EXPECT_EQ(view->RepaintDirtyRect(), 0);

  EXPECT_EQ(Px(view, expected.left, 100), kNewPaper);
  EXPECT_EQ(Px(view, expected.right - 1, 100), kNewPaper);
  EXPECT_EQ(Px(view, 110, expected.top), kNewPaper);
  EXPECT_EQ(Px(view, 110, expected.bottom - 1), kNewPaper);
  EXPECT_EQ(Px(view, expected.left - 1, 100), kPaper);
  EXPECT_EQ(Px(view, expected.right, 100), kPaper);
  EXPECT_EQ(Px(view, 110, expected.top - 1), kPaper);
  EXPECT_EQ(Px(view, 110, expected.bottom), kPaper);
  EXPECT_TRUE(context->m_DirtyRect.IsNull());
  EXPECT_EQ(ContextDC(view), nullptr);
}

TEST_F(Painting, RepaintDirtyRectTakesInTheStoredHandleAreaOrTheWholeClientWhenAsked) {
  CPlexarView* view = OpenPaintedMap();
  CPageContext* context = view->GetPageContext();

  FullPaint(view);
  view->GetDocument()->m_BackgroundColor = kNewPaper;
  view->m_rcHandleArea = PageArea(view, CRect(150, 120, 160, 130));
  context->SetOutputTargets(PageArea(view, CRect(100, 90, 120, 110)));
  view->RepaintDirtyRect();
  EXPECT_EQ(Px(view, 155, 125), kNewPaper);
  EXPECT_EQ(Px(view, 60, 160), kPaper);
  EXPECT_TRUE(view->m_rcHandleArea.IsNull());

  view->GetDocument()->m_BackgroundColor = kPaper;
  view->m_bFullRepaint = 1;
  context->SetOutputTargets(PageArea(view, CRect(100, 90, 120, 110)));
  view->RepaintDirtyRect();
  EXPECT_EQ(Px(view, 155, 125), kPaper);
  EXPECT_EQ(view->m_bFullRepaint, 0);
}

TEST_F(Painting, ADegenerateDirtyRectRepaintsNothingAndKeepsThePendingHandleArea) {
  CPlexarView* view = OpenPaintedMap();
  CPageContext* context = view->GetPageContext();
  FullPaint(view);
  view->GetDocument()->m_BackgroundColor = kNewPaper;
  const CDoubleRect handles = PageArea(view, CRect(100, 90, 120, 110));
  view->m_rcHandleArea = handles;
  const CDoubleRect area = PageArea(view, CRect(100, 90, 120, 110));
  for (const CDoubleRect& degenerate : {CDoubleRect(area.left, area.left, area.top, area.bottom),
                                        CDoubleRect(area.left, area.right, area.top, area.top), CDoubleRect()}) {
    context->SetOutputTargets(degenerate);
    EXPECT_EQ(view->RepaintDirtyRect(), 0);
    EXPECT_EQ(Px(view, 110, 100), kPaper);
    EXPECT_EQ(view->m_rcHandleArea, handles);
  }
}

TEST_F(Painting, AfterAnEditOnlyTheObjectsMeetingTheDirtyRectDrawInEveryViewOfThePage) {
  CPlexarView* view = OpenPaintedMap();
  CPlexarDoc* document = view->GetDocument();
  CGroupObject* root = view->m_pRootGroup;
  auto* moved = AddBox<CountingShape>(root, 1, 500, 500, 250, 250);
  auto* farRight = AddBox<CountingShape>(root, 2, 1500, 1500, 250, 250);
  auto* below = AddBox<CountingShape>(root, 3, 500, 1500, 250, 250);
  Settle(root);

  CFrameWnd* second = m_template->CreateNewFrame(document, nullptr);
  ASSERT_NE(second, nullptr);
  m_template->InitialUpdateFrame(second, document);
  CPlexarView* other = ViewOf(document, 1);
  ASSERT_NE(other, nullptr);
  SetClientSize(other, kClientWidth, kClientHeight);
  ShowFirstPage(other, kZoom, kPageLeft, kPageTop);
  root->SetPageContext(view->GetPageContext());
  FullPaint(view);
  FullPaint(other);
  for (CountingShape* box : {moved, farRight, below}) box->draws = 0;

  // The box moved by 100 units to the right: its old and new extent.
  document->m_BackgroundColor = kNewPaper;
  const CDoubleRect old = moved->m_ExtentRect;
  view->GetPageContext()->SetOutputTargets(CDoubleRect(old.left, old.right + 100, old.top, old.bottom));
  view->RefreshPageViews();

  EXPECT_EQ(moved->draws, 2);
  EXPECT_EQ(farRight->draws, 0);
  EXPECT_EQ(below->draws, 0);
  // Both views repainted the area (just left of the box), nothing else.
  EXPECT_EQ(Px(view, 64, 70), kNewPaper);
  EXPECT_EQ(Px(other, 64, 70), kNewPaper);
  EXPECT_EQ(Px(view, 120, 120), kPaper);
  EXPECT_TRUE(view->GetPageContext()->m_DirtyRect.IsNull());
  EXPECT_TRUE(other->GetPageContext()->m_DirtyRect.IsNull());
  EXPECT_EQ(root->GetPageContext(), view->GetPageContext());
}

// A repaint of the dirty area is drawn by the paint the window waits for
// when that paint takes in the whole client, and at once otherwise.
TEST_F(Painting, ARepaintIsLeftToAPendingPaintOfTheWholeWindowOnly) {
  CPlexarView* view = OpenPaintedMap();
  CGroupObject* root = view->m_pRootGroup;
  auto* box = AddBox<CountingShape>(root, 1, 500, 500, 250, 250);
  Settle(root);
  FullPaint(view);
  CPageContext* context = view->GetPageContext();
  const CRect boxArea(60, 50, 100, 90);

  struct Case {
    const char* name;
    bool wholeWindow;
    int drawsAtOnce;
  };
  for (const Case& c : {Case{"a corner waits", false, 1}, Case{"the whole window waits", true, 0}}) {
    SCOPED_TRACE(c.name);
    box->draws = 0;
    const RECT corner{0, 0, 20, 20};
    if (c.wholeWindow)
      view->Invalidate(FALSE);
    else
      view->InvalidateRect(&corner, FALSE);
    context->SetOutputTargets(PageArea(view, boxArea));
    EXPECT_EQ(view->RepaintDirtyRect(), 0);
    EXPECT_EQ(box->draws, c.drawsAtOnce);
    EXPECT_TRUE(context->m_DirtyRect.IsNull());
    EXPECT_EQ(ContextDC(view), nullptr);
    m_driver.Pump();
    EXPECT_EQ(box->draws, c.drawsAtOnce + 1);
  }
}

// Delete leaves every view to be drawn whole, topics renumbered and all;
// the area it changed is drawn by that paint alone, not before it too.
TEST_F(Painting, ADeleteDrawsWhatIsLeftOnceAndShowsWhatAFreshPaintShows) {
  CPlexarView* view = OpenPaintedMap();
  CGroupObject* root = view->m_pRootGroup;
  // Pixels (70, 60) - (90, 80), (94, 60) - (114, 80) and far off.
  auto* gone = AddBox<CountingShape>(root, 1, 500, 500, 250, 250);
  auto* beside = AddBox<CountingShape>(root, 2, 800, 500, 250, 250);
  auto* farOff = AddBox<CountingShape>(root, 3, 1500, 1500, 250, 250);
  Settle(root);
  FullPaint(view);
  ASSERT_NE(Px(view, 80, 70), kPaper);
  beside->draws = 0;
  farOff->draws = 0;
  view->GetDocument()->m_BackgroundColor = kNewPaper;

  view->AddToSelection(gone->GetOwningGroup(), 1, 1);
  view->SendMessage(WM_COMMAND, 32775, 0);
  const std::vector<COLORREF> afterDelete = Snapshot(view);

  EXPECT_EQ(root->GetMemberCount(), 2);
  EXPECT_EQ(beside->draws, 1);
  EXPECT_EQ(farOff->draws, 1);
  EXPECT_EQ(Px(view, 80, 70), kNewPaper);
  EXPECT_EQ(Px(view, 150, 40), kNewPaper);
  FullPaint(view);
  EXPECT_EQ(afterDelete, Snapshot(view));
}

TEST_F(Painting, AViewWhosePaintCameWhileAnotherViewPaintedIsPaintedAfterIt) {
  CPlexarView* view = OpenPaintedMap();
  CPlexarDoc* document = view->GetDocument();
  CFrameWnd* second = m_template->CreateNewFrame(document, nullptr);
  ASSERT_NE(second, nullptr);
  m_template->InitialUpdateFrame(second, document);
  CPlexarView* other = ViewOf(document, 1);
  ASSERT_NE(other, nullptr);
  SetClientSize(other, kClientWidth, kClientHeight);
  ShowFirstPage(other, kZoom, kPageLeft, kPageTop);
  FullPaint(other);
  ShowFirstPage(view, kZoom, kPageLeft, kPageTop);
  // While the first view draws this box, the second one is painted.
  auto* box = AddBox<NestingShape>(view->m_pRootGroup, 1, 500, 500, 250, 250);
  Settle(view->m_pRootGroup);
  box->during = [other] {
    other->Invalidate(FALSE);
    other->UpdateWindow();
  };
  document->m_BackgroundColor = kNewPaper;

  FullPaint(view);

  EXPECT_EQ(box->during, nullptr);
  EXPECT_EQ(document->m_Painting, 0);
  EXPECT_EQ(Px(view, 100, 100), kNewPaper);
  EXPECT_EQ(Px(other, 100, 100), kNewPaper);
}

TEST_F(Painting, APaintThatFailsPutsThePaintingFlagTheDeviceAndBothRectanglesBack) {
  CPlexarView* view = OpenPaintedMap();
  auto* failing = AddBox<ThrowingShape>(view->m_pRootGroup, 1, 500, 500, 250, 250);
  Settle(view->m_pRootGroup);
  CPageContext* context = view->GetPageContext();
  context->m_ClientRect = RECT{};

  CDC* dc = view->GetDC();
  EXPECT_THROW(view->OnDraw(dc), std::runtime_error);
  view->ReleaseDC(dc);

  EXPECT_EQ(view->GetDocument()->m_Painting, 0);
  EXPECT_EQ(ContextDC(view), nullptr);
  EXPECT_TRUE(context->m_DirtyRect.IsNull());
  const RECT& client = context->m_ClientRect;
  EXPECT_TRUE(client.left == 0 && client.top == 0 && client.right == 0 && client.bottom == 0);
  failing->armed = false;
}

TEST_F(Painting, TheCopyLeavesTheInPlaceEditorAlone) {
  CPlexarView* view = OpenPaintedMap();
  CRichEditEx* editor = view->m_pTextEditor;
  if (editor->GetSafeHwnd() == nullptr) ASSERT_TRUE(editor->Create(WS_CHILD | ES_MULTILINE, CRect(), view, 1172));
  editor->MoveWindow(100, 80, 60, 30);
  editor->ShowWindow(SW_SHOW);
  view->m_pEditedShape = AddBox(view->m_pRootGroup, 1, 1500, 1500, 250, 250);
  Settle(view->m_pRootGroup);
  view->GetDocument()->m_BackgroundColor = kNewPaper;
  FullPaint(view);

  EXPECT_EQ(Px(view, 95, 95), kNewPaper);
  EXPECT_EQ(Px(view, 130, 95), kPaper);
  EXPECT_EQ(Px(view, 161, 95), kNewPaper);
  view->m_pEditedShape = nullptr;
  editor->ShowWindow(SW_HIDE);
}

TEST_F(Painting, PrintingDrawsTheObjectsOnlyAndKeepsTheSheetsArea) {
  CPlexarView* view = OpenPaintedMap();
  AddBox(view->m_pRootGroup, 1, 500, 500, 250, 250);
  Settle(view->m_pRootGroup);
  CPageContext* context = view->GetPageContext();
  const CDoubleRect sheet(0, 2100, 0, 2970);
  context->SetOutputTargets(sheet);
  CDC printer;
  printer.Attach(CreateRecordingDC(800, 1100));
  printer.m_bPrinting = TRUE;

  AfxBeginWaitCursor();
  view->OnDraw(&printer);

  const std::vector<std::string> calls = GetRecordedCalls(printer.m_hDC);
  EXPECT_FALSE(calls.empty());
  for (const std::string& call : calls) {
    EXPECT_EQ(call.find("FillSolidRect"), std::string::npos) << call;
    EXPECT_EQ(call.find("BitBlt"), std::string::npos) << call;
    EXPECT_EQ(call.find("#0A5A28"), std::string::npos) << call;
  }
  EXPECT_EQ(context->m_DirtyRect, sheet);
  EXPECT_EQ(ContextDC(view), nullptr);
  context->SetOutputTargets(CDoubleRect());
}

// The window after a scroll repaint equals a fresh full paint at the new
// position, boxes cut by the uncovered strip included.
class ScrollOracle : public Painting {
 protected:
  CPlexarView* OpenMapWithBoxes() {
    CPlexarView* view = OpenPaintedMap();
    AddBox(view->m_pRootGroup, 1, 500, 500, 250, 250);
    AddBox(view->m_pRootGroup, 2, 1700, 1200, 400, 300);
    AddBox(view->m_pRootGroup, 3, 200, 1900, 900, 200);
    Settle(view->m_pRootGroup);
    FullPaint(view);
    return view;
  }
  void ExpectFreshPaint(CPlexarView* view, const char* what) {
    const std::vector<COLORREF> scrolled = Snapshot(view);
    FullPaint(view);
    const std::vector<COLORREF> fresh = Snapshot(view);
    int differing = 0;
    std::string first;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      if (scrolled[i] == fresh[i]) continue;
      if (differing++ == 0)
        first = " first at (" + std::to_string(i % kClientWidth) + ", " + std::to_string(i / kClientWidth) + ")";
    }
    EXPECT_EQ(differing, 0) << what << first;
  }
};

TEST_F(ScrollOracle, AScrollRepaintEqualsAFreshPaint) {
  const struct {
    double x;
    double y;
  } origins[] = {{-37, -23}, {-37, 0}, {-20, -60}, {-20, -60}, {0, 0}, {-150, 0}, {-150, -300}};
  CPlexarView* view = OpenMapWithBoxes();
  CPageContext* context = view->GetPageContext();
  for (const auto& origin : origins) {
    context->SetWindowOrigin(origin.x, origin.y);
    view->UpdateFromBackBuffer(0, nullptr);
    EXPECT_EQ(view->m_ptLastOrigin, CDoublePoint(origin.x, origin.y));
    ExpectFreshPaint(view, (std::to_string(origin.x) + ", " + std::to_string(origin.y)).c_str());
    EXPECT_TRUE(context->m_DirtyRect.IsNull());
    EXPECT_EQ(ContextDC(view), nullptr);
  }
}

// The scrolling code's own moves.
TEST_F(ScrollOracle, EveryKindOfScrollEqualsAFreshPaint) {
  CPlexarView* view = OpenMapWithBoxes();
  view->UpdateScrollBars();
  CPageContext* context = view->GetPageContext();
  const CDoublePoint before = context->GetWindowOrigin();
  // ScrollTo leaves the repaint to its caller, which repaints the view.
  view->ScrollTo(40, 30, nullptr);
  ASSERT_NE(context->GetWindowOrigin(), before);
  FullPaint(view);
  // A move by a delta is shown by the scroll repaint, which shifts what the
  // last move left on the screen.
  view->SetScrollPosition(-25, 10);
  view->UpdateFromBackBuffer(0, nullptr);
  ExpectFreshPaint(view, "SetScrollPosition");
  view->ScrollByCode(MAKEWORD(SB_LINEDOWN, SB_LINEDOWN), 0);
  ExpectFreshPaint(view, "line down");
  view->ScrollByCode(MAKEWORD(SB_THUMBPOSITION, 0xFF), 5);
  ExpectFreshPaint(view, "thumb");
  m_driver.Wheel(view->GetSafeHwnd(), CPoint(100, 100), -120);
  ExpectFreshPaint(view, "wheel");
  view->SetScrollPosition(0, 0);
  view->UpdateFromBackBuffer(0, nullptr);
  ExpectFreshPaint(view, "no move");
}

TEST_F(Painting, ObjectsBoundElsewhereOrArrivingSinceTheLastPaintDrawThroughTheViewAgain) {
  CPlexarView* view = OpenPaintedMap();
  CGroupObject* root = view->m_pRootGroup;
  auto* kept = AddBox<CountingShape>(root, 1, 500, 500, 250, 250);
  // A box made for another context before the paint, joining the page
  // after it: its binding changed before the paint, its membership after.
  CPageContext elsewhere;
  CGroupObject holder;
  holder.SetPageContext(&elsewhere);
  auto* late = AddBox<CountingShape>(&holder, 2, 1500, 500, 250, 250);
  CMapObject* lateBox = holder.GetMember(0);
  Settle(root);
  FullPaint(view);
  ASSERT_GT(kept->draws, 0);

  holder.m_Members.RemoveAll();
  lateBox->SetGroup(root);
  root->AddChild(lateBox);
  Settle(root);
  FullPaint(view);
  EXPECT_EQ(late->GetPageContext(), view->GetPageContext());
  EXPECT_GT(late->draws, 0);

  // A member bound to another context, as an export binds the page.
  kept->SetPageContext(&elsewhere);
  kept->draws = 0;
  FullPaint(view);
  EXPECT_EQ(kept->GetPageContext(), view->GetPageContext());
  EXPECT_GT(kept->draws, 0);
}

// A group passes over its members where their extents lie apart from the
// repainted area; an extent that changes since must reach it.
TEST_F(Painting, AMemberMovedSinceTheLastPaintIsDrawnAtItsNewPlace) {
  CPlexarView* view = OpenPaintedMap();
  CGroupObject* root = view->m_pRootGroup;
  auto* box = AddBox<CountingShape>(root, 1, 500, 500, 250, 250);
  Settle(root);
  FullPaint(view);
  CPageContext* context = view->GetPageContext();
  // Asked for an area away from the box, the group does not draw it.
  box->draws = 0;
  context->SetOutputTargets(PageArea(view, CRect(150, 120, 160, 130)));
  view->RepaintDirtyRect();
  EXPECT_EQ(box->draws, 0);

  // The box's body moves to where that area is, as an edit leaves it.
  const CDoubleRect area = PageArea(view, CRect(150, 120, 160, 130));
  box->SetBoundsCorners(CDoublePoint(area.left, area.top), CDoublePoint(area.right, area.bottom));
  box->UpdateHandleState();
  context->SetOutputTargets(area);
  view->RepaintDirtyRect();
  EXPECT_GT(box->draws, 0);
}

// Marks of objects outside a repainted area are on the screen already; a
// repaint goes over nothing outside its area, not even with them.
TEST_F(Painting, ARepaintKeepsToItsAreaWithTheMarksItDraws) {
  CPlexarView* view = OpenPaintedMap();
  CGroupObject* root = view->m_pRootGroup;
  AddBox(root, 1, 1500, 1500, 250, 250);
  Settle(root);
  // A connection point of the box's group at its centre: (160, 150) on the
  // window.
  handles_support::AddConnectionPoint(root->GetMember(0), 1625, 1625);
  view->GetDocument()->m_Drawing.m_ShowConnectionPoints = 1;
  FullPaint(view);
  const CRect cell(150, 140, 170, 160);
  CDC* dc = view->GetDC();
  dc->FillSolidRect(&cell, kNewPaper);
  view->ReleaseDC(dc);

  view->GetPageContext()->SetOutputTargets(PageArea(view, CRect(40, 30, 60, 50)));
  view->RepaintDirtyRect();

  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x) ASSERT_EQ(Px(view, x, y), kNewPaper) << x << ", " << y;
}

// A repaint of a small area shows in it exactly what a full paint shows
// there, and nothing elsewhere: the marks of objects it passes over
// included, wherever their points lie against the objects' own extents.
TEST_F(Painting, ARepaintShowsInItsAreaWhatAFullPaintShowsThereMarksIncluded) {
  CPlexarView* view = OpenPaintedMap();
  CGroupObject* root = view->m_pRootGroup;
  CPlexarDoc* document = view->GetDocument();
  // 1 page unit = 0.08 pixels from (30, 20). Repainted: (100, 80) - (120,
  // 100), nine pixels more on each side.
  AddBox(root, 1, 900, 800, 250, 250);     // in the area, point at its centre
  AddBox(root, 2, 100, 1500, 250, 250);    // apart from it, point inside it
  AddBox(root, 3, 1500, 1500, 250, 250);   // apart, one point far, one astride
  AddBox(root, 4, 1000, 700, 250, 250);    // in it on a hidden layer
  Settle(root);
  handles_support::AddConnectionPoint(root->GetMember(0), 1025, 925);      // (112, 94)
  handles_support::AddConnectionPoint(root->GetMember(1), 812.5, 875);     // (95, 90)
  handles_support::AddConnectionPoint(root->GetMember(2), 1625, 1625);     // (160, 150)
  handles_support::AddConnectionPoint(root->GetMember(2), 1000, 1187.5);   // (110, 115)
  handles_support::AddConnectionPoint(root->GetMember(3), 1100, 800);      // (118, 84)
  document->m_Drawing.SetLayerVisible(2, 0);
  root->GetMember(3)->m_LayerIndex = 2;
  document->m_Drawing.m_ShowConnectionPoints = 1;
  FullPaint(view);
  const std::vector<COLORREF> full = Snapshot(view);
  // The point of the box apart from the area shows in it.
  bool markInArea = false;
  for (int y = 82; y <= 98; ++y)
    for (int x = 91; x <= 100; ++x) markInArea = markInArea || full[y * kClientWidth + x] != kPaper;
  ASSERT_TRUE(markInArea);

  CDC* dc = view->GetDC();
  dc->FillSolidRect(CRect(0, 0, kClientWidth, kClientHeight), kNewPaper);
  view->ReleaseDC(dc);
  view->GetPageContext()->SetOutputTargets(PageArea(view, CRect(100, 80, 120, 100)));
  view->RepaintDirtyRect();

  const CRect repainted(91, 71, 129, 109);
  const std::vector<COLORREF> partial = Snapshot(view);
  int differing = 0;
  std::string first;
  for (int y = 0; y < kClientHeight; ++y) {
    for (int x = 0; x < kClientWidth; ++x) {
      const COLORREF expected = repainted.PtInRect(CPoint(x, y)) ? full[y * kClientWidth + x] : kNewPaper;
      if (partial[y * kClientWidth + x] == expected) continue;
      if (differing++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
    }
  }
  EXPECT_EQ(differing, 0) << "first at " << first;
}

TEST_F(Painting, PageExtentIsThePageSizeAtTheZoomInPixels) {
  CPlexarView* view = OpenPaintedMap();
  view->UpdatePageExtent();
  EXPECT_DOUBLE_EQ(view->m_sizePageDev.x, 2100.0 * kZoom * 0.4);
  EXPECT_DOUBLE_EQ(view->m_sizePageDev.y, 2970.0 * kZoom * 0.4);
}

}  // namespace
