// Benchmark: EPS and PDF export of the whole page of maps of 1k and 10k
// topics built with the structure commands, with plain font records and
// with the fonts carried in the file (EPS Type 3 glyphs from the outlines,
// PDF the font files), in time and file size; and the font preparation the
// drivers do before drawing.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/LargeMap.h"
#include "core/CDrawing.h"
#include "document/CVectorExportOptions.h"
#include "document/DocumentServices.h"
#include "export/pictures/CPictureExportServices.h"
#include "export/pictures/VectorExportDrivers.h"

namespace {

enum VectorBenchFormat : int { kBenchEps = 0, kBenchPdf = 1 };

long long FileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

void BM_VectorExport(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int format = static_cast<int>(state.range(1));
  const bool fontsInFile = state.range(2) != 0;
  large_map::LargeMapWindow window;
  if (!window.Ready() || !window.Build(count)) {
    state.SkipWithError("the map could not be built");
    return;
  }
  CPlexarDoc* document = window.Session().Document();
  CPictureExportServices services;
  IExportServices* previous = SetExportServices(&services);
  const int32_t page = 0;
  CVectorExportOptions options;
  options.mode = 0;
  options.pageIndexes = &page;
  options.pageCount = 1;
  if (format == kBenchEps) {
    options.option1 = 1;
    options.option4 = fontsInFile ? 1 : 0;
  } else {
    options.option1 = fontsInFile ? 1 : 0;
  }
  const std::string path =
      "/tmp/tessivo-vector-bench-" + std::to_string(::getpid()) + (format == kBenchEps ? ".eps" : ".pdf");
  long long size = -1;
  for (auto _ : state) {
    std::remove(path.c_str());
    if (format == kBenchEps)
      document->ExportEps(path.c_str(), "", options);
    else
      document->ExportPdfFile(path.c_str(), options);
    size = FileSize(path);
  }
  std::remove(path.c_str());
  SetExportServices(previous);
  window.Close();
  if (size <= 0) {
    state.SkipWithError("no file was written");
    return;
  }
  state.counters["kilobytes"] = static_cast<double>(size) / 1024.0;
}
// Arguments: topics, format (0 EPS, 1 PDF), fonts carried in the file.
BENCHMARK(BM_VectorExport)
    ->ArgsProduct({{1000, 10000}, {kBenchEps, kBenchPdf}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_VectorFontPreparation(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  large_map::LargeMapWindow window;
  if (!window.Ready() || !window.Build(count)) {
    state.SkipWithError("the map could not be built");
    return;
  }
  CPlexarDoc* document = window.Session().Document();
  const std::vector<int> pages{0};
  std::size_t styles = 0;
  for (auto _ : state) {
    const std::vector<CVectorFontStyle> prepared = PrepareVectorFonts(*document, pages);
    styles = prepared.size();
    benchmark::DoNotOptimize(styles);
  }
  window.Close();
  state.counters["styles"] = static_cast<double>(styles);
  state.counters["per style (ms)"] =
      benchmark::Counter(static_cast<double>(styles) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VectorFontPreparation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
