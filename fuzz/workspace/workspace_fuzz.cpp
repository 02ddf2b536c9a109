// Fuzz target: a workspace file read from arbitrary bytes into the
// application's workspace members. Whatever the reader keeps must be what
// the open command can use: views of kinds 1 and 3 on pages from 0, usable
// placements and bar sizes in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/CArchiveStream.h"
#include "document/DocumentServices.h"
#include "document/Workspace.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"

namespace {

struct Application : IDocumentApplication {
  int GetOpeningState() override { return 0; }
  void RegisterOpenDocument(CPlexarDoc*) override {}
  void UnregisterDocument(CPlexarDoc*) override {}
  int GetDocumentCount() override { return 0; }
  CDocument* GetDocument(int) override { return nullptr; }
  IFontNameBox* GetFontNameCombo() override { return nullptr; }
  const CPrinterMetrics& GetPrinterMetrics() override { return printer; }
  void SerializeFileList(CArchive&) override {}
  CWorkspaceState* GetWorkspaceState() override { return &state; }
  CPrinterMetrics printer;
  CWorkspaceState state;
};

void Check(const CWorkspaceState& state) {
  for (const CWorkspaceDocument& document : state.documents) {
    for (const CWorkspaceView& view : document.views) {
      if (view.kind != 1 && view.kind != 3) std::abort();
      if (view.page < 0) std::abort();
      if (view.hasPlacement && !IsUsableWindowPlacement(view.placement)) std::abort();
    }
  }
  if (const CLibraryBarRecord* bar = state.libraryBar.get()) {
    if (bar->hasPlacement && !IsUsableWindowPlacement(bar->placement)) std::abort();
    for (const SIZE& size : bar->sizes) {
      if (size.cx < 1 || size.cy < 1 || size.cx > MaxBarSize || size.cy > MaxBarSize) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFF) return 0;
  std::vector<BYTE> input(data, data + size);
  Application application;
  CMemFile file(input.data(), static_cast<UINT>(input.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  try {
    SerializeWorkspace(application, ar);
  } catch (CArchiveException&) {
  }
  Check(application.state);
  return 0;
}
