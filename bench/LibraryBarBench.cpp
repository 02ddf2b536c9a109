// Benchmark: the library bar. Painting a 500-item library in icon and in
// text mode (per item shown), opening that library into the bar (per item),
// one drag-over step of an item over the bar, and the object icon of a
// dropped group of 50 shapes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "export/page/ObjectIcon.h"
#include "libraries/CBuiltInLibraries.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "librarybar/CLibraryBar.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/shell/Resources.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "tests/support/TreePaths.h"

namespace {

// Three of the four cases share one scene: the Codes items are read, cloned into a 500-item file
// in the temporary folder, and that file is opened in a bar inside a frame window before the timed
// loop starts. The scene's destructor then takes the windows down and removes the file. The
// dropped-group case needs no window and clones its shapes straight from the Codes items.
constexpr int kLibraryBarBenchItems = 500;

// Null stands for an unreadable file and for an empty library alike, so callers can take an index
// modulo the item count without dividing by zero.
std::unique_ptr<CShapeLibrary> LibraryBarBenchCodes() {
  AfxSetResourceTables(&TessivoResourceTables());
  auto codes = std::make_unique<CShapeLibrary>();
  const std::string path = treepaths::BranchesFolder() + "/" + CBuiltInLibraries::CodesFileName;
  if (codes->LoadFromFile(CString(path.c_str())) == 0 || codes->GetItemCount() == 0) return nullptr;
  return codes;
}

// A file of count items cycling through the Codes items with their icons.
std::string LibraryBarBenchFile(CShapeLibrary& codes, int count) {
  // An empty TMPDIR counts as unset. The process id keeps runs side by side apart, while scenes
  // within one process reuse the same name one after another.
  const char* base = std::getenv("TMPDIR");
  const std::string path = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                           "/tessivo-librarybar-bench-" + std::to_string(::getpid()) + ".pxl";
  CShapeLibrary library;
  for (int i = 0; i < count; ++i) {
    // With 40 source items, say, item 83 is a clone of item 83 % 40 = 3.
    const int from = i % codes.GetItemCount();
    CBitmap icon;
    icon.Attach(codes.CopyItemIcon(from));
    library.AddItem(codes.GetItem(from)->GetObject()->Clone(), -1, &icon);
    // Naming by i relies on the add with -1 having put the item at the end.
    library.SetItemName(i, codes.GetItem(from)->m_Name);
  }
  // An empty path tells the caller that the save failed.
  return library.SaveToFile(CString(path.c_str())) != 0 ? path : std::string();
}

// A frame with a bar showing the 500-item library in a 10 x 15 cell area.
struct LibraryBarBenchScene {
  bool Make(bool textMode) {
    codes = LibraryBarBenchCodes();
    if (codes == nullptr) return false;
    path = LibraryBarBenchFile(*codes, kLibraryBarBenchItems);
    if (path.empty()) return false;
    frame->CreateEx(0, nullptr, "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 700, nullptr, nullptr);
    bar.Create("Libraries", frame, 182, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT);
    bar.MoveWindow(0, 0, 380, 560);
    if (!bar.OpenLibrary(path.c_str())) return false;
    if (textMode) bar.ShowAsText();
    return true;
  }
  // The bar goes before the frame that is its parent, and the file last, once nothing shows it.
  ~LibraryBarBenchScene() {
    bar.QueryCloseAll();
    bar.DestroyWindow();
    // The frame deletes itself as its window goes.
    frame->DestroyWindow();
    if (!path.empty()) std::remove(path.c_str());
  }
  std::unique_ptr<CShapeLibrary> codes;
  std::string path;
  // A raw pointer, because a smart one would delete the frame a second time.
  CFrameWnd* frame = new CFrameWnd;
  CLibraryBar bar;
};

void BM_LibraryBarPaint(benchmark::State& state) {
  LibraryBarBenchScene scene;
  if (!scene.Make(state.range(0) != 0)) {
    state.SkipWithError("the library could not be made");
    return;
  }
  CClientDC dc(&scene.bar);
  for (auto _ : state) scene.bar.DrawBar(&dc);
  // One row beyond the visible ones is counted: 10 columns and 15 visible rows would give 10 * 16
  // = 160 items per paint.
  const int shown = scene.bar.GetColumns() * (scene.bar.GetVisibleRows() + 1);
  state.SetItemsProcessed(state.iterations() * shown);
}
// 0 icon mode, 1 text mode.
BENCHMARK(BM_LibraryBarPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LibraryBarOpen(benchmark::State& state) {
  LibraryBarBenchScene scene;
  if (!scene.Make(false)) {
    state.SkipWithError("the library could not be made");
    return;
  }
  for (auto _ : state) {
    // The scene leaves the library open, so each round closes it first; the time per item
    // therefore includes the close.
    scene.bar.CloseCurrentLibrary();
    if (!scene.bar.OpenLibrary(scene.path.c_str())) {
      state.SkipWithError("the library did not open");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLibraryBarBenchItems);
}
BENCHMARK(BM_LibraryBarOpen)->Unit(benchmark::kMillisecond);

void BM_LibraryBarDragOverStep(benchmark::State& state) {
  LibraryBarBenchScene scene;
  if (!scene.Make(false)) {
    state.SkipWithError("the library could not be made");
    return;
  }
  // The bar's own item serves as the dragged data, so no real mouse drag is needed.
  scene.bar.SetSelectedItem(3);
  HGLOBAL block = scene.bar.RenderSelectedItem();
  auto* source = new COleDataSource;
  source->CacheGlobalData(CLibraryBar::LibraryObjectFormat(), block);
  COleDataObject data;
  data.Attach(source, TRUE);
  source->InternalRelease();
  const CRect area = scene.bar.GetItemArea();
  CPoint point(area.left + 40, area.top + 60);
  // Entering precedes the timed steps, as in a real drag, and a refusal ends the case.
  if (scene.bar.OnDragEnter(&data, 0, point) == DROPEFFECT_NONE) {
    state.SkipWithError("the bar refused the item");
    return;
  }
  int step = 0;
  for (auto _ : state) {
    // The x offset runs from 40 to 89 and starts over, so no two successive steps meet the same
    // point.
    point.x = area.left + 40 + (step++ % 50);
    benchmark::DoNotOptimize(scene.bar.OnDragOver(&data, 0, point));
  }
  scene.bar.OnDragLeave();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibraryBarDragOverStep)->Unit(benchmark::kMicrosecond);

void BM_LibraryBarDroppedGroupIcon(benchmark::State& state) {
  std::unique_ptr<CShapeLibrary> codes = LibraryBarBenchCodes();
  if (codes == nullptr) {
    state.SkipWithError("the generated Codes library could not be read");
    return;
  }
  CGroupObject group;
  for (int i = 0; i < 50; ++i) {
    CMapObject* child = codes->GetItem(i % codes->GetItemCount())->GetObject()->Clone();
    // The child is told its group as well as being added to it, so the link is set from both
    // sides.
    child->SetGroup(&group);
    group.AddChild(child);
  }
  group.FitToChildren(nullptr, nullptr);
  for (auto _ : state) {
    HBITMAP icon = DrawObjectIcon(group, true);
    benchmark::DoNotOptimize(icon);
    // Each round frees its own icon, or bitmaps would pile up over the run; the deletion is part
    // of the time.
    if (icon != nullptr) ::DeleteObject(icon);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibraryBarDroppedGroupIcon)->Unit(benchmark::kMillisecond);

}  // namespace
