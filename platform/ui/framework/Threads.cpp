// Worker threads over std::thread, with a start gate for suspended creation.
#include "platform/ui/framework/Threads.h"

#include <chrono>
#include <map>
#include <thread>

#include "platform/ui/MessageLoop.h"

namespace ui {

// Runs each worker on a detached std::thread and shares one state between that thread, its
// CWinThread object and a map of handles. A handle is the address of the state, so calls by handle
// find the state in the map and then work under its own mutex. WorkerMain waits until the state is
// resumed or abandoned, runs the procedure or the thread object, and publishes the end under that
// mutex. CEvent stands apart, with its own flag, mutex and condition variable.
struct WorkerThreadState {
  std::mutex mutex;
  std::condition_variable changed;
  bool resumed = false;
  bool abandoned = false;
  bool ended = false;
  DWORD exitCode = 0;
};

}  // namespace ui

namespace {

using ui::WorkerThreadState;

// Thrown by AfxEndThread and caught in WorkerMain, so the worker's stack unwinds and its
// destructors run. A catch-all on the way must rethrow it, or the thread goes on.
struct EndThreadSignal {
  UINT exitCode;
};

std::mutex& HandlesMutex() {
  static std::mutex mutex;
  return mutex;
}
// An entry keeps its state alive after the thread and its CWinThread are gone, so the exit code
// can still be read and the address cannot pass to another state.
std::map<HANDLE, std::shared_ptr<WorkerThreadState>>& Handles() {
  static std::map<HANDLE, std::shared_ptr<WorkerThreadState>> handles;
  return handles;
}
// Hands out a shared copy, so the map's mutex is released before the caller locks the state's.
std::shared_ptr<WorkerThreadState> StateOf(HANDLE thread) {
  std::lock_guard lock(HandlesMutex());
  auto it = Handles().find(thread);
  return it != Handles().end() ? it->second : nullptr;
}

thread_local bool t_isWorker = false;

void WorkerMain(std::shared_ptr<WorkerThreadState> state, CWinThread* thread, AFX_THREADPROC proc, LPVOID param) {
  {
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return state->resumed || state->abandoned; });
    // The CWinThread is being destroyed or already gone here, so the thread returns without
    // touching it; the exit code stays 0.
    if (state->abandoned) {
      state->ended = true;
      state->changed.notify_all();
      return;
    }
  }
  GetCurrentThreadId();  // the thread's id for its messages
  t_isWorker = true;
  DWORD code = 0;
  try {
    if (proc != nullptr)
      code = proc(param);
    else if (thread->InitInstance())
      code = static_cast<DWORD>(thread->Run());
    else
      code = static_cast<DWORD>(thread->ExitInstance());
  } catch (const EndThreadSignal& end) {
    code = end.exitCode;
  }
  // Must come before the lock below: the destructor of CWinThread takes the same mutex, and
  // locking it first would deadlock the thread on itself.
  if (thread->m_bAutoDelete) delete thread;
  std::lock_guard lock(state->mutex);
  state->exitCode = code;
  state->ended = true;
  state->changed.notify_all();
}

CWinThread* StartWorker(CWinThread* thread, AFX_THREADPROC proc, LPVOID param, DWORD createFlags) {
  auto state = std::make_shared<WorkerThreadState>();
  state->resumed = (createFlags & CREATE_SUSPENDED) == 0;
  thread->m_pWorkerState = state;
  thread->m_hThread = state.get();
  {
    std::lock_guard lock(HandlesMutex());
    Handles()[thread->m_hThread] = state;
  }
  // State, handle and map entry have to be in place before this, because the thread may finish and
  // delete its object at once.
  std::thread(WorkerMain, state, thread, proc, param).detach();
  return thread;
}

class CProcedureThread : public CWinThread {};

}  // namespace

CWinThread::~CWinThread() {
  if (!m_pWorkerState) return;
  std::lock_guard lock(m_pWorkerState->mutex);
  // Only a worker still held at the gate is abandoned; one deleting its own object at its end has
  // resumed set, so nothing changes.
  if (!m_pWorkerState->resumed) {
    m_pWorkerState->abandoned = true;
    m_pWorkerState->changed.notify_all();
  }
}

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT, DWORD createFlags, void*) {
  if (proc == nullptr) return nullptr;
  return StartWorker(new CProcedureThread, proc, param, createFlags);
}

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int, UINT, DWORD createFlags, void*) {
  if (threadClass == nullptr) return nullptr;
  CObject* object = threadClass->CreateObject();
  auto* thread = dynamic_cast<CWinThread*>(object);
  // Covers both a failed creation, where deleting null does nothing, and an object of a class that
  // is not a thread.
  if (thread == nullptr) {
    delete object;
    return nullptr;
  }
  return StartWorker(thread, nullptr, nullptr, createFlags);
}

DWORD ResumeThread(HANDLE thread) {
  std::shared_ptr<WorkerThreadState> state = StateOf(thread);
  if (!state) return static_cast<DWORD>(-1);
  std::lock_guard lock(state->mutex);
  if (state->resumed || state->abandoned) return 0;
  state->resumed = true;
  state->changed.notify_all();
  return 1;
}

void AfxEndThread(UINT exitCode, BOOL) {
  if (!t_isWorker) std::terminate();  // the user-interface thread ends through its loop
  throw EndThreadSignal{exitCode};
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  std::shared_ptr<WorkerThreadState> state = StateOf(thread);
  if (!state) return FALSE;
  std::lock_guard lock(state->mutex);
  if (!state->ended) return FALSE;
  if (exitCode != nullptr) *exitCode = state->exitCode;
  return TRUE;
}

BOOL WaitForThread(HANDLE thread, DWORD timeout) {
  std::shared_ptr<WorkerThreadState> state = StateOf(thread);
  if (!state) return FALSE;
  std::unique_lock lock(state->mutex);
  auto ended = [&] { return state->ended; };
  // Waited for without a deadline; taken as milliseconds, 0xFFFFFFFF would run out after about
  // 49.7 days.
  if (timeout == INFINITE) {
    state->changed.wait(lock, ended);
    return TRUE;
  }
  return state->changed.wait_for(lock, std::chrono::milliseconds(timeout), ended) ? TRUE : FALSE;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

CEvent::CEvent(BOOL initiallySignalled, BOOL manualReset, LPCTSTR, void*)
    : m_signalled(initiallySignalled != FALSE), m_manualReset(manualReset != FALSE) {}

BOOL CEvent::SetEvent() {
  std::lock_guard lock(m_mutex);
  // The flag stays set when nobody is waiting, so the next Lock passes at once; several calls
  // before that Lock count as one.
  m_signalled = true;
  if (m_manualReset)
    m_changed.notify_all();
  else
    m_changed.notify_one();
  return TRUE;
}

BOOL CEvent::ResetEvent() {
  std::lock_guard lock(m_mutex);
  m_signalled = false;
  return TRUE;
}

BOOL CEvent::Lock(DWORD timeout) {
  std::unique_lock lock(m_mutex);
  auto signalled = [&] { return m_signalled; };
  if (timeout == INFINITE)
    m_changed.wait(lock, signalled);
  else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeout), signalled))
    return FALSE;
  // Cleared under the same lock that saw it set, so a single waiter gets through for each signal.
  if (!m_manualReset) m_signalled = false;
  return TRUE;
}

int WaitForEitherEvent(CEvent& first, CEvent& second, DWORD timeout) {
  // Short waits on each in turn: the two events have no common lock.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (first.Lock(0)) return 0;
    if (second.Lock(0)) return 1;
    if (timeout != INFINITE &&
        std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeout))
      return -1;
    // The second event is not watched during this wait, so its signal may be noticed some 5 ms
    // late. The time-out is checked between waits: with 12 ms, the checks fall near 0, 5, 10 and
    // 15 ms, and the last one gives up.
    if (first.Lock(5)) return 0;
  }
}
