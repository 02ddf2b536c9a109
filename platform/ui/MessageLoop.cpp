// Message queues, the user-interface thread's delivery step and the
// toolkit timer that runs it.
#include "platform/ui/MessageLoop.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Timers.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/WindowTable.h"

namespace {

// Queues messages and runs them one at a time on the user-interface thread. Posts and sends from
// other threads go into the shared Loop under its mutex, and RequestWake arms the toolkit timer.
// DeliverPending then takes sends, posts, paints and timers in that order, runs idle work and arms
// the timer again. Other threads read queues of their own and sleep in GetMessage. Locks are
// released before handlers run, because handlers post and send too.
struct ThreadQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<MSG> messages;
};

// Shared by the waiting sender and the queue. Setting the result is what lets the sender go on.
struct CrossThreadSend {
  MSG msg;
  std::function<LRESULT()> call;  // runs instead of the message when set
  std::promise<LRESULT> result;
};

// The mutex guards these fields for every thread. uiThread and uiThreadDword mean nothing until
// uiThreadKnown is set.
struct Loop {
  std::mutex mutex;
  std::thread::id uiThread;
  bool uiThreadKnown = false;
  DWORD uiThreadDword = 0;
  std::deque<MSG> posted;  // the user-interface thread's queue
  std::deque<std::shared_ptr<CrossThreadSend>> sends;
  // Shared pointers let a caller keep using a queue after the Loop mutex is released.
  std::map<DWORD, std::shared_ptr<ThreadQueue>> threadQueues;
  std::map<std::string, UINT> registered;
  UINT nextRegistered = WM_REGISTERED_FIRST;
  bool quit = false;
  int exitCode = 0;
};

Loop& TheLoop() {
  static Loop loop;
  return loop;
}

// Starts at 1, since 0 in t_threadId means no number has been given yet.
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;
// Set by RunFilter and DispatchMessage; GetMessageTime and GetMessagePos answer from it.
thread_local MSG t_lastMessage{};

MessageFilter& Filter() {
  static MessageFilter filter;
  return filter;
}
ThreadMessageHandler& ThreadHandler() {
  static ThreadMessageHandler handler;
  return handler;
}
IdleHandler& Idle() {
  static IdleHandler handler;
  return handler;
}
// Starts true so that idle work runs once before any message has arrived.
bool g_idlePending = true;

MSG MakeMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return MSG{window, message, wParam, lParam, GetTickCount(), ui::State().cursorPos};
}

// With create false an unknown thread yields null, which makes PostThreadMessage fail for a thread
// that has not yet asked for messages.
std::shared_ptr<ThreadQueue> QueueOf(DWORD threadId, bool create) {
  Loop& loop = TheLoop();
  std::lock_guard lock(loop.mutex);
  auto it = loop.threadQueues.find(threadId);
  if (it != loop.threadQueues.end()) return it->second;
  if (!create) return nullptr;
  return loop.threadQueues[threadId] = std::make_shared<ThreadQueue>();
}

// A null window accepts messages for any window, and a range of 0 to 0 accepts any message.
bool Matches(const MSG& m, HWND window, UINT filterMin, UINT filterMax) {
  if (window && m.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

int DeliverPending();
// While PumpMessages runs the toolkit's events it delivers the queue itself.
bool g_inPump = false;

// Built on first use and owned by the application object; ScheduleNextWake checks that there is
// one before calling.
QTimer* WakeTimer() {
  static QTimer* timer = [] {
    auto* t = new QTimer(QCoreApplication::instance());
    t->setSingleShot(true);
    // A coarse timer may fire a little early, before the timer it waits for
    // is due, and the loop would wake twice for one tick.
    t->setTimerType(Qt::PreciseTimer);
    QObject::connect(t, &QTimer::timeout, [] {
      if (!g_inPump) DeliverPending();
    });
    return t;
  }();
  return timer;
}

// Fires at once when something is queued or may need painting, otherwise when the next timer falls
// due: due 5000 at time 4800 waits 200 ms. With neither, the timer is left as it is.
void ScheduleNextWake() {
  if (!QCoreApplication::instance()) return;
  std::uint64_t due = 0;
  Loop& loop = TheLoop();
  bool pending;
  {
    std::lock_guard lock(loop.mutex);
    pending = !loop.posted.empty() || !loop.sends.empty();
  }
  pending = pending || ui::PaintMayBeDue();
  if (pending) {
    WakeTimer()->start(0);
  } else if (NextTimerDue(&due)) {
    const std::uint64_t now = AfxGetClock().Milliseconds();
    // The values are unsigned, so an overdue timer is tested for first or the difference would
    // wrap. Waits are capped at an hour; a wake that finds nothing due just arms the timer again.
    const std::uint64_t wait = due > now ? std::min<std::uint64_t>(due - now, 3600000) : 0;
    WakeTimer()->start(static_cast<int>(wait));
  }
}

bool DeliverOneSend() {
  Loop& loop = TheLoop();
  std::shared_ptr<CrossThreadSend> send;
  {
    std::lock_guard lock(loop.mutex);
    if (loop.sends.empty()) return false;
    send = loop.sends.front();
    // Taken off the queue before it runs, so a nested delivery inside the handler does not run it
    // again.
    loop.sends.pop_front();
  }
  if (send->call)
    send->result.set_value(send->call());
  else
    send->result.set_value(::SendMessage(send->msg.hwnd, send->msg.message, send->msg.wParam, send->msg.lParam));
  return true;
}

bool DeliverOnePosted() {
  Loop& loop = TheLoop();
  MSG msg;
  {
    std::lock_guard lock(loop.mutex);
    if (loop.posted.empty()) return false;
    msg = loop.posted.front();
    loop.posted.pop_front();
  }
  // True tells the caller that an entry was used up, so delivery goes on to the next one.
  if (msg.hwnd && !IsWindow(msg.hwnd)) return true;  // its window is gone
  // A quit without a window is dropped before the filter; on this thread AfxQuitRequested reports
  // the flag PostQuitMessage set.
  if (msg.message == WM_QUIT && !msg.hwnd) return true;
  ui::IdleWorthyScope idle(msg);
  ui::DispatchQueued(msg);
  return true;
}

void RunIdle() {
  if (!g_idlePending || !Idle()) return;
  // Cleared before the handler runs, so that messages handled during idle work can ask for another
  // round.
  g_idlePending = false;
  // A handler that never says it is done would hold the loop for ever.
  for (LONG count = 0; count < 64 && Idle()(count); ++count) {
  }
}

int DeliverPending() {
  int delivered = 0;
  // Bounded so that a handler that posts to itself cannot hold the loop.
  for (int guard = 0; guard < 100000; ++guard) {
    // The first source with work ends the test, and the next turn starts again from sends. A paint
    // therefore waits until sends and posts are empty, and a timer until no window is left to
    // paint.
    if (DeliverOneSend() || DeliverOnePosted() || ui::PaintNextWindow() || ui::DeliverDueTimer()) {
      ++delivered;
      continue;
    }
    break;
  }
  RunIdle();
  ScheduleNextWake();
  return delivered;
}

}  // namespace

namespace ui {

// Runs posted messages only; sends, paints and timers keep waiting for DeliverPending.
void DeliverPostedBeforeInput() {
  // Bounded like the loop, for a handler that posts to itself.
  for (int guard = 0; guard < 100000 && DeliverOnePosted(); ++guard) {
  }
}

void NoteUiThread() {
  Loop& loop = TheLoop();
  std::lock_guard lock(loop.mutex);
  // The first caller becomes the user-interface thread; later calls change nothing.
  if (!loop.uiThreadKnown) {
    loop.uiThread = std::this_thread::get_id();
    loop.uiThreadKnown = true;
    loop.uiThreadDword = GetCurrentThreadId();
  }
}

// Until NoteUiThread has been called this is true on every thread.
bool IsUiThread() {
  Loop& loop = TheLoop();
  std::lock_guard lock(loop.mutex);
  return !loop.uiThreadKnown || loop.uiThread == std::this_thread::get_id();
}

void RequestWake() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (IsUiThread()) {
    // A QTimer may only be started from its own thread, so other threads queue this call to the
    // application object.
    ScheduleNextWake();
  } else {
    QMetaObject::invokeMethod(app, [] { ScheduleNextWake(); }, Qt::QueuedConnection);
  }
}

// A move to the same point as the last one does not count, so a resting pointer does not keep idle
// work running.
bool NoteIdleWorthy(const MSG& msg) {
  static POINT lastMove{-1, -1};
  if (msg.message == WM_PAINT || msg.message == WM_TIMER) return false;
  if (msg.message == WM_MOUSEMOVE) {
    const POINT p{msg.pt.x, msg.pt.y};
    if (p.x == lastMove.x && p.y == lastMove.y) return false;
    lastMove = p;
  }
  g_idlePending = true;
  return true;
}

IdleWorthyScope::~IdleWorthyScope() {
  // Set again after the handler, since a nested loop inside it may have run idle work and cleared
  // the flag.
  if (m_worthy) g_idlePending = true;
}

// True means the message was consumed and must not be dispatched. With no filter installed the
// CWnd tree gets its chance to translate it.
bool RunFilter(MSG& msg) {
  t_lastMessage = msg;
  const MessageFilter& filter = Filter();
  return (filter ? filter(&msg) : CWnd::WalkPreTranslateTree(nullptr, &msg)) != FALSE;
}

LRESULT DispatchQueued(MSG& msg) {
  if (RunFilter(msg)) return 0;
  // Messages without a window go to the timer callback carried in lParam or to the thread handler;
  // with neither the result is 0.
  if (!msg.hwnd) {
    if (msg.message == WM_TIMER && msg.lParam) {
      reinterpret_cast<TIMERPROC>(msg.lParam)(nullptr, WM_TIMER, static_cast<UINT_PTR>(msg.wParam), GetTickCount());
      return 0;
    }
    const ThreadMessageHandler& handler = ThreadHandler();
    return handler ? handler(&msg) : 0;
  }
  return DispatchMessage(&msg);
}

}  // namespace ui

// Numbers are given out on a thread's first call and stay the same for its life; they are this
// program's own, not the system's.
DWORD GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = g_nextThreadId++;
  return t_threadId;
}

// On the user-interface thread this calls the window procedure directly, ahead of anything queued.
// From another thread it blocks until that thread has handled the message, so the caller must not
// hold a lock the handler needs.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!ui::IsUiThread()) {
    auto send = std::make_shared<CrossThreadSend>();
    send->msg = MakeMsg(window, message, wParam, lParam);
    std::future<LRESULT> result = send->result.get_future();
    {
      Loop& loop = TheLoop();
      std::lock_guard lock(loop.mutex);
      loop.sends.push_back(send);
    }
    ui::RequestWake();
    return result.get();
  }
  CWnd* wnd = CWnd::FromHandle(window);
  return wnd ? AfxCallWndProc(wnd, window, message, wParam, lParam) : 0;
}

BOOL IsUiThread() { return ui::IsUiThread() ? TRUE : FALSE; }

DWORD GetUiThreadId() {
  Loop& loop = TheLoop();
  std::lock_guard lock(loop.mutex);
  return loop.uiThreadKnown ? loop.uiThreadDword : 0;
}

// Blocks until the call has run, so the callable may refer to the caller's local variables.
LRESULT CallOnUiThread(const std::function<LRESULT()>& call) {
  if (ui::IsUiThread()) return call();
  auto send = std::make_shared<CrossThreadSend>();
  send->call = call;
  std::future<LRESULT> result = send->result.get_future();
  {
    Loop& loop = TheLoop();
    std::lock_guard lock(loop.mutex);
    loop.sends.push_back(send);
  }
  ui::RequestWake();
  return result.get();
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Other threads cannot look at the window table; their messages to stale
  // windows are dropped when they come up.
  if (window && ui::IsUiThread() && !IsWindow(window)) return FALSE;
  {
    Loop& loop = TheLoop();
    std::lock_guard lock(loop.mutex);
    // Time and pointer position are stamped now, so a handler sees those of the posting and not of
    // the delivery.
    loop.posted.push_back(MakeMsg(window, message, wParam, lParam));
  }
  ui::RequestWake();
  return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  // Also covers the time before the user-interface thread is known, when the Loop has no number to
  // compare with.
  if (ui::IsUiThread() && threadId == GetCurrentThreadId()) return PostMessage(nullptr, message, wParam, lParam);
  {
    Loop& loop = TheLoop();
    std::unique_lock lock(loop.mutex);
    if (loop.uiThreadKnown && threadId == loop.uiThreadDword) {
      // PostMessage locks the same mutex, which is not recursive, so holding it here would
      // deadlock.
      lock.unlock();
      return PostMessage(nullptr, message, wParam, lParam);
    }
  }
  std::shared_ptr<ThreadQueue> queue = QueueOf(threadId, false);
  if (!queue) return FALSE;
  {
    std::lock_guard lock(queue->mutex);
    queue->messages.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount(), POINT{0, 0}});
  }
  queue->ready.notify_one();
  return TRUE;
}

// The quit flag is shared by the whole program. A thread other than the user-interface one also
// gets a WM_QUIT in its own queue, which ends its GetMessage.
void PostQuitMessage(int exitCode) {
  Loop& loop = TheLoop();
  {
    std::lock_guard lock(loop.mutex);
    loop.quit = true;
    loop.exitCode = exitCode;
  }
  if (!ui::IsUiThread()) {
    if (auto queue = QueueOf(GetCurrentThreadId(), true)) {
      std::lock_guard lock(queue->mutex);
      queue->messages.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, GetTickCount(), {0, 0}});
    }
  }
}

BOOL AfxQuitRequested(int* exitCode) {
  Loop& loop = TheLoop();
  std::lock_guard lock(loop.mutex);
  if (exitCode) *exitCode = loop.exitCode;
  return loop.quit ? TRUE : FALSE;
}

// Lets a new loop run after a quit; with the flag still set, GetMessage would return FALSE as soon
// as no message matched.
void AfxClearQuitRequest() {
  Loop& loop = TheLoop();
  std::lock_guard lock(loop.mutex);
  loop.quit = false;
  loop.exitCode = 0;
}

// Names are compared without case, so "Refresh" and "REFRESH" share one number. Numbers run up to
// 0xFFFF, after which new names get 0.
UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) return 0;
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Loop& loop = TheLoop();
  std::lock_guard lock(loop.mutex);
  auto it = loop.registered.find(key);
  if (it != loop.registered.end()) return it->second;
  if (loop.nextRegistered > 0xFFFF) return 0;
  return loop.registered[key] = loop.nextRegistered++;
}

// Returns the oldest matching message and leaves it queued unless PM_REMOVE is given. On the
// user-interface thread it looks at posted messages only, not at waiting sends.
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  if (ui::IsUiThread()) {
    Loop& loop = TheLoop();
    std::lock_guard lock(loop.mutex);
    for (auto it = loop.posted.begin(); it != loop.posted.end(); ++it) {
      if (!Matches(*it, window, filterMin, filterMax)) continue;
      *msg = *it;
      if (removeFlags & PM_REMOVE) loop.posted.erase(it);
      return TRUE;
    }
    return FALSE;
  }
  std::shared_ptr<ThreadQueue> queue = QueueOf(GetCurrentThreadId(), true);
  std::lock_guard lock(queue->mutex);
  for (auto it = queue->messages.begin(); it != queue->messages.end(); ++it) {
    if (!Matches(*it, window, filterMin, filterMax)) continue;
    *msg = *it;
    if (removeFlags & PM_REMOVE) queue->messages.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) return FALSE;
  if (ui::IsUiThread()) {
    while (!PeekMessage(msg, window, filterMin, filterMax, PM_REMOVE)) {
      // Tested only when no message matches, so messages already posted are handed out before the
      // quit.
      if (AfxQuitRequested()) {
        *msg = MakeMsg(nullptr, WM_QUIT, 0, 0);
        return FALSE;
      }
      // A message posted from anywhere, a timer falling due or a window to
      // paint wakes the toolkit's loop; until then the thread sleeps.
      if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
  }
  std::shared_ptr<ThreadQueue> queue = QueueOf(GetCurrentThreadId(), true);
  std::unique_lock lock(queue->mutex);
  for (;;) {
    for (auto it = queue->messages.begin(); it != queue->messages.end(); ++it) {
      // WM_QUIT passes whatever filter is set, or a narrow filter could keep the thread from ever
      // ending.
      if (!Matches(*it, window, filterMin, filterMax) && it->message != WM_QUIT) continue;
      *msg = *it;
      queue->messages.erase(it);
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    // Releases the mutex while asleep. The queue is searched again after each wake, as the new
    // message may not match or the wake may be spurious.
    queue->ready.wait(lock);
  }
}

// Does not run the filter; DispatchQueued and DeliverKey do that before they come here.
LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  t_lastMessage = *msg;
  if (msg->message == WM_TIMER && msg->lParam) {
    // A timer whose window has gone is dropped, so its callback never gets a dead handle.
    if (msg->hwnd && !IsWindow(msg->hwnd)) return 0;
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, static_cast<UINT_PTR>(msg->wParam), GetTickCount());
    return 0;
  }
  return ::SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return t_lastMessage.time; }
// The pointer position when the message was made, not where it is now; x in the low word, y in the
// high.
DWORD GetMessagePos() {
  return MAKELONG(static_cast<WORD>(t_lastMessage.pt.x), static_cast<WORD>(t_lastMessage.pt.y));
}

// Runs the toolkit's events, then the queue, and returns how many items were delivered. On other
// threads it does nothing and returns 0.
int PumpMessages() {
  if (!ui::IsUiThread()) return 0;
  if (QCoreApplication::instance()) {
    // Only the outermost pump clears the flag, so a nested one does not let the wake timer deliver
    // while the outer one is still running.
    const bool outer = !g_inPump;
    g_inPump = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (outer) g_inPump = false;
    // Widgets of destroyed windows go now, unless a handler of theirs may
    // still be running further up the stack.
    if (!ui::InDispatch()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return DeliverPending();
}

// An empty filter brings back the walk through the CWnd tree.
void AfxSetMessageFilter(MessageFilter filter) { Filter() = std::move(filter); }
const MessageFilter& AfxGetMessageFilter() { return Filter(); }
void AfxSetThreadMessageHandler(ThreadMessageHandler handler) { ThreadHandler() = std::move(handler); }
void AfxSetIdleHandler(IdleHandler handler) {
  Idle() = std::move(handler);
  // Gives a new handler its first run even if no message follows.
  g_idlePending = true;
}
