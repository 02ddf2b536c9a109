// Benchmark: maps of 1k, 10k and 100k topics in the shape of long-kept maps
// (one central topic, ten main topics, sub-topics and leaves), opened from
// a saved native file in the program's map window. Each case reports its
// time per size, so that a reader sees how it grows: building the map
// from an outline as Import Outline does, opening and showing it (read, bind,
// recalculate, the first paint into the view's back buffer), saving,
// closing, adding one topic, deleting one and undoing it, arranging, Select
// All, one full repaint and one partial repaint.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench/LargeMap.h"
#include "platform/base/HeapTuning.h"
#include "tests/support/RoundTripSteps.h"

namespace {

using large_map::LargeMapWindow;

// The resident memory of the process now, in MB (0 where it cannot be read).
double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  if (!(statm >> pages >> resident)) return 0.0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The program sets its heap up so at start; the benchmarks measure what
// the program does.
[[maybe_unused]] const bool kLargeMapHeapTuned = [] {
  TuneHeapForLargeDocuments();
  return true;
}();

// Saving a 10k map takes its building first, so each size is saved once per
// process and removed at exit. With TESSIVO_LARGE_MAP_CACHE naming a folder,
// each size is kept there as large-map-<count>.pxd and read again by later
// runs, so that a 10k map is built once.
std::string CachedMapPath(int count) {
  const char* folder = std::getenv("TESSIVO_LARGE_MAP_CACHE");
  if (folder == nullptr || *folder == '\0') return "";
  return std::string(folder) + "/large-map-" + std::to_string(count) + ".pxd";
}

const std::string& SavedMap(int count) {
  static std::map<int, std::string> saved;
  static std::map<int, std::string> cached;
  static const int atExit = std::atexit([] {
    for (const auto& [size, path] : saved) std::remove(path.c_str());
  });
  (void)atExit;
  if (auto found = cached.find(count); found != cached.end()) return found->second;
  if (const std::string path = CachedMapPath(count); !path.empty()) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      std::fclose(file);
      return cached.emplace(count, path).first->second;
    }
    const std::string made = large_map::SavedLargeMap(count);
    if (!made.empty() && std::rename(made.c_str(), path.c_str()) == 0) return cached.emplace(count, path).first->second;
    // Another file system: the map is used where it was made.
    if (!made.empty()) return saved.emplace(count, made).first->second;
  }
  auto found = saved.find(count);
  if (found == saved.end()) found = saved.emplace(count, large_map::SavedLargeMap(count)).first;
  return found->second;
}

// A saved map opened in the map window, as the program opens a file.
struct OpenedMap {
  // Kept out of line so that a profiler can count the open alone.
  [[gnu::noinline]] explicit OpenedMap(LargeMapWindow& window, int count) : window(window) {
    const std::string& path = SavedMap(count);
    if (path.empty()) return;
    document = window.Window().OpenFile(path);
    if (document == nullptr) return;
    POSITION position = document->GetFirstViewPosition();
    if (position != nullptr) view = dynamic_cast<CPlexarView*>(document->GetNextView(position));
    if (view == nullptr) return;
    view->Invalidate(FALSE);
    view->UpdateWindow();
  }
  bool Ready() const { return view != nullptr; }
  // The last topic on the page that has none below it.
  CMapObject* Leaf() const {
    CGroupObject* root = view->m_pRootGroup;
    for (int i = root->GetMemberCount() - 1; i >= 0; --i) {
      CMapObject* member = root->GetMember(i);
      if (member != nullptr && member->IsBranchTopic() && member->m_Children.GetSize() == 0) return member;
    }
    return nullptr;
  }
  void Command(UINT id) {
    view->SendMessage(WM_COMMAND, id, 0);
    window.Window().Driver().Pump();
  }
  void FullRepaint() {
    view->Invalidate(FALSE);
    view->UpdateWindow();
  }

  LargeMapWindow& window;
  CPlexarDoc* document = nullptr;
  CPlexarView* view = nullptr;
};

// The size a case runs at, its map saved first: a map is built in a map
// window of its own, which must not be made while the case's window is
// open, or the case's open finds no map.
int SavedSize(const benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SavedMap(count);
  return count;
}

// Gives the heap's free memory back to the system, so that the next
// allocation touches fresh pages.
void ReturnFreedHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void SetSizeCounter(benchmark::State& state) { state.counters["topics"] = static_cast<double>(state.range(0)); }

void BM_LargeMapBuild(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    LargeMapWindow window;
    if (!window.Ready() || !window.Build(count)) state.SkipWithError("the map was not built");
    state.PauseTiming();
    window.Close();
    state.ResumeTiming();
  }
  SetSizeCounter(state);
}
BENCHMARK(BM_LargeMapBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reports per open the page faults it took and the CPU it spent in the
// kernel and in the program: an open that meets memory the process has not
// touched yet (the first of its size in a process, as a user's first) spends
// a large share in the kernel. The heap a close frees goes back to the
// system before the next open, so that every open meets fresh memory, as a
// user's does: otherwise a small map, opened many times, would reuse warm
// memory while a large one, opened once, would not, and the sizes would not
// compare.
void BM_LargeMapOpenAndShow(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (SavedMap(count).empty()) state.SkipWithError("the map was not saved");
  LargeMapWindow window;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  double faults = 0.0;
  double systemSeconds = 0.0;
  double userSeconds = 0.0;
  for (auto _ : state) {
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    OpenedMap map(window, count);
    getrusage(RUSAGE_SELF, &after);
    faults += static_cast<double>(after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt);
    systemSeconds += seconds(after.ru_stime) - seconds(before.ru_stime);
    userSeconds += seconds(after.ru_utime) - seconds(before.ru_utime);
    if (!map.Ready()) state.SkipWithError("the map did not open");
    state.PauseTiming();
    window.Close();
    ReturnFreedHeap();
    state.ResumeTiming();
  }
  const double opens = static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
  state.counters["faults"] = faults / opens;
  state.counters["sys_ms"] = systemSeconds * 1e3 / opens;
  state.counters["user_ms"] = userSeconds * 1e3 / opens;
  SetSizeCounter(state);
}
BENCHMARK(BM_LargeMapOpenAndShow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The open a user meets: the first in the process, whose memory is touched
// for the first time. Run it alone in a process of its own (with a filter
// that ends in its size, and TESSIVO_LARGE_MAP_CACHE so that the map is not
// built first) to see it fresh. Reports the page faults the open took, the
// CPU it spent in the kernel, the process's peak resident memory, and its
// resident memory before the open and after it.
void BM_LargeMapFirstOpen(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (SavedMap(count).empty()) state.SkipWithError("the map was not saved");
  LargeMapWindow window;
  rusage before{};
  rusage after{};
  double residentBefore = 0.0;
  double residentAfter = 0.0;
  for (auto _ : state) {
    residentBefore = ResidentMegabytes();
    getrusage(RUSAGE_SELF, &before);
    OpenedMap map(window, count);
    getrusage(RUSAGE_SELF, &after);
    residentAfter = ResidentMegabytes();
    if (!map.Ready()) state.SkipWithError("the map did not open");
  }
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  state.counters["faults"] = static_cast<double>(after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt);
  state.counters["sys_ms"] = (seconds(after.ru_stime) - seconds(before.ru_stime)) * 1e3;
  state.counters["user_ms"] = (seconds(after.ru_utime) - seconds(before.ru_utime)) * 1e3;
  state.counters["peak_MB"] = static_cast<double>(after.ru_maxrss) / 1024.0;
  // Resident before the open and once it has ended: what lies between the
  // end and the peak was alive only while the map opened.
  state.counters["rss0_MB"] = residentBefore;
  state.counters["rss_MB"] = residentAfter;
  window.Close();
  SetSizeCounter(state);
}
BENCHMARK(BM_LargeMapFirstOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

// A drawing of count boxes and no topics (element type 0, as drawing tools
// and XML imports make them) opened from its native file: binding glues each
// object to the page's guides, which must not cost a walk of its siblings.
void BM_LargeDrawingOpen(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string path = large_map::SavedLargeDrawing(count);
  if (path.empty()) {
    state.SkipWithError("the drawing was not saved");
    return;
  }
  LargeMapWindow window;
  for (auto _ : state) {
    if (window.Window().OpenFile(path) == nullptr) {
      state.SkipWithError("the drawing did not open");
      break;
    }
    state.PauseTiming();
    window.Close();
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  state.counters["boxes"] = count;
}
BENCHMARK(BM_LargeDrawingOpen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LargeMapSave(benchmark::State& state) {
  const int count = SavedSize(state);
  LargeMapWindow window;
  OpenedMap map(window, count);
  if (!map.Ready()) state.SkipWithError("the map did not open");
  // Saved beside the temporary files, never into the map cache, which other
  // runs may be reading.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("tessivo-bench-save-" + std::to_string(::getpid()) + "-" + std::to_string(count) + ".pxd"))
                               .string();
  for (auto _ : state)
    if (map.document == nullptr || !map.document->OnSaveDocument(path.c_str())) state.SkipWithError("not saved");
  window.Close();
  std::remove(path.c_str());
  SetSizeCounter(state);
}
BENCHMARK(BM_LargeMapSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Closing frees every object, formula and window of the map.
void BM_LargeMapClose(benchmark::State& state) {
  const int count = SavedSize(state);
  LargeMapWindow window;
  for (auto _ : state) {
    state.PauseTiming();
    OpenedMap map(window, count);
    if (!map.Ready()) state.SkipWithError("the map did not open");
    state.ResumeTiming();
    window.Close();
  }
  SetSizeCounter(state);
}
BENCHMARK(BM_LargeMapClose)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The page bounds of every topic on the page, in page order.
std::vector<std::pair<CDoublePoint, CDoublePoint>> TopicBounds(const OpenedMap& map) {
  std::vector<std::pair<CDoublePoint, CDoublePoint>> bounds;
  CGroupObject* root = map.view->m_pRootGroup;
  for (int i = 0; i < root->GetMemberCount(); ++i) {
    CMapObject* member = root->GetMember(i);
    if (member != nullptr && member->IsBranchTopic())
      bounds.emplace_back(*member->GetBoundsCorner1(), *member->GetBoundsCorner2());
  }
  return bounds;
}

// How many topics an add moved: the new topic is passed over, so that each
// topic after it is compared with its own bounds from before.
int LargeMapTopicsMoved(const OpenedMap& map, const std::vector<std::pair<CDoublePoint, CDoublePoint>>& before,
                        const CMapObject* added) {
  CGroupObject* root = map.view->m_pRootGroup;
  std::size_t index = 0;
  int count = 0;
  for (int i = 0; i < root->GetMemberCount() && index < before.size(); ++i) {
    CMapObject* member = root->GetMember(i);
    if (member == nullptr || !member->IsBranchTopic() || member == added) continue;
    const auto& [low, high] = before[index++];
    const CDoublePoint& a = *member->GetBoundsCorner1();
    const CDoublePoint& b = *member->GetBoundsCorner2();
    if (a.x != low.x || a.y != low.y || b.x != high.x || b.y != high.y) ++count;
  }
  return count;
}

// One topic added under a leaf, taken back by Undo outside the timing.
// "moved" counts the topics the add moved to make room for it: placement
// pushes whole sub-trees apart, and every topic of a pushed sub-tree is
// recalculated, so this, not the map's size, is what an add costs.
void BM_LargeMapAddTopic(benchmark::State& state) {
  const int count = SavedSize(state);
  LargeMapWindow window;
  OpenedMap map(window, count);
  if (!map.Ready() || map.Leaf() == nullptr) state.SkipWithError("the map did not open");
  double moved = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto before = TopicBounds(map);
    state.ResumeTiming();
    CMapObjectArray added;
    map.view->m_pMapOperations->AddTopicWithText("Added", -1, map.Leaf(), added);
    state.PauseTiming();
    if (added.GetSize() > 0) moved = LargeMapTopicsMoved(map, before, added[0]);
    map.Command(round_trip::command::Undo);
    state.ResumeTiming();
  }
  window.Close();
  SetSizeCounter(state);
  state.counters["moved"] = moved;
}
BENCHMARK(BM_LargeMapAddTopic)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The topic of the first main topic's first sub-topic: a topic added under
// it lies high in its column, so placing it pushes down every sub-tree
// below it, and the main topics below those, as adding a topic in the
// middle of a kept map does.
CMapObject* LargeMapFirstSubtopic(const OpenedMap& map) {
  CGroupObject* root = map.view->m_pRootGroup;
  for (int i = 0; i < root->GetMemberCount(); ++i) {
    CMapObject* member = root->GetMember(i);
    if (member == nullptr || member->IsBranchTopic() || member->m_Children.GetSize() == 0) continue;
    CMapObject* main = member->m_Children[0];
    if (main != nullptr && main->m_Children.GetSize() > 0) return main->m_Children[0];
  }
  return nullptr;
}

// Times an edit around the first main topic's first sub-topic and counts
// the topics it moved; each edit is taken back by Undo outside the timing.
// With TESSIVO_EDIT_SAVE naming a folder, the map is saved after the first
// two edits and their undos (<name>-<count>-edited-<n>.pxd and
// <name>-<count>-undone-<n>.pxd), so that two builds' results can be
// compared byte for byte.
template <typename Edit>
void LargeMapTimeEditAmidMap(benchmark::State& state, const char* name, Edit&& edit) {
  const int count = SavedSize(state);
  LargeMapWindow window;
  OpenedMap map(window, count);
  CMapObject* topic = map.Ready() ? LargeMapFirstSubtopic(map) : nullptr;
  if (topic == nullptr) state.SkipWithError("the map did not open");
  const char* folder = std::getenv("TESSIVO_EDIT_SAVE");
  int edits = 0;
  const auto save = [&](const char* what) {
    if (folder == nullptr || *folder == '\0' || edits > 2) return;
    const std::string path = std::string(folder) + "/" + name + "-" + std::to_string(count) + "-" + what + "-" +
                             std::to_string(edits) + ".pxd";
    if (!map.document->OnSaveDocument(path.c_str())) state.SkipWithError("not saved");
  };
  double moved = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto before = TopicBounds(map);
    ++edits;
    state.ResumeTiming();
    const CMapObject* added = edit(map, topic);
    state.PauseTiming();
    moved = LargeMapTopicsMoved(map, before, added);
    save("edited");
    map.Command(round_trip::command::Undo);
    save("undone");
    state.ResumeTiming();
  }
  window.Close();
  SetSizeCounter(state);
  state.counters["moved"] = moved;
}

void BM_LargeMapAddTopicAmidMap(benchmark::State& state) {
  LargeMapTimeEditAmidMap(state, "add-topic", [](OpenedMap& map, CMapObject* parent) -> const CMapObject* {
    CMapObjectArray added;
    map.view->m_pMapOperations->AddTopicWithText("Added", -1, parent, added);
    return added.GetSize() > 0 ? added[0] : nullptr;
  });
}
BENCHMARK(BM_LargeMapAddTopicAmidMap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What every commit of a topic's text runs after it (each letter typed):
// room made around a topic amid the map whose neighbours are already
// spaced, which must move nothing.
void BM_LargeMapRoomAroundSpacedTopic(benchmark::State& state) {
  LargeMapTimeEditAmidMap(state, "room-around", [](OpenedMap& map, CMapObject* topic) -> const CMapObject* {
    CUndoList* undo = map.document->m_Drawing.GetUndoList();
    undo->BeginStep();
    map.view->m_pMapOperations->MakeRoomAround(topic);
    undo->CommitStep();
    return nullptr;
  });
}
BENCHMARK(BM_LargeMapRoomAroundSpacedTopic)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LargeMapDeleteAndUndo(benchmark::State& state) {
  const int count = SavedSize(state);
  LargeMapWindow window;
  OpenedMap map(window, count);
  if (!map.Ready() || map.Leaf() == nullptr) state.SkipWithError("the map did not open");
  for (auto _ : state) {
    map.view->ClearSelection(-1);
    map.view->AddToSelection(map.Leaf(), 1, 1);
    map.Command(round_trip::command::Delete);
    map.Command(round_trip::command::Undo);
  }
  window.Close();
  SetSizeCounter(state);
}
BENCHMARK(BM_LargeMapDeleteAndUndo)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Arrange Map in each of its modes in turn, the whole map laid out again
// and drawn; the Undo runs outside the timing, so each run meets the map
// as it was opened.
void BM_LargeMapArrange(benchmark::State& state) {
  const int count = SavedSize(state);
  LargeMapWindow window;
  OpenedMap map(window, count);
  if (!map.Ready()) state.SkipWithError("the map did not open");
  UINT mode = 0;
  for (auto _ : state) {
    map.view->ClearSelection(-1);
    map.Command(round_trip::command::FirstArrangeMode + mode);
    state.PauseTiming();
    map.Command(round_trip::command::Undo);
    mode = (mode + 1) % 5;
    state.ResumeTiming();
  }
  window.Close();
  SetSizeCounter(state);
}
BENCHMARK(BM_LargeMapArrange)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LargeMapSelectAll(benchmark::State& state) {
  const int count = SavedSize(state);
  LargeMapWindow window;
  OpenedMap map(window, count);
  if (!map.Ready()) state.SkipWithError("the map did not open");
  for (auto _ : state) {
    map.view->OnEditSelectAll();
    state.PauseTiming();
    map.view->ClearSelection(-1);
    state.ResumeTiming();
  }
  window.Close();
  SetSizeCounter(state);
}
BENCHMARK(BM_LargeMapSelectAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LargeMapFullRepaint(benchmark::State& state) {
  const int count = SavedSize(state);
  LargeMapWindow window;
  OpenedMap map(window, count);
  if (!map.Ready()) state.SkipWithError("the map did not open");
  for (auto _ : state) map.FullRepaint();
  window.Close();
  SetSizeCounter(state);
}
BENCHMARK(BM_LargeMapFullRepaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The area of one topic, as a change of its text repaints it: its extent
// put into the page context and the views refreshed. A paint message
// repaints the whole client, however small the area it was sent for.
void BM_LargeMapPartialRepaint(benchmark::State& state) {
  const int count = SavedSize(state);
  LargeMapWindow window;
  OpenedMap map(window, count);
  const CMapObject* topic = map.Ready() ? map.Leaf() : nullptr;
  if (topic == nullptr) state.SkipWithError("the map did not open");
  for (auto _ : state) {
    if (topic == nullptr) break;
    map.view->GetPageContext()->AddDirtyRect(topic->m_ExtentRect);
    map.view->RefreshPageViews();
  }
  window.Close();
  SetSizeCounter(state);
}
BENCHMARK(BM_LargeMapPartialRepaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
