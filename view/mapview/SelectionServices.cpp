// Tool changes and the services the commands take from the selection:
// its centres, bounds and copies.
#include "view/mapview/CPlexarView.h"

void CPlexarView::BeginToolChange() {}

void CPlexarView::EndToolChange() {}

CDoublePoint CPlexarView::GetZoomCentre() { return CDoublePoint(); }
