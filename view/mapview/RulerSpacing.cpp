// The ruler step and the grid spacing, from the zoom and the measurement
// unit.
#include "view/mapview/CPlexarView.h"

double CPlexarView::RulerStep() { return 1.0; }

double CPlexarView::RulerUnitsPerStep(double unitLength, double zoom) { return 1.0; }

void CPlexarView::UpdateGridSpacing() {}
