// Small pop-up frames.
#include "platform/ui/bars/CMiniFrameWnd.h"

IMPLEMENT_DYNAMIC(CMiniFrameWnd, CWnd)

void CMiniFrameWnd::CalcBorders(LPRECT, DWORD, DWORD) {}
