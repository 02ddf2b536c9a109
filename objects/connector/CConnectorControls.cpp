// The control points of a smart connector and the fixed segments they set.
#include "objects/connector/CConnectorObject.h"

void CConnectorObject::MoveByOffset(double dx, double dy) { CShapeObject::MoveByOffset(dx, dy); }

int CConnectorObject::CountFlaggedControlRows() { return 0; }

void CConnectorObject::BindToPage(CPageContext* context, CMapObjectArray* placed) {
  CShapeObject::BindToPage(context, placed);
}

CDoublePoint CConnectorObject::GetLocalCentre() const { return CShapeObject::GetLocalCentre(); }

void CConnectorObject::MoveControlHandle(const CDoublePoint& page, int index, int recordUndo) {
  CShapeObject::MoveControlHandle(page, index, recordUndo);
}

void CConnectorObject::OffsetRoute(double dx, double dy) {}

void CConnectorObject::PrepareRegroup() {}

void CConnectorObject::SetRouteStyleCode(int code) {}

int CConnectorObject::GetRouteStyleCode() const { return 0; }

void CConnectorObject::SwapEnds() { CShapeObject::SwapEnds(); }

void CConnectorObject::RecordControlPointsUndo() {}

void CConnectorObject::PlaceControlPoints() {}

void CConnectorObject::PlaceAllControlPoints() {}

int CConnectorObject::CountRouteSegments() { return 0; }
