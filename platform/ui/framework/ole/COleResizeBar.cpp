// The in-place resize frame stand-in.
#include "platform/ui/framework/ole/COleResizeBar.h"

IMPLEMENT_DYNAMIC(COleResizeBar, CControlBar)

// No alignment: the frame's layout passes it by.
BOOL COleResizeBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(nullptr, style, 0, parent, id); }
