// What the application's drag-scroll timers step while an OLE drag hovers
// over a map view or over the library bar.
#pragma once

class IDragScrollTarget {
 public:
  virtual ~IDragScrollTarget() = default;
  // The periodic step, every 150 ms while the drag hovers.
  virtual void OnDragScrollTick() = 0;
  // The delayed step, once 250 ms after the drag came to rest; a map view
  // gets 1, the library bar has no use for the flag.
  virtual void OnDragScrollDelay(int flag) = 0;
};
