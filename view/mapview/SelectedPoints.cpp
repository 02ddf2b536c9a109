// The points selected inside selected objects: vertices, single handles,
// connection points and control points, kept in their selection entries.
#include "view/mapview/CPlexarView.h"

int CPlexarView::IsPointSelected(int, int, int, CMapObject*, int) { return 0; }

void CPlexarView::SelectPoint(int, int, int, CMapObject*, int) {}

void CPlexarView::ClickPoint(int, int, int, CMapObject*, int) {}

void CPlexarView::SelectPointOnDrag(int, int, int, CMapObject*, int) {}

int CPlexarView::DeselectPoint(int, int, int, CMapObject*, int) { return 0; }

void CPlexarView::ClearPointSelection() {}

int CPlexarView::ClearSelectedPointsOf(CMapObject*) { return 0; }

void CPlexarView::ValidatePointSelection(CMapObject*) {}

void CPlexarView::EndPointEditCheck() {}
