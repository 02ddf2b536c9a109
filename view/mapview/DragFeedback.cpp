// The XOR feedback of drags, the resting previews and the target frames.
#include "view/mapview/CPlexarView.h"

void CPlexarView::DrawToolFeedback() {}

void CPlexarView::DrawRubberBand() {}

void CPlexarView::DrawTargetFrame(CDC*) {}

void CPlexarView::DrawDropTargetFrame(CDC*) {}

void CPlexarView::DrawHoverFeedback(int) {}

int CPlexarView::BuildDragPicture() { return 0; }
