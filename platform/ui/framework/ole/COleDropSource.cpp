// The dragging side and the drag loop over this process's windows.
#include "platform/ui/framework/ole/COleDropSource.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <functional>

#include "platform/ui/CWnd.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiInternal.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/COleDropTarget.h"
#include "platform/ui/framework/ole/SystemDrag.h"

// Runs a drag as a loop that polls input and calls the drop targets of this process's windows
// directly. OnBeginDrag picks the button and waits for the pointer to leave the start rectangle;
// DoDragDrop then follows the pointer, tells targets of enter, over, leave and drop, and hands
// over to the system drag when the pointer is outside these windows. Both take their input from
// NextDragInput, which a test driver can feed, and hold an InputGrab meanwhile.
IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)

namespace {

bool IsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

DWORD CurrentKeyState() {
  DWORD state = 0;
  if (IsDown(VK_LBUTTON)) state |= MK_LBUTTON;
  if (IsDown(VK_RBUTTON)) state |= MK_RBUTTON;
  if (IsDown(VK_MBUTTON)) state |= MK_MBUTTON;
  if (IsDown(VK_SHIFT)) state |= MK_SHIFT;
  if (IsDown(VK_CONTROL)) state |= MK_CONTROL;
  if (IsDown(VK_MENU)) state |= MK_ALT;
  return state;
}

// Input reaches no window while a drag runs, and comes back after.
class InputGrab {
 public:
  // Remembers the state it found, so that the end of an inner grab does not lift an outer one.
  InputGrab() : m_was(ui::IsDragInputGrabbed()) { ui::SetDragInputGrab(true); }
  ~InputGrab() { ui::SetDragInputGrab(m_was); }
  InputGrab(const InputGrab&) = delete;
  InputGrab& operator=(const InputGrab&) = delete;

 private:
  bool m_was;
};

// The target of the window under the point, or of its nearest ancestor
// that has one.
COleDropTarget* TargetAt(POINT screen, HWND* window) {
  // Goes up the parents, so a child control without a target of its own passes the drag to the
  // window around it.
  for (HWND at = WindowFromPoint(screen); at != nullptr; at = GetParent(at)) {
    if (COleDropTarget* target = COleDropTarget::FromHandle(at)) {
      *window = at;
      return target;
    }
  }
  *window = nullptr;
  return nullptr;
}

CPoint ClientPoint(HWND window, POINT screen) {
  POINT point = screen;
  ScreenToClient(window, &point);
  return CPoint(point.x, point.y);
}

}  // namespace

DragInput NextDragInput() {
  DragInput input;
  std::function<void()> step;
  if (UiTestDriver::NextDragStep(&step)) {
    step();
  } else if (UiTestDriver::IsDriving()) {
    // A driven run with no steps left counts as Escape, which ends the drag instead of waiting for
    // input that will not come.
    input.escape = TRUE;
  } else {
    // Blocks until something happens, so the drag loop does not spin while the mouse rests.
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    PumpMessages();
  }
  GetCursorPos(&input.screen);
  input.keyState = CurrentKeyState();
  if (IsDown(VK_ESCAPE)) input.escape = TRUE;
  return input;
}

COleDropSource::COleDropSource() { m_rectStartDrag.SetRectEmpty(); }

// Cancelling is tested first and wins over dropping. When the left button drags, MK_LBUTTON goes
// on, 0 drops, and MK_LBUTTON | MK_RBUTTON cancels.
SCODE COleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  if (escapePressed || (keyState & m_dwButtonCancel) != 0) return DRAGDROP_S_CANCEL;
  if ((keyState & m_dwButtonDrop) == 0) return DRAGDROP_S_DROP;
  return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }

BOOL COleDropSource::OnBeginDrag(CWnd*) {
  // The button held now drags; the other one cancels.
  if (IsDown(VK_RBUTTON) && !IsDown(VK_LBUTTON)) {
    m_dwButtonDrop = MK_RBUTTON;
    m_dwButtonCancel = MK_LBUTTON;
  } else {
    m_dwButtonDrop = MK_LBUTTON;
    m_dwButtonCancel = MK_RBUTTON;
  }
  if (m_rectStartDrag.IsRectEmpty()) return TRUE;
  InputGrab grab;
  for (;;) {
    const DragInput input = NextDragInput();
    // Letting go inside the rectangle is a click, not a drag.
    if (input.escape || (input.keyState & m_dwButtonDrop) == 0) return FALSE;
    if (!m_rectStartDrag.PtInRect(input.screen)) return TRUE;
  }
}

HRESULT DoDragDrop(COleDataSource* source, COleDropSource* dropSource, DWORD okEffects, DWORD* effect) {
  if (source == nullptr || dropSource == nullptr || effect == nullptr) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  COleDataObject data;
  data.Attach(source, TRUE);
  InputGrab grab;

  HWND currentWindow = nullptr;
  COleDropTarget* current = nullptr;
  DROPEFFECT last = DROPEFFECT_NONE;
  // The target may have been revoked, or its window destroyed, meanwhile.
  auto stillThere = [&] { return current != nullptr && COleDropTarget::FromHandle(currentWindow) == current; };
  auto leave = [&] {
    // A target that was revoked is not called, since its pointer may no longer be valid.
    if (stillThere()) current->OnDragLeave(CWnd::FromHandle(currentWindow));
    current = nullptr;
    currentWindow = nullptr;
    last = DROPEFFECT_NONE;
  };

  for (;;) {
    const DragInput input = NextDragInput();
    const SCODE answer = dropSource->QueryContinueDrag(input.escape, input.keyState);
    if (answer == DRAGDROP_S_CANCEL) {
      leave();
      return DRAGDROP_S_CANCEL;
    }

    HWND window = nullptr;
    COleDropTarget* target = TargetAt(input.screen, &window);
    // Outside every window of this process the toolkit carries the drag on
    // to whichever program's window takes it.
    if (answer == S_OK && target == nullptr && WindowFromPoint(input.screen) == nullptr && ole::CanRunSystemDrag()) {
      leave();
      *effect = ole::RunSystemDrag(source, dropSource, okEffects);
      return *effect != DROPEFFECT_NONE ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    }
    // This comes before the drop is handled, so a button released over a window just reached still
    // gives its target OnDragEnter, and that answer decides whether the drop goes ahead.
    if (target != current || window != currentWindow || !stillThere()) {
      leave();
      if (target != nullptr) {
        current = target;
        currentWindow = window;
        last = target->OnDragEnter(CWnd::FromHandle(window), &data, input.keyState, ClientPoint(window, input.screen));
      }
    } else if (answer == S_OK) {
      const CPoint point = ClientPoint(window, input.screen);
      last = target->OnDragScroll(CWnd::FromHandle(window), input.keyState, point);
      // Asked just when OnDragScroll answered DROPEFFECT_NONE; a scrolling target's effect stands
      // as it is.
      if (last == DROPEFFECT_NONE) last = target->OnDragOver(CWnd::FromHandle(window), &data, input.keyState, point);
    }

    if (answer == DRAGDROP_S_DROP) {
      if (!stillThere() || last == DROPEFFECT_NONE) {
        leave();
        return DRAGDROP_S_CANCEL;
      }
      CWnd* dropWindow = CWnd::FromHandle(currentWindow);
      const CPoint point = ClientPoint(currentWindow, input.screen);
      DROPEFFECT done = current->OnDropEx(dropWindow, &data, last, okEffects, point);
      // An answer of -1 from OnDropEx means it did not handle the drop, so OnDrop is tried. That
      // one answers yes or no, and yes counts as the effect last agreed on.
      if (done == static_cast<DROPEFFECT>(-1)) done = current->OnDrop(dropWindow, &data, last, point) ? last : DROPEFFECT_NONE;
      *effect = done;
      return DRAGDROP_S_DROP;
    }

    // A drop source that sets its own cursor answers something else, and the loop then leaves the
    // cursor alone.
    if (dropSource->GiveFeedback(last) == DRAGDROP_S_USEDEFAULTCURSORS)
      SetCursor(LoadCursor(nullptr, last == DROPEFFECT_NONE ? IDC_NO : IDC_ARROW));
  }
}
