// Editing a connector: smart and direct, dragged ends, glue and the
// pending-update pass.
#include "objects/connector/CConnectorObject.h"

void CConnectorObject::FitFrameToContent() { CShapeObject::FitFrameToContent(); }

void CConnectorObject::RecompileCells() { CShapeObject::RecompileCells(); }

void CConnectorObject::OnNotify(int code) { CShapeObject::OnNotify(code); }

void CConnectorObject::DetachAsTemplate() { CShapeObject::DetachAsTemplate(); }

void CConnectorObject::MoveFrameOrigin(const CDoublePoint& minimum, const CDoublePoint& maximum) {
  CShapeObject::MoveFrameOrigin(minimum, maximum);
}

int CConnectorObject::DeletePoints(const CPodArray& points, int kind) { return CShapeObject::DeletePoints(points, kind); }

void CConnectorObject::RelinkFormulas() { CShapeObject::RelinkFormulas(); }

void CConnectorObject::RefreshLocalPin() { CShapeObject::RefreshLocalPin(); }

void CConnectorObject::PrepareDrag(void* arg) { CShapeObject::PrepareDrag(arg); }

void CConnectorObject::DragTo(const CDoublePoint& point, int toggle) { CShapeObject::DragTo(point, toggle); }

int CConnectorObject::FinishDrag(void* reserved) { return CShapeObject::FinishDrag(reserved); }

int CConnectorObject::MarkCellChanged(CCell* cell) { return CShapeObject::MarkCellChanged(cell); }

void CConnectorObject::ApplyPendingUpdates() { CShapeObject::ApplyPendingUpdates(); }

void CConnectorObject::MakeDirect() {}

void CConnectorObject::SetSmart(int smart) {}
