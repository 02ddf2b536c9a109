// What the map child frame and its bars need of the map view they frame:
// the page switch of the page-tab bar, the figures the rulers are drawn
// from, and the guide drag and text editing a ruler starts and ends. The
// map view implements it; the frame and bars find it as their frame's
// active view, and tests give them a double.
#pragma once

#include "core/CDoublePoint.h"
#include "platform/base/WinTypes.h"

class CGuideObject;
class CMapObject;
class CPageContext;

// "Set Active Page": the page-tab bar sends it to its frame with the page
// index in the high word of wParam; the frame routes it to the map view,
// whose handler reads the index with ActivePageOfCommand from the message
// being handled.
constexpr UINT ID_SET_ACTIVE_PAGE = 32903;
// The tool code of the scroll hand: no guide is dragged out of a ruler
// while it is chosen.
constexpr int kScrollHandTool = 17;

inline int ActivePageOfCommand(WPARAM wParam) { return static_cast<int>(HIWORD(wParam)); }

class IMapFrameView {
 public:
  virtual ~IMapFrameView() = default;

  // ---- the page shown ----
  // Null while the view shows no page; its drawing gives the measurement
  // unit and the show-guides switch, its zoom the ruler steps.
  virtual CPageContext* GetPageContext() = 0;
  // The page's scroll and centring offsets in the view, in device pixels;
  // the integer part of their sum is where the page's origin lies in the
  // view's client area.
  virtual CDoublePoint GetScrollOffset() = 0;
  virtual CDoublePoint GetCentringOffset() = 0;
  virtual int GetCurrentTool() = 0;
  // The group new objects go into; its object id is 0 for the page's root.
  virtual CMapObject* GetContainerGroup() = 0;

  // ---- rulers ----
  // Recomputes the pixel distance between two major ruler ticks for each
  // axis; the spacings are read right after.
  virtual void UpdateGridSpacing() = 0;
  virtual double GetHorzTickSpacing() = 0;
  virtual double GetVertTickSpacing() = 0;
  // How many display units one major tick stands for, from the unit's
  // length and the zoom.
  virtual double RulerUnitsPerStep(double unitLength, double zoom) = 0;
  // The drawing scale rounded to 1, 2, 5 or 10 times its power of ten.
  virtual double RulerStep() = 0;
  // Creates a guide at a point of the view's client area and starts
  // dragging it: a horizontal one when orientation is non-zero. Null while
  // the document shows no guides.
  virtual CGuideObject* CreateGuideFromRuler(int x, int y, int orientation) = 0;
  // The mouse key flags of the event that starts a guide drag.
  virtual void SetKeyFlags(UINT flags) = 0;

  // ---- editing ----
  // Whether the in-place text editor is open.
  virtual BOOL HasTextEditor() = 0;
  // Ends in-place text editing, committing a changed text as one step;
  // TRUE when the text changed.
  virtual BOOL EndTextEdit(BOOL commit, BOOL flag) = 0;
  // Repaints the dirty area collected so far in every view of the page.
  virtual void RefreshPageViews() = 0;
  // Finishes a pending keyboard nudge with its undo actions.
  virtual void EndKeyboardNudge() = 0;
  virtual void InvalidateView() = 0;
};
