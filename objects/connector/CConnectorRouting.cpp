// Routing of a smart connector: the search over the grid the builders lay,
// the clearance test, fixed segments and the rows the path is written to.
#include "objects/connector/CConnectorObject.h"

void CConnectorObject::RouteConnector() {}

int CConnectorObject::PrepareRoute() { return 0; }

int CConnectorObject::GetObstacleRect(CMapObject* object, CDoubleRect* out) { return 1; }

void CConnectorObject::SearchRoute(const CDoubleRect* first, const CDoubleRect* second) {}

void CConnectorObject::ExpandRouteLevel(int level, const CDoubleRect* first, const CDoubleRect* second) {}

void CConnectorObject::ExpandRouteNode(CRouteNode* node, const CDoubleRect* first, const CDoubleRect* second) {}

int CConnectorObject::IsSegmentFree(const CDoublePoint& a, const CDoublePoint& b, int vertical,
                                    const CDoubleRect* first, const CDoubleRect* second) {
  return 1;
}

int CConnectorObject::IsSegmentFree(const CRouteNode* a, const CRouteNode* b, int vertical,
                                    const CDoubleRect* first, const CDoubleRect* second) {
  return IsSegmentFree(CDoublePoint(a->x, a->y), CDoublePoint(b->x, b->y), vertical, first, second);
}

void CConnectorObject::BuildRoutePath() { m_RoutePath.RemoveAll(); }

int CConnectorObject::ApplyFixedSegments() { return 1; }

int CConnectorObject::DropFixedSegments() { return 0; }

void CConnectorObject::ApplyRouteToGeometry() {}

void CConnectorObject::AddRouteNode(const CDoublePoint* p) {}

void CConnectorObject::NormaliseRouteLines() {}

int CConnectorObject::CutHorizontalLine(CRouteTrack* line, const CDoubleRect* box, CRouteTrack* second) {
  return 1;
}

int CConnectorObject::CutVerticalLine(CRouteTrack* line, const CDoubleRect* box, CRouteTrack* second) { return 1; }

void CConnectorObject::AddCrossingNode(const CRouteTrack* horizontal, double x, double y1, double y2) {}
