// Benchmark: the brainstorming dialog's reader over an outline of 10k
// lines, nested and with notes, as Export to Outline writes them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dialogs/BrainstormOutline.h"

namespace {

CString BrainstormBenchOutline(int lines) {
  std::string text = "Main Idea\r\n";
  for (int i = 1; i < lines; ++i) {
    text += std::string(static_cast<size_t>(1 + i % 4), '\t') + "Topic " + std::to_string(i) + "\r\n";
    if (i % 10 == 0) text += ">>Note: a note of the topic\r\n";
  }
  return CString(text.data(), static_cast<int>(text.size()));
}

void BM_ReadBrainstormOutline10k(benchmark::State& state) {
  const CString text = BrainstormBenchOutline(10000);
  for (auto _ : state) {
    std::vector<CBrainstormOutlineItem> items = ParseBrainstormOutline(text, ">>New Map", ">>Note: ", ">>Link: ");
    benchmark::DoNotOptimize(items.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.GetLength());
}
BENCHMARK(BM_ReadBrainstormOutline10k);

}  // namespace
