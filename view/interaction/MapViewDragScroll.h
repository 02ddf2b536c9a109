// How the application's drag-scroll timers step a map view: the periodic
// step scrolls it while an OLE drag hovers near its edge, the delayed step
// shows the picture of the dropped objects.
#pragma once

#include "document/DragScrollTarget.h"

class CView;

// The stepper of view for the length of one step; null for a window that
// is no map view.
IDragScrollTarget* MapViewDragScrollTarget(CView* view);
