#include "dialogs/DialogControls.h"

#include <new>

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
      controls[i] = new CDlgControl(ids[i], kinds != nullptr ? kinds[i] : kind, &dialog);
      controls[i]->Attach();
    }
  } catch (const std::bad_alloc&) {
    made = false;
  } catch (const CException&) {
    made = false;
  }
  if (made) return true;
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
  return AttachControlsOfKindsOrEnd(dialog, ids, kinds, CDlgControl::kEdit, count, controls);
}
