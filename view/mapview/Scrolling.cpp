// Scrolling by the frame's scroll bars, by code and by the mouse wheel.
#include "view/mapview/CPlexarView.h"

void CPlexarView::UpdateScrollBars() {}
