// Benchmark: point editing of a long polyline: one drag step of many
// selected vertices, and deleting many selected vertices, per vertex.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/CPodArray.h"
#include "tests/support/ShapeScene.h"

namespace {

using shape_scene::AddSection;

constexpr int kDragVertex = 5;

// A zigzag of count + 1 rows, and every vertex after the Start selected.
struct Polyline {
  explicit Polyline(int count) {
    std::vector<CDoublePoint> points;
    for (int i = 0; i <= count; ++i) points.emplace_back(i * 2.0, (i % 2) * 10.0);
    AddSection(scene.shape, points, false);
    for (int i = 1; i <= count; ++i) selected.Add(CSelectedPoint{0, i, 0});
  }
  shape_scene::Scene scene;
  CPodArray selected;
};

void PerVertex(benchmark::State& state, double vertices) {
  state.counters["seconds_per_vertex"] =
      benchmark::Counter(vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_VertexDragStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Polyline line(count);
  CShapeObject* shape = line.scene.shape;
  shape->SetGeometryEditMode(kDragVertex);
  shape->PrepareDrag(&line.selected);
  double step = 0.001;
  for (auto _ : state) {
    shape->DragTo(CDoublePoint(step, -step), 0);
    step = -step;
  }
  shape->SetGeometryEditMode(-1);
  PerVertex(state, count);
}
BENCHMARK(BM_VertexDragStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DeleteSelectedVertices(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Two rows beyond the deleted ones keep the section alive.
    auto line = std::make_unique<Polyline>(count + 1);
    line->selected.RemoveAt(line->selected.GetSize() - 1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(line->scene.shape->DeletePoints(line->selected, 0));
    state.PauseTiming();
    line.reset();
    state.ResumeTiming();
  }
  PerVertex(state, count);
}
BENCHMARK(BM_DeleteSelectedVertices)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
