// Benchmark: placing a new topic in maps of 1k and 10k topics, inside the
// batch edit that adding a topic runs it in: a main branch beside the last
// one (in a map of eight main branches spread over several levels, and in a
// map whose topics are all main branches) and a sub-topic under a branch at
// the deepest level.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "mapstructure/CMapOperations.h"
#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

constexpr int kMainBranches = 8;
constexpr int kFanOut = 4;
constexpr double kStep = 105.0;  // the spacing plus a topic's height

// A central theme and count topics of element type 3, 100 x 40 each, with
// their branch ends spread beside their parents. With mainCount 0 every
// topic is a main branch.
struct PlacementMap {
  PlacementMap(int count, int mainCount) {
    page.page.highestId = count + 10;
    ops.SetPageContext(&page.context);
    theme = page.root.Add<TestBox>(2);
    theme->SetElementType(1);
    PlaceBox(*theme, -100, -50, 200, 100);
    if (mainCount <= 0) mainCount = count;
    for (int i = 0; i < count; ++i) {
      CMapObject* parent = theme;
      if (i >= mainCount) parent = topics[static_cast<std::size_t>((i - mainCount) / kFanOut)];
      const int index = i < mainCount ? i / 2 : (i - mainCount) % kFanOut;
      const bool left = i < mainCount ? (i % 2) != 0 : Left(parent);
      const CDoublePoint start = parent == theme ? CDoublePoint(0, 0) : EndOf(parent);
      const CDoublePoint end(start.x + (left ? -300 : 300), start.y + (index - 1.5) * kStep);
      topics.push_back(Hang(parent, start, end, 3 + i));
      if (parent != theme) deepest = parent;
    }
    newTopic = PlaceTopic(page.root, 3, 1, CDoubleRect(0, 100, -40, 0), CDoublePoint(0, 0));
  }

  static CDoublePoint EndOf(const CMapObject* topic) {
    return CDoublePoint(topic->GetControlRow(1)->X.GetValue(), topic->GetControlRow(1)->Y.GetValue());
  }
  static bool Left(const CMapObject* topic) {
    return topic->GetControlRow(1)->X.GetValue() < topic->GetControlRow(0)->X.GetValue();
  }

  TestGroup* Hang(CMapObject* parent, const CDoublePoint& start, const CDoublePoint& end, int id) {
    const bool left = end.x < start.x;
    const CDoubleRect box(left ? end.x - 100 : end.x, left ? end.x : end.x + 100, end.y - 40, end.y);
    TestGroup* topic = PlaceTopic(page.root, 3, id, box, end);
    topic->GetControlRow(0)->X.SetDouble(start.x);
    topic->GetControlRow(0)->Y.SetDouble(start.y);
    parent->AddChild(topic, false, nullptr);
    return topic;
  }

  // The new topic starts where the parent's children start.
  void Place(CMapObject* parent, CMapObject* sibling) {
    const CDoublePoint start = parent == theme ? CDoublePoint(0, 0) : EndOf(parent);
    newTopic->GetControlRow(0)->X.SetDouble(start.x);
    newTopic->GetControlRow(0)->Y.SetDouble(start.y);
    page.context.BeginBatchEdit(nullptr);
    ops.PlaceNewTopic(newTopic, parent, sibling);
    page.context.EndBatchEdit();
  }

  TopicPage page;
  CMapOperations ops{nullptr};
  TestBox* theme = nullptr;
  std::vector<TestGroup*> topics;
  CMapObject* deepest = nullptr;
  TestGroup* newTopic = nullptr;
};

void BM_PlaceMainBranchBesideLast(benchmark::State& state) {
  PlacementMap map(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    CMapObjectArray& children = map.theme->ArrangeChildren(false);
    map.Place(map.theme, children[children.GetSize() - 1]);
    benchmark::DoNotOptimize(map.newTopic->GetControlRow(1)->Y.GetValue());
  }
  state.SetItemsProcessed(state.iterations());
}
// Eight main branches over several levels, then every topic a main branch.
BENCHMARK(BM_PlaceMainBranchBesideLast)
    ->Args({1000, kMainBranches})
    ->Args({10000, kMainBranches})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_PlaceSubTopicUnderDeepBranch(benchmark::State& state) {
  PlacementMap map(static_cast<int>(state.range(0)), kMainBranches);
  for (auto _ : state) {
    map.Place(map.deepest, nullptr);
    benchmark::DoNotOptimize(map.newTopic->GetControlRow(1)->Y.GetValue());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaceSubTopicUnderDeepBranch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
