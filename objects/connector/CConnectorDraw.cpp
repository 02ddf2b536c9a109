// Drawing, handles and hit tests of a connector.
#include "objects/connector/CConnectorObject.h"

BOOL CConnectorObject::IsVisibleInView() { return CShapeObject::IsVisibleInView(); }

void CConnectorObject::DrawDragFeedback(int kind) { CShapeObject::DrawDragFeedback(kind); }

void CConnectorObject::DrawSelectionHandles(const CPodArray* selectedPoints, int state, int pointKind) {
  CShapeObject::DrawSelectionHandles(selectedPoints, state, pointKind);
}

CMapObject* CConnectorObject::HitTestBounds(const CDoublePoint* point, int mode) {
  return CShapeObject::HitTestBounds(point, mode);
}

BOOL CConnectorObject::HitTest(const CDoublePoint* point, CHitInfo* info, void* extra, BOOL remember) {
  return CShapeObject::HitTest(point, info, extra, remember);
}
