// The program's start and end, and the commands that act on its windows.
#include "app/shell/CPlexarApp.h"

BOOL CPlexarApp::InitInstance() { return FALSE; }

int CPlexarApp::ExitInstance() { return CWinApp::ExitInstance(); }

void CPlexarApp::OnCloseWindow() {}

void CPlexarApp::OnNextWindow() {}
