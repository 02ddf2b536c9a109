// Benchmark: topic maps — the tree rebuilt from glue and re-levelled as a
// document opens, branch order with auto-numbering over a whole map, the
// arrow-key search on a crowded page, and many children hung on one parent.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

// With 4 children each, the levels below the theme hold 4, 16, 64 topics and so on, until the
// count runs out.
constexpr int kFanOut = 4;

// A central theme (id 1) and count topics, topic i + 2 hanging on topic
// (i / kFanOut) + 1 by glue formulas of its first control row, its branch
// spread around its parent.
std::vector<CMapObject*> BuildMap(TopicPage& page, int count) {
  // The theme takes id 1 and the last topic id count + 1, so this is the highest id in use.
  page.page.highestId = count + 1;
  std::vector<CMapObject*> topics;
  auto* theme = page.root.Add<TestBox>(1);
  theme->SetElementType(1);
  topics.push_back(theme);
  for (int i = 0; i < count; ++i) {
    auto* topic = page.root.Add<TestBox>(i + 2);
    topic->SetElementType(3);
    // Topics 0 to 3 hang on the theme, and topic 4, with id 6, hangs on id 2. A parent's id is
    // below its child's, so the parent is already on the page and stands earlier in the returned
    // list.
    const int parentId = i / kFanOut + 1;
    const double side = (i % 2) != 0 ? 1.0 : -1.0;
    for (int row = 0; row < 2; ++row) {
      auto* control = new CControlRow;
      control->X.SetDouble(row == 0 ? 0 : side * 100);
      // The second row's y runs from -90 to 90 in steps of 30, and x alternates between -100 and
      // 100. The first row stays at 0 because it is the glued end.
      control->Y.SetDouble(row == 0 ? 0 : (i % 7) * 30.0 - 90);
      topic->AddControlRow(control);
    }
    CControlRow& first = *topic->GetControlRow(0);
    CString formula;
    // For topic 5 this gives "ObjID2.Width". The object id in it names the parent, and both cells
    // of the row get the same text and the glue mark.
    formula.Format("ObjID%d.Width", parentId);
    first.X.SetFormula(formula);
    first.Y.SetFormula(formula);
    first.X.AddKindMarks(CellGlueMark);
    first.Y.AddKindMarks(CellGlueMark);
    topics.push_back(topic);
  }
  return topics;
}

// Only the tree links are undone. The glue formulas have to stay, as Restore finds the parents
// from them on the next pass.
void Detach(const std::vector<CMapObject*>& topics) {
  for (CMapObject* topic : topics) topic->DetachFromTree();
}

// The links are made for all topics before any level is set, since levels run down from an object
// without a parent and a half-built tree would be levelled only in part.
void Restore(TopicPage& page, const std::vector<CMapObject*>& topics) {
  for (CMapObject* topic : topics) topic->RestoreParentFromGlue();
  // What the root group does after its members: level the ones on top.
  for (CMapObject* member : page.root.m_Members)
    if (member->GetParent() == nullptr) member->UpdateLevels();
}

void BM_RestoreParentFromGlue(benchmark::State& state) {
  TopicPage page;
  const std::vector<CMapObject*> topics = BuildMap(page, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // Detaching is needed before each pass, or the later ones would find the tree already built;
    // the clock is stopped so that it does not count.
    Detach(topics);
    state.ResumeTiming();
    Restore(page, topics);
    benchmark::DoNotOptimize(topics.back()->m_TreeLevel);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RestoreParentFromGlue)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UpdateLevels(benchmark::State& state) {
  TopicPage page;
  const std::vector<CMapObject*> topics = BuildMap(page, static_cast<int>(state.range(0)));
  // Without this the theme has no children, and UpdateLevels below would have nothing to walk
  // through.
  Restore(page, topics);
  for (auto _ : state) {
    // The front of the list is the theme, so one call covers the map; the level of the last topic
    // is read as the result.
    topics.front()->UpdateLevels();
    benchmark::DoNotOptimize(topics.back()->m_TreeLevel);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateLevels)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ArrangeAndNumber(benchmark::State& state) {
  TopicPage page;
  const std::vector<CMapObject*> topics = BuildMap(page, static_cast<int>(state.range(0)));
  Restore(page, topics);
  // The controller is only passed through to the topics' marks here.
  int token = 0;
  auto* ops = reinterpret_cast<IMapOperations*>(&token);
  for (auto _ : state) {
    // The map is not reset between passes, so from the second one on the topics already carry
    // their numbers.
    topics.front()->ApplyAutoNumbering(ops, 0, CString());
    benchmark::DoNotOptimize(topics.front()->m_Children.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrangeAndNumber)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FindObjectInDirection(benchmark::State& state) {
  TopicPage page;
  const int count = static_cast<int>(state.range(0));
  TestBox* start = nullptr;
  for (int i = 0; i < count; ++i) {
    auto* box = page.root.Add<TestBox>(i + 1);
    // Boxes of 40 by 20 at steps of 50 and 30 leave 10 between neighbours in both directions.
    PlaceBox(*box, (i % 100) * 50.0, (i / 100) * 30.0, 40, 20);
    // For 10000 boxes this is index 5000, the first column of row 50: halfway down the page, but
    // at the end of its row.
    if (i == count / 2) start = box;
  }
  int key = 37;
  for (auto _ : state) {
    benchmark::DoNotOptimize(start->FindObjectInDirection(key));
    // The key goes through the codes 37 to 40 and back to 37, so the time is an average over the
    // four arrow directions.
    key = key == 40 ? 37 : key + 1;
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FindObjectInDirection)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Gluing changes the parent for good, so each pass needs a new page. Building and destroying it
// happen with the clock stopped, which leaves only the gluing in the result.
void BM_HangChildrenOnOneParent(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<TopicPage>();
    // The parent's connection point is the middle of its right edge, and each child's below is the
    // middle of its left edge: child 2 spans y 100 to 140 and has its point at 300, 120.
    TestGroup* parent = PlaceTopic(page->root, 3, 1, CDoubleRect(0, 100, 0, 40), CDoublePoint(100, 20));
    std::vector<TestGroup*> children;
    for (int i = 0; i < count; ++i)
      children.push_back(PlaceTopic(page->root, 3, i + 2, CDoubleRect(300, 400, i * 50.0, i * 50.0 + 40),
                                    CDoublePoint(300, i * 50.0 + 20)));
    state.ResumeTiming();
    // The parent gains children as the loop runs, so later calls work beside more siblings and the
    // time per item is an average over that growth.
    for (TestGroup* child : children) child->GlueToConnectionPoint(parent, false);
    benchmark::DoNotOptimize(parent->m_Children.GetSize());
    state.PauseTiming();
    // The child pointers go stale here; they are not used again before the vector itself is
    // dropped.
    page.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_HangChildrenOnOneParent)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
