// Benchmark: maps built from outside data on the map view's page. Each
// builder case makes its input outside the timing and empties the page
// afterwards, so that every run builds the same map on a blank page.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchMapView.h"
#include "mapstructure/CTopicTree.h"
#include "tests/mapstructure/BranchMasters.h"

namespace {

using bench_map::BenchMapView;

// A tree of count topics from the real masters under a text-box theme:
// eight main branches, each level below them four to a parent.
std::unique_ptr<CTopicTree> MakeTree(int count) {
  auto tree = std::make_unique<CTopicTree>(branch_masters::CloneMaster("TextBox").release());
  std::vector<CTopicTreeNode*> level;
  int added = 0;
  for (int i = 0; i < bench_map::kMainBranches && added < count; ++i, ++added) {
    tree->GetRoot()->AddChild(branch_masters::CloneMaster("MainBranchCurved").release());
    level.push_back(tree->GetRoot()->GetChild(i));
  }
  while (added < count) {
    std::vector<CTopicTreeNode*> next;
    for (CTopicTreeNode* parent : level)
      for (int i = 0; i < 4 && added < count; ++i, ++added) {
        parent->AddChild(branch_masters::CloneMaster("SubBranchCurved").release());
        next.push_back(parent->GetChild(parent->GetSize() - 1));
      }
    level = next;
  }
  return tree;
}

void BM_GenerateMap(benchmark::State& state) {
  // The smallest map the bench view makes; the first run clears it.
  BenchMapView map(1);
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    map.view->ClearPage();
    std::unique_ptr<CTopicTree> tree = MakeTree(count);
    state.ResumeTiming();
    map.view->GenerateMap(tree.get(), 1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
