// Benchmark: the frames of map objects — a point mapped between local and
// page coordinates at several group depths, a page's frames refreshed
// through nested groups — and recompiling the cells of many objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/support/MapObjectKinds.h"

namespace {

using namespace mapobject_kinds;

// A box under `depth` nested groups, each turned a little and offset.
TestBox* BuildChain(KindsPage& page, int depth) {
  TestGroup* group = &page.root;
  for (int i = 0; i < depth; ++i) {
    // Each group goes inside the one before, with ids 1 to depth, and the box takes depth + 1.
    // With depth 0 the loop is skipped and the box sits directly in the page's root.
    group = group->Add<TestGroup>(i + 1);
    group->m_Cells.OriginX.SetDouble(10 + i);
    group->m_Cells.OriginY.SetDouble(5 + i);
    group->m_Cells.Angle.SetDouble(0.1 * (i + 1));
    // Every second level is flipped: of four levels, those with i = 1 and i = 3.
    group->m_Cells.FlipX.SetValue(static_cast<BYTE>(i % 2));
  }
  TestBox* box = group->Add<TestBox>(depth + 1);
  box->m_Cells.OriginX.SetDouble(3);
  box->m_Cells.Angle.SetDouble(0.7);
  // Runs after all cells are set, so that the frames are refreshed from their final values before
  // the timed loop starts.
  page.root.SetWorldTransform(nullptr);
  return box;
}

void BM_LocalToWorld(benchmark::State& state) {
  KindsPage page;
  TestBox* box = BuildChain(page, static_cast<int>(state.range(0)));
  CDoublePoint out;
  double x = 0;
  for (auto _ : state) {
    box->LocalToWorld(&out, CDoublePoint(x, 2));
    benchmark::DoNotOptimize(out);
    // The point moves on with each iteration, so no call repeats the one before.
    x += 0.5;
  }
  state.counters["points_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LocalToWorld)->Arg(0)->Arg(4)->Arg(16);

void BM_WorldToLocal(benchmark::State& state) {
  KindsPage page;
  TestBox* box = BuildChain(page, static_cast<int>(state.range(0)));
  CDoublePoint out;
  double x = 0;
  for (auto _ : state) {
    box->WorldToLocal(&out, CDoublePoint(x, 2));
    benchmark::DoNotOptimize(out);
    x += 0.5;
  }
  state.counters["points_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldToLocal)->Arg(0)->Arg(4)->Arg(16);

// A page of `count` boxes spread over groups four deep.
void BuildPage(KindsPage& page, int count) {
  int id = 1;
  // Groups use up ids as well as boxes, so count covers both. A full pass makes four nested groups
  // of eight boxes, 36 objects. For 1000, 27 passes make 972; the last 28 are three groups with
  // their boxes and a fourth group left empty. Each loop tests id, so the total stops exactly at
  // count.
  while (id <= count) {
    TestGroup* group = &page.root;
    for (int level = 0; level < 4 && id <= count; ++level) {
      group = group->Add<TestGroup>(id++);
      group->m_Cells.Angle.SetDouble(0.05);
      for (int i = 0; i < 8 && id <= count; ++i) group->Add<TestBox>(id++);
    }
  }
}

void BM_SetWorldTransformPage(benchmark::State& state) {
  KindsPage page;
  BuildPage(page, static_cast<int>(state.range(0)));
  for (auto _ : state) page.root.SetWorldTransform(nullptr);
  state.counters["objects_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SetWorldTransformPage)->Arg(1000)->Arg(10000);

void BM_RecompileCells(benchmark::State& state) {
  KindsPage page;
  // Lies above the ids 1 to 10000 given to the boxes below.
  page.page.highestId = 20000;
  std::vector<TestBox*> boxes;
  for (int i = 0; i < 10000; ++i) {
    TestBox* box = page.root.Add<TestBox>(i + 1);
    box->m_Cells.Width.SetDouble(100);
    box->m_Cells.Height.SetDouble(50);
    // This cell and OriginX both depend on Width: at 100 they come to 50 and 200.
    box->m_Cells.LocPinX.SetScaledReference(&box->m_Cells.Width, 0.5);
    box->m_Cells.OriginX.SetFormula("Width*2");
    box->AddConnectionPoint(new CConnectionPointRow);
    boxes.push_back(box);
  }
  // One iteration recompiles all 10000 boxes, hence the factor boxes.size() in the rate.
  for (auto _ : state) {
    for (TestBox* box : boxes) box->RecompileCells();
  }
  state.counters["objects_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * boxes.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecompileCells)->Unit(benchmark::kMillisecond);

}  // namespace
