// The grid and the page breaks drawn over the page.
#include "view/mapview/CPlexarView.h"

void CPlexarView::DrawGrid(COutputDevice* device, const CRect* rect) {}

void CPlexarView::DrawPageBreaks(COutputDevice* device) {}
