// COleDropSource: what the dragging side says while a drag runs, and the
// drag loop itself.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/framework/ole/OleDataTypes.h"

class COleDataSource;
class CWnd;

class COleDropSource : public CCmdTarget {
  DECLARE_DYNAMIC(COleDropSource)

 public:
  COleDropSource();

  // Asked at every turn of the loop: DRAGDROP_S_CANCEL on Escape or when
  // the other mouse button goes down, DRAGDROP_S_DROP once the button
  // that drags is released, S_OK to go on.
  virtual SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState);
  // Told the effect the target under the pointer would carry out:
  // DRAGDROP_S_USEDEFAULTCURSORS lets the loop show its cursor for the
  // effect; S_OK says the source has set the cursor itself.
  virtual SCODE GiveFeedback(DROPEFFECT dropEffect);
  // Waits until the pointer leaves m_rectStartDrag with the button still
  // down: TRUE to start the drag, FALSE when the button was released or
  // Escape pressed first. An empty rectangle starts at once.
  virtual BOOL OnBeginDrag(CWnd* window);

  // Screen coordinates.
  CRect m_rectStartDrag;
  // The button that drops when released, and the one that cancels;
  // OnBeginDrag takes them from the buttons held.
  DWORD m_dwButtonDrop = MK_LBUTTON;
  DWORD m_dwButtonCancel = MK_RBUTTON;
};

// One look at the input while a drag runs.
struct DragInput {
  POINT screen{};
  DWORD keyState = 0;
  BOOL escape = FALSE;
};
// The input now. Each turn first lets the test driver take its next
// scripted step (see UiTestDriver::DuringDrag) or, outside tests, waits for
// the user's next input; while a drag runs, mouse and key input change
// only the input state and reach no window. A test driver without further
// steps answers Escape, so that a drag in a test never waits for a user.
DragInput NextDragInput();

// The drag loop over the windows of this process. Each turn asks the drop
// source whether to go on, finds the registered drop target under the
// pointer (a window's or one of its ancestors'), tells it of entering,
// moving or leaving, and gives the source the target's answer as
// feedback. On a drop the target takes the data. effect receives what the
// target carried out (DROPEFFECT_NONE when cancelled); the answer is
// DRAGDROP_S_DROP or DRAGDROP_S_CANCEL, or E_INVALIDARG without a source,
// drop source or effect. Effects of the program's own targets (16 and up)
// pass through unchanged.
HRESULT DoDragDrop(COleDataSource* source, COleDropSource* dropSource, DWORD okEffects, DWORD* effect);
