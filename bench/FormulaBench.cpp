// Benchmark: compiling and evaluating the formulas maps are made of (size
// formulas relative to the parent, references to other objects, functions,
// units), reported in formulas per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/CCell.h"
#include "platform/shell/Resources.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

namespace {

const char* const kFormulas[] = {
    "=Width*0.5",
    "=Parent.Width*0.25+Height/2",
    "=(Width-2*Height)*0.5+Height",
    "=ObjID3.Width+ObjID1.Height*2",
    "=_IF(Width>Height;Width;Height)",
    "=_MAX(Width;10mm)+_ABS(-2,5in)",
    "=_SQRT(_POW(Width;2)+_POW(Height;2))",
    "=_ROUND(Width/3;2)",
    "=1.5e+005*Width-12,5cm",
    "=_ANG360(_ATAN2(Height;Width)+90deg)",
};

struct FormulaPage {
  FormulaPage() {
    AfxSetResourceTables(&TessivoResourceTables());
    // The formulas are those of shape 3, a member of group 2.
    setup.root.Add<TestShape>(1)->GetTransformCells()->Width.SetDouble(60.0);
    TestGroup* group = setup.root.Add<TestGroup>(2);
    group->GetTransformCells()->Width.SetDouble(80.0);
    shape = group->Add<TestShape>(3);
    setup.page.highestId = 3;
    shape->GetTransformCells()->Width.SetDouble(40.0);
    shape->GetTransformCells()->Height.SetDouble(25.0);
  }
  KindsPage setup;
  TestShape* shape = nullptr;
};

void BM_CompileFormulas(benchmark::State& state) {
  FormulaPage page;
  CDoubleCell cell;
  for (auto _ : state) {
    for (const char* text : kFormulas) {
      cell.SetFormula(text);
      if (!cell.CompileFormula(page.shape)) {
        state.SkipWithError(text);
        return;
      }
    }
  }
  state.counters["formulas_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * std::size(kFormulas)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileFormulas);

void BM_EvaluateFormulas(benchmark::State& state) {
  FormulaPage page;
  std::vector<CDoubleCell> cells(std::size(kFormulas));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i].SetFormula(kFormulas[i]);
    if (!cells[i].CompileFormula(page.shape)) {
      state.SkipWithError(kFormulas[i]);
      return;
    }
  }
  for (auto _ : state) {
    for (CDoubleCell& cell : cells) benchmark::DoNotOptimize(cell.ForceEvaluate());
  }
  state.counters["formulas_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * cells.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateFormulas);

}  // namespace
