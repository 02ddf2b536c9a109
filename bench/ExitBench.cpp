// Benchmark: what leaving the program costs. The registry calls writing
// 1,000 values to the settings file, as saving the settings does, ended by
// one write of the file; and App Exit with four changed maps, timed from
// the command to its first "Save changes?" question (the goal is well
// under 100 ms), with the whole way out to the program's end as a counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/CMainFrame.h"
#include "document/CPlexarDoc.h"
#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "tests/app/ProgramSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measures two parts of leaving the program: a batch of registry writes, and a complete program
// run that is told to exit with changed maps. The exit benchmark runs the real main function with
// a scripted step and answers queued beforehand, and takes clock readings inside those callbacks.
// Its reported time ends at the first question, while the whole way out is summed separately.
double Milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

void BM_RegistryWrites(benchmark::State& state) {
  program::PrivateSession session("bench-registry");
  CFileRegistryStore store(session.RegistryFile().string());
  // The store is a local object, so the previous one must be put back before this function
  // returns.
  CRegistryStore* previous = AfxSetRegistryStore(&store);
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Brightfold\\Tessivo\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS,
                     nullptr, &key, nullptr) != ERROR_SUCCESS) {
    // After this the loop runs no iterations, and control still reaches the lines that restore the
    // store.
    state.SkipWithError("no key");
  }
  DWORD round = 0;
  for (auto _ : state) {
    ++round;
    CRegistryWriteBatch batch;
    for (DWORD i = 0; i < 1000; ++i) {
      // Differs from round to round, so no write repeats the value already stored: Value5 gets
      // 1005 in the first round and 2005 in the second.
      const DWORD value = round * 1000 + i;
      const std::string name = "Value" + std::to_string(i);
      RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    if (!batch.Commit()) state.SkipWithError("the settings file was not written");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  RegCloseKey(key);
  AfxSetRegistryStore(previous);
}
BENCHMARK(BM_RegistryWrites)->Unit(benchmark::kMillisecond);

void BM_ExitWithFourChangedMaps(benchmark::State& state) {
  UiTestDriver driver;
  program::PrivateSession session("bench-exit");
  double wholeExit = 0;
  for (auto _ : state) {
    session.StoreSettings({"\"ShowStartDlg\"=dword:00000000"});
    Clock::time_point exitAsked;
    Clock::time_point firstQuestion;
    int questions = 0;
    for (int i = 0; i < 4; ++i) {
      // The answers must be queued before the program starts, as the questions come up inside
      // AfxWinMain. Only the first one records the time.
      driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString&) -> INT_PTR {
        if (questions++ == 0) firstQuestion = Clock::now();
        return IDNO;
      });
    }
    program::ScriptedApp app;
    app.m_steps.push_back([&] {
      CMainFrame* frame = app.GetMainFrame();
      if (frame == nullptr) return;
      // Three new maps join the one expected to be open already, which makes four; the check on
      // questions below confirms it.
      for (int i = 0; i < 3; ++i) frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
      for (CPlexarDoc* document : app.GetOpenDocuments()) document->SetModifiedFlag(TRUE);
      exitAsked = Clock::now();
      frame->SendMessage(WM_COMMAND, ID_APP_EXIT);
    });
    const char* argv[] = {"tessivo"};
    const int code = AfxWinMain(1, argv);
    const Clock::time_point ended = Clock::now();
    // Drops answers that were not used. They hold references to this iteration's locals and would
    // otherwise be left for the next run.
    while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
    }
    // Comes before the time is set: with no question asked, firstQuestion would still be the
    // clock's epoch and the span meaningless.
    if (code != 0 || questions != 4) {
      state.SkipWithError("the program did not ask about four maps and end with 0");
      break;
    }
    // Manual time is given in seconds, unlike the counter, which is kept in milliseconds.
    state.SetIterationTime(std::chrono::duration<double>(firstQuestion - exitAsked).count());
    wholeExit += Milliseconds(ended - exitAsked);
  }
  // The sum is divided by the number of iterations, giving the mean for one exit.
  state.counters["whole_exit_ms"] = benchmark::Counter(wholeExit, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ExitWithFourChangedMaps)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
