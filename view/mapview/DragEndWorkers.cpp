// The work done when a drag ends: vertices inserted, connector points moved,
// guides pulled out of the rulers.
#include "view/mapview/CPlexarView.h"

int CPlexarView::InsertVertexOnClick() { return 0; }

void CPlexarView::MoveConnectorPoints(CPointMoveArray&, CMapObjectArray&) {}

CGuideObject* CPlexarView::CreateGuideFromRuler(int, int, int) { return nullptr; }
