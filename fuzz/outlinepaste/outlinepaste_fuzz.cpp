// Fuzz target: native clipboard data as any program could offer it, pasted
// through the outline window of a real map (the first byte is skipped, so
// that pastenative's inputs read the same here). The paste either adds
// topics as one undo step, which is then undone, or changes nothing: no
// step, no new row, and an open edit stays open. The Branches masters are
// read from the folder TESSIVO_BRANCHES_FOLDER names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "outline/COutlineFrame.h"
#include "outline/COutlineView.h"
#include "outline/COutlineViewOpener.h"
#include "outline/grid/CGridCross.h"
#include "platform/shell/RegistryStore.h"
#include "resources/resource.h"
#include "tests/support/RoundTripSteps.h"

namespace {

// The map window, its outline window and the session, made once; they
// close at exit, so that the leak check sees every window go again.
struct OutlinePasteShared {
  ~OutlinePasteShared() {
    session.reset();
    SetOutlineViewOpener(nullptr);
    window.reset();
  }
  std::unique_ptr<round_trip::MapWindow> window;
  std::unique_ptr<round_trip::Session> session;
  COutlineViewOpener opener;
  COutlineView* outline = nullptr;
};

[[noreturn]] void OutlinePasteFail(const char* what) {
  std::fprintf(stderr, "outlinepaste: %s\n", what);
  std::abort();
}

void OutlinePasteOpen(OutlinePasteShared& shared) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Made first so that it goes only after the windows, which write to it.
  AfxGetRegistryStore();
  const char* folder = std::getenv("TESSIVO_BRANCHES_FOLDER");
  shared.window = std::make_unique<round_trip::MapWindow>(folder != nullptr ? folder : "");
  if (!shared.window->Ready()) OutlinePasteFail("no Branches masters; set TESSIVO_BRANCHES_FOLDER");
  shared.session = std::make_unique<round_trip::Session>(*shared.window);
  if (!shared.session->Open()) OutlinePasteFail("no map window");
  auto* outlines = new CMultiDocTemplate(IDR_OUTLINETYPE, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(COutlineFrame),
                                         RUNTIME_CLASS(COutlineView));
  AfxGetApp()->AddDocTemplate(outlines);
  shared.opener.SetTemplate(outlines);
  SetOutlineViewOpener(&shared.opener);
  // The page's first topic, with one sub-topic, is the outline's root.
  CGroupObject* root = shared.session->Root();
  CMapObject* first = root->GetMemberCount() > 0 ? root->GetMember(0) : nullptr;
  CMapObject* topic = first != nullptr ? shared.session->Operations()->AddTopic(first, 1) : nullptr;
  CMapObject* theme = topic != nullptr ? topic->GetParent() : nullptr;
  if (theme == nullptr) OutlinePasteFail("no topic to paste at");
  shared.session->Undo()->Clear();
  shared.outline = dynamic_cast<COutlineView*>(shared.session->View()->OpenOutlineView(theme));
  if (shared.outline == nullptr || shared.outline->GetGrid() == nullptr) OutlinePasteFail("no outline window");
}

OutlinePasteShared* OutlinePasteSetUp() {
  // Made whole before the static takes it, so that it goes at exit before
  // the program-wide objects its making brought into being.
  static const std::unique_ptr<OutlinePasteShared> shared = [] {
    auto made = std::make_unique<OutlinePasteShared>();
    OutlinePasteOpen(*made);
    return made;
  }();
  return shared.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  OutlinePasteShared* shared = OutlinePasteSetUp();
  COutlineView* outline = shared->outline;
  CGridCross* grid = outline->GetGrid();
  CUndoList* undo = shared->session->Undo();
  const int rows = grid->GetRowCount();
  const int steps = undo->GetPosition();
  // Half the inputs paste while the central theme's text is edited.
  const bool editing = (data[0] & 1) != 0;
  if (editing) grid->BeginEdit(grid->GetFixedRowCount(), COutlineView::kTopicsColumn, 0);
  const bool edited = outline->IsEditingText() != FALSE;
  const bool pasted = outline->PasteNativeBytes(data + 1, size - 1);
  if (!pasted) {
    if (undo->GetPosition() != steps || grid->GetRowCount() != rows || (outline->IsEditingText() != FALSE) != edited) {
      OutlinePasteFail("data that could not be read changed the outline");
    }
  } else if (undo->GetPosition() > steps + 1) {
    OutlinePasteFail("one paste made more than one undo step");
  }
  if (outline->IsEditingText()) grid->EndEdit();
  if (undo->GetPosition() > steps) shared->session->Document()->Undo();
  outline->RefreshOutline(TRUE);
  return 0;
}
