// Docking for frame windows: dock bars on the four sides, docking and
// floating bars, laying the bars out around the view, and the docking
// state saved in the settings.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/ui/bars/BarTypes.h"

class CControlBar;
class CDockBar;
class CDockState;
class CFrameWnd;
class CWnd;

// Makes the dock bars for the sides dockStyle names (CBRS_ALIGN_*).
void AfxEnableDocking(CFrameWnd* frame, DWORD dockStyle);
CDockBar* AfxGetDockBar(CFrameWnd* frame, UINT dockBarId);

// Docks bar to a dock bar (0: the first side, of top, bottom, left and
// right, that both allow). With rect (screen coordinates) the bar goes to
// the row and place it names; without, it takes a new row of its own.
void AfxDockControlBar(CFrameWnd* frame, CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
// Floats bar in a mini frame whose top-left corner is at screenPoint.
void AfxFloatControlBar(CFrameWnd* frame, CControlBar* bar, CPoint screenPoint, DWORD style = CBRS_ALIGN_TOP);
// Docks a floating bar back where it last was docked, or floats a docked one.
void AfxToggleDocking(CFrameWnd* frame, CControlBar* bar);
// Where a dragged bar was let go: docks it to the side under screenPoint or
// floats it there. offset is the pointer's place within the bar.
// The dock bar id a bar dragged to screenPoint would dock to, or 0.
UINT AfxDockSideAt(CFrameWnd* frame, CControlBar* bar, CPoint screenPoint);
void AfxDropControlBar(CFrameWnd* frame, CControlBar* bar, CPoint screenPoint, CPoint offset);
void AfxShowControlBar(CFrameWnd* frame, CControlBar* bar, BOOL show, BOOL delay);
// The frame's bar with this id, docked, floating or placed by hand.
CControlBar* AfxGetControlBar(CFrameWnd* frame, UINT id);

// Floating bars live outside the frame's window tree: the frame's first
// dock bar passes its idle update on to them.
void AfxIdleUpdateFloatingBars(CDockBar* dock, BOOL disableIfNoHandler);

// Lays the frame's bars (dock bars included) along its sides in child order,
// then gives the rest of the client area to the window with paneId.
void AfxRepositionFrameBars(CFrameWnd* frame, UINT paneId);

// The layout of every bar with an id, captured and put back (bars the
// frame no longer has are passed over).
void AfxGetDockState(CFrameWnd* frame, CDockState& state);
void AfxSetDockState(CFrameWnd* frame, const CDockState& state);
// The same through the settings sections "<section>-Summary" and
// "<section>-Bar<n>".
void AfxSaveBarState(CFrameWnd* frame, LPCTSTR section);
void AfxLoadBarState(CFrameWnd* frame, LPCTSTR section);
