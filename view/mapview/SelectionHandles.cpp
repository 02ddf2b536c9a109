// The selection's handles, point marks and markers, drawn on the screen.
#include "view/mapview/CPlexarView.h"

void CPlexarView::DrawSelection(CDC* dc) {}

void CPlexarView::DrawConnectionPoints() {}

void CPlexarView::DrawNoteMarkers() {}

void CPlexarView::DrawHyperlinkMarkers() {}
