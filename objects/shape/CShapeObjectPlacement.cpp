// Placement of a shape: fitting the box to the geometry, moving the box
// under a fixed geometry, placing the text block, bounds and visibility,
// text fitting and handing the text to other parts of the program.
#include "objects/shape/CShapeObject.h"

#include "objects/shape/CTextBlock.h"

void CShapeObject::FitFrameToContent() {}

void CShapeObject::MoveFrameOrigin(const CDoublePoint& minimum, const CDoublePoint& maximum) {}

void CShapeObject::SetWorldTransform(const CPointTransform* transform) { CMapObject::SetWorldTransform(transform); }

void CShapeObject::MirrorX(double axis) { CMapObject::MirrorX(axis); }

void CShapeObject::MirrorY(double axis) { CMapObject::MirrorY(axis); }

int CShapeObject::GetBounds(CDoublePoint& corner1, CDoublePoint& corner2) {
  return CMapObject::GetBounds(corner1, corner2);
}

int CShapeObject::UnionPrintableBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) {
  return CMapObject::UnionPrintableBounds(minimum, maximum, first);
}

bool CShapeObject::ExtendsBeyond(const CDoubleRect& area) { return false; }

void CShapeObject::FitSizeToText(int mayShrink) {}

void CShapeObject::GrowToText() {}

void CShapeObject::AppendText(CString& text) {}

CTextBlock* CShapeObject::AdoptTextFormat(CTextBlock* source) { return m_TextBlock; }

void CShapeObject::RefreshTextFormula() {}

void CShapeObject::GetSectionBounds(const CPointTransform* frame, CDoublePoint* lowerLeft, CDoublePoint* upperRight,
                                    BOOL geometryOnly, int section) {}
