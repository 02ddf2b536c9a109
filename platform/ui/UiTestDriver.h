// Drives windows in tests: input through the toolkit's event path, a clock
// that tests advance, and reading back texts and painted pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/TestClock.h"
#include "platform/ui/UiTypes.h"

class UiTestDriver {
 public:
  // Installs a test clock (and makes the widget application) for its lifetime.
  UiTestDriver();
  ~UiTestDriver();
  UiTestDriver(const UiTestDriver&) = delete;
  UiTestDriver& operator=(const UiTestDriver&) = delete;

  CTestClock& Clock() { return m_clock; }

  // Mouse input at a point of the window's client area.
  enum class Button { Left, Right, Middle };
  void MouseMove(HWND window, POINT point, UINT keyFlags = 0);
  void MouseDown(HWND window, POINT point, Button button = Button::Left, UINT keyFlags = 0);
  void MouseUp(HWND window, POINT point, Button button = Button::Left, UINT keyFlags = 0);
  void Click(HWND window, POINT point, Button button = Button::Left, UINT keyFlags = 0);
  void DoubleClick(HWND window, POINT point, Button button = Button::Left, UINT keyFlags = 0);
  // delta in WHEEL_DELTA units of 120 per notch.
  void Wheel(HWND window, POINT point, int delta, UINT keyFlags = 0);
  // The pointer leaves the window for no other.
  void MouseLeave(HWND window);
  // Another program drags local files (file-system paths) over the window
  // and drops them at a point of its client area; true when the drop was
  // taken.
  bool DropFiles(HWND window, POINT point, const std::vector<std::string>& nativePaths);

  // Keys go to the focus window (or window when nothing has focus).
  // Modifiers held with KeyDown stay held until their KeyUp.
  void KeyDown(HWND window, UINT virtualKey);
  void KeyUp(HWND window, UINT virtualKey);
  // The key goes down in the window with the focus, whose handler (or the
  // caller's close) destroys that window; the toolkit then hands the
  // release to the destroyed window's widget, as it does after Escape
  // closed a dialog.
  void KeyUpAfterItsWindowCloses(UINT virtualKey, const std::function<void()>& close);
  void PressKey(HWND window, UINT virtualKey);
  // Presses and releases AltGr, the third-level shift of European
  // layouts, alone: the way to a dead key on that level.
  void TapAltGr(HWND window);
  // Types ANSI text one character at a time.
  void TypeText(HWND window, const char* text);
  // Types text (UTF-8) as a fast typist's keys reach the program: every
  // key's press and release is queued with the toolkit at once, as the
  // display hands over a burst, and the next Pump delivers them together.
  // Keys are named as a keyboard names them: a letter by its capital, é by
  // É, '\r' by Return.
  void TypeBurst(HWND window, const std::string& utf8);
  // Text (UTF-8) composed from several keys, such as a dead key and its
  // letter, queued as the toolkit hands it to the focus window's widget.
  void TypeComposed(HWND window, const std::string& utf8);
  // How many times the program beeped.
  static int Beeps();

  // Delivers what is due now; returns the number of messages.
  int Pump();
  // Moves the clock forward in steps, stopping at every timer that falls
  // due on the way so that each tick comes at its time and in order.
  void Advance(std::uint64_t milliseconds);

  CString WindowText(HWND window) const;
  // A pixel of the window's surface as painted (after pending paints);
  // CLR_INVALID outside it.
  COLORREF Pixel(HWND window, int x, int y);
  // The window the toolkit shows at a point of the screen (its widget's
  // visible part); null for none.
  HWND WindowShownAt(POINT screen);
  // The window's client area as the screen shows it, row by row: what the
  // toolkit put together there from this window and the windows over and
  // under it (after pending paints). Empty when the window is not shown.
  std::vector<COLORREF> ShownPixels(HWND window);

  // Answers for what would wait for the user. The controls and dialogs
  // layer consults them through NextScriptedAnswer.
  enum class Prompt { MessageBox, ModalDialog, FileDialog, PopupMenu };
  using Answer = std::function<INT_PTR(HWND owner, const CString& what)>;
  void AnswerNext(Prompt prompt, Answer answer);
  static bool NextScriptedAnswer(Prompt prompt, Answer* answer);

  // How the toolkit shows a top-level window to the window manager: the
  // window it stays in front of (a transient parent the window manager
  // hears of, which it does for dialog and tool windows only), whether it
  // is modal, and where it is on the screen (with its frame).
  struct ShownWindow {
    HWND transientFor = nullptr;
    bool modal = false;
    // Whether the window manager draws a title and frame round it.
    bool managerFramed = false;
    // Whether that title bar offers to maximise the window.
    bool maximizeButton = false;
    RECT frame{0, 0, 0, 0};
  };
  static ShownWindow ShownAs(HWND window);
  // The next message box is the toolkit's own, shown although nobody can
  // answer it: once it is up, look learns how it is shown, and the box
  // closes as if its window were closed.
  using BoxLook = std::function<void(const ShownWindow&)>;
  void ShowNextMessageBox(BoxLook look);
  static bool NextMessageBoxLook(BoxLook* look);

  // Steps the drag loop takes while a drag runs, one per turn: each
  // usually moves the mouse, releases a button or presses a key. Once they
  // run out, a drag that still runs is cancelled as by Escape.
  void DuringDrag(std::function<void()> step);
  // The next step; false when there is none.
  static bool NextDragStep(std::function<void()>* step);
  // Steps of the usual kinds, for a drag between windows of any views or
  // documents. Points are in the client coordinates of the window they
  // name; keyFlags are the modifiers held with them (MK_SHIFT, MK_CONTROL).
  // The pointer goes through the path, one step per point, the left
  // button held.
  void DragThrough(HWND window, const std::vector<POINT>& path, UINT keyFlags = 0);
  // One step in which a key goes down or up.
  void DragKey(HWND window, UINT virtualKey, bool down);
  // One step in which the clock moves on, each timer falling due on the
  // way delivered at its time, as Advance does.
  void DragWait(std::uint64_t milliseconds);
  // One step that releases the left button at the point: the drop.
  void DragRelease(HWND window, POINT point, UINT keyFlags = 0);
  // Another program's data replaces what the clipboard holds: each form's
  // bytes under its MIME type.
  void OfferForeignClipboard(const std::vector<std::pair<std::string, std::string>>& forms);
  // While held, another program keeps the clipboard open and opening it
  // fails; the hold ends with the driver at the latest.
  void HoldClipboard(bool held);

  // Whether a driver lives, so that nothing waits for a user.
  static bool IsDriving();

 private:
  void SendKey(HWND window, UINT virtualKey, bool press, const std::string& text);
  CTestClock m_clock;
  IClock* m_previousClock = nullptr;
  UINT m_modifiers = 0;  // MK_SHIFT, MK_CONTROL and 0x20 for Alt
};
