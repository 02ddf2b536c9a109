// What the application's drag-scroll timers step while an OLE drag hovers
// over a map view or over the library bar.
#pragma once

#include "platform/ui/Timers.h"

class IDragScrollTarget {
 public:
  virtual ~IDragScrollTarget() = default;
  // The periodic step, every 150 ms while the drag hovers.
  virtual void OnDragScrollTick() = 0;
  // The delayed step, once 250 ms after the drag came to rest; a map view
  // gets 1, the library bar has no use for the flag.
  virtual void OnDragScrollDelay(int flag) = 0;
};

// The application's multimedia-timer callbacks that step the map view an
// OLE drag hovers over (the periodic scroll and the delayed picture),
// registered at start-up. Until then, and where a callback is null, the
// view steps itself through callbacks of its own.
struct DragScrollCallbacks {
  LPTIMECALLBACK viewTick = nullptr;
  LPTIMECALLBACK viewDelay = nullptr;
};
// Answers the callbacks registered before.
DragScrollCallbacks SetDragScrollCallbacks(const DragScrollCallbacks& callbacks);
const DragScrollCallbacks& GetDragScrollCallbacks();
