// Benchmark: drawing pages of topic-like shapes (a filled box, its outline
// and two lines of text) on the raster backend at 96 dpi, reported per shape
// and per full repaint, and point hit tests of the shapes' bounds and fills.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/CFontEntry.h"
#include "platform/gdi/GdiDevices.h"
#include "tests/support/ShapeScene.h"

namespace {

using shape_scene::SetPlain;

// The page builder and the hit test points both work out the grid from these three values, with a
// gap of 20 between shapes; a change to the spacing in one place must be made in the other.
constexpr double kWidth = 200.0;
constexpr double kHeight = 80.0;
constexpr int kColumns = 100;

// The context's output device holds a pointer to raster, and raster is destroyed before scene
// because it is declared after it. The destructor therefore takes the device out of the context
// first, while the DC it draws on is still there.
struct Page {
  explicit Page(int count) {
    scene.page.drawing.GetFontTable().Add(CFontEntry("Arial", 0, 0));
    raster.Attach(CreateRasterDC(1600, 1200));
    scene.page.context.SetOutputDevice(std::make_unique<CGdiOutputDevice>(&raster));
    for (int i = 0; i < count; ++i) {
      auto* shape = scene.page.root.Add<CShapeObject>(i + 2);
      const double x = (i % kColumns) * (kWidth + 20);
      const double y = (i / kColumns) * (kHeight + 20);
      shape_scene::DressAsTopicBody(shape, kWidth, kHeight, i);
      SetPlain(shape->m_Cells.OriginX, x);
      SetPlain(shape->m_Cells.OriginY, y);
      shape->LayoutText();
      CDoublePoint min, max;
      // The measured box is stored in two forms, as corner points and as a rectangle that takes
      // both x values before both y values. It is taken after the size, the origin and the text
      // layout are set, so a change to any of those must come above this call.
      shape->GetBoundingBox(&shape->m_WorldTransform, &min, &max, 0);
      shape->SetBoundsCorners(min, max);
      shape->m_ExtentRect = CDoubleRect(min.x, max.x, min.y, max.y);
      shapes.push_back(shape);
    }
  }
  ~Page() { scene.page.context.SetOutputDevice(nullptr); }
  shape_scene::Scene scene;
  CDC raster;
  std::vector<CShapeObject*> shapes;
};

void BM_ShapeDraw(benchmark::State& state) {
  Page page(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int drawn = 0;
    // Despite its name, IsVisibleInView is the whole timed work of this drawing benchmark. Its
    // result is summed and handed to DoNotOptimize so that the calls cannot be dropped as unused.
    for (CShapeObject* shape : page.shapes) drawn += shape->IsVisibleInView();
    benchmark::DoNotOptimize(drawn);
  }
  // The rate multiplies the count by the iterations and divides by the time; kInvert turns that
  // into seconds for one shape. With 1000 shapes, 10 passes in 2 seconds give 5000 shapes per
  // second, shown as 0.0002.
  state.counters["seconds_per_shape"] =
      benchmark::Counter(static_cast<double>(page.shapes.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // A count of 1 makes the same sum give the seconds of one pass over the page.
  state.counters["seconds_per_repaint"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShapeDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One point per shape, alternately inside its fill and in the gap beside it.
void BM_ShapeHitTestBounds(benchmark::State& state) {
  Page page(static_cast<int>(state.range(0)));
  std::vector<CDoublePoint> points;
  for (std::size_t i = 0; i < page.shapes.size(); ++i) {
    // Shape 0 gets x 100, the middle of its 0 to 200. Shape 1 starts at 220 and gets 430, which is
    // 10 past its right edge at 420 and 10 short of the next shape at 440, so the 3 passed to
    // HitTestBounds does not reach either.
    const double x = (i % kColumns) * (kWidth + 20) + (i % 2 == 0 ? kWidth / 2 : kWidth + 10);
    // Half the height keeps each point level with the middle of its row, so only x decides between
    // hit and miss.
    const double y = (i / kColumns) * (kHeight + 20) + kHeight / 2;
    points.emplace_back(x, y);
  }
  for (auto _ : state) {
    int hits = 0;
    for (std::size_t i = 0; i < page.shapes.size(); ++i)
      hits += page.shapes[i]->HitTestBounds(&points[i], 3) != nullptr ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["seconds_per_test"] =
      benchmark::Counter(static_cast<double>(page.shapes.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShapeHitTestBounds)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
