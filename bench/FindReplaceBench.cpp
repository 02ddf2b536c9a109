// Find and Replace: matching a search text in a large text (forwards,
// backwards and whole words, with and without Match Case, in a single-byte
// and in a double-byte code page, where every match is checked against the
// character boundaries); Find Next and Replace All over a large map with
// notes, built once from an outline in the program's own map window; and a
// folder search over fifty saved documents.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "bench/LargeMap.h"
#include "core/CUndoList.h"
#include "dialogs/CMapFindReplaceDialog.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CString.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

// About a megabyte of words with the search text only at its very end.
CString FindReplaceBenchText() {
  std::string text;
  text.reserve(1 << 20);
  while (text.size() < (1u << 20)) text += "lorem ipsum dolor sit amet ";
  text += "needle";
  return CString(text.c_str());
}

void BM_FindInTextOneMegabyte(benchmark::State& state) {
  static const CString text = FindReplaceBenchText();
  const BOOL matchCase = state.range(0) & 1;
  const BOOL wholeWord = (state.range(0) >> 1) & 1;
  const BOOL backwards = (state.range(0) >> 2) & 1;
  const UINT codePage = state.range(1) != 0 ? 932 : 1252;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        CMapFindReplaceDialog::FindInText(text, "NEEDLE", backwards ? -1 : 0, matchCase, wholeWord, backwards, codePage));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.GetLength());
}
BENCHMARK(BM_FindInTextOneMegabyte)
    ->ArgsProduct({{0, 1, 2, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// ---- the commands over large maps ----

namespace {

// The dialog's own boxes and buttons, worked as a user does.
void FindReplaceBenchType(HWND dialog, int id, const char* text) {
  ::SetDlgItemText(dialog, id, text);
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}
void FindReplaceBenchCheck(HWND dialog, int id, bool on) {
  ::SendMessage(::GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
void FindReplaceBenchClick(HWND dialog, int id) { ::SendMessage(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Every topic of the shown page gets a note; every every-th of them holds
// "milestone" (none when every is 0).
int FindReplaceBenchAddNotes(CPlexarView& view, int every) {
  int matches = 0;
  CGroupObject* root = view.m_pRootGroup;
  for (int i = 0; root != nullptr && i < root->GetMemberCount(); ++i) {
    CMapObject* member = root->GetMember(i);
    if (member == nullptr || member->GetElementType() < 1 || member->GetElementType() > 17) continue;
    const bool marked = every > 0 && i % every == 0;
    member->SetExtra(&CMapObjectExtras::m_Description,
                     marked ? "a note with a milestone in it" : "a note of this topic");
    if (marked) ++matches;
  }
  return matches;
}

// Runs the Find and Replace dialog on view (null: no map window) and hands
// it to body while it is open. The message boxes it shows are answered OK
// and the last one's text kept in lastMessage.
struct FindReplaceBenchSession {
  explicit FindReplaceBenchSession(UiTestDriver& d) : driver(d) {}
  UiTestDriver& driver;
  std::string lastMessage;
  int messages = 0;

  void ExpectMessage() {
    driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this](HWND, const CString& text) -> INT_PTR {
      lastMessage = text.Str();
      ++messages;
      return IDOK;
    });
  }
  void Run(IDocMapView* view, const std::function<void(HWND, CMapFindReplaceDialog&)>& body) {
    CMapFindReplaceDialog::ResetFirstOpening();
    CMapFindReplaceDialog dialog(view, nullptr);
    driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
      body(hwnd, dialog);
      return IDCANCEL;
    });
    dialog.DoModal();
    while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
    }
  }
};

// Find Next with Text Notes on over every topic and note of the map.
// Argument 1 is 0 for a text found nowhere (each press walks the whole
// map to "No matches found"), or n for a text in every n-th note (one
// iteration presses once per match, a full round of the map).
void BM_FindNextThroughLargeMap(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int every = static_cast<int>(state.range(1));
  large_map::LargeMapWindow window;
  if (!window.Ready() || !window.Build(count)) return state.SkipWithError("the map could not be built");
  CPlexarView* view = window.Session().View();
  const int matches = FindReplaceBenchAddNotes(*view, every);
  FindReplaceBenchSession session(window.Window().Driver());
  int presses = 0;
  bool failed = false;
  session.Run(view, [&](HWND dialog, CMapFindReplaceDialog&) {
    FindReplaceBenchCheck(dialog, IDC_FIND_TEXT_NOTES, true);
    FindReplaceBenchType(dialog, IDC_FIND_TEXT, every > 0 ? "milestone" : "absent");
    for (auto _ : state) {
      if (every == 0) {
        session.ExpectMessage();
        FindReplaceBenchClick(dialog, IDC_FIND_NEXT);
        ++presses;
        failed = failed || session.lastMessage != "No matches found";
        continue;
      }
      for (int i = 0; i < matches; ++i) FindReplaceBenchClick(dialog, IDC_FIND_NEXT);
      presses += matches;
    }
  });
  window.Close();
  if (failed || (every > 0 && session.messages != 0)) return state.SkipWithError("the search did not end as expected");
  state.counters["presses"] = benchmark::Counter(static_cast<double>(presses), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FindNextThroughLargeMap)
    ->ArgsProduct({{1000, 10000}, {0, 100}})
    ->Unit(benchmark::kMillisecond);

// Replace All of a text every topic holds ("Topic"), one undo step; the
// texts swap back and forth so that each iteration replaces them all.
void BM_ReplaceAllOverLargeMap(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  large_map::LargeMapWindow window;
  if (!window.Ready() || !window.Build(count)) return state.SkipWithError("the map could not be built");
  CPlexarView* view = window.Session().View();
  FindReplaceBenchAddNotes(*view, 0);
  FindReplaceBenchSession session(window.Window().Driver());
  bool failed = false;
  session.Run(view, [&](HWND dialog, CMapFindReplaceDialog&) {
    FindReplaceBenchCheck(dialog, IDC_FIND_TEXT_NOTES, true);
    FindReplaceBenchCheck(dialog, IDC_FIND_MATCH_CASE, true);
    bool forth = true;
    for (auto _ : state) {
      FindReplaceBenchType(dialog, IDC_FIND_TEXT, forth ? "Topic" : "Theme");
      FindReplaceBenchType(dialog, IDC_FIND_REPLACE_TEXT, forth ? "Theme" : "Topic");
      session.ExpectMessage();
      FindReplaceBenchClick(dialog, IDC_FIND_REPLACE_ALL);
      forth = !forth;
      state.PauseTiming();
      // Every topic, the central one ("Central Topic") too.
      failed = failed || session.lastMessage != std::to_string(count) + " item(s) have been replaced.";
      window.Session().Undo()->Clear();
      state.ResumeTiming();
    }
  });
  window.Close();
  if (failed) return state.SkipWithError(("Replace All answered: " + session.lastMessage).c_str());
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReplaceAllOverLargeMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Find Next In Folder over 50 copies of a saved map, a text found nowhere:
// each press lists the folder, reads every document without a window and
// searches it to "No matches found".
void BM_FindInFolderOfFiftyDocuments(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string saved = large_map::SavedLargeMap(count);
  if (saved.empty()) return state.SkipWithError("the map could not be saved");
  char folderTemplate[] = "/tmp/tessivo-find-bench-XXXXXX";
  const char* folder = ::mkdtemp(folderTemplate);
  if (folder == nullptr) return state.SkipWithError("no scratch folder");
  for (int i = 0; i < 50; ++i) {
    std::error_code error;
    std::filesystem::copy_file(saved, std::string(folder) + "/map" + std::to_string(i) + ".pxd", error);
  }
  std::remove(saved.c_str());
  large_map::LargeMapWindow window;
  FindReplaceBenchSession session(window.Window().Driver());
  bool failed = false;
  size_t listed = 0;
  session.Run(nullptr, [&](HWND dialog, CMapFindReplaceDialog& shown) {
    FindReplaceBenchType(dialog, IDC_FIND_PATH, folder);
    FindReplaceBenchType(dialog, IDC_FIND_TEXT, "absent");
    for (auto _ : state) {
      session.ExpectMessage();
      FindReplaceBenchClick(dialog, IDC_FIND_NEXT);
      state.PauseTiming();
      failed = failed || session.lastMessage != "No matches found";
      listed = shown.m_Documents.size();
      shown.DestroyDocuments();
      state.ResumeTiming();
    }
  });
  window.Close();
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  if (failed || listed != 50) return state.SkipWithError("the folder search did not end as expected");
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FindInFolderOfFiftyDocuments)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
