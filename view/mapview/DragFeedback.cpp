// The XOR feedback of drags and the target frames.
#include "view/mapview/CPlexarView.h"

void CPlexarView::DrawTargetFrame(CDC* dc) {}
