// Drags that cross the border of this process, over the toolkit's drag and
// drop: other programs' data dragged over this process's drop targets, and
// this process's data dragged out to other programs.
#pragma once

// Free of the OLE type headers, so that files that include the toolkit's
// headers first can include it.
#include "platform/ui/UiTypes.h"

class COleDataSource;
class COleDropSource;
class QDropEvent;

namespace ole {

// The toolkit's drag events of a window, handed to the drop target
// registered for it or its nearest ancestor that has one, as the drag loop
// of this process hands its own: entering, moving, leaving and the drop,
// with the data read as the clipboard's is and the key state of the event.
// True when a target is there and answered an effect (the event then
// carries the matching action), false to leave the event to others.
bool SystemDragOver(HWND window, QDropEvent* event);
void SystemDragLeave(HWND window);
bool SystemDrop(HWND window, QDropEvent* event);
// Whether a drop target is registered for the window itself.
bool HasDropTarget(HWND window);

// Whether a drag can go on through the toolkit: a real display, and no
// test driver scripting the drag loop.
bool CanRunSystemDrag();
// Carries on a drag of source through the toolkit, once the pointer has
// left every window of this process with the button held: another
// program's window, or one of ours again, takes the drop. The drop source
// is still asked, over this process's windows, whether to go on. The
// effect the drop carried out (this process's targets answer their own
// effects; another program's copy, move or link maps to the standard
// effects), DROPEFFECT_NONE when nobody took it.
DWORD RunSystemDrag(COleDataSource* source, COleDropSource* dropSource, DWORD okEffects);

}  // namespace ole
