// What the grid's host window asks of the view that owns it: the screen
// resolution the view keeps, and word that the left button went up (the
// view then refits the grid's last column to the window).
#pragma once

class IGridCrossOwner {
 public:
  virtual ~IGridCrossOwner() = default;
  virtual void OnGridButtonUp() = 0;
  virtual int GetLogPixelsY() = 0;
};
