// The dialog on a thread of its own.
#include "exchange/ftp/CThreadDlg.h"

#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"

namespace {

// Waits for either event; on the user-interface thread messages keep being
// delivered meanwhile, since the dialog's thread needs that thread. Returns
// 0 or 1 for the event that came, -1 after the time-out.
int WaitForThreadDlgEvent(CEvent& first, CEvent& second, DWORD timeout) {
  if (!::IsUiThread()) return WaitForEitherEvent(first, second, timeout);
  const DWORD step = 5;
  for (DWORD waited = 0;; waited += step) {
    PumpMessages();
    const int which = WaitForEitherEvent(first, second, step);
    if (which >= 0) return which;
    if (timeout != INFINITE && waited >= timeout) return -1;
  }
}

}  // namespace

CThreadDlg::CThreadDlg(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_nTemplateID(static_cast<int>(templateId & 0xFFFF)), m_pOwner(parent) {}

CThreadDlg::~CThreadDlg() = default;

CWinThread* CThreadDlg::Start() {
  CWinThread* thread = AfxBeginThread(&CThreadDlg::ThreadDlgProc, this);
  if (thread == nullptr) {
    m_evtFinished.SetEvent();
    return nullptr;
  }
  // Waits on both events: a window that could not be made ends the thread
  // without initialising, and the starter must not wait for ever.
  if (WaitForThreadDlgEvent(m_evtInitialised, m_evtFinished, INFINITE) == 1) {
    m_evtFinished.SetEvent();  // still there for WaitFinished
    return nullptr;
  }
  return thread;
}

BOOL CThreadDlg::WaitFinished(DWORD timeout) {
  CEvent never;
  if (WaitForThreadDlgEvent(m_evtFinished, never, timeout) != 0) return FALSE;
  m_evtFinished.SetEvent();  // a later wait returns at once too
  return TRUE;
}

void CThreadDlg::EndDialog(int result) {
  CallOnUiThread([this, result]() -> LRESULT {
    if (m_hWnd != nullptr) CDialog::EndDialog(result);
    return 0;
  });
  m_evtEnded.SetEvent();
}

BOOL CThreadDlg::DestroyWindow() {
  return static_cast<BOOL>(CallOnUiThread([this]() -> LRESULT { return CDialog::DestroyWindow(); }));
}

BOOL CThreadDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  return SignalInitialised();
}

BOOL CThreadDlg::SignalInitialised() { return m_evtInitialised.SetEvent(); }

UINT CThreadDlg::ThreadDlgProc(LPVOID param) {
  auto* dialog = static_cast<CThreadDlg*>(param);
  const LRESULT created = CallOnUiThread([dialog]() -> LRESULT {
    if (dialog->m_hWnd == nullptr && !dialog->Create(static_cast<UINT>(dialog->m_nTemplateID), nullptr)) return 0;
    if (!dialog->m_evtEnded.Lock(0) && !dialog->IsWindowVisible()) dialog->ShowWindow(SW_SHOWNORMAL);
    return 1;
  });
  if (created == 0) {
    dialog->m_evtFinished.SetEvent();
    return 1;
  }
  // The window lives on the user-interface thread until the dialog ends.
  dialog->m_evtEnded.Lock(INFINITE);
  dialog->m_evtFinished.SetEvent();
  return 0;
}
