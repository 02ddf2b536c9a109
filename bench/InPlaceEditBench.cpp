// Benchmark: the in-place editor — opening it on a text of 1k character runs
// (about 100 KB), each run loaded in its own format, and the commit of one
// typed character in a topic of 10 KB of text (the changed range converted
// between the editor's positions and the text's bytes, written back and
// the topic's size recalculated).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchMapView.h"
#include "core/CCharRun.h"
#include "objects/shape/CTextBlock.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// count runs of size bytes each, in turns of style and size.
CString RunText(CTextBlock* block, int count, int size) {
  std::string text;
  block->DeleteCharRuns();
  for (int i = 0; i < count; ++i) {
    text.append(static_cast<std::size_t>(size - 1), static_cast<char>('a' + i % 26));
    text.push_back(i % 10 == 9 ? '\n' : ' ');
    auto* run = new CCharRun;
    run->m_EndPosition = static_cast<int>(text.size());
    run->Size.SetValue(10 + i % 4);
    run->Style.SetValue(static_cast<BYTE>(i % 3));
    block->m_Character.Add(run);
  }
  return CString(text.c_str());
}

void BM_BeginTextEditManyRuns(benchmark::State& state) {
  bench_map::BenchMapView map(8);
  CPlexarView* view = map.view;
  const int runs = static_cast<int>(state.range(0));
  CShapeObject* box = view->CreateTextBoxForText(CDoublePoint(1000, 1000), "x", nullptr, 0, nullptr);
  map.root->AddChild(box);
  CTextBlock* block = box->m_TextBlock;
  block->TheText.SetText(RunText(block, runs, 100));
  for (auto _ : state) {
    view->BeginTextEdit(box, nullptr, 0, 0);
    state.PauseTiming();
    view->EndTextEdit(FALSE, FALSE);
    state.ResumeTiming();
  }
  state.counters["bytes"] = block->GetText().GetLength();
}
BENCHMARK(BM_BeginTextEditManyRuns)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CommitTypedCharacter(benchmark::State& state) {
  bench_map::BenchMapView map(8);
  CPlexarView* view = map.view;
  CMapObject* topic = map.moved;
  auto* block = dynamic_cast<CTextBlock*>(topic->GetTextBlock(0));
  if (block == nullptr) {
    state.SkipWithError("the topic has no text");
    return;
  }
  block->TheText.SetText(RunText(block, static_cast<int>(state.range(0)) / 100, 100));
  view->ClearSelection(-1);
  view->AddToSelection(topic, 1, 1);
  const CPoint caret(5000, 5000);
  if (!view->BeginTextEdit(nullptr, &caret, 0, 0)) {
    state.SkipWithError("no edit opened");
    return;
  }
  for (auto _ : state) {
    view->m_pTextEditor->ReplaceSel("x", TRUE);
    view->CommitTextEdit(1, 1);
  }
  state.counters["bytes"] = block->GetText().GetLength();
  view->EndTextEdit(FALSE, FALSE);
}
BENCHMARK(BM_CommitTypedCharacter)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
