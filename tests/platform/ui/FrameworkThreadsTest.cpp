// Worker threads, events, and message boxes asked for by a worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/Threads.h"

namespace {

// Checks worker threads by their exit codes and by traces left in two globals, then events, then a
// message box that a worker asks for. CCountingWorker appends a digit to the run log in
// InitInstance and in Run, and counts its own destruction. The globals outlive the thread objects,
// which delete themselves, so a test follows a finished worker through the globals and a copied
// handle.
std::atomic<int> g_threadsRunLog{0};
std::atomic<int> g_threadsDeleted{0};

class CCountingWorker : public CWinThread {
  DECLARE_DYNCREATE(CCountingWorker)
 public:
  ~CCountingWorker() override { ++g_threadsDeleted; }
  BOOL InitInstance() override {
    g_threadsRunLog = g_threadsRunLog * 10 + 1;
    return m_bInit;
  }
  int Run() override {
    // After InitInstance the log holds 1, so this makes 1 * 10 + 2 = 12; a log of 1 means Run was
    // not called.
    g_threadsRunLog = g_threadsRunLog * 10 + 2;
    if (m_bEndEarly) AfxEndThread(9);
    return 7;
  }
  // This 3 becomes the exit code only when InitInstance returns FALSE; otherwise the 7 from Run or
  // the 9 from AfxEndThread stands.
  int ExitInstance() override { return 3; }
  BOOL m_bInit = TRUE;
  BOOL m_bEndEarly = FALSE;
};
IMPLEMENT_DYNCREATE(CCountingWorker, CWinThread)

TEST(FrameworkThreads, SuspendedWorkerRunsOnlyAfterResumeAndEndsWithRunsResult) {
  struct Case {
    BOOL init;
    BOOL endEarly;
    int log;
    DWORD exit;
  };
  for (const Case& c : {Case{TRUE, FALSE, 12, 7}, Case{FALSE, FALSE, 1, 3}, Case{TRUE, TRUE, 12, 9}}) {
    g_threadsRunLog = 0;
    g_threadsDeleted = 0;
    auto* thread = static_cast<CCountingWorker*>(
        AfxBeginThread(RUNTIME_CLASS(CCountingWorker), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    ASSERT_NE(thread, nullptr);
    // The worker is still suspended, so both flags are set before it reads them.
    thread->m_bInit = c.init;
    thread->m_bEndEarly = c.endEarly;
    // Copied now because the object is gone once the thread has ended.
    HANDLE handle = thread->m_hThread;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(g_threadsRunLog, 0);  // still suspended
    // ResumeThread returns the previous suspend count.
    EXPECT_EQ(ResumeThread(handle), 1u);
    ASSERT_TRUE(WaitForThread(handle, 5000));
    DWORD exit = 0;
    ASSERT_TRUE(GetExitCodeThread(handle, &exit));
    EXPECT_EQ(exit, c.exit);
    EXPECT_EQ(g_threadsRunLog, c.log);
    EXPECT_EQ(g_threadsDeleted, 1);  // auto-deleted
  }
}

TEST(FrameworkThreads, DeletingASuspendedWorkerEndsItWithoutRunning) {
  g_threadsRunLog = 0;
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CCountingWorker), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  HANDLE handle = thread->m_hThread;
  delete thread;
  ASSERT_TRUE(WaitForThread(handle, 5000));
  EXPECT_EQ(g_threadsRunLog, 0);
  EXPECT_EQ(ResumeThread(handle), 0u);
}

UINT ThreadsTestProc(LPVOID param) { return *static_cast<UINT*>(param) + 1; }

TEST(FrameworkThreads, ProcedureThreadEndsWithItsResult) {
  // The thread reads this local through a pointer, so it must stay in scope until the wait below
  // ends.
  UINT value = 41;
  CWinThread* thread = AfxBeginThread(ThreadsTestProc, &value);
  HANDLE handle = thread->m_hThread;
  ASSERT_TRUE(WaitForThread(handle, 5000));
  DWORD exit = 0;
  ASSERT_TRUE(GetExitCodeThread(handle, &exit));
  EXPECT_EQ(exit, 42u);
}

TEST(FrameworkThreads, AutoResetEventLetsOneWaiterThroughAndTimesOut) {
  CEvent event;
  EXPECT_FALSE(event.Lock(20));
  event.SetEvent();
  EXPECT_TRUE(event.Lock(0));
  EXPECT_FALSE(event.Lock(0));  // reset by the waiter it let through
  // Starts unset with manual reset, so one SetEvent satisfies both Locks.
  CEvent manual(FALSE, TRUE);
  manual.SetEvent();
  EXPECT_TRUE(manual.Lock(0));
  EXPECT_TRUE(manual.Lock(0));
  CEvent other;
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    other.SetEvent();
  });
  // The result is the index of the event that was set, 1 for other; -1 below means a timeout,
  // since this wait has reset it.
  EXPECT_EQ(WaitForEitherEvent(event, other, 5000), 1);
  setter.join();
  EXPECT_EQ(WaitForEitherEvent(event, other, 10), -1);
}

// A worker's message box is shown on the user-interface thread, and the
// worker waits for the answer, which the test's script gives.
TEST(FrameworkThreads, WorkersMessageBoxIsAnsweredOnTheUserInterfaceThread) {
  UiTestDriver driver;
  std::thread::id askedOn;
  CString askedText;
  driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
    askedOn = std::this_thread::get_id();
    askedText = text;
    return IDNO;
  });
  std::atomic<int> answer{0};
  std::thread worker([&] { answer = AfxMessageBox("Overwrite?", MB_YESNO); });
  // The worker blocks until this thread pumps, so joining first would hang. The limit is about 500
  // * 10 ms = 5 seconds.
  for (int i = 0; i < 500 && answer == 0; ++i) {
    driver.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  worker.join();
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(askedOn, std::this_thread::get_id());
  EXPECT_STREQ(askedText, "Overwrite?");
}

}  // namespace
