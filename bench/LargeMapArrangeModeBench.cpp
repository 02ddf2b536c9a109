// Benchmark: Arrange Map on the large maps, one mode at a time, so that a
// profiler sees each mode's own cost. With TESSIVO_ARRANGE_SAVE naming a
// folder, each case also saves the map as opened, as arranged and as
// undone (opened-<count>.pxd, arranged-<count>-<mode>.pxd,
// undone-<count>-<mode>.pxd), so that two builds' results can be compared
// byte for byte. The maps come from TESSIVO_LARGE_MAP_CACHE, as the other
// large-map benchmarks keep them; a size not cached there is skipped.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/LargeMap.h"
#include "tests/support/RoundTripSteps.h"

namespace {

std::string ArrangeModeCachedMap(int count) {
  const char* folder = std::getenv("TESSIVO_LARGE_MAP_CACHE");
  if (folder == nullptr || *folder == '\0') return "";
  const std::string path = std::string(folder) + "/large-map-" + std::to_string(count) + ".pxd";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "";
  std::fclose(file);
  return path;
}

std::string ArrangeModeSavePath(const std::string& name) {
  const char* folder = std::getenv("TESSIVO_ARRANGE_SAVE");
  if (folder == nullptr || *folder == '\0') return "";
  return std::string(folder) + "/" + name + ".pxd";
}

// Opens the cached map of count topics in window; its view, or null after
// telling state why the case is skipped.
CPlexarView* OpenCachedMap(benchmark::State& state, large_map::LargeMapWindow& window, int count,
                           CPlexarDoc** opened) {
  const std::string path = ArrangeModeCachedMap(count);
  if (path.empty()) {
    state.SkipWithError("no cached map of this size (TESSIVO_LARGE_MAP_CACHE)");
    return nullptr;
  }
  CPlexarDoc* document = window.Window().OpenFile(path);
  CPlexarView* view = nullptr;
  if (document != nullptr) {
    POSITION position = document->GetFirstViewPosition();
    if (position != nullptr) view = dynamic_cast<CPlexarView*>(document->GetNextView(position));
  }
  if (view == nullptr) state.SkipWithError("the map did not open");
  if (opened != nullptr) *opened = document;
  return view;
}

void BM_LargeMapArrangeMode(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const UINT mode = static_cast<UINT>(state.range(1));
  large_map::LargeMapWindow window;
  CPlexarDoc* document = nullptr;
  CPlexarView* view = OpenCachedMap(state, window, count, &document);
  if (view == nullptr) return;
  view->Invalidate(FALSE);
  view->UpdateWindow();
  const auto command = [&](UINT id) {
    view->SendMessage(WM_COMMAND, id, 0);
    window.Window().Driver().Pump();
  };
  const auto save = [&](const std::string& name) {
    const std::string target = ArrangeModeSavePath(name);
    if (!target.empty() && !document->OnSaveDocument(target.c_str())) state.SkipWithError("not saved");
  };
  save("opened-" + std::to_string(count));
  bool first = true;
  for (auto _ : state) {
    view->ClearSelection(-1);
    command(round_trip::command::FirstArrangeMode + mode);
    state.PauseTiming();
    if (first) save("arranged-" + std::to_string(count) + "-" + std::to_string(mode));
    command(round_trip::command::Undo);
    if (first) save("undone-" + std::to_string(count) + "-" + std::to_string(mode));
    first = false;
    state.ResumeTiming();
  }
  window.Close();
  state.counters["topics"] = count;
}
BENCHMARK(BM_LargeMapArrangeMode)
    ->ArgsProduct({{1000, 10000}, {0, 1, 2, 3, 4}})
    ->ArgNames({"topics", "mode"})
    ->Unit(benchmark::kMillisecond);

// Whole Map alone on the same maps: the zoom and scroll extent it sets
// read the bounds of every object the page shows.
void BM_LargeMapWholeMap(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  large_map::LargeMapWindow window;
  CPlexarView* view = OpenCachedMap(state, window, count, nullptr);
  if (view == nullptr) return;
  for (auto _ : state) view->OnViewWholeMap();
  window.Close();
  state.counters["topics"] = count;
}
BENCHMARK(BM_LargeMapWholeMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
