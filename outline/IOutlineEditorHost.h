// What the outline's in-place text editor and its format commands ask of
// the outline view that owns them: the grid and its host window, the
// document and root topic shown, the screen resolution, and the view's
// scrolling and refresh services. The outline view implements it.
#pragma once

#include "platform/base/WinTypes.h"

class CGridCross;
class CGridCrossWnd;
class CMapObject;
class CPageContext;
class CPlexarDoc;

class IOutlineEditorHost {
 public:
  virtual ~IOutlineEditorHost() = default;

  // The grid engine and its host window; null before the view created them.
  virtual CGridCross* GetGrid() = 0;
  virtual CGridCrossWnd* GetGridWindow() = 0;
  virtual CPlexarDoc* GetDocument() = 0;
  // The central theme whose tree the view shows; null before it is set.
  virtual CMapObject* GetRootTopic() = 0;
  // The desktop's vertical resolution the view read when it was made.
  virtual int GetLogPixelsY() = 0;
  // The handle of the view in ViewHandleTable that the editor's undo
  // records carry, so that Undo finds the view while it lives.
  virtual int GetViewHandle() = 0;

  // ---- scrolling and refreshing ----
  // pt is in the host window's client coordinates; area, when given, is
  // what should come into view with it. pt receives the clamped scroll
  // positions that show it; true when either position has to change.
  virtual bool ComputeScrollToShow(POINT* pt, const RECT* area) = 0;
  // Turns offsets[2] into absolute positions clamped to each bar's range;
  // false when both stay where they are.
  virtual bool ClampScroll(int* offsets) = 0;
  // Scrolls to the positions; moveEditor takes an open editor along.
  virtual void ScrollTo(int x, int y, bool moveEditor) = 0;
  // Invalidates the view and redraws an open editor at once.
  virtual void RefreshEditor() = 0;
  // The Topics column takes the wider of its content and the free width.
  virtual void UpdateGridLayout() = 0;

  // The page context that not-editing format commands batch on: the
  // document's map view's, or the root topic's when no map window is open.
  virtual CPageContext* GetFormatPageContext() = 0;
};
