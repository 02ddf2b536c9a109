// Window timers and multimedia timers, all delivered on the user-interface
// thread from the one clock (Clock.h).
#pragma once

#include <cstdint>

#include "platform/ui/UiTypes.h"

constexpr UINT USER_TIMER_MINIMUM = 10;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// With a window, id names the timer (setting it again restarts it); without
// one a new id is chosen. A due timer delivers WM_TIMER (or calls proc)
// once per period at most: a late timer does not catch up.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// Multimedia timers. The callbacks run on the user-interface thread, from
// the message loop, never on a thread of their own.
using MMRESULT = UINT;
using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);
constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_KILL_SYNCHRONOUS = 0x0100;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

// 0 when delay is 0 or callback is null.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
MMRESULT timeKillEvent(UINT timerId);
DWORD timeGetTime();

// The earliest tick at which a timer falls due, or false when none runs.
bool NextTimerDue(std::uint64_t* tick);
