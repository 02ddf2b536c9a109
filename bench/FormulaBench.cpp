// Benchmark: compiling and evaluating the formulas maps are made of (size
// formulas relative to the parent, references to other objects, functions,
// units), reported in formulas per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/CCell.h"
#include "core/CFormulaEngine.h"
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

// Giving count cells a formula text each that no other cell holds, as the
// moves of a large arrangement do (each writes its own offsets): the
// process-wide table of texts takes each new text at a constant cost.
void BM_DistinctFormulaTexts(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<CString> texts;
  texts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) texts.push_back(CString(("Controls.X1+" + std::to_string(i) + ".25").c_str()));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<CDoubleCell> cells(count);
    state.ResumeTiming();
    for (std::size_t i = 0; i < count; ++i) cells[i].SetFormula(texts[i]);
    benchmark::DoNotOptimize(CSharedFormulaText::DistinctCount());
    state.PauseTiming();
    cells.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DistinctFormulaTexts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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

// Compiling one long formula of a given shape, by its length in characters:
// a flat sum, nested parentheses and nested calls. A fresh engine each time,
// so the parse is measured and not the replay of a known text; the rate
// stays level when compiling is linear in the text. The third argument 0
// measures the parse that scans every span again, for comparison.
std::string LongFormula(int shape, int length) {
  std::string text;
  switch (shape) {
    case 0:
      text = "1";
      while (static_cast<int>(text.size()) + 4 <= length) text += "+2*3";
      break;
    case 1:
      text = "1";
      while (static_cast<int>(text.size()) + 4 <= length) text = "(" + text + "+1)";
      break;
    default:
      text = "1";
      while (static_cast<int>(text.size()) + 9 <= length) text = "_abs(" + text + "-1)";
      break;
  }
  return text;
}

void BM_CompileLongFormula(benchmark::State& state) {
  const std::string text = LongFormula(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  CFormulaEngine::SetLinearSplitting(state.range(2) != 0);
  for (auto _ : state) {
    CFormulaEngine engine;
    CFormulaTokenArray* tokens = engine.Compile(CString(text.c_str()), nullptr, nullptr);
    if (tokens == nullptr) {
      CFormulaEngine::SetLinearSplitting(true);
      state.SkipWithError("did not compile");
      return;
    }
    FreeFormulaTokenArray(tokens);
  }
  CFormulaEngine::SetLinearSplitting(true);
  state.SetLabel(state.range(0) == 0 ? "sum" : state.range(0) == 1 ? "parentheses" : "calls");
  state.counters["characters_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(text.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileLongFormula)->ArgsProduct({{0, 1, 2}, {100, 400, 1600}, {1, 0}});

}  // namespace
