// The user-interface thread: start, the message loop with idle
// processing, and the end of the program.
#pragma once

#include "platform/ui/CCmdTarget.h"
#include "platform/ui/UiTypes.h"

class CWnd;

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWinThread() = default;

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

  CWnd* m_pMainWnd = nullptr;
  int m_nExitCode = 0;

 protected:
  BOOL m_bRunning = FALSE;
};
