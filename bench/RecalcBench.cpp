// Benchmark: closing a batch on a page of 10k and 100k formula cells, after
// a change that one cell reads and after one that every cell depends on;
// the "per_cell" counter is the time per formula cell on the page. Also
// forgetting every object of a page of 1k and 10k boxes, each joined to the
// next by a glued line, as deleting them all does.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/CCell.h"
#include "core/CMapPage.h"
#include "core/CReferenceRegistry.h"
#include "objects/shape/CShapeObject.h"

namespace {

enum class Shape { Pairs, FanOut, Chain };

// count formula cells: Pairs reads one source each, FanOut reads one hub
// each, Chain reads the cell before it.
struct RecalcPage {
  RecalcPage(int count, Shape shape) : sources(shape == Shape::Pairs ? count : 1), cells(count) {
    CReferenceRegistry& registry = *page.GetRegistry();
    for (int i = 0; i < count; ++i) {
      CDoubleCell* source = shape == Shape::Pairs  ? &sources[i]
                            : shape == Shape::FanOut ? &sources[0]
                            : i == 0                 ? &sources[0]
                                                     : &cells[i - 1];
      cells[i].SetScaledReference(source, 1.5);
      registry.RegisterReference(source, nullptr, &cells[i], nullptr);
    }
  }

  void Change(CDoubleCell& cell) {
    page.BeginBatch();
    cell.SetDouble(cell.GetDouble() + 1.0);
    page.CellChanged(&cell, nullptr);
    page.EndBatch();
  }

  CMapPage page;
  std::vector<CDoubleCell> sources;
  std::vector<CDoubleCell> cells;
};

void ReportPerCell(benchmark::State& state, int cells) {
  state.counters["per_cell"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_OneCellChanged(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  RecalcPage recalc(count, Shape::Pairs);
  for (auto _ : state) recalc.Change(recalc.sources[static_cast<std::size_t>(count / 2)]);
  ReportPerCell(state, count);
}

void BM_EveryCellDependsOnTheChange(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  RecalcPage recalc(count, Shape::FanOut);
  for (auto _ : state) recalc.Change(recalc.sources[0]);
  ReportPerCell(state, count);
}

void BM_ChainOfEveryCell(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  RecalcPage recalc(count, Shape::Chain);
  for (auto _ : state) recalc.Change(recalc.sources[0]);
  ReportPerCell(state, count);
}

BENCHMARK(BM_OneCellChanged)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EveryCellDependsOnTheChange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainOfEveryCell)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The registry alone: count boxes, and count - 1 lines each glued to two
// neighbours, forgotten line by line and box by box.
void BM_ForgetGluedObjects(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      CReferenceRegistry registry;
      std::vector<std::unique_ptr<CShapeObject>> boxes;
      std::vector<std::unique_ptr<CShapeObject>> lines;
      for (int i = 0; i < count; ++i) boxes.push_back(std::make_unique<CShapeObject>());
      for (int i = 0; i + 1 < count; ++i) {
        lines.push_back(std::make_unique<CShapeObject>());
        registry.AddConnection(lines.back().get(), boxes[static_cast<std::size_t>(i)].get());
        registry.AddConnection(lines.back().get(), boxes[static_cast<std::size_t>(i) + 1].get());
      }
      state.ResumeTiming();
      for (auto& line : lines) registry.ForgetObject(line.get());
      for (auto& box : boxes) registry.ForgetObject(box.get());
      state.PauseTiming();
      if (registry.GetConnectionEntryCount() != 0) state.SkipWithError("entries were left");
    }  // deleting the objects is not forgetting them: it stays out of the timing
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(2 * count - 1);
}
BENCHMARK(BM_ForgetGluedObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
