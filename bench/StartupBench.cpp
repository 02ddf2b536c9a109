// Benchmark: the program from its entry to its first idle turn and out
// again through App Exit, offscreen, with a fresh profile (only the start
// dialog turned off, which would wait for a person) and no file, and with
// a map of 1k topics on the command line. Each run is a whole start: the
// settings file, the built-in library, the main frame and its bars, the
// document and its window, and the shut-down that writes the settings.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/CMainFrame.h"
#include "core/CMapPage.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/Paths.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "tests/app/ProgramSupport.h"
#include "tests/support/TreePaths.h"

namespace {

int RunToFirstIdle(const std::vector<std::string>& arguments,
                   const std::function<void(program::ScriptedApp&)>& atIdle = nullptr) {
  program::ScriptedApp app;
  app.m_steps.push_back([&app, &atIdle] {
    if (atIdle) atIdle(app);
    if (CMainFrame* frame = app.GetMainFrame()) frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
  });
  std::vector<const char*> argv{"tessivo"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return AfxWinMain(static_cast<int>(argv.size()), argv.data());
}

// The fixture's map grown to count topics, saved under path.
void WriteBigMap(const std::filesystem::path& path, int count) {
  std::filesystem::copy_file(treepaths::TestData() + "/maps/three-topics.pxd", path,
                             std::filesystem::copy_options::overwrite_existing);
  RunToFirstIdle({path.string()}, [count, path](program::ScriptedApp& app) {
    if (app.GetOpenDocuments().empty()) return;
    CPlexarDoc* document = app.GetOpenDocuments().front();
    CMapOperations* ops = CMapOperations::Of(document);
    CMapObject* root = document->m_Drawing.GetPage(0)->GetRootGroup();
    CMapObject* theme = nullptr;
    for (int i = 0; i < root->GetMemberCount() && theme == nullptr; ++i)
      if (root->GetMember(i)->GetElementType() == 1) theme = root->GetMember(i);
    if (ops == nullptr || theme == nullptr) return;
    std::vector<CMapObject*> level;
    for (int i = 0; i < theme->m_Children.GetSize(); ++i) level.push_back(theme->m_Children[i]);
    int topics = static_cast<int>(level.size());
    while (topics < count) {
      std::vector<CMapObject*> next;
      for (CMapObject* parent : level) {
        for (int i = 0; i < 4 && topics < count; ++i, ++topics) next.push_back(ops->AddTopic(parent, 1));
      }
      level = next;
    }
    document->OnSaveDocument(PathFromNative(path.string()));
  });
}

void BM_StartToFirstIdleAndExit(benchmark::State& state) {
  const bool withMap = state.range(0) != 0;
  program::PrivateSession session(withMap ? "bench-map" : "bench-empty");
  const std::filesystem::path map = session.Files() / "map1k.pxd";
  if (withMap) {
    session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
    WriteBigMap(map, 1000);
  }
  for (auto _ : state) {
    state.PauseTiming();
    session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
    state.ResumeTiming();
    const int code = RunToFirstIdle(withMap ? std::vector<std::string>{map.string()} : std::vector<std::string>{});
    if (code != 0) state.SkipWithError("the program did not end with 0");
  }
}
BENCHMARK(BM_StartToFirstIdleAndExit)->Arg(0)->Arg(1)->ArgName("map1k")->Unit(benchmark::kMillisecond);

}  // namespace
