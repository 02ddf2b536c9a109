// Snapping the objects, text blocks and dropped objects a drag moves.
#include "view/mapview/CPlexarView.h"

CDoublePoint CPlexarView::SnapMovedObjects() { return CDoublePoint(); }

CDoublePoint CPlexarView::SnapMovedTextBlock() { return CDoublePoint(); }

CDoublePoint CPlexarView::SnapDraggedBounds() { return CDoublePoint(); }

void CPlexarView::GetMovedSelectionBounds(CDoublePoint&, CDoublePoint&) {}
