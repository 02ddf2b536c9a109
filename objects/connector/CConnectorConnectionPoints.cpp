// Connection points glued onto a smart connector's route.
#include "objects/connector/CConnectorObject.h"

int CConnectorObject::AddConnectionPointAt(const CDoublePoint& page) { return CShapeObject::AddConnectionPointAt(page); }

void CConnectorObject::SetConnectionPointAt(const CDoublePoint& page, int index) {
  CShapeObject::SetConnectionPointAt(page, index);
}

int CConnectorObject::GlueToRoute(CCell* xCell, CCell* yCell, CDoublePoint local) { return 0; }
