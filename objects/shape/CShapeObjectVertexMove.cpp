// Dragging a shape's selected vertices and handles, placing the vertex of
// a segment being drawn, and closing sections whose ends meet at the end.
#include <vector>

#include "core/CPodArray.h"
#include "objects/shape/CShapeObject.h"

void CShapeObject::PrepareDrag(void* arg) { CMapObject::PrepareDrag(arg); }

void CShapeObject::DragTo(const CDoublePoint& point, int toggle) { CMapObject::DragTo(point, toggle); }

int CShapeObject::FinishDrag(void* reserved) { return CMapObject::FinishDrag(reserved); }

void CShapeObject::MoveSelectedHandles(CDoublePoint delta, const CPodArray* selected) {}

void CShapeObject::ApplyHandleMove(CDoublePoint delta, const CPodArray* selected, const std::vector<int>* closedFlags) {}
