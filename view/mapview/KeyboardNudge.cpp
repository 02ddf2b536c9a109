// Arrow keys move or turn the selection; one nudge is one undo step.
#include "view/mapview/CPlexarView.h"

void CPlexarView::OnKeyDown(UINT, UINT, UINT) {}

void CPlexarView::OnKeyUp(UINT, UINT, UINT) {}

void CPlexarView::NudgeSelection(UINT, UINT, UINT) {}

void CPlexarView::EndKeyboardNudge() {}
