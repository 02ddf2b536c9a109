// A dialog with a thread of its own: the thread has the window made and
// waits through its life, so the dialog keeps answering while the thread
// that started it is busy in network calls.
#pragma once

#include "platform/ui/dialogs/CDialog.h"
#include "platform/ui/framework/Threads.h"

// The toolkit's widgets live on the user-interface thread: the dialog's
// thread asks that thread to create and show the window and then waits in
// its place until the dialog ends, which keeps the contract of a dialog
// thread running a modal loop: Start returns once the dialog is
// initialised, WaitFinished once the dialog has ended.
class CThreadDlg : public CDialog {
 public:
  CThreadDlg(UINT templateId, CWnd* parent);
  ~CThreadDlg() override;

  // Starts the dialog's thread and waits until the dialog is initialised;
  // null when the thread or the window could not be made (the finished
  // event is then signalled). On the user-interface thread the wait keeps
  // delivering messages, since the window is made there.
  CWinThread* Start();
  // Waits up to timeout milliseconds until the dialog's thread is done.
  BOOL WaitFinished(DWORD timeout = INFINITE);
  // Ends the dialog from any thread.
  void EndDialog(int result);
  // Destroys the window on the user-interface thread, from any thread.
  BOOL DestroyWindow() override;
  // Whether the dialog has a window (safe from any thread).
  BOOL HasWindow() const { return m_hWnd != nullptr; }

  static UINT ThreadDlgProc(LPVOID dialog);

 protected:
  BOOL OnInitDialog() override;
  // Lets the starter go: called once the dialog is ready for its callers.
  BOOL SignalInitialised();

  int m_nTemplateID;
  CWnd* m_pOwner;
  CEvent m_evtInitialised;
  CEvent m_evtFinished;

 private:
  CEvent m_evtEnded{FALSE, TRUE};
};
