// Turning the selection about a centre, and the undo record of a turn.
#include "view/mapview/CPlexarView.h"

int CPlexarView::RotateSelection(double, CDoublePoint, CMapObjectArray*) { return 1; }

int CPlexarView::RecordRotateUndo(double, CDoublePoint, CMapObjectArray*) { return 1; }
