// Benchmark: exporting maps of 1k and 10k topics as XML (a central topic,
// main topics, sub-topics and leaves with a line of text each, their
// branches glued at both ends), built in the program's map window outside
// the timing. Reports the time per export and the bytes written per second.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/LargeMap.h"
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

}  // namespace
