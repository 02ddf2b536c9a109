// Painting through the back buffer and repainting only what changed.
#include "view/mapview/CPlexarView.h"

void CPlexarView::OnDraw(CDC* dc) {}

int CPlexarView::RepaintDirtyRect() { return 0; }

void CPlexarView::InvalidateView() { Invalidate(FALSE); }

void CPlexarView::RefreshPageViews() {}
