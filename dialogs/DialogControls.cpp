/*
 * Helpers shared by dialogs: one group builds control accessors while a dialog opens, the other
 * draws and picks palette colours. Both attach overloads forward to one routine that either fills
 * the whole array or undoes its work and ends the dialog. Swatch and popup take their limit from
 * the same clamped count, so neither reads past the usable colours.
 */
#include "dialogs/DialogControls.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "app/controls/CChooseColorDialog.h"
#include "app/controls/CColorGrid.h"
#include "app/controls/OwnerDrawPainters.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/WindowApi.h"
#include "app/controls/CDlgControl.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/dialogs/CDialog.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

// Both forms: the kind of each id when kinds is given, else kind for all.
bool AttachControlsOfKindsOrEnd(CDialog& dialog, const int* ids, const int* kinds, int kind, int count,
                                CDlgControl** controls) {
  bool made = true;
  try {
    for (int i = 0; i < count; ++i) {
      // Stored before Attach runs, so that when Attach throws the cleanup below still finds this
      // accessor and deletes it.
      controls[i] = new CDlgControl(ids[i], kinds != nullptr ? kinds[i] : kind, &dialog);
      controls[i]->Attach();
    }
  } catch (const std::bad_alloc&) {
    made = false;
  } catch (const CException&) {
    made = false;
  }
  if (made) return true;
  // Runs over all count slots, not only those reached: if the third of five fails, the last two
  // are still null, and deleting null does nothing. This is why the caller must pass slots that
  // start null.
  for (int i = 0; i < count; ++i) {
    delete controls[i];
    controls[i] = nullptr;
  }
  ShowOutOfMemoryMessage();
  dialog.EndDialog(IDCANCEL);
  return false;
}

}  // namespace

bool AttachDlgControlsOrEnd(CDialog& dialog, const int* ids, int count, int kind, CDlgControl** controls) {
  return AttachControlsOfKindsOrEnd(dialog, ids, nullptr, kind, count, controls);
}

bool AttachDlgControlsOrEnd(CDialog& dialog, const int* ids, const int* kinds, int count, CDlgControl** controls) {
  // kEdit is only a filler here; with kinds given, each accessor takes kinds[i].
  return AttachControlsOfKindsOrEnd(dialog, ids, kinds, CDlgControl::kEdit, count, controls);
}

int UsablePaletteColors(const COLORREF* palette, int count) {
  return palette != nullptr ? std::clamp(count, 0, CColorGrid::kCellCount) : 0;
}

void DrawPaletteSwatch(const DRAWITEMSTRUCT* item, const COLORREF* palette, int colorCount, int index) {
  if (item == nullptr) return;
  // A null palette counts as 0 colours, so no index passes and palette is not read.
  if (index >= 0 && index < UsablePaletteColors(palette, colorCount)) {
    DrawColorItem(item, palette[index]);
    return;
  }
  CDC* dc = CDC::FromHandle(item->hDC);
  CBrush face(::GetSysColor(COLOR_BTNFACE));
  CRect rect(item->rcItem);
  dc->FillRect(&rect, &face);
}

bool ChoosePaletteColor(const COLORREF* palette, int colorCount, int index, int& chosen) {
  auto popup = std::make_unique<CChooseColorDialog>(nullptr);
  if (CColorGrid* grid = popup->GetGrid()) {
    const int count = UsablePaletteColors(palette, colorCount);
    // Must precede DoModal, so the popup opens with these colours. Cells from count on keep what
    // the grid already held.
    std::copy(palette, palette + count, grid->m_Colors);
    grid->SetSelection(index);
  }
  if (popup->DoModal() != IDOK) return false;
  CColorGrid* grid = popup->GetGrid();
  if (grid == nullptr) return false;
  // Written only after IDOK; on the false returns the caller's value stays as it was.
  chosen = grid->GetHotIndex();
  return true;
}
