// Benchmark: the freehand simplification of the Spline Segment tool over a
// long wavy stroke of 10,000 collected pointer points, reported in points
// per second with the knots it fixed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "view/interaction/FreehandPath.h"

namespace {

constexpr int kStrokePoints = 10000;

// A stroke across the page that swings up and down, one page unit a step.
std::vector<CDoublePoint> WavyStroke() {
  std::vector<CDoublePoint> stroke;
  stroke.reserve(kStrokePoints);
  for (int i = 0; i < kStrokePoints; ++i) stroke.emplace_back(i, 120.0 * std::sin(i / 150.0));
  return stroke;
}

void FreehandSimplification(benchmark::State& state) {
  const std::vector<CDoublePoint> stroke = WavyStroke();
  CDoublePoint points[kFreehandMostPoints];
  int knots = 0;
  for (auto _ : state) {
    int count = 1;
    points[0] = stroke[0];
    knots = 0;
    CDoublePoint knot;
    for (int i = 1; i < kStrokePoints; ++i)
      if (CollectFreehandPoint(points, count, stroke[i], 0.4, 0.4, &knot)) ++knots;
    benchmark::DoNotOptimize(knot);
  }
  state.counters["points_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kStrokePoints, benchmark::Counter::kIsRate);
  state.counters["knots"] = knots;
}
BENCHMARK(FreehandSimplification);

}  // namespace
