// Puts a scripted user in place of a real dialog that a command creates
// through CreateDialogOnHeap: the command fills the dialog's fields as
// always, and the script reads them, sets the out fields and answers the
// button. An empty script lets the command create the real dialog again.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "dialogs/DialogCreation.h"
#include "platform/base/WinTypes.h"

template <class Dialog>
class CScriptedDialog : public Dialog {
 public:
  using Script = std::function<INT_PTR(Dialog&)>;
  explicit CScriptedDialog(Script script) : m_script(std::move(script)) {}
  INT_PTR DoModal() override { return m_script(*this); }

 private:
  Script m_script;
};

template <class Dialog>
void ScriptDialog(std::function<INT_PTR(Dialog&)> script) {
  if (!script) {
    CDialogFactory<Dialog>::SetMake(nullptr);
    return;
  }
  CDialogFactory<Dialog>::SetMake(
      [script = std::move(script)]() -> std::unique_ptr<Dialog> { return std::make_unique<CScriptedDialog<Dialog>>(script); });
}
