// The small modeless "Process..." window long operations show while they
// work: a line of text over a bar the operation steps. The operations run
// to their end, so the window offers no way to stop them.
#pragma once

#include <memory>

#include "platform/base/IProgressStepper.h"
#include "platform/ui/commctrl/CProgressCtrl.h"
#include "platform/ui/controls/CStatic.h"
#include "platform/ui/dialogs/CDialog.h"

class CProgressDialog : public CDialog {
 public:
  explicit CProgressDialog(CWnd* parent = nullptr);

  // Creates the window over parent and shows it.
  BOOL CreateAndShow(CWnd* parent);
  void StepIt() { m_progress.StepIt(); }

  CProgressCtrl m_progress;
  CStatic m_text;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // Nothing checks for a cancel: Escape and the button must not hide the
  // window under a running operation.
  void OnCancel() override {}
  void OnOK() override {}
};

// The progress windows of the model and the structure operations: each a
// progress dialog over the given window.
class CProgressWindows : public IProgressWindows {
 public:
  std::unique_ptr<IProgressStepper> Open(HWND__* parent) override;
};
