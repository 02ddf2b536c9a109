// Files dropped on a window from outside the program. A window takes them
// once CWnd::DragAcceptFiles set WS_EX_ACCEPTFILES on it: a drop on it or on
// any of its children that does not take files itself arrives as
// WM_DROPFILES, whose WPARAM is a drop handle. The handle is a global memory
// block laid out as the clipboard's file-list format (a DROPFILES header,
// then the paths as code-page texts, each ended by a zero, and one more
// zero), so the same readers serve both.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

using HDROP = HGLOBAL;

struct DROPFILES {
  DWORD pFiles;  // offset of the first path from the start of the block
  POINT pt;      // where the files were dropped, in the receiver's client coordinates
  BOOL fNC;      // dropped on the non-client area
  BOOL fWide;    // paths in UTF-16; ours are code-page texts
};

// A new drop handle holding the paths in order; null when memory runs out.
HDROP CreateDropHandle(const std::vector<CString>& paths, POINT point, BOOL nonClient = FALSE);

// With index 0xFFFFFFFF the number of paths; with a null buffer the length
// of path `index` without its zero; otherwise copies at most size - 1 bytes
// of it and a zero into the buffer and answers the bytes copied. 0 for a bad
// handle, a block that is not a well-formed list, or an index out of range.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
// The drop point; FALSE when it fell on the non-client area (or the handle is bad).
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Frees the handle; later calls with it fail cleanly.
void DragFinish(HDROP drop);

namespace ui {
// Delivers a drop of local files to the window that takes them: `window` or
// its nearest ancestor with WS_EX_ACCEPTFILES, while that one is enabled.
// `point` is in `window`'s client coordinates. False when no window took them.
bool DeliverDroppedFiles(HWND window, POINT point, const std::vector<CString>& paths);
// The window a drop on `window` would go to; null when none takes files.
HWND DropFilesTarget(HWND window);
}  // namespace ui
