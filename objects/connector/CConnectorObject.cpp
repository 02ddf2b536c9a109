// The connector's members, construction, copying and the formulas that tie
// its transform to its ends.
#include "objects/connector/CConnectorObject.h"

CConnectorObject::CConnectorObject() = default;

CConnectorObject::CConnectorObject(CMapObject* parent, CDoublePoint point) : CShapeObject(parent, point) {
  m_Smart = 1;
}

CConnectorObject::~CConnectorObject() { ClearRoute(); }

void CConnectorObject::Clear() { ClearRoute(); }

void CConnectorObject::ClearRoute() {
  for (int i = 0; i < m_RouteNodes.GetSize(); ++i) delete m_RouteNodes[i];
  m_RouteNodes.RemoveAll();
  m_HorizontalLines.RemoveAll();
  m_VerticalLines.RemoveAll();
}

CMapObject* CConnectorObject::Clone() const { return nullptr; }

void CConnectorObject::CopyConnectorFrom(const CConnectorObject* source) {}

int CConnectorObject::SetIs2D(int is2D) { return CShapeObject::SetIs2D(is2D); }

void CConnectorObject::WriteLineFormulas() {}

void CConnectorObject::InitEnds(CDoublePoint point) {}
