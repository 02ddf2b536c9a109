// The user-interface thread: start, the message loop with idle
// processing, and the end of the program.
#pragma once

#include <memory>

#include "platform/ui/CCmdTarget.h"
#include "platform/ui/UiTypes.h"

class CWnd;
namespace ui {
struct WorkerThreadState;
}

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWinThread() = default;
  // A worker created suspended and never resumed ends without running.
  ~CWinThread() override;

  virtual BOOL InitInstance() { return FALSE; }
  // Delivers messages until WM_QUIT, calling OnIdle(0), OnIdle(1) ... each
  // time the queue empties, then returns ExitInstance's code.
  virtual int Run();
  virtual int ExitInstance();
  // TRUE asks for more idle time with the next count.
  virtual BOOL OnIdle(LONG count);
  // Input messages pass the windows' chain first, then here.
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }
  BOOL IsRunning() const { return m_bRunning; }

  // A worker started by AfxBeginThread: resumes it when created suspended.
  DWORD ResumeThread();

  CWnd* m_pMainWnd = nullptr;
  int m_nExitCode = 0;
  // Worker threads: deleted by the framework when they end (default TRUE),
  // their handle and id.
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  std::shared_ptr<ui::WorkerThreadState> m_pWorkerState;

 protected:
  BOOL m_bRunning = FALSE;
};
