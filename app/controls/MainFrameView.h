// What the main frame needs of the map view that is active in it: the
// prompt of a shape action for the status bar, the branch levels of its
// page for the View menu, and the end of a running drag when the countdown
// runs out. The map view implements it; tests give a double.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CMenu;
class CWnd;

// The ten shape-action commands, whose prompts the selected shape names.
constexpr UINT ID_SHAPE_ACTION_FIRST = 33049;
constexpr UINT ID_SHAPE_ACTION_LAST = 33058;
// "All" of the branch-levels menus, followed by one command per level.
constexpr UINT ID_VIEW_ALL_BRANCHES = 34930;

class IMainFrameMapView {
 public:
  virtual ~IMainFrameMapView() = default;
  // The prompt of shape action id (ID_SHAPE_ACTION_FIRST..LAST) of the
  // selected shape in text; 0 when it has no such action.
  virtual int GetActionPrompt(UINT id, CString& text) = 0;
  // Refills the menu, whose first item is ID_VIEW_ALL_BRANCHES, with the
  // branch levels of the view's page.
  virtual void BuildLevelMenu(CMenu* menu) = 0;
  // Ends a running mouse drag as if the button were released where the
  // drag stands; nothing when none runs.
  virtual void ForceEndDrag() = 0;
};

// What the main frame needs of the outline view active in it: the grid
// window that a countdown's end sends Escape to. The outline view
// implements it.
class IMainFrameOutlineView {
 public:
  virtual ~IMainFrameOutlineView() = default;
  virtual CWnd* GetGridWindow() = 0;
};
