// Export to Outline of large maps: the text, HTML and RTF outlines of the
// whole document with every option on (formatting too for HTML and RTF),
// written through the safe-save path. Each map is built once from an
// outline in the program's own map window.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/LargeMap.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/IMapCommandHost.h"
#include "mapstructure/OutlineExportOptions.h"

namespace {

// The values also index kExtensions in BM_OutlineExport and arrive there as the second benchmark
// argument, so numbers and extensions must keep the same order.
enum OutlineExportBenchFormat : int { kOutlineBenchText = 0, kOutlineBenchHtml = 1, kOutlineBenchRtf = 2 };

// Every option on, no dialog shown.
struct OutlineExportBenchHost : IMapCommandHost {
  // Installs itself as the command host and keeps the one it displaced, which the destructor puts
  // back; nested hosts must therefore end in reverse order.
  OutlineExportBenchHost() : previous(SetMapCommandHost(this)) {}
  ~OutlineExportBenchHost() override { SetMapCommandHost(previous); }
  // A copy would put the previous host back a second time when it is destroyed.
  OutlineExportBenchHost(const OutlineExportBenchHost&) = delete;
  OutlineExportBenchHost& operator=(const OutlineExportBenchHost&) = delete;
  void EndActiveTextEdit(CPlexarDoc*) override {}
  SortDialogResult RunSortBranchesDialog(CSortOptions&) override { return SortDialogCancelled; }
  CMapObject* GetActiveOutlineRoot(CPlexarDoc*) override { return nullptr; }
  // Fills in the options and returns true, as if the dialog had been accepted. The format argument
  // is ignored, so text gets the same options; indent character 9 is a tab.
  bool RunOutlineExportDialog(int, COutlineExportOptions& options) override {
    options.m_UseIndents = 1;
    options.m_IndentChar = 9;
    options.m_IncludeHyperlinks = 1;
    options.m_IncludeNotes = 1;
    options.m_UseNumeration = 1;
    options.m_IncludeFormatting = 1;
    return true;
  }
  IMapCommandHost* previous;
};

// Gives -1 when stat fails, so the caller's size <= 0 test covers a missing file as well as an
// empty one.
long long OutlineBenchFileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

void BM_OutlineExport(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int format = static_cast<int>(state.range(1));
  large_map::LargeMapWindow window;
  if (!window.Ready() || !window.Build(count)) return state.SkipWithError("the map could not be built");
  CPlexarView* view = window.Session().View();
  CMapOperations* operations = view != nullptr ? view->GetMapOperations() : nullptr;
  if (operations == nullptr) return state.SkipWithError("the map has no operations");
  operations->SetPageContext(view->GetPageContext());
  // Must be in place before the first write and stays until the function returns, past the closing
  // of the window.
  OutlineExportBenchHost host;
  static const char* const kExtensions[] = {".txt", ".html", ".rtf"};
  // The process id keeps benchmark processes running side by side from writing to the same file.
  const std::string path = "/tmp/tessivo-outline-bench-" + std::to_string(::getpid()) + kExtensions[format];
  const CString target(path.c_str());
  int written = 0;
  // Each round writes the same path again, and written keeps only the last result.
  for (auto _ : state) {
    if (format == kOutlineBenchText) written = operations->WriteTextOutline(target, nullptr);
    if (format == kOutlineBenchHtml) written = operations->WriteHtmlOutline(target, nullptr);
    if (format == kOutlineBenchRtf) written = operations->WriteRtfOutline(target, nullptr);
  }
  const long long size = OutlineBenchFileSize(path);
  // Cleaning up comes after the size is read but before the check, so a failed export leaves no
  // file either.
  std::remove(path.c_str());
  ResetOutlineExportSettingsForTesting();
  window.Close();
  if (written != 1 || size <= 0) return state.SkipWithError("no outline was written");
  state.counters["kilobytes"] = static_cast<double>(size) / 1024.0;
  // Items are topics: 5 rounds of 1000 count as 5000.
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

// Arguments: topics, format (0 text, 1 HTML, 2 RTF).
BENCHMARK(BM_OutlineExport)
    ->ArgsProduct({{1000, 10000}, {kOutlineBenchText, kOutlineBenchHtml, kOutlineBenchRtf}})
    ->Unit(benchmark::kMillisecond);
