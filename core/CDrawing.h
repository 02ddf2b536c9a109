// The seam of the document's drawing that formulas call; the drawing
// object completes it.
#pragma once

class CDoubleCell;

class CDrawing {
 public:
  virtual ~CDrawing() = default;
  // The drawing's scale cell, which formulas read as "Scale".
  virtual CDoubleCell* GetScaleCell() = 0;
};
