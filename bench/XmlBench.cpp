// Benchmark: exporting maps of 1k and 10k topics as XML (a central topic,
// main topics, sub-topics and leaves with a line of text each, their
// branches glued at both ends), built in the program's map window outside
// the timing. Reports the time per export and the bytes written per second;
// then the time to read the exported file back into a finished document
// (the steps after the parse included), in the same bytes per second, beside
// the time to open the same map from its native file.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/controls/PlexarApplication.h"
#include "bench/LargeMap.h"
#include "xml/reader/XmlImportDriver.h"
#include "xml/writer/CXMLArch.h"

namespace {

void BM_XmlExport(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  large_map::LargeMapWindow window;
  if (!window.Ready() || !window.Build(count)) {
    state.SkipWithError("the map could not be built");
    return;
  }
  CPlexarDoc* document = window.Session().Document();
  const char* base = std::getenv("TMPDIR");
  const std::string path = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessivo-xml-bench-" +
                           std::to_string(::getpid()) + ".pxx";
  int64_t bytes = 0;
  for (auto _ : state) {
    CXMLArch scope;
    if (!scope.ExportXmlDocument(document, path.c_str())) {
      state.SkipWithError("the export failed");
      break;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) bytes += info.st_size;
  }
  state.SetBytesProcessed(bytes);
  std::remove(path.c_str());
  window.Close();
}
BENCHMARK(BM_XmlExport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string XmlBenchPath(const char* stem, int count, const char* extension) {
  const char* base = std::getenv("TMPDIR");
  return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessivo-" + stem + "-" +
         std::to_string(count) + "-" + std::to_string(::getpid()) + extension;
}

// The application as the import asks it: a new map from the program's map
// window, nothing more.
class CXmlBenchApplication : public IPlexarApplication {
 public:
  explicit CXmlBenchApplication(round_trip::MapWindow& window) : m_Window(window) {}
  CDocument* OpenFileByType(LPCTSTR, LPCTSTR, BOOL) override { return nullptr; }
  BOOL CheckBrowser() override { return FALSE; }
  void OpenHelpFile(const CString&) override {}
  void AddFrame(CFrameWnd*) override {}
  void RemoveFrame(CFrameWnd*) override {}
  CApplicationFlags& GetApplicationFlags() override { return m_Flags; }
  CDocument* NewFromStartTemplate() override {
    CPlexarView* view = nullptr;
    return m_Window.OpenMap(&view);
  }

 private:
  round_trip::MapWindow& m_Window;
  CApplicationFlags m_Flags;
};

void BM_XmlImport(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  large_map::LargeMapWindow window;
  if (!window.Ready() || !window.Build(count)) {
    state.SkipWithError("the map could not be built");
    return;
  }
  const std::string path = XmlBenchPath("xml-import", count, ".pxx");
  {
    CXMLArch scope;
    if (!scope.ExportXmlDocument(window.Session().Document(), path.c_str())) {
      state.SkipWithError("the export failed");
      return;
    }
  }
  window.Close();
  struct stat info {};
  const int64_t size = ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
  CXmlBenchApplication application(window.Window());
  int64_t bytes = 0;
  for (auto _ : state) {
    CXMLArch scope;
    CXmlImportStatistics statistics;
    CPlexarDoc* document = ImportXmlDocument(scope, application, path.c_str(), &statistics);
    if (document == nullptr || !statistics.succeeded) {
      state.SkipWithError("the import failed");
      break;
    }
    bytes += size;
    state.PauseTiming();
    window.Window().CloseAll();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_XmlImport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same map opened from its native file, for comparison.
void BM_XmlImportNativeOpen(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string path = large_map::SavedLargeMap(count);
  if (path.empty()) {
    state.SkipWithError("the map could not be saved");
    return;
  }
  struct stat info {};
  const int64_t size = ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
  large_map::LargeMapWindow window;
  int64_t bytes = 0;
  for (auto _ : state) {
    if (window.Window().OpenFile(path) == nullptr) {
      state.SkipWithError("the open failed");
      break;
    }
    bytes += size;
    state.PauseTiming();
    window.Window().CloseAll();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes);
  std::remove(path.c_str());
}
BENCHMARK(BM_XmlImportNativeOpen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
