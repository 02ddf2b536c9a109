// Window and multimedia timers on the one clock, delivered by the message loop.
#include "platform/ui/Timers.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/WindowApi.h"

namespace {

// Keeps window timers and multimedia timers in one list under one mutex. Setting a timer stores
// its due tick and wakes the loop; NextTimerDue reports the earliest tick, and DeliverDueTimer
// fires a single due timer per call. The handler runs after the lock is released, on a copy of the
// entry, so it may set or kill timers itself. The multimedia flag keeps the two kinds apart where
// their ids are equal.
struct Timer {
  bool multimedia = false;
  HWND window = nullptr;
  UINT_PTR id = 0;
  TIMERPROC proc = nullptr;
  LPTIMECALLBACK callback = nullptr;
  DWORD_PTR user = 0;
  std::uint64_t period = 0;
  std::uint64_t due = 0;
  bool periodic = true;
  std::uint64_t sequence = 0;  // arming order breaks ties
};

struct Timers {
  // Multimedia timers may be set and killed from any thread.
  std::mutex mutex;
  std::vector<Timer> list;
  std::uint64_t sequence = 0;
  // Raised before use, so the first timer without a window gets 0x8000.
  UINT_PTR nextThreadTimer = 0x7FFF;
  // Starts at 1 because timeSetEvent returns 0 for failure.
  UINT nextMultimedia = 1;
};

Timers& All() {
  static Timers timers;
  return timers;
}

std::uint64_t Now() { return AfxGetClock().Milliseconds(); }

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (window && !IsWindow(window)) return 0;
  // A request of 0 becomes 10 ms, which also keeps the period from being zero.
  elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  Timers& t = All();
  {
    std::lock_guard lock(t.mutex);
    if (!window) {
      // Timers without a window get ids of their own and need a procedure.
      if (!proc) return 0;
      id = ++t.nextThreadTimer;
    }
    // A timer with the same window and id is overwritten in place, with a fresh due tick and a new
    // sequence that puts it behind others due at the same tick.
    auto it = std::find_if(t.list.begin(), t.list.end(),
                           [&](const Timer& x) { return !x.multimedia && x.window == window && x.id == id; });
    Timer timer;
    timer.window = window;
    timer.id = id;
    timer.proc = proc;
    timer.period = elapse;
    timer.due = Now() + elapse;
    timer.sequence = ++t.sequence;
    if (it != t.list.end()) {
      *it = timer;
    } else {
      t.list.push_back(timer);
    }
  }
  ui::RequestWake();
  // 0 means failure, so a window timer with id 0 reports 1. Its entry is still stored under 0, and
  // that is the id KillTimer must be given.
  return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  Timers& t = All();
  std::lock_guard lock(t.mutex);
  auto it = std::find_if(t.list.begin(), t.list.end(),
                         [&](const Timer& x) { return !x.multimedia && x.window == window && x.id == id; });
  if (it == t.list.end()) return FALSE;
  t.list.erase(it);
  return TRUE;
}

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if (delay == 0 || !callback) return 0;
  Timers& t = All();
  MMRESULT id;
  {
    std::lock_guard lock(t.mutex);
    Timer timer;
    timer.multimedia = true;
    timer.id = id = t.nextMultimedia++;
    // Skips 0 when the counter wraps, since 0 is the failure result.
    if (t.nextMultimedia == 0) t.nextMultimedia = 1;
    timer.callback = callback;
    timer.user = user;
    timer.period = delay;
    timer.due = Now() + delay;
    timer.periodic = (flags & TIME_PERIODIC) != 0;
    timer.sequence = ++t.sequence;
    t.list.push_back(timer);
  }
  ui::RequestWake();
  return id;
}

MMRESULT timeKillEvent(UINT timerId) {
  Timers& t = All();
  std::lock_guard lock(t.mutex);
  auto it = std::find_if(t.list.begin(), t.list.end(),
                         [&](const Timer& x) { return x.multimedia && x.id == timerId; });
  if (it == t.list.end()) return MMSYSERR_INVALPARAM;
  t.list.erase(it);
  return TIMERR_NOERROR;
}

// Keeps the low 32 bits, so the value wraps to 0 after about 49.7 days; compare times by unsigned
// subtraction.
DWORD timeGetTime() { return static_cast<DWORD>(Now()); }

// Scans the whole list, which is not kept in due order. The tick may already lie in the past when
// a timer is late.
bool NextTimerDue(std::uint64_t* tick) {
  Timers& t = All();
  std::lock_guard lock(t.mutex);
  if (t.list.empty()) return false;
  std::uint64_t earliest = t.list.front().due;
  for (const Timer& x : t.list) earliest = std::min(earliest, x.due);
  if (tick) *tick = earliest;
  return true;
}

namespace ui {

// Multimedia timers belong to no window and stay, as do thread timers: a null window removes
// nothing.
void KillWindowTimers(HWND window) {
  Timers& t = All();
  std::lock_guard lock(t.mutex);
  t.list.erase(std::remove_if(t.list.begin(), t.list.end(),
                              [&](const Timer& x) { return !x.multimedia && x.window == window && window; }),
               t.list.end());
}

bool DeliverDueTimer() {
  const std::uint64_t now = Now();
  Timer fired;
  {
    Timers& t = All();
    std::lock_guard lock(t.mutex);
    auto best = t.list.end();
    for (auto it = t.list.begin(); it != t.list.end(); ++it) {
      if (it->due > now) continue;
      // The earliest due tick wins, then the lowest sequence. Of two timers due at 100 with
      // sequences 4 and 7, the first fires and takes a new sequence, so it cannot keep the other
      // waiting.
      if (best == t.list.end() || it->due < best->due || (it->due == best->due && it->sequence < best->sequence)) {
        best = it;
      }
    }
    if (best == t.list.end()) return false;
    // Copied because the entry may be erased below, and because the list may change once the lock
    // is gone.
    fired = *best;
    best->sequence = ++t.sequence;
    if (!best->periodic) {
      t.list.erase(best);
    } else if (best->multimedia) {
      // Periodic multimedia timers keep their beat; ticks missed while the
      // loop was away are not made up.
      const std::uint64_t missed = (now - best->due) / best->period;
      // Due at 100 with a period of 30 and now 175: missed is 75 / 30 = 2, so the next due tick is
      // 100 + 3 * 30 = 190, still on the original beat.
      best->due += (missed + 1) * best->period;
    } else {
      // A window timer restarts from now instead: the same numbers give 205.
      best->due = now + best->period;
    }
  }
  if (fired.multimedia) {
    fired.callback(static_cast<UINT>(fired.id), 0, fired.user, 0, 0);
    return true;
  }
  MSG msg{fired.window, WM_TIMER, fired.id, reinterpret_cast<LPARAM>(fired.proc), GetTickCount(), {0, 0}};
  // The window may be gone by now. The timer was still taken from the list's due ones, so the
  // result stays true.
  if (fired.window && !IsWindow(fired.window)) return true;
  DispatchQueued(msg);
  return true;
}

}  // namespace ui
