// The cost of matching a search text in a large text: forwards, backwards
// and whole words, with and without Match Case, in a single-byte and in a
// double-byte code page (where every match is checked against the
// character boundaries).
#include <benchmark/benchmark.h>

#include <string>

#include "dialogs/CMapFindReplaceDialog.h"
#include "platform/base/CString.h"

namespace {

// About a megabyte of words with the search text only at its very end.
CString FindReplaceBenchText() {
  std::string text;
  text.reserve(1 << 20);
  while (text.size() < (1u << 20)) text += "lorem ipsum dolor sit amet ";
  text += "needle";
  return CString(text.c_str());
}

void BM_FindInTextOneMegabyte(benchmark::State& state) {
  static const CString text = FindReplaceBenchText();
  const BOOL matchCase = state.range(0) & 1;
  const BOOL wholeWord = (state.range(0) >> 1) & 1;
  const BOOL backwards = (state.range(0) >> 2) & 1;
  const UINT codePage = state.range(1) != 0 ? 932 : 1252;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CMapFindReplaceDialog::FindInText(text, "NEEDLE", backwards ? -1 : 0, matchCase, wholeWord, backwards, codePage));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.GetLength());
}
BENCHMARK(BM_FindInTextOneMegabyte)
    ->ArgsProduct({{0, 1, 2, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
