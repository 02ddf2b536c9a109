// Painting through the back buffer and repainting only what changed.
#include "view/mapview/CPlexarView.h"

void CPlexarView::OnDraw(CDC* dc) {}

int CPlexarView::RepaintDirtyRect() { return 0; }

void CPlexarView::InvalidateView() { Invalidate(FALSE); }

void CPlexarView::RefreshPageViews() {}

void CPlexarView::PaintPage(CDC* screen, CDC* buffer, const CRect& rect, CRgn* clip) {}

void CPlexarView::DrawPageObjects() {}

void CPlexarView::RecordHandleArea() {}

void CPlexarView::UpdateFromBackBuffer(int mode, CDC* device) {}

void CPlexarView::UpdatePageExtent() {}
