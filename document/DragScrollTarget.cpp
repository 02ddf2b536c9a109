// The registration of the application's drag-scroll timer callbacks.
#include "document/DragScrollTarget.h"

namespace {
DragScrollCallbacks g_callbacks;
}  // namespace

DragScrollCallbacks SetDragScrollCallbacks(const DragScrollCallbacks& callbacks) {
  const DragScrollCallbacks previous = g_callbacks;
  g_callbacks = callbacks;
  return previous;
}

const DragScrollCallbacks& GetDragScrollCallbacks() { return g_callbacks; }
