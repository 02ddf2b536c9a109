// One step of moving the selected objects with the keyboard.
#include "view/mapview/CPlexarView.h"

void CPlexarView::NudgeObjectsStep(int, int) {}

CDoublePoint CPlexarView::GetNudgeReference(int) { return CDoublePoint(); }
