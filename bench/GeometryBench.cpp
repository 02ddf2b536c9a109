// Benchmark: flattening geometry rows into their path points — circular
// arcs, elliptical arcs and spline spans — reported in rows per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/CSegmentRow.h"
#include "tests/geometry/GeometryTestSupport.h"
#include "tests/geometry/SplineTestSupport.h"

namespace {

// Sets the number of sections AddArcs builds, one arc in each, and the number of knots in the
// single spline.
constexpr int kRows = 1000;

// One section per row: a Start row and an arc ending at (100, 0) through
// a control point above the chord.
std::vector<CSegmentRow*> AddArcs(GeometryWorld& world, int type) {
  // The pointers are borrowed from sections made through world, so world has to outlive the
  // returned vector.
  std::vector<CSegmentRow*> rows;
  for (int i = 0; i < kRows; ++i) {
    CGeometrySection* section = world.AddPolyline({{0, 0}, {100, 0}});
    auto* row = static_cast<CSegmentRow*>(section->GetRow(1));
    row->SetRowType(type);
    row->A.SetDouble(50);
    // The heights cycle through 20 to 49, so i = 31 gives 21. All stay below half the 100-unit
    // chord, which keeps each circular arc short of a semicircle.
    row->B.SetDouble(20 + i % 30);
    row->C.SetDouble(type == RowEllipseTo ? 1.5 : 0);
    row->D.SetDouble(0);
    row->UpdateDependentCells();
    rows.push_back(row);
  }
  return rows;
}

// Setup is done before the call, so only ComputePoints falls inside the timed loop. The rate
// counts rows.size() per iteration, whatever the caller left out.
void FlattenRows(benchmark::State& state, const std::vector<CGeometryRow*>& rows) {
  for (auto _ : state) {
    for (CGeometryRow* row : rows) row->ComputePoints();
  }
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * rows.size()), benchmark::Counter::kIsRate);
}

void BM_FlattenCircularArcs(benchmark::State& state) {
  GeometryWorld world;
  const std::vector<CSegmentRow*> arcs = AddArcs(world, RowArcTo);
  // A vector of derived pointers does not convert to a vector of base pointers, so the pointers
  // are copied.
  FlattenRows(state, std::vector<CGeometryRow*>(arcs.begin(), arcs.end()));
}
BENCHMARK(BM_FlattenCircularArcs);

void BM_FlattenEllipticalArcs(benchmark::State& state) {
  GeometryWorld world;
  const std::vector<CSegmentRow*> arcs = AddArcs(world, RowEllipseTo);
  FlattenRows(state, std::vector<CGeometryRow*>(arcs.begin(), arcs.end()));
}
BENCHMARK(BM_FlattenEllipticalArcs);

void BM_FlattenSplineSpans(benchmark::State& state) {
  GeometryWorld world;
  std::vector<KnotCells> knots;
  // For i = 1 this gives 10, 20, 5, 30, 15, -10; the second value alternates between 20 and 0.
  for (int i = 1; i <= kRows; ++i) knots.push_back({i * 10.0, (i % 2) * 20.0, i * 10.0 - 5, 30, i * 10.0 + 5, -10});
  CGeometrySection* section = AddSpline(world, {0, 0}, {5, 10}, knots);
  std::vector<CGeometryRow*> rows;
  // Rows 0 and 1 are neither flattened nor counted.
  for (int i = 2; i < section->GetRowCount(); ++i) rows.push_back(section->GetRow(i));
  FlattenRows(state, rows);
}
BENCHMARK(BM_FlattenSplineSpans);

}  // namespace
