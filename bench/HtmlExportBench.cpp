// The web-page export of one page of maps of 1k and 10k topics, built with
// the structure commands: the page picture (PNG) with its image map, at zoom
// 1 and fitted to 4000 x 3000 pixels. Reports the time per export, the
// megapixels written per second and the AREA lines written per second
// (every topic carries a web link).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/LargeMap.h"
#include "core/CMapPage.h"
#include "export/html/HtmlExport.h"
#include "objects/mapobject/CHtmlExportOptions.h"
#include "objects/mapobject/LinkAddressRules.h"

namespace {

// Width and height of a PNG file from its header; 0 when it is not one.
long long HtmlBenchPngPixels(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
  auto word = [&](int at) {
    return (static_cast<long long>(header[at]) << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  return word(16) * word(20);
}

long long HtmlBenchAreaLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  long long count = 0;
  for (std::size_t at = page.find("<AREA"); at != std::string::npos; at = page.find("<AREA", at + 1)) ++count;
  return count;
}

void BM_HtmlExportOnePage(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool fit = state.range(1) != 0;
  large_map::LargeMapWindow window;
  if (!window.Ready() || !window.Build(count)) {
    state.SkipWithError("the map was not built");
    return;
  }
  CPlexarDoc* document = window.Session().Document();
  // Every topic links to a page of its own, so that each writes its areas.
  CMapObject* root = document->m_Drawing.GetPage(0)->GetRootGroup();
  for (int i = 0; root != nullptr && i < root->GetMemberCount(); ++i)
    if (CMapObject* member = root->GetMember(i); member != nullptr && member->IsBranchTopic())
      member->SetHyperlinkFromText(CString("http://example.org/topic" + std::to_string(i)), kLinkKindInternet);
  char folder[] = "/tmp/tessivo-html-benchXXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no folder");
    return;
  }
  const std::string target = std::string(folder) + "/map.html";
  CHtmlExportServices services;
  long long pixels = 0;
  long long areas = 0;
  for (auto _ : state) {
    CHtmlExportOptions options;
    options.PictureFormat = 2;
    options.OriginalSize = fit ? 0 : 1;
    options.Width = 4000;
    options.Height = 3000;
    options.PagePositions = {0};
    options.FirstDocumentPagePositions = {0};
    CHtmlWriteFailure failure;
    if (!WriteHtmlPages(services, *document, target.c_str(), "map", options, &failure)) {
      state.SkipWithError("the page was not written");
      break;
    }
    state.PauseTiming();
    pixels += HtmlBenchPngPixels(std::string(folder) + "/map.png");
    areas += HtmlBenchAreaLines(target);
    state.ResumeTiming();
  }
  state.counters["topics"] = count;
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
  state.counters["areas/s"] = benchmark::Counter(static_cast<double>(areas), benchmark::Counter::kIsRate);
  std::remove(target.c_str());
  std::remove((std::string(folder) + "/map.png").c_str());
  rmdir(folder);
  window.Close();
}
BENCHMARK(BM_HtmlExportOnePage)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
