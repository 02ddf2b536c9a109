// The modal run of a dialog that stands in for one of a later layer: it
// shows nothing and answers Cancel, unless a test scripts the user.
#pragma once

#include <functional>
#include <utility>

#include "platform/base/WinTypes.h"
#include "platform/ui/dialogs/DialogApi.h"

template <class Dialog>
class CStandInDialog {
 public:
  using ModalScript = std::function<INT_PTR(Dialog& dialog)>;
  // For tests; an empty script restores Cancel.
  static void SetModalScript(ModalScript script) { Script() = std::move(script); }

  INT_PTR DoModal() { return Script() ? Script()(static_cast<Dialog&>(*this)) : IDCANCEL; }

 private:
  static ModalScript& Script() {
    static ModalScript script;
    return script;
  }
};
