// Arrow keys move the selected handles and points of objects.
#include "view/mapview/CPlexarView.h"

void CPlexarView::NudgeSelectedPoints(int, int) {}

void CPlexarView::RecordPointNudgeUndo() {}
