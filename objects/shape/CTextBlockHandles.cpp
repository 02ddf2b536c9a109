// The text box tool's side of a text block: handles, outline, hit tests and
// the three steps of a drag of the text box.
#include "objects/shape/CTextBlock.h"

void CTextBlock::DrawHandles(const CPodArray* points, int state, int kind) {}

void CTextBlock::DrawOutline() {}

int CTextBlock::HitTestFrame(const CDoublePoint* page) { return 0; }

int CTextBlock::HitTestText(const CDoublePoint* page) { return 0; }

int CTextBlock::HitTestHandle(CDoublePoint page, CGeometryHit* hit) { return 0; }

int CTextBlock::HitTest(const CDoublePoint& page) { return 0; }

CDoublePoint CTextBlock::MapDragPoint(CDoublePoint point, const CPointTransform* transform) const {
  return point;
}

CDoublePoint CTextBlock::PageToDragBox(CDoublePoint page) const { return page; }

void CTextBlock::OnOwnerMoveEnds(const CPodArray* points) {}

void CTextBlock::OnOwnerResize(const CDoublePoint* page, int unused) {}

void CTextBlock::OnOwnerGlueUpdate(const CPodArray* points) {}
