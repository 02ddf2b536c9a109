// Snapping a page point to the grid, the rulers, guides and objects.
#include "view/mapview/CPlexarView.h"

BYTE CPlexarView::SnapPoint(CDoublePoint&) { return 0; }

void CPlexarView::SnapCurrentDragPoint() {}
