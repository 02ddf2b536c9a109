// A shape's drawing: shadow, fills by path, gradient, printer tiles or
// regions, outline with line ends, and text.
#include "objects/shape/CShapeObject.h"

BOOL CShapeObject::IsVisibleInView() { return 0; }

void CShapeObject::DrawShadow() {}

void CShapeObject::FillSections(int foreIndex, int backIndex, int fillCode) {}

void CShapeObject::DrawOutline(const COLORREF* colour, int includeFilledSections) {}

int CShapeObject::BuildFillPath(COutputDevice* device) { return 0; }

RECT CShapeObject::GetFilledDeviceBounds() { return RECT{}; }
