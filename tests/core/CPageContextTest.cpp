// The page context: page-to-device mapping, line clipping, batch edits over
// one or several pages, routing to an object's page, and drawing-wide calls.
#include "core/CPageContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CReferenceRegistry.h"
#include "core/IAppOptions.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/Gdi.h"
#include "tests/support/MapObjectKinds.h"

namespace {

using mapobject_kinds::TestBox;

// Counts the recalculated cells it is told of.
class CountingObject : public TestBox {
 public:
  // Answers with the running count instead of a fixed value, so the result is nonzero from the
  // first notification on. Tests read `notified` to tell whether a batch end has recalculated a
  // dependent of this object.
  int MarkCellChanged(CCell*) override { return ++notified; }
  int notified = 0;
};

// Fails the way a recalculation does when memory runs out.
class ThrowingObject : public TestBox {
 public:
  // The exception leaves from inside the recalculation, so it surfaces wherever the queue is
  // drained, which in these tests is the end of a batch.
  int MarkCellChanged(CCell*) override { throw std::bad_alloc(); }
};

// A context made at a pinned screen resolution.
std::unique_ptr<CPageContext> MakeContext(int dpi) {
  // The pin has to come before the construction, because the context takes its resolution from the
  // screen at that moment. Going back to 96 afterwards leaves the finished context as it is and
  // keeps one test's pin from reaching the next.
  SetScreenDpiForTesting(dpi);
  auto context = std::make_unique<CPageContext>();
  SetScreenDpiForTesting(96);
  return context;
}

}  // namespace

// ---- Resolution and mapping ----

TEST(PageContextMapping, ResolutionFollowsTheScreen) {
  // The resolution is pixels per tenth of a millimetre on a scale where 240 dpi gives 1.0: 96 /
  // 240 = 0.4 and 144 / 240 = 0.6.
  struct Case {
    int dpi;
    double resolution;
  };
  for (const Case& c : {Case{96, 0.4}, Case{120, 0.5}, Case{72, 0.3}, Case{144, 0.6}}) {
    auto context = MakeContext(c.dpi);
    EXPECT_DOUBLE_EQ(context->GetResolutionX(), c.resolution) << c.dpi;
    EXPECT_DOUBLE_EQ(context->GetResolutionY(), c.resolution) << c.dpi;
    EXPECT_EQ(context->GetScreenDpiY(), c.dpi);
  }
}

TEST(PageContextMapping, PagePointsMapToDevicePointsAndBack) {
  struct Case {
    int dpi;
    double zoom;
    double scale;
    CDoublePoint origin;  // window origin; the page origin adds the same again
    CDoublePoint page;
    POINT device;
  };
  // A device coordinate is page * resolution * zoom / scale plus both origins. Second row: 100 *
  // 0.4 + 7 + 7 = 54 and 50 * 0.4 - 3 - 3 = 14. Last row: -200 * 0.5 * 0.5 = -50. The rows land on
  // whole pixels, so rounding costs nothing on the way back.
  const Case cases[] = {
      {96, 1.0, 1.0, {0, 0}, {100, 50}, {40, 20}},
      {96, 1.0, 1.0, {7, -3}, {100, 50}, {54, 14}},
      {96, 2.0, 1.0, {0, 0}, {100, 50}, {80, 40}},
      {96, 1.0, 10.0, {0, 0}, {1000, 500}, {40, 20}},
      {120, 0.5, 1.0, {0, 0}, {-200, 400}, {-50, 100}},
  };
  for (const Case& c : cases) {
    auto context = MakeContext(c.dpi);
    CDrawing drawing;
    drawing.GetScaleCell()->SetDouble(c.scale);
    context->SetDrawing(&drawing);
    context->SetZoom(c.zoom);
    context->SetWindowOrigin(c.origin.x, c.origin.y);
    context->SetPageOrigin(c.origin.x, c.origin.y);
    // Comes after the drawing scale, the zoom and the origins are set, so that the mapping checked
    // below reflects all of them.
    context->UpdateScale();

    const POINT device = context->PageToDevicePoint(c.page);
    EXPECT_EQ(device.x, c.device.x) << c.dpi << " " << c.zoom << " " << c.scale;
    EXPECT_EQ(device.y, c.device.y) << c.dpi << " " << c.zoom << " " << c.scale;
    // The inverse works in place: `back` goes in as device coordinates and comes out as page
    // coordinates.
    CDoublePoint back(device.x, device.y);
    context->DeviceToPagePoint(back);
    EXPECT_NEAR(back.x, c.page.x, 1e-9);
    EXPECT_NEAR(back.y, c.page.y, 1e-9);

    // The arguments go left, right, top, bottom, not corner by corner. In the last row left is
    // -200 and right is -400, and the checks expect them back in that order, so neither direction
    // may sort the edges.
    const RECT rect = context->PageToDeviceRect(c.page.x, c.page.x * 2, c.page.y, c.page.y * 2);
    const CDoubleRect pageRect = context->DeviceToPageRect(rect);
    EXPECT_NEAR(pageRect.left, c.page.x, 1e-9);
    EXPECT_NEAR(pageRect.right, c.page.x * 2, 1e-9);
    EXPECT_NEAR(pageRect.top, c.page.y, 1e-9);
    EXPECT_NEAR(pageRect.bottom, c.page.y * 2, 1e-9);
  }
}

// The offset is added in page units before scaling: (100 + 10) * 0.4 = 44 and (50 + 20) * 0.4 =
// 28. The unrounded variant leaves the offset out and gives 40 and 20, so the two functions are
// not interchangeable once an offset is set.
TEST(PageContextMapping, PageOffsetMovesOnlyThePointMapping) {
  auto context = MakeContext(96);
  context->SetPageOffset(10, 20);
  context->UpdateScale();
  const POINT device = context->PageToDevicePoint(CDoublePoint(100, 50));
  EXPECT_EQ(device.x, 44);
  EXPECT_EQ(device.y, 28);
  const CDoublePoint unrounded = context->PageToDevicePointD(100, 50);
  EXPECT_DOUBLE_EQ(unrounded.x, 40.0);
  EXPECT_DOUBLE_EQ(unrounded.y, 20.0);
}

TEST(PageContextMapping, ScaleFactorsFollowZoomAndDrawingScale) {
  auto context = MakeContext(96);
  CDrawing drawing;
  drawing.GetScaleCell()->SetDouble(4.0);
  context->SetDrawing(&drawing);
  context->SetZoom(2.0);
  context->UpdateScale();
  // With scale 4, zoom 2 and resolution 0.4: scale per zoom is 4 / 2 = 2, units per pixel are 2 /
  // 0.4 = 5, and pixels per unit are the reciprocal, 0.2.
  EXPECT_DOUBLE_EQ(context->GetScalePerZoom(), 2.0);
  EXPECT_DOUBLE_EQ(context->GetUnitsPerPixelX(), 5.0);
  EXPECT_DOUBLE_EQ(context->GetPixelsPerUnitY(), 0.2);
  // On paper a tenth of a millimetre is resolution times zoom, whatever the scale.
  EXPECT_DOUBLE_EQ(context->GetPixelsPerTenthMmX(), 0.8);
  EXPECT_DOUBLE_EQ(context->GetPixelsPerTenthMmY(), 0.8);
}

TEST(PageContextMapping, LengthsFollowTheAngleWhenAxesDiffer) {
  auto context = MakeContext(96);
  context->SetZoom(2.0);
  context->UpdateScale();
  // Passed by pointer but left unchanged by the call: the later checks reuse it and still expect
  // results computed from 10.
  double length = 10.0;
  EXPECT_DOUBLE_EQ(context->PageToDeviceLength(&length, 0.0), 8.0);

  // A printer with other resolutions across and down.
  context->SetZoom(1.0);
  context->SetResolution(0.4, 0.8);
  context->UpdateScale();
  EXPECT_DOUBLE_EQ(context->PageToDeviceLength(&length, 0.0), 4.0);
  EXPECT_DOUBLE_EQ(context->PageToDeviceLength(&length, M_PI / 2), 8.0);
  EXPECT_NEAR(context->PageToDeviceLength(&length, M_PI / 4), std::hypot(4.0, 8.0) / std::sqrt(2.0), 1e-9);
  double pixels = 8.0;
  // The way back divides by the resolution along the angle: 8 / 0.8 = 10 straight down, 8 / 0.4 =
  // 20 straight across.
  EXPECT_DOUBLE_EQ(context->DeviceToPageLength(&pixels, M_PI / 2), 10.0);
  EXPECT_DOUBLE_EQ(context->DeviceToPageLength(&pixels, 0.0), 20.0);
}

TEST(PageContextMapping, SizesRoundHalvesAwayFromZero) {
  auto context = MakeContext(96);
  context->UpdateScale();
  CPoint size(5, -5);  // 2.0 and -2.0 pixels
  context->PageToDeviceSize(size);
  EXPECT_EQ(size.x, 2);
  EXPECT_EQ(size.y, -2);
  // Halves tell the rounding rules apart: rounding up would turn -2.5 into -2, and rounding to
  // even would give 2 and -2. Rounding away from zero keeps a size and its negative symmetric.
  CPoint halves(1, -1);  // 2.5 and -2.5 units
  context->DeviceToPageSize(halves);
  EXPECT_EQ(halves.x, 3);
  EXPECT_EQ(halves.y, -3);
}

// 96 dpi screen: a 300 dpi printer magnifies patterns 3 times, 600 dpi 6
// times; the screen itself, a lower or broken resolution gives 1.
TEST(PageContextMapping, PatternMagnificationIsPrinterOverScreenResolution) {
  auto context = MakeContext(96);
  // Read before the loop, since SetResolution overwrites the value that GetResolutionX reports.
  // The ratio is still taken against the screen resolution the context was made with.
  const double base = context->GetResolutionX();
  const struct {
    double resolution;
    int expected;
  } cases[] = {{base, 1}, {base * 300 / 96, 3}, {base * 600 / 96, 6}, {base / 2, 1},
               {std::nan(""), 1}, {base * 1e9, 64}};
  // The ratio is limited at both ends: half the screen resolution still gives 1 and a ratio of 1e9
  // stops at 64. A NaN resolution also ends at 1 and not in an undefined conversion to int.
  for (const auto& c : cases) {
    context->SetResolution(c.resolution, c.resolution);
    EXPECT_EQ(context->GetPatternMagnification(), c.expected) << c.resolution;
  }
}

// At scale 2, half the page width times 2 is the page width itself, so the centre is compared with
// the unhalved page size.
TEST(PageContextMapping, PageCentreIsHalfThePageAtDrawingScale) {
  auto context = MakeContext(96);
  CDrawing drawing;
  drawing.GetScaleCell()->SetDouble(2.0);
  context->SetDrawing(&drawing);
  CDoublePoint centre;
  context->GetPageCentre(&centre);
  EXPECT_DOUBLE_EQ(centre.x, drawing.GetPageWidth());
  EXPECT_DOUBLE_EQ(centre.y, drawing.GetPageHeight());
}

// ---- Clipping ----

TEST(PageContextClipping, SegmentsAreClippedToTheSquare) {
  // A result of 1 means that some part of the segment lies within -16000 to 16000 on both axes; 0
  // means that nothing is left to draw.
  struct Case {
    POINT a, b;
    int result;
    POINT clippedA, clippedB;
  };
  // The other coordinate is interpolated along the segment. From (-20000,1) to (0,11), the cut at
  // x = -16000 gives 1 + 4000 * 10 / 20000 = 3. From (-17000,15500) to (-15500,17000), the cut at
  // x = -16000 gives y = 16500, still outside, so the segment is rejected. The row from INT_MIN to
  // INT_MAX has a width that does not fit in 32 bits.
  const Case cases[] = {
      {{-20000, 0}, {0, 0}, 1, {-16000, 0}, {0, 0}},
      {{0, 0}, {0, 40000}, 1, {0, 0}, {0, 16000}},
      {{20000, 20000}, {30000, 30000}, 0, {20000, 20000}, {30000, 30000}},
      {{-100, 5}, {100, -5}, 1, {-100, 5}, {100, -5}},
      // Crosses two edges: both ends move, the slope stays.
      {{-32000, -32000}, {32000, 32000}, 1, {-16000, -16000}, {16000, 16000}},
      // The new coordinate is truncated toward zero.
      {{-20000, 0}, {0, 3}, 1, {-16000, 0}, {0, 3}},
      {{-20000, 1}, {0, 11}, 1, {-16000, 3}, {0, 11}},
      // Outside two different edges: each end moves onto its own edge.
      {{-17000, 0}, {0, 17000}, 1, {-16000, 1000}, {-1000, 16000}},
      // Outside two different edges, passing outside the corner.
      {{-17000, 15500}, {-15500, 17000}, 0, {}, {}},
      // The far ends of the int range do not overflow.
      {{INT_MIN, 0}, {INT_MAX, 0}, 1, {-16000, 0}, {16000, 0}},
  };
  auto context = MakeContext(96);
  for (const Case& c : cases) {
    // Copies, because the call moves the end points in place while the messages below still name
    // the original ones.
    POINT a = c.a;
    POINT b = c.b;
    EXPECT_EQ(context->DrawClippedLine(a, b, false), c.result) << c.a.x << "," << c.a.y;
    // The end points of a rejected segment are not compared, which is why such a row may leave its
    // clipped columns empty.
    if (c.result == 0) continue;
    EXPECT_EQ(a.x, c.clippedA.x) << c.a.x << "," << c.a.y;
    EXPECT_EQ(a.y, c.clippedA.y) << c.a.x << "," << c.a.y;
    EXPECT_EQ(b.x, c.clippedB.x) << c.a.x << "," << c.a.y;
    EXPECT_EQ(b.y, c.clippedB.y) << c.a.x << "," << c.a.y;
  }
}

TEST(PageContextClipping, DrawsTheClippedSegmentOnTheOutputDevice) {
  auto context = MakeContext(96);
  CDC dc;
  dc.Attach(CreateRecordingDC(640, 480, 96));
  // The cast relies on the context's output device being a CGdiOutputDevice; a context with
  // another kind of device would make it undefined behaviour.
  static_cast<CGdiOutputDevice*>(context->GetOutputDevice())->SetDC(&dc);

  POINT a{-20000, 0};
  POINT b{10, 20};
  EXPECT_EQ(context->DrawClippedLine(a, b, true), 1);
  POINT farA{20000, 20000};
  POINT farB{30000, 30000};
  EXPECT_EQ(context->DrawClippedLine(farA, farB, true), 0);
  POINT quietA{1, 1};
  POINT quietB{2, 2};
  EXPECT_EQ(context->DrawClippedLine(quietA, quietB, false), 1);

  // Three calls are made but only one segment is recorded, as a MoveTo and a LineTo: the second
  // lies outside the square, and the third passes false, which clips without drawing.
  const std::vector<std::string> calls = GetRecordedCalls(dc.m_hDC);
  ASSERT_EQ(calls.size(), 2u);
  // The cut at x = -16000 gives y = 4000 * 20 / 20010 = 3.998, truncated to 3.
  EXPECT_EQ(calls[0], "MoveTo(-16000,3)");
  // A prefix test: rfind limited to position 0 matches only at the start, so the record may carry
  // more text after the coordinates.
  EXPECT_EQ(calls[1].rfind("LineTo(10,20)", 0), 0u) << calls[1];
  // `dc` is declared after the context and so is destroyed first; the device must let go of it
  // before that.
  static_cast<CGdiOutputDevice*>(context->GetOutputDevice())->SetDC(nullptr);
}

// ---- Batch edits ----

namespace {

// A drawing with pages, each with a root group bound to one context, and a
// source cell on each page that a dependent cell reads.
struct BatchSetup {
  // Needs at least one page, since page 0 becomes the current one. The drawing takes the pages and
  // each page its root, so the vectors below only point at objects they do not own.
  explicit BatchSetup(int pageCount) {
    context.SetDrawing(&drawing);
    for (int i = 0; i < pageCount; ++i) {
      auto* page = new CMapPage;
      auto* root = new mapobject_kinds::TestGroup;
      root->SetPageContext(&context);
      page->SetRootGroup(root);
      drawing.AddPage(page);
      roots.push_back(root);
      objects.push_back(root->Add<TestBox>());
    }
    context.SetCurrentPage(drawing.GetPage(0));
  }
  CMapPage* Page(int i) { return drawing.GetPage(i); }
  CReferenceRegistry* Registry(int i) { return Page(i)->GetRegistry(); }
  // Makes `dependent` of the object read `source` in its page's registry.
  void Link(int i, CCell& source, CCell& dependent, CMapObject* reader = nullptr) {
    // The first pair is the cell that is read and the object holding it, the second the cell that
    // reads and its object. That second object is the one told when the dependent cell is
    // recalculated.
    Registry(i)->RegisterReference(&source, objects[i], &dependent, reader ? reader : objects[i]);
  }

  // The drawing goes first: its pages delete their objects while the
  // context they call is still there.
  CPageContext context;
  CDrawing drawing;
  // Index i in both vectors belongs to page i of the drawing.
  std::vector<mapobject_kinds::TestGroup*> roots;
  std::vector<TestBox*> objects;
};

}  // namespace

TEST(PageContextBatch, NestedBeginOnOnePageKeepsTheOuterWork) {
  // Cells outlive the registries that point at them.
  CDoubleCell source(1.0), dependent;
  BatchSetup setup(1);
  auto* reader = setup.roots[0]->Add<CountingObject>();
  setup.Link(0, source, dependent, reader);

  // A null page means the current one, here page 0. The inner begin names page 0 explicitly, so
  // both batches nest on the same page.
  setup.context.BeginBatchEdit(nullptr);
  setup.context.CellChanged(&source, setup.objects[0]);
  ASSERT_EQ(setup.Registry(0)->GetQueueLength(), 1);

  setup.context.BeginBatchEdit(setup.Page(0));
  EXPECT_EQ(setup.Registry(0)->GetQueueLength(), 1) << "the inner begin emptied the outer batch";
  // The mark on the changed cell has to survive the inner begin as well as the queue does.
  EXPECT_TRUE(setup.Registry(0)->IsRecalculated(&source));
  setup.context.EndBatchEdit();
  // Only the end that closes the outermost batch recalculates, so the reader hears nothing yet.
  EXPECT_EQ(reader->notified, 0) << "the inner end drained the outer batch";

  setup.context.EndBatchEdit();
  EXPECT_EQ(setup.Registry(0)->GetQueueLength(), 0);
  EXPECT_EQ(reader->notified, 1);
}

// Each begin that switches pages must remember the page it left. Going 0, 1, 2 and back, a single
// remembered page would lose page 0 at the second switch.
TEST(PageContextBatch, ThePreviousPageIsCurrentAgainAfterTheBatch) {
  BatchSetup setup(3);
  CPageContext& context = setup.context;

  context.BeginBatchEdit(setup.Page(1));
  EXPECT_EQ(context.GetCurrentPage(), setup.Page(1));
  EXPECT_EQ(context.GetPreviousPage(), setup.Page(0));
  context.EndBatchEdit();
  EXPECT_EQ(context.GetCurrentPage(), setup.Page(0));
  EXPECT_EQ(context.GetPreviousPage(), nullptr);

  // Batches that switch pages inside each other unwind in order.
  context.BeginBatchEdit(setup.Page(1));
  context.BeginBatchEdit(setup.Page(2));
  EXPECT_EQ(context.GetPreviousPage(), setup.Page(1));
  context.EndBatchEdit();
  EXPECT_EQ(context.GetCurrentPage(), setup.Page(1));
  EXPECT_EQ(context.GetPreviousPage(), setup.Page(0));
  context.EndBatchEdit();
  EXPECT_EQ(context.GetCurrentPage(), setup.Page(0));

  // A batch on the current page remembers nothing.
  context.BeginBatchEdit(setup.Page(0));
  EXPECT_EQ(context.GetPreviousPage(), nullptr);
  context.EndBatchEdit();
  EXPECT_EQ(context.GetCurrentPage(), setup.Page(0));
}

// Pages 0 and 2 are batch members and page 1 is not. Each has its own source, dependent and
// counting reader, so work done on the wrong page shows up in that page's queue or count.
TEST(PageContextBatch, AllPagesModeRunsBothEndsOnBatchMembers) {
  CDoubleCell sources[3], dependents[3];
  BatchSetup setup(3);
  CPageContext& context = setup.context;
  setup.Page(0)->SetBatchMember(1);
  setup.Page(2)->SetBatchMember(1);
  std::vector<CountingObject*> readers;
  for (int i = 0; i < 3; ++i) {
    readers.push_back(setup.roots[i]->Add<CountingObject>());
    setup.Link(i, sources[i], dependents[i], readers.back());
  }
  // Work left over from outside a batch: a member's begin drops it, the
  // page that is not a member keeps it.
  setup.Registry(1)->CellChanged(&sources[1], setup.objects[1]);
  // Queued directly in the registries, past the context, so that both pages hold old work before
  // the batch begins.
  setup.Registry(2)->CellChanged(&sources[2], setup.objects[2]);

  // Set before the begin, so that begin and end both run over the members and open and close the
  // same pages.
  context.SetAllPagesMode(true);
  context.BeginBatchEdit(nullptr);
  EXPECT_EQ(setup.Registry(1)->GetQueueLength(), 1);
  EXPECT_EQ(setup.Registry(2)->GetQueueLength(), 0);

  // Page 1 is current, yet the change queues on the page of the object.
  EXPECT_EQ(context.CellChanged(&sources[2], setup.objects[2]), 1);
  // The page at index 0 is the current one; its empty queue shows that the change was routed by
  // its object and not by the current page.
  EXPECT_EQ(setup.Registry(0)->GetQueueLength(), 0);
  EXPECT_EQ(setup.Registry(2)->GetQueueLength(), 1);

  context.EndBatchEdit();
  EXPECT_EQ(setup.Registry(2)->GetQueueLength(), 0);
  EXPECT_EQ(readers[2]->notified, 1);
  EXPECT_EQ(setup.Registry(1)->GetQueueLength(), 1) << "a page outside the batch was drained";
  EXPECT_EQ(readers[1]->notified, 0);
  EXPECT_EQ(context.GetCurrentPage(), setup.Page(0));
}

// The object lives on page 1 but its reference is registered on page 0. Outside all-pages mode the
// context does not look at where the object lives, so the change is queued on current page 0.
TEST(PageContextBatch, RoutingUsesTheCurrentPageOutsideAllPagesMode) {
  CDoubleCell source, dependent;
  BatchSetup setup(2);
  setup.Registry(0)->RegisterReference(&source, setup.objects[1], &dependent, setup.objects[1]);
  setup.context.BeginBatchEdit(nullptr);
  setup.context.CellChanged(&source, setup.objects[1]);
  EXPECT_EQ(setup.Registry(0)->GetQueueLength(), 1);
  EXPECT_EQ(setup.context.PageOf(setup.objects[1]), setup.Page(0));
  setup.context.SetAllPagesMode(true);
  EXPECT_EQ(setup.context.PageOf(setup.objects[1]), setup.Page(1));
  // Switched off again before the end, so that the end reaches the page that the begin opened; no
  // page here is a batch member.
  setup.context.SetAllPagesMode(false);
  setup.context.EndBatchEdit();
}

// Without a current page each call falls back to a neutral answer: a change counts 0, a cell is
// untouched, no layout is pending, and the batch opens and closes around nothing.
TEST(PageContextBatch, AContextWithoutAPageIgnoresRegistryCalls) {
  CPageContext context;
  TestBox object;
  CDoubleCell cell;
  context.BeginBatchEdit(nullptr);
  EXPECT_EQ(context.CellChanged(&cell, &object), 0);
  context.UnregisterReferencesOf(&cell, &object);
  context.AddFreeId(4, &object);
  EXPECT_TRUE(context.IsCellUntouched(&cell, &object));
  EXPECT_EQ(context.GetPendingLayout(), nullptr);
  context.EndBatchEdit();
  EXPECT_EQ(context.GetCurrentPage(), nullptr);
}

TEST(PageContextBatch, AFailedRecalculationReachesTheCaller) {
  CDoubleCell source, dependent, other, reader;
  BatchSetup setup(2);
  CPageContext& context = setup.context;
  auto* failing = setup.roots[1]->Add<ThrowingObject>();
  setup.Link(1, source, dependent, failing);

  context.BeginBatchEdit(setup.Page(1));
  context.CellChanged(&source, setup.objects[1]);
  // The exception must pass through to the caller, yet the context still has to restore the
  // previous page and make itself current on the way out.
  EXPECT_THROW(context.EndBatchEdit(), std::bad_alloc);
  EXPECT_EQ(context.GetCurrentPage(), setup.Page(0)) << "the failed batch kept its page current";
  EXPECT_EQ(CPageContext::GetCurrent(), &context);

  // The page is usable again: a later batch opens and closes normally.
  setup.Link(1, other, reader);
  // `other` is read by the plain box, not by the throwing object, so this drain can finish. The
  // queue length of 1 below also shows that nothing from the failed batch is left over.
  context.BeginBatchEdit(setup.Page(1));
  context.CellChanged(&other, setup.objects[1]);
  EXPECT_EQ(setup.Registry(1)->GetQueueLength(), 1);
  context.EndBatchEdit();
  EXPECT_EQ(setup.Registry(1)->GetQueueLength(), 0);
}

// Outside all-pages mode only the current page gets the layout. In that mode the members get it
// and page 0, not being one, keeps its earlier value.
TEST(PageContextBatch, PendingLayoutGoesToEveryMemberInAllPagesMode) {
  BatchSetup setup(3);
  setup.Page(1)->SetBatchMember(1);
  setup.Page(2)->SetBatchMember(1);
  setup.context.SetPendingLayout(setup.objects[0]);
  EXPECT_EQ(setup.Page(0)->GetPendingLayout(), setup.objects[0]);
  EXPECT_EQ(setup.Page(1)->GetPendingLayout(), nullptr);

  setup.context.SetAllPagesMode(true);
  setup.context.SetPendingLayout(setup.objects[1]);
  EXPECT_EQ(setup.Page(0)->GetPendingLayout(), setup.objects[0]);
  EXPECT_EQ(setup.Page(1)->GetPendingLayout(), setup.objects[1]);
  EXPECT_EQ(setup.Page(2)->GetPendingLayout(), setup.objects[1]);
  // Reading is not spread over the members: it answers from the current page even in all-pages
  // mode.
  EXPECT_EQ(setup.context.GetPendingLayout(), setup.objects[0]);
}

// ---- Current context and drawing-wide calls ----

TEST(PageContextCurrent, EndingABatchMakesTheContextCurrent) {
  auto first = MakeContext(96);
  {
    CPageContext second;
    second.BeginBatchEdit(nullptr);
    second.EndBatchEdit();
    EXPECT_EQ(CPageContext::GetCurrent(), &second);
    // There is no matching begin here, and the end still makes the context current.
    first->EndBatchEdit();
    EXPECT_EQ(CPageContext::GetCurrent(), first.get());
    // Made current once more so that it is destroyed in that state. The destructor must clear the
    // pointer, and it does not fall back to `first`, which is still alive.
    CPageContext::SetCurrent(&second);
  }
  EXPECT_EQ(CPageContext::GetCurrent(), nullptr) << "a destroyed context stayed current";
}

// Looks up a page id and returns its index: id 7 is at index 1. The answer -1 stands both for an
// unknown id and for a context outside output mode.
TEST(PageContextDrawing, OutputPageIndexOnlyInOutputMode) {
  BatchSetup setup(2);
  setup.Page(1)->SetPageId(7);
  EXPECT_EQ(setup.context.FindPageIndexForOutput(7), -1);
  setup.context.SetOutputMode(1);
  EXPECT_EQ(setup.context.FindPageIndexForOutput(7), 1);
  EXPECT_EQ(setup.context.FindPageIndexForOutput(8), -1);
}

TEST(PageContextDrawing, LayerTests) {
  auto context = MakeContext(96);
  CDrawing drawing;
  context->SetDrawing(&drawing);
  drawing.SetLayerVisible(1, 0);
  drawing.SetLayerLocked(2, 1);
  struct Case {
    int layer, test;
    bool expected;
  };
  // Layer 0 is plain, layer 1 hidden and layer 2 locked. Test 1 holds for the hidden layer, test 2
  // for the locked one, test 3 for a layer that is neither; the numbers 0 and 4 on either side of
  // that range answer false.
  const Case cases[] = {{0, 1, false}, {1, 1, true},  {2, 1, false}, {0, 2, false}, {2, 2, true},
                        {0, 3, true},  {1, 3, false}, {2, 3, false}, {0, 4, false}, {1, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(context->TestLayer(c.layer, c.test), c.expected) << c.layer << " " << c.test;
}

TEST(PageContextDrawing, BranchSpacingIsTheSettingAtDrawingScale) {
  struct Options : IAppOptions {
    double GetDouble(const char* name, double fallback) const override {
      // Answers one setting by its exact name and hands back the caller's fallback for others, so
      // a changed name would show as 130 instead of 160.
      return std::string(name) == "DistanceBetweenBranches" ? 80.0 : fallback;
    }
    int GetInt(const char*, int fallback) const override { return fallback; }
  } options;
  auto context = MakeContext(96);
  CDrawing drawing;
  drawing.GetScaleCell()->SetDouble(2.0);
  context->SetDrawing(&drawing);
  // Without options the fallback distance is used: 65 * 2 = 130. With the setting it is 80 * 2 =
  // 160.
  EXPECT_DOUBLE_EQ(context->GetBranchSpacing(), 130.0);
  SetAppOptions(&options);
  EXPECT_DOUBLE_EQ(context->GetBranchSpacing(), 160.0);
  // The options object is a local variable while the registered pointer is global, so it has to be
  // taken back before the test returns.
  SetAppOptions(nullptr);
}

TEST(PageContextDrawing, ArrangementSettingsRecordTheirOldValueWhileRecording) {
  auto context = MakeContext(96);
  CDrawing drawing;
  context->SetDrawing(&drawing);
  context->SetArrangeMode(2);
  EXPECT_EQ(drawing.GetArrangementMode(), 2);
  // With no step open the setter changes the drawing and records nothing; it does not open a step
  // of its own.
  EXPECT_EQ(drawing.GetUndoList()->GetOpenStep(), nullptr);

  CUndoStep* step = drawing.GetUndoList()->BeginStep();
  ASSERT_TRUE(drawing.GetUndoList()->IsRecording());
  context->SetArrangeMode(4);
  context->SetMainTopicOrder(3);
  // The newest action stands at index 0, so the topic order set last comes first. Each action
  // holds the value from before its change: 2 for the arrange mode, not the new 4.
  ASSERT_EQ(step->GetSize(), 2);
  EXPECT_EQ(step->GetAt(1)->GetCode(), 130);
  EXPECT_EQ(step->GetAt(1)->GetValue(), 2);
  EXPECT_EQ(step->GetAt(0)->GetCode(), 137);
  EXPECT_EQ(step->GetAt(0)->GetValue(), 0);
  EXPECT_EQ(step->GetAt(0)->GetTarget(), nullptr);
  EXPECT_EQ(drawing.GetArrangementMode(), 4);
  EXPECT_EQ(drawing.GetMainTopicOrder(), 3);
  // The step belongs to the undo list, so `step` must not be used after this.
  drawing.GetUndoList()->DiscardStep();
}

TEST(PageContextDrawing, CopyTableLivesBetweenBeginAndEnd) {
  auto context = MakeContext(96);
  EXPECT_EQ(context->GetCopyTable(), nullptr);
  context->BeginCopyTable();
  context->GetCopyTableForWriting()->Add(3, 9);
  // A second begin without an end between them starts over with an empty table and does not add to
  // the pair 3, 9.
  context->BeginCopyTable();
  ASSERT_NE(context->GetCopyTable(), nullptr);
  EXPECT_TRUE(context->GetCopyTable()->empty()) << "a new table kept the old pairs";
  context->EndCopyTable();
  // Outside a begin and end pair there is no table, so callers must expect a null pointer.
  EXPECT_EQ(context->GetCopyTable(), nullptr);
}

TEST(PageContextDrawing, AverageCharWidth) {
  auto context = MakeContext(96);
  // Without a character run there is no font to measure, and a fixed width of 4 is returned.
  EXPECT_EQ(context->GetAverageCharWidth(nullptr), 4);
  CCharRun small, large;
  small.Size.SetDouble(10);
  large.Size.SetDouble(40);
  const int smallWidth = context->GetAverageCharWidth(&small);
  EXPECT_GT(smallWidth, 0);
  // Four times the size should give about four times the width; the limit of 3 leaves room for
  // whole-pixel rounding in the font.
  EXPECT_GT(context->GetAverageCharWidth(&large), smallWidth * 3);
  // An italic run counts double.
  CCharRun italic;
  italic.Size.SetDouble(10);
  italic.Style.SetDouble(TextStyleItalic);
  EXPECT_GT(context->GetAverageCharWidth(&italic), smallWidth * 3 / 2);
  // At a printer's resolution the screen font's width is scaled up to it.
  context->SetResolution(2.4, 2.4);
  // A resolution of 2.4 is six times the 0.4 of the screen, so the width should grow about
  // sixfold; the limits of 4 and 8 allow for rounding.
  const int printerWidth = context->GetAverageCharWidth(&small);
  EXPECT_GT(printerWidth, smallWidth * 4);
  EXPECT_LT(printerWidth, smallWidth * 8);
}
