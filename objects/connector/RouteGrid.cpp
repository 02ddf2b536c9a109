// The routing grid builders: the nodes and tracks a smart connector's
// search runs over, one builder per glue situation.
#include "objects/connector/CConnectorObject.h"

int CConnectorObject::RouteFreeEnds() { return 0; }

int CConnectorObject::RouteOneEndGlued(CMapObject* object, CDoublePoint glued, CDoublePoint other,
                                       int gluedIsBegin) {
  return RouteFreeEnds();
}

int CConnectorObject::RouteBothEndsGlued() { return RouteFreeEnds(); }

int CConnectorObject::ClassifyGlueSide(const CDoubleRect& box, const CDoublePoint& point) const { return -1; }

void CConnectorObject::StartRoute(int beginDirection, int endDirection) {}

void CConnectorObject::AddTrackCrossings() {}
