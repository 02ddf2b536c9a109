// Functions the layer's files share with each other and nobody else.
#pragma once

#include <string>

#include "platform/gdi/Region.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"

class QWidget;

namespace ui {
struct WndRecord;

// Threads and the loop
bool IsUiThread();
void NoteUiThread();
// Asks the toolkit's loop to run the message step soon (any thread).
void RequestWake();
// The pre-translate filter; true when it consumed the message.
bool RunFilter(MSG& msg);
// Filter, then dispatch; for input and queued messages.
LRESULT DispatchQueued(MSG& msg);
// Delivers the posted messages waiting now, and those their handlers post,
// ahead of the input that arrives next: the toolkit hands over a burst of
// keys at once, and the characters of one key must reach their window
// before the next key does.
void DeliverPostedBeforeInput();
// Marks that idle processing should run once the queue empties; true when
// the message is worth it.
bool NoteIdleWorthy(const MSG& msg);
// Marks idle processing due around the handling of a message: before it,
// and again once its handler returns, since a handler that ran a modal loop
// had its idle passes inside that loop, before what it did after it (a
// document opened from a file dialog, whose commands would otherwise show
// disabled until the next input).
class IdleWorthyScope {
 public:
  explicit IdleWorthyScope(const MSG& msg) : m_worthy(NoteIdleWorthy(msg)) {}
  ~IdleWorthyScope();
  IdleWorthyScope(const IdleWorthyScope&) = delete;
  IdleWorthyScope& operator=(const IdleWorthyScope&) = delete;

 private:
  bool m_worthy;
};
// True while a window procedure runs on this thread.
bool InDispatch();

// Input as it arrives from the toolkit or the test driver.
void DeliverMouse(HWND physical, UINT message, POINT client, UINT keyFlags, int wheelDelta);
void DeliverKey(HWND receiving, bool press, UINT virtualKey, bool autoRepeat, const std::string& ansiChars);
// Characters composed from several keys (ANSI bytes) reach the focus
// window as characters only, in order with the keys around them.
void DeliverComposedText(HWND receiving, const std::string& ansiChars);
void SetModifierState(bool shift, bool control, bool alt);
// A key released where no window of ours takes it still ends being held.
void NoteKeyReleased(UINT virtualKey);
// Another top-level window became active: keys other than the modifiers
// are taken as released.
void ForgetHeldKeys();
void PointerLeft(HWND window);
// The pointer is at a point of the screen over no window of this program:
// the window tracking its leave hears of it.
void PointerOutsideWindows(POINT screen);
void NoteHoverMove(HWND physical);
UINT CurrentKeyFlags();
// Drops every reference the thread state keeps to a window being destroyed.
void ForgetWindow(HWND window);
void ApplyCursor();

// Key codes
UINT QtKeyToVirtualKey(int qtKey, bool keypad);
int VirtualKeyToQtKey(UINT virtualKey);

// Painting
void InstallWindowDcProvider();
HDC MakeWindowDc(WndRecord& record, const CRegionData* clip);
// Whether visible children cover the window's client area whole, so that
// none of its own pixels can be seen.
bool ClientCovered(const WndRecord& record);
// A client surface covered whole and held by nothing else is let go: a
// frame window, a workspace, a frame round a view each hold one as large as
// the screen area they fill, and no one sees it.
void LetGoOfCoveredSurface(WndRecord& record);
// Gives back a surface let go, white. Where any of it can be seen (or
// always, when asked), the whole client area is made invalid so that the
// next paint puts back what was there.
void RestoreSurface(WndRecord& record, bool repaintEvenIfCovered);
// Sends WM_PAINT to the next window that needs it; false when none does.
bool PaintNextWindow();
// Something may have made a paint due (an invalid area, a frame to draw, a
// window shown or unlocked): the loop wakes and walks the windows.
void NotePaintDue();
// False once a walk found nothing to paint and nothing made a paint due since.
bool PaintMayBeDue();
void PaintWindowNow(WndRecord& record);
void UpdateWidget(WndRecord& record);
// The widget whose paint event runs now, if any.
extern QWidget* g_paintingWidget;
// The caret rectangle in the window's client area, when it is shown there.
bool CaretRect(HWND window, RECT* rect);

// The non-client area
// Whether a window of this style is a top-level one whose title and frame
// the toolkit (the window manager) draws: every top-level window but a
// pop-up without a full caption (a border alone is not one).
bool ToolkitFramed(DWORD style);
HDC MakeFrameDc(WndRecord& record);
void InvalidateNonClient(HWND window);
// WM_NCCALCSIZE, WM_NCHITTEST, WM_NCPAINT and non-client presses as the
// default window procedure answers them.
bool DefaultNonClientMessage(WndRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Mouse input at a point of the window (window coordinates): hit tested,
// then sent as client or non-client messages.
void RouteMouse(HWND physical, UINT message, POINT local, UINT keyFlags);

// Timers
void KillWindowTimers(HWND window);
// Delivers the earliest timer due now; false when none is due.
bool DeliverDueTimer();

// How many times MessageBeep sounded in this process.
int BeepCount();

// The application object the widgets need.
void EnsureUiApplication();
// While a drag runs, mouse and key input update the input state (pointer,
// buttons, keys) and reach no window.
void SetDragInputGrab(bool grabbed);
bool IsDragInputGrabbed();

// How the toolkit shows a top-level widget, for the test driver.
UiTestDriver::ShownWindow ShownAsWidget(QWidget* widget);
}  // namespace ui
