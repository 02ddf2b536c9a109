// Sizing and placing a text box as a whole: resizing by a difference,
// resetting to the shape's box, re-anchoring its origin, and the small
// queries callers make of its cells.
#include "objects/shape/CTextBlock.h"

int CTextBlock::ResizeBy(double dx, double dy, int anchorX, int anchorY) { return 0; }

int CTextBlock::ResetToShapeBox() { return 0; }

void CTextBlock::ReanchorOrigin() {}

void CTextBlock::RefreshComputedText() {}

CDoublePoint* CTextBlock::NudgeHandlePoint(CDoublePoint* out, const CDoublePoint& delta, int handle) {
  *out = CDoublePoint();
  return out;
}

void CTextBlock::AppendImageMapPolygon(CArray<POINT, POINT>& points, const CDoublePoint& origin,
                                       const CDoublePoint& scale) {}

int CTextBlock::CanSetTextWidth() const { return 0; }

int CTextBlock::CanSetTextHeight() const { return 0; }

int CTextBlock::CanSetTextOriginX() const { return 0; }

int CTextBlock::CanSetTextOriginY() const { return 0; }

int CTextBlock::CanSetTextAngle() const { return 0; }
