// Benchmark: maps built from outside data on the map view's page, among
// them a chain of levels, each topic the only child of the one before. Each
// builder case makes its input outside the timing and empties the page
// afterwards, so that every run builds the same map on a blank page. Also
// reading an outline text of 10k lines into topics, and building a legend
// on a page of 1k symbol objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchMapView.h"
#include "core/CUndoList.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "mapstructure/CTopicTree.h"
#include "tests/mapstructure/BranchMasters.h"
#include "view/commands/OutlineParser.h"

namespace {

using bench_map::BenchMapView;

void BM_GenerateMap(benchmark::State& state) {
  // The smallest map the bench view makes; the first run clears it.
  BenchMapView map(1);
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    map.view->ClearPage();
    std::unique_ptr<CTopicTree> tree = BenchMapView::MakeTree(count);
    state.ResumeTiming();
    map.view->GenerateMap(tree.get(), 1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A chain of count levels: one main branch, and below each topic one
// sub-topic.
std::unique_ptr<CTopicTree> MakeChain(int count) {
  auto tree = std::make_unique<CTopicTree>(branch_masters::CloneMaster("TextBox").release());
  CTopicTreeNode* parent = tree->GetRoot();
  for (int i = 0; i < count; ++i) {
    parent->AddChild(branch_masters::CloneMaster(i == 0 ? "MainBranchCurved" : "SubBranchCurved").release());
    parent = parent->GetChild(0);
  }
  return tree;
}

void BM_GenerateMapChain(benchmark::State& state) {
  BenchMapView map(1);
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    map.view->ClearPage();
    std::unique_ptr<CTopicTree> tree = MakeChain(count);
    state.ResumeTiming();
    map.view->GenerateMap(tree.get(), 1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateMapChain)->Arg(40)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

// One central theme with every topic a main branch, as an outline of one
// level makes.
void BM_GenerateMapFlat(benchmark::State& state) {
  BenchMapView map(1);
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    map.view->ClearPage();
    auto tree = std::make_unique<CTopicTree>(branch_masters::CloneMaster("TextBox").release());
    for (int i = 0; i < count; ++i) tree->GetRoot()->AddChild(branch_masters::CloneMaster("MainBranchCurved").release());
    state.ResumeTiming();
    map.view->GenerateMap(tree.get(), 1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateMapFlat)->Arg(250)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// An outline of count lines: eight main topics, each line below a topic
// one level deeper or back up, four levels at most, with a note now and
// then.
std::string MakeOutline(int count) {
  std::string text = "Theme";
  for (int i = 1; i < count; ++i) {
    const int depth = 1 + (i % 4);
    text += "\r" + std::string(static_cast<size_t>(depth), '\t') + "Topic " + std::to_string(i);
    if (i % 10 == 0) text += "\r>>Note: a note of two\rlines";
  }
  return text;
}

void BM_ParseIndentedOutline(benchmark::State& state) {
  const CString text(MakeOutline(static_cast<int>(state.range(0))).c_str());
  const COutlineMarkers markers{">>Note: ", ">>Link: "};
  for (auto _ : state) benchmark::DoNotOptimize(ParseIndentedOutline(text, markers));
}
BENCHMARK(BM_ParseIndentedOutline)->Arg(10000)->Unit(benchmark::kMillisecond);

// The real Branches masters and a Codes library of 40 empty items.
struct CodesLibrary : IBuiltInLibraries {
  CodesLibrary() : previous(SetBuiltInLibraries(this)) {
    for (int i = 0; i < 40; ++i) codes.AppendItem(std::make_unique<CLibraryItem>());
  }
  ~CodesLibrary() override { SetBuiltInLibraries(previous); }
  CMapObject* FindBranchTemplate(const char* name) override { return previous->FindBranchTemplate(name); }
  CShapeLibrary* GetBranchesLibrary() override { return previous->GetBranchesLibrary(); }
  const CFontMap* GetBranchesLibraryFonts() override { return previous->GetBranchesLibraryFonts(); }
  CShapeLibrary* GetCodesLibrary() override { return &codes; }
  const CFontMap* GetCodesLibraryFonts() override { return nullptr; }
  CMapObject* GetSymbolTemplate(int) override { return nullptr; }
  int LoadBuiltInLibraries() override { return 1; }
  void FreeBuiltInLibraries() override {}
  CShapeLibrary codes;
  IBuiltInLibraries* previous;
};

// A legend of the 20 kinds among 1k symbols; each legend is taken back
// outside the timing.
void BM_BuildLegend(benchmark::State& state) {
  bench_map::BenchMapView map(1);
  CodesLibrary library;
  CPageContext* context = map.view->GetPageContext();
  CMapPage* page = map.document->m_Drawing.GetPage(0);
  for (int i = 0; i < state.range(0); ++i) {
    auto* symbol = docfakes::AddMember(map.root, new CShapeObject);
    symbol->SetPageContext(context);
    shape_scene::AddSection(symbol, shape_scene::Rectangle(0, 0, 30, 30), true);
    shape_scene::SetPlain(symbol->m_Cells.Width, 30);
    shape_scene::SetPlain(symbol->m_Cells.Height, 30);
    symbol->SetObjectId(page->NewObjectId());
    symbol->SetElementType(25 + i % 20);
    symbol->SetExtra(&CMapObjectExtras::m_DblClickText, "Symbol");
  }
  for (auto _ : state) {
    map.document->BeginUndoStep();
    map.view->BuildLegend(nullptr);
    map.document->EndUndoStep();
    state.PauseTiming();
    map.document->Undo();
    map.document->m_Drawing.GetUndoList()->Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildLegend)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
