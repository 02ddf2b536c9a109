// The interaction layer's operations that the view's own areas call, doing
// the least those callers need until the mouse and text-editing code takes
// them over.
#include "view/mapview/CPlexarView.h"

void CPlexarView::BeginGuideDrag(int x, int y, BOOL horizontal) {}

BOOL CPlexarView::EndTextEdit(BOOL commit, BOOL flag) { return FALSE; }
