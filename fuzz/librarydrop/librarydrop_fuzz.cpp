// Fuzz target: arbitrary bytes dragged onto the library bar as "Plexar
// Library Object" and as "Plexar Drawing": the bar decides what it accepts,
// makes its drag image in both modes and adds the data as an item. Data
// that does not read adds nothing; data that reads adds exactly one item.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "libraries/CShapeLibrary.h"
#include "librarybar/CLibraryBar.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/IPrompt.h"
#include "platform/shell/Resources.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"

namespace {

// Every question the bar or the library asks is answered at once.
class LibraryDropSilentPrompt : public IPrompt {
 public:
  int ShowMessage(const CString&, const CString&, UINT) override { return IDNO; }
};

struct LibraryDropScene {
  LibraryDropScene() {
    AfxSetResourceTables(&TessivoResourceTables());
    SetPrompt(&prompt);
    frame.CreateEx(0, nullptr, "Fuzz", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr);
    bar.Create("Libraries", &frame, 182, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT);
    bar.MoveWindow(0, 0, 200, 300);
    bar.NewLibrary("fuzz");
  }
  LibraryDropSilentPrompt prompt;
  CFrameWnd frame;
  CLibraryBar bar;
};

LibraryDropScene& TheLibraryDropScene() {
  static auto* scene = new LibraryDropScene;
  return *scene;
}

void DropAs(CLibraryBar& bar, CLIPFORMAT format, const std::uint8_t* data, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size > 0 ? size : 1);
  if (block == nullptr) return;
  if (size > 0) std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  auto* source = new COleDataSource;
  source->CacheGlobalData(format, block);
  COleDataObject object;
  object.Attach(source, TRUE);
  source->InternalRelease();
  CShapeLibrary* library = bar.GetLibrary(bar.GetCurrentLibrary());
  const int before = library->GetItemCount();
  if (!bar.CanAcceptData(&object)) std::abort();
  for (int mode = 0; mode < 2; ++mode) {
    if (mode == 0) bar.ShowAsIcons(); else bar.ShowAsText();
    bar.MakeDragImage(&object);
  }
  bar.ShowAsIcons();
  const BOOL added = bar.AcceptDroppedData(&object);
  const int after = library->GetItemCount();
  if (after != before + (added ? 1 : 0)) std::abort();
  // The scene stays small: what was added goes again.
  if (added) library->RemoveItem(bar.GetSelectedIndex());
  bar.OnDragLeave();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  LibraryDropScene& scene = TheLibraryDropScene();
  DropAs(scene.bar, CLibraryBar::LibraryObjectFormat(), data, size);
  if (const CLIPFORMAT drawing = CLibraryBar::DrawingFormat(); drawing != 0) DropAs(scene.bar, drawing, data, size);
  return 0;
}
