// Sent, posted and thread messages, the user-interface thread's loop that
// delivers them, and the hooks the application layer fills in.
#pragma once

#include <functional>

#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"

// Calls the window's procedure now and returns its result; 0 for a stale
// handle. From another thread the call waits until the user-interface
// thread has handled it.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs call on the user-interface thread and returns its result: at once
// there, else once that thread delivers sent messages, the caller waiting.
LRESULT CallOnUiThread(const std::function<LRESULT()>& call);
// Whether the caller is the user-interface thread, and that thread's id
// for PostThreadMessage (0 before the loop knows it).
BOOL IsUiThread();
DWORD GetUiThreadId();
// Queues the message for the window (a null window makes it a thread
// message of the user-interface thread). Safe from any thread; FALSE for a
// stale handle.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message for a thread. The user-interface thread always has a
// queue; another thread has one once it called GetMessage or PeekMessage.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
DWORD GetCurrentThreadId();

// The same name (compared without regard to case) always gives the same
// number, from 0xC000 up; 0 for an empty name or when the numbers run out.
UINT RegisterWindowMessage(LPCSTR name);

// The calling thread's own queue: GetMessage waits for a message and
// returns FALSE for WM_QUIT; PeekMessage returns at once. On the
// user-interface thread both serve thread messages and window messages not
// yet delivered.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Runs the pre-translate filter on a message and, unless consumed, calls the
// window procedure (or a timer's procedure).
LRESULT DispatchMessage(const MSG* msg);
DWORD GetMessageTime();
DWORD GetMessagePos();

// Delivers everything due now on the user-interface thread: toolkit events,
// messages sent from other threads, posted messages in order, paints, then
// due timers, then idle processing. Returns the number of messages
// delivered. The toolkit's event loop runs the same step by itself; tests
// call it to make time pass in a known order.
int PumpMessages();
// TRUE once PostQuitMessage ran, with its exit code.
BOOL AfxQuitRequested(int* exitCode = nullptr);
// The message loop that ended on the request has taken it: later loops
// (and message boxes after the loop) run again.
void AfxClearQuitRequest();

// The application layer's hooks. The filter sees every input, posted and
// timer message before dispatch (the default walks the window's parents'
// PreTranslateMessage); thread messages (no window) go to the thread
// handler; the idle handler runs with 0, 1, 2 ... once the queue is empty,
// until it returns FALSE.
using MessageFilter = std::function<BOOL(MSG* msg)>;
using ThreadMessageHandler = std::function<BOOL(MSG* msg)>;
using IdleHandler = std::function<BOOL(LONG count)>;
void AfxSetMessageFilter(MessageFilter filter);
// The filter installed now (empty: the default walk).
const MessageFilter& AfxGetMessageFilter();
void AfxSetThreadMessageHandler(ThreadMessageHandler handler);
void AfxSetIdleHandler(IdleHandler handler);
