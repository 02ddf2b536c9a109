// The modal run of a dialog that stands in for one still to be built: it
// shows nothing and answers Cancel, unless a test scripts the user. Tests
// can also make its creation fail, as running out of memory would.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "dialogs/DialogCreation.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/dialogs/DialogApi.h"

template <class Dialog>
class CStandInDialog {
 public:
  using ModalScript = std::function<INT_PTR(Dialog& dialog)>;
  // For tests; an empty script restores Cancel.
  static void SetModalScript(ModalScript script) { Script() = std::move(script); }
  // For tests: every creation through CreateDialogOnHeap fails while set.
  static void SetCreationFails(bool fails) { CDialogFactory<Dialog>::SetCreationFails(fails); }

  INT_PTR DoModal() { return Script() ? Script()(static_cast<Dialog&>(*this)) : IDCANCEL; }

 private:
  static ModalScript& Script() {
    static ModalScript script;
    return script;
  }
};
