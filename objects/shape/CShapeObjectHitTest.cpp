// Hit tests of a shape's text, outline, fill, vertices and relationship
// handles, the nearest outline point, and the drawing of its handles.
#include "objects/shape/CShapeObject.h"

CMapObject* CShapeObject::HitTestBounds(const CDoublePoint* point, int mode) {
  return CMapObject::HitTestBounds(point, mode);
}

CMapObject* CShapeObject::HitTestText(const CDoublePoint& page) { return nullptr; }

BOOL CShapeObject::HitTest(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) {
  return CMapObject::HitTest(point, info, extra, remember);
}

BOOL CShapeObject::HitTestExtraHandles(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) {
  return FALSE;
}

CMapObject* CShapeObject::HitTestGeometry(const CDoublePoint& page) { return nullptr; }

int CShapeObject::FindNearestOutlinePoint(const CDoublePoint& page, CDoublePoint& out) { return 0; }

int CShapeObject::GetRelationshipHandles(CDoublePoint* first, CDoublePoint* second) { return 0; }

void CShapeObject::DrawSelectionHandles(const CPodArray* selectedPoints, int state, int pointKind) {
  CMapObject::DrawSelectionHandles(selectedPoints, state, pointKind);
}

void CShapeObject::DrawExtraHandles(int state) {}
