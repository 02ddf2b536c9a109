/*
 * Shows a modeless progress dialog that callers drive through a stepper interface.
 * CProgressWindows::Open creates the dialog and wraps it in a stepper that owns it and passes
 * range, text and steps on to it. The window lasts as long as the stepper: destroying the stepper
 * closes it.
 */
#include "app/controls/CProgressDialog.h"

#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

CProgressDialog::CProgressDialog(CWnd* parent) : CDialog(IDD_PROGRESS, parent) {}

BOOL CProgressDialog::CreateAndShow(CWnd* parent) {
  if (!Create(IDD_PROGRESS, parent)) return FALSE;
  ShowWindow(SW_SHOWNORMAL);
  return TRUE;
}

void CProgressDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PROGRESS_BAR, m_progress);
  DDX_Control(dx, IDC_PROGRESS_TEXT, m_text);
}

BOOL CProgressDialog::OnInitDialog() {
  // The base call runs the data exchange that binds m_progress to its control, so SetStep has to
  // follow it.
  CDialog::OnInitDialog();
  m_progress.SetStep(1);
  // The operations never ask whether to stop, so a live Cancel would only
  // promise what nothing keeps.
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(FALSE);
  return TRUE;
}

namespace {

class CProgressDialogStepper : public IProgressStepper {
 public:
  explicit CProgressDialogStepper(std::unique_ptr<CProgressDialog> dialog) : m_dialog(std::move(dialog)) {}
  // The window is destroyed while its dialog object still exists; m_dialog frees the object
  // afterwards.
  ~CProgressDialogStepper() override { m_dialog->DestroyWindow(); }
  void SetRange(int lower, int upper) override { m_dialog->m_progress.SetRange32(lower, upper); }
  void SetText(const CString& text) override { m_dialog->m_text.SetWindowText(text); }
  void StepIt() override { m_dialog->StepIt(); }

 private:
  std::unique_ptr<CProgressDialog> m_dialog;
};

}  // namespace

// Without a parent the main window becomes the owner. When creation fails the dialog object is
// freed and the caller gets null.
std::unique_ptr<IProgressStepper> CProgressWindows::Open(HWND__* parent) {
  auto dialog = std::make_unique<CProgressDialog>();
  CWnd* owner = parent != nullptr ? CWnd::FromHandle(parent) : AfxGetMainWnd();
  if (!dialog->CreateAndShow(owner)) return nullptr;
  return std::make_unique<CProgressDialogStepper>(std::move(dialog));
}
