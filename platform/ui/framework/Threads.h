// Worker threads in the framework's shape, events to wait on, and Sleep.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/base/CObject.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/framework/CWinThread.h"

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD CREATE_SUSPENDED = 0x00000004u;
constexpr int THREAD_PRIORITY_NORMAL = 0;

using AFX_THREADPROC = UINT (*)(LPVOID);

// Starts a thread that runs proc(param) and ends with its result.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, void* security = nullptr);
// Creates the class's object (the class must be creatable) and starts a
// thread that calls its InitInstance and, when that returns TRUE, its Run;
// Run's result (else ExitInstance's) is the exit code. With
// CREATE_SUSPENDED nothing runs until ResumeThread. When m_bAutoDelete is
// set the object is deleted as the thread ends; a suspended thread whose
// object is deleted ends without running.
CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, void* security = nullptr);
// Resumes a thread created suspended; returns the previous suspend count
// (1), 0 when it was running, or (DWORD)-1 for an unknown handle.
DWORD ResumeThread(HANDLE thread);
// Ends the calling thread started by AfxBeginThread with the exit code, as
// though its procedure or Run had returned it.
[[noreturn]] void AfxEndThread(UINT exitCode, BOOL deleteThread = TRUE);
// Whether the thread has ended; its exit code then. FALSE for a handle
// that is not a thread's or whose thread still runs.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// Waits up to timeout milliseconds for the thread to end; TRUE when it did.
BOOL WaitForThread(HANDLE thread, DWORD timeout);

void Sleep(DWORD milliseconds);

// A synchronisation event: auto-reset (the default) lets one waiter
// through per SetEvent and resets itself; manual-reset stays signalled.
class CEvent {
 public:
  explicit CEvent(BOOL initiallySignalled = FALSE, BOOL manualReset = FALSE, LPCTSTR name = nullptr,
                  void* security = nullptr);
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  BOOL SetEvent();
  BOOL ResetEvent();
  // TRUE when the event was signalled within the time-out (milliseconds).
  BOOL Lock(DWORD timeout = INFINITE);
  BOOL Unlock() { return TRUE; }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_signalled;
  bool m_manualReset;
};

// Waits until either event is signalled or the time-out passes; returns 0
// or 1 for the event that let it through, -1 on time-out. An auto-reset
// event that let it through is reset.
int WaitForEitherEvent(CEvent& first, CEvent& second, DWORD timeout);
