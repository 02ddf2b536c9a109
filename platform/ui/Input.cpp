// Capture, leave tracking, keyboard state, the caret, and the delivery of
// mouse and key input as messages.
#include "platform/ui/Input.h"

#include <QCoreApplication>
#include <array>
#include <cstdlib>

#include "platform/base/Clock.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/menus/MenuBar.h"

namespace {

// Turns toolkit input into window messages and keeps the state that input changes. DeliverMouse
// and DeliverKey first run the posted messages, then update the key table, pick a target window
// and dispatch to it. Capture, hover and leave tracking sit in ui::ThreadState; the key table and
// the single caret are static objects here, used without a lock. Handlers can destroy windows, so
// handles are looked up again after code that may run one. ForgetWindow clears a window out of
// this state.
std::array<BYTE, 256>& Keys() {
  static std::array<BYTE, 256> keys{};
  return keys;
}

// Bit 7 is "held" and bit 0 is the toggle, which flips only when the key goes from up to down, so
// auto-repeat leaves it alone. Caps Lock from 0x00: press gives 0x81, a repeat keeps 0x81, release
// gives 0x01, the next press 0x80.
void SetKey(UINT vk, bool down) {
  if (vk >= 256) return;
  BYTE& k = Keys()[vk];
  if (down && !(k & 0x80)) k ^= 0x01;  // each press toggles
  k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

bool Down(UINT vk) { return (Keys()[vk & 0xFF] & 0x80) != 0; }

// A null window means there is no caret, and show, hide and move then fail. The caret is visible
// only at hideCount 0.
struct Caret {
  HWND window = nullptr;
  int width = 0;
  int height = 0;
  POINT pos{0, 0};
  int hideCount = 1;  // a new caret starts hidden
};
Caret& TheCaret() {
  static Caret caret;
  return caret;
}

// Repaints through the window's widget; does nothing when there is no caret or its window is gone.
void RedrawCaret() {
  if (ui::WndRecord* r = ui::Find(TheCaret().window)) ui::UpdateWidget(*r);
}

}  // namespace

// Returns the previous capture, with a stale handle read as none. A dead new window leaves the
// capture as it was.
HWND SetCapture(HWND window) {
  ui::ThreadState& s = ui::State();
  HWND old = ui::Find(s.capture) ? s.capture : nullptr;
  if (!ui::Find(window) || old == window) return old;
  // Stored before the message goes out, so a WM_CAPTURECHANGED handler that calls GetCapture
  // already sees the new window.
  s.capture = window;
  if (old) ::SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return old;
}

BOOL ReleaseCapture() {
  ui::ThreadState& s = ui::State();
  HWND old = ui::Find(s.capture) ? s.capture : nullptr;
  // Cleared before sending, for the same reason as in SetCapture; lParam 0 says that no window
  // takes over.
  s.capture = nullptr;
  if (old) ::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  ui::ThreadState& s = ui::State();
  return ui::Find(s.capture) ? s.capture : nullptr;
}

namespace {

constexpr UINT kDefaultHoverTime = 400;
// Used as half to each side of the start point: a move of 2 pixels keeps the wait running, 3
// restarts it.
constexpr int kHoverSquare = 4;  // the pointer may wander this far and still hover

void StopHover() {
  ui::ThreadState& s = ui::State();
  if (s.hoverTimer) KillTimer(nullptr, s.hoverTimer);
  s.hoverTimer = 0;
  s.hoverTracked = nullptr;
}

void HoverElapsed(HWND, UINT, UINT_PTR, DWORD) {
  ui::ThreadState& s = ui::State();
  // Copied first, because StopHover clears hoverTracked.
  const HWND window = s.hoverTracked;
  // Hover tracking ends with the one message, as TrackMouseEvent documents.
  StopHover();
  if (!IsWindow(window) || s.hover != window) return;
  POINT p = s.cursorPos;
  ScreenToClient(window, &p);
  PostMessage(window, WM_MOUSEHOVER, ui::CurrentKeyFlags(), MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

// Restarts the wait from the current pointer position. hoverTracked and hoverTime must already be
// set; the earlier timer is killed so that just one runs.
void StartHover() {
  ui::ThreadState& s = ui::State();
  if (s.hoverTimer) KillTimer(nullptr, s.hoverTimer);
  s.hoverAt = s.cursorPos;
  s.hoverTimer = SetTimer(nullptr, 0, s.hoverTime, &HoverElapsed);
}

}  // namespace

namespace ui {
// Moves restart the hover wait unless they stay close; leaving the window ends it.
void NoteHoverMove(HWND physical) {
  ThreadState& s = State();
  if (!s.hoverTracked) return;
  if (physical != s.hoverTracked) {
    StopHover();
  } else if (std::abs(s.cursorPos.x - s.hoverAt.x) > kHoverSquare / 2 ||
             std::abs(s.cursorPos.y - s.hoverAt.y) > kHoverSquare / 2) {
    StartHover();
  }
}

namespace {
// While set, mouse and key input still updates the key table, but DeliverMouse, DeliverKey and
// DeliverComposedText stop short of sending it on.
bool g_dragInputGrabbed = false;
}  // namespace

void SetDragInputGrab(bool grabbed) { g_dragInputGrabbed = grabbed; }
bool IsDragInputGrabbed() { return g_dragInputGrabbed; }
}  // namespace ui

// One call may ask for hover and leave together, so the hover part falls through to the leave
// part. A query writes the current tracking into the caller's structure and changes nothing else.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  ui::ThreadState& s = ui::State();
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = (s.tracked ? TME_LEAVE : 0) | (s.hoverTracked ? TME_HOVER : 0);
    // There is one field for two possible windows; the leave-tracked one wins.
    track->hwndTrack = s.tracked ? s.tracked : s.hoverTracked;
    track->dwHoverTime = s.hoverTracked ? s.hoverTime : 0;
    return TRUE;
  }
  if (track->dwFlags & TME_HOVER) {
    if (track->dwFlags & TME_CANCEL) {
      if (s.hoverTracked == track->hwndTrack) StopHover();
    } else if (ui::Find(track->hwndTrack) && s.hover == track->hwndTrack) {
      s.hoverTracked = track->hwndTrack;
      s.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? kDefaultHoverTime : track->dwHoverTime;
      StartHover();
    } else if (!ui::Find(track->hwndTrack)) {
      return FALSE;
    }
  }
  if (!(track->dwFlags & TME_LEAVE)) return TRUE;
  if (track->dwFlags & TME_CANCEL) {
    if (s.tracked == track->hwndTrack) s.tracked = nullptr;
    return TRUE;
  }
  if (!ui::Find(track->hwndTrack)) return FALSE;
  if (s.hover != track->hwndTrack) {
    // Not over the window now: it learns so at once.
    PostMessage(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  s.tracked = track->hwndTrack;
  return TRUE;
}

// Moves the table's 0x80 up to bit 15, which makes the result negative while the key is held: 0x81
// becomes 0x8001.
SHORT GetKeyState(int virtualKey) {
  const BYTE k = Keys()[static_cast<UINT>(virtualKey) & 0xFF];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) { return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000); }

// Copies the raw table bytes, so "held" is 0x80 here and not the 0x8000 of GetKeyState.
BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  for (size_t i = 0; i < 256; ++i) state[i] = Keys()[i];
  return TRUE;
}

// Of the flags only KEYEVENTF_KEYUP is read; without it the call is a press. DeliverKey gets an
// empty string, so no WM_CHAR follows from a synthesised key.
void keybd_event(BYTE virtualKey, BYTE, DWORD flags, ULONG_PTR) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || virtualKey == 0) return;
  const bool press = !(flags & KEYEVENTF_KEYUP);
  // Real input arrives after the handler that made it has returned.
  QMetaObject::invokeMethod(
      app,
      [virtualKey, press] {
        // With no window to receive it the key still changes the key state.
        if (!ui::Find(GetFocus()) && !ui::Find(GetActiveWindow())) SetKey(virtualKey, press);
        else ui::DeliverKey(nullptr, press, virtualKey, false, std::string());
      },
      Qt::QueuedConnection);
}

// Replaces the caret of whichever window had one. Sizes of zero or less become 1, and one
// ShowCaret is needed before it appears.
BOOL CreateCaret(HWND window, HBITMAP, int width, int height) {
  if (!ui::Find(window)) return FALSE;
  DestroyCaret();
  TheCaret() = Caret{window, width > 0 ? width : 1, height > 0 ? height : 1, {0, 0}, 1};
  return TRUE;
}

BOOL DestroyCaret() {
  // Must come before the reset, since RedrawCaret finds the window through the caret record.
  RedrawCaret();
  TheCaret() = Caret{};
  return TRUE;
}

// A null window means whichever window owns the caret. The count stops at 0, so extra calls are
// not saved up. A new caret hidden once has count 2 and needs two calls to show.
BOOL ShowCaret(HWND window) {
  Caret& c = TheCaret();
  if (!c.window || (window && window != c.window)) return FALSE;
  if (c.hideCount > 0) --c.hideCount;
  RedrawCaret();
  return TRUE;
}

BOOL HideCaret(HWND window) {
  Caret& c = TheCaret();
  if (!c.window || (window && window != c.window)) return FALSE;
  ++c.hideCount;
  RedrawCaret();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret& c = TheCaret();
  if (!c.window) return FALSE;
  c.pos = POINT{x, y};
  RedrawCaret();
  return TRUE;
}

// Without a caret this still succeeds and gives 0, 0.
BOOL GetCaretPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = TheCaret().pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return 530; }

namespace ui {

// Right and bottom are exclusive: a 1 by 16 caret at 10, 20 gives 10, 20, 11, 36. On false the
// rectangle is left untouched.
bool CaretRect(HWND window, RECT* rect) {
  const Caret& c = TheCaret();
  if (!window || c.window != window || c.hideCount > 0) return false;
  *rect = RECT{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
  return true;
}

void NoteKeyReleased(UINT virtualKey) { SetKey(virtualKey, false); }

// Clears only the held bit; a Caps Lock that is on stays on.
void ForgetHeldKeys() {
  // The toolkit drops the input of a window a modal one blocks, so a key
  // pressed before a dialog took over (Ctrl+K) may never be seen released.
  // The modifiers and buttons are read again with every input that follows.
  for (UINT vk = 0; vk < 256; ++vk) {
    switch (vk) {
      case VK_LBUTTON: case VK_RBUTTON: case VK_MBUTTON:
      case VK_SHIFT: case VK_CONTROL: case VK_MENU:
      case VK_LSHIFT: case VK_RSHIFT: case VK_LCONTROL: case VK_RCONTROL: case VK_LMENU: case VK_RMENU:
        continue;
      default:
        SetKey(vk, false);
    }
  }
}

void SetModifierState(bool shift, bool control, bool alt) {
  SetKey(VK_SHIFT, shift);
  SetKey(VK_CONTROL, control);
  SetKey(VK_MENU, alt);
}

// Rebuilds the MK_ flags from the key table, for messages such as WM_MOUSEHOVER that no mouse
// event supplies flags for.
UINT CurrentKeyFlags() {
  UINT flags = 0;
  if (Down(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (Down(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (Down(VK_MBUTTON)) flags |= MK_MBUTTON;
  if (Down(VK_SHIFT)) flags |= MK_SHIFT;
  if (Down(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

// Capture and focus are given up first because both send messages, and the window must still be
// there to get them.
void ForgetWindow(HWND window) {
  ThreadState& s = State();
  if (s.capture == window) ReleaseCapture();
  if (s.focus == window) {
    // Cleared before WM_KILLFOCUS, so the handler no longer finds this window as the focus.
    s.focus = nullptr;
    ::SendMessage(window, WM_KILLFOCUS, 0, 0);
  } else if (s.focus && IsChild(window, s.focus)) {
    SetFocus(nullptr);
  }
  if (s.active == window) s.active = nullptr;
  if (s.tracked == window) s.tracked = nullptr;
  if (s.hoverTracked == window) StopHover();
  if (s.hover == window) s.hover = nullptr;
  if (s.cursorWindow == window) s.cursorWindow = nullptr;
  if (TheCaret().window == window) TheCaret() = Caret{};
}

// Each field is compared first, so a late leave for one window does not disturb tracking that has
// moved to another. Leave tracking ends with its one message.
void PointerLeft(HWND window) {
  ThreadState& s = State();
  if (s.hover == window) s.hover = nullptr;
  if (s.hoverTracked == window) StopHover();
  if (s.tracked == window) {
    s.tracked = nullptr;
    PostMessage(window, WM_MOUSELEAVE, 0, 0);
  }
}

void PointerOutsideWindows(POINT screen) {
  ThreadState& s = State();
  // Kept up to date because queued messages are stamped with this position.
  s.cursorPos = screen;
  if (s.tracked) PointerLeft(s.tracked);
}

void DeliverMouse(HWND physical, UINT message, POINT client, UINT keyFlags, int wheelDelta) {
  DeliverPostedBeforeInput();
  // Looked up only after the posted messages have run, since one of them may have destroyed the
  // window.
  WndRecord* r = Find(physical);
  if (!r) return;
  ThreadState& s = State();
  const POINT origin = ScreenOrigin(*r);
  // Screen coordinates are the common ground, as the target may be another window. Client 10, 5 in
  // a window at 100, 50 gives 110, 55.
  const POINT screen{client.x + origin.x, client.y + origin.y};
  s.cursorPos = screen;
  SetKey(VK_SHIFT, keyFlags & MK_SHIFT);
  SetKey(VK_CONTROL, keyFlags & MK_CONTROL);
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: SetKey(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetKey(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: SetKey(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetKey(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: SetKey(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKey(VK_MBUTTON, false); break;
    default: break;
  }
  // Stops only after the key table and pointer position are updated, so both stay right during a
  // drag.
  if (IsDragInputGrabbed()) return;
  if (s.tracked && s.tracked != physical) PointerLeft(s.tracked);
  // Set after PointerLeft, which may clear hover.
  s.hover = physical;
  if (message == WM_MOUSEMOVE) NoteHoverMove(physical);

  HWND target = GetCapture() ? GetCapture() : physical;
  if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
    // The wheel turns what has the keyboard, as it did on the original platform.
    if (HWND focus = GetFocus()) target = focus;
  }
  if (!IsWindowEnabled(target)) return;
  const bool buttonDown = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                          message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
  if (buttonDown) {
    const WndRecord* t = Find(target);
    // A class without CS_DBLCLKS gets the second press of a quick pair as an ordinary press;
    // buttonDown stays true either way.
    if (t && !(t->windowClass.style & CS_DBLCLKS)) {
      if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
      if (message == WM_RBUTTONDBLCLK) message = WM_RBUTTONDOWN;
      if (message == WM_MBUTTONDBLCLK) message = WM_MBUTTONDOWN;
    }
  }
  if (buttonDown && !GetCapture()) {
    // A click activates its top-level window, as the window manager's own
    // activation is not reported back in order.
    const HWND top = GetAncestorTopLevel(target);
    const WndRecord* t = Find(top);
    if (t && top != GetActiveWindow() && !(t->exStyle & WS_EX_NOACTIVATE)) SetActiveWindow(top);
    // Activation runs handlers, which may have destroyed the target.
    if (!IsWindow(target)) return;
  }
  if (!GetCapture() && (message == WM_MOUSEMOVE || buttonDown)) {
    s.cursorWindow = target;
    ::SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, message));
    if (!IsWindow(target)) return;
  }
  MSG msg{target, message, keyFlags, 0, GetTickCount(), screen};
  if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
    // The wheel distance goes in the high word and keeps its sign as 16 bits: -120 travels as
    // 0xFF88. Wheel positions stay in screen coordinates.
    msg.wParam = MAKEWPARAM(static_cast<WORD>(keyFlags), static_cast<WORD>(static_cast<short>(wheelDelta)));
    msg.lParam = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
  } else {
    POINT p = screen;
    // With capture the pointer may lie left of or above the target; -3 travels as 0xFFFD and must
    // be read back as a signed 16-bit value.
    ScreenToClient(target, &p);
    msg.lParam = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
  }
  IdleWorthyScope idle(msg);
  DispatchQueued(msg);
}

// The key goes to the focus window, else the receiving one, else the active one. The filter runs
// before the characters are posted and the key is dispatched.
void DeliverKey(HWND receiving, bool press, UINT virtualKey, bool autoRepeat, const std::string& ansiChars) {
  // The characters of the keys before this one, and what their handlers
  // posted, may change where this key goes (a Return that ends an edit).
  DeliverPostedBeforeInput();
  HWND target = GetFocus() ? GetFocus() : receiving;
  if (!Find(target)) target = GetActiveWindow();
  if (!Find(target)) {
    // A release is recorded even with no window to tell, or the key would look held from then on.
    if (!press) SetKey(virtualKey, false);
    return;
  }
  // Read before SetKey overwrites it; it feeds bit 30 below.
  const bool wasDown = Down(virtualKey);
  SetKey(virtualKey, press);
  if (IsDragInputGrabbed()) return;
  if (MenuBarTakesKey(target, press, virtualKey, ansiChars)) return;
  // When Alt itself is released its held bit is already clear, so the key code is tested too.
  const bool alt = Down(VK_MENU) || virtualKey == VK_MENU;
  // Alt together with Ctrl counts as ordinary input; F10 is a system key on its own.
  const bool system = (alt && !Down(VK_CONTROL)) || virtualKey == VK_F10;
  const UINT message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1 in the low word, scan code from bit 16, then extended, Alt, previous state and
  // release bits. Pressing A (scan 0x1E) gives 0x001E0001, releasing it 0xC01E0001.
  DWORD lParam = 1u | (MapVirtualKey(virtualKey, MAPVK_VK_TO_VSC) << 16);
  if (IsExtendedKey(virtualKey)) lParam |= 1u << 24;
  if (alt) lParam |= 1u << 29;
  if (!press || wasDown || autoRepeat) lParam |= 1u << 30;
  if (!press) lParam |= 1u << 31;
  MSG msg{target, message, virtualKey, static_cast<LPARAM>(lParam), GetTickCount(), State().cursorPos};
  IdleWorthyScope idle(msg);
  // Translation happens between the filter and dispatch: the characters
  // are queued behind the key, ahead of anything its handler posts; a key
  // the filter consumed (an accelerator) makes no characters.
  if (RunFilter(msg)) return;
  if (press) {
    for (char c : ansiChars) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte == 0x7F) continue;  // Delete has no character
      PostMessage(target, system ? WM_SYSCHAR : WM_CHAR, byte, static_cast<LPARAM>(lParam));
    }
  }
  // Dispatched directly, not through DispatchQueued, which would run the filter a second time.
  DispatchMessage(&msg);
}

// Text with no key behind it: only WM_CHAR is posted, one per byte, with a repeat count of 1 and
// no scan code. The key table does not change.
void DeliverComposedText(HWND receiving, const std::string& ansiChars) {
  DeliverPostedBeforeInput();
  HWND target = GetFocus() ? GetFocus() : receiving;
  if (!Find(target)) target = GetActiveWindow();
  if (!Find(target) || IsDragInputGrabbed()) return;
  for (char c : ansiChars) PostMessage(target, WM_CHAR, static_cast<unsigned char>(c), 1);
}

}  // namespace ui
