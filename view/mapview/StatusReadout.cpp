// The status bar's read-out of the pointer and the selection.
#include "view/mapview/CPlexarView.h"

void CPlexarView::UpdateStatusBar() {}
