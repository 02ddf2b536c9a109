// Mouse capture, leave tracking, the keyboard state as input delivered it,
// and the caret.
#pragma once

#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"

// Mouse input goes to the capturing window wherever the pointer is. The
// window losing capture gets WM_CAPTURECHANGED (lParam the new one).
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// TME_LEAVE: WM_MOUSELEAVE is posted once the pointer leaves the window
// (at once when it is not over it). TME_CANCEL ends tracking.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

// Bit 15 set while the key is down, bit 0 toggled by each press.
SHORT GetKeyState(int virtualKey);
// The same state: input is only known as it is delivered.
SHORT GetAsyncKeyState(int virtualKey);
BOOL GetKeyboardState(BYTE* state);  // 256 bytes

// Synthesised key input: queued like a key the user pressed and delivered
// to the focus window when the queue is next served, updating the key
// state then (a Caps Lock press toggles it). The scan code is taken from
// the key.
constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, ULONG_PTR extraInfo);

// One caret for the thread, drawn inverted over the window's pixels while
// shown. Each HideCaret needs a ShowCaret.
BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);
UINT GetCaretBlinkTime();
