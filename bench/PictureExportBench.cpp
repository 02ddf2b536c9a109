// Benchmark: the picture writers (PNG, JPEG and GIF) exporting all objects
// of maps of 1k and 10k topics built with the structure commands, at zoom 1
// and fitted to 4000 x 3000 pixels: the rendering, the conversion for the
// format and the file, per export and in megapixels per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/LargeMap.h"
#include "core/CDrawing.h"
#include "document/DocumentServices.h"
#include "export/page/RenderMapToBitmap.h"
#include "export/pictures/CPictureExportServices.h"
#include "platform/gdi/CBitmap.h"

namespace {

enum PictureBenchFormat : int { kBenchPng = 0, kBenchJpeg = 1, kBenchGif = 2 };

void BM_PictureExport(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int format = static_cast<int>(state.range(1));
  const bool fitted = state.range(2) != 0;
  large_map::LargeMapWindow window;
  if (!window.Ready() || !window.Build(count)) {
    state.SkipWithError("the map could not be built");
    return;
  }
  CPlexarDoc* document = window.Session().Document();
  CPictureExportServices services;
  IExportServices* previous = SetExportServices(&services);

  CPictureExportRequest request;
  request.m_pPage = document->m_Drawing.GetPage(0);
  request.m_Mode = 1;
  request.m_OriginalSize = fitted ? 0 : 1;
  request.m_Zoom = 1.0;
  request.m_Width = 4000;
  request.m_Height = 3000;
  request.m_BitCount = 24;
  // The picture's size, from one rendering before the timed exports.
  double megapixels = 0.0;
  {
    std::unique_ptr<CBitmap> probe(document->RenderMapToBitmap(&request, nullptr));
    BITMAP info{};
    if (probe != nullptr && probe->GetSafeHandle() != nullptr && probe->GetBitmap(&info) != 0)
      megapixels = static_cast<double>(info.bmWidth) * info.bmHeight / 1e6;
  }
  if (megapixels == 0.0) {
    SetExportServices(previous);
    window.Close();
    state.SkipWithError("the picture is larger than the picture limits");
    return;
  }
  const char* extension = format == kBenchPng ? ".png" : format == kBenchJpeg ? ".jpg" : ".gif";
  const std::string path = "/tmp/tessivo-picture-bench-" + std::to_string(::getpid()) + extension;
  bool written = true;
  for (auto _ : state) {
    BOOL done = FALSE;
    if (format == kBenchPng) done = document->ExportPng(path.c_str(), &request);
    if (format == kBenchJpeg) done = document->ExportJpeg(path.c_str(), &request, 75);
    if (format == kBenchGif) done = document->ExportGif(path.c_str(), &request, nullptr, nullptr);
    written = written && done != FALSE;
  }
  std::remove(path.c_str());
  SetExportServices(previous);
  window.Close();
  if (!written) {
    state.SkipWithError("an export failed");
    return;
  }
  state.counters["megapixels"] = megapixels;
  state.counters["megapixels/s"] =
      benchmark::Counter(megapixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Arguments: topics, format (0 PNG, 1 JPEG, 2 GIF), fitted to 4000 x 3000.
BENCHMARK(BM_PictureExport)
    ->ArgsProduct({{1000, 10000}, {kBenchPng, kBenchJpeg, kBenchGif}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
