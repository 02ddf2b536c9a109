// One step of a drag: the movement to apply, snapped and constrained.
#include "view/mapview/CPlexarView.h"

CDoublePoint CPlexarView::TrackDragStep() { return CDoublePoint(); }

CDoublePoint CPlexarView::ConstrainDrag() { return CDoublePoint(); }
