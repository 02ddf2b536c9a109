// Benchmark: binding a page of 10k topics and 10k connectors, gluing a line
// end dropped on a page of 10k objects (over empty paper, on the last
// object's connection point, and with the sweep inside groups), choosing a
// connector's sides among many glued neighbours, and the nearest snap point
// over a page of 10k boxes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

constexpr int kObjects = 10000;

// A grid of 100 x 100 boxes, each with one connection point in its middle,
// and a line to glue.
TestLine* BuildPage(KindsPage& page) {
  for (int i = 0; i < kObjects; ++i) {
    auto* box = page.root.Add<TestBox>(i + 1);
    PlaceBox(*box, (i % 100) * 200.0, (i / 100) * 100.0, 100, 40);
    auto* row = new CConnectionPointRow;
    row->X.SetDouble(50);
    row->Y.SetDouble(20);
    box->AddConnectionPoint(row);
  }
  auto* line = page.root.Add<TestLine>(kObjects + 1);
  line->LineEnds().EndX.SetDouble(-5000);
  line->LineEnds().EndY.SetDouble(-5000);
  return line;
}

void DropBegin(benchmark::State& state, double x, double y, bool deep) {
  KindsPage page;
  page.drawing.m_ShowConnectionPoints = 1;
  page.drawing.m_Command33231 = deep ? 1 : 0;
  TestLine* line = BuildPage(page);
  for (auto _ : state) {
    line->LineEnds().BeginX.SetDouble(x);
    line->LineEnds().BeginY.SetDouble(y);
    line->ConnectEnds(1);
    benchmark::DoNotOptimize(line->m_pGluedBegin);
  }
}

void BM_ConnectEndsOnEmptyPaper(benchmark::State& state) { DropBegin(state, -3000, -3000, false); }
BENCHMARK(BM_ConnectEndsOnEmptyPaper);

// The last box's connection point: every other candidate is asked first.
void BM_ConnectEndsOnTheLastObject(benchmark::State& state) { DropBegin(state, 99 * 200.0 + 52, 99 * 100.0 + 21, false); }
BENCHMARK(BM_ConnectEndsOnTheLastObject);

void BM_ConnectEndsWithTheDeepSweep(benchmark::State& state) { DropBegin(state, -3000, -3000, true); }
BENCHMARK(BM_ConnectEndsWithTheDeepSweep);

// Opening a document binds its page once: range(0) topics in a grid, each
// with a connection point in its middle, and as many connectors from each
// topic to the next, whose ends are found among every object of the page.
void BM_BindPageOfTopicsAndConnectors(benchmark::State& state) {
  const int topics = static_cast<int>(state.range(0));
  FakeTextBlock text;
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<TopicPage>();
    page->page.highestId = 2 * topics + 1;
    std::vector<CDoublePoint> centres;
    for (int i = 0; i < topics; ++i) {
      TestGroup* topic = TopicBuilder::Build(page->root, 3, i + 1, &text);
      topic->m_Cells.OriginX.SetDouble((i % 100) * 200.0);
      topic->m_Cells.OriginY.SetDouble((i / 100) * 100.0);
      topic->SetWorldTransform(nullptr);
      auto* row = new CConnectionPointRow;
      row->X.SetDouble(50);
      row->Y.SetDouble(20);
      topic->AddConnectionPoint(row);
      centres.emplace_back((i % 100) * 200.0 + 50, (i / 100) * 100.0 + 20);
    }
    for (int i = 0; i + 1 < topics; ++i) {
      auto* line = page->root.Add<TestLine>(topics + i + 1);
      line->LineEnds().BeginX.SetDouble(centres[static_cast<std::size_t>(i)].x);
      line->LineEnds().BeginY.SetDouble(centres[static_cast<std::size_t>(i)].y);
      line->LineEnds().EndX.SetDouble(centres[static_cast<std::size_t>(i) + 1].x);
      line->LineEnds().EndY.SetDouble(centres[static_cast<std::size_t>(i) + 1].y);
    }
    state.ResumeTiming();
    page->root.BindToPage(&page->context, nullptr);
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
  CPageContext::SetCurrent(nullptr);
  state.SetItemsProcessed(state.iterations() * topics * 2);
}
BENCHMARK(BM_BindPageOfTopicsAndConnectors)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Two targets side by side, each with `range(0)` further objects glued to
// it as a whole, all below the corridors so that every corridor test walks
// the whole lists.
void BM_ChooseConnectorSides(benchmark::State& state) {
  const int neighbours = static_cast<int>(state.range(0));
  KindsPage page;
  auto* begin = page.root.Add<TestBox>();
  PlaceBox(*begin, 5000, 0, 100, 40);
  auto* end = page.root.Add<TestBox>();
  PlaceBox(*end, 0, 30, 100, 40);
  auto join = [&page](CMapObject* a, CMapObject* b) {
    auto* line = page.root.Add<TestLine>();
    line->m_pGluedBegin = a;
    line->m_pGluedEnd = b;
    line->m_ConnectTypeBegin = 1;
    line->m_ConnectTypeEnd = 1;
    page.context.AddConnection(line, a);
    page.context.AddConnection(line, b);
    return line;
  };
  TestLine* line = join(begin, end);
  for (int i = 0; i < neighbours; ++i) {
    for (CMapObject* target : {static_cast<CMapObject*>(begin), static_cast<CMapObject*>(end)}) {
      auto* other = page.root.Add<TestBox>();
      PlaceBox(*other, 200.0 + (i % 40) * 120.0, 2000.0 + (i / 40) * 60.0, 50, 20);
      join(target, other);
    }
  }
  int beginIndex = 0;
  int endIndex = 0;
  for (auto _ : state) {
    line->ChooseConnectorSides(&beginIndex, &endIndex);
    benchmark::DoNotOptimize(beginIndex);
    benchmark::DoNotOptimize(endIndex);
  }
}
BENCHMARK(BM_ChooseConnectorSides)->Arg(10)->Arg(100)->Arg(1000);

// The map view's point snapping asks every object near a dragged point for
// its nearest snap point; here 10k boxes with four connection points each
// answer for one pointer position.
void BM_FindNearestSnapPointOverPage(benchmark::State& state) {
  mapobject_kinds::KindsPage page;
  for (int i = 0; i < kObjects; ++i) {
    auto* box = page.root.Add<mapobject_kinds::TestBox>(i + 1);
    box->m_Cells.Width.SetDouble(80);
    box->m_Cells.Height.SetDouble(40);
    box->m_Cells.OriginX.SetDouble((i % 100) * 120.0);
    box->m_Cells.OriginY.SetDouble((i / 100) * 60.0);
    box->m_Cells.Angle.SetDouble(0.01 * (i % 7));
    box->UpdateHandlePoints();
    for (const CDoublePoint& p :
         {CDoublePoint(0, 20), CDoublePoint(80, 20), CDoublePoint(40, 0), CDoublePoint(40, 40)}) {
      auto* row = new CConnectionPointRow;
      row->X.SetDouble(p.x);
      row->Y.SetDouble(p.y);
      box->AddConnectionPoint(row);
    }
  }
  const CDoublePoint pointer(6001, 2999);
  for (auto _ : state) {
    double best = -1;
    CDoublePoint kept;
    for (CMapObject* object : page.root.m_Members) {
      CDoublePoint out;
      if (object->FindNearestSnapPoint(pointer, out) == 0) continue;
      const double d = (out.x - pointer.x) * (out.x - pointer.x) + (out.y - pointer.y) * (out.y - pointer.y);
      if (best < 0 || d < best) {
        best = d;
        kept = out;
      }
    }
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_FindNearestSnapPointOverPage)->Unit(benchmark::kMillisecond);

}  // namespace
