// Benchmark: the shape libraries. Saving and loading libraries of 300 and
// 1,000 symbol-like items (clones of the generated Codes items, each with
// its icon), reading the three built-in libraries the program loads at
// start, and drawing one item's icon. Reports the time per item where the
// cost grows with the items.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "export/page/ObjectIcon.h"
#include "libraries/CBuiltInLibraries.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CBitmap.h"
#include "platform/shell/Resources.h"
#include "tests/support/TreePaths.h"

namespace {

std::string LibraryBenchPath(const char* name) {
  const char* base = std::getenv("TMPDIR");
  return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessivo-library-bench-" +
         std::to_string(::getpid()) + "-" + name + ".pxl";
}

std::unique_ptr<CShapeLibrary> LoadCodesLibrary() {
  AfxSetResourceTables(&TessivoResourceTables());
  auto codes = std::make_unique<CShapeLibrary>();
  const std::string path = treepaths::BranchesFolder() + "/" + CBuiltInLibraries::CodesFileName;
  if (codes->LoadFromFile(CString(path.c_str())) == 0 || codes->GetItemCount() == 0) return nullptr;
  return codes;
}

// count items cycling through the Codes items, each with the icon of its
// original, the way a user's own symbol library is built.
std::unique_ptr<CShapeLibrary> SymbolLikeLibrary(CShapeLibrary& codes, int count) {
  auto library = std::make_unique<CShapeLibrary>();
  for (int i = 0; i < count; ++i) {
    const int from = i % codes.GetItemCount();
    CBitmap icon;
    icon.Attach(codes.CopyItemIcon(from));
    CMapObject* copy = codes.GetItem(from)->GetObject()->Clone();
    if (library->AddItem(copy, -1, &icon) < 0) return nullptr;
    library->SetItemName(i, codes.GetItem(from)->m_Name);
  }
  return library;
}

void BM_LibrarySave(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto codes = LoadCodesLibrary();
  auto library = codes ? SymbolLikeLibrary(*codes, count) : nullptr;
  if (!library) {
    state.SkipWithError("the generated Codes library could not be read");
    return;
  }
  const std::string path = LibraryBenchPath("save");
  for (auto _ : state) {
    if (library->SaveToFile(CString(path.c_str())) == 0) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  std::remove(path.c_str());
}
BENCHMARK(BM_LibrarySave)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LibraryLoad(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto codes = LoadCodesLibrary();
  auto library = codes ? SymbolLikeLibrary(*codes, count) : nullptr;
  const std::string path = LibraryBenchPath("load");
  if (!library || library->SaveToFile(CString(path.c_str())) == 0) {
    state.SkipWithError("the library could not be written");
    return;
  }
  library.reset();
  for (auto _ : state) {
    CShapeLibrary read;
    if (read.LoadFromFile(CString(path.c_str())) == 0 || read.GetItemCount() != count) {
      state.SkipWithError("the library did not read back whole");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  std::remove(path.c_str());
}
BENCHMARK(BM_LibraryLoad)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LoadBuiltInLibraries(benchmark::State& state) {
  AfxSetResourceTables(&TessivoResourceTables());
  for (auto _ : state) {
    CBuiltInLibraries libraries(treepaths::BranchesFolder());
    if (libraries.LoadBuiltInLibraries() == 0) {
      state.SkipWithError("the built-in libraries did not load");
      break;
    }
  }
}
BENCHMARK(BM_LoadBuiltInLibraries)->Unit(benchmark::kMillisecond);

// The icon renderer over every Codes item in turn, as the generator draws
// an item's icon from its template: the time per icon.
void BM_ObjectIcon(benchmark::State& state) {
  auto codes = LoadCodesLibrary();
  if (!codes) {
    state.SkipWithError("the generated Codes library could not be read");
    return;
  }
  int item = 0;
  for (auto _ : state) {
    CBitmap icon;
    icon.Attach(DrawTemplateIcon(*codes->GetItem(item)->GetObject()));
    benchmark::DoNotOptimize(icon.GetSafeHandle());
    item = (item + 1) % codes->GetItemCount();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectIcon)->Unit(benchmark::kMicrosecond);

}  // namespace
