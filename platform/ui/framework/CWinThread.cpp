// The user-interface thread's loop over the window layer's message pump.
#include "platform/ui/framework/CWinThread.h"

#include <QCoreApplication>

#include "platform/ui/CWnd.h"
#include "platform/ui/MessageLoop.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

int CWinThread::Run() {
  m_bRunning = TRUE;
  AfxSetMessageFilter([this](MSG* msg) { return PreTranslateMessage(msg); });
  AfxSetIdleHandler([this](LONG count) { return OnIdle(count); });
  int exitCode = 0;
  while (!AfxQuitRequested(&exitCode)) {
    PumpMessages();
    if (AfxQuitRequested(&exitCode)) break;
    // Asleep until something happens: input, a message posted from any
    // thread, a timer falling due or a window to paint each wake the
    // toolkit's loop.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  AfxSetIdleHandler(nullptr);
  AfxSetMessageFilter(nullptr);
  AfxClearQuitRequest();
  m_bRunning = FALSE;
  m_nExitCode = exitCode;
  return ExitInstance();
}

int CWinThread::ExitInstance() { return m_nExitCode; }

BOOL CWinThread::OnIdle(LONG count) { return count < 1 ? TRUE : FALSE; }

BOOL CWinThread::PreTranslateMessage(MSG* msg) { return CWnd::WalkPreTranslateTree(nullptr, msg); }
