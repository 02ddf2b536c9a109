// Sent and posted messages, registered messages, and both kinds of timer on the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/CWnd.h"
#include "platform/ui/UiTestDriver.h"

namespace {

constexpr UINT WM_STEP = WM_USER + 1;
// The number is handed out at run time, so the map routes it with ON_REGISTERED_MESSAGE, which
// reads it from this variable.
const UINT g_registered = RegisterWindowMessage("TessivoTestMessage");

// Shared by the handlers, the plain callbacks and the tests. It has no lock, so the tests depend
// on handlers running on the thread that pumps.
std::vector<std::string> g_log;

class LoggingWnd : public CWnd {
 public:
  // The wParam selects the behaviour: 5 runs the nested loop if one is set, 1 triggers two further
  // messages, other values are just logged. The result is ten times the wParam, so a test can tell
  // from it which message was answered.
  LRESULT OnStep(WPARAM w, LPARAM) {
    g_log.push_back("step " + std::to_string(w));
    if (w == 5 && nested) {
      // A modal loop, then work done after it, as a command that asks for
      // a file and then opens it.
      nested();
      g_log.push_back("after the loop");
    }
    if (w == 1) {
      // 3 is posted before 2 is sent, yet 2 must be logged first, because a send runs inside this
      // call while the post waits for the next pump.
      PostMessage(WM_STEP, 3);
      SendMessage(WM_STEP, 2);
    }
    return static_cast<LRESULT>(w * 10);
  }
  LRESULT OnRegistered(WPARAM w, LPARAM) {
    g_log.push_back("registered " + std::to_string(w));
    // Differs from the 50 that OnStep would return for the same wParam of 5, so the result shows
    // which handler ran.
    return 7;
  }
  std::function<void()> nested;
  // Logs the clock as it stands when the tick is delivered, so a tick delivered late or early
  // shows in the text.
  void OnTimer(UINT_PTR id) { g_log.push_back("timer " + std::to_string(id) + " at " + std::to_string(GetTickCount())); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(LoggingWnd, CWnd)
ON_MESSAGE(WM_STEP, OnStep)
ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
ON_WM_TIMER()
END_MESSAGE_MAP()

void CALLBACK_Multimedia(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  g_log.push_back("mm " + std::to_string(user) + " at " + std::to_string(timeGetTime()));
  (void)id;
}

class MessageLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Drains what creating the window queued, so that a later Pump count covers a test's own
    // messages.
    driver.Pump();
  }
  // Declared before the window, so it is built first and destroyed last.
  UiTestDriver driver;
  LoggingWnd wnd;
};

TEST_F(MessageLoop, SentMessagesRunAtOncePostedOnesInOrderLater) {
  EXPECT_EQ(wnd.SendMessage(WM_STEP, 1), 10);
  EXPECT_EQ(g_log, (std::vector<std::string>{"step 1", "step 2"}));
  wnd.PostMessage(WM_STEP, 4);
  EXPECT_EQ(g_log.size(), 2u);
  // The two are step 3, posted from inside step 1, and step 4, posted by the test.
  EXPECT_EQ(driver.Pump(), 2);
  EXPECT_EQ(g_log, (std::vector<std::string>{"step 1", "step 2", "step 3", "step 4"}));
}

TEST_F(MessageLoop, PostedMessagesToADestroyedWindowAreDropped) {
  wnd.PostMessage(WM_STEP, 9);
  // The message is already queued here, so the window's end must also discard what waits for it.
  wnd.DestroyWindow();
  driver.Pump();
  EXPECT_TRUE(g_log.empty());
}

TEST_F(MessageLoop, RegisteredMessagesShareANumberPerName) {
  EXPECT_GE(g_registered, 0xC000u);
  // Names are compared without regard to case, while an empty name yields 0, the failure value.
  EXPECT_EQ(RegisterWindowMessage("tessivotestmessage"), g_registered);
  EXPECT_NE(RegisterWindowMessage("AnotherName"), g_registered);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  EXPECT_EQ(wnd.SendMessage(g_registered, 5), 7);
  EXPECT_EQ(g_log, (std::vector<std::string>{"registered 5"}));
}

TEST_F(MessageLoop, WindowAndMultimediaTimersTickInOrderOnTheClock) {
  const DWORD start = GetTickCount();
  wnd.SetTimer(1, 100);
  wnd.SetTimer(2, 250);
  const UINT periodic = timeSetEvent(150, 5, &CALLBACK_Multimedia, 8, TIME_PERIODIC);
  const UINT once = timeSetEvent(250, 0, &CALLBACK_Multimedia, 9, TIME_ONESHOT);
  ASSERT_NE(periodic, 0u);
  ASSERT_NE(once, 0u);
  driver.Advance(300);
  auto at = [&](const char* what, int ms) { return std::string(what) + " at " + std::to_string(start + ms); };
  // Two entries share the time 250 and two share 300. The expected order agrees with when each was
  // last armed: at 300, mm 8 was renewed at 150 and timer 1 at 200, so mm 8 comes first.
  EXPECT_EQ(g_log, (std::vector<std::string>{at("timer 1", 100), at("mm 8", 150), at("timer 1", 200),
                                             at("timer 2", 250), at("mm 9", 250), at("mm 8", 300),
                                             at("timer 1", 300)}));
  g_log.clear();
  EXPECT_TRUE(wnd.KillTimer(1));
  EXPECT_FALSE(wnd.KillTimer(1));
  EXPECT_EQ(timeKillEvent(periodic), TIMERR_NOERROR);
  EXPECT_EQ(timeKillEvent(once), MMSYSERR_INVALPARAM);  // a one-shot timer is gone once fired
  driver.Advance(1000);
  // The clock stood at 300 and moves to 1300. Timer 2 last ticked at 250, so its next ticks fall
  // at 500, 750, 1000 and 1250.
  EXPECT_EQ(g_log, (std::vector<std::string>{at("timer 2", 500), at("timer 2", 750), at("timer 2", 1000),
                                             at("timer 2", 1250)}));
  // Destroying the window ends its timers.
  g_log.clear();
  // Timer 2 is still armed; without its end here the next 1000 ms would log four more ticks.
  wnd.DestroyWindow();
  driver.Advance(1000);
  EXPECT_TRUE(g_log.empty());
}

// A null window marks a thread timer. The message check prints 1 for WM_TIMER.
void TimerProcedure(HWND window, UINT message, UINT_PTR id, DWORD time) {
  g_log.push_back("proc " + std::string(window ? "window " : "thread ") + std::to_string(message == WM_TIMER) + " at " +
                  std::to_string(time));
  (void)id;
}

TEST_F(MessageLoop, TimerProceduresRunInsteadOfWmTimer) {
  const DWORD start = GetTickCount();
  wnd.SetTimer(1, 50, &TimerProcedure);
  // Without a window the id is chosen by the call, and the returned value is the one KillTimer
  // needs.
  const UINT_PTR thread = SetTimer(nullptr, 0, 80, &TimerProcedure);
  ASSERT_NE(thread, 0u);
  EXPECT_EQ(SetTimer(nullptr, 0, 80, nullptr), 0u);  // a thread timer needs its procedure
  driver.Advance(100);
  EXPECT_EQ(g_log, (std::vector<std::string>{"proc window 1 at " + std::to_string(start + 50),
                                             "proc thread 1 at " + std::to_string(start + 80),
                                             "proc window 1 at " + std::to_string(start + 100)}));
  EXPECT_TRUE(KillTimer(nullptr, thread));
  wnd.KillTimer(1);
}

TEST_F(MessageLoop, LateWindowTimerTicksOnceNotForEachMissedPeriod) {
  wnd.SetTimer(1, 100);
  // Moves the clock alone, where driver.Advance also delivers ticks on the way. Ten periods are
  // overdue when Pump runs, and they merge into one tick.
  driver.Clock().Advance(1000);
  driver.Pump();
  EXPECT_EQ(g_log.size(), 1u);
  wnd.KillTimer(1);
}

TEST_F(MessageLoop, IdleRunsWhenTheQueueEmpties) {
  std::vector<LONG> counts;
  // TRUE asks for another pass with a higher count: 0 and 1 return TRUE, 2 returns FALSE and ends
  // the round.
  AfxSetIdleHandler([&](LONG count) {
    counts.push_back(count);
    return count < 2 ? TRUE : FALSE;
  });
  wnd.PostMessage(WM_STEP, 4);
  driver.Pump();
  EXPECT_EQ(counts, (std::vector<LONG>{0, 1, 2}));
  counts.clear();
  driver.Pump();  // nothing happened since: no idle work
  EXPECT_TRUE(counts.empty());
  // The handler refers to the local counts, so it must be removed before the test returns.
  AfxSetIdleHandler(nullptr);
}

TEST_F(MessageLoop, IdleRunsAfterAHandlerThatRanAModalLoopOfItsOwn) {
  std::vector<std::string> seen;
  AfxSetIdleHandler([&](LONG) {
    seen.push_back(g_log.empty() ? "" : g_log.back());
    return FALSE;
  });
  wnd.nested = [this] {
    wnd.PostMessage(WM_STEP, 6);
    driver.Pump();
  };
  // Step 5 posts 6 and pumps inside its handler. The inner queue empties after step 6, giving the
  // first idle pass; the outer loop then goes idle after the handler has logged its last entry.
  wnd.PostMessage(WM_STEP, 5);
  driver.Pump();
  wnd.nested = nullptr;
  AfxSetIdleHandler(nullptr);
  // The idle pass inside the loop came before the work after it; one more
  // follows that work.
  EXPECT_EQ(seen, (std::vector<std::string>{"step 6", "after the loop"}));
}

std::thread::id g_callbackThread;
void RecordThread(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { g_callbackThread = std::this_thread::get_id(); }

TEST_F(MessageLoop, OtherThreadsReachTheWindowsOnlyThroughTheUiThread) {
  // A timer armed on another thread still calls back on this one.
  std::thread armer([] { timeSetEvent(50, 5, &RecordThread, 0, TIME_ONESHOT); });
  // Joined before the clock moves, so the timer is surely armed when its 50 ms pass.
  armer.join();
  driver.Advance(50);
  EXPECT_EQ(g_callbackThread, std::this_thread::get_id());

  // Posting from a worker is queued for this thread's loop; a send waits
  // until the loop has handled it.
  LRESULT sent = 0;
  // The send blocks until this thread pumps, so the pumping loop has to come before the join; the
  // other order would wait for ever. The result of 6 * 10 ends that loop.
  std::thread worker([&] {
    PostMessage(wnd, WM_STEP, 5, 0);
    sent = SendMessage(wnd, WM_STEP, 6, 0);
  });
  while (sent == 0) driver.Pump();
  worker.join();
  EXPECT_EQ(sent, 60);
  driver.Pump();
  // Sorted because the test fixes no order between the posted and the sent message.
  std::sort(g_log.begin(), g_log.end());
  EXPECT_EQ(g_log, (std::vector<std::string>{"step 5", "step 6"}));

  // A worker's own queue serves thread messages.
  DWORD workerId = 0;
  UINT received = 0;
  std::thread receiver([&] {
    MSG msg;
    // Comes before the id is published, since a post to a thread without a queue fails. The
    // posting loop retries until both are in place.
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    workerId = GetCurrentThreadId();
    while (GetMessage(&msg, nullptr, 0, 0)) received = msg.message;
  });
  while (workerId == 0 || !PostThreadMessage(workerId, WM_STEP, 0, 0)) std::this_thread::yield();
  // GetMessage returns 0 for WM_QUIT, so the loop body is skipped and received keeps WM_STEP.
  PostThreadMessage(workerId, WM_QUIT, 0, 0);
  receiver.join();
  EXPECT_EQ(received, WM_STEP);
}

}  // namespace
