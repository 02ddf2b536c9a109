// What a running drag keeps track of: point offsets, rotation steps, panning.
#include "view/mapview/CPlexarView.h"

void CPlexarView::RecordPointOffsets(int) {}

double CPlexarView::SnapRotationAngle(const CDoublePoint&, const CDoublePoint&, const CDoublePoint&) { return 0.0; }

double CPlexarView::GetRotationSnapOffset(CMapObject*, const CDoublePoint&, const CDoublePoint&) { return 0.0; }

void CPlexarView::PanStep() {}

void CPlexarView::PaintUncoveredStrip(const CRect&) {}
