// Moving a bar's window under another parent (layer-private: the window
// table has no public way to re-parent a child).
#pragma once

#include "platform/ui/UiTypes.h"

namespace ui {
// Makes child a child of newParent, keeping its place within the client
// area and its visibility; FALSE for stale handles.
BOOL ReparentChild(HWND child, HWND newParent);
}  // namespace ui
