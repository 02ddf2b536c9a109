// The shape's cells in the formula engine: collecting and releasing them,
// pending-update bits for changed cells, the pass after a batch, and
// binding to a page with compile-or-clear.
#include "objects/shape/CShapeObject.h"

void CShapeObject::CollectCells(std::vector<CCell*>& cells) {}

void CShapeObject::CollectGeometryCells(int unregisterFlag, std::vector<CCell*>& cells, BOOL collectOnly) {}

void CShapeObject::ReleaseRowCells(int section, int row) {}

void CShapeObject::MarkGeometryChanged() {}

int CShapeObject::MarkCellChanged(CCell* cell) { return CMapObject::MarkCellChanged(cell); }

void CShapeObject::ApplyPendingUpdates() { CMapObject::ApplyPendingUpdates(); }

void CShapeObject::UpdateRowSegments() {}

void CShapeObject::RefreshLocalPin() { CMapObject::RefreshLocalPin(); }

void CShapeObject::RecompileCells() { CMapObject::RecompileCells(); }

void CShapeObject::RelinkFormulas() {}

void CShapeObject::AddVertexHandleArea(CDoubleRect& rect, int tool) {}

void CShapeObject::BindToPage(CPageContext* context) { CMapObject::BindToPage(context); }

void CShapeObject::RebindToPage(CPageContext* context) { CMapObject::RebindToPage(context); }
