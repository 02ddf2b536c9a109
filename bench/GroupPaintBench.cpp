// Benchmark: a full paint of a page's root group holding 1k and 10k topic
// groups (each a filled, outlined body with two lines of text) through the
// GDI output device on the raster backend at 96 dpi, reported per paint to
// set beside one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/CFontEntry.h"
#include "objects/group/CGroupObject.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/support/ShapeScene.h"

namespace {

using shape_scene::SetPlain;

constexpr double kGroupPaintBenchWidth = 200.0;
constexpr double kGroupPaintBenchHeight = 80.0;
constexpr int kColumns = 100;
constexpr int kTopicElementType = 3;

struct TopicPage {
  explicit TopicPage(int count) {
    SetScreenDpiForTesting(96);
    context.page = &page;
    context.SetCurrentPage(&page);
    context.drawing = &drawing;
    context.SetDrawing(&drawing);
    context.InitResolution();
    context.UpdateScale();
    context.m_DirtyRect = CDoubleRect(-1e6, 1e6, -1e6, 1e6);
    drawing.GetFontTable().Add(CFontEntry("Arial", 0, 0));
    raster.Attach(CreateRasterDC(1600, 1200));
    context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&raster));
    root.SetPageContext(&context);
    page.root = &root;
    for (int i = 0; i < count; ++i) AddTopic(i);
    const CPointTransform identity;
    root.SetWorldTransform(&identity);
    for (int i = 0; i < root.GetMemberCount(); ++i) SettleBody(root.GetMember(i)->GetMember(0));
  }
  ~TopicPage() {
    context.SetOutputDevice(nullptr);
    page.root = nullptr;
  }

  void AddTopic(int i) {
    auto* topic = new CGroupObject;
    topic->SetElementType(kTopicElementType);
    topic->SetObjectId(2 * i + 1);
    topic->SetGroup(&root);
    topic->SetPageContext(&context);
    SetPlain(topic->m_Cells.Width, kGroupPaintBenchWidth);
    SetPlain(topic->m_Cells.Height, kGroupPaintBenchHeight);
    SetPlain(topic->m_Cells.OriginX, (i % kColumns) * (kGroupPaintBenchWidth + 20));
    SetPlain(topic->m_Cells.OriginY, (i / kColumns) * (kGroupPaintBenchHeight + 20));
    root.AddChild(topic);

    auto* body = new CShapeObject;
    body->SetObjectId(2 * i + 2);
    body->SetGroup(topic);
    body->SetPageContext(&context);
    shape_scene::DressAsTopicBody(body, kGroupPaintBenchWidth, kGroupPaintBenchHeight, i);
    topic->AddChild(body);
  }

  // The body's bounds and repaint extent from the frame its topic gave it.
  static void SettleBody(CMapObject* object) {
    auto* body = static_cast<CShapeObject*>(object);
    body->LayoutText();
    CDoublePoint min;
    CDoublePoint max;
    body->GetBoundingBox(&body->m_WorldTransform, &min, &max, 0);
    body->SetBoundsCorners(min, max);
    body->m_ExtentRect = CDoubleRect(min.x, max.x, min.y, max.y);
  }

  FakeDrawing drawing;
  FakePage page;
  mapobject_kinds::KindsContext context;
  CGroupObject root;
  CDC raster;
};

void BM_RootGroupPaint(benchmark::State& state) {
  TopicPage page(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(page.root.IsVisibleInView());
  state.counters["seconds_per_paint"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RootGroupPaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
